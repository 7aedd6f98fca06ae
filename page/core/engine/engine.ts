// The one controller around the player's video element. Store actions send it
// requests and everybody else only reads it through the accessors below;
// nothing else sets the element's source, time, rate or volume, so seeks can
// be coalesced and the audio graph stays consistent.

/** Night mode compresses the dynamics and makes up for the lost loudness. */
export const NIGHT_GAIN = 1.6;
export const COMPRESSOR = {
  threshold: -38,
  knee: 30,
  ratio: 8,
  attack: 0.003,
  release: 0.25,
} as const;

/** A seek landing this close to the waiting target makes another one pointless. */
const SEEK_TOLERANCE = 0.05;
const PROBE_SAMPLES = 12;
const PROBE_MIN_GAP = 0.004;
const PROBE_MAX_GAP = 0.2;
const FPS_MIN = 10;
const FPS_MAX = 120;

const clamp = (v: number, min: number, max: number) => Math.min(max, Math.max(min, v));

type AudioContextCtor = new () => AudioContext;

function audioContextCtor(): AudioContextCtor | undefined {
  const w = globalThis as unknown as {
    AudioContext?: AudioContextCtor;
    webkitAudioContext?: AudioContextCtor;
  };
  return w.AudioContext ?? w.webkitAudioContext;
}

/** What may be read of the player's element and the engine; nothing here writes. */
export interface PlayerReadout {
  /** Whether an element is attached. */
  readonly attached: boolean;
  /** Element time in seconds; NaN without an element. */
  readonly currentTime: number;
  /** NaN without an element or before its metadata. */
  readonly duration: number;
  /** True without an element. */
  readonly paused: boolean;
  readonly seeking: boolean;
  readonly readyState: number;
  readonly buffered: TimeRanges | null;
  /** The seek waiting behind the running one, if any. */
  readonly pendingSeek: number | null;
  /** High-resolution page time of the last completed seek. */
  readonly lastSeekEnd: number;
  /** Measured frame rate; 30 until measured. */
  readonly fps: number;
  readonly fxAvailable: boolean;
  /** Path whose metadata the element has loaded; null while a new source loads. */
  readonly loadedPath: string | null;
}

export class PlaybackEngine implements PlayerReadout {
  private el: HTMLVideoElement | null = null;
  fps = 30;
  loadedPath: string | null = null;
  ctx: AudioContext | null = null;
  gain: GainNode | null = null;
  comp: DynamicsCompressorNode | null = null;
  fxFailed = false;
  boost = 1;
  night = false;
  probing = false;
  pendingSeek: number | null = null;
  /** Counts the sources the element was given, so a probe of an earlier one stops. */
  private source = 0;
  /** High-resolution page time of the last completed seek. */
  lastSeekEnd = 0;

  get fxAvailable(): boolean {
    return !this.fxFailed;
  }

  get attached(): boolean {
    return this.el !== null;
  }

  /** Whether el is the attached element. */
  holds(el: HTMLVideoElement): boolean {
    return this.el === el;
  }

  get currentTime(): number {
    return this.el?.currentTime ?? NaN;
  }

  get duration(): number {
    return this.el?.duration ?? NaN;
  }

  get paused(): boolean {
    return this.el?.paused ?? true;
  }

  get seeking(): boolean {
    return this.el?.seeking ?? false;
  }

  get readyState(): number {
    return this.el?.readyState ?? 0;
  }

  get buffered(): TimeRanges | null {
    return this.el?.buffered ?? null;
  }

  /** Where the video is headed: the waiting seek target, else the current time. */
  get targetTime(): number {
    if (this.pendingSeek !== null) return this.pendingSeek;
    const t = this.el?.currentTime;
    return typeof t === 'number' && Number.isFinite(t) ? t : 0;
  }

  /** Every attach starts a fresh element state: no pending seek, no probe, no graph. */
  attach(el: HTMLVideoElement | null): void {
    this.pendingSeek = null;
    this.probing = false;
    this.source++;
    // An element can feed only one audio graph in its life, and once fed it is
    // heard only through it: re-attaching the same element keeps its graph.
    if (el !== null && el === this.el) return;
    if (el) {
      // Canvas capture and the audio graph read the media server's answers,
      // which needs a CORS request; set before any source.
      el.crossOrigin = 'anonymous';
      el.playsInline = true;
      el.preload = 'auto';
    }
    this.ctx?.close().catch(() => {});
    this.el = el;
    this.ctx = null;
    this.gain = null;
    this.comp = null;
    this.fxFailed = false;
  }

  /**
   * The element is about to load another video. A seek waiting for the old one
   * would land in the new one (a resume overwritten by an old target), and the
   * old video's frame rate says nothing about the new one.
   */
  sourceChanged(): void {
    this.loadedPath = null;
    this.pendingSeek = null;
    this.probing = false;
    this.source++;
  }

  /** Gives the element a new source (an address), or takes its source away. */
  setSource(url: string | null): void {
    const el = this.el;
    if (!el) return;
    this.sourceChanged();
    if (url !== null) el.src = url;
    else if (el.getAttribute('src') !== null) el.removeAttribute('src');
    else return;
    el.load();
  }

  play(): void {
    const el = this.el;
    if (!el) return;
    if (this.ctx && this.ctx.state === 'suspended') this.ctx.resume().catch(() => {});
    try {
      // The web view may refuse to start playback; the element then stays paused
      // and its events keep the store right.
      void Promise.resolve(el.play()).catch(() => {});
    } catch {
      // Same refusal, thrown instead of rejected.
    }
  }

  pause(): void {
    this.el?.pause();
  }

  toggle(): void {
    if (!this.el) return;
    if (this.el.paused) this.play();
    else this.pause();
  }

  /**
   * Seeks to t, clamped to the video once its duration is known. While a seek
   * runs the target only waits (replacing any earlier one), so a burst of
   * requests never queues more than one seek behind the running one.
   * Returns the target, or null when nothing was requested.
   */
  seek(t: number): number | null {
    const el = this.el;
    if (!el || !Number.isFinite(t)) return null;
    const d = el.duration;
    const target = Number.isFinite(d) ? clamp(t, 0, d) : t;
    if (el.seeking) {
      this.pendingSeek = target;
      return target;
    }
    el.currentTime = target;
    return target;
  }

  /** Completes a seek (the element's seeked event) and starts the waiting one, if still needed. */
  onSeeked(): void {
    this.lastSeekEnd = performance.now();
    const el = this.el;
    const pending = this.pendingSeek;
    if (pending === null) return;
    this.pendingSeek = null;
    if (el && Math.abs(pending - el.currentTime) > SEEK_TOLERANCE) el.currentTime = pending;
  }

  seekBy(d: number): number | null {
    if (!this.el) return null;
    return this.seek(this.targetTime + d);
  }

  setVolume(volume: number, muted: boolean): void {
    const el = this.el;
    if (!el) return;
    el.volume = Number.isFinite(volume) ? clamp(volume, 0, 1) : 1;
    el.muted = muted;
  }

  setRate(rate: number): void {
    const el = this.el;
    if (!el || !Number.isFinite(rate) || rate <= 0) return;
    try {
      // The default rate survives a source change; the current one applies now.
      el.defaultPlaybackRate = rate;
      el.playbackRate = rate;
    } catch {
      // A rate the engine does not support leaves the old one.
    }
  }

  frameStep(direction: 1 | -1): void {
    if (!this.el) return;
    this.pause();
    this.seek(this.targetTime + direction / this.fps);
  }

  /**
   * Measures the frame rate from the media times of up to 12 presented frames
   * (the upper median gap), once per source.
   */
  probeFps(): void {
    const el = this.el;
    if (!el || this.probing || typeof el.requestVideoFrameCallback !== 'function') return;
    this.probing = true;
    const source = this.source;
    const samples: number[] = [];
    let last: number | null = null;
    const onFrame: VideoFrameRequestCallback = (_now, meta) => {
      if (this.el !== el || this.source !== source) return;
      const t = meta.mediaTime;
      if (last !== null) {
        const gap = t - last;
        if (gap > PROBE_MIN_GAP && gap < PROBE_MAX_GAP) samples.push(gap);
      }
      last = t;
      if (samples.length < PROBE_SAMPLES && !el.paused) {
        el.requestVideoFrameCallback(onFrame);
        return;
      }
      if (samples.length === 0) return;
      samples.sort((a, b) => a - b);
      const gap = samples[Math.floor(samples.length / 2)];
      this.fps = clamp(Math.round(1 / gap), FPS_MIN, FPS_MAX);
    };
    el.requestVideoFrameCallback(onFrame);
  }

  /** Builds the effects graph once per element; false when it cannot exist. */
  ensureFx(): boolean {
    const el = this.el;
    if (this.fxFailed || !el) return false;
    if (this.ctx) return true;
    let ctx: AudioContext | null = null;
    try {
      const Ctor = audioContextCtor();
      if (!Ctor) throw new Error('no Web Audio');
      ctx = new Ctor();
      const source = ctx.createMediaElementSource(el);
      const gain = ctx.createGain();
      const comp = ctx.createDynamicsCompressor();
      comp.threshold.value = COMPRESSOR.threshold;
      comp.knee.value = COMPRESSOR.knee;
      comp.ratio.value = COMPRESSOR.ratio;
      comp.attack.value = COMPRESSOR.attack;
      comp.release.value = COMPRESSOR.release;
      source.connect(gain);
      gain.connect(ctx.destination);
      this.ctx = ctx;
      this.gain = gain;
      this.comp = comp;
      ctx.resume().catch(() => {});
      return true;
    } catch {
      this.fxFailed = true;
      try {
        ctx?.close().catch(() => {});
      } catch {
        // A context that failed half-built may not even close.
      }
      return false;
    }
  }

  /** Routes through the compressor in night mode and sets the gain. */
  applyFx(): void {
    const { ctx, gain, comp } = this;
    if (!ctx || !gain || !comp) return;
    gain.disconnect();
    comp.disconnect();
    if (this.night) {
      gain.connect(comp);
      comp.connect(ctx.destination);
    } else {
      gain.connect(ctx.destination);
    }
    gain.gain.value = this.boost * (this.night ? NIGHT_GAIN : 1);
  }

  setFx(boost: number, night: boolean): void {
    this.boost = boost;
    this.night = night;
    // Once built, the graph is the element's only way out, so neutral settings
    // alone never build one.
    if (boost === 1 && !night && !this.ctx) return;
    if (this.ensureFx()) this.applyFx();
  }

  /** The current frame at the video's own size as base64 PNG, or null. */
  screenshot(): string | null {
    const el = this.el;
    if (!el || !el.videoWidth) return null;
    const canvas = document.createElement('canvas');
    try {
      canvas.width = el.videoWidth;
      canvas.height = el.videoHeight;
      const g = canvas.getContext('2d');
      if (!g) return null;
      g.drawImage(el, 0, 0, canvas.width, canvas.height);
      const url = canvas.toDataURL('image/png');
      const comma = url.indexOf(',');
      return url.startsWith('data:image/png') && comma > 0 ? url.slice(comma + 1) : null;
    } catch {
      // A canvas the web view refuses to read (tainted by the source).
      return null;
    } finally {
      // A full-size frame's pixels would otherwise wait for the canvas to be collected.
      canvas.width = 0;
      canvas.height = 0;
    }
  }
}

/** The page-wide engine. */
export const engine = new PlaybackEngine();
