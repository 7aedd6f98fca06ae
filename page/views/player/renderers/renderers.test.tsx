import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useStore } from '../../../core/store';
import type { Cue } from '../../../core/store';
import { SubtitleOverlay } from '../SubtitleOverlay';
import { rendererFor, resetStyledBroken, styledBroken } from './choose';
import { pictureRect } from './picture';
import type { StartRenderer, SubtitleRenderer } from './types';

describe('choice of renderer', () => {
  it.each([
    // script, override, broken, kind
    ['[Script Info]', false, false, 'styled'],
    ['[Script Info]', true, false, 'plain'],
    ['[Script Info]', false, true, 'plain'],
    [null, false, false, 'plain'],
  ] as const)('script %j, override %s, broken %s: %s', (script, override, broken, kind) => {
    expect(rendererFor(script, override, broken)).toBe(kind);
  });
});

describe('picture rectangle', () => {
  const box = { width: 1280, height: 780 };
  it.each([
    ['contain', { w: 640, h: 360 }, { left: 0, top: 30, width: 1280, height: 720 }],
    ['contain', { w: 480, h: 480 }, { left: 250, top: 0, width: 780, height: 780 }],
    ['cover', { w: 640, h: 360 }, { left: -53.3, top: 0, width: 1386.7, height: 780 }],
    ['fill', { w: 640, h: 360 }, { left: 0, top: 0, width: 1280, height: 780 }],
  ] as const)('%s of %j', (fit, video, want) => {
    const r = pictureRect(box, video, fit);
    for (const k of ['left', 'top', 'width', 'height'] as const)
      expect(r[k]).toBeCloseTo(want[k], 1);
  });
  it('is the whole box before the video has a size', () => {
    expect(pictureRect(box, null, 'contain')).toEqual({ left: 0, top: 0, ...box });
  });
});

const cues: Cue[] = [{ start: 0, end: 10, text: 'Plain line' }];
const SCRIPT = '[Script Info]\nScriptType: v4.00+\n';

function fakeRenderer() {
  const calls: string[] = [];
  const r: SubtitleRenderer = {
    setTrack: (s) => calls.push(`track ${s.length}`),
    setTime: (t) => calls.push(`time ${t}`),
    setSize: (w, h) => calls.push(`size ${w}x${h}`),
    destroy: () => calls.push('destroy'),
  };
  return { r, calls };
}

// The surface has a size in the page; jsdom lays nothing out.
function withSize() {
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(640);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(360);
}

const mount = (start: StartRenderer) =>
  render(
    <div style={{ position: 'relative' }}>
      <SubtitleOverlay getTime={() => 2} startStyled={start} />
    </div>,
  );

const plainShown = () => screen.queryByTestId('subtitle-overlay')?.textContent ?? null;

describe('styled subtitles and their fallback', () => {
  beforeEach(() => {
    resetStyledBroken();
    withSize();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    useStore.setState({
      subCues: cues,
      subScript: SCRIPT,
      subDelay: 500,
      videoSize: { w: 640, h: 360 },
    });
  });
  afterEach(() => resetStyledBroken());

  it('draws an ASS track with the styled renderer at the delayed time, and plain lines are not shown', async () => {
    const { r, calls } = fakeRenderer();
    const start = vi.fn<StartRenderer>(async () => r);
    const view = mount(start);
    await act(async () => {});
    expect(start).toHaveBeenCalledOnce();
    expect(start.mock.calls[0][1]).toBe(SCRIPT);
    expect(screen.getByTestId('subtitle-styled').dataset.ready).toBe('true');
    expect(plainShown()).toBeNull();
    // A delay of +500 ms shows the script's line of 1.5 s at 2 s.
    expect(calls).toContain('time 1.5');
    expect(calls).toContain('size 640x360');
    // Rotation and flips of the picture turn its signs with it.
    act(() => useStore.getState().setAdjust({ rotate: 90, flipH: true }));
    expect(screen.getByTestId('subtitle-styled').style.transform).toBe(
      'translate(0px, 0px) rotate(90deg) scale(-1, 1)',
    );
    view.unmount();
    expect(calls.at(-1)).toBe('destroy');
  });

  it.each([
    ['cannot start', (): StartRenderer => () => Promise.reject(new Error('worker failed'))],
    [
      'stops working later',
      (): StartRenderer => async (_c, _s, onLost) => {
        setTimeout(() => onLost(new Error('worker error')), 0);
        return fakeRenderer().r;
      },
    ],
  ])('a renderer that %s leaves plain lines, for later tracks too', async (_what, make) => {
    mount(make());
    await act(async () => {
      await new Promise((r) => setTimeout(r, 5));
    });
    expect(screen.queryByTestId('subtitle-styled')).toBeNull();
    expect(plainShown()).toBe('Plain line');
    expect(styledBroken()).toBe(true);
  });

  it('shows plain lines without starting a renderer when the user overrides ASS styles', async () => {
    const s = useStore.getState();
    useStore.setState({
      settings: { ...s.settings, sub: { ...s.settings.sub, assOverride: true } },
    });
    const start = vi.fn<StartRenderer>();
    mount(start);
    await act(async () => {});
    expect(start).not.toHaveBeenCalled();
    expect(plainShown()).toBe('Plain line');
  });
});
