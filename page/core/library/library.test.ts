import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, type FakeHost } from '../../test/fakeHost';
import { applyLanguage, t } from '../i18n';
import { pathKey } from '../paths';
import { useStore } from '../store';
import { videoFile } from '../../test/fixtures';
import type { ThumbEntry, VideoFile } from '../document/types';
import type { Thumbnail } from '../shell';
import { queuedThumbs, relativeTime, resetThumbQueue, sortLibrary, visibleLibrary } from './index';

const S = () => useStore.getState();

const file = (path: string, size = 100, modified = 1): VideoFile => ({
  ...videoFile(path, size),
  modified,
});
const entry = (size: number, thumb = '/cache/t.jpg'): ThumbEntry => ({
  thumb,
  dur: 5,
  sig: `${size}:2`,
});

/** A host whose disk is a map of folder → files; deleting from it makes files "removed". */
function diskHost(
  disk: Record<string, VideoFile[]>,
  extra: Parameters<typeof installFakeHost>[0] = {},
) {
  const all = () => Object.values(disk).flat();
  return installFakeHost({
    get_video_dir: () => '/home/u/Videos',
    is_dir: ({ path }) => (path as string) in disk,
    scan_videos: ({ paths }) => disk[(paths as string[])[0]] ?? [],
    find_removed: ({ paths }) =>
      (paths as string[]).filter((p) => !all().some((f) => f.path === p)),
    ...extra,
  });
}

const toastText = () => S().toast?.text ?? null;

describe('syncLibrary', () => {
  let disk: Record<string, VideoFile[]>;
  let host: FakeHost;
  beforeEach(() => {
    applyLanguage('en');
    disk = {
      '/home/u/Videos': [
        file('/home/u/Videos/a.mp4'),
        file('/home/u/Videos/b.mp4'),
        file('/home/u/Videos/c.mp4'),
      ],
    };
    host = diskHost(disk);
  });

  it('adds the Videos folder on a first quiet start and says so', async () => {
    await S().syncLibrary(true);
    expect(S().library.map((f) => f.name)).toEqual(['a.mp4', 'b.mp4', 'c.mp4']);
    expect(toastText()).toBe('Library: 3 added');
    expect(S().syncing).toBe(false);
  });

  it.each([
    [true, null],
    [false, 'Library is up to date'],
  ])('with nothing changed, quiet=%s toasts %j', async (quiet, text) => {
    await S().syncLibrary(true);
    S().set({ toast: null });
    await S().syncLibrary(quiet);
    expect(toastText()).toBe(text);
  });

  it('counts a changed file as updated, drops its thumbnail, and keeps the order', async () => {
    await S().syncLibrary(true);
    const key = pathKey('/home/u/Videos/b.mp4');
    S().set({ thumbs: { [key]: entry(100) }, toast: null });
    disk['/home/u/Videos'][1] = file('/home/u/Videos/b.mp4', 100, 2);
    await S().syncLibrary(true);
    expect(toastText()).toBeNull();
    expect(S().thumbs).toEqual({});
    expect(S().library[1].modified).toBe(2);
    disk['/home/u/Videos'][1] = file('/home/u/Videos/b.mp4', 200, 2);
    disk['/home/u/Videos'].push(file('/home/u/Videos/d.mp4'));
    await S().syncLibrary(false);
    expect(toastText()).toBe('Library: 1 added · 1 updated');
    expect(S().library.map((f) => f.name)).toEqual(['a.mp4', 'b.mp4', 'c.mp4', 'd.mp4']);
  });

  it('removes a deleted file with its thumbnail and counts it', async () => {
    await S().syncLibrary(true);
    const key = pathKey('/home/u/Videos/c.mp4');
    S().set({ thumbs: { [key]: entry(100) } });
    disk['/home/u/Videos'].pop();
    await S().syncLibrary(false);
    expect(toastText()).toBe('Library: 1 removed');
    expect(S().library).toHaveLength(2);
    expect(key in S().thumbs).toBe(false);
  });

  it('keeps the videos of a removed extra folder and skips missing ones', async () => {
    disk['/mnt/extra'] = [file('/mnt/extra/x.mkv')];
    S().updateSettings({ libraryFolders: ['/mnt/extra', '/mnt/unplugged', '/home/u/Videos'] });
    await S().syncLibrary(true);
    expect(S().library).toHaveLength(4);
    // The Videos folder listed again as an extra folder is scanned once.
    expect(host.callsTo('scan_videos')).toHaveLength(2);
    S().removeLibraryFolder('/mnt/extra');
    expect(S().settings.libraryFolders).toEqual(['/mnt/unplugged', '/home/u/Videos']);
    expect(toastText()).toBe('Folder removed from the library');
    await S().syncLibrary(false, true);
    expect(S().library).toHaveLength(4);
  });

  it('scans the Videos folder with auto-scan off only when asked to', async () => {
    S().updateSettings({ autoScanVideos: false });
    await S().syncLibrary(true);
    expect(host.callsTo('get_video_dir')).toHaveLength(0);
    await S().syncLibrary(false, true);
    expect(S().library).toHaveLength(3);
  });

  it('drops a request made while a run is going and clears the flag after a failure', async () => {
    let release!: () => void;
    host.handlers.get_video_dir = () => new Promise((r) => (release = () => r('/home/u/Videos')));
    const first = S().syncLibrary(true);
    expect(S().syncing).toBe(true);
    await S().syncLibrary(false);
    release();
    await first;
    expect(host.callsTo('scan_videos')).toHaveLength(1);

    host.handlers.get_video_dir = () => '/home/u/Videos';
    host.handlers.scan_videos = () => {
      throw new Error('denied');
    };
    host.handlers.find_removed = () => {
      throw new Error('gone away');
    };
    await S().syncLibrary(false);
    expect(S().library).toHaveLength(3);
    expect(toastText()).toBe('Library is up to date');
    expect(S().syncing).toBe(false);
  });
});

describe('library folders', () => {
  it.each([
    ['/home/u/Shows', 'This folder is already in your library'],
    ['/home/u/Films', 'Library: 1 added'],
  ])('adding %s toasts %j', async (picked, text) => {
    applyLanguage('en');
    const host = diskHost(
      { '/home/u/Films': [file('/home/u/Films/f.mp4')] },
      {
        get_video_dir: () => null,
        'shell:open_dialog': () => [picked],
      },
    );
    S().updateSettings({ libraryFolders: ['/home/u/Shows'] });
    await S().addLibraryFolder();
    expect(host.callsTo('shell:open_dialog')[0]).toMatchObject({
      title: 'Add folder',
      directory: true,
    });
    expect(S().toast?.text).toBe(text);
    expect(S().homeTab).toBe(text.startsWith('Library') ? 'library' : null);
  });

  it('does nothing when the picker is cancelled', async () => {
    installFakeHost({ 'shell:open_dialog': () => null });
    await S().addLibraryFolder();
    expect(S().settings.libraryFolders).toEqual([]);
    expect(S().toast).toBeNull();
  });
});

describe('library search and sort', () => {
  const lib = [
    { ...file('/v/Phim/Tập 10.mkv', 300, 5) },
    { ...file('/v/Phim/Tập 2.mkv', 100, 9) },
    { ...file('/v/Tap 1 extras/bonus.mp4', 200, 1) },
    { ...file('/v/other/Tập 1.mkv', 50, 3) },
  ];

  it.each([
    ['tap 1', ['Tập 10.mkv', 'Tập 1.mkv', 'bonus.mp4']],
    ['  PHIM ', ['Tập 2.mkv', 'Tập 10.mkv']],
    ['', ['Tập 2.mkv', 'Tập 10.mkv', 'Tập 1.mkv', 'bonus.mp4']],
    ['zzz', []],
  ])('"%s" finds %j (newest first)', (query, names) => {
    expect(visibleLibrary(lib, query, 'date').map((f) => f.name)).toEqual(names);
  });

  it.each([
    ['name', ['bonus.mp4', 'Tập 1.mkv', 'Tập 2.mkv', 'Tập 10.mkv']],
    ['size', ['Tập 10.mkv', 'bonus.mp4', 'Tập 2.mkv', 'Tập 1.mkv']],
    ['date', ['Tập 2.mkv', 'Tập 10.mkv', 'Tập 1.mkv', 'bonus.mp4']],
    ['unknown', ['Tập 2.mkv', 'Tập 10.mkv', 'Tập 1.mkv', 'bonus.mp4']],
  ])('sorts by %s', (sort, names) => {
    expect(sortLibrary(lib, sort).map((f) => f.name)).toEqual(names);
    expect(lib[0].name).toBe('Tập 10.mkv');
  });
});

describe('relativeTime', () => {
  const now = Date.UTC(2026, 5, 15, 12);
  it.each([
    [30, 'just now', 'vừa xong'],
    [300, '5 minutes ago', '5 phút trước'],
    [3 * 3600, '3 hours ago', '3 giờ trước'],
    [86_400, 'yesterday', 'Hôm qua'],
    [45 * 86_400, 'last month', 'tháng trước'],
    [80 * 86_400, '3 months ago', '3 tháng trước'],
  ])('%s s ago reads %j / %j', (ago, english, vietnamese) => {
    expect(relativeTime(now - ago * 1000, now, 'en', 'just now')).toBe(english);
    expect(relativeTime(now - ago * 1000, now, 'vi', 'vừa xong').toLowerCase()).toBe(
      vietnamese.toLowerCase(),
    );
  });
});

describe('thumbnail queue', () => {
  let host: FakeHost;
  /** Requests the host is working on, in the order they reached it. */
  let jobs: { path: string; key: string; done: (t: Thumbnail) => void; fail: (e: Error) => void }[];
  beforeEach(() => {
    jobs = [];
    host = installFakeHost({
      make_thumbnail: ({ path, key }) =>
        new Promise<Thumbnail>((done, fail) =>
          jobs.push({ path: String(path), key: String(key), done, fail }),
        ),
    });
  });
  afterEach(() => resetThumbQueue());

  const settle = () => new Promise((r) => setTimeout(r, 0));

  it('asks the host two at a time, newest request first, and keeps what it answered', async () => {
    for (const p of ['/v/1.mp4', '/v/2.mp4', '/v/3.mp4', '/v/4.mp4']) S().requestThumb(p, 10);
    expect(jobs.map((j) => j.path)).toEqual(['/v/1.mp4', '/v/2.mp4']);
    expect(queuedThumbs()).toEqual(['/v/4.mp4', '/v/3.mp4']);
    S().requestThumb('/v/3.mp4', 10);
    expect(queuedThumbs()).toEqual(['/v/4.mp4', '/v/3.mp4']);
    // The host names the file by the page's store key, so a changed size gets a new file.
    expect(jobs[0].key).toBe('\\v\\1.mp4|10');

    jobs[0].done({ thumb: '/cache/thumbs/1.jpg', dur: 12.5 });
    jobs[1].fail(new Error('no video stream'));
    await settle();
    expect(host.callsTo('save_thumb')).toEqual([]);
    expect(S().thumbs['\\v\\1.mp4']).toEqual({
      thumb: '/cache/thumbs/1.jpg',
      dur: 12.5,
      sig: '10:2',
    });
    expect(S().thumbs['\\v\\2.mp4']).toEqual({ thumb: '', dur: 0, sig: '10:2' });
    expect(jobs.map((j) => j.path).slice(2)).toEqual(['/v/4.mp4', '/v/3.mp4']);
    // A cached failure is not retried for the same size, but is for a new one.
    S().requestThumb('/v/2.mp4', 10);
    S().requestThumb('/v/1.mp4', 11);
    expect(queuedThumbs()).toEqual(['/v/1.mp4']);
  });

  it('starts nothing while the player is shown and resumes when it is left', async () => {
    S().set({ screen: 'player' });
    S().requestThumb('/v/1.mp4', 10);
    expect(jobs).toHaveLength(0);
    S().set({ screen: 'home' });
    S().resumeThumbs();
    expect(jobs).toHaveLength(1);
    // A thumbnail being made finishes even when the player opens meanwhile.
    S().requestThumb('/v/2.mp4', 10);
    S().set({ screen: 'player' });
    S().requestThumb('/v/3.mp4', 10);
    jobs[0].fail(new Error('the media helper crashed'));
    await settle();
    expect(jobs).toHaveLength(2);
    expect(queuedThumbs()).toEqual(['/v/3.mp4']);
  });

  it('skips a current entry and asks again for a dropped one', () => {
    S().set({ thumbs: { '\\v\\1.mp4': entry(10), '\\v\\2.mp4': { ...entry(10), sig: '10:1' } } });
    S().requestThumb('/v/1.mp4', 10);
    S().requestThumb('/v/2.mp4', 10);
    expect(jobs.map((j) => j.path)).toEqual(['/v/2.mp4']);
    S().dropThumb('/v/1.mp4');
    S().requestThumb('/v/1.mp4', 10);
    expect(jobs.map((j) => j.path)).toEqual(['/v/2.mp4', '/v/1.mp4']);
  });
});

describe('library texts', () => {
  it.each([
    [
      'en',
      'libraryEmptyDesc',
      'Orvena scans your Videos folder automatically. Add more folders to build your library.',
    ],
    ['en', 'autoScanVideos', 'Scan the Videos folder automatically'],
    [
      'vi',
      'libraryEmptyDesc',
      'Orvena tự động quét thư mục Video của bạn. Thêm thư mục khác để xây dựng thư viện của bạn.',
    ],
    ['vi', 'autoScanVideos', 'Tự động quét thư mục Video'],
  ] as const)('%s %s names the Videos folder of this desktop', (lang, key, text) => {
    expect(t(key, undefined, lang)).toBe(text);
  });
});
