import { render } from '@testing-library/react';
import { createElement } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useStore, type StoreState } from '../../core/store';
import { en } from '../../core/i18n/en';
import { chapterFacts } from '../../test/fixtures';
import { BINDINGS, SHORTCUT_HELP } from './bindings';
import { handleKey } from './handleKey';
import { useShortcuts } from './useShortcuts';

// The engine faked at what the handler reads of it: the element's duration.
const fake = vi.hoisted(() => ({ engine: { duration: NaN, currentTime: NaN } }));
vi.mock('../../core/engine', () => ({ engine: fake.engine, mediaUrl: () => {} }));

const ACTIONS = [
  'togglePlay',
  'frameStep',
  'seek',
  'seekBy',
  'setVolume',
  'toggleMute',
  'setRate',
  'toggleBookmark',
  'toggleFullscreen',
  'toggleMini',
  'next',
  'prev',
  'cycleSub',
  'toggleSub',
  'setSubDelay',
  'cycleLoop',
  'screenshot',
  'setAdjust',
  'openDialog',
  'openFiles',
  'openFolder',
  'syncLibrary',
  'go',
  'showToast',
  'set',
] as const;
type Action = (typeof ACTIONS)[number];

let spies: Record<Action, ReturnType<typeof vi.fn>>;
let frameStep: ReturnType<typeof vi.fn>;

beforeEach(() => {
  // Spies stand in for the actions, except that set and setSubDelay still write
  // (the handler reads values back after them).
  const real = useStore.getState();
  spies = Object.fromEntries(ACTIONS.map((a) => [a, vi.fn()])) as typeof spies;
  spies.set = vi.fn((p) => real.set(p));
  spies.setSubDelay = vi.fn((ms: number) => real.setSubDelay(ms));
  useStore.setState({ ...(spies as unknown as Partial<StoreState>), screen: 'player', index: 0 });
  frameStep = spies.frameStep;
  Object.assign(fake.engine, { duration: 200, currentTime: 30 });
});

interface Press {
  key: string;
  shift?: boolean;
  ctrl?: boolean;
  meta?: boolean;
  alt?: boolean;
}

function press(p: Press, target: EventTarget = document.body) {
  const e = new KeyboardEvent('keydown', {
    key: p.key,
    shiftKey: p.shift ?? false,
    ctrlKey: p.ctrl ?? false,
    metaKey: p.meta ?? false,
    altKey: p.alt ?? false,
    bubbles: true,
    cancelable: true,
  });
  Object.defineProperty(e, 'target', { value: target });
  const acted = handleKey(e);
  return { acted, prevented: e.defaultPrevented };
}

/** Every action that was called, with its arguments. */
function calls(): [string, ...unknown[]][] {
  return ACTIONS.filter((a) => a !== 'showToast' && spies[a].mock.calls.length > 0).flatMap((a) =>
    spies[a].mock.calls.map((args) => [a, ...args] as [string, ...unknown[]]),
  );
}

// Chapters at 0, 20 and 60 s; the fake element plays at 30 s.
const CHAPTERS = {
  facts: chapterFacts([
    [0, 'a'],
    [20, 'b'],
    [60, 'c'],
  ]),
};

type Row = [label: string, press: Press, state: Partial<StoreState>, expected: unknown[][]];

describe('keyboard handler on the player', () => {
  const rows: Row[] = [
    ['Space', { key: ' ' }, {}, [['togglePlay']]],
    ['K (either case)', { key: 'K' }, {}, [['togglePlay']]],
    ['right arrow', { key: 'ArrowRight' }, {}, [['seekBy', 5]]],
    ['left arrow', { key: 'ArrowLeft' }, {}, [['seekBy', -5]]],
    ['B', { key: 'b' }, {}, [['toggleBookmark']]],
    ['Shift+B does nothing', { key: 'B', shift: true }, {}, []],
    ['Ctrl+B does nothing', { key: 'b', ctrl: true }, {}, []],
    ['Meta+B does nothing', { key: 'b', meta: true }, {}, []],
    ['Alt+K does nothing', { key: 'k', alt: true }, {}, []],
    ['L', { key: 'l' }, {}, [['seekBy', 10]]],
    ['J', { key: 'j' }, {}, [['seekBy', -10]]],
    ['M', { key: 'm' }, {}, [['toggleMute']]],
    ['F', { key: 'f' }, {}, [['toggleFullscreen']]],
    ['[ at 1x', { key: '[' }, { rate: 1 }, [['setRate', 0.75]]],
    ['] at 4x stays 4x', { key: ']' }, { rate: 4 }, [['setRate', 4]]],
    ['[ at 0.25x stays 0.25x', { key: '[' }, { rate: 0.25 }, [['setRate', 0.25]]],
    ['] rounds to hundredths', { key: ']' }, { rate: 1.1 }, [['setRate', 1.35]]],
    ['Shift+N', { key: 'N', shift: true }, {}, [['next', false]]],
    ['N alone does nothing', { key: 'n' }, {}, []],
    ['Shift+P', { key: 'P', shift: true }, {}, [['prev']]],
    ['Page Down', { key: 'PageDown' }, {}, [['next', false]]],
    ['Page Up', { key: 'PageUp' }, {}, [['prev']]],
    ['Shift+Page Up without chapters', { key: 'PageUp', shift: true }, {}, [['prev']]],
    ['Shift+Page Down without chapters', { key: 'PageDown', shift: true }, {}, [['next', false]]],
    [
      'Shift+Page Up, 10 s into chapter 2',
      { key: 'PageUp', shift: true },
      CHAPTERS,
      [['seek', 20]],
    ],
    ['Shift+Page Down', { key: 'PageDown', shift: true }, CHAPTERS, [['seek', 60]]],
    ['Page Down alone still changes video', { key: 'PageDown' }, CHAPTERS, [['next', false]]],
    ['C', { key: 'c' }, {}, [['cycleSub']]],
    ['V', { key: 'v' }, {}, [['toggleSub']]],
    ['G', { key: 'g' }, { subDelay: 200 }, [['setSubDelay', 100]]],
    ['H', { key: 'h' }, { subDelay: 200 }, [['setSubDelay', 300]]],
    ['A', { key: 'a' }, {}, [['cycleLoop']]],
    ['S', { key: 's' }, {}, [['screenshot']]],
    ['Q opens the playlist', { key: 'q' }, { showQueue: false }, [['set', { showQueue: true }]]],
    ['Q closes it', { key: 'q' }, { showQueue: true }, [['set', { showQueue: false }]]],
    ['T', { key: 't' }, {}, [['toggleMini']]],
    ['I', { key: 'i' }, {}, [['openDialog', { type: 'info' }]]],
    ['Home', { key: 'Home' }, {}, [['seek', 0]]],
    ['End on a 200 s video', { key: 'End' }, {}, [['seek', 199]]],
    ['5 on a 200 s video', { key: '5' }, {}, [['seek', 100]]],
    ['0', { key: '0' }, {}, [['seek', 0]]],
    ['9', { key: '9' }, {}, [['seek', 180]]],
    ['up arrow', { key: 'ArrowUp' }, {}, [['setVolume', 0.85]]],
    ['down arrow', { key: 'ArrowDown' }, {}, [['setVolume', 0.75]]],
    [
      'Esc leaves fullscreen',
      { key: 'Escape' },
      { fullscreen: true },
      [['toggleFullscreen', false]],
    ],
    ['Esc then leaves mini', { key: 'Escape' }, { mini: true, showQueue: true }, [['toggleMini']]],
    [
      'Esc then hides the list',
      { key: 'Escape' },
      { showQueue: true },
      [['set', { showQueue: false }]],
    ],
    ['F11', { key: 'F11' }, {}, [['toggleFullscreen']]],
    ['Ctrl+O', { key: 'o', ctrl: true }, {}, [['openFiles']]],
    ['Ctrl+Shift+O', { key: 'O', ctrl: true, shift: true }, {}, [['openFolder']]],
    ['an unmapped key', { key: 'x' }, {}, []],
  ];

  it.each(rows)('%s', (_label, p, state, expected) => {
    useStore.setState(state);
    press(p);
    expect(calls()).toEqual(expected);
  });

  it('twenty volume steps from 0 land exactly on 1', () => {
    useStore.setState({
      setVolume: (v: number) => useStore.getState().updateSettings({ volume: v }),
    });
    useStore.getState().updateSettings({ volume: 0 });
    for (let i = 0; i < 20; i++) press({ key: 'ArrowUp' });
    expect(useStore.getState().settings.volume).toBe(1);
  });

  it('volume keys clamp at the ends', () => {
    useStore.getState().updateSettings({ volume: 0.98 });
    press({ key: 'ArrowUp' });
    useStore.getState().updateSettings({ volume: 0.02 });
    press({ key: 'ArrowDown' });
    expect(spies.setVolume.mock.calls).toEqual([[1], [0]]);
  });

  it('uses the configured seek step', () => {
    useStore.getState().updateSettings({ seekStep: 15 });
    press({ key: 'ArrowLeft' });
    expect(spies.seekBy).toHaveBeenCalledWith(-15);
  });

  it('chapter keys: back to the start within two seconds, the one before after; past the ends, the video', () => {
    const seekTo = (t: number) => {
      fake.engine.currentTime = t;
    };
    useStore.setState({ ...CHAPTERS, seek: (t: number) => seekTo(t) });
    const at = () => fake.engine.currentTime;
    const key = (key: 'PageUp' | 'PageDown') => press({ key, shift: true });
    seekTo(21);
    key('PageUp');
    expect(at()).toBe(0);
    key('PageDown');
    key('PageDown');
    expect(at()).toBe(60);
    key('PageDown');
    expect(spies.next.mock.calls).toEqual([[false]]);
    seekTo(1);
    key('PageUp');
    expect(spies.prev).toHaveBeenCalledTimes(1);
    // A seek still waiting counts: a second press steps on from where the first one goes.
    seekTo(30);
    Object.assign(fake.engine, { pendingSeek: 60 });
    key('PageUp');
    expect(at()).toBe(20);
    Object.assign(fake.engine, { pendingSeek: null });
  });

  it('steps frames through the engine', () => {
    press({ key: ',' });
    press({ key: '.' });
    expect(frameStep.mock.calls).toEqual([[-1], [1]]);
  });

  it('announces the rate, also when it is already at the limit', () => {
    useStore.setState({ rate: 4 });
    press({ key: ']' });
    useStore.setState({ rate: 1 });
    press({ key: ']' });
    expect(spies.showToast.mock.calls).toEqual([['4×'], ['1.25×']]);
  });

  it('shows the subtitle delay the store kept', () => {
    useStore.setState({ subDelay: 29950 });
    press({ key: 'h' });
    useStore.setState({ subDelay: 0 });
    press({ key: 'g' });
    expect(spies.showToast.mock.calls).toEqual([
      ['Subtitle delay: 30.0 s'],
      ['Subtitle delay: -0.1 s'],
    ]);
  });

  it('rotates a quarter turn clockwise, wrapping at a full turn', () => {
    useStore.setState({ adjust: { ...useStore.getState().adjust, rotate: 270 } });
    press({ key: 'r' });
    expect(spies.setAdjust).toHaveBeenCalledWith({ rotate: 0 });
  });

  it('seeks to 0 from Home, End and the digits when there is no element', () => {
    Object.assign(fake.engine, { duration: NaN, currentTime: NaN });
    press({ key: 'End' });
    press({ key: '7' });
    Object.assign(fake.engine, { duration: NaN, currentTime: 0 });
    press({ key: 'End' });
    expect(spies.seek.mock.calls).toEqual([[0], [0], [0]]);
  });

  it('suppresses the browser default exactly where it should', () => {
    expect(press({ key: ' ' }).prevented).toBe(true);
    expect(press({ key: 'ArrowRight' }).prevented).toBe(true);
    expect(press({ key: 'f' }).prevented).toBe(true);
    expect(press({ key: 'F11' }).prevented).toBe(true);
    expect(press({ key: 'o', ctrl: true }).prevented).toBe(true);
    expect(press({ key: 'm' }).prevented).toBe(false);
  });
});

describe('what never reaches the player keys', () => {
  it('typing in a search field never toggles playback', () => {
    const input = document.createElement('input');
    input.type = 'search';
    const area = document.createElement('textarea');
    const text = document.createElement('input');
    for (const target of [input, area, text]) {
      for (const key of [' ', 'k', 'f', '5', 'Escape', 'F11']) press({ key }, target);
    }
    expect(calls()).toEqual([]);
  });

  it('arrows and digits on a focused range slider move the slider, not the video', () => {
    const slider = document.createElement('input');
    slider.type = 'range';
    document.body.appendChild(slider);
    slider.focus();
    for (const key of ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', '3']) {
      expect(press({ key }, slider).prevented).toBe(false);
    }
    expect(calls()).toEqual([]);
    // Keys without the input condition still act from the slider.
    press({ key: 'm' }, slider);
    expect(calls()).toEqual([['toggleMute']]);
    slider.remove();
  });

  it('a focused button loses focus before Space toggles playback', () => {
    const button = document.createElement('button');
    document.body.appendChild(button);
    button.focus();
    press({ key: ' ' }, button);
    expect(document.activeElement).not.toBe(button);
    expect(spies.togglePlay).toHaveBeenCalledTimes(1);
    button.remove();
  });

  it('with a dialog open only F11, Ctrl+O and F5 on home act', () => {
    useStore.setState({ dialog: { type: 'info' }, fullscreen: true });
    for (const key of [' ', 'k', 'ArrowRight', 'q', '5', 'Escape']) press({ key });
    expect(calls()).toEqual([]);
    press({ key: 'F11' });
    press({ key: 'o', ctrl: true });
    useStore.setState({ screen: 'home' });
    press({ key: 'F5' });
    expect(calls()).toEqual([['toggleFullscreen'], ['openFiles'], ['syncLibrary', false, true]]);
  });

  it('Escape with a menu open leaves fullscreen alone', () => {
    useStore.setState({ menu: { x: 0, y: 0, items: [] }, fullscreen: true });
    press({ key: 'Escape' });
    expect(calls()).toEqual([]);
  });

  it('player keys do nothing on the other screens', () => {
    useStore.setState({ screen: 'home' });
    for (const key of [' ', 'ArrowRight', 'q', '5', 'End', 't']) press({ key });
    expect(calls()).toEqual([]);
  });

  it('Esc in settings goes back, or home when the video was closed meanwhile', () => {
    useStore.setState({ screen: 'settings', prevScreen: 'player', index: 0 });
    press({ key: 'Escape' });
    useStore.setState({ index: -1 });
    press({ key: 'Escape' });
    useStore.setState({ menu: { x: 0, y: 0, items: [] } });
    press({ key: 'Escape' });
    expect(spies.go.mock.calls).toEqual([['player'], ['home']]);
  });

  it('F5 refreshes the library only on home', () => {
    press({ key: 'F5' });
    useStore.setState({ screen: 'home' });
    expect(press({ key: 'F5' }).prevented).toBe(true);
    expect(calls()).toEqual([['syncLibrary', false, true]]);
  });
});

describe('installation and help', () => {
  it('the hook listens on the window while mounted', () => {
    function Root() {
      useShortcuts();
      return null;
    }
    const view = render(createElement(Root));
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'm' }));
    view.unmount();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'm' }));
    expect(spies.toggleMute).toHaveBeenCalledTimes(1);
  });

  it('the help table describes every shortcut text of the message table, in its order', () => {
    const described = Object.keys(en).filter((k) => /^sc[A-Z]/.test(k));
    expect(SHORTCUT_HELP.map((r) => r.text)).toEqual(described);
    expect(SHORTCUT_HELP).toHaveLength(23);
    expect(SHORTCUT_HELP[0]).toEqual({ keys: 'Space / K', text: 'scPlay' });
    expect(SHORTCUT_HELP[5]).toEqual({ keys: 'F / F11', text: 'scFullscreen' });
    expect(SHORTCUT_HELP[9]).toEqual({
      keys: 'Shift+PageUp / Shift+PageDown',
      text: 'scChapter',
    });
    expect(SHORTCUT_HELP[19]).toEqual({ keys: '0 – 9', text: 'scPercent' });
    expect(SHORTCUT_HELP[22]).toEqual({ keys: 'Esc', text: 'scExit' });
  });

  it.each(BINDINGS.map((b) => [b.id, b] as const))(
    'the key labelled for %s acts where it is bound',
    (_id, b) => {
      const screen = b.screen === 'any' ? 'player' : b.screen;
      // A line waiting to be marked, so the sync key has something to act on.
      const syncLine = { start: 1, end: 2, text: 'line' };
      useStore.setState({
        screen,
        prevScreen: 'home',
        fullscreen: true,
        showQueue: true,
        syncLine,
      });
      for (const key of b.keys) {
        expect(press({ key, shift: b.shift === true, ctrl: b.ctrl === true }).acted, key).toBe(
          true,
        );
      }
    },
  );
});
