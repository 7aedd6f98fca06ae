import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguage, t } from '../../core/i18n';
import type { PlayerReadout } from '../../core/playback';
import { useStore, type StoreState } from '../../core/store';
import { PlayerScreen } from './PlayerScreen';
import { OPENING_SPINNER_DELAY_MS } from './Spinner';
import { ControlBar } from './ControlBar';
import { PlaylistPanel } from './PlaylistPanel';
import { SeekBar } from './SeekBar';
import { ContextMenu } from '../overlays/ContextMenu';
import { chapterFacts, videoFile } from '../../test/fixtures';

// The engine faked at what the views may read of it: no media in jsdom.
type Readout = { -readonly [K in keyof PlayerReadout]: PlayerReadout[K] };
const fake = vi.hoisted(() => ({ engine: {} as Readout }));
vi.mock('../../core/engine', () => ({
  engine: fake.engine,
  mediaUrl: (path: string) => Promise.resolve(`http://127.0.0.1:1/t/${path.length}`),
}));
// The player's frames follow the faked engine: they run while it plays or seeks.
vi.mock('../../core/playback', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../../core/playback')>();
  const moving = () => !fake.engine.paused || fake.engine.seeking;
  return { ...actual, playerFrames: actual.createFrameClock({ moving }) };
});
vi.mock('../../core/playback/wiring', () => ({
  usePlayerVideo: () => ({ ref: () => {}, shown: true }),
}));

beforeAll(() => {
  // jsdom has no pointer events; the views need their coordinates and buttons.
  if (typeof window.PointerEvent === 'undefined') {
    class PointerEventShim extends MouseEvent {
      pointerId: number;
      constructor(type: string, init: PointerEventInit = {}) {
        super(type, init);
        this.pointerId = init.pointerId ?? 1;
      }
    }
    window.PointerEvent = PointerEventShim as unknown as typeof PointerEvent;
  }
});

function ranges(list: [number, number][]): TimeRanges {
  return { length: list.length, start: (i) => list[i][0], end: (i) => list[i][1] };
}

const file = (name: string, size = 50_000_000) => videoFile(`/videos/${name}`, size);

let toggle: ReturnType<typeof vi.fn>;
let actions: Record<string, ReturnType<typeof vi.fn>>;

beforeEach(() => {
  // The preview element is unloaded on the way out; jsdom cannot load media.
  vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => {});
  vi.useFakeTimers();
  toggle = vi.fn(() => {
    fake.engine.paused = !fake.engine.paused;
  });
  Object.assign(fake.engine, {
    attached: true,
    paused: false,
    currentTime: 0,
    duration: 200,
    seeking: false,
    readyState: 4,
    buffered: ranges([]),
    pendingSeek: null,
    lastSeekEnd: -10_000,
    fps: 30,
    fxAvailable: true,
    loadedPath: null,
  } satisfies Readout);
  actions = {
    togglePlay: toggle,
    seek: vi.fn(),
    seekBy: vi.fn(),
    toggleFullscreen: vi.fn(async () => {}),
    setVolume: vi.fn(),
  };
  useStore.setState({
    ...(actions as unknown as Partial<StoreState>),
    screen: 'player',
    queue: [file('a.mp4'), file('b.mp4')],
    index: 0,
    duration: 200,
    playing: true,
    loading: false,
  });
});

const rect = (left: number, width: number, top = 0, height = 400) =>
  ({
    left,
    width,
    top,
    height,
    right: left + width,
    bottom: top + height,
    x: left,
    y: top,
    toJSON() {},
  }) as DOMRect;

describe("the picture's entrance", () => {
  it.each([
    ['outside', false],
    ['inside', true],
  ] as const)('for a video opened %s the window, fades: %s', (entrance, fades) => {
    useStore.setState({ entrance });
    render(<PlayerScreen />);
    const video = screen.getByTestId('player-video');
    expect(video.className).toContain('opacity-100');
    expect(video.className.includes('transition-opacity duration-150')).toBe(fades);
  });
});

describe('auto-hide of the overlays', () => {
  const bars = () => [
    screen.getByTestId('player-top-bar'),
    screen.getByTestId('player-bottom-bar'),
  ];
  const hidden = () => bars().every((b) => b.className.includes('opacity-0'));
  const move = (x: number) =>
    fireEvent.mouseMove(screen.getByTestId('player-screen'), { screenX: x, screenY: 5 });

  it('hides the bars and the cursor hideDelay after the last move while playing', () => {
    useStore.getState().updateSettings({ hideDelay: 1500 });
    render(<PlayerScreen />);
    move(10);
    act(() => vi.advanceTimersByTime(1000));
    move(20); // restarts the delay
    act(() => vi.advanceTimersByTime(1499));
    expect(hidden()).toBe(false);
    act(() => vi.advanceTimersByTime(1));
    expect(hidden()).toBe(true);
    expect(bars().every((b) => b.className.includes('pointer-events-none'))).toBe(true);
    expect(screen.getByTestId('player-screen')).toHaveClass('cursor-none');
    // A "move" to the same point is not activity; a real one shows them again.
    move(20);
    expect(hidden()).toBe(true);
    move(21);
    expect(hidden()).toBe(false);
  });

  it('rests the seek bar once the bars have faded out, and catches it up when they are back', () => {
    useStore.getState().updateSettings({ hideDelay: 1500 });
    render(<PlayerScreen />);
    const slider = screen.getByRole('slider', { name: 'Playback position' });
    fake.engine.currentTime = 20;
    act(() => vi.advanceTimersByTime(1500));
    expect(hidden()).toBe(true);
    act(() => vi.advanceTimersByTime(300)); // the fade
    expect(slider).toHaveAttribute('aria-valuenow', '20');
    // Playing on under faded bars: nothing follows it.
    fake.engine.currentTime = 75.6;
    act(() => vi.advanceTimersByTime(1000));
    expect(slider).toHaveAttribute('aria-valuenow', '20');
    move(30);
    act(() => vi.advanceTimersByTime(20));
    expect(slider).toHaveAttribute('aria-valuenow', '75');
  });

  it('counts keys as activity, and keeps them while keys put focus in a bar', () => {
    useStore.getState().updateSettings({ hideDelay: 1500 });
    render(<PlayerScreen />);
    act(() => vi.advanceTimersByTime(1500));
    expect(hidden()).toBe(true);
    fireEvent.keyDown(document.body, { key: 'Shift' });
    expect(hidden()).toBe(false);
    act(() => vi.advanceTimersByTime(1500));
    expect(hidden()).toBe(true);

    // Tab landing on a hidden control shows the bars, for as long as focus stays there.
    const more = screen.getByRole('button', { name: 'More' });
    act(() => more.focus());
    expect(hidden()).toBe(false);
    act(() => vi.advanceTimersByTime(10_000));
    expect(hidden()).toBe(false);
    const surface = screen.getByRole('group', { name: 'Video' });
    act(() => surface.focus());
    act(() => vi.advanceTimersByTime(1500));
    expect(hidden()).toBe(true);
  });

  it('keeps them while paused and while a menu or dialog is open, whatever the delay', () => {
    useStore.getState().updateSettings({ hideDelay: 1500 });
    useStore.setState({ playing: false });
    render(<PlayerScreen />);
    act(() => vi.advanceTimersByTime(10_000));
    expect(hidden()).toBe(false);
    act(() => useStore.setState({ playing: true, menu: { x: 0, y: 0, items: [] } }));
    act(() => vi.advanceTimersByTime(10_000));
    expect(hidden()).toBe(false);
    act(() => useStore.setState({ menu: null, dialog: { type: 'info' } }));
    act(() => vi.advanceTimersByTime(10_000));
    expect(hidden()).toBe(false);
    // Closing the dialog restarts the delay rather than hiding at once.
    act(() => useStore.setState({ dialog: null }));
    expect(hidden()).toBe(false);
    act(() => vi.advanceTimersByTime(1500));
    expect(hidden()).toBe(true);
  });

  it('does not hide while the pointer rests on a bar', () => {
    render(<PlayerScreen />);
    const [, bottom] = bars();
    fireEvent.mouseEnter(bottom);
    act(() => vi.advanceTimersByTime(10_000));
    expect(hidden()).toBe(false);
    fireEvent.mouseLeave(bottom);
    move(30);
    act(() => vi.advanceTimersByTime(2500));
    expect(hidden()).toBe(true);
  });
});

describe('clicks on the video surface', () => {
  function setup(width = 1000) {
    render(<PlayerScreen />);
    const surface = screen.getByTestId('video-surface');
    surface.getBoundingClientRect = () => rect(0, width);
    const click = (x = 500, y = 200) => {
      fireEvent.pointerDown(surface, { button: 0, buttons: 1, clientX: x, clientY: y });
      fireEvent.pointerUp(surface, { button: 0, clientX: x, clientY: y });
    };
    const doubleClick = (x: number) => {
      click(x);
      click(x);
      fireEvent.doubleClick(surface, { clientX: x, clientY: 200 });
    };
    return { surface, click, doubleClick };
  }

  it('a single click toggles playback after 220 ms and flashes the new state', () => {
    const { click } = setup();
    click();
    act(() => vi.advanceTimersByTime(219));
    expect(toggle).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(toggle).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('flash-icon')).toHaveAttribute('data-icon-name', 'pause');
    click();
    act(() => vi.advanceTimersByTime(220));
    expect(screen.getByTestId('flash-icon')).toHaveAttribute('data-icon-name', 'play_arrow');
  });

  it('a double-click in the middle toggles fullscreen without pausing', () => {
    const { doubleClick } = setup();
    doubleClick(500);
    act(() => vi.advanceTimersByTime(1000));
    expect(actions.toggleFullscreen).toHaveBeenCalledTimes(1);
    expect(toggle).not.toHaveBeenCalled();
    expect(actions.seekBy).not.toHaveBeenCalled();
  });

  it.each([
    [100, -10, '-10s'],
    [299, -10, '-10s'],
    [701, 10, '+10s'],
    [990, 10, '+10s'],
  ])('a double-click at x=%i of 1000 seeks %i s', (x, seconds, text) => {
    useStore.getState().updateSettings({ seekStep: 5 });
    const { doubleClick } = setup();
    doubleClick(x);
    act(() => vi.advanceTimersByTime(1000));
    expect(actions.seekBy.mock.calls).toEqual([[seconds]]);
    expect(screen.getByTestId('seek-bubble')).toHaveTextContent(text);
    expect(toggle).not.toHaveBeenCalled();
    expect(actions.toggleFullscreen).not.toHaveBeenCalled();
  });

  it('pans only while zoomed in, and a move of 4 px or less is still a click', () => {
    const { surface } = setup();
    const drag = (dx: number, dy: number) => {
      fireEvent.pointerDown(surface, { button: 0, buttons: 1, clientX: 100, clientY: 100 });
      fireEvent.pointerMove(surface, { buttons: 1, clientX: 100 + dx, clientY: 100 + dy });
      fireEvent.pointerUp(surface, { button: 0, clientX: 100 + dx, clientY: 100 + dy });
      act(() => vi.advanceTimersByTime(300));
    };
    drag(40, 0); // not zoomed: no pan, so a click
    expect(useStore.getState().adjust.panX).toBe(0);
    expect(toggle).toHaveBeenCalledTimes(1);

    act(() => useStore.getState().setAdjust({ zoom: 2, panX: 10, panY: 0 }));
    drag(3, 1);
    expect(useStore.getState().adjust).toMatchObject({ panX: 10, panY: 0 });
    expect(toggle).toHaveBeenCalledTimes(2);

    drag(30, -20);
    expect(useStore.getState().adjust).toMatchObject({ panX: 40, panY: -20 });
    expect(toggle).toHaveBeenCalledTimes(2);
  });

  it('holds the pointer from the start of a pan to its release, also past the edge', () => {
    const { surface } = setup();
    const held = new Set<number>();
    surface.setPointerCapture = vi.fn((id: number) => void held.add(id));
    surface.releasePointerCapture = vi.fn((id: number) => void held.delete(id));
    surface.hasPointerCapture = (id: number) => held.has(id);
    act(() => useStore.getState().setAdjust({ zoom: 2 }));

    fireEvent.pointerDown(surface, {
      button: 0,
      buttons: 1,
      clientX: 100,
      clientY: 100,
      pointerId: 7,
    });
    fireEvent.pointerMove(surface, { buttons: 1, clientX: 102, clientY: 100, pointerId: 7 });
    expect(held.size).toBe(0); // still a click
    fireEvent.pointerMove(surface, { buttons: 1, clientX: 1500, clientY: -50, pointerId: 7 });
    expect([...held]).toEqual([7]);
    expect(useStore.getState().adjust).toMatchObject({ panX: 1400, panY: -150 });
    fireEvent.pointerUp(surface, { button: 0, clientX: 1500, clientY: -50, pointerId: 7 });
    expect(held.size).toBe(0);

    // A cancelled pan ends too: the next move without a press changes nothing.
    fireEvent.pointerDown(surface, { button: 0, buttons: 1, clientX: 0, clientY: 0, pointerId: 8 });
    fireEvent.pointerMove(surface, { buttons: 1, clientX: 50, clientY: 0, pointerId: 8 });
    fireEvent.pointerCancel(surface, { pointerId: 8 });
    expect(held.size).toBe(0);
    fireEvent.pointerMove(surface, { buttons: 1, clientX: 90, clientY: 0, pointerId: 8 });
    expect(useStore.getState().adjust.panX).toBe(1450);
    act(() => vi.advanceTimersByTime(300));
    expect(toggle).not.toHaveBeenCalled();
  });

  it('the wheel changes the volume by 0.05 a notch within 0 to 1', () => {
    const { surface } = setup();
    useStore.getState().updateSettings({ volume: 0.98 });
    fireEvent.wheel(surface, { deltaY: -100 });
    useStore.getState().updateSettings({ volume: 0.5 });
    fireEvent.wheel(surface, { deltaY: 100 });
    expect(screen.getByTestId('flash-icon')).toHaveAttribute('data-icon-name', 'volume_down');
    useStore.getState().updateSettings({ volume: 0.03 });
    fireEvent.wheel(surface, { deltaY: 100 });
    expect(actions.setVolume.mock.calls).toEqual([[1], [0.45], [0]]);
    expect(screen.getByTestId('flash-icon')).toHaveAttribute('data-icon-name', 'volume_off');
  });

  it('presses on the error card and the control bar do not reach the surface', () => {
    useStore.setState({ error: 'errDecode' });
    render(<PlayerScreen />);
    const card = screen.getByRole('alertdialog');
    fireEvent.pointerDown(card, { button: 0, buttons: 1 });
    fireEvent.pointerUp(card, { button: 0 });
    fireEvent.doubleClick(card);
    const bar = screen.getByTestId('player-bottom-bar');
    fireEvent.pointerDown(bar, { button: 0, buttons: 1 });
    fireEvent.pointerUp(bar, { button: 0 });
    fireEvent.doubleClick(bar);
    act(() => vi.advanceTimersByTime(1000));
    expect(toggle).not.toHaveBeenCalled();
    expect(actions.toggleFullscreen).not.toHaveBeenCalled();
    expect(screen.getByText('This video can’t be played')).toBeInTheDocument();
    expect(screen.queryByTestId('player-spinner')).toBeNull();
    act(() => useStore.setState({ error: null, loading: true }));
    // A video that opens quickly never shows the ring; a slow one does.
    act(() => vi.advanceTimersByTime(OPENING_SPINNER_DELAY_MS - 1));
    expect(screen.queryByTestId('player-spinner')).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByRole('progressbar', { name: 'Loading…' })).toBeInTheDocument();
    // Buffering shows it at once: the wiring only reports it once it has lasted.
    act(() => useStore.setState({ loading: false }));
    expect(screen.queryByTestId('player-spinner')).toBeNull();
    act(() => useStore.setState({ buffering: true }));
    expect(screen.getByTestId('player-spinner')).toBeInTheDocument();
  });

  it('shows the error in the language of the moment, also after a change', () => {
    useStore.setState({ error: 'errDecode' });
    render(<PlayerScreen />);
    expect(screen.getByText(t('errDecode', undefined, 'en'))).toBeInTheDocument();
    act(() => applyLanguage('vi'));
    expect(screen.getByText(t('errDecode', undefined, 'vi'))).toBeInTheDocument();
    act(() => applyLanguage('en'));
  });
});

describe('seek bar', () => {
  function setup() {
    render(<SeekBar />);
    const bar = screen.getByTestId('seek-bar');
    bar.getBoundingClientRect = () => rect(100, 400, 0, 24);
    const label = () => screen.getByTestId('seek-hover');
    return { bar, label };
  }

  it('shows the time under the pointer, clamped to the bar', () => {
    const { bar, label } = setup();
    expect(label()).toHaveClass('invisible');
    fireEvent.pointerMove(bar, { clientX: 300 });
    expect(label()).not.toHaveClass('invisible');
    expect(label()).toHaveTextContent('1:40');
    fireEvent.pointerMove(bar, { clientX: 40 });
    expect(label()).toHaveTextContent('0:00');
    fireEvent.pointerMove(bar, { clientX: 900 });
    expect(label()).toHaveTextContent('3:20');
    // The label stays 100 px from either end.
    expect(label().style.left).toBe('300px');
    fireEvent.pointerLeave(bar);
    expect(label()).toHaveClass('invisible');
  });

  it('is a slider whose value is the playing time in clock form, rewritten as seconds pass', () => {
    const { bar } = setup();
    expect(bar).toHaveAttribute('role', 'slider');
    expect(bar).toHaveAttribute('tabindex', '0');
    expect(bar).toHaveAccessibleName('Playback position');
    // A duration that arrives after the first frames still reaches the text.
    fake.engine.duration = NaN;
    act(() => vi.advanceTimersByTime(50));
    expect(bar).toHaveAttribute('aria-valuetext', '0:00 / 0:00');
    fake.engine.duration = 200;
    act(() => vi.advanceTimersByTime(50));
    expect(bar).toHaveAttribute('aria-valuetext', '0:00 / 3:20');
    fake.engine.currentTime = 75.6;
    act(() => vi.advanceTimersByTime(50));
    expect(bar).toHaveAttribute('aria-valuenow', '75');
    expect(bar).toHaveAttribute('aria-valuemax', '200');
    expect(bar).toHaveAttribute('aria-valuetext', '1:15 / 3:20');
  });

  it('seeks once, on release, to the time under the pointer', () => {
    const { bar, label } = setup();
    fireEvent.pointerDown(bar, { button: 0, buttons: 1, clientX: 200 });
    fireEvent.pointerMove(bar, { buttons: 1, clientX: 400 });
    expect(label()).toHaveTextContent('2:30');
    expect(actions.seek).not.toHaveBeenCalled();
    fireEvent.pointerUp(bar, { button: 0, clientX: 400 });
    expect(actions.seek.mock.calls).toEqual([[150]]);
  });

  it('does nothing while the duration is unknown', () => {
    useStore.setState({ duration: 0 });
    const { bar, label } = setup();
    fireEvent.pointerMove(bar, { clientX: 300 });
    fireEvent.pointerDown(bar, { button: 0, buttons: 1, clientX: 300 });
    fireEvent.pointerUp(bar, { button: 0, clientX: 300 });
    expect(label()).toHaveClass('invisible');
    expect(actions.seek).not.toHaveBeenCalled();
  });

  it('switches the frame preview on after 280 ms of hovering, but never for a high-bitrate file', () => {
    const { bar } = setup();
    fireEvent.pointerMove(bar, { clientX: 300 });
    act(() => vi.advanceTimersByTime(279));
    expect(screen.queryByTestId('seek-preview')).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByTestId('seek-preview')).toBeInTheDocument();
    // Leaving switches it off 1200 ms later, unless the pointer comes back.
    fireEvent.pointerLeave(bar);
    act(() => vi.advanceTimersByTime(1000));
    fireEvent.pointerMove(bar, { clientX: 310 });
    act(() => vi.advanceTimersByTime(5000));
    expect(screen.getByTestId('seek-preview')).toBeInTheDocument();
    // A press switches it off at once.
    fireEvent.pointerDown(bar, { button: 0, buttons: 1, clientX: 300 });
    expect(screen.queryByTestId('seek-preview')).toBeNull();
  });

  it('a 4 GB file of 20 minutes shows only the time label', () => {
    useStore.setState({ queue: [file('big.mkv', 4_000_000_000)], index: 0, duration: 1200 });
    const { bar, label } = setup();
    fireEvent.pointerMove(bar, { clientX: 300 });
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.queryByTestId('seek-preview')).toBeNull();
    expect(label()).toHaveTextContent('10:00');
  });

  it('seeks the preview only when the main video is settled', () => {
    const { bar } = setup();
    fireEvent.pointerMove(bar, { clientX: 300 });
    act(() => vi.advanceTimersByTime(300));
    const preview = document.querySelector('video') as HTMLVideoElement;
    Object.defineProperty(preview, 'readyState', { value: 1 });
    let previewTime: number | null = null;
    Object.defineProperty(preview, 'currentTime', {
      get: () => previewTime ?? 0,
      set: (v: number) => (previewTime = v),
    });

    fake.engine.seeking = true;
    fireEvent.pointerMove(bar, { clientX: 200 });
    act(() => vi.advanceTimersByTime(220));
    expect(previewTime).toBeNull();

    fake.engine.seeking = false;
    fake.engine.lastSeekEnd = performance.now() - 500;
    fireEvent.pointerMove(bar, { clientX: 200 });
    act(() => vi.advanceTimersByTime(220));
    expect(previewTime).toBeNull();

    fake.engine.lastSeekEnd = -10_000;
    fireEvent.pointerMove(bar, { clientX: 200 });
    act(() => vi.advanceTimersByTime(219));
    expect(previewTime).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(previewTime).toBe(50);
  });

  it('follows the pending seek target and the reachable buffered data', () => {
    Object.assign(fake.engine, {
      currentTime: 50,
      buffered: ranges([
        [0, 30],
        [40, 90],
        [150, 160],
      ]),
    });
    fake.engine.pendingSeek = 120;
    const { bar } = setup();
    act(() => vi.advanceTimersByTime(50));
    const [, buffered, played] = bar.querySelectorAll<HTMLElement>('div > div');
    expect(played.style.width).toBe('60%');
    // The range ahead of a gap is not counted.
    expect(buffered.style.width).toBe('45%');
  });

  it('marks the chapter starts in the colours of the part they are on, and names the chapter hovered', () => {
    fake.engine.currentTime = 100;
    useStore.setState({
      facts: chapterFacts([
        [0, 'Opening'],
        [50, 'The long middle part'],
        [150, ''],
      ]),
    });
    const { bar, label } = setup();
    // The chapter at 0 s has no mark: the bar starts there anyway.
    const marks = [...bar.querySelectorAll<HTMLElement>('[data-chapter]')];
    expect(marks.map((m) => [m.dataset.chapter, m.style.left])).toEqual([
      ['1', '25%'],
      ['2', '75%'],
    ]);
    expect(marks[0]).toHaveClass('bg-primary');
    // The copy over the played part is cut where the played part ends.
    const played = bar.querySelector<HTMLElement>('[aria-hidden="true"].pointer-events-none')!;
    act(() => vi.advanceTimersByTime(50));
    expect(played.style.clipPath).toBe('inset(-2px 50% -2px 0)');
    expect(played.querySelector('div')).toHaveClass('bg-on-primary');
    // Marks never take the pointer from the bar.
    expect(screen.getByTestId('chapter-marks')).toHaveClass('pointer-events-none');

    for (const [x, text] of [
      [120, '0:10·Opening'],
      [300, '1:40·The long middle part'],
      [450, '2:55·Chapter 3'],
    ] as const) {
      fireEvent.pointerMove(bar, { clientX: x });
      expect(label()).toHaveTextContent(text);
    }
    fireEvent.pointerDown(bar, { button: 0, buttons: 1, clientX: 200 });
    fireEvent.pointerUp(bar, { button: 0, clientX: 200 });
    expect(actions.seek.mock.calls).toEqual([[50]]);
  });

  it('a file without chapters has no marks and only the time in its label', () => {
    useStore.setState({ facts: chapterFacts([]) });
    const { bar, label } = setup();
    expect(bar.querySelector('[data-chapter]')).toBeNull();
    fireEvent.pointerMove(bar, { clientX: 300 });
    expect(label()).toHaveTextContent(/^1:40$/);
    expect(screen.queryByTestId('seek-hover-chapter')).toBeNull();
  });

  it('draws bookmarks and the loop marks of the current file', () => {
    useStore.setState({
      bookmarks: { '\\videos\\a.mp4': [50, 150] },
      loopA: 20,
      loopB: 60,
    });
    setup();
    const dots = screen.getAllByTestId('bookmark-dot');
    expect(dots.map((d) => d.style.left)).toEqual(['25%', '75%']);
    expect(screen.getByTestId('loop-a').style.left).toBe('10%');
    expect(screen.getByTestId('loop-b').style.left).toBe('30%');
    expect(screen.getByTestId('loop-span').style.left).toBe('10%');
  });
});

describe('control bar', () => {
  it.each([
    [false, 'off', false, 'false', 'false', 'false'],
    [true, 'all', true, 'true', 'true', 'true'],
    [false, 'one', false, 'false', 'true', 'false'],
  ] as const)(
    'toggles report their state: shuffle %s, repeat %s, queue %s',
    (shuffle, repeat, showQueue, ...pressed) => {
      useStore.setState({ shuffle, repeat, showQueue });
      render(<ControlBar />);
      const names = ['Shuffle', 'Repeat', 'Playlist (Q)'];
      expect(
        names.map((name) => screen.getByRole('button', { name }).getAttribute('aria-pressed')),
      ).toEqual(pressed);
    },
  );

  it('disables next with one item but keeps previous, which restarts the video', () => {
    useStore.setState({ queue: [file('a.mp4')], index: 0 });
    render(<ControlBar />);
    expect(screen.getByRole('button', { name: 'Next (Shift+N)' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Previous (Shift+P)' })).toBeEnabled();
  });

  it('shows the state of the toggles in its icons and tooltips', () => {
    useStore.setState({
      rate: 1.5,
      subTracks: [
        { id: '1', label: 'English', path: '/v/a.en.srt' },
        { id: '2', label: 'Tiếng Việt', path: '/v/a.vi.srt' },
      ],
      subIndex: 1,
      repeat: 'one',
    });
    useStore.getState().updateSettings({ muted: true });
    render(<ControlBar />);
    expect(screen.getByRole('button', { name: 'Subtitles (C) · 2' })).toBeInTheDocument();
    expect(screen.getByText('1.5×')).toBeInTheDocument();
    expect(document.querySelector('[data-icon="repeat_one"]')).not.toBeNull();
    expect(document.querySelector('[data-icon="closed_caption"]')).not.toBeNull();
    expect(screen.getByRole('button', { name: 'Mute (M)' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    expect(screen.getByRole('button', { name: 'Mute (M)' }).querySelector('svg')).toHaveAttribute(
      'data-icon',
      'volume_off',
    );
    // The slider shows 0 while muted.
    expect(screen.getByRole('slider', { name: 'Volume' })).toHaveValue('0');
  });
});

describe('playlist panel', () => {
  const names = () => screen.getAllByRole('option').map((r) => r.textContent ?? '');

  beforeEach(() => {
    useStore.setState({
      queue: [file('Tập 1.mp4'), file('Intro.mp4'), file('tap 2.mp4'), file('Outro.mp4')],
      index: 1,
      showQueue: true,
      playIndex: vi.fn(),
      moveInQueue: vi.fn(),
      removeFromQueue: vi.fn(),
    });
  });

  it('searches accent- and case-blind, keeping queue positions', () => {
    render(<PlaylistPanel />);
    expect(screen.getByText('4 videos')).toBeInTheDocument();
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: '  TAP ' } });
    expect(names()).toHaveLength(2);
    expect(names()[0]).toContain('1 ·');
    expect(names()[1]).toContain('3 ·');
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'zzz' } });
    expect(screen.getByText('No matches')).toBeInTheDocument();
  });

  it('plays another item on click, never the current one again', () => {
    render(<PlaylistPanel />);
    const rows = screen.getAllByRole('option');
    fireEvent.click(rows[1]);
    fireEvent.click(rows[3]);
    expect((useStore.getState().playIndex as ReturnType<typeof vi.fn>).mock.calls).toEqual([[3]]);
  });

  it('reorders by dragging in list view, and not while a query is typed', () => {
    render(<PlaylistPanel />);
    const rows = () => screen.getAllByRole('option');
    const moveInQueue = useStore.getState().moveInQueue as ReturnType<typeof vi.fn>;
    const dragRow = (from: HTMLElement, to: HTMLElement) => {
      document.elementFromPoint = () => to;
      fireEvent.pointerDown(from, { button: 0, buttons: 1, clientY: 10 });
      fireEvent.pointerMove(window, { buttons: 1, clientY: 60 });
      fireEvent.pointerUp(window, { button: 0, clientY: 60 });
      fireEvent.click(from);
    };

    dragRow(rows()[3], rows()[0]);
    expect(moveInQueue.mock.calls).toEqual([[3, 0]]);
    // The click that ends a drag does not play the row.
    expect(useStore.getState().playIndex).not.toHaveBeenCalled();

    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'o' } });
    const [intro, outro] = rows();
    dragRow(outro, intro);
    expect(moveInQueue).toHaveBeenCalledTimes(1);

    fireEvent.change(screen.getByRole('searchbox'), { target: { value: '' } });
    dragRow(rows()[0], rows()[2]);
    expect(moveInQueue.mock.calls).toEqual([
      [3, 0],
      [0, 2],
    ]);
    delete (document as { elementFromPoint?: unknown }).elementFromPoint;
  });

  it.each([
    [false, ['auto', 'smooth']],
    [true, ['auto', 'auto']],
  ])('centres the current item, gliding unless motion is reduced (%s)', (reduce, behaviours) => {
    const scrollTo = vi.fn();
    HTMLElement.prototype.scrollTo = scrollTo;
    window.matchMedia = vi.fn((query: string) => ({
      matches: reduce && query === '(prefers-reduced-motion: reduce)',
    })) as unknown as typeof window.matchMedia;
    try {
      render(<PlaylistPanel />);
      act(() => useStore.setState({ index: 2 }));
      expect(scrollTo.mock.calls.map(([o]) => (o as ScrollToOptions).behavior)).toEqual(behaviours);
    } finally {
      delete (HTMLElement.prototype as { scrollTo?: unknown }).scrollTo;
      delete (window as { matchMedia?: unknown }).matchMedia;
    }
  });

  it('removes other items but offers no remove on the current one', () => {
    render(<PlaylistPanel />);
    // Not buttons: an option holds nothing focusable; keys use Delete or the row's menu.
    const buttons = screen.getAllByTitle('Remove from playlist');
    expect(buttons).toHaveLength(3);
    fireEvent.click(buttons[0]);
    expect(useStore.getState().removeFromQueue).toHaveBeenCalledWith(0);
    expect(useStore.getState().playIndex).not.toHaveBeenCalled();
  });

  it('is one Tab stop, moved through with arrows; Enter plays, Alt+arrows reorder, Delete removes', () => {
    render(<PlaylistPanel />);
    const rows = () => screen.getAllByRole('option');
    const mock = (name: 'playIndex' | 'moveInQueue' | 'removeFromQueue') =>
      useStore.getState()[name] as ReturnType<typeof vi.fn>;
    // The current entry holds the list's one stop.
    expect(rows().map((r) => r.tabIndex)).toEqual([-1, 0, -1, -1]);
    expect(rows()[1]).toHaveAttribute('aria-selected', 'true');

    act(() => rows()[1].focus());
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(rows()[2]);
    expect(rows().map((r) => r.tabIndex)).toEqual([-1, -1, 0, -1]);
    fireEvent.keyDown(document.activeElement!, { key: 'End' });
    expect(document.activeElement).toBe(rows()[3]);
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(rows()[3]);
    fireEvent.keyDown(document.activeElement!, { key: 'Home' });
    expect(document.activeElement).toBe(rows()[0]);

    fireEvent.keyDown(rows()[0], { key: 'Enter' });
    fireEvent.keyDown(rows()[1], { key: 'Enter' });
    expect(mock('playIndex').mock.calls).toEqual([[0]]);

    fireEvent.keyDown(rows()[2], { key: 'ArrowUp', altKey: true });
    fireEvent.keyDown(rows()[0], { key: 'ArrowUp', altKey: true });
    fireEvent.keyDown(rows()[3], { key: 'ArrowDown', altKey: true });
    expect(mock('moveInQueue').mock.calls).toEqual([[2, 1]]);

    fireEvent.keyDown(rows()[1], { key: 'Delete' });
    fireEvent.keyDown(rows()[3], { key: 'Delete' });
    expect(mock('removeFromQueue').mock.calls).toEqual([[3]]);

    // The rule of dragging: no reordering while a search is typed.
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'o' } });
    fireEvent.keyDown(rows()[1], { key: 'ArrowUp', altKey: true });
    expect(mock('moveInQueue')).toHaveBeenCalledTimes(1);
  });

  it('in grid view the arrows move by tile and by row, and Alt+arrows do not reorder', () => {
    useStore.getState().updateSettings({ queueView: 'grid' });
    render(<PlaylistPanel />);
    const tiles = () => screen.getAllByRole('option');
    act(() => tiles()[0].focus());
    const walk: [string, number][] = [
      ['ArrowRight', 1],
      ['ArrowDown', 3],
      ['ArrowLeft', 2],
      ['ArrowUp', 0],
      ['ArrowLeft', 0],
    ];
    for (const [key, at] of walk) {
      fireEvent.keyDown(document.activeElement!, { key });
      expect([key, document.activeElement]).toEqual([key, tiles()[at]]);
    }
    fireEvent.keyDown(tiles()[2], { key: 'ArrowUp', altKey: true });
    expect(useStore.getState().moveInQueue).not.toHaveBeenCalled();
  });

  it('hands focus to the video when it closes with focus inside', () => {
    render(<PlayerScreen />);
    const row = screen.getAllByRole('option')[1];
    act(() => row.focus());
    // As Escape or Q would.
    act(() => useStore.setState({ showQueue: false }));
    expect(screen.queryByTestId('playlist-panel')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('group', { name: 'Video' }));
  });

  it('opens the item menu with Shift+F10 or the Menu key, focused on its first entry', () => {
    render(
      <>
        <PlaylistPanel />
        <ContextMenu />
      </>,
    );
    const row = screen.getAllByRole('option')[2];
    act(() => row.focus());
    fireEvent.keyDown(row, { key: 'F10', shiftKey: true });
    expect(document.activeElement).toHaveTextContent('Play');
    expect(document.activeElement).toHaveAttribute('role', 'menuitem');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(useStore.getState().menu).toBeNull();
    expect(document.activeElement).toBe(row);
    fireEvent.keyDown(row, { key: 'ContextMenu' });
    expect(useStore.getState().menu).not.toBeNull();
  });
});

describe('the player menu from the keyboard', () => {
  it.each([
    ['Shift+F10 on the video', { key: 'F10', shiftKey: true }, true],
    ['the Menu key with nothing focused', { key: 'ContextMenu' }, false],
  ])('%s opens it on its first entry; Escape leaves focus on the video', (_, key, onSurface) => {
    useStore.setState({ playing: true });
    render(
      <>
        <PlayerScreen />
        <ContextMenu />
      </>,
    );
    const surface = screen.getByRole('group', { name: 'Video' });
    if (onSurface) act(() => surface.focus());
    fireEvent.keyDown(document.activeElement ?? document.body, key);
    expect(document.activeElement).toHaveAttribute('role', 'menuitem');
    expect(document.activeElement).toHaveTextContent('Pause');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(useStore.getState().menu).toBeNull();
    expect(document.activeElement).toBe(surface);
  });
});
