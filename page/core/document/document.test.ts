import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { currentLanguage } from '../i18n';
import { installFakeHost, type FakeHost } from '../../test/fakeHost';
import {
  DOCUMENT_KEYS,
  defaultSettings,
  saveDocument,
  serializeDocument,
  useStore,
} from '../store/index';
import type { StoreState } from '../store/slice';
import type { RecentEntry } from './types';
import { videoFile } from '../../test/fixtures';

const S = () => useStore.getState();

function hostWithDocument(doc: unknown, extra: Parameters<typeof installFakeHost>[0] = {}) {
  return installFakeHost({
    load_state: () => (typeof doc === 'string' || doc === null ? doc : JSON.stringify(doc)),
    ...extra,
  });
}

const recent = (path: string, at = 1): RecentEntry => ({
  path,
  name: path.split(/[\\/]/).pop()!,
  size: 10,
  at,
  dur: 60,
});

const video = (path: string) => videoFile(path);

describe('start-up load', () => {
  it('overlays a partial document on the defaults, inside sub as well', async () => {
    hostWithDocument({
      v: 2,
      settings: {
        volume: 0.3,
        audioLanguage: 'ja',
        subLanguage: 'forced',
        sub: { size: 150, assOverride: true },
      },
    });
    await S().init();
    expect(S().ready).toBe(true);
    expect(S().settings).toEqual({
      ...defaultSettings(),
      volume: 0.3,
      audioLanguage: 'ja',
      subLanguage: 'forced',
      sub: {
        ...defaultSettings().sub,
        size: 150,
        color: '#FFFFFF',
        bg: 'shadow',
        opacity: 0.6,
        assOverride: true,
      },
    });
    for (const k of ['recents', 'library'] as const) expect(S()[k]).toEqual([]);
    for (const k of ['progress', 'bookmarks', 'thumbs'] as const) expect(S()[k]).toEqual({});
  });

  it.each([
    ['#1A73E8', '#2196F3'],
    ['#E91E63', '#E91E63'],
    ['#2196F3', '#2196F3'],
  ])('loads seed colour %s as %s', async (stored, loaded) => {
    hostWithDocument({ settings: { seedColor: stored } });
    await S().init();
    expect(S().settings.seedColor).toBe(loaded);
  });

  it.each([
    ['no document', null],
    ['an empty text', ''],
    ['text that is not JSON', '{"settings": {'],
    ['a document that is not an object', '[1,2]'],
  ])('starts with defaults on %s', async (_name, text) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    hostWithDocument(text);
    await S().init();
    expect(S().ready).toBe(true);
    expect(S().settings).toEqual(defaultSettings());
    expect(S().recents).toEqual([]);
    error.mockRestore();
  });

  it('takes nothing from a document whose fields are null and still becomes ready when the host fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const host = hostWithDocument(
      { settings: null, recents: null, progress: null, library: [video('/v/a.mp4')] },
      {
        set_start_mode: () => {
          throw new Error('no prefs');
        },
        find_removed: () => {
          throw new Error('disk gone');
        },
        'shell:window': () => {
          throw new Error('no window');
        },
      },
    );
    await S().init();
    expect(S().ready).toBe(true);
    expect(S().settings).toEqual(defaultSettings());
    expect(S().library).toHaveLength(1);
    expect(host.callsTo('set_start_mode')).toEqual([{ mode: 'remember' }]);
    error.mockRestore();
  });

  it('never saves over a document it could not read', async () => {
    vi.useFakeTimers();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const host = installFakeHost({
      load_state: () => {
        throw new Error('Permission denied');
      },
    });
    await S().init();
    expect(S().ready).toBe(true);
    expect(error).toHaveBeenCalled();
    S().updateSettings({ volume: 0.2 });
    S().playFiles([video('/v/a.mp4')], 0);
    S().toggleBookmark();
    await vi.advanceTimersByTimeAsync(5000);
    await saveDocument(S());
    expect(host.callsTo('save_state')).toEqual([]);
    error.mockRestore();
  });

  // Wrong types at every level: the damaged entries go, the rest stays, and
  // the page still opens, bookmarks and records a video.
  const good = recent('/v/good.mp4');
  const goodFile = video('/v/lib.mp4');
  const goodThumb = { thumb: '/t/1.jpg', dur: 9, sig: '1:2' };
  it.each([
    [
      'top-level fields of the wrong kind',
      { recents: {}, progress: [], bookmarks: 5, library: 'x', thumbs: true, settings: [] },
      {},
    ],
    [
      'damaged recents',
      {
        recents: [
          null,
          5,
          'a',
          { path: 3, name: 'x', size: 1, at: 1, dur: 0 },
          { ...good, thumb: 7 },
          good,
        ],
      },
      { recents: [good] },
    ],
    [
      'damaged progress entries',
      {
        progress: { a: null, b: { pos: '1', dur: 2, at: 3 }, c: [], d: { pos: 4, dur: 60, at: 5 } },
      },
      { progress: { d: { pos: 4, dur: 60, at: 5 } } },
    ],
    [
      'bookmark values that are not lists of seconds',
      { bookmarks: { a: 5, b: { x: 1 }, c: [1, '2', null, 3], d: [] } },
      { bookmarks: { c: [1, 3], d: [] } },
    ],
    [
      'damaged library entries',
      { library: [null, { path: '/v/x.mp4' }, { ...goodFile, size: '1' }, goodFile] },
      { library: [goodFile] },
    ],
    [
      'damaged thumbnail entries',
      { thumbs: { a: [], b: { thumb: null, dur: 1, sig: 'x' }, c: goodThumb } },
      { thumbs: { c: goodThumb } },
    ],
    [
      'settings of the wrong kind',
      {
        settings: {
          volume: 'loud',
          muted: 1,
          seekStep: null,
          libraryFolders: [null, '/x', 4],
          language: 7,
          mystery: [1],
          sub: { size: 'big', color: 5, bg: 'box', assOverride: 'yes' },
        },
      },
      {
        settings: {
          ...defaultSettings(),
          libraryFolders: ['/x'],
          mystery: [1],
          sub: { ...defaultSettings().sub, bg: 'box', assOverride: false },
        },
      },
    ],
    [
      'preferred languages the page does not offer',
      { settings: { audioLanguage: 'forced', subLanguage: 'tlh' } },
      { settings: defaultSettings() },
    ],
    [
      'a sub that is not an object',
      { settings: { sub: [1], volume: 0.5 } },
      { settings: { ...defaultSettings(), volume: 0.5 } },
    ],
  ])('loads a document with %s', async (_case, doc, kept) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    hostWithDocument(doc, { find_subtitles: () => [] });
    await S().init();
    expect(S()).toMatchObject({
      settings: defaultSettings(),
      recents: [],
      progress: {},
      bookmarks: {},
      library: [],
      thumbs: {},
      ...kept,
    });
    expect(warn).toHaveBeenCalled();

    S().playFiles([video('/v/a.mp4')], 0);
    S().toggleBookmark();
    expect(S().recents[0].path).toBe('/v/a.mp4');
    expect(S().bookmarks['\\v\\a.mp4']).toEqual([0]);
    expect(JSON.parse(serializeDocument(S())).recents[0].path).toBe('/v/a.mp4');
    warn.mockRestore();
  });

  it('shares one load between concurrent calls and does nothing once ready', async () => {
    const host = hostWithDocument({});
    const a = S().init();
    const b = S().init();
    expect(a).toBe(b);
    await a;
    await S().init();
    expect(host.callsTo('load_state')).toHaveLength(1);
  });

  it('applies language, start mode and the fullscreen state of the window', async () => {
    const host = hostWithDocument({ settings: { language: 'vi', startMode: 'maximized' } });
    host.window.fullscreen = true;
    await S().init();
    await vi.waitFor(() => expect(S().fullscreen).toBe(true));
    expect(currentLanguage()).toBe('vi');
    expect(document.documentElement.lang).toBe('vi');
    expect(host.callsTo('set_start_mode')).toEqual([{ mode: 'maximized' }]);
  });

  it('prunes vanished recents with their progress but keeps bookmarks and thumbnails', async () => {
    vi.useFakeTimers();
    const host = hostWithDocument(
      {
        recents: [recent('C:\\Videos\\Gone.mp4'), recent('C:\\Videos\\kept.mp4')],
        progress: {
          'C:\\Videos\\Gone.mp4': { pos: 5, dur: 60, at: 1 },
          'C:\\Videos\\kept.mp4': { pos: 7, dur: 60, at: 1 },
        },
        bookmarks: { 'C:\\Videos\\Gone.mp4': [3, 9] },
        thumbs: { 'C:\\Videos\\Gone.mp4': { thumb: '/t/x.jpg', dur: 60, sig: '10:2' } },
      },
      // The host may answer with a differently spelled path; keys decide.
      { find_removed: () => ['C:/Videos/Gone.mp4'] },
    );
    await S().init();
    expect(host.callsTo('find_removed')).toEqual([
      { paths: ['C:\\Videos\\Gone.mp4', 'C:\\Videos\\kept.mp4'] },
    ]);
    expect(S().recents.map((r) => r.path)).toEqual(['C:\\Videos\\kept.mp4']);
    expect(Object.keys(S().progress)).toEqual(['C:\\Videos\\kept.mp4']);
    expect(S().bookmarks).toEqual({ 'C:\\Videos\\Gone.mp4': [3, 9] });
    expect(Object.keys(S().thumbs)).toEqual(['C:\\Videos\\Gone.mp4']);
    // Pruning at start is not a change of its own.
    await vi.advanceTimersByTimeAsync(2000);
    expect(host.callsTo('save_state')).toHaveLength(0);
  });
});

describe('automatic saving', () => {
  let host: FakeHost;
  beforeEach(async () => {
    vi.useFakeTimers();
    host = hostWithDocument({ v: 2, settings: { mystery: { keep: true } } });
    await S().init();
  });

  const saves = () => host.callsTo('save_state').map((a) => JSON.parse(a.data as string));

  it('turns ten quick changes into one save of the state at fire time', async () => {
    for (let i = 1; i <= 10; i++) {
      S().updateSettings({ volume: i / 10 });
      await vi.advanceTimersByTimeAsync(50);
    }
    // Bookmarks are not watched, but whatever is current when the timer fires is saved.
    S().set({ bookmarks: { k: [4] } });
    await vi.advanceTimersByTimeAsync(549);
    expect(saves()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(saves()).toHaveLength(1);
    const [doc] = saves();
    expect(Object.keys(doc)).toEqual(['v', ...DOCUMENT_KEYS]);
    expect(doc.v).toBe(2);
    expect(doc.settings.volume).toBe(1);
    expect(doc.settings.mystery).toEqual({ keep: true });
    expect(doc.bookmarks).toEqual({ k: [4] });
  });

  it.each([
    ['position', { position: 12.5 }],
    ['playing', { playing: true }],
    ['toast and screen', { screen: 'player', dialog: { type: 'info' } }],
    ['bookmarks alone', { bookmarks: { k: [1] } }],
  ] satisfies [string, Partial<StoreState>][])(
    'never saves for a change of %s',
    async (_name, partial) => {
      S().set(partial);
      await vi.advanceTimersByTimeAsync(5000);
      expect(saves()).toHaveLength(0);
    },
  );

  it('saves for each watched document key, and on request for bookmarks', async () => {
    const changes = [
      () => S().set({ recents: [recent('/v/a.mp4')] }),
      () => S().set({ progress: { k: { pos: 1, dur: 2, at: 3 } } }),
      () => S().set({ library: [video('/v/a.mp4')] }),
      () => S().set({ thumbs: { k: { thumb: '', dur: 0, sig: '1:2' } } }),
      () => S().scheduleSave(),
    ];
    for (const change of changes) {
      change();
      await vi.advanceTimersByTimeAsync(600);
    }
    expect(saves()).toHaveLength(changes.length);
  });

  it('logs a rejected save and saves again on the next change', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    host.handlers.save_state = () => {
      throw new Error('disk full');
    };
    S().updateSettings({ muted: true });
    await vi.advanceTimersByTimeAsync(600);
    expect(error).toHaveBeenCalledWith('saving state failed', expect.any(Error));
    await vi.advanceTimersByTimeAsync(5000);
    expect(host.callsTo('save_state')).toHaveLength(1);
    S().updateSettings({ muted: false });
    await vi.advanceTimersByTimeAsync(600);
    expect(host.callsTo('save_state')).toHaveLength(2);
  });

  it('omits an absent thumb of a recent entry but keeps a loaded one', async () => {
    S().set({ recents: [recent('/v/a.mp4'), { ...recent('/v/b.mp4'), thumb: '/t/b.jpg' }] });
    await vi.advanceTimersByTimeAsync(600);
    const [doc] = saves();
    expect('thumb' in doc.recents[0]).toBe(false);
    expect(doc.recents[1].thumb).toBe('/t/b.jpg');
  });

  it('resumes thumbnails when the player screen is left', () => {
    const resumeThumbs = vi.fn();
    S().set({ resumeThumbs, screen: 'player' });
    expect(resumeThumbs).not.toHaveBeenCalled();
    S().go('home');
    expect(resumeThumbs).toHaveBeenCalledTimes(1);
  });
});

describe('toasts', () => {
  it('keeps a newer toast when an older one expires', () => {
    vi.useFakeTimers();
    S().showToast('first');
    vi.advanceTimersByTime(1000);
    S().showToast('second');
    vi.advanceTimersByTime(2200); // the first toast's timer has fired
    expect(S().toast?.text).toBe('second');
    vi.advanceTimersByTime(1000); // 3200 ms after the second
    expect(S().toast).toBeNull();
  });

  it('keeps a toast with an action for 6 s', () => {
    vi.useFakeTimers();
    const action = vi.fn();
    S().showToast('removed', 'Undo', action);
    expect(S().toast).toMatchObject({ text: 'removed', actionLabel: 'Undo', action });
    vi.advanceTimersByTime(5999);
    expect(S().toast).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(S().toast).toBeNull();
  });

  it('gives toasts of the same millisecond different ids', () => {
    vi.useFakeTimers({ now: 5000 });
    S().showToast('a');
    const first = S().toast!.id;
    S().showToast('b');
    expect(S().toast!.id).toBeGreaterThan(first);
  });
});

describe('navigation', () => {
  it.each([
    ['player', 'player'],
    ['home', 'home'],
  ] as const)('settings opened from %s returns to %s', (from, back) => {
    S().set({ screen: from });
    S().go('settings');
    S().go('settings'); // re-entering settings does not forget the origin
    expect(S().prevScreen).toBe(back);
    S().go(S().prevScreen);
    expect(S().screen).toBe(back);
  });
});

describe('history and settings actions', () => {
  it('removes one recent and its progress by path key', () => {
    S().set({
      recents: [recent('C:\\A\\x.mp4'), recent('C:\\A\\y.mp4')],
      progress: { 'C:\\A\\x.mp4': { pos: 1, dur: 2, at: 3 } },
      bookmarks: { 'C:\\A\\x.mp4': [1] },
    });
    S().removeRecent('C:/A/x.mp4');
    expect(S().recents.map((r) => r.path)).toEqual(['C:\\A\\y.mp4']);
    expect(S().progress).toEqual({});
    expect(S().bookmarks).toEqual({ 'C:\\A\\x.mp4': [1] });
  });

  it('clears history with a toast and leaves bookmarks, library and thumbnails', () => {
    const lib = [video('/v/a.mp4')];
    S().set({
      recents: [recent('/v/a.mp4')],
      progress: { k: { pos: 1, dur: 2, at: 3 } },
      bookmarks: { k: [1] },
      library: lib,
    });
    S().clearHistory();
    expect(S().recents).toEqual([]);
    expect(S().progress).toEqual({});
    expect(S().bookmarks).toEqual({ k: [1] });
    expect(S().library).toBe(lib);
    expect(S().toast?.text).toBe('History cleared');
  });

  it('switches language and start mode as settings change', () => {
    const host = installFakeHost();
    S().updateSettings({ language: 'vi' });
    expect(currentLanguage()).toBe('vi');
    S().updateSettings({ startMode: 'maximized', sub: { ...S().settings.sub, size: 120 } });
    expect(host.callsTo('set_start_mode')).toEqual([{ mode: 'maximized' }]);
    expect(S().settings.sub.size).toBe(120);
    expect(S().settings.language).toBe('vi');
  });

  it('merges and resets adjustments', () => {
    S().setAdjust({ zoom: 2, flipH: true });
    expect(S().adjust).toMatchObject({ zoom: 2, flipH: true, brightness: 1, fit: 'contain' });
    S().resetAdjust();
    expect(S().adjust.zoom).toBe(1);
    expect(S().adjust.flipH).toBe(false);
  });
});

afterEach(() => vi.restoreAllMocks());
