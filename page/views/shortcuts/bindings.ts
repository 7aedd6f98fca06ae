// Every key the page acts on, as one table: the handler walks it, the
// shortcuts dialog lists it, and menus and tooltips take their key labels
// from it, so none of them can name a key another does not act on.
import { t, type MessageKey } from '../../core/i18n';
import { stepChapter } from '../../core/chapters';
import { readout } from '../../core/playback';
import { useStore, type Screen, type StoreState } from '../../core/store';

export const MIN_RATE = 0.25;
export const MAX_RATE = 4;
const RATE_STEP = 0.25;
const VOLUME_STEP = 0.05;
const SUB_DELAY_STEP_MS = 100;
const BIG_SEEK_S = 10;

// Repeated 0.05 steps must land on 1 and 0 exactly, not a hair beside them.
const hundredths = (v: number) => Math.round(v * 100) / 100;

/** The rate one step away, rounded to hundredths so repeated steps never drift. */
export function steppedRate(rate: number, step: number): number {
  return Math.min(MAX_RATE, Math.max(MIN_RATE, hundredths(rate + step)));
}

/** Element time values; without an element (or before metadata) they count as 0. */
function elementDuration(): number {
  const d = readout.duration;
  return Number.isFinite(d) && d > 0 ? d : 0;
}

function stepRate(s: StoreState, step: number) {
  const rate = steppedRate(s.rate, step);
  s.setRate(rate);
  s.showToast(`${rate}×`);
}

function stepSubDelay(s: StoreState, delta: number) {
  s.setSubDelay(s.subDelay + delta);
  // Read back: the store clamps at its limit and the toast shows what it kept.
  const kept = useStore.getState().subDelay;
  s.showToast(`${t('subDelay')}: ${(kept / 1000).toFixed(1)} s`);
}

const noOverlay = (s: StoreState) => s.dialog === null && s.menu === null;

export interface Binding {
  /** Names the binding for labels elsewhere. */
  readonly id: string;
  /** Key values as events report them, letters in lower case. */
  readonly keys: readonly string[];
  /** Held (true) or not held (false); either when left out. */
  readonly shift?: boolean;
  /** Ctrl or Meta must be held. Only the keys of any screen take it. */
  readonly ctrl?: true;
  /**
   * Where the key acts. Player keys act only on the player, with no dialog
   * open and neither Ctrl, Meta nor Alt held; the others act from any dialog.
   */
  readonly screen: Screen | 'any';
  /** Does not act while a range slider has the focus: the slider takes the key. */
  readonly notOnSlider?: true;
  /** Suppresses the browser's own handling when the binding acts. */
  readonly preventDefault?: true;
  /** The label where the derived one would not do ("0 – 9"). */
  readonly label?: string;
  /** Acts; false when the state leaves nothing to do, so the key is not taken. */
  readonly run: (s: StoreState, key: string) => boolean | void;
}

const bind = <const Id extends string>(b: Binding & { id: Id }) => b;

/** In the order the handler decides: the keys of every screen first, then the player's. */
export const BINDINGS = [
  bind({
    id: 'settingsBack',
    keys: ['Escape'],
    screen: 'settings',
    preventDefault: true,
    run: (s) => {
      if (!noOverlay(s)) return false;
      s.go(s.prevScreen === 'player' && s.index < 0 ? 'home' : s.prevScreen);
    },
  }),
  bind({
    id: 'syncLibrary',
    keys: ['F5'],
    screen: 'home',
    preventDefault: true,
    run: (s) => void s.syncLibrary(false, true),
  }),
  bind({
    id: 'fullscreenAnywhere',
    keys: ['F11'],
    screen: 'any',
    preventDefault: true,
    run: (s) => void s.toggleFullscreen(),
  }),
  bind({
    id: 'leaveFullscreen',
    keys: ['Escape'],
    screen: 'any',
    preventDefault: true,
    run: (s) => {
      if (!s.fullscreen || !noOverlay(s)) return false;
      void s.toggleFullscreen(false);
    },
  }),
  bind({
    id: 'openFolder',
    keys: ['o'],
    ctrl: true,
    shift: true,
    screen: 'any',
    preventDefault: true,
    run: (s) => void s.openFolder(),
  }),
  bind({
    id: 'openFiles',
    keys: ['o'],
    ctrl: true,
    shift: false,
    screen: 'any',
    preventDefault: true,
    run: (s) => void s.openFiles(),
  }),
  bind({
    id: 'togglePlay',
    keys: [' ', 'k'],
    screen: 'player',
    preventDefault: true,
    run: (s) => {
      // Space would also press the focused button on release.
      const focused = document.activeElement;
      if (focused instanceof HTMLButtonElement) focused.blur();
      s.togglePlay();
    },
  }),
  bind({
    id: 'seekBack',
    keys: ['ArrowLeft'],
    screen: 'player',
    notOnSlider: true,
    preventDefault: true,
    run: (s) => s.seekBy(-s.settings.seekStep),
  }),
  bind({
    id: 'seekForward',
    keys: ['ArrowRight'],
    screen: 'player',
    notOnSlider: true,
    preventDefault: true,
    run: (s) => s.seekBy(s.settings.seekStep),
  }),
  bind({
    id: 'bookmark',
    keys: ['b'],
    shift: false,
    screen: 'player',
    run: (s) => s.toggleBookmark(),
  }),
  bind({ id: 'seekBackBig', keys: ['j'], screen: 'player', run: (s) => s.seekBy(-BIG_SEEK_S) }),
  bind({ id: 'seekForwardBig', keys: ['l'], screen: 'player', run: (s) => s.seekBy(BIG_SEEK_S) }),
  bind({
    id: 'volumeUp',
    keys: ['ArrowUp'],
    screen: 'player',
    notOnSlider: true,
    preventDefault: true,
    run: (s) => s.setVolume(Math.min(1, hundredths(s.settings.volume + VOLUME_STEP))),
  }),
  bind({
    id: 'volumeDown',
    keys: ['ArrowDown'],
    screen: 'player',
    notOnSlider: true,
    preventDefault: true,
    run: (s) => s.setVolume(Math.max(0, hundredths(s.settings.volume - VOLUME_STEP))),
  }),
  bind({ id: 'mute', keys: ['m'], screen: 'player', run: (s) => s.toggleMute() }),
  bind({
    id: 'fullscreen',
    keys: ['f'],
    screen: 'player',
    preventDefault: true,
    run: (s) => void s.toggleFullscreen(),
  }),
  bind({
    id: 'leaveMode',
    keys: ['Escape'],
    screen: 'player',
    run: (s) => {
      // A menu takes its own Escape; leaving a mode as well would undo two things at once.
      if (s.menu !== null) return false;
      if (s.fullscreen) void s.toggleFullscreen(false);
      else if (s.mini) void s.toggleMini();
      else if (s.showQueue) s.set({ showQueue: false });
      else return false;
    },
  }),
  bind({ id: 'slower', keys: ['['], screen: 'player', run: (s) => stepRate(s, -RATE_STEP) }),
  bind({ id: 'faster', keys: [']'], screen: 'player', run: (s) => stepRate(s, RATE_STEP) }),
  bind({ id: 'frameBack', keys: [','], screen: 'player', run: (s) => s.frameStep(-1) }),
  bind({ id: 'frameForward', keys: ['.'], screen: 'player', run: (s) => s.frameStep(1) }),
  bind({ id: 'next', keys: ['n'], shift: true, screen: 'player', run: (s) => s.next(false) }),
  bind({ id: 'previous', keys: ['p'], shift: true, screen: 'player', run: (s) => s.prev() }),
  // Before the Page keys alone, which take Shift as well: a file without chapters, or a step
  // past either end of them, leaves the key to those, and so to the next or previous video.
  bind({
    id: 'previousChapter',
    keys: ['PageUp'],
    shift: true,
    screen: 'player',
    run: (s) => stepChapter(s, -1),
  }),
  bind({
    id: 'nextChapter',
    keys: ['PageDown'],
    shift: true,
    screen: 'player',
    run: (s) => stepChapter(s, 1),
  }),
  bind({ id: 'nextPage', keys: ['PageDown'], screen: 'player', run: (s) => s.next(false) }),
  bind({ id: 'previousPage', keys: ['PageUp'], screen: 'player', run: (s) => s.prev() }),
  // Before C alone, which would take Shift+C as well.
  bind({ id: 'cycleSub2', keys: ['c'], shift: true, screen: 'player', run: (s) => s.cycleSub2() }),
  bind({ id: 'cycleSub', keys: ['c'], screen: 'player', run: (s) => s.cycleSub() }),
  bind({ id: 'toggleSub', keys: ['v'], screen: 'player', run: (s) => s.toggleSub() }),
  bind({
    id: 'subEarlier',
    keys: ['g'],
    screen: 'player',
    run: (s) => stepSubDelay(s, -SUB_DELAY_STEP_MS),
  }),
  bind({
    id: 'subLater',
    keys: ['h'],
    screen: 'player',
    run: (s) => stepSubDelay(s, SUB_DELAY_STEP_MS),
  }),
  bind({
    id: 'syncMark',
    keys: ['y'],
    screen: 'player',
    run: (s) => {
      if (!s.syncLine) return false;
      s.markSync();
    },
  }),
  bind({ id: 'loop', keys: ['a'], screen: 'player', run: (s) => s.cycleLoop() }),
  bind({ id: 'screenshot', keys: ['s'], screen: 'player', run: (s) => void s.screenshot() }),
  bind({
    id: 'playlist',
    keys: ['q'],
    screen: 'player',
    run: (s) => s.set({ showQueue: !s.showQueue }),
  }),
  bind({
    id: 'rotate',
    keys: ['r'],
    screen: 'player',
    run: (s) => s.setAdjust({ rotate: (s.adjust.rotate + 90) % 360 }),
  }),
  bind({ id: 'mini', keys: ['t'], screen: 'player', run: (s) => void s.toggleMini() }),
  bind({
    id: 'info',
    keys: ['i'],
    screen: 'player',
    run: (s) => s.openDialog({ type: 'info' }),
  }),
  bind({ id: 'start', keys: ['Home'], screen: 'player', run: (s) => s.seek(0) }),
  bind({
    id: 'end',
    keys: ['End'],
    screen: 'player',
    run: (s) => s.seek(Math.max(0, elementDuration() - 1)),
  }),
  bind({
    id: 'percent',
    keys: ['0', '1', '2', '3', '4', '5', '6', '7', '8', '9'],
    screen: 'player',
    notOnSlider: true,
    label: '0 – 9',
    run: (s, key) => s.seek((elementDuration() * Number(key)) / 10),
  }),
] as const;

export type BindingId = (typeof BINDINGS)[number]['id'];

const KEY_NAMES: Record<string, string> = {
  ' ': 'Space',
  Escape: 'Esc',
  ArrowLeft: '←',
  ArrowRight: '→',
  ArrowUp: '↑',
  ArrowDown: '↓',
};

function keyName(key: string): string {
  return KEY_NAMES[key] ?? (key.length === 1 ? key.toUpperCase() : key);
}

/** One binding's keys as shown: "Space / K", "Shift+N", "Ctrl+O", "0 – 9". */
function bindingLabel(b: Binding): string {
  if (b.label !== undefined) return b.label;
  const prefix = (b.ctrl ? 'Ctrl+' : '') + (b.shift ? 'Shift+' : '');
  return b.keys.map((k) => prefix + keyName(k)).join(' / ');
}

const byId = new Map<string, Binding>(BINDINGS.map((b) => [b.id, b]));

/** The key a menu entry or tooltip names for an action: its first key ("Space" of "Space / K"). */
export function shortcutLabel(id: BindingId): string {
  const b = byId.get(id)!;
  return bindingLabel({ ...b, keys: b.keys.slice(0, 1) });
}

export interface ShortcutHelpRow {
  /** Key label, shown as it stands in every language. */
  keys: string;
  /** Description, translated when shown. */
  text: MessageKey;
}

/** The rows of the shortcuts dialog, in the order it lists them, by the bindings they describe. */
const HELP: readonly (readonly [MessageKey, ...BindingId[]])[] = [
  ['scPlay', 'togglePlay'],
  ['scSeek', 'seekBack', 'seekForward'],
  ['scSeekBig', 'seekBackBig', 'seekForwardBig'],
  ['scVolume', 'volumeUp', 'volumeDown'],
  ['scMute', 'mute'],
  ['scFullscreen', 'fullscreen', 'fullscreenAnywhere'],
  ['scSpeed', 'slower', 'faster'],
  ['scFrame', 'frameBack', 'frameForward'],
  ['scNextPrev', 'next', 'previous'],
  ['scChapter', 'previousChapter', 'nextChapter'],
  ['scSubs', 'cycleSub', 'toggleSub'],
  ['scSub2', 'cycleSub2'],
  ['scSubDelay', 'subEarlier', 'subLater'],
  ['scSyncMark', 'syncMark'],
  ['scLoop', 'loop'],
  ['scShot', 'screenshot'],
  ['scQueue', 'playlist'],
  ['scRotate', 'rotate'],
  ['scMini', 'mini'],
  ['scPercent', 'percent'],
  ['scOpen', 'openFiles'],
  ['scInfo', 'info'],
  ['scExit', 'leaveMode'],
];

export const SHORTCUT_HELP: readonly ShortcutHelpRow[] = HELP.map(([text, ...ids]) => ({
  keys: ids.map((id) => bindingLabel(byId.get(id)!)).join(' / '),
  text,
}));
