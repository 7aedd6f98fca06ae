import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { applyLanguage } from '../../core/i18n';
import { useStore } from '../../core/store';
import { DEFAULT_SEED, SEED_PALETTE } from '../../core/theme';
import { installFakeHost } from '../../test/fakeHost';
import { DialogHost } from '../overlays/DialogHost';
import {
  CHECK_ON_DARK,
  CHECK_ON_LIGHT,
  checkColor,
  hexFieldValue,
  isDefaultSeed,
  paletteName,
} from './rules';
import { SettingsScreen } from './SettingsScreen';

describe('rules', () => {
  it.each([
    ['ff5722', '#FF5722'],
    ['#ff5722', '#FF5722'],
    [' #abcdef ', '#ABCDEF'],
    ['\tABCDEF\n', '#ABCDEF'],
    ['12345', null],
    ['1234567', null],
    ['#fff', null],
    ['#80ffffff', null],
    ['##abcdef', null],
    ['#abcdeg', null],
    ['ab cdef', null],
    ['', null],
    ['   ', null],
  ])('hex field %j commits %j', (text, seed) => {
    expect(hexFieldValue(text)).toBe(seed);
  });

  it.each([
    ['#2196F3', true],
    ['#2196f3', true],
    ['#2196F4', false],
    ['2196F3', false],
    ['#FF5722', false],
  ])('seed %s is the default: %s', (seed, isDefault) => {
    expect(isDefaultSeed(seed)).toBe(isDefault);
  });

  it.each([
    // 0.299·160 + 0.587·160 + 0.114·160 = 160 exactly: not above, so white.
    ['#A0A0A0', CHECK_ON_DARK],
    ['#A1A1A1', CHECK_ON_LIGHT],
    ['#FFEB3B', CHECK_ON_LIGHT], // Yellow
    ['#CDDC39', CHECK_ON_LIGHT], // Lime
    ['#FFC107', CHECK_ON_LIGHT], // Amber
    ['#03A9F4', CHECK_ON_DARK], // Light Blue, luma 136
    ['#3F51B5', CHECK_ON_DARK], // Indigo
    ['#000000', CHECK_ON_DARK],
    ['#ffffff', CHECK_ON_LIGHT],
    ['not a colour', CHECK_ON_DARK],
  ])('check on %s is %s', (hex, colour) => {
    expect(checkColor(hex)).toBe(colour);
  });

  it.each([
    ['#FF5722', 'Deep Orange'],
    ['#ff5722', 'Deep Orange'],
    ['#2196f3', 'Blue'],
    ['#607d8B', 'Blue Grey'],
    ['#FF5723', null],
    ['FF5722', null],
  ])('palette name of %s is %j', (seed, name) => {
    expect(paletteName(seed)).toBe(name);
  });
});

const seed = () => useStore.getState().settings.seedColor;
const settings = () => useStore.getState().settings;

function renderScreen() {
  const host = installFakeHost({ 'shell:app_version': () => '1.4.2' });
  const view = render(
    <>
      <SettingsScreen />
      <DialogHost />
    </>,
  );
  return { host, view };
}

const row = (title: string) => document.querySelector(`[data-setting="${title}"]`) as HTMLElement;

function openSection(title: string) {
  fireEvent.click(within(screen.getByTestId('settings-rail')).getByRole('button', { name: title }));
}

describe('rail', () => {
  it('marks the open section, shows its header, and starts at appearance on every visit', () => {
    const { view } = renderScreen();
    const rail = screen.getByTestId('settings-rail');
    expect(
      within(rail)
        .getAllByRole('button')
        .map((b) => b.getAttribute('title')),
    ).toEqual(['Appearance', 'Playback', 'Library', 'Subtitles', 'Window', 'Data', 'About']);
    expect(within(rail).getByRole('button', { current: 'page' })).toHaveAccessibleName(
      'Appearance',
    );

    openSection('Window');
    expect(within(rail).getByRole('button', { current: 'page' })).toHaveAccessibleName('Window');
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Window');
    expect(screen.getByText('How the window behaves when it opens')).toBeInTheDocument();

    view.unmount();
    renderScreen();
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Appearance');
  });

  it('switches every text when the language changes', () => {
    renderScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Tiếng Việt' }));
    expect(settings().language).toBe('vi');
    expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('Giao diện');
    expect(screen.getByRole('button', { name: 'Phát video' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Tự động' }));
    expect(settings().language).toBe('auto');
  });
});

describe('theme colour', () => {
  const field = () => screen.getByTestId('hex-field') as HTMLInputElement;
  const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
  const checkedSwatch = () =>
    within(screen.getByRole('radiogroup', { name: 'Theme color' })).getByRole('radio', {
      checked: true,
    });

  it('commits a typed colour on Enter and selects its swatch', () => {
    renderScreen();
    expect(field()).toHaveAttribute('maxLength', '7');
    expect(field()).toHaveAttribute('placeholder', DEFAULT_SEED);
    type('ff5722');
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(seed()).toBe('#FF5722');
    expect(field()).toHaveValue('');
    expect(checkedSwatch()).toHaveAccessibleName('Deep Orange');
    expect(screen.getByTestId('seed-name')).toHaveTextContent('Deep Orange');
    expect(field()).toHaveAttribute('placeholder', '#FF5722');
  });

  it('ignores text that is not six hex digits, and empties the field either way', () => {
    renderScreen();
    type('12345');
    fireEvent.blur(field());
    expect(seed()).toBe(DEFAULT_SEED);
    expect(field()).toHaveValue('');

    type(' #abcdef ');
    fireEvent.blur(field());
    expect(seed()).toBe('#ABCDEF');
    expect(screen.getByTestId('seed-name')).toHaveTextContent('Custom color');
    expect(screen.getByTestId('seed-hex')).toHaveTextContent('#ABCDEF');
    expect(checkedSwatch()).toHaveAccessibleName('Custom color');
  });

  it.each([
    ['#2196f3', false],
    ['#2196F3', false],
    ['#2196F4', true],
  ])('with the seed %s the reset button is shown: %s', (value, shown) => {
    renderScreen();
    act(() => useStore.getState().updateSettings({ seedColor: value }));
    const reset = screen.queryByRole('button', { name: 'Reset' });
    expect(reset !== null).toBe(shown);
    if (reset) {
      fireEvent.click(reset);
      expect(seed()).toBe(DEFAULT_SEED);
      expect(screen.queryByRole('button', { name: 'Reset' })).toBeNull();
    }
  });

  it('names the palette colour in any letter case and checks its swatch in a readable colour', () => {
    renderScreen();
    act(() => useStore.getState().updateSettings({ seedColor: '#ffeb3b' }));
    expect(screen.getByTestId('seed-name')).toHaveTextContent('Yellow');
    expect(screen.getByTestId('seed-hex')).toHaveTextContent('#FFEB3B');
    const yellow = checkedSwatch();
    expect(yellow).toHaveAccessibleName('Yellow');
    expect((yellow.firstElementChild as HTMLElement).style.color).toBe('rgba(0, 0, 0, 0.75)');

    fireEvent.click(screen.getByRole('radio', { name: 'Indigo' }));
    expect(seed()).toBe('#3F51B5');
    expect((checkedSwatch().firstElementChild as HTMLElement).style.color).toBe(
      'rgb(255, 255, 255)',
    );
    expect(screen.getAllByRole('radio')).toHaveLength(SEED_PALETTE.length + 1);
  });

  it('takes a colour from the system picker in upper case', () => {
    renderScreen();
    const picker = document.querySelector('input[type="color"]') as HTMLInputElement;
    const opened = vi.spyOn(picker, 'click');
    fireEvent.click(screen.getByRole('radio', { name: 'Custom color' }));
    expect(opened).toHaveBeenCalledOnce();
    fireEvent.change(picker, { target: { value: '#12ab9f' } });
    expect(seed()).toBe('#12AB9F');
  });

  it('paints the preview strip from the scheme of the seed in the resolved mode', () => {
    renderScreen();
    const band = () =>
      (screen.getByTestId('theme-preview').querySelector('[data-role="primary"]') as HTMLElement)
        .style.backgroundColor;
    act(() => useStore.getState().updateSettings({ themeMode: 'light' }));
    const light = band();
    act(() => useStore.getState().updateSettings({ themeMode: 'dark' }));
    expect(band()).not.toBe(light);
    act(() => useStore.getState().updateSettings({ seedColor: '#FF5722' }));
    expect(band()).not.toBe(light);
  });
});

describe('every page writes its settings', () => {
  it('font tiles, drawn in their own font', () => {
    renderScreen();
    expect(screen.getByText('Desktop fonts')).toBeInTheDocument();
    const georgia = document.querySelector('[data-font="georgia"]') as HTMLElement;
    expect(georgia.style.fontFamily).toContain('Georgia');
    fireEvent.click(georgia);
    expect(settings().fontFamily).toBe('georgia');
    expect(georgia).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByTestId('font-preview').style.fontFamily).toContain('Georgia');
    expect(document.querySelector('[data-font="system"]')).toHaveTextContent('System default');
  });

  it('playback', () => {
    renderScreen();
    openSection('Playback');
    fireEvent.click(screen.getByRole('switch', { name: 'Resume playback' }));
    fireEvent.click(screen.getByRole('switch', { name: 'Queue other videos in the folder' }));
    const seek = within(row('Arrow-key seek step'));
    const hide = within(row('Hide controls after'));
    fireEvent.click(seek.getByRole('button', { name: '15 s' }));
    fireEvent.click(hide.getByRole('button', { name: '5 s' }));
    expect(settings()).toMatchObject({
      resume: false,
      autoQueue: false,
      seekStep: 15,
      hideDelay: 5000,
    });
    fireEvent.click(seek.getByRole('button', { name: '10 s' }));
    fireEvent.click(hide.getByRole('button', { name: '1.5 s' }));
    expect(settings()).toMatchObject({ seekStep: 10, hideDelay: 1500 });

    act(() => applyLanguage('vi'));
    expect(screen.getByRole('button', { name: '2,5 giây' })).toBeInTheDocument();
  });

  it('library', () => {
    renderScreen();
    const sync = vi.fn(async () => {});
    const add = vi.fn(async () => {});
    const remove = vi.fn();
    act(() =>
      useStore.setState({ syncLibrary: sync, addLibraryFolder: add, removeLibraryFolder: remove }),
    );
    openSection('Library');
    expect(screen.getByText('No extra folders added')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('switch', { name: 'Scan the Videos folder automatically' }));
    expect(settings().autoScanVideos).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    expect(sync).toHaveBeenCalledWith(false, true);
    fireEvent.click(screen.getByRole('button', { name: 'Add folder' }));
    expect(add).toHaveBeenCalledOnce();

    act(() => {
      useStore.getState().updateSettings({ libraryFolders: ['/media/u/Films', '/home/u/Clips'] });
      useStore.setState({ syncing: true });
    });
    expect(screen.queryByText('No extra folders added')).toBeNull();
    expect(screen.getByRole('button', { name: 'Scanning…' })).toBeDisabled();
    expect(screen.getByTitle('/home/u/Clips')).toHaveTextContent('/home/u/Clips');
    fireEvent.click(screen.getAllByRole('button', { name: 'Remove folder' })[1]);
    expect(remove).toHaveBeenCalledWith('/home/u/Clips');
  });

  it('subtitles', () => {
    renderScreen();
    openSection('Subtitles');
    fireEvent.click(screen.getByRole('switch', { name: 'Load subtitles automatically' }));
    expect(settings().autoSubs).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Customize' }));
    expect(useStore.getState().dialog).toEqual({ type: 'subs' });
  });

  it.each([
    ['Playback', 'Preferred audio language', 'audioLanguage', 'Japanese', 'ja', false],
    [
      'Subtitles',
      'Preferred subtitle language',
      'subLanguage',
      'Off unless forced',
      'forced',
      true,
    ],
  ] as const)(
    '%s: the preferred language is picked from a menu',
    (section, setting, key, choice, value, forced) => {
      renderScreen();
      openSection(section);
      const button = screen.getByRole('button', { name: `${setting}: Same as the interface` });
      fireEvent.click(button);
      const entries = (useStore.getState().menu?.items ?? []).flatMap((i) =>
        'label' in i ? [[i.label, i.checked]] : [],
      );
      expect(entries[0]).toEqual(['Same as the interface', true]);
      expect(entries.some(([label]) => label === 'Off unless forced')).toBe(forced);
      expect(entries.map(([label]) => label)).toEqual(
        expect.arrayContaining(['English', 'Vietnamese']),
      );
      const item = useStore.getState().menu?.items.find((i) => 'label' in i && i.label === choice);
      act(() => (item && 'onClick' in item ? item.onClick?.() : undefined));
      expect(settings()[key]).toBe(value);
      expect(button).toHaveAccessibleName(`${setting}: ${choice}`);
    },
  );

  it('window, passing the start mode to the host', async () => {
    const { host } = renderScreen();
    host.handlers.set_start_mode = () => null;
    openSection('Window');
    fireEvent.click(screen.getByRole('radio', { name: /Always maximized/ }));
    expect(settings().startMode).toBe('maximized');
    expect(screen.getByRole('radio', { name: /Always maximized/ })).toBeChecked();
    await waitFor(() => expect(host.callsTo('set_start_mode')).toEqual([{ mode: 'maximized' }]));
    fireEvent.click(screen.getByRole('switch', { name: 'Always on top' }));
    expect(settings().alwaysOnTop).toBe(true);
  });

  it('window, where the desktop cannot keep windows on top', () => {
    renderScreen();
    act(() => useStore.setState({ onTopAvailable: false }));
    openSection('Window');
    const why = 'Your desktop doesn’t let windows stay on top of others';
    const toggle = screen.getByRole('switch', { name: 'Always on top' });
    expect(toggle).toBeDisabled();
    expect(toggle.parentElement).toHaveAttribute('title', why);
    expect(screen.getByText(why)).toBeInTheDocument();
  });

  it('data, through the same confirmation as the home tab', () => {
    renderScreen();
    act(() =>
      useStore.setState({
        recents: [{ path: '/v/a.mp4', name: 'a.mp4', size: 1, at: 1, dur: 0 }],
        progress: { '\\v\\a.mp4': { pos: 3, dur: 9, at: 1 } },
      }),
    );
    openSection('Data');
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    const dialog = screen.getByRole('dialog', { name: 'Clear history' });
    expect(dialog).toHaveTextContent('Your video files are not deleted.');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Clear' }));
    expect(useStore.getState()).toMatchObject({ recents: [], progress: {} });
  });

  it('about: version from the shell, licence, shortcuts', async () => {
    renderScreen();
    openSection('About');
    await waitFor(() => expect(screen.getByTestId('app-version')).toHaveTextContent('1.4.2'));
    expect(screen.getByText('MIT License')).toBeInTheDocument();
    expect(screen.getByText('quillmark')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Keyboard shortcuts' }));
    expect(screen.getByRole('dialog', { name: 'Keyboard shortcuts' })).toBeInTheDocument();
  });
});
