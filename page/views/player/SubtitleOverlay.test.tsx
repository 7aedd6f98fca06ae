import { Profiler } from 'react';
import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useStore } from '../../core/store';
import type { Cue, SubStyle } from '../../core/store';
import { SubtitleOverlay } from './SubtitleOverlay';

// Animation frames are stepped by hand so each test decides what one frame sees.
let frames = new Map<number, FrameRequestCallback>();
let nextFrame = 1;
function runFrame() {
  const due = [...frames.values()];
  frames = new Map();
  act(() => due.forEach((cb) => cb(performance.now())));
}

beforeEach(() => {
  frames = new Map();
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => {
    frames.set(nextFrame, cb);
    return nextFrame++;
  });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
});
afterEach(() => vi.unstubAllGlobals());

// A playing video: the player's frames run on.
vi.mock('../../core/playback', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../../core/playback')>();
  return { ...actual, playerFrames: actual.createFrameClock({ moving: () => true }) };
});

const cues: Cue[] = [
  { start: 1, end: 10, text: 'Long <i>line</i>' },
  { start: 5, end: 6, text: 'one\n<b>two</b>' },
  { start: 10, end: 12, text: 'Later' },
];

function setSub(sub: Partial<SubStyle>) {
  const s = useStore.getState();
  useStore.setState({ settings: { ...s.settings, sub: { ...s.settings.sub, ...sub } } });
}

function mount(time: { now: number }) {
  const commits = { n: 0 };
  const view = render(
    <div style={{ position: 'relative' }}>
      <Profiler id="subs" onRender={() => commits.n++}>
        <SubtitleOverlay getTime={() => time.now} />
      </Profiler>
    </div>,
  );
  return { commits, ...view };
}

const shownText = () =>
  screen.queryAllByTestId('subtitle-cue').map((el) => [...el.children].map((l) => l.textContent));

describe('subtitle overlay', () => {
  it('draws nothing and runs no frame loop without cues', () => {
    const { container } = mount({ now: 3 });
    expect(container.querySelector('[data-testid="subtitle-overlay"]')).toBeNull();
    expect(frames.size).toBe(0);
  });

  it('shows the active cues, one block per cue and one per line, re-rendering only on change', () => {
    const time = { now: 2 };
    useStore.setState({ subCues: cues });
    const { commits } = mount(time);
    expect(shownText()).toEqual([['Long line']]);
    const afterFirst = commits.n;

    for (const now of [2.1, 3, 4.9]) {
      time.now = now;
      runFrame();
    }
    expect(commits.n).toBe(afterFirst);

    time.now = 5.5;
    runFrame();
    expect(shownText()).toEqual([['Long line'], ['one', 'two']]);
    expect(commits.n).toBe(afterFirst + 1);

    time.now = 5.9;
    runFrame();
    expect(commits.n).toBe(afterFirst + 1);

    time.now = 7;
    runFrame();
    expect(shownText()).toEqual([['Long line']]);

    time.now = 12;
    runFrame();
    expect(screen.queryByTestId('subtitle-overlay')).toBeNull();
  });

  it('draws italic, bold and underlined runs', () => {
    useStore.setState({ subCues: [{ start: 0, end: 5, text: '<i>one</i> <b>two</b> <u>3</u>' }] });
    mount({ now: 1 });
    const spans = [...screen.getByTestId('subtitle-cue').querySelectorAll('span')];
    expect(spans.map((s) => [s.textContent, s.style.fontStyle, s.style.fontWeight])).toEqual([
      ['one', 'italic', ''],
      [' ', '', ''],
      ['two', '', '700'],
      [' ', '', ''],
      ['3', '', ''],
    ]);
    expect(spans[4].style.textDecoration).toBe('underline');
  });

  it('shifts cues by the delay and reacts to a new delay without waiting for a frame', () => {
    useStore.setState({ subCues: [{ start: 10, end: 11, text: 'Ten' }], subDelay: 2000 });
    const time = { now: 10.5 };
    mount(time);
    expect(screen.queryByTestId('subtitle-cue')).toBeNull();
    time.now = 12;
    runFrame();
    expect(shownText()).toEqual([['Ten']]);
    act(() => useStore.getState().setSubDelay(0));
    expect(screen.queryByTestId('subtitle-cue')).toBeNull();
  });

  it('stops its frame loop when the cues go away', () => {
    useStore.setState({ subCues: cues });
    mount({ now: 2 });
    expect(frames.size).toBe(1);
    act(() => useStore.setState({ subCues: [] }));
    expect(frames.size).toBe(0);
    expect(screen.queryByTestId('subtitle-overlay')).toBeNull();
  });

  it.each([
    [{ bg: 'shadow' }, 'transparent', '0 0 4px #000'],
    [{ bg: 'box', opacity: 0.4 }, 'rgba(0, 0, 0, 0.4)', '0 0 4px #000'],
    [{ bg: 'none' }, 'transparent', 'none'],
  ] as const)('background %j', (sub, background, shadow) => {
    setSub(sub);
    useStore.setState({ subCues: cues });
    mount({ now: 2 });
    const block = screen.getByTestId('subtitle-cue');
    expect(block.style.background).toBe(background);
    expect(block.style.padding).toBe(sub.bg === 'box' ? '0.15em 0.5em' : '0px');
    expect(screen.getByTestId('subtitle-overlay').style.textShadow.startsWith(shadow)).toBe(true);
  });

  it('sizes, colours and places the text, smaller in the mini player', () => {
    setSub({ size: 150, color: '#FFEB3B', bottom: 20 });
    useStore.setState({ subCues: cues });
    mount({ now: 2 });
    const overlay = screen.getByTestId('subtitle-overlay');
    expect(overlay.style.fontSize).toBe('3.15vw');
    expect(overlay.style.color).toBe('rgb(255, 235, 59)');
    expect(overlay.style.bottom).toBe('20%');
    act(() => useStore.setState({ mini: true }));
    expect(overlay.style.fontSize).toBe('1.65vw');
  });

  it('shows the secondary line on the same timing, at the top or just above the primary lines', () => {
    useStore.setState({
      subCues: [{ start: 10, end: 12, text: 'Hello' }],
      sub2Cues: [{ start: 20, end: 24, text: 'Xin chào' }],
      // Made for 23.976 frames a second over a 25 fps video, and a second late.
      subScale: 23.976 / 25,
      subDelay: 1000,
    });
    const time = { now: (10 * 23.976) / 25 + 1.5 };
    mount(time);
    expect(shownText()).toEqual([['Hello']]);
    expect(screen.queryByTestId('subtitle-overlay-top')).toBeNull();

    time.now = (20 * 23.976) / 25 + 1.5;
    runFrame();
    const top = screen.getByTestId('subtitle-overlay-top');
    expect(top.style.top).toBe('8%');
    expect(top.textContent).toBe('Xin chào');
    expect(screen.getByTestId('subtitle-cue-secondary').style.fontSize).toBe('0.75em');

    act(() => setSub({ sub2Above: true }));
    expect(screen.queryByTestId('subtitle-overlay-top')).toBeNull();
    expect(screen.getByTestId('subtitle-overlay').textContent).toBe('Xin chào');
  });
});
