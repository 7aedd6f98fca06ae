import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../../test/fakeHost';
import { useStore } from '../store';
import { engine } from '../engine/engine';
import { FakeTextTrack, FakeVideo } from '../engine/fakeVideo';
import { clearMediaUrls } from '../engine/mediaUrl';
import { forgetFacts } from '../facts/facts';
import { pathKey } from '../paths';
import { createRepairs } from './repair';
import { playerFrames } from './frames';
import {
  LOADING_CHECK_MS,
  NO_DATA_MS,
  NO_METADATA_AFTER_DATA_MS,
  STALL_NUDGE_MS,
  wireVideo,
} from './wiring';
import { videoFile } from '../../test/fixtures';

const S = () => useStore.getState();
const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};
const file = (name: string) => videoFile(`/v/${name}`, 1000);

let host: FakeHost;
let video: FakeVideo;
let shown: boolean[];
let frames: ((now: number) => void)[];
/** Page time in milliseconds, as the frames and time updates see it. */
let clock: number;
let unwire: () => void;

function wire() {
  video = new FakeVideo();
  shown = [];
  frames = [];
  clock = 0;
  unwire = wireVideo(video.element, {
    onShown: (v) => shown.push(v),
    requestFrame: (cb) => frames.push(cb),
    cancelFrame: () => {},
    now: () => clock,
    repairs: createRepairs(),
  });
}

/** Runs every animation frame of the page's own loops (the player's frames) now pending. */
let pageFrames: FrameRequestCallback[] = [];
function runPlayerFrames() {
  const due = pageFrames;
  pageFrames = [];
  due.forEach((cb) => cb(clock));
}

/** Runs the pending animation frame at page time `now`. */
function frameAt(now: number) {
  clock = now;
  const cb = frames.shift();
  cb?.(now);
}

beforeEach(() => {
  pageFrames = [];
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => pageFrames.push(cb));
  vi.stubGlobal('cancelAnimationFrame', () => {});
  host = installFakeHost({
    register_media: ({ path }) => `http://127.0.0.1:9/t/${String(path).slice(3)}`,
    find_subtitles: () => [],
  });
});
afterEach(() => {
  unwire?.();
  clearMediaUrls();
  vi.unstubAllGlobals();
});

describe('source loading', () => {
  it('holds the entry that was playing at a crash: its error, no source, and any choice plays', async () => {
    S().holdAfterCrash([file('a.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
    expect(video.src).toBe('');
    expect(host.callsTo('register_media')).toEqual([]);
    expect(host.callsTo('shell:set_title')).toEqual([{ title: 'a.mp4' }]);
    expect(S()).toMatchObject({ screen: 'player', error: 'errDecode', loading: false, held: true });

    S().next(false);
    await flush();
    expect(video.src).toBe('http://127.0.0.1:9/t/b.mp4');
    expect(S()).toMatchObject({ index: 1, error: null, held: false });
    S().holdAfterCrash([file('a.mp4'), file('b.mp4')], 0);
    await flush();
    expect(video.src).toBe('');
    // Play tries the held video again.
    S().togglePlay();
    await flush();
    expect(video.src).toBe('http://127.0.0.1:9/t/a.mp4');
    expect(S().held).toBe(false);
  });

  it('loads the current entry hidden, shows it on metadata and starts playing', async () => {
    S().playFiles([file('a.mp4')], 0);
    wire();
    expect(video.crossOrigin).toBe('anonymous');
    await flush();
    expect(video.src).toBe('http://127.0.0.1:9/t/a.mp4');
    expect(video.loads).toBe(1);
    expect(host.callsTo('shell:set_title')).toEqual([{ title: 'a.mp4' }]);
    expect(shown).toEqual([false]);
    expect(S().loading).toBe(true);

    video.loadMetadata(60, 640, 360);
    expect(shown).toEqual([false, true]);
    expect(engine.loadedPath).toBe('/v/a.mp4');
    expect(S()).toMatchObject({ duration: 60, videoSize: { w: 640, h: 360 }, loading: false });
    expect(S().playing).toBe(true);
  });

  it('knows the picture size only once the element does: 0 × 0 at metadata waits for the frames', async () => {
    S().playFiles([file('hevc.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
    video.loadMetadata(60, 0, 0);
    expect(S()).toMatchObject({ duration: 60, videoSize: null, loading: false });
    video.resizeTo(1920, 1080);
    expect(S().videoSize).toEqual({ w: 1920, h: 1080 });
    // A later size change (a stream that changes resolution) is followed too.
    video.resizeTo(1280, 720);
    expect(S().videoSize).toEqual({ w: 1280, h: 720 });
    // The next entry starts without a size until its own metadata or frames tell it.
    S().playIndex(1);
    await flush();
    expect(S().videoSize).toBeNull();
    video.loadMetadata(30, 640, 360);
    expect(S().videoSize).toEqual({ w: 640, h: 360 });
  });

  it('drops an address that arrives after another entry started', async () => {
    let release: (url: string) => void = () => {};
    host.handlers.register_media = ({ path }) =>
      path === '/v/slow.mp4'
        ? new Promise<string>((r) => (release = r))
        : `http://127.0.0.1:9/t/${String(path).slice(3)}`;
    S().playFiles([file('slow.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
    S().playIndex(1);
    await flush();
    release('http://127.0.0.1:9/t/slow');
    await flush();
    expect(video.src).toBe('http://127.0.0.1:9/t/b.mp4');
    expect(video.loads).toBe(1);
  });

  it("ignores the previous video's time, errors and end while the next one loads", async () => {
    let release: (url: string) => void = () => {};
    host.handlers.register_media = ({ path }) =>
      path === '/v/b.mp4'
        ? new Promise<string>((r) => (release = r))
        : `http://127.0.0.1:9/t/${String(path).slice(3)}`;
    S().playFiles([file('a.mp4'), file('b.mp4'), file('c.mp4')], 0);
    wire();
    await flush();
    video.loadMetadata(60);
    video.advanceTo(50);
    S().playIndex(1);
    await flush();
    video.advanceTo(59);
    video.fail(2);
    video.finish();
    expect(S()).toMatchObject({ index: 1, position: 0, error: null, loading: true });
    release('http://127.0.0.1:9/t/b.mp4');
    await flush();
    video.loadMetadata(30);
    video.finish();
    expect(S().index).toBe(2);
  });

  it('applies the stored rate and re-applies boost and night to a new element', async () => {
    // A context that cannot take the element: the attempt itself is what counts.
    const ctx = vi.fn(function () {
      return { unusable: true };
    });
    vi.stubGlobal('AudioContext', ctx);
    useStore.setState({ rate: 1.5, boost: 1.5, night: true });
    S().playFiles([file('a.mp4')], 0);
    wire();
    await flush();
    expect(video.playbackRate).toBe(1.5);
    expect(ctx).toHaveBeenCalledTimes(1);
    expect(engine.fxAvailable).toBe(false);
    vi.unstubAllGlobals();
  });

  it('restarts a video started again under the same path', async () => {
    S().updateSettings({ resume: true });
    useStore.setState({ repeat: 'all' });
    S().playFiles([file('a.mp4')], 0);
    wire();
    await flush();
    video.loadMetadata(60);
    video.finish();
    expect(S().index).toBe(0);
    await flush();
    expect(video.loads).toBe(2);
    expect(video.paused).toBe(true);
    video.loadMetadata(60);
    expect(video.paused).toBe(false);
    expect(video.currentTime).toBe(0);
  });

  it('asks for an address again after a refused registration, with the error panel meanwhile', async () => {
    let refuse = true;
    host.handlers.register_media = ({ path }) => {
      if (refuse && path === '/v/b.mp4') throw new Error('No such file or directory');
      return `http://127.0.0.1:9/t/${String(path).slice(3)}`;
    };
    S().playFiles([file('a.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
    video.loadMetadata(60);
    S().playIndex(1);
    await flush();
    // The previous video does not go on playing behind the panel.
    expect(video.getAttribute('src')).toBeNull();
    expect(video.paused).toBe(true);
    expect(S()).toMatchObject({ index: 1, error: 'errNetwork', loading: false });

    refuse = false;
    S().playIndex(1);
    await flush();
    expect(video.src).toBe('http://127.0.0.1:9/t/b.mp4');
    expect(host.callsTo('register_media').filter((a) => a.path === '/v/b.mp4')).toHaveLength(2);
    video.loadMetadata(60);
    expect(S()).toMatchObject({ error: null, loading: false, playing: true });
  });

  it('lets a seek waiting in one video neither land in nor aim the next one', async () => {
    useStore.setState({ progress: { '\\v\\b.mp4': { pos: 20, dur: 60, at: 1 } } });
    S().playFiles([file('a.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
    video.loadMetadata(600);
    S().seek(500);
    S().seek(590); // waits for the first
    expect(engine.targetTime).toBe(590);
    S().playIndex(1);
    await flush();
    expect(engine.targetTime).toBe(0);
    video.loadMetadata(60);
    video.finishSeek();
    expect(video.currentTime).toBe(20);
    S().seekBy(5);
    expect(video.currentTime).toBe(25);
    expect(S().index).toBe(1);
  });

  it('measures the frame rate again for every new video', async () => {
    S().playFiles([file('a.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
    const frames = (gap: number) => {
      for (let i = 0; i <= 12; i++) video.presentFrame(1 + i * gap);
    };
    video.loadMetadata(60);
    frames(1 / 25);
    expect(engine.fps).toBe(25);
    S().playIndex(1);
    await flush();
    video.loadMetadata(60);
    frames(1 / 50);
    expect(engine.fps).toBe(50);
  });
});

describe('resume', () => {
  it.each([
    ['30 s of 60', 30, 60, true],
    ['exactly 5 s', 5, 60, false],
    ['just past 5 s', 5.5, 60, true],
    ['10 s before the end', 50, 60, false],
    ['just inside the end margin', 49.5, 60, true],
  ])('resumes at %s: %s', async (_case, pos, duration, resumes) => {
    useStore.setState({ progress: { '\\v\\a.mp4': { pos, dur: duration, at: 1 } } });
    S().playFiles([file('a.mp4')], 0);
    wire();
    await flush();
    video.loadMetadata(duration);
    expect(video.currentTime).toBe(resumes ? pos : 0);
    expect(S().toast?.text ?? null).toBe(
      resumes ? `Resumed at 0:${String(Math.trunc(pos)).padStart(2, '0')}` : null,
    );
  });

  it('offers to start over, and never resumes with the setting off', async () => {
    useStore.setState({ progress: { '\\v\\a.mp4': { pos: 30, dur: 60, at: 1 } } });
    S().playFiles([file('a.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
    video.loadMetadata(60);
    expect(S().toast).toMatchObject({ text: 'Resumed at 0:30', actionLabel: 'Start over' });
    video.finishSeek();
    S().toast!.action!();
    expect(video.currentTime).toBe(0);

    S().updateSettings({ resume: false });
    useStore.setState({ progress: { '\\v\\b.mp4': { pos: 30, dur: 60, at: 1 } } });
    S().playIndex(1);
    await flush();
    video.loadMetadata(60);
    expect(video.currentTime).toBe(0);
  });

  it('starts over only the video its toast was shown for', async () => {
    useStore.setState({ progress: { '\\v\\a.mp4': { pos: 30, dur: 60, at: 1 } } });
    S().playFiles([file('a.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
    video.loadMetadata(60);
    const startOver = S().toast!.action!;
    video.finishSeek();
    S().playIndex(1);
    await flush();
    video.loadMetadata(60);
    video.advanceTo(12);
    startOver();
    expect(video.currentTime).toBe(12);

    // Nor the same file started afresh.
    S().playIndex(0);
    await flush();
    video.loadMetadata(60);
    const second = S().toast!.action!;
    video.finishSeek();
    S().playIndex(0);
    await flush();
    video.loadMetadata(60);
    video.finishSeek();
    video.advanceTo(31);
    second();
    expect(video.currentTime).toBe(31);
  });
});

describe('element events', () => {
  beforeEach(async () => {
    S().playFiles([file('a.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
  });

  it.each([
    [1, 'errUnknown'],
    [2, 'errNetwork'],
    [3, 'errDecode'],
    [4, 'errFormat'],
    [99, 'errUnknown'],
  ] as const)('maps media error %i to %s', (code, key) => {
    video.fail(code);
    expect(S()).toMatchObject({ error: key, loading: false, playing: false });
  });

  it('ignores errors of an element without a source', () => {
    video.removeAttribute('src');
    video.fail(4);
    expect(S().error).toBeNull();
  });

  it('shows buffering only for a seek longer than 250 ms', () => {
    vi.useFakeTimers();
    video.loadMetadata(60);
    S().seek(10);
    vi.advanceTimersByTime(249);
    expect(S().buffering).toBe(false);
    vi.advanceTimersByTime(1);
    expect(S().buffering).toBe(true);
    video.finishSeek();
    expect(S()).toMatchObject({ buffering: false, position: 10 });

    S().seek(20);
    video.finishSeek();
    vi.advanceTimersByTime(500);
    expect(S().buffering).toBe(false);
  });

  it('mirrors play, pause, time, duration, waiting and playing', () => {
    video.loadMetadata(60);
    expect(S().playing).toBe(true);
    video.advanceTo(12.5);
    expect(S().position).toBe(12.5);
    video.duration = 61;
    video.emit('durationchange');
    expect(S().duration).toBe(61);
    video.emit('waiting');
    expect(S().buffering).toBe(true);
    video.emit('playing');
    expect(S().buffering).toBe(false);
    video.pause();
    expect(S().playing).toBe(false);
    expect(S().progress['\\v\\a.mp4']).toMatchObject({ pos: 12.5, dur: 61 });
  });

  it('advances to the next entry at the end', async () => {
    video.loadMetadata(60);
    video.finish();
    expect(S().index).toBe(1);
    await flush();
    expect(video.src).toBe('http://127.0.0.1:9/t/b.mp4');
  });

  it('runs frames only while a playing video has both loop points, and ends the loop within one', () => {
    video.loadMetadata(60);
    // Nothing to keep: the page draws no frames for it.
    expect(frames).toHaveLength(0);
    useStore.setState({ loopA: 10 });
    expect(frames).toHaveLength(0);
    useStore.setState({ loopB: 20 });
    expect(frames).toHaveLength(1);
    video.advanceTo(19.9);
    frameAt(1016);
    expect(video.currentTime).toBe(19.9);
    // The end passed between two time updates: the next frame catches it.
    (video as unknown as { time: number }).time = 20;
    frameAt(1032);
    expect(video.currentTime).toBe(10);

    video.pause();
    frameAt(1048);
    expect(frames).toHaveLength(0);
    void video.play();
    void video.play(); // already playing: still one loop
    expect(frames).toHaveLength(1);
    useStore.setState({ loopA: null, loopB: null });
    frameAt(1064);
    expect(frames).toHaveLength(0);
  });

  it('keeps the 5 s save and the A-B loop from time updates', () => {
    // Also what a minimised window, which gets no animation frames, relies on.
    video.loadMetadata(60);
    clock = 1000;
    video.advanceTo(8);
    clock = 5999;
    video.advanceTo(12);
    expect(S().progress).toEqual({});
    clock = 6000;
    video.advanceTo(13);
    expect(S().progress['\\v\\a.mp4']).toMatchObject({ pos: 13 });

    useStore.setState({ loopA: 10, loopB: 20 });
    video.advanceTo(20.1);
    expect(video.currentTime).toBe(10);
    expect(frames).toHaveLength(1); // asked for by the loop points, never run
  });

  it('records the place and lets the element and its media go when the player leaves', () => {
    video.loadMetadata(60);
    video.advanceTo(33);
    const loads = video.loads;
    unwire();
    expect(engine.attached).toBe(false);
    expect(S().progress['\\v\\a.mp4']).toMatchObject({ pos: 33 });
    // Without a source and reloaded, the element holds no decoder or buffered media.
    expect(video.getAttribute('src')).toBeNull();
    expect(video.loads).toBe(loads + 1);
  });

  it("wakes the player's frames for a change of a paused video, and only then", () => {
    const ticks: number[] = [];
    const off = playerFrames.subscribe((now) => ticks.push(now));
    try {
      video.loadMetadata(60);
      video.pause();
      runPlayerFrames();
      expect(playerFrames.scheduled).toBe(false);
      S().seek(30);
      expect(playerFrames.scheduled).toBe(true);
      runPlayerFrames();
      // Still seeking: frames go on until the seek lands, then one more for where it landed.
      expect(playerFrames.scheduled).toBe(true);
      video.finishSeek();
      runPlayerFrames();
      expect(playerFrames.scheduled).toBe(false);
    } finally {
      off();
    }
  });
});

describe('the file’s own tracks', () => {
  it('a track found after the metadata is listed once, and only a pick has the source loaded again', async () => {
    S().playFiles([file('a.mkv')], 0);
    wire();
    await flush();
    video.textTracks.add(new FakeTextTrack('subtitles', 'fr'));
    video.loadMetadata(60);
    await flush();
    expect(S().subTracks.map((t) => t.id)).toEqual(['embedded-0']);

    // Late tracks (a chapters track among them) neither duplicate nor unseat the one shown.
    video.textTracks.add(new FakeTextTrack('chapters', ''));
    video.textTracks.add(new FakeTextTrack('subtitles', 'de'));
    await flush();
    expect(S().subTracks.map((t) => t.id)).toEqual(['embedded-0', 'embedded-2']);
    expect(S().subIndex).toBe(0);
    expect([0, 2].map((i) => video.textTracks[i].mode)).toEqual(['hidden', 'disabled']);
    expect(video.loads).toBe(1);

    await S().selectSub(1);
    expect(video.loads).toBe(2);
  });

  it('a late track that is shown has the source loaded again once, from the same place', async () => {
    S().playFiles([file('a.mkv')], 0);
    wire();
    await flush();
    video.loadMetadata(60);
    await flush();
    video.advanceTo(7);
    expect(video.loads).toBe(1);

    video.textTracks.add(new FakeTextTrack('subtitles', 'fr'));
    await flush();
    expect(video.loads).toBe(2);
    expect(S().subIndex).toBe(0);
    video.advanceTo(0);
    expect(S().position).toBe(7);

    // The engine announces the track in time now; playback goes on where it was, with no toast.
    video.textTracks.add(new FakeTextTrack('subtitles', 'fr'));
    video.loadMetadata(60);
    await flush();
    expect(video.seeks.at(-1)).toBe(7);
    expect(video.paused).toBe(false);
    expect(S().toast).toBeNull();
    expect(video.textTracks[0].mode).toBe('hidden');

    // Late once more: this entry is not loaded a third time.
    video.finishSeek();
    video.textTracks.add(new FakeTextTrack('subtitles', 'de'));
    await flush();
    expect(video.loads).toBe(2);
  });

  it('a track announced before the metadata waits for it', async () => {
    S().playFiles([file('a.mkv')], 0);
    wire();
    await flush();
    video.textTracks.add(new FakeTextTrack('subtitles', 'fr'));
    await flush();
    expect(S().subTracks).toEqual([]);
    video.loadMetadata(60);
    expect(S().subTracks.map((t) => t.id)).toEqual(['embedded-0']);
  });
});

describe('a playback that waits with its data at hand', () => {
  beforeEach(async () => {
    S().playFiles([file('a.mp4')], 0);
    wire();
    await flush();
    video.loadMetadata(6);
    await flush();
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  /** The engine stops to wait at `t` with the media buffered from 0 to `bufferedTo`. */
  function stall(t: number, bufferedTo: number) {
    video.advanceTo(t);
    video.bufferedRanges = [[0, bufferedTo]];
    video.readyState = 2;
    video.emit('waiting');
  }

  it('is paused and played again, unseen by the store, a few times per source', () => {
    const calls = video.playCalls;
    stall(0.05, 6);
    vi.advanceTimersByTime(STALL_NUDGE_MS - 1);
    expect(video.playCalls).toBe(calls);
    vi.advanceTimersByTime(1);
    expect(video.paused).toBe(false);
    expect(video.playCalls).toBe(calls + 1);
    expect(S().playing).toBe(true);

    for (let i = 0; i < 5; i++) {
      video.emit('waiting');
      vi.advanceTimersByTime(STALL_NUDGE_MS);
    }
    expect(video.playCalls).toBe(calls + 3);
  });

  it.each([
    ['data still coming', () => stall(2, 2.5)],
    ['time moving', () => (stall(2, 6), video.advanceTo(2.2))],
    ['paused by the user', () => (stall(2, 6), video.pause())],
    ['ready again', () => (stall(2, 6), (video.readyState = 3))],
  ])('is left alone with %s', (_case, setUp) => {
    const calls = video.playCalls;
    setUp();
    vi.advanceTimersByTime(STALL_NUDGE_MS);
    expect(video.playCalls).toBe(calls);
  });

  it('is looked at again while it waits, and restarted once the data is there', () => {
    const calls = video.playCalls;
    stall(2, 2.5);
    vi.advanceTimersByTime(STALL_NUDGE_MS);
    video.bufferedRanges = [[0, 6]];
    vi.advanceTimersByTime(STALL_NUDGE_MS);
    expect(video.playCalls).toBe(calls + 1);
  });
});

describe('a source that never gets its metadata', () => {
  beforeEach(async () => {
    S().playFiles([file('a.mp4'), file('b.mp4')], 0);
    wire();
    await flush();
    vi.useFakeTimers();
    video.emit('loadstart');
  });
  afterEach(() => vi.useRealTimers());

  const STALLED_AFTER_MS = 3000;
  it.each([
    [
      'read to its end, then no more data (an MP4 without its index)',
      () => {
        video.emit('progress');
        vi.advanceTimersByTime(STALLED_AFTER_MS);
        video.emit('stalled');
        vi.advanceTimersByTime(NO_METADATA_AFTER_DATA_MS);
      },
      'errFormat',
    ],
    [
      'its load dropped by the engine without an error',
      () => {
        video.emit('progress');
        video.networkState = 0;
        vi.advanceTimersByTime(LOADING_CHECK_MS);
      },
      'errDecode',
    ],
    ['nothing delivered at all', () => vi.advanceTimersByTime(NO_DATA_MS), 'errNetwork'],
  ])('shows its error when %s, and plays nothing behind it', async (_, happen, key) => {
    happen();
    expect(S()).toMatchObject({ error: key, loading: false });
    expect(video.getAttribute('src')).toBeNull();
    vi.useRealTimers();
    S().next(false);
    await flush();
    expect(video.src).toBe('http://127.0.0.1:9/t/b.mp4');
    expect(S().error).toBeNull();
  });

  it.each([
    [
      'a slow share still delivering',
      () => {
        for (let i = 0; i < 30; i++) {
          vi.advanceTimersByTime(2000);
          video.emit('progress');
        }
      },
    ],
    [
      'data again just after a pause in the delivery',
      () => {
        video.emit('progress');
        vi.advanceTimersByTime(STALLED_AFTER_MS);
        video.emit('stalled');
        vi.advanceTimersByTime(NO_METADATA_AFTER_DATA_MS / 2);
        video.emit('progress');
        vi.advanceTimersByTime(NO_METADATA_AFTER_DATA_MS);
      },
    ],
    [
      'metadata after a long wait',
      () => {
        vi.advanceTimersByTime(NO_DATA_MS - LOADING_CHECK_MS);
        video.loadMetadata(6);
        vi.advanceTimersByTime(NO_DATA_MS);
        video.emit('stalled');
        vi.advanceTimersByTime(NO_DATA_MS);
      },
    ],
  ])('leaves %s alone', (_, happen) => {
    happen();
    expect(S().error).toBeNull();
    expect(video.src).toBe('http://127.0.0.1:9/t/a.mp4');
  });
});

describe('a file the engine refuses', () => {
  const VIDEO_FACTS = {
    duration: 10,
    format: 'matroska',
    streams: [{ index: 0, kind: 'video', codec: 'vp8' }],
    chapters: [],
  };
  let facts: unknown;
  let repairs: string[];
  let answer: () => string;
  beforeEach(() => {
    forgetFacts();
    facts = VIDEO_FACTS;
    repairs = [];
    answer = () => '/v/fixed.webm';
    host.handlers.media_facts = () => facts;
    host.handlers.repair_media = ({ path }) => {
      repairs.push(String(path));
      return answer();
    };
  });
  afterEach(forgetFacts);

  async function refusedAtOnce(code: number) {
    S().playFiles([file('a.webm'), file('b.mp4')], 0);
    wire();
    await flush();
    video.fail(code);
    await flush();
  }

  it.each([3, 4])(
    'plays a repaired copy of a video refused with code %i, and keeps the file opened everywhere else',
    async (code) => {
      await refusedAtOnce(code);
      expect(repairs).toEqual(['/v/a.webm']);
      expect(video.src).toBe('http://127.0.0.1:9/t/fixed.webm');
      expect(S()).toMatchObject({ error: null, loading: true, index: 0 });
      video.error = null;
      video.loadMetadata(60);
      expect(S()).toMatchObject({ error: null, playing: true, duration: 60 });
      expect(engine.loadedPath).toBe('/v/a.webm');
      expect(host.callsTo('shell:set_title')).toEqual([{ title: 'a.webm' }]);
      video.currentTime = 20;
      video.emit('timeupdate');
      S().saveProgress();
      expect(S().progress[pathKey('/v/a.webm')]).toBeDefined();
      expect(S().progress[pathKey('/v/fixed.webm')]).toBeUndefined();
    },
  );

  it('shows the error panel when the copy is refused too, and asks the host once per file', async () => {
    await refusedAtOnce(4);
    video.fail(4);
    await flush();
    expect(S()).toMatchObject({ error: 'errFormat', loading: false });
    expect(video.src).toBe('http://127.0.0.1:9/t/fixed.webm');
    // Started again: the same copy at once, and one more failure of it shows the panel again.
    S().playIndex(0);
    await flush();
    video.fail(4);
    await flush();
    expect(video.src).toBe('http://127.0.0.1:9/t/fixed.webm');
    video.fail(4);
    await flush();
    expect(S().error).toBe('errFormat');
    expect(repairs).toEqual(['/v/a.webm']);
  });

  it.each([
    ['a sound file', 4, { ...VIDEO_FACTS, streams: [{ index: 0, kind: 'audio' }] }, 'errFormat'],
    ['a file the prober cannot read', 4, null, 'errFormat'],
    ['a network error', 2, VIDEO_FACTS, 'errNetwork'],
    ['an unknown error', 1, VIDEO_FACTS, 'errUnknown'],
  ] as const)('shows the error panel at once for %s, unrepaired', async (_, code, known, key) => {
    facts = known;
    await refusedAtOnce(code);
    expect(S().error).toBe(key);
    expect(repairs).toEqual([]);
  });

  it('shows the error panel when the repair fails', async () => {
    answer = () => {
      throw new Error('not a media file');
    };
    await refusedAtOnce(4);
    expect(repairs).toEqual(['/v/a.webm']);
    expect(S()).toMatchObject({ error: 'errFormat', loading: false });
  });

  it('does not repair a video that played before its error', async () => {
    S().playFiles([file('a.webm')], 0);
    wire();
    await flush();
    video.loadMetadata(10);
    video.fail(3);
    await flush();
    expect(S().error).toBe('errDecode');
    expect(repairs).toEqual([]);
  });

  it('drops a copy that arrives after another entry started', async () => {
    let finish: (p: string) => void = () => {};
    host.handlers.repair_media = () => new Promise<string>((resolve) => (finish = resolve));
    await refusedAtOnce(4);
    S().playIndex(1);
    await flush();
    finish('/v/fixed.webm');
    await flush();
    expect(video.src).toBe('http://127.0.0.1:9/t/b.mp4');
  });
});
