import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pathKey } from '../../core/paths';
import { useStore, type MenuEntry, type MenuItem } from '../../core/store';
import { ContextMenu } from '../overlays/ContextMenu';
import { DialogHost } from '../overlays/DialogHost';
import {
  expectedMenuHeight,
  menuPointFor,
  moreMenuItems,
  openMenuAtPointer,
  openMenuFromButton,
  placeMenu,
  placeSubmenu,
  playerMenuItems,
  queueItemMenuItems,
  speedMenuItems,
  useMenuExpanded,
} from '.';
import { chapterFacts, videoFile } from '../../test/fixtures';

const file = (name: string) => videoFile(`/videos/${name}`, 1000);

const entry = (items: MenuItem[], label: string): MenuEntry => {
  const found = items.find((i): i is MenuEntry => !i.divider && i.label === label);
  if (!found) throw new Error(`no entry ${label}`);
  return found;
};
const labels = (items: MenuItem[]) => items.map((i) => (i.divider ? '—' : i.label));

describe('placement', () => {
  const view = { width: 1280, height: 780 };
  it.each([
    ['fits where it is', { x: 100, y: 100 }, { width: 240, height: 300 }, { x: 100, y: 100 }],
    ['bottom-right corner', { x: 1270, y: 770 }, { width: 240, height: 600 }, { x: 1032, y: 172 }],
    ['off the top-left', { x: -20, y: 3 }, { width: 240, height: 300 }, { x: 8, y: 8 }],
    ['taller than the window', { x: 50, y: 400 }, { width: 240, height: 900 }, { x: 50, y: 8 }],
  ])('main panel: %s', (_, point, panel, expected) => {
    expect(placeMenu(point, panel, view)).toEqual(expected);
  });

  const sub = { width: 220, height: 300 };
  it.each([
    ['opens on the right', 100, 200, view, { x: 338, y: 192 }],
    ['no room on the right: opens on the left', 1000, 200, view, { x: 782, y: 192 }],
    ['exactly 8 px left on the right stays right', 792, 200, view, { x: 1030, y: 192 }],
    ['near the bottom: lifted', 100, 700, view, { x: 338, y: 472 }],
    ['near the top: kept 8 px down', 100, 4, view, { x: 338, y: 8 }],
    [
      'no room on either side: 8 px from the left',
      8,
      200,
      { width: 400, height: 780 },
      {
        x: 8,
        y: 192,
      },
    ],
  ])('submenu: %s', (_, mainLeft, entryTop, v, expected) => {
    const main = { left: mainLeft, top: 100, width: 240, height: 500 };
    const parent = { left: mainLeft, top: entryTop, width: 240, height: 40 };
    expect(placeSubmenu(parent, main, sub, v)).toEqual(expected);
  });

  it('puts a button menu above or below, left or right aligned', () => {
    const items: MenuItem[] = [{ label: 'a' }, { divider: true }, { label: 'b' }, { label: 'c' }];
    expect(expectedMenuHeight(items)).toBe(16 + 3 * 40 + 17);
    const button = { left: 600, right: 640, top: 700, bottom: 740 };
    expect(menuPointFor(button, items, { up: true })).toEqual({ x: 600, y: 700 - 153 - 4 });
    expect(menuPointFor(button, items, { up: true, right: true })).toEqual({ x: 420, y: 543 });
    expect(menuPointFor(button, items)).toEqual({ x: 600, y: 744 });
  });
});

describe('menu renderer', () => {
  // jsdom lays nothing out: panels and entries get the sizes a browser would give them.
  const restore: (() => void)[] = [];
  function fakeLayout(prop: string, get: (el: HTMLElement) => number) {
    const before = Object.getOwnPropertyDescriptor(HTMLElement.prototype, prop)!;
    Object.defineProperty(HTMLElement.prototype, prop, {
      configurable: true,
      get(this: HTMLElement) {
        return get(this);
      },
    });
    restore.push(() => Object.defineProperty(HTMLElement.prototype, prop, before));
  }
  const panel = (el: HTMLElement) => el.dataset.menuPanel;
  beforeEach(() => {
    fakeLayout('offsetWidth', (el) =>
      panel(el) === 'main' ? 260 : panel(el) === 'sub' ? 240 : 258,
    );
    fakeLayout('offsetHeight', (el) =>
      panel(el) === 'main' ? 400 : panel(el) === 'sub' ? 300 : 40,
    );
    fakeLayout('offsetLeft', () => 0);
    fakeLayout('offsetTop', (el) =>
      panel(el) ? 0 : 8 + 40 * Array.prototype.indexOf.call(el.parentElement!.children, el),
    );
  });
  afterEach(() => restore.splice(0).forEach((undo) => undo()));

  const onA = vi.fn();
  const onB = vi.fn();
  const items = (): MenuItem[] => [
    { label: 'Alpha', onClick: onA, shortcut: 'A' },
    { label: 'More', children: [{ label: 'Beta', onClick: onB }, { label: 'Gamma' }] },
    { divider: true },
    { label: 'Off', disabled: true, onClick: onA },
    { label: 'Gone', danger: true, checked: true },
  ];
  const open = (x: number, y: number, list = items()) =>
    act(() => useStore.getState().openMenu(x, y, list));
  const main = () => document.querySelector<HTMLElement>('[data-menu-panel="main"]')!;
  const sub = () => document.querySelector<HTMLElement>('[data-menu-panel="sub"]');

  // jsdom's window is 1024 × 768.
  it.each([
    ['fits', 100, 100, { left: '100px', top: '100px' }, { left: '356px', top: '140px' }],
    [
      'bottom-right corner',
      1000,
      700,
      { left: '756px', top: '360px' },
      // 756 + 258 - 2 + 240 would pass the 8 px margin, so it opens on the left.
      { left: '518px', top: '400px' },
    ],
  ])('places the panels (%s)', (_, x, y, mainAt, subAt) => {
    render(<ContextMenu />);
    open(x, y);
    expect(main().style).toMatchObject(mainAt);
    fireEvent.mouseEnter(screen.getByRole('menuitem', { name: /More/ }));
    expect(sub()!.style).toMatchObject({ ...subAt, visibility: '' });
  });

  it('opens submenus by hover or click, closes them on other entries, and runs entries after closing', () => {
    render(<ContextMenu />);
    open(10, 10);
    const more = screen.getByRole('menuitem', { name: /More/ });
    fireEvent.mouseEnter(more);
    expect(more).toHaveAttribute('aria-expanded', 'true');
    fireEvent.mouseEnter(screen.getByRole('menuitem', { name: /Alpha/ }));
    expect(sub()).toBeNull();
    fireEvent.click(more);
    expect(useStore.getState().menu).not.toBeNull();

    onB.mockImplementation(() => expect(useStore.getState().menu).toBeNull());
    fireEvent.click(within(sub()!).getByRole('menuitem', { name: 'Beta' }));
    expect(onB).toHaveBeenCalledOnce();
    expect(useStore.getState().menu).toBeNull();
  });

  it('ignores disabled entries and right-clicks on the panels', () => {
    const outer = vi.fn();
    render(
      <div onContextMenu={outer}>
        <ContextMenu />
      </div>,
    );
    open(10, 10);
    const off = screen.getByRole('menuitem', { name: 'Off' });
    expect(off).toHaveAttribute('aria-disabled', 'true');
    fireEvent.click(off);
    expect(onA).not.toHaveBeenCalled();
    expect(useStore.getState().menu).not.toBeNull();

    expect(fireEvent.contextMenu(main())).toBe(false);
    expect(outer).not.toHaveBeenCalled();
    // A checked danger entry shows the check, not its icon.
    const gone = screen.getByRole('menuitemcheckbox', { name: 'Gone' });
    expect(gone).toHaveAttribute('aria-checked', 'true');
    expect(gone.querySelector('[data-icon="check"]')).not.toBeNull();
  });

  it.each([
    ['a press outside', () => fireEvent.mouseDown(document.body)],
    ['Escape', () => fireEvent.keyDown(document.body, { key: 'Escape' })],
    ['the window losing focus', () => fireEvent.blur(window)],
    ['a resize', () => fireEvent(window, new Event('resize'))],
  ])('closes on %s', (_, act_) => {
    render(<ContextMenu />);
    open(10, 10);
    fireEvent.mouseDown(screen.getByRole('menuitem', { name: /Alpha/ }));
    expect(useStore.getState().menu).not.toBeNull();
    act(act_);
    expect(useStore.getState().menu).toBeNull();
  });

  it('Escape closes the menu first, then the dialog', () => {
    const player = vi.fn();
    window.addEventListener('keydown', player);
    render(
      <>
        <DialogHost />
        <ContextMenu />
      </>,
    );
    act(() => useStore.getState().openDialog({ type: 'shortcuts' }));
    open(10, 10);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(useStore.getState().menu).toBeNull();
    expect(useStore.getState().dialog).toEqual({ type: 'shortcuts' });
    // Nothing else (fullscreen, the playlist) heard the Escape that closed the menu.
    expect(player).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(useStore.getState().dialog).toBeNull();
    window.removeEventListener('keydown', player);
  });

  it('opens at the pointer in place of the browser menu, and only once', () => {
    const outer = vi.fn();
    render(
      <div onContextMenu={outer}>
        <div data-testid="video" onContextMenu={(e) => openMenuAtPointer(e, items())} />
      </div>,
    );
    const shown = fireEvent.contextMenu(screen.getByTestId('video'), { clientX: 42, clientY: 24 });
    expect(shown).toBe(false);
    expect(outer).not.toHaveBeenCalled();
    expect(useStore.getState().menu).toMatchObject({ x: 42, y: 24 });
  });
  it('moves by keys: arrows skip dividers and disabled entries, → and ← go in and out of submenus', () => {
    const heard = vi.fn();
    window.addEventListener('keydown', heard);
    function MenuButton() {
      const expanded = useMenuExpanded('m');
      return (
        <button
          data-menu-button="m"
          aria-haspopup="menu"
          aria-expanded={expanded}
          onClick={(e) => openMenuFromButton(e, items())}
        >
          Menu
        </button>
      );
    }
    render(
      <>
        <MenuButton />
        <ContextMenu />
      </>,
    );
    const button = screen.getByRole('button', { name: 'Menu' });
    const focused = () => document.activeElement?.textContent ?? '';
    const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
    // Enter or Space on a button presses it with a click that counts no presses.
    act(() => button.focus());
    fireEvent.click(button, { detail: 0 });
    expect(useStore.getState().menu).not.toBeNull();
    expect(focused()).toBe('AlphaA');

    const walk: [string, string][] = [
      ['ArrowDown', 'More'],
      ['ArrowDown', 'Gone'],
      ['ArrowDown', 'AlphaA'],
      ['ArrowUp', 'Gone'],
      ['Home', 'AlphaA'],
      ['End', 'Gone'],
      ['ArrowUp', 'More'],
      ['ArrowRight', 'Beta'],
      ['ArrowDown', 'Gamma'],
      ['ArrowDown', 'Beta'],
      ['ArrowLeft', 'More'],
      ['Enter', 'Beta'],
      ['Escape', 'More'],
      // → on an entry without a submenu does nothing, and the video does not seek.
      ['Home', 'AlphaA'],
      ['ArrowRight', 'AlphaA'],
    ];
    for (const [key, expected] of walk) {
      press(key);
      expect([key, focused()]).toEqual([key, expected]);
    }
    expect(sub()).toBeNull();
    expect(heard).not.toHaveBeenCalled();
    expect(button).toHaveAttribute('aria-expanded', 'true');

    // Escape closes the menu and gives focus back to its button.
    press('Escape');
    expect(useStore.getState().menu).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(button).toHaveAttribute('aria-expanded', 'false');

    // Enter runs the entry after focus is back on the button; Tab leaves from the button.
    fireEvent.click(button, { detail: 0 });
    onA.mockImplementation(() => expect(document.activeElement).toBe(button));
    press('Enter');
    expect(onA).toHaveBeenCalledOnce();
    fireEvent.click(button, { detail: 0 });
    press('Tab');
    expect(useStore.getState().menu).toBeNull();
    expect(document.activeElement).toBe(button);
    window.removeEventListener('keydown', heard);
  });

  it('a menu a pointer opened holds focus on its panel, so the arrows start from there', () => {
    render(<ContextMenu />);
    open(10, 10);
    expect(document.activeElement).toBe(main());
    fireEvent.keyDown(main(), { key: 'ArrowUp' });
    expect(document.activeElement).toHaveTextContent('Gone');
  });
});

describe('menus built from the store', () => {
  const queue = ['a', 'b', 'c', 'd', 'e'].map((n) => file(`${n}.mp4`));

  it('player menu: sixteen groups in order, from the state at opening', () => {
    const setRate = vi.fn();
    useStore.setState({ queue, index: 2, rate: 1.5, playing: true, boost: 1.499, setRate });
    const items = playerMenuItems();
    expect(labels(items)).toEqual([
      'Pause',
      'Skip',
      'Speed',
      'Playlist',
      '—',
      'Subtitles',
      'Audio',
      'Video',
      'Set loop start (A)',
      '—',
      'Screenshot',
      'Copy frame',
      '—',
      'Fullscreen',
      'Mini player',
      'Always on top',
      '—',
      'File',
      'Close video',
    ]);
    expect(labels(entry(items, 'Skip').children!)).toEqual([
      'Rewind 10 s',
      'Fast-forward 10 s',
      'Rewind 30 s',
      'Fast-forward 30 s',
      'Rewind 1 min',
      'Fast-forward 1 min',
      '—',
      'Go to start',
    ]);
    const speed = entry(items, 'Speed').children!;
    expect(speed.filter((i) => !i.divider && i.checked).map((i) => !i.divider && i.label)).toEqual([
      '1.5×',
    ]);
    entry(speed, '2×').onClick!();
    expect(setRate).toHaveBeenCalledWith(2);
    const boosts = entry(items, 'Audio').children!.filter(
      (i) => !i.divider && /boost/.test(i.label),
    );
    expect(boosts.map((i) => !i.divider && i.checked)).toEqual([false, true, false]);
    expect(entry(items, 'File').disabled).toBe(false);

    useStore.setState({ index: -1, queue: [], loopA: 3, loopB: 9, repeat: 'one' });
    const empty = playerMenuItems();
    expect(entry(empty, 'File').disabled).toBe(true);
    expect(entry(empty, 'Clear A-B loop').checked).toBe(true);
    expect(entry(entry(empty, 'Playlist').children!, 'Repeat: One video').icon).toBe('repeat_one');
  });

  it('chapters submenu: titles with their starts, the playing one checked, only for files with chapters', () => {
    const seek = vi.fn();
    useStore.setState({
      queue,
      index: 0,
      seek,
      position: 70,
      facts: chapterFacts([
        [0, 'Opening'],
        [65, ''],
        [130, 'Credits'],
      ]),
    });
    const items = playerMenuItems();
    expect(labels(items).slice(0, 4)).toEqual(['Play', 'Skip', 'Chapters', 'Speed']);
    const chapters = entry(items, 'Chapters').children!;
    expect(
      chapters.map((i) => (i.divider ? '—' : [i.label, i.shortcut, i.checked, i.disabled])),
    ).toEqual([
      ['Opening', '0:00', false, undefined],
      ['Chapter 2', '1:05', true, undefined],
      ['Credits', '2:10', false, undefined],
      '—',
      ['Previous chapter', 'Shift+PageUp', undefined, false],
      ['Next chapter', 'Shift+PageDown', undefined, false],
    ]);
    entry(chapters, 'Credits').onClick!();
    // More than two seconds into chapter 2: "previous" goes back to its start.
    entry(chapters, 'Previous chapter').onClick!();
    expect(seek.mock.calls).toEqual([[130], [65]]);

    // In the last chapter there is no next one.
    useStore.setState({ position: 140 });
    const last = entry(playerMenuItems(), 'Chapters').children!;
    expect(entry(last, 'Next chapter').disabled).toBe(true);
    expect(entry(last, 'Credits').checked).toBe(true);

    render(<ContextMenu />);
    act(() => useStore.getState().openMenu(0, 0, playerMenuItems()));
    fireEvent.mouseEnter(screen.getByRole('menuitem', { name: /Chapters/ }));
    const panel = document.querySelector<HTMLElement>('[data-menu-panel="sub"]')!;
    const radios = within(panel).getAllByRole('menuitemradio');
    expect(radios.map((r) => r.getAttribute('aria-checked'))).toEqual(['false', 'false', 'true']);

    for (const facts of [null, chapterFacts([])]) {
      useStore.setState({ facts });
      expect(labels(playerMenuItems())).not.toContain('Chapters');
    }
  });

  it('bookmarks submenu with and without bookmarks', () => {
    const seek = vi.fn();
    useStore.setState({ queue, index: 0, seek, bookmarks: { [pathKey(queue[0].path)]: [5, 70] } });
    const withMarks = entry(moreMenuItems(), 'Bookmarks').children!;
    expect(labels(withMarks)).toEqual([
      'Add bookmark',
      '—',
      '0:05',
      '1:10',
      '—',
      'Clear bookmarks',
    ]);
    entry(withMarks, '1:10').onClick!();
    expect(seek).toHaveBeenCalledWith(70);
    expect(entry(withMarks, 'Clear bookmarks').danger).toBe(true);

    useStore.setState({ index: 1 });
    render(<ContextMenu />);
    act(() => useStore.getState().openMenu(0, 0, moreMenuItems()));
    fireEvent.mouseEnter(screen.getByRole('menuitem', { name: /Bookmarks/ }));
    const panel = document.querySelector<HTMLElement>('[data-menu-panel="sub"]')!;
    const none = within(panel).getByRole('menuitem', { name: 'No bookmarks yet' });
    expect(none).toHaveAttribute('aria-disabled', 'true');
    expect(within(panel).getAllByRole('menuitem')).toHaveLength(2);
  });

  it('sleep entry is checked while a timer or end-of-video stop is set', () => {
    const sleep = () => entry(moreMenuItems(), 'Sleep timer').checked;
    expect(sleep()).toBe(false);
    useStore.setState({ sleepEndOfVideo: true });
    expect(sleep()).toBe(true);
    useStore.setState({ sleepEndOfVideo: false, sleepAt: Date.now() + 1000 });
    expect(sleep()).toBe(true);
  });

  it('always on top is a disabled entry with the reason where the desktop cannot keep it', () => {
    useStore.setState({ queue, index: 0 });
    useStore.getState().updateSettings({ alwaysOnTop: true });
    for (const items of [playerMenuItems(), moreMenuItems()]) {
      expect(entry(items, 'Always on top')).toMatchObject({ checked: true });
      expect(entry(items, 'Always on top').disabled).toBeFalsy();
    }
    useStore.setState({ onTopAvailable: false });
    for (const items of [playerMenuItems(), moreMenuItems()]) {
      expect(entry(items, 'Always on top')).toMatchObject({
        checked: false,
        disabled: true,
        hint: 'Your desktop doesn’t let windows stay on top of others',
      });
    }
    render(<ContextMenu />);
    act(() => useStore.getState().openMenu(0, 0, playerMenuItems()));
    const item = screen.getByRole('menuitemcheckbox', { name: 'Always on top' });
    expect(item).toHaveAttribute('aria-disabled', 'true');
    expect(item).toHaveAttribute('title', 'Your desktop doesn’t let windows stay on top of others');
    fireEvent.click(item);
    expect(useStore.getState().settings.alwaysOnTop).toBe(true);
    useStore.setState({ onTopAvailable: true });
  });

  it('speed menu offers the ten rates', () => {
    expect(labels(speedMenuItems())).toEqual([
      '0.25×',
      '0.5×',
      '0.75×',
      '1×',
      '1.25×',
      '1.5×',
      '1.75×',
      '2×',
      '3×',
      '4×',
    ]);
  });

  it.each([
    ['before the current item', 0, ['b', 'c', 'a', 'd', 'e'], 1],
    ['after the current item', 4, ['a', 'b', 'c', 'e', 'd'], 2],
  ])('play next %s puts it right after the current video', (_, p, order, index) => {
    useStore.setState({ queue, index: 2 });
    entry(queueItemMenuItems(p), 'Play next').onClick!();
    const s = useStore.getState();
    expect(s.queue.map((f) => f.name[0])).toEqual(order);
    expect(s.index).toBe(index);
    expect(s.queue[s.index + 1].name[0]).toBe(order[index + 1]);
  });

  it('playlist item menu of the current item has only the file entries', () => {
    useStore.setState({ queue, index: 2 });
    expect(labels(queueItemMenuItems(2))).toEqual([
      'Show in folder',
      'Copy file path',
      'Open with default app',
    ]);
    expect(labels(queueItemMenuItems(3))).toEqual([
      'Play',
      'Play next',
      'Show in folder',
      'Copy file path',
      'Open with default app',
      '—',
      'Remove from playlist',
    ]);
  });

  it.each([
    ['succeeds', () => Promise.resolve(), 'File path copied'],
    ['fails', () => Promise.reject(new Error('denied')), 'Could not copy'],
  ])('copy path toasts when the clipboard %s', async (_, writeText, toast) => {
    const write = vi.fn(writeText);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: write } });
    useStore.setState({ queue, index: 2 });
    entry(queueItemMenuItems(1), 'Copy file path').onClick!();
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe(toast));
    expect(write).toHaveBeenCalledWith('/videos/b.mp4');
    vi.unstubAllGlobals();
  });
});
