// A scriptable stand-in for the player's video element, for tests and the seek
// benchmark: it behaves like a media element whose seeks, loads and frames
// complete only when the caller says so, and it records what it was asked to do.

export interface FakeFrameMetadata {
  mediaTime: number;
}

/** A text track of the file, as the engine lists it; its cues are the test's to add. */
export class FakeTextTrack extends EventTarget {
  mode: TextTrackMode = 'disabled';
  readonly cues: { startTime: number; endTime: number; text: string }[] = [];
  constructor(
    readonly kind: TextTrackKind,
    readonly language: string,
    readonly label = '',
  ) {
    super();
  }
}

/** The element's list of text tracks: indexed like an array, and telling of each addition. */
export class FakeTrackList extends EventTarget {
  [index: number]: FakeTextTrack;
  length = 0;

  add(track: FakeTextTrack): void {
    this[this.length++] = track;
    this.dispatchEvent(Object.assign(new Event('addtrack'), { track }));
  }

  /** A new load takes the file's tracks away; the engine announces them again. */
  clear(): void {
    for (let i = 0; i < this.length; i++) delete this[i];
    this.length = 0;
  }
}

export class FakeVideo extends EventTarget {
  duration = NaN;
  paused = true;
  seeking = false;
  ended = false;
  videoWidth = 0;
  videoHeight = 0;
  volume = 1;
  muted = false;
  defaultPlaybackRate = 1;
  playbackRate = 1;
  crossOrigin: string | null = null;
  playsInline = false;
  preload = '';
  error: { code: number } | null = null;
  readonly textTracks = new FakeTrackList();
  readyState = 0;
  networkState = 0;
  /** The buffered ranges, as [start, end] pairs. */
  bufferedRanges: [number, number][] = [];
  /** When set, play() is refused the way a web view blocks playback. */
  refusePlay = false;

  /** Every time the element was asked to seek to, in order. */
  readonly seeks: number[] = [];
  loads = 0;
  playCalls = 0;
  private time = 0;
  private attrs = new Map<string, string>();
  private frameCallbacks = new Map<number, (now: number, meta: FakeFrameMetadata) => void>();
  private lastFrameCallback = 0;

  get currentTime(): number {
    return this.time;
  }

  /** Starts a seek, as a real element does: the time reads as the target at once. */
  set currentTime(t: number) {
    this.time = t;
    this.seeks.push(t);
    this.seeking = true;
    this.emit('seeking');
  }

  get buffered(): TimeRanges {
    const r = this.bufferedRanges;
    return {
      length: r.length,
      start: (i: number) => r[i][0],
      end: (i: number) => r[i][1],
    } as TimeRanges;
  }

  get src(): string {
    return this.attrs.get('src') ?? '';
  }

  set src(url: string) {
    this.attrs.set('src', url);
  }

  getAttribute(name: string): string | null {
    return this.attrs.get(name) ?? null;
  }

  removeAttribute(name: string): void {
    this.attrs.delete(name);
  }

  /**
   * Drops the old media as a real element does: a running seek ends without a
   * seeked event, and the element is paused without a pause event.
   */
  load(): void {
    this.loads++;
    this.error = null;
    this.seeking = false;
    this.paused = true;
    this.time = 0;
    this.duration = NaN;
    this.ended = false;
    this.readyState = 0;
    this.networkState = this.attrs.has('src') ? 2 : 0;
    this.textTracks.clear();
  }

  play(): Promise<void> {
    this.playCalls++;
    if (this.refusePlay) return Promise.reject(new Error('NotAllowedError'));
    if (this.paused) {
      this.paused = false;
      this.ended = false;
      this.emit('play');
    }
    return Promise.resolve();
  }

  pause(): void {
    if (this.paused) return;
    this.paused = true;
    this.emit('pause');
  }

  requestVideoFrameCallback(cb: (now: number, meta: FakeFrameMetadata) => void): number {
    this.frameCallbacks.set(++this.lastFrameCallback, cb);
    return this.lastFrameCallback;
  }

  cancelVideoFrameCallback(id: number): void {
    this.frameCallbacks.delete(id);
  }

  // --- what the test or benchmark drives -----------------------------------------

  /** The running seek completes. */
  finishSeek(): void {
    this.seeking = false;
    this.emit('seeked');
  }

  /** The source's metadata arrives. */
  loadMetadata(duration: number, width = 320, height = 240): void {
    this.duration = duration;
    this.videoWidth = width;
    this.videoHeight = height;
    this.readyState = Math.max(this.readyState, 1);
    this.emit('loadedmetadata');
  }

  /** The picture's size becomes known or changes, as the first frames show it. */
  resizeTo(width: number, height: number): void {
    this.videoWidth = width;
    this.videoHeight = height;
    this.emit('resize');
  }

  /** Moves the playback clock without a seek, as playing does. */
  advanceTo(t: number): void {
    this.time = t;
    this.emit('timeupdate');
  }

  /** Presents one frame at the given media time to the waiting frame callbacks. */
  presentFrame(mediaTime: number): void {
    const waiting = [...this.frameCallbacks.values()];
    this.frameCallbacks.clear();
    for (const cb of waiting) cb(0, { mediaTime });
  }

  get waitingFrameCallbacks(): number {
    return this.frameCallbacks.size;
  }

  /** Playback reaches the end: the element pauses itself, then reports the end. */
  finish(): void {
    this.time = this.duration;
    this.ended = true;
    this.pause();
    this.emit('ended');
  }

  fail(code: number): void {
    this.error = { code };
    this.emit('error');
  }

  emit(type: string): void {
    this.dispatchEvent(new Event(type));
  }

  /** The fake under the type the engine expects. */
  get element(): HTMLVideoElement {
    return this as unknown as HTMLVideoElement;
  }
}
