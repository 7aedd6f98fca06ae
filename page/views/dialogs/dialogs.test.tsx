import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { readout } from '../../core/playback';
import { applyLanguage } from '../../core/i18n';
import { DEFAULT_ADJUST, useStore, type Dialog } from '../../core/store';
import { DialogFrame } from '../controls';
import { DialogHost } from '../overlays/DialogHost';
import { delayText, modifiedText, secondsLeft } from '.';
import { videoFile } from '../../test/fixtures';

const video = videoFile('/videos/Trip.mp4', 5_452_595);

function show(dialog: Dialog) {
  render(<DialogHost />);
  act(() => useStore.getState().openDialog(dialog));
}

const valueOf = (label: string) => screen.getByText(label).nextElementSibling?.textContent;

describe('confirm dialog', () => {
  it('runs the confirmation, then closes; cancel only closes', () => {
    const onConfirm = vi.fn();
    show({ type: 'confirm', title: 'Clear?', text: 'All gone', danger: true, onConfirm });
    expect(screen.getByRole('dialog', { name: 'Clear?' })).toHaveTextContent('All gone');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onConfirm).not.toHaveBeenCalled();
    expect(useStore.getState().dialog).toBeNull();

    act(() => useStore.getState().openDialog({ type: 'confirm', title: 'T', text: '', onConfirm }));
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    expect(onConfirm).toHaveBeenCalledOnce();
    expect(useStore.getState().dialog).toBeNull();
  });

  it('keeps a dialog the confirmation opened', () => {
    show({
      type: 'confirm',
      title: 'T',
      text: '',
      confirmLabel: 'Go',
      onConfirm: () => useStore.getState().openDialog({ type: 'shortcuts' }),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Go' }));
    expect(useStore.getState().dialog).toEqual({ type: 'shortcuts' });
  });
});

describe('subtitle dialog', () => {
  it('shows the box opacity only for the box background, and previews the style', () => {
    show({ type: 'subs' });
    const preview = () => screen.getByText('Subtitle preview — Xin chào!');
    expect(screen.queryByRole('slider', { name: 'Background opacity' })).toBeNull();
    expect(preview().style.textShadow).toBe('0 0 4px #000, 1px 1px 2px #000');
    expect(preview().style.fontSize).toBe('17.6px');

    fireEvent.click(screen.getByRole('button', { name: 'Box' }));
    expect(useStore.getState().settings.sub.bg).toBe('box');
    expect(screen.getByRole('slider', { name: 'Background opacity' })).toHaveValue('0.6');
    expect(valueOf('Background opacity')).toBe('60%');
    expect(preview().style.background).toBe('rgba(0, 0, 0, 0.6)');

    fireEvent.change(screen.getByRole('slider', { name: 'Size' }), { target: { value: '150' } });
    // Each change carries the whole style.
    expect(useStore.getState().settings.sub).toEqual({
      size: 150,
      color: '#FFFFFF',
      bg: 'box',
      opacity: 0.6,
      bottom: 8,
      sub2Above: false,
      assOverride: false,
    });
    expect(preview().style.fontSize).toBe('26.4px');

    fireEvent.click(screen.getByRole('switch', { name: 'Override ASS styles' }));
    expect(useStore.getState().settings.sub).toMatchObject({ size: 150, assOverride: true });

    fireEvent.click(screen.getByRole('button', { name: 'None' }));
    expect(screen.queryByRole('slider', { name: 'Background opacity' })).toBeNull();
    expect(preview().style.textShadow).toBe('');
    fireEvent.click(screen.getByRole('button', { name: 'Yellow' }));
    expect(screen.getByRole('button', { name: 'Yellow' })).toHaveAttribute('aria-pressed', 'true');
    expect(preview().style.color).toBe('rgb(255, 228, 92)');
  });

  it('lists the tracks and moves the delay in tenths', () => {
    const selectSub = vi.fn(async () => {});
    useStore.setState({
      selectSub,
      subTracks: [{ id: '0', label: 'English', path: '/v/a.en.srt' }],
      subIndex: 0,
    });
    show({ type: 'subs' });
    const radios = screen.getAllByRole('radio');
    expect(radios.map((r) => r.textContent)).toEqual(['Off', 'English']);
    expect(radios[1]).toHaveAttribute('aria-checked', 'true');
    fireEvent.click(radios[0]);
    expect(selectSub).toHaveBeenCalledWith(-1);

    fireEvent.click(screen.getByRole('button', { name: '+0.1s' }));
    fireEvent.click(screen.getByRole('button', { name: '+0.1s' }));
    expect(useStore.getState().subDelay).toBe(200);
    expect(valueOf('Subtitle delay')).toBe('+0.2 s');
    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(useStore.getState().subDelay).toBe(0);

    act(() => void applyLanguage('vi'));
    try {
      fireEvent.click(screen.getByRole('button', { name: '-0,1 giây' }));
      expect(screen.getByRole('button', { name: '+0,1 giây' })).toHaveAttribute(
        'title',
        '+0,1 giây',
      );
      expect(useStore.getState().subDelay).toBe(-100);
    } finally {
      act(() => void applyLanguage('en'));
    }
  });

  it('offers every other track for the secondary line, and the lines around now to sync to', () => {
    const selectSub2 = vi.fn(async () => {});
    vi.spyOn(readout, 'currentTime', 'get').mockReturnValue(31);
    const lines = Array.from({ length: 12 }, (_, i) => ({
      start: i * 10,
      end: i * 10 + 2,
      text: `<i>line</i> ${i}`,
    }));
    useStore.setState({
      selectSub2,
      subTracks: [
        { id: '0', label: 'English', path: '/v/a.en.srt' },
        { id: '1', label: 'Tiếng Việt', path: '/v/a.vi.srt' },
      ],
      subIndex: 0,
      sub2Index: -1,
      subCues: lines,
      subDelay: 1000,
    });
    show({ type: 'subs' });
    const second = within(screen.getByRole('radiogroup', { name: 'Secondary subtitles' }));
    expect(second.getAllByRole('radio').map((r) => r.textContent)).toEqual(['Off', 'Tiếng Việt']);
    fireEvent.click(second.getByText('Tiếng Việt'));
    expect(selectSub2).toHaveBeenCalledWith(1);

    // At 0:31 with a second of delay the file is at 0:30: three lines before, six after.
    const offered = screen.getAllByTestId('sync-line');
    expect(offered.map((b) => b.textContent!.replace(/^[\d:]+/, ''))).toEqual(
      [1, 2, 3, 4, 5, 6, 7, 8, 9].map((i) => `line ${i}`),
    );
    // Times as the lines are shown, the delay added.
    expect(offered[0].textContent).toBe('0:11line 1');
    expect(offered[8].textContent).toBe('1:31line 9');
    fireEvent.click(offered[2]);
    expect(useStore.getState().syncLine).toBe(lines[3]);
    expect(useStore.getState().dialog).toBeNull();
  });

  it('says so when there are no tracks', () => {
    show({ type: 'subs' });
    expect(screen.getByText('No subtitles found for this video')).toBeInTheDocument();
    expect(screen.queryAllByRole('radio')).toHaveLength(0);
  });

  it.each([
    [0, '0.0 s'],
    [1500, '+1.5 s'],
    [-300, '-0.3 s'],
    [-30000, '-30.0 s'],
  ])('delay %s ms reads %s', (ms, text) => {
    expect(delayText(ms)).toBe(text);
  });
});

describe('adjustments dialog', () => {
  it('resets the pan when the zoom drops to 1 or below', () => {
    useStore.setState({ adjust: { ...DEFAULT_ADJUST, zoom: 2, panX: 40, panY: -12 } });
    show({ type: 'adjust' });
    const zoom = screen.getByRole('slider', { name: 'Zoom' });
    fireEvent.change(zoom, { target: { value: '1.5' } });
    expect(useStore.getState().adjust).toMatchObject({ zoom: 1.5, panX: 40, panY: -12 });
    fireEvent.change(zoom, { target: { value: '1' } });
    expect(useStore.getState().adjust).toMatchObject({ zoom: 1, panX: 0, panY: 0 });
    expect(valueOf('Zoom')).toBe('100%');

    fireEvent.click(screen.getByRole('button', { name: 'Rotate left' }));
    expect(useStore.getState().adjust.rotate).toBe(270);
    fireEvent.click(screen.getByRole('button', { name: 'Flip vertically' }));
    expect(screen.getByRole('button', { name: 'Flip vertically' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    fireEvent.change(screen.getByRole('slider', { name: 'Hue' }), { target: { value: '-45' } });
    expect(valueOf('Hue')).toBe('-45°');
    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(useStore.getState().adjust).toEqual(DEFAULT_ADJUST);
  });
});

describe('audio dialog', () => {
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it('is inert with a notice when effects cannot be built', () => {
    const setFx = vi.fn();
    useStore.setState({ setFx });
    vi.spyOn(readout, 'fxAvailable', 'get').mockReturnValue(false);
    show({ type: 'audio' });
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Audio effects are unavailable in this environment.',
    );
    const slider = screen.getByRole('slider', { name: 'Volume boost', hidden: true });
    expect(slider.closest('[inert]')).not.toBeNull();
    expect(slider).toBeDisabled();
    // The dialog itself still closes.
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    expect(useStore.getState().dialog).toBeNull();
  });

  it('sets boost and night mode together', () => {
    const setFx = vi.fn();
    useStore.setState({ setFx, boost: 1.5, night: false });
    show({ type: 'audio' });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(valueOf('Volume boost')).toBe('150%');
    fireEvent.click(screen.getByRole('switch', { name: 'Night mode' }));
    expect(setFx).toHaveBeenLastCalledWith(1.5, true);
    fireEvent.change(screen.getByRole('slider', { name: 'Volume boost' }), {
      target: { value: '1.75' },
    });
    expect(setFx).toHaveBeenLastCalledWith(1.75, false);
  });
});

describe('sleep dialog', () => {
  it('counts down every second and closes after a choice', () => {
    vi.useFakeTimers();
    vi.setSystemTime(1_000_000);
    useStore.getState().setSleep(15);
    show({ type: 'sleep' });
    expect(screen.getByText('Playback stops in 15:00')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByText('Playback stops in 14:59')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'After this video' }));
    expect(useStore.getState()).toMatchObject({
      sleepAt: null,
      sleepEndOfVideo: true,
      dialog: null,
    });

    act(() => useStore.getState().openDialog({ type: 'sleep' }));
    expect(screen.getByText('Playback will stop after this video')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Turn off' }));
    expect(useStore.getState()).toMatchObject({ sleepEndOfVideo: false, dialog: null });
  });

  it('shows no banner without a timer, and offers the six durations', () => {
    show({ type: 'sleep' });
    expect(screen.queryByRole('button', { name: 'Turn off' })).toBeNull();
    expect(screen.getAllByRole('button', { name: /min$/ }).map((b) => b.textContent)).toEqual([
      '15 min',
      '30 min',
      '45 min',
      '60 min',
      '90 min',
      '120 min',
    ]);
  });

  it.each([
    [61_500, 61],
    [999, 0],
    [-5000, 0],
  ])('%s ms left reads %s whole seconds', (ms, s) => {
    expect(secondsLeft(10_000 + ms, 10_000)).toBe(s);
  });
});

describe('info dialog', () => {
  it('shows "—" until the metadata is known', () => {
    useStore.setState({ queue: [video], index: 0, duration: 0, videoSize: null });
    show({ type: 'info' });
    expect(valueOf('Name')).toBe('Trip.mp4');
    expect(valueOf('File size')).toBe('5.2 MB');
    expect(valueOf('Resolution')).toBe('—');
    expect(valueOf('Modified')).toBe('—');
    act(() => useStore.setState({ videoSize: { w: 1920, h: 1080 }, duration: 3723 }));
    expect(valueOf('Resolution')).toBe('1920 × 1080');
    expect(valueOf('Duration')).toBe('1:02:03');
    expect(valueOf('Frame rate')).toMatch(/^~\d+ fps$/);
  });

  it('shows the prober’s facts per stream and copies them all', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const base = {
      index: 0,
      codecName: '',
      profile: null,
      title: null,
      default: false,
      forced: false,
    };
    const none = { channels: null, layout: null, sampleRate: null, width: null, height: null };
    const picture = {
      pixelAspect: null,
      frameRate: null,
      bitDepth: null,
      hdr: null,
      attachedPic: false,
    };
    useStore.setState({
      queue: [video],
      index: 0,
      facts: {
        duration: 60,
        container: 'matroska,webm',
        containerName: 'Matroska / WebM',
        bitRate: 900_000,
        rotation: 0,
        chapters: [],
        streams: [
          {
            ...base,
            ...none,
            ...picture,
            kind: 'audio',
            codec: 'aac',
            language: 'eng',
            title: 'Director',
            channels: 2,
          },
          { ...base, ...none, ...picture, kind: 'audio', codec: 'ac3', language: 'vie' },
        ],
      },
    });
    show({ type: 'info' });
    expect(valueOf('Container')).toBe('Matroska / WebM');
    const second = screen.getByRole('region', { name: 'Audio 2' });
    expect(within(second).getByText('AC-3')).toBeInTheDocument();
    expect(within(second).getByText('Vietnamese')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Copy all' }));
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe('File info copied'));
    const text = (writeText.mock.calls[0] as unknown as [string])[0];
    expect(text).toMatch(/^Name: Trip\.mp4\n/);
    expect(text).toContain(
      '\n\nAudio 1\nCodec: AAC\nChannels: 2 channels\nLanguage: English\nTitle: Director\n',
    );
    act(() => useStore.setState({ facts: null }));
    expect(screen.queryByRole('button', { name: 'Copy all' })).toBeNull();
    expect(valueOf('Resolution')).toBe('—');
  });

  it('closes itself when no video is loaded', () => {
    show({ type: 'info' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(useStore.getState().dialog).toBeNull();
  });

  it('writes file times in the page language', () => {
    const at = Date.UTC(2024, 2, 5, 14, 30) / 1000;
    expect(modifiedText(at, 'en')).toBe(new Date(at * 1000).toLocaleString('en'));
    expect(modifiedText(0, 'en')).toBe('—');
  });
});

describe('shortcuts dialog', () => {
  it('lists the twenty-three shortcuts and follows the language', () => {
    show({ type: 'shortcuts' });
    const dialog = screen.getByRole('dialog', { name: 'Keyboard shortcuts' });
    expect(within(dialog).getAllByRole('term')).toHaveLength(23);
    expect(within(dialog).getByText('Shift+N / Shift+P')).toBeInTheDocument();
    expect(within(dialog).getByText('Shift+C')).toBeInTheDocument();
    expect(within(dialog).getByText('Cycle secondary subtitles')).toBeInTheDocument();
    expect(within(dialog).getByText('Next / previous video')).toBeInTheDocument();
    expect(within(dialog).getByText('Shift+PageUp / Shift+PageDown')).toBeInTheDocument();
    expect(within(dialog).getByText('Previous / next chapter')).toBeInTheDocument();
    act(() => {
      applyLanguage('vi');
    });
    expect(screen.queryByText('Next / previous video')).toBeNull();
    expect(within(dialog).getByText('Chương trước / tiếp theo')).toBeInTheDocument();
  });
});

describe('focus in dialogs', () => {
  const confirm: Dialog = {
    type: 'confirm',
    title: 'Clear?',
    text: 'All gone',
    onConfirm: () => {},
  };
  // The first control takes focus on opening; Tab and Shift+Tab wrap round the
  // dialog's own controls; Escape gives focus back to what opened the dialog.
  it.each([
    ['sleep', { type: 'sleep' } as Dialog, /^15 min$/, /^Close$/],
    ['confirm', confirm, /^Cancel$/, /^OK$/],
    // The list fits here, so it is no stop of its own (the frame makes it one when it scrolls).
    ['shortcuts', { type: 'shortcuts' } as Dialog, /^Close$/, /^Close$/],
    ['subtitles without tracks', { type: 'subs' } as Dialog, /^Load subtitle file…$/, /^Done$/],
  ])('%s dialog', (_, dialog, first, last) => {
    render(
      <>
        <button>Opener</button>
        <DialogHost />
      </>,
    );
    const opener = screen.getByRole('button', { name: 'Opener' });
    act(() => opener.focus());
    act(() => useStore.getState().openDialog(dialog));
    const card = screen.getByRole('dialog');
    expect(card).toHaveAttribute('aria-modal', 'true');
    const name = () => document.activeElement?.textContent ?? '';
    expect(name()).toMatch(first);
    fireEvent.keyDown(document.activeElement!, { key: 'Tab', shiftKey: true });
    expect(name()).toMatch(last);
    fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
    expect(name()).toMatch(first);
    // However far Tab goes, it stays in the card.
    for (let i = 0; i < 30; i++) {
      fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
      expect(card.contains(document.activeElement)).toBe(true);
    }
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(useStore.getState().dialog).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('a dialog with nothing to focus holds focus on its card', () => {
    useStore.setState({ queue: [], index: -1 });
    render(<DialogFrame title="Empty" onClose={() => {}} />);
    const card = screen.getByRole('dialog', { name: 'Empty' });
    expect(document.activeElement).toBe(card);
    fireEvent.keyDown(card, { key: 'Tab' });
    expect(document.activeElement).toBe(card);
  });

  it('the subtitle tracks are one Tab stop; the arrows choose, wrapping', () => {
    const selectSub = vi.fn((i: number) => useStore.setState({ subIndex: i }));
    useStore.setState({
      subTracks: [
        { id: 'a', label: 'English' },
        { id: 'b', label: 'Tiếng Việt' },
      ] as never,
      subIndex: 0,
      selectSub,
    } as never);
    show({ type: 'subs' });
    const radios = () =>
      within(screen.getByRole('radiogroup', { name: 'Subtitles' })).getAllByRole('radio');
    expect(radios().map((r) => r.tabIndex)).toEqual([-1, 0, -1]);
    act(() => radios()[1].focus());
    fireEvent.keyDown(radios()[1], { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowLeft' });
    expect(selectSub.mock.calls).toEqual([[1], [-1], [1]]);
    expect(document.activeElement).toBe(radios()[2]);
    expect(radios().map((r) => r.tabIndex)).toEqual([-1, -1, 0]);
  });
});
