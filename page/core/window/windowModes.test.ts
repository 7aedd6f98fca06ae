import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../../test/fakeHost';
import { engine } from '../engine/engine';
import { FakeVideo } from '../engine/fakeVideo';
import { pathKey } from '../paths';
import { useStore } from '../store';
import { resetWindowModes } from './slice';
import { useFlowServices } from '../queue/services';
import { videoFile } from '../../test/fixtures';
import type { MediaFacts } from '../shell';

const S = () => useStore.getState();
const file = (name: string) => videoFile(`/v/${name}`);

let host: FakeHost;
/** Window operations in order, tracking changes included, as "name arg". */
let ops: string[];

function windowHost(): FakeHost {
  ops = [];
  const log =
    (name: string, fn?: (a: Record<string, unknown>) => void) => (a: Record<string, unknown>) => {
      ops.push(`${name} ${Object.values(a).join('x')}`.trim());
      fn?.(a);
      return null;
    };
  const h = installFakeHost({
    set_window_tracking: log('tracking'),
    find_subtitles: () => [],
    'shell:set_fullscreen': log('fullscreen', (a) => (h.window.fullscreen = a.fullscreen === true)),
    'shell:set_size': log('size', (a) => {
      h.window.width = Number(a.width);
      h.window.height = Number(a.height);
    }),
    'shell:set_min_size': log('min'),
    'shell:set_always_on_top': log('top', (a) => (h.window.alwaysOnTop = a.enabled === true)),
    'shell:maximize': log('maximize', () => Object.assign(h.window, { maximized: true })),
    'shell:unmaximize': log('unmaximize', () =>
      Object.assign(h.window, { maximized: false, width: 1000, height: 700 }),
    ),
  });
  return h;
}

beforeEach(() => {
  host = windowHost();
  S().playFiles([file('a.mp4'), file('b.mp4')], 0);
  vi.useFakeTimers();
});
afterEach(() => {
  resetWindowModes();
  engine.attach(null);
});

const trackingOn = () => ops.filter((o) => o === 'tracking true').length;

describe('mini player', () => {
  it('restores the pre-maximise size and maximises again when left', async () => {
    Object.assign(host.window, { maximized: true, width: 1920, height: 1050 });
    await S().toggleMini();
    expect(S().mini).toBe(true);
    expect(ops).toEqual([
      'tracking false',
      'unmaximize',
      'min 320x180',
      'size 480x270',
      'top true',
    ]);
    ops.length = 0;
    await S().toggleMini();
    expect(S().mini).toBe(false);
    expect(ops).toEqual(['size 1000x700', 'min 800x500', 'top false', 'maximize']);
    vi.advanceTimersByTime(699);
    expect(trackingOn()).toBe(0);
    vi.advanceTimersByTime(1);
    expect(trackingOn()).toBe(1);
  });

  it('falls back to the normal size when the window could not be measured', async () => {
    host.handlers['shell:window'] = () => {
      throw new Error('no window');
    };
    await S().toggleMini();
    ops.length = 0;
    await S().toggleMini();
    expect(ops.slice(0, 2)).toEqual(['size 1280x780', 'min 800x500']);
  });

  // A phone video stored on its side with the turn in its display matrix, as the element
  // reports it after the engine turned it, or before.
  const phone = (shown: { w: number; h: number }) => ({
    videoSize: shown,
    facts: {
      duration: 4,
      container: 'mov,mp4,m4a,3gp,3g2,mj2',
      containerName: '',
      bitRate: null,
      rotation: 90 as const,
      chapters: [],
      streams: [{ kind: 'video', attachedPic: false, width: 640, height: 360 }],
    } as unknown as MediaFacts,
  });

  it.each([
    ['a landscape video', { videoSize: { w: 640, h: 360 }, facts: null }, '480x270', '320x180'],
    ['an unknown size', { videoSize: null, facts: null }, '480x270', '320x180'],
    ['a portrait video', { videoSize: { w: 360, h: 640 }, facts: null }, '270x480', '180x320'],
    ['a phone video the engine turned', phone({ w: 360, h: 640 }), '270x480', '180x320'],
    ['a phone video left unturned', phone({ w: 640, h: 360 }), '270x480', '180x320'],
  ])('takes the shape of %s', async (_, video, size, min) => {
    useStore.setState(video);
    await S().toggleMini();
    expect(ops.filter((o) => /^(size|min) /.test(o))).toEqual([`min ${min}`, `size ${size}`]);
  });

  it('reshapes for the next video of the other shape, and only in the mini player', async () => {
    renderHook(() => useFlowServices());
    act(() => useStore.setState({ videoSize: { w: 640, h: 360 } }));
    await act(() => S().toggleMini());
    ops.length = 0;
    // The switch forgets the size first; that alone changes nothing.
    act(() => useStore.setState({ videoSize: null }));
    act(() => useStore.setState({ videoSize: { w: 360, h: 640 } }));
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(ops.filter((o) => /^(size|min) /.test(o))).toEqual(['min 180x320', 'size 270x480']);
    await act(() => S().toggleMini());
    ops.length = 0;
    act(() => useStore.setState({ videoSize: { w: 640, h: 360 } }));
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(ops).toEqual([]);
  });

  it('is entered only from the player screen', async () => {
    S().go('settings');
    await S().toggleMini();
    expect(S().mini).toBe(false);
    expect(ops).toEqual([]);
  });

  it('applies a changed always-on-top setting only once it is left', async () => {
    renderHook(() => useFlowServices());
    await act(() => S().toggleMini());
    ops.length = 0;
    act(() => S().updateSettings({ alwaysOnTop: true }));
    act(() => S().updateSettings({ alwaysOnTop: false }));
    act(() => S().updateSettings({ alwaysOnTop: true }));
    expect(ops).toEqual([]);
    await act(() => S().toggleMini());
    expect(ops.filter((o) => o.startsWith('top'))).toEqual(['top true', 'top true']);
  });
});

describe('always on top', () => {
  it('learns from the window whether the desktop can keep it on top', async () => {
    expect(S().onTopAvailable).toBe(true);
    host.window.alwaysOnTopAvailable = false;
    await S().applyAlwaysOnTop();
    expect(S().onTopAvailable).toBe(false);
    host.window.alwaysOnTopAvailable = true;
    await S().applyAlwaysOnTop();
    expect(S().onTopAvailable).toBe(true);
  });
});

describe('fullscreen', () => {
  it('leaves the mini player first when asked for fullscreen in it', async () => {
    await S().toggleMini();
    ops.length = 0;
    await S().toggleFullscreen();
    expect([S().mini, S().fullscreen]).toEqual([false, true]);
    expect(ops).toEqual([
      'size 1280x780',
      'min 800x500',
      'top false',
      'tracking false',
      'fullscreen true',
    ]);
    vi.advanceTimersByTime(5000);
    expect(trackingOn()).toBe(0);
  });

  it('keeps tracking off when the mini player follows fullscreen within 700 ms', async () => {
    await S().toggleFullscreen(true);
    await S().toggleFullscreen(false);
    vi.advanceTimersByTime(400);
    await S().toggleMini();
    vi.advanceTimersByTime(5000);
    expect(trackingOn()).toBe(0);
    expect(S()).toMatchObject({ fullscreen: false, mini: true });
  });

  it('changes the store even when the shell refuses', async () => {
    host.handlers['shell:set_fullscreen'] = () => {
      throw new Error('no');
    };
    host.handlers.set_window_tracking = () => {
      throw new Error('no');
    };
    await S().toggleFullscreen();
    expect(S().fullscreen).toBe(true);
    await S().toggleFullscreen(true);
    expect(S().fullscreen).toBe(true);
  });
});

describe('quick presses', () => {
  const press = (key: string) => (key === 'T' ? S().toggleMini() : S().toggleFullscreen());
  const normal = { width: 1280, height: 780, fullscreen: false, alwaysOnTop: false };
  const mini = { width: 480, height: 270, fullscreen: false, alwaysOnTop: true };
  it.each([
    ['T T', { mini: false, fullscreen: false }, normal, 1],
    ['T T T', { mini: true, fullscreen: false }, mini, 0],
    ['T F11', { mini: false, fullscreen: true }, { ...normal, fullscreen: true }, 0],
    ['F11 T', { mini: true, fullscreen: false }, mini, 0],
    ['F11 F11 T T', { mini: false, fullscreen: false }, normal, 1],
  ])('%s leave the store and the window agreeing', async (keys, store, window, tracking) => {
    // Pressed before the first change has had a single answer from the host.
    await Promise.all(keys.split(' ').map(press));
    expect(S()).toMatchObject(store);
    expect(host.window).toMatchObject(window);
    vi.advanceTimersByTime(700);
    expect(trackingOn()).toBe(tracking);
  });
});

describe('system integration', () => {
  const define = (name: string, value: unknown) =>
    Object.defineProperty(navigator, name, { value, configurable: true });
  afterEach(() => {
    delete (navigator as unknown as Record<string, unknown>).mediaSession;
    vi.unstubAllGlobals();
  });

  it('answers media keys and names the current video in the media overlay', () => {
    const handlers = new Map<string, (() => void) | null>();
    const session = {
      metadata: null as unknown,
      setActionHandler: (a: string, h: (() => void) | null) => handlers.set(a, h),
    };
    define('mediaSession', session);
    vi.stubGlobal(
      'MediaMetadata',
      class {
        constructor(readonly init: object) {}
      },
    );
    const { unmount } = renderHook(() => useFlowServices());
    expect(session.metadata).toEqual({ init: { title: 'a.mp4', artist: 'Orvena' } });

    const video = new FakeVideo();
    video.duration = 100;
    engine.attach(video.element);
    handlers.get('play')!();
    expect(video.paused).toBe(false);
    handlers.get('seekforward')!();
    expect(video.seeks).toEqual([10]);
    act(() => handlers.get('nexttrack')!());
    expect(session.metadata).toEqual({ init: { title: 'b.mp4', artist: 'Orvena' } });
    handlers.get('pause')!();
    expect(video.paused).toBe(true);

    act(() => S().closeVideo());
    expect(session.metadata).toBeNull();
    unmount();
    expect([...handlers.values()].every((h) => h === null)).toBe(true);
  });

  it('asks the host to keep the screen awake exactly while playing, and refusals change nothing', async () => {
    const asked = () => host.callsTo('shell:set_keep_awake').map((c) => c.enabled);
    host.handlers['shell:set_keep_awake'] = () => Promise.reject(new Error('no desktop'));
    const { unmount } = renderHook(() => useFlowServices());
    expect(asked()).toEqual([]);
    await act(async () => useStore.setState({ playing: true }));
    expect(asked()).toEqual([true]);
    await act(async () => useStore.setState({ playing: false }));
    expect(asked()).toEqual([true, false]);
    // Closing the page while playing gives the screen back too.
    await act(async () => useStore.setState({ playing: true }));
    unmount();
    expect(asked()).toEqual([true, false, true, false]);
  });

  it.each([
    ['a loaded document', () => null, 1],
    ['a document that could not be read', () => Promise.reject(new Error('EIO')), 0],
  ])(
    'answers a close request with %s by saving what it holds, then closing',
    async (_case, load, saves) => {
      const error = vi.spyOn(console, 'error').mockImplementation(() => {});
      host.handlers.load_state = load;
      await S().init();
      renderHook(() => useFlowServices());
      const video = new FakeVideo();
      video.duration = 600;
      video.advanceTo(42.5);
      engine.attach(video.element);
      engine.loadedPath = '/v/a.mp4';
      S().toggleBookmark();
      host.calls.length = 0;

      host.emit('close-requested', null);
      await vi.waitFor(() => expect(host.callsTo('shell:close')).toHaveLength(1));
      // Written before the close, not 600 ms later.
      const order = host.calls.map((c) => c.command).filter((c) => /save_state|close/.test(c));
      expect(order).toEqual([...Array(saves).fill('save_state'), 'shell:close']);
      if (saves) {
        const doc = JSON.parse(String(host.callsTo('save_state')[0].data));
        expect(doc.progress[pathKey('/v/a.mp4')]).toMatchObject({ pos: 42.5 });
        expect(doc.bookmarks[pathKey('/v/a.mp4')]).toEqual([42]);
      }
      error.mockRestore();
    },
  );

  it('writes the document at once when the page goes away, never before it loaded', async () => {
    renderHook(() => useFlowServices());
    const video = new FakeVideo();
    video.duration = 600;
    video.advanceTo(42);
    engine.attach(video.element);
    engine.loadedPath = '/v/a.mp4';

    window.dispatchEvent(new Event('pagehide'));
    expect(host.callsTo('save_state')).toEqual([]);

    await S().init();
    renderHook(() => useFlowServices());
    window.dispatchEvent(new Event('pagehide'));
    const [saved] = host.callsTo('save_state');
    expect(JSON.parse(String(saved.data)).progress[pathKey('/v/a.mp4')]).toMatchObject({
      pos: 42,
    });
  });
});
