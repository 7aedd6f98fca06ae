import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../test/fakeHost';
import { useStore } from '../store';
import { COMPRESSOR, PROBE_LIMIT_MS, PlaybackEngine, engine } from './engine';
import { FakeVideo } from './fakeVideo';
import { clearMediaUrls, mediaUrl } from './mediaUrl';

const S = () => useStore.getState();

function attached(duration = 100, at = 0) {
  const engine = new PlaybackEngine();
  const video = new FakeVideo();
  video.duration = duration;
  if (at) video.advanceTo(at);
  engine.attach(video.element);
  // As the player wires it.
  video.addEventListener('seeked', () => engine.onSeeked());
  return { engine, video };
}

describe('coalescing seek', () => {
  it('adds five quick steps during one slow seek and issues at most two seeks', () => {
    const { engine, video } = attached(600, 60);
    for (let i = 0; i < 5; i++) engine.seekBy(5);
    expect(engine.targetTime).toBe(85);
    expect(video.seeks).toEqual([65]);
    video.finishSeek();
    video.finishSeek();
    expect(video.currentTime).toBe(85);
    expect(video.seeks).toEqual([65, 85]);
    expect(engine.pendingSeek).toBeNull();
  });

  it('issues no second seek when the element landed within 0.05 s of the waiting target', () => {
    const { engine, video } = attached(600, 10);
    engine.seek(20);
    engine.seek(20.04);
    video.finishSeek();
    expect(video.seeks).toEqual([20]);
    expect(engine.pendingSeek).toBeNull();
  });

  it.each([
    ['before the start', 100, -3, 0],
    ['past the end', 100, 10_000, 100],
    ['inside', 100, 42.5, 42.5],
    ['with the duration unknown', NaN, 10_000, 10_000],
  ])('clamps a seek %s', (_case, duration, request, landed) => {
    const { engine, video } = attached(duration);
    expect(engine.seek(request)).toBe(landed);
    expect(video.currentTime).toBe(landed);
  });

  it('ignores a seek to no time at all, and everything without an element', () => {
    const { engine, video } = attached();
    expect(engine.seek(NaN)).toBeNull();
    expect(video.seeks).toEqual([]);
    const bare = new PlaybackEngine();
    expect(bare.seek(5)).toBeNull();
    expect(bare.targetTime).toBe(0);
    bare.frameStep(1);
    bare.toggle();
  });

  it('records when the last seek completed', () => {
    const { engine, video } = attached();
    engine.seek(5);
    vi.spyOn(performance, 'now').mockReturnValue(1234);
    video.finishSeek();
    expect(engine.lastSeekEnd).toBe(1234);
  });

  it('steps frames from the waiting target at the measured rate, paused', () => {
    const { engine, video } = attached(100, 10);
    void video.play();
    engine.fps = 25;
    engine.frameStep(1);
    engine.frameStep(1);
    expect(video.paused).toBe(true);
    expect(engine.targetTime).toBeCloseTo(10.08);
    engine.frameStep(-1);
    expect(engine.targetTime).toBeCloseTo(10.04);
  });
});

describe('frame-rate probe', () => {
  function probe(gaps: number[], pauseAfter?: number) {
    const { engine, video } = attached();
    void video.play();
    engine.probeFps();
    let t = 1;
    video.presentFrame(t);
    gaps.forEach((gap, i) => {
      if (pauseAfter === i) video.pause();
      t += gap;
      video.presentFrame(t);
    });
    return { engine, video };
  }

  it.each([
    ['25 fps', Array(12).fill(0.04), 25],
    ['frames 1/240 s apart (clamped)', Array(12).fill(1 / 240), 120],
    ['frames 0.5 s apart (no samples)', Array(20).fill(0.5), 30, 19],
    ['the upper median of an even count', [0.04, 0.04, 0.02, 0.02], 25, 3],
    ['repeated frames and a jump dropped', [0, 0.04, 3, 0.04, 0.04], 25, 4],
    ['10 fps floor', Array(12).fill(0.19), 10],
  ])('%s', (_case, gaps, fps, pauseAfter?: number) => {
    const { engine, video } = probe(gaps, pauseAfter);
    expect(engine.fps).toBe(fps);
    expect(video.waitingFrameCallbacks).toBe(0);
  });

  it('runs once per attached element and again after a new attach', () => {
    const { engine, video } = probe(Array(12).fill(0.04));
    engine.probeFps();
    expect(video.waitingFrameCallbacks).toBe(0);
    engine.attach(new FakeVideo().element);
    engine.attach(video.element);
    engine.probeFps();
    expect(video.waitingFrameCallbacks).toBe(1);
  });

  it('withdraws its frame callback when the frames do not come, and when the source goes', () => {
    vi.useFakeTimers();
    try {
      const { engine, video } = attached();
      void video.play();
      engine.probeFps();
      expect(video.waitingFrameCallbacks).toBe(1);
      vi.advanceTimersByTime(PROBE_LIMIT_MS);
      expect(video.waitingFrameCallbacks).toBe(0);
      engine.probeFps();
      expect(video.waitingFrameCallbacks).toBe(0);
      expect(engine.fps).toBe(30);

      engine.setSource('http://127.0.0.1:9/t/b.mp4');
      void video.play();
      engine.probeFps();
      video.presentFrame(1);
      expect(video.waitingFrameCallbacks).toBe(1);
      engine.setSource(null);
      expect(video.waitingFrameCallbacks).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps the rate without a frame-callback facility', () => {
    const { engine, video } = attached();
    (video as unknown as { requestVideoFrameCallback?: unknown }).requestVideoFrameCallback =
      undefined;
    engine.probeFps();
    expect(engine.fps).toBe(30);
  });
});

// --- effects graph: a Web Audio stand-in that records the wiring --------------

class Node {
  outputs: Node[] = [];
  constructor(readonly name: string) {}
  connect(n: Node) {
    this.outputs.push(n);
    return n;
  }
  disconnect() {
    this.outputs = [];
  }
}
const param = () => ({ value: 0 });
class FakeAudioContext {
  static made: FakeAudioContext[] = [];
  static failSource = false;
  state = 'suspended';
  closed = false;
  destination = new Node('out');
  gain?: Node & { gain: { value: number } };
  comp?: Node & Record<keyof typeof COMPRESSOR, { value: number }>;
  constructor() {
    FakeAudioContext.made.push(this);
  }
  createMediaElementSource() {
    if (FakeAudioContext.failSource) throw new Error('already connected');
    return new Node('source');
  }
  createGain() {
    this.gain = Object.assign(new Node('gain'), { gain: param() });
    return this.gain;
  }
  createDynamicsCompressor() {
    this.comp = Object.assign(new Node('comp'), {
      threshold: param(),
      knee: param(),
      ratio: param(),
      attack: param(),
      release: param(),
    });
    return this.comp;
  }
  resume() {
    this.state = 'running';
    return Promise.resolve();
  }
  close() {
    this.closed = true;
    return Promise.resolve();
  }
}

describe('effects graph', () => {
  beforeEach(() => {
    FakeAudioContext.made = [];
    FakeAudioContext.failSource = false;
    vi.stubGlobal('AudioContext', FakeAudioContext);
  });
  afterEach(() => vi.unstubAllGlobals());

  const route = (ctx: FakeAudioContext) =>
    ctx.gain!.outputs.map((n) => [n.name, ...n.outputs.map((m) => m.name)].join('>'));

  it('builds nothing for neutral settings', () => {
    const { engine } = attached();
    engine.setFx(1, false);
    expect(FakeAudioContext.made).toHaveLength(0);
    expect(engine.boost).toBe(1);
  });

  it('boosts directly, and routes night mode through the compressor at 1.6x', () => {
    const { engine } = attached();
    engine.setFx(1.5, false);
    const [ctx] = FakeAudioContext.made;
    expect(ctx.gain!.gain.value).toBe(1.5);
    expect(route(ctx)).toEqual(['out']);
    expect(ctx.state).toBe('running');

    engine.setFx(1.5, true);
    expect(FakeAudioContext.made).toHaveLength(1);
    expect(ctx.gain!.gain.value).toBeCloseTo(2.4);
    expect(route(ctx)).toEqual(['comp>out']);
    const c = ctx.comp!;
    expect([c.threshold, c.knee, c.ratio, c.attack, c.release].map((p) => p.value)).toEqual([
      -38, 30, 8, 0.003, 0.25,
    ]);

    // Back to neutral keeps the graph (the element is heard only through it).
    engine.setFx(1, false);
    expect(ctx.gain!.gain.value).toBe(1);
    expect(route(ctx)).toEqual(['out']);
  });

  it('marks the element as without effects when the graph cannot be built', () => {
    FakeAudioContext.failSource = true;
    const { engine, video } = attached();
    engine.setFx(2, false);
    expect(engine.fxAvailable).toBe(false);
    expect(FakeAudioContext.made[0].closed).toBe(true);
    engine.setFx(1.5, true);
    expect(FakeAudioContext.made).toHaveLength(1);
    // A new element gets another chance; the same element keeps its graph state.
    engine.attach(video.element);
    expect(engine.fxAvailable).toBe(false);
    FakeAudioContext.failSource = false;
    engine.attach(new FakeVideo().element);
    expect(engine.fxAvailable).toBe(true);
    expect(engine.boost).toBe(1.5);
  });

  it('closes the graph of an element that is detached, and resumes it on play', () => {
    const { engine, video } = attached();
    engine.setFx(1.2, false);
    const [ctx] = FakeAudioContext.made;
    ctx.state = 'suspended';
    engine.play();
    expect(ctx.state).toBe('running');
    expect(video.paused).toBe(false);
    engine.attach(null);
    expect(ctx.closed).toBe(true);
    expect(engine.ctx).toBeNull();
  });
});

describe('element controls', () => {
  it('swallows a refused play and leaves the element paused', async () => {
    const { engine, video } = attached();
    video.refusePlay = true;
    engine.toggle();
    await Promise.resolve();
    expect(video.paused).toBe(true);
    video.refusePlay = false;
    engine.toggle();
    expect(video.paused).toBe(false);
    engine.toggle();
    expect(video.paused).toBe(true);
  });

  it('sets both rates so a new source keeps the rate, and clamps the volume', () => {
    const { engine, video } = attached();
    engine.setRate(1.5);
    expect([video.defaultPlaybackRate, video.playbackRate]).toEqual([1.5, 1.5]);
    engine.setVolume(1.7, true);
    expect([video.volume, video.muted]).toEqual([1, true]);
  });

  it('gives and takes sources, loading only when something changed', () => {
    const { engine, video } = attached();
    expect(video.crossOrigin).toBe('anonymous');
    engine.setSource('http://127.0.0.1:1/m/1');
    expect([video.src, video.loads]).toEqual(['http://127.0.0.1:1/m/1', 1]);
    engine.setSource(null);
    engine.setSource(null);
    expect([video.getAttribute('src'), video.loads]).toEqual([null, 2]);
  });

  it('reads the element for others, with safe values when there is none', () => {
    const bare = new PlaybackEngine();
    expect([bare.attached, bare.currentTime, bare.duration, bare.paused]).toEqual([
      false,
      NaN,
      NaN,
      true,
    ]);
    expect([bare.seeking, bare.readyState, bare.buffered]).toEqual([false, 0, null]);
    bare.setSource('http://127.0.0.1:1/m/1');
    const { engine, video } = attached(100, 42);
    expect([engine.attached, engine.currentTime, engine.duration]).toEqual([true, 42, 100]);
    expect(engine.holds(video.element)).toBe(true);
    expect(bare.holds(video.element)).toBe(false);
  });
});

describe('store actions that forward to the engine', () => {
  let video: FakeVideo;
  beforeEach(() => {
    installFakeHost();
    video = new FakeVideo();
    video.duration = 100;
    engine.attach(video.element);
  });
  afterEach(() => engine.attach(null));

  it.each([
    ['volume 0 while muted stays muted', true, 0, true],
    ['volume 0.3 while muted unmutes', true, 0.3, false],
    ['volume 0 while not muted stays unmuted', false, 0, false],
  ])('%s', (_case, muted, volume, stillMuted) => {
    S().updateSettings({ muted });
    S().setVolume(volume);
    expect(S().settings).toMatchObject({ volume, muted: stillMuted });
    expect([video.volume, video.muted]).toEqual([volume, stillMuted]);
  });

  it('toggles mute with the stored volume, and seeks with the position shown at once', () => {
    S().updateSettings({ volume: 0.4 });
    S().toggleMute();
    expect([video.volume, video.muted, S().settings.muted]).toEqual([0.4, true, true]);
    S().seek(-3);
    expect(S().position).toBe(0);
    S().seek(40);
    expect(S().position).toBe(40);
    // The first seek still runs, so the second one waits.
    expect(video.seeks).toEqual([0]);
    expect(engine.pendingSeek).toBe(40);
  });

  it('keeps rate, boost and night in the store as well as on the element', () => {
    S().setRate(2);
    S().setFx(1, false);
    expect(S()).toMatchObject({ rate: 2, boost: 1, night: false });
    expect(video.playbackRate).toBe(2);
  });
});

describe('media addresses', () => {
  afterEach(clearMediaUrls);

  it("keeps each exact path's address, and asks again where there was none", async () => {
    let answer: unknown = null;
    const host = installFakeHost({
      register_media: ({ path }) => {
        if (path === '/v/a.mp4') return 'http://127.0.0.1:9/t/1';
        if (answer instanceof Error) throw answer;
        return answer;
      },
    });
    expect(await mediaUrl('/v/a.mp4')).toBe('http://127.0.0.1:9/t/1');
    expect(await mediaUrl('/v/a.mp4')).toBe('http://127.0.0.1:9/t/1');
    expect(await mediaUrl('/v/b.mp4')).toBeNull();
    answer = new Error('not a file');
    expect(await mediaUrl('/v/b.mp4')).toBeNull();
    answer = 'http://127.0.0.1:9/t/2';
    expect(await mediaUrl('/v/b.mp4')).toBe('http://127.0.0.1:9/t/2');
    expect(await mediaUrl('/v/b.mp4')).toBe('http://127.0.0.1:9/t/2');
    // The exact string is the key: another spelling is another lookup.
    await mediaUrl('/V/A.mp4');
    expect(host.callsTo('register_media').map((a) => a.path)).toEqual([
      '/v/a.mp4',
      '/v/b.mp4',
      '/v/b.mp4',
      '/v/b.mp4',
      '/V/A.mp4',
    ]);
  });
});
