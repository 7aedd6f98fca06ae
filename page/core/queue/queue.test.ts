import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../../test/fakeHost';
import { engine } from '../engine/engine';
import { FakeVideo } from '../engine/fakeVideo';
import { clearMediaUrls, mediaUrl } from '../engine/mediaUrl';
import { pathKey } from '../paths';
import { useStore, type VideoFile } from '../store';
import { naturalCompare, shuffledCopy } from './order';
import { useFlowServices } from './services';
import { clockText, screenshotFileName } from './text';

const S = () => useStore.getState();
const names = () => S().queue.map((f) => f.name);

const file = (path: string, size = 100): VideoFile => {
  const cut = path.lastIndexOf('/');
  return { path, name: path.slice(cut + 1), size, modified: 0, folder: path.slice(0, cut) };
};

/**
 * A host over a small made-up disk: folders map to their files in the
 * unsorted order a directory listing might give.
 */
function diskHost(folders: Record<string, string[]>): FakeHost {
  const filesOf = (folder: string) =>
    (folders[folder] ?? [])
      .filter((n) => /\.(mkv|mp4)$/.test(n))
      .map((n) => file(`${folder}/${n}`));
  const all = Object.keys(folders).flatMap(filesOf);
  return installFakeHost({
    is_dir: ({ path }) => String(path) in folders,
    scan_videos: ({ paths }) =>
      (paths as string[]).flatMap((p) =>
        p in folders ? filesOf(p) : all.filter((f) => f.path === p),
      ),
    list_siblings: ({ path }) => filesOf(String(path).slice(0, String(path).lastIndexOf('/'))),
    find_subtitles: () => [],
    save_screenshot: ({ fileName }) => `/home/u/Pictures/Orvena/${fileName}`,
    reveal_in_explorer: () => null,
    set_window_tracking: () => null,
    'shell:set_fullscreen': () => null,
  });
}

/** Puts a playing element under the current entry, as the player does once metadata arrived. */
function playing(at: number, duration = 600): FakeVideo {
  const video = new FakeVideo();
  video.duration = duration;
  video.advanceTo(at);
  void video.play();
  engine.attach(video.element);
  engine.loadedPath = S().queue[S().index]?.path ?? null;
  return video;
}

afterEach(() => {
  engine.attach(null);
  engine.loadedPath = null;
  clearMediaUrls();
});

describe('opening paths', () => {
  const show = { '/show': ['Ep10.mkv', 'Ep02.mkv', 'Ep1.mkv', 'notes.txt'] };

  it.each([
    [true, ['Ep1.mkv', 'Ep02.mkv', 'Ep10.mkv'], 1],
    [false, ['Ep02.mkv'], 0],
  ])(
    'queues the folder of one dropped file in natural order (auto-queue %s)',
    async (auto, q, i) => {
      const host = diskHost(show);
      S().updateSettings({ autoQueue: auto });
      await S().openPaths(['/show/Ep02.mkv']);
      expect(names()).toEqual(q);
      expect(S().index).toBe(i);
      expect(S()).toMatchObject({ screen: 'player', loading: true, playing: false });
      expect(S().recents.map((r) => r.name)).toEqual(['Ep02.mkv']);
      expect(host.callsTo('scan_videos')).toEqual([{ paths: ['/show/Ep02.mkv'], recursive: true }]);
      expect(host.callsTo('find_subtitles')).toEqual([{ path: '/show/Ep02.mkv' }]);
    },
  );

  it('asks for the siblings of a lone file beside the scan, again when the scan spells it otherwise', async () => {
    // The host answers a relative path with the full one; the siblings then come for that.
    const host = diskHost(show);
    host.handlers.scan_videos = () => [file('/show/Ep02.mkv')];
    S().updateSettings({ autoQueue: true });
    await S().openPaths(['Ep02.mkv']);
    expect(names()).toEqual(['Ep1.mkv', 'Ep02.mkv', 'Ep10.mkv']);
    expect(host.callsTo('list_siblings')).toEqual([
      { path: 'Ep02.mkv' },
      { path: '/show/Ep02.mkv' },
    ]);
    // A folder is never asked about its siblings.
    await S().openPaths(['/show']);
    expect(host.callsTo('list_siblings')).toHaveLength(2);
  });

  it('asks for the media address of a lone video beside the scan, and once only', async () => {
    const host = diskHost(show);
    host.handlers.register_media = ({ path }) => `http://127.0.0.1:9/t${String(path)}`;
    await S().openPaths(['/show/Ep02.mkv']);
    const order = host.calls.map((c) => c.command);
    expect(order.indexOf('register_media')).toBeLessThan(order.indexOf('scan_videos'));
    expect(await mediaUrl('/show/Ep02.mkv')).toBe('http://127.0.0.1:9/t/show/Ep02.mkv');
    expect(host.callsTo('register_media')).toEqual([{ path: '/show/Ep02.mkv' }]);
    // A folder or a file that is no video is left to the scan.
    await S().openPaths(['/show']);
    await S().openPaths(['/show/notes.txt']);
    expect(host.callsTo('register_media')).toHaveLength(1);
  });

  it('plays two dropped folders folder by folder, whatever order they came in', async () => {
    diskHost({ '/m/B': ['b1.mp4'], '/m/A': ['a2.mp4', 'a10.mp4', 'a1.mp4'] });
    await S().openPaths(['/m/B', '/m/A']);
    expect(names()).toEqual(['a1.mp4', 'a2.mp4', 'a10.mp4', 'b1.mp4']);
    expect(S().index).toBe(0);
  });

  it('keeps a file alone when its folder has nothing else to play', async () => {
    diskHost({ '/solo': ['only.mp4'] });
    await S().openPaths(['/solo/only.mp4']);
    expect(names()).toEqual(['only.mp4']);
  });

  it('remembers whether the video came from outside the window, for its entrance', async () => {
    diskHost(show);
    await S().openPaths(['/show/Ep02.mkv'], 'outside');
    expect(S().entrance).toBe('outside');
    // Next, previous, a queue row and a dialog's pick are all chosen inside the window.
    S().next();
    expect(S().entrance).toBe('inside');
    await S().openPaths(['/show/Ep02.mkv'], 'outside');
    S().playIndex(0);
    expect(S().entrance).toBe('inside');
    await S().openPaths(['/show']);
    expect(S().entrance).toBe('inside');
    // A subtitle handed in from outside leaves the video's entrance as it was.
    await S().openPaths(['/show/a.srt'], 'outside');
    expect(S().entrance).toBe('inside');
  });

  it('adds subtitle files to the current video without touching the queue', async () => {
    diskHost(show);
    const loadSubFile = vi.fn(async () => {});
    useStore.setState({ loadSubFile });
    await S().openPaths(['/show/a.srt']);
    expect(loadSubFile).not.toHaveBeenCalled();
    expect(S().index).toBe(-1);

    await S().openPaths(['/show/Ep1.mkv']);
    const queue = S().queue;
    await S().openPaths(['/show/a.srt', '/show/b.ASS']);
    expect(loadSubFile.mock.calls).toEqual([['/show/a.srt'], ['/show/b.ASS']]);
    expect(S().queue).toBe(queue);
  });

  it.each([
    ['no videos among the paths', { scan_videos: () => [] }, 'No supported video files found'],
    [
      'the scan failing',
      {
        scan_videos: () => {
          throw new Error('gone');
        },
      },
      null,
    ],
    [
      'the folder test failing',
      {
        is_dir: () => {
          throw new Error('gone');
        },
      },
      null,
    ],
  ])('leaves the queue alone on %s', async (_case, handlers, toast) => {
    const host = diskHost(show);
    await S().openPaths(['/show/Ep1.mkv']);
    const before = S().queue;
    Object.assign(host.handlers, handlers);
    useStore.setState({ toast: null });
    await S().openPaths(['/show/Ep02.mkv']);
    expect(S().queue).toBe(before);
    expect(S().toast?.text ?? null).toBe(toast);
  });

  it('opens what the dialogs return', async () => {
    const host = diskHost(show);
    host.handlers['shell:open_dialog'] = (a) => (a.directory ? '/show' : ['/show/Ep10.mkv']);
    await S().openFiles();
    expect(names()[S().index]).toBe('Ep10.mkv');
    expect(host.callsTo('shell:open_dialog')[0]).toMatchObject({
      title: 'Open video…',
      multiple: true,
      filters: [{ name: 'Video', extensions: expect.arrayContaining(['mkv', 'm2ts']) }],
    });
    await S().openFolder();
    expect(names()).toEqual(['Ep1.mkv', 'Ep02.mkv', 'Ep10.mkv']);
    expect(S().index).toBe(0);

    host.handlers['shell:open_dialog'] = () => null;
    await S().openFiles();
    expect(host.callsTo('scan_videos')).toHaveLength(2);
  });
});

describe('moving through the queue', () => {
  const q = ['/v/1.mp4', '/v/2.mp4', '/v/3.mp4'].map((p) => file(p));
  beforeEach(() => void diskHost({}));

  it('stops at the last entry with repeat off, pausing only at the end of the video', () => {
    S().playFiles(q, 2);
    const video = playing(100);
    S().next();
    expect(S().index).toBe(2);
    expect(video.paused).toBe(false);
    S().next(true);
    expect(S().index).toBe(2);
    expect(video.paused).toBe(true);
    expect(S().playing).toBe(false);
  });

  it('wraps with repeat all and picks another entry at random with shuffle', () => {
    S().playFiles(q, 2);
    useStore.setState({ repeat: 'all' });
    S().next();
    expect(S().index).toBe(0);
    useStore.setState({ shuffle: true });
    const seen = new Set<number>();
    for (let i = 0; i < 40; i++) {
      const from = S().index;
      S().next();
      expect(S().index).not.toBe(from);
      seen.add(S().index);
    }
    expect(seen.size).toBe(3);
  });

  it.each([
    ['2.5 s into the second entry plays the first', 1, 2.5, 'off', 0, false],
    ['3.5 s into the second entry restarts it', 1, 3.5, 'off', 1, true],
    ['the first entry restarts with repeat off', 0, 1, 'off', 0, true],
    ['the first entry wraps to the last with repeat all', 0, 1, 'all', 2, false],
  ] as const)('prev at %s', (_case, from, at, repeat, to, restarted) => {
    S().playFiles(q, from);
    useStore.setState({ repeat });
    const video = playing(at);
    const token = S().playToken;
    S().prev();
    expect(S().index).toBe(to);
    expect(S().playToken).toBe(restarted ? token : token + 1);
    expect(video.seeks).toEqual(restarted ? [0] : []);
  });

  it('does nothing on an empty queue', () => {
    S().next();
    S().prev();
    expect(S().index).toBe(-1);
  });

  it('edits the queue around the current entry', () => {
    S().playFiles([...q, file('/v/4.mp4')], 2);
    S().removeFromQueue(2);
    expect(S().queue).toHaveLength(4);
    S().removeFromQueue(0);
    expect([names(), S().index]).toEqual([['2.mp4', '3.mp4', '4.mp4'], 1]);
    S().moveInQueue(2, 0);
    expect([names(), S().index]).toEqual([['4.mp4', '2.mp4', '3.mp4'], 2]);
    S().moveInQueue(2, 0);
    expect([names(), S().index]).toEqual([['3.mp4', '4.mp4', '2.mp4'], 0]);
    S().clearQueue();
    expect([names(), S().index]).toEqual([['3.mp4'], 0]);
  });

  it('steps repeat and flips shuffle', () => {
    const seen = [S().repeat];
    for (let i = 0; i < 3; i++) {
      S().cycleRepeat();
      seen.push(S().repeat);
    }
    expect(seen).toEqual(['off', 'all', 'one', 'off']);
    S().toggleShuffle();
    expect(S().shuffle).toBe(true);
  });

  it('restarts the video at its end with repeat one', () => {
    S().playFiles(q, 0);
    useStore.setState({ repeat: 'one' });
    const video = playing(600);
    video.pause();
    S().videoEnded();
    expect([S().index, video.seeks, video.paused]).toEqual([0, [0], false]);
  });

  it('stops after this video with the sleep timer, whatever the repeat mode', () => {
    for (const repeat of ['all', 'one'] as const) {
      S().playFiles(q, 0);
      useStore.setState({ repeat });
      S().setSleep('video');
      const video = playing(600);
      video.pause();
      S().videoEnded();
      expect([S().index, S().playing, S().sleepEndOfVideo, video.seeks]).toEqual([
        0,
        false,
        false,
        [],
      ]);
    }
  });

  it('closes the player back to an empty home screen', async () => {
    const host = diskHost({});
    S().playFiles(q, 1);
    useStore.setState({ fullscreen: true, loopA: 3 });
    const video = playing(30);
    S().closeVideo();
    expect(S()).toMatchObject({
      screen: 'home',
      index: -1,
      queue: [],
      playing: false,
      loading: false,
      loopA: null,
    });
    expect(video.paused).toBe(true);
    expect(S().progress[pathKey('/v/2.mp4')]).toMatchObject({ pos: 30 });
    expect(host.callsTo('shell:set_title')).toContainEqual({ title: 'Orvena' });
    await vi.waitFor(() =>
      expect(host.callsTo('shell:set_fullscreen')).toEqual([{ fullscreen: false }]),
    );
  });
});

describe('resume positions and recents', () => {
  beforeEach(() => void diskHost({}));

  it.each([
    ['2 s deletes it', 2, undefined],
    ['30 s of 600 stores it', 30, 30],
    ['595 s deletes it', 595, undefined],
    ['592 s keeps it', 592, 592],
  ])('pausing at %s', (_case, at, kept) => {
    S().playFiles([file('/v/a.mp4')], 0);
    useStore.setState({ progress: { [pathKey('/v/a.mp4')]: { pos: 100, dur: 600, at: 1 } } });
    const video = playing(at);
    video.addEventListener('pause', () => S().saveProgress());
    video.pause();
    expect(S().progress[pathKey('/v/a.mp4')]?.pos).toBe(kept);
    expect(S().recents[0].dur).toBe(600);
  });

  it.each([
    ['opening other paths', () => S().openPaths(['/w'])],
    ['playing a library list', () => S().playFiles([file('/w/x.mp4')], 0)],
  ])('records the video being left when %s', async (_case, open) => {
    diskHost({ '/w': ['x.mp4'] });
    S().playFiles([file('/v/a.mp4')], 0);
    playing(30);
    await open();
    expect(S().queue.map((f) => f.path)).toEqual(['/w/x.mp4']);
    expect(S().progress[pathKey('/v/a.mp4')]).toMatchObject({ pos: 30, dur: 600 });
  });

  it('records nothing while the element still holds another file', () => {
    S().playFiles([file('/v/a.mp4')], 0);
    playing(30);
    engine.loadedPath = '/v/old.mp4';
    S().saveProgress();
    expect(S().progress).toEqual({});
  });

  it('keeps the 400 newest positions after 401 paused videos', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    for (let i = 0; i < 401; i++) {
      S().playFiles([file(`/v/${i}.mp4`)], 0);
      playing(60);
      S().saveProgress();
      vi.advanceTimersByTime(1000);
    }
    const keys = Object.keys(S().progress);
    expect(keys).toHaveLength(400);
    expect(keys).not.toContain(pathKey('/v/0.mp4'));
    expect(keys).toContain(pathKey('/v/400.mp4'));
  });

  it('keeps 40 recents, one per file, and moves a reopened one to the top', () => {
    vi.useFakeTimers({ now: 5_000 });
    useStore.setState({
      recents: [{ path: '/V/1.MP4', name: '1.MP4', size: 1, at: 1, dur: 42, thumb: '/t/1.jpg' }],
    });
    for (let i = 1; i <= 41; i++) S().playFiles([file(`/v/${i}.mp4`)], 0);
    expect(S().recents).toHaveLength(40);
    expect(S().recents[39].path).toBe('/v/2.mp4');
    S().playFiles([file('/v/1.mp4')], 0);
    S().playFiles([file('/v/20.mp4')], 0);
    expect(S().recents).toHaveLength(40);
    expect(S().recents.filter((r) => r.path === '/v/20.mp4')).toHaveLength(1);
    expect(S().recents[0].path).toBe('/v/20.mp4');
    expect(S().recents[1]).toEqual({
      path: '/v/1.mp4',
      name: '1.mp4',
      size: 100,
      at: 5_000,
      dur: 0,
    });
  });

  it('carries the duration and an old thumbnail over to the new recent', () => {
    useStore.setState({
      recents: [{ path: '\\v\\a.mp4', name: 'a.mp4', size: 1, at: 1, dur: 42, thumb: '/t/a.jpg' }],
    });
    S().playFiles([file('/v/a.mp4')], 0);
    expect(S().recents).toEqual([
      expect.objectContaining({ path: '/v/a.mp4', dur: 42, thumb: '/t/a.jpg' }),
    ]);
  });
});

describe('bookmarks, loop and sleep timer', () => {
  let host: FakeHost;
  beforeEach(() => {
    host = diskHost({});
    S().playFiles([file('/v/a.mp4')], 0);
  });

  it('toggles the nearest bookmark within 2 s and saves at once', () => {
    vi.useFakeTimers();
    const key = pathKey('/v/a.mp4');
    useStore.setState({ bookmarks: { [key]: [60, 120] } });
    const video = playing(61.7);
    S().toggleBookmark();
    expect(S().bookmarks[key]).toEqual([120]);
    expect(S().toast?.text).toBe('Bookmark removed · 1:00');
    video.advanceTo(63.2);
    S().toggleBookmark();
    expect(S().bookmarks[key]).toEqual([63, 120]);
    expect(S().toast?.text).toBe('Bookmark added · 1:03');
    vi.advanceTimersByTime(600);
    const saved = JSON.parse(String(host.callsTo('save_state').at(-1)?.data));
    expect(saved.bookmarks[key]).toEqual([63, 120]);

    S().clearBookmarks();
    expect(S().bookmarks[key]).toBeUndefined();
  });

  it('sets A, ignores a B too close to it, sets B, then clears', () => {
    const video = playing(10);
    S().cycleLoop();
    expect([S().loopA, S().loopB, S().toast?.text]).toEqual([10, null, 'A → 0:10']);
    video.advanceTo(10.4);
    useStore.setState({ toast: null });
    S().cycleLoop();
    expect([S().loopA, S().loopB, S().toast]).toEqual([10, null, null]);
    video.advanceTo(20);
    S().cycleLoop();
    expect([S().loopA, S().loopB, S().toast?.text]).toEqual([10, 20, 'A–B 0:10 → 0:20']);
    S().cycleLoop();
    expect([S().loopA, S().loopB, S().toast?.text]).toEqual([null, null, 'A-B loop cleared']);
  });

  it('pauses within a second of the sleep time and says so', () => {
    vi.useFakeTimers({ now: 0 });
    const video = playing(10);
    renderHook(() => useFlowServices());
    // Nothing ticks until a sleep time is set.
    expect(vi.getTimerCount()).toBe(0);
    act(() => S().setSleep(15));
    expect(S().sleepAt).toBe(15 * 60_000);
    vi.advanceTimersByTime(15 * 60_000 - 1000);
    expect(video.paused).toBe(false);
    vi.advanceTimersByTime(1000);
    expect(video.paused).toBe(true);
    expect(S().sleepAt).toBeNull();
    expect(S().toast?.text).toBe('Playback stopped by the sleep timer');
  });

  it.each([
    ['a time', 15 as const],
    ['the end of the video', 'video' as const],
  ])('disarms a sleep timer set for %s when the player closes', (_case, value) => {
    vi.useFakeTimers({ now: 0 });
    renderHook(() => useFlowServices());
    act(() => {
      S().setSleep(value);
      S().closeVideo();
    });
    expect([S().sleepAt, S().sleepEndOfVideo]).toEqual([null, false]);
    act(() => vi.advanceTimersByTime(16 * 60_000));
    expect(S().toast?.text).not.toBe('Playback stopped by the sleep timer');
  });

  it('arms one kind of sleep at a time', () => {
    S().setSleep(30);
    S().setSleep('video');
    expect([S().sleepAt, S().sleepEndOfVideo]).toEqual([null, true]);
    S().setSleep(15);
    expect(S().sleepEndOfVideo).toBe(false);
    S().setSleep(null);
    expect([S().sleepAt, S().sleepEndOfVideo]).toEqual([null, false]);
  });
});

describe('screenshots', () => {
  it.each([
    ['clip.final.mp4', 59, 'clip.final_0-59_2024-05-06-07-08-09.png'],
    ['Trip.mkv', 3723, 'Trip_1-02-03_2024-05-06-07-08-09.png'],
    ['noext', 0.5, 'noext_0-00_2024-05-06-07-08-09.png'],
  ])('names a frame of %s at %s s', (name, at, expected) => {
    expect(screenshotFileName(name, at, new Date(Date.UTC(2024, 4, 6, 7, 8, 9)))).toBe(expected);
  });

  it('saves the frame under that name and offers to show it', async () => {
    const host = diskHost({});
    S().playFiles([file('/v/clip.final.mp4')], 0);
    playing(59);
    vi.spyOn(engine, 'screenshot').mockReturnValue('iVBORw0KGgo=');
    await S().screenshot();
    const [call] = host.callsTo('save_screenshot');
    expect(call.base64Png).toBe('iVBORw0KGgo=');
    expect(String(call.fileName)).toMatch(/^clip\.final_0-59_\d{4}(-\d\d){5}\.png$/);
    expect(S().toast).toMatchObject({ actionLabel: 'Show in folder' });
    S().toast!.action!();
    expect(host.callsTo('reveal_in_explorer')).toEqual([
      { path: `/home/u/Pictures/Orvena/${call.fileName}` },
    ]);
  });

  it.each([
    ['no frame', null, (): unknown => '/x.png'],
    [
      'the host refusing',
      'AAAA',
      (): unknown => {
        throw new Error('disk full');
      },
    ],
  ])('reports a failed screenshot with %s', async (_case, frame, save) => {
    const host = diskHost({});
    host.handlers.save_screenshot = save;
    S().playFiles([file('/v/a.mp4')], 0);
    vi.spyOn(engine, 'screenshot').mockReturnValue(frame);
    await S().screenshot();
    expect(S().toast?.text).toBe('Could not capture a screenshot');
  });
});

describe('shared helpers', () => {
  it('orders names naturally, ignoring case and accents', () => {
    const sorted = ['Episode 10', 'episode 2', 'Épisode 1'].sort(naturalCompare);
    expect(sorted).toEqual(['Épisode 1', 'episode 2', 'Episode 10']);
  });

  it('shuffles by Fisher–Yates from the last element down', () => {
    // random 0 swaps each element with the first: [1,2,3,4] -> [2,3,4,1]
    expect(shuffledCopy([1, 2, 3, 4], () => 0)).toEqual([2, 3, 4, 1]);
    expect(shuffledCopy([1, 2, 3, 4], () => 0.999)).toEqual([1, 2, 3, 4]);
  });

  it.each([
    [59.9, '0:59'],
    [3723, '1:02:03'],
    [-4, '0:00'],
    [NaN, '0:00'],
  ])('writes %s s as %s', (s, text) => expect(clockText(s)).toBe(text));
});
