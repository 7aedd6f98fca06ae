import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost, type Handler } from '../../test/fakeHost';
import { applyLanguage } from '../i18n';
import { perVideoReset, useStore } from '../store';
import { videoFile } from '../../test/fixtures';

const S = () => useStore.getState();

// Failed reads are logged for diagnosis; the toasts are what these tests check.
beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

const SRT = '1\n00:00:01,000 --> 00:00:02,000\nHello\n';
const video = (path: string) => videoFile(path);

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: Error) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Waits until the fake host's promises and the store's follow-ups have run. */
const settle = () => new Promise((r) => setTimeout(r, 0));

/** A host whose subtitle files are given as path → text (or an Error to fail the read). */
function hostWith(files: Record<string, string | Error>, extra: Record<string, Handler> = {}) {
  return installFakeHost({
    read_subtitle: ({ path }) => {
      const text = files[path as string];
      if (text === undefined) throw new Error('No such file');
      if (text instanceof Error) throw text;
      return text;
    },
    ...extra,
  });
}

function play(path: string) {
  useStore.setState({ queue: [video(path)], index: 0, ...perVideoReset() });
}

function withTracks(...paths: string[]) {
  useStore.setState({
    subTracks: paths.map((path, i) => ({ id: String(i), label: path.split('/').pop()!, path })),
  });
}

describe('track discovery', () => {
  it('labels the tracks and selects the one in the interface language', async () => {
    applyLanguage('vi');
    const host = hostWith(
      { '/v/Movie.vie.srt': SRT },
      {
        find_subtitles: () => [
          { path: '/v/Movie.en.srt', name: 'Movie.en.srt' },
          { path: '/v/Movie.vie.srt', name: 'Movie.vie.srt' },
          { path: '/v/Vietsub.srt', name: 'Vietsub.srt' },
        ],
      },
    );
    play('/v/Movie.mkv');
    await S().discoverSubs(video('/v/Movie.mkv'));
    await settle();
    expect(host.callsTo('find_subtitles')).toEqual([{ path: '/v/Movie.mkv' }]);
    expect(S().subTracks).toEqual([
      { id: '0', label: 'en.srt', path: '/v/Movie.en.srt' },
      { id: '1', label: 'vie.srt', path: '/v/Movie.vie.srt' },
      { id: '2', label: 'Vietsub.srt', path: '/v/Vietsub.srt' },
    ]);
    expect(host.callsTo('read_subtitle')).toEqual([
      { path: '/v/Movie.vie.srt', fallback: 'windows-1258' },
    ]);
    expect(S().subIndex).toBe(1);
    expect(S().subCues).toEqual([{ start: 1, end: 2, text: 'Hello' }]);
  });

  it('falls back to the first track and reads it with the English legacy encoding', async () => {
    applyLanguage('en');
    const host = hostWith(
      { '/v/a.srt': SRT },
      {
        find_subtitles: () => [
          { path: '/v/a.srt', name: 'a.srt' },
          { path: '/v/b.srt', name: 'b.srt' },
        ],
      },
    );
    play('/v/Movie.mkv');
    await S().discoverSubs(video('/v/Movie.mkv'));
    await settle();
    expect(host.callsTo('read_subtitle')).toEqual([{ path: '/v/a.srt', fallback: 'windows-1252' }]);
    expect(S().subIndex).toBe(0);
  });

  it('lists the tracks but selects none with automatic subtitles off', async () => {
    const host = hostWith(
      { '/v/a.srt': SRT },
      { find_subtitles: () => [{ path: '/v/a.srt', name: 'a.srt' }] },
    );
    useStore.setState({ settings: { ...S().settings, autoSubs: false } });
    play('/v/Movie.mkv');
    await S().discoverSubs(video('/v/Movie.mkv'));
    await settle();
    expect(S().subTracks).toHaveLength(1);
    expect(S().subIndex).toBe(-1);
    expect(host.callsTo('read_subtitle')).toEqual([]);
  });

  it('plays without tracks and without a message when the host fails', async () => {
    hostWith({}, { find_subtitles: () => Promise.reject(new Error('denied')) });
    play('/v/Movie.mkv');
    await S().discoverSubs(video('/v/Movie.mkv'));
    expect(S().subTracks).toEqual([]);
    expect(S().toast).toBeNull();
  });

  it('drops the answer for an entry that is no longer current', async () => {
    const answer = deferred<unknown>();
    const host = hostWith({ '/v/a.srt': SRT }, { find_subtitles: () => answer.promise });
    play('/v/First.mkv');
    const discovery = S().discoverSubs(video('/v/First.mkv'));
    play('/v/Second.mkv');
    answer.resolve([{ path: '/v/a.srt', name: 'a.srt' }]);
    await discovery;
    expect(S().subTracks).toEqual([]);
    expect(host.callsTo('read_subtitle')).toEqual([]);
  });

  it('keeps a file added by hand while the host was searching, selected', async () => {
    const answer = deferred<unknown>();
    hostWith(
      { '/v/Movie.en.srt': SRT, '/d/mine.srt': SRT },
      { find_subtitles: () => answer.promise },
    );
    play('/v/Movie.mkv');
    const discovery = S().discoverSubs(video('/v/Movie.mkv'));
    await S().loadSubFile('/d/mine.srt');
    answer.resolve([{ path: '/v/Movie.en.srt', name: 'Movie.en.srt' }]);
    await discovery;
    await settle();
    expect(S().subTracks.map((t) => t.label)).toEqual(['en.srt', 'mine.srt']);
    expect(S().subIndex).toBe(1);
  });
});

describe('selecting a track', () => {
  it('turns subtitles off with a negative position', async () => {
    useStore.setState({ subIndex: 0, subCues: [{ start: 1, end: 2, text: 'x' }] });
    await S().selectSub(-1);
    expect(S().subIndex).toBe(-1);
    expect(S().subCues).toEqual([]);
  });

  it('does nothing for a position without a track', async () => {
    const host = hostWith({});
    play('/v/m.mkv');
    withTracks('/v/a.srt');
    await S().selectSub(3);
    expect(host.callsTo('read_subtitle')).toEqual([]);
    expect(S().toast).toBeNull();
  });

  it.each([
    [
      'a file without cues',
      'WEBVTT\n\nNOTE nothing here\n',
      'The subtitle file has no readable cues',
    ],
    [
      'a file that cannot be read',
      new Error('Access is denied'),
      'Could not read the subtitle file',
    ],
  ])('keeps the previous track after %s', async (_name, content, toast) => {
    hostWith({ '/v/good.srt': SRT, '/v/bad.vtt': content });
    play('/v/m.mkv');
    withTracks('/v/good.srt', '/v/bad.vtt');
    await S().selectSub(0);
    await S().selectSub(1);
    expect(S().subIndex).toBe(0);
    expect(S().subCues).toHaveLength(1);
    expect(S().toast?.text).toBe(toast);
  });

  it('parses by the extension of the track path and keeps an ASS script whole for the styled renderer', async () => {
    const ass = '[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\b1}Hi';
    hostWith({ '/v/a.ASS': ass, '/v/b.srt': '1\n00:00:01,000 --> 00:00:02,000\nHo\n' });
    play('/v/m.mkv');
    withTracks('/v/a.ASS', '/v/b.srt');
    await S().selectSub(0);
    expect(S().subCues).toEqual([{ start: 1, end: 2, text: 'Hi' }]);
    expect(S().subScript).toBe(ass);
    await S().selectSub(1);
    expect(S().subCues).toEqual([{ start: 1, end: 2, text: 'Ho' }]);
    expect(S().subScript).toBeNull();
    await S().selectSub(0);
    await S().selectSub(-1);
    expect(S().subScript).toBeNull();
  });

  it('drops a file that arrives after the video changed', async () => {
    const read = deferred<string>();
    hostWith({}, { read_subtitle: () => read.promise });
    play('/v/one.mkv');
    withTracks('/v/one.srt');
    const selecting = S().selectSub(0);
    play('/v/two.mkv');
    withTracks('/v/two.srt');
    read.resolve(SRT);
    await selecting;
    expect(S().subIndex).toBe(-1);
    expect(S().subCues).toEqual([]);
  });

  it('lets the latest choice win when reads finish out of order', async () => {
    const reads: Record<string, ReturnType<typeof deferred<string>>> = {
      '/v/a.srt': deferred(),
      '/v/b.srt': deferred(),
    };
    hostWith({}, { read_subtitle: ({ path }) => reads[path as string].promise });
    play('/v/m.mkv');
    withTracks('/v/a.srt', '/v/b.srt');
    const first = S().selectSub(0);
    const second = S().selectSub(1);
    reads['/v/b.srt'].resolve(SRT);
    await second;
    reads['/v/a.srt'].resolve(SRT);
    await first;
    expect(S().subIndex).toBe(1);

    // Turning subtitles off while a file is still being read stays off.
    const third = deferred<string>();
    reads['/v/a.srt'] = third;
    const again = S().selectSub(0);
    await S().selectSub(-1);
    third.resolve(SRT);
    await again;
    expect(S().subIndex).toBe(-1);
    expect(S().subCues).toEqual([]);
  });
});

describe('cycling and toggling', () => {
  it('tells the user when there is nothing to cycle or toggle', () => {
    S().cycleSub();
    expect(S().toast?.text).toBe('No subtitles found for this video');
    useStore.setState({ toast: null });
    S().toggleSub();
    expect(S().toast?.text).toBe('No subtitles found for this video');
  });

  it('cycles through the tracks, then off, announcing each at once', async () => {
    hostWith({ '/v/Movie.en.srt': SRT, '/v/Movie.vi.srt': SRT });
    play('/v/Movie.mkv');
    useStore.setState({
      subTracks: [
        { id: '0', label: 'en.srt', path: '/v/Movie.en.srt' },
        { id: '1', label: 'vi.srt', path: '/v/Movie.vi.srt' },
      ],
    });
    const seen: [string | undefined, number][] = [];
    for (let i = 0; i < 4; i++) {
      S().cycleSub();
      seen.push([S().toast?.text, -2]);
      await settle();
      seen[i][1] = S().subIndex;
    }
    expect(seen).toEqual([
      ['Subtitles: en.srt', 0],
      ['Subtitles: vi.srt', 1],
      ['Subtitles off', -1],
      ['Subtitles: en.srt', 0],
    ]);
  });

  it('counts a track still loading as selected when cycling again', async () => {
    const read = deferred<string>();
    hostWith({}, { read_subtitle: () => read.promise });
    play('/v/m.mkv');
    withTracks('/v/a.srt', '/v/b.srt');
    S().cycleSub();
    S().cycleSub();
    expect(S().toast?.text).toBe('Subtitles: b.srt');
  });

  it('toggles between off and the first track', async () => {
    hostWith({ '/v/a.srt': SRT, '/v/b.srt': SRT });
    play('/v/m.mkv');
    withTracks('/v/a.srt', '/v/b.srt');
    await S().selectSub(1);
    S().toggleSub();
    expect(S().subIndex).toBe(-1);
    expect(S().toast?.text).toBe('Subtitles off');
    useStore.setState({ toast: null });
    S().toggleSub();
    await settle();
    expect(S().subIndex).toBe(0);
    expect(S().toast).toBeNull();
  });
});

describe('adding files by hand', () => {
  function dialogHost(
    answer: string[] | null,
    files: Record<string, string | Error> = {},
  ): FakeHost {
    return hostWith(files, { 'shell:open_dialog': () => answer });
  }

  it('asks with a single-file subtitle dialog and selects the chosen file', async () => {
    const host = dialogHost(['/d/Other Film.vtt'], {
      '/d/Other Film.vtt': 'WEBVTT\n\n00:01.000 --> 00:02.000\nHi',
    });
    play('/v/m.mkv');
    withTracks('/v/m.srt');
    await S().loadSubFile();
    expect(host.callsTo('shell:open_dialog')).toEqual([
      {
        title: 'Load subtitle file…',
        multiple: false,
        directory: false,
        filters: [{ name: 'Subtitles', extensions: ['srt', 'vtt', 'ass', 'ssa'] }],
      },
    ]);
    const added = S().subTracks[1];
    expect(added).toMatchObject({ label: 'Other Film.vtt', path: '/d/Other Film.vtt' });
    expect(added.id).toMatch(/^file-\d+$/);
    expect(S().subIndex).toBe(1);
  });

  it('adds nothing when the dialog is cancelled', async () => {
    dialogHost(null);
    play('/v/m.mkv');
    await S().loadSubFile();
    expect(S().subTracks).toEqual([]);
  });

  it('keeps a file that fails to load in the list, unselected', async () => {
    hostWith({ 'C:\\subs\\broken.srt': new Error('The file is locked') });
    play('C:\\v\\m.mkv');
    await S().loadSubFile('C:\\subs\\broken.srt');
    expect(S().subTracks).toMatchObject([{ label: 'broken.srt' }]);
    expect(S().subIndex).toBe(-1);
    expect(S().toast?.text).toBe('Could not read the subtitle file');
  });

  it('adds dropped files one after another; the last one that loads stays selected', async () => {
    const order: string[] = [];
    const slow = deferred<string>();
    hostWith(
      {},
      {
        read_subtitle: ({ path }) => {
          order.push(path as string);
          if (path === '/d/1.srt') return slow.promise;
          if (path === '/d/3.srt') throw new Error('unreadable');
          return SRT;
        },
      },
    );
    play('/v/m.mkv');
    const all = ['/d/1.srt', '/d/2.srt', '/d/3.srt'].map((p) => S().loadSubFile(p));
    await settle();
    // The second file waits for the first one.
    expect(order).toEqual(['/d/1.srt']);
    expect(S().subTracks).toHaveLength(1);
    slow.resolve(SRT);
    await Promise.all(all);
    expect(order).toEqual(['/d/1.srt', '/d/2.srt', '/d/3.srt']);
    expect(S().subTracks.map((t) => t.label)).toEqual(['1.srt', '2.srt', '3.srt']);
    expect(new Set(S().subTracks.map((t) => t.id)).size).toBe(3);
    expect(S().subIndex).toBe(1);
  });
});

describe('delay', () => {
  it.each([
    [1500, 1500],
    [-100, -100],
    [30000, 30000],
    [45000, 30000],
    [-30100, -30000],
    [Number.NaN, 200],
  ])('setSubDelay(%f) stores %i', (ms, stored) => {
    useStore.setState({ subDelay: 200 });
    S().setSubDelay(ms);
    expect(S().subDelay).toBe(stored);
  });
});
