import { repairTrackLabel, type EmbeddedCue, type EmbeddedTrack } from './tracks';

// The one controller around the player's video element. Store actions send it
// requests and everybody else only reads it through the accessors below;
// nothing else sets the element's source, time, rate or volume, so seeks can
// be coalesced and the audio graph stays consistent.

import { mark, tracing } from '../trace';
import { holdUntilFirstFrame } from './firstFrame';
import { captureGeometry, drawUpright, type QuarterTurn } from '../playback/upright';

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
/**
 * A probe that has not had its frames by then gives up for the source. A frame
 * callback waiting keeps the page drawing at the display's rate, and some
 * renderers never call it back.
 */
export const PROBE_LIMIT_MS = 3000;
const FPS_MIN = 10;
const FPS_MAX = 120;

/**
 * Marks when the new source's metadata and first frame arrive. The renderer used without a GPU
 * never calls frame callbacks back, so the first frame is also marked by its data event.
 */
function traceFirstFrame(el: HTMLVideoElement): void {
  mark('source set');
  el.addEventListener('loadedmetadata', () => mark('metadata'), { once: true });
  el.addEventListener('loadeddata', () => mark('first frame loaded'), { once: true });
  el.addEventListener('playing', () => mark('playing'), { once: true });
  el.requestVideoFrameCallback?.(() => mark('first frame presented'));
}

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

interface AudioTrackLike {
  language: string;
  label: string;
  enabled: boolean;
}

/** The element's audio track list, which not every engine has. */
function audioList(el: HTMLVideoElement | null): AudioTrackLike[] {
  const list = (el as unknown as { audioTracks?: ArrayLike<AudioTrackLike> } | null)?.audioTracks;
  return list ? Array.from(list) : [];
}

/** Whether a text track holds subtitles or captions (not chapters or metadata). */
export const isSubtitleKind = (track: TextTrack) =>
  track.kind === 'subtitles' || track.kind === 'captions';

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
  /** The frame callback the probe waits for, to be withdrawn when it is no longer wanted. */
  private probeWait: {
    el: HTMLVideoElement;
    id: number;
    timer: ReturnType<typeof setTimeout>;
  } | null = null;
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

  /**
   * How many audio tracks the engine lists, or null where the element keeps no such list. An
   * engine without a decoder for a stream leaves it out, so 0 for a file with sound says none
   * of it can be heard.
   */
  get audioTrackCount(): number | null {
    const list = (this.el as unknown as { audioTracks?: ArrayLike<unknown> } | null)?.audioTracks;
    return list ? list.length : null;
  }

  /** The file's own audio tracks; empty without an element or before metadata. */
  get audioTracks(): EmbeddedTrack[] {
    return audioList(this.el).map((t, index) => ({
      index,
      language: t.language ?? '',
      label: repairTrackLabel(t.label ?? ''),
      enabled: !!t.enabled,
    }));
  }

  /** The file's own subtitle and caption tracks (not chapters or metadata). */
  get textTracks(): EmbeddedTrack[] {
    const list = this.el?.textTracks;
    if (!list) return [];
    const out: EmbeddedTrack[] = [];
    for (let index = 0; index < list.length; index++) {
      const t = list[index];
      if (!isSubtitleKind(t)) continue;
      out.push({
        index,
        language: t.language ?? '',
        label: repairTrackLabel(t.label ?? ''),
        enabled: t.mode !== 'disabled',
      });
    }
    return out;
  }

  /**
   * Makes audio track `index` the one heard. The engine switches streams in
   * place, so the position and the play state stay as they are.
   */
  selectAudioTrack(index: number): void {
    const list = audioList(this.el);
    if (!list[index]) return;
    // Enabling the new one first never leaves the file without sound.
    list[index].enabled = true;
    list.forEach((t, i) => {
      if (i !== index && t.enabled) t.enabled = false;
    });
  }

  /**
   * Reads the cues of text track `index` (-1 for none), and of `second` for the
   * secondary line, without letting the engine draw them: the page's own overlay
   * shows them in the user's style. Every other
   * subtitle track is switched off so its stream is not decoded for nothing.
   */
  readTextTrack(index: number, second = -1): void {
    const list = this.el?.textTracks;
    if (!list) return;
    for (let i = 0; i < list.length; i++) {
      const t = list[i];
      if (!isSubtitleKind(t)) continue;
      const mode: TextTrackMode = i === index || i === second ? 'hidden' : 'disabled';
      if (t.mode !== mode) t.mode = mode;
    }
  }

  /** The cues text track `index` has delivered so far, in the order of the list. */
  textCues(index: number): EmbeddedCue[] {
    const cues = this.el?.textTracks?.[index]?.cues;
    if (!cues) return [];
    const out: EmbeddedCue[] = [];
    for (let i = 0; i < cues.length; i++) {
      const cue = cues[i] as TextTrackCue & { text?: string };
      if (typeof cue.text === 'string') {
        out.push({ start: cue.startTime, end: cue.endTime, text: cue.text });
      }
    }
    return out;
  }

  /**
   * Calls `changed` whenever text track `index` may have new cues. The engine
   * delivers cues as playback reaches them and tells of none being added, but a
   * cue arriving at its time changes the active cues, which it does report.
   * Returns the function that stops listening.
   */
  watchTextTrack(index: number, changed: () => void): () => void {
    const track = this.el?.textTracks?.[index];
    if (!track) return () => {};
    track.addEventListener('cuechange', changed);
    return () => track.removeEventListener('cuechange', changed);
  }

  /** Every attach starts a fresh element state: no pending seek, no probe, no graph. */
  attach(el: HTMLVideoElement | null): void {
    this.forgetLoad();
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
    this.forgetLoad();
  }

  /** Drops what belongs to the element's current load: a waiting seek and the frame-rate probe. */
  private forgetLoad(): void {
    this.pendingSeek = null;
    this.stopProbe();
    this.probing = false;
    this.source++;
  }

  /** Gives the element a new source (an address), or takes its source away. */
  setSource(url: string | null): void {
    const el = this.el;
    if (!el) return;
    this.sourceChanged();
    if (url !== null) {
      el.src = url;
    } else if (el.getAttribute('src') !== null) el.removeAttribute('src');
    else return;
    el.load();
    if (url !== null) holdUntilFirstFrame(el);
    if (url !== null && tracing()) traceFirstFrame(el);
  }

  /** Loads the same source again, from the start of the engine's pipeline. */
  reload(): void {
    const el = this.el;
    if (!el || el.getAttribute('src') === null) return;
    this.forgetLoad();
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
        if (this.probeWait) this.probeWait.id = el.requestVideoFrameCallback(onFrame);
        return;
      }
      this.stopProbe();
      if (samples.length === 0) return;
      samples.sort((a, b) => a - b);
      const gap = samples[Math.floor(samples.length / 2)];
      this.fps = clamp(Math.round(1 / gap), FPS_MIN, FPS_MAX);
    };
    this.probeWait = {
      el,
      id: el.requestVideoFrameCallback(onFrame),
      timer: setTimeout(() => this.stopProbe(), PROBE_LIMIT_MS),
    };
  }

  /** Withdraws the probe's waiting frame callback; the source is not probed again. */
  private stopProbe(): void {
    const wait = this.probeWait;
    if (!wait) return;
    this.probeWait = null;
    clearTimeout(wait.timer);
    wait.el.cancelVideoFrameCallback?.(wait.id);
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

  /**
   * The current frame at the video's own size as base64 PNG, or null; `turn` is what the page
   * still turns of a picture the engine left unturned, so the file comes out upright.
   */
  screenshot(turn: QuarterTurn = 0): string | null {
    const el = this.el;
    if (!el || !el.videoWidth) return null;
    const canvas = document.createElement('canvas');
    try {
      const shown = { w: el.videoWidth, h: el.videoHeight };
      const geometry = captureGeometry(shown, turn);
      canvas.width = geometry.width;
      canvas.height = geometry.height;
      const g = canvas.getContext('2d');
      if (!g) return null;
      drawUpright(g, el, shown, geometry);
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
