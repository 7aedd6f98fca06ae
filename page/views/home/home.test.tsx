import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { applyLanguage } from '../../core/i18n';
import { pathKey } from '../../core/paths';
import { useStore, type RecentEntry } from '../../core/store';
import { videoFile } from '../../test/fixtures';
import { ContextMenu } from '../overlays/ContextMenu';
import { HomeScreen } from './HomeScreen';
import { continueWatching } from './HomeTab';

const S = () => useStore.getState();

const recent = (name: string, at = Date.now()): RecentEntry => ({
  path: `/v/${name}`,
  name,
  size: 10,
  at,
  dur: 100,
});

beforeEach(() => {
  applyLanguage('en');
  // Thumbnails are not what these tests look at.
  useStore.setState({ requestThumb: vi.fn() });
});

describe('continueWatching', () => {
  it.each([
    ['just started', 2, []],
    ['a little in', 2.5, ['a.mp4']],
    ['nearly done', 94.9, ['a.mp4']],
    ['finished', 95, []],
  ])('a video %s (%s %%) is listed as %j', (_name, pct, names) => {
    const list = continueWatching([recent('a.mp4')], {
      [pathKey('/v/a.mp4')]: { pos: pct, dur: 100, at: 0 },
    });
    expect(list.map((r) => r.name)).toEqual(names);
  });

  it('lists at most the eight newest and ignores a progress without duration', () => {
    const recents = Array.from({ length: 10 }, (_, i) => recent(`${i}.mp4`));
    const progress = Object.fromEntries(
      recents.map((r) => [pathKey(r.path), { pos: 50, dur: 100, at: 0 }]),
    );
    progress[pathKey('/v/0.mp4')] = { pos: 50, dur: 0, at: 0 };
    expect(continueWatching(recents, progress).map((r) => r.name)).toEqual(
      ['1', '2', '3', '4', '5', '6', '7', '8'].map((n) => `${n}.mp4`),
    );
  });
});

describe('HomeScreen', () => {
  it('opens a library with no history on the library tab and keeps a chosen tab', () => {
    const library = Array.from({ length: 40 }, (_, i) => videoFile(`/v/clip ${i}.mp4`, 1000));
    useStore.setState({ library });
    render(<HomeScreen />);
    expect(screen.getByTestId('library-tab')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Library \(40\)/ })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Home' }));
    expect(screen.getByTestId('welcome')).toBeInTheDocument();
    // A later change that would have moved the automatic choice does not.
    useStore.setState({ library: library.slice(0, 1) });
    expect(screen.getByTestId('welcome')).toBeInTheDocument();
    expect(S().homeTab).toBe('home');
  });

  it('leaves out continue watching when nothing is part-watched', () => {
    useStore.setState({
      recents: [recent('done.mp4'), recent('new.mp4')],
      progress: { [pathKey('/v/done.mp4')]: { pos: 99, dur: 100, at: 0 } },
    });
    render(<HomeScreen />);
    expect(screen.queryByTestId('continue-watching')).toBeNull();
    expect(
      within(screen.getByTestId('recently-opened')).getAllByTestId('recent-card'),
    ).toHaveLength(2);
  });

  it('disables refresh and shows scanning in the empty library while a scan runs', () => {
    useStore.setState({ syncing: true, homeTab: 'library' });
    render(<HomeScreen />);
    const refresh = screen.getAllByRole('button').find((b) => b.textContent === 'Scanning…');
    expect(refresh).toBeDisabled();
    expect(screen.getByRole('status')).toHaveTextContent('Scanning…');
    expect(within(screen.getByTestId('library-empty')).getByRole('heading')).toHaveTextContent(
      'Scanning…',
    );
  });

  it('plays the filtered, sorted list from the clicked entry', () => {
    const playFiles = vi.fn();
    useStore.setState({
      playFiles,
      homeTab: 'library',
      library: [
        { ...videoFile('/v/Phim/Tập 2.mkv'), modified: 1 },
        { ...videoFile('/v/Phim/Other.mkv'), modified: 2 },
        { ...videoFile('/v/x/Tập 1.mkv'), modified: 3 },
      ],
    });
    useStore.getState().updateSettings({ librarySort: 'name' });
    render(<HomeScreen />);
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'tap' } });
    const cards = screen.getAllByTestId('library-card');
    expect(cards.map((c) => c.dataset.path)).toEqual(['/v/x/Tập 1.mkv', '/v/Phim/Tập 2.mkv']);
    fireEvent.click(cards[1]);
    expect(playFiles).toHaveBeenCalledWith(
      [
        expect.objectContaining({ name: 'Tập 1.mkv' }),
        expect.objectContaining({ name: 'Tập 2.mkv' }),
      ],
      1,
    );
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'zzz' } });
    expect(screen.getByTestId('library-no-results')).toHaveTextContent(
      'No videos match your search',
    );
  });

  it('library items are one Tab stop: arrows move, Enter plays, Shift+F10 opens the file menu', () => {
    const playFiles = vi.fn();
    useStore.setState({
      playFiles,
      homeTab: 'library',
      library: ['a', 'b', 'c'].map((n, i) => ({ ...videoFile(`/v/${n}.mkv`), modified: 3 - i })),
    });
    useStore.getState().updateSettings({ librarySort: 'name', libraryView: 'list' });
    render(
      <>
        <HomeScreen />
        <ContextMenu />
      </>,
    );
    const options = () => screen.getAllByRole('option');
    expect(options().map((o) => o.tabIndex)).toEqual([0, -1, -1]);
    // Nothing inside an item is a Tab stop of its own.
    expect(options()[0].querySelector('button')).toBeNull();
    act(() => options()[0].focus());
    fireEvent.keyDown(options()[0], { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement!, { key: 'End' });
    expect(document.activeElement).toBe(options()[2]);
    expect(options().map((o) => o.tabIndex)).toEqual([-1, -1, 0]);
    fireEvent.keyDown(document.activeElement!, { key: 'Enter' });
    expect(playFiles).toHaveBeenCalledWith(expect.any(Array), 2);
    fireEvent.keyDown(document.activeElement!, { key: 'F10', shiftKey: true });
    expect(document.activeElement).toHaveAttribute('role', 'menuitem');
    expect(document.activeElement).toHaveTextContent('Play');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(document.activeElement).toBe(options()[2]);
  });

  it('shows the recent card line with the position and a relative time', () => {
    useStore.setState({
      recents: [recent('a.mp4', Date.now() - 5 * 60_000)],
      progress: { [pathKey('/v/a.mp4')]: { pos: 65, dur: 100, at: 0 } },
    });
    render(<HomeScreen />);
    expect(screen.getAllByTestId('recent-card')[0]).toHaveTextContent('1:05 · 5 minutes ago');
  });
});

describe('home menus', () => {
  it('gives a recent card the file menu with removal from history at its end', () => {
    useStore.setState({ recents: [recent('a.mp4'), recent('b.mp4')] });
    render(<HomeScreen />);
    fireEvent.contextMenu(screen.getAllByTestId('recent-card')[0], { clientX: 40, clientY: 50 });
    const items = S().menu!.items;
    expect(items.map((i) => (i.divider ? '—' : i.label))).toEqual([
      'Play',
      'Show in folder',
      'Copy file path',
      'Open with default app',
      '—',
      'Remove from history',
    ]);
    const last = items[items.length - 1];
    if (last.divider) throw new Error('no entry');
    expect(last.danger).toBe(true);
    last.onClick!();
    expect(S().recents.map((r) => r.name)).toEqual(['b.mp4']);
  });

  it('sorts from the sort menu, the current order checked', () => {
    useStore.setState({ homeTab: 'library', library: [videoFile('/v/a.mp4')] });
    render(<HomeScreen />);
    fireEvent.click(screen.getByRole('button', { name: 'Date modified' }));
    const items = S().menu!.items.filter((i) => !i.divider);
    expect(items.map((i) => [i.label, i.checked])).toEqual([
      ['Date modified', true],
      ['Name', false],
      ['Size', false],
    ]);
    act(() => items[2].onClick!());
    expect(S().settings.librarySort).toBe('size');
    expect(screen.getByRole('button', { name: 'Size' })).toBeInTheDocument();
  });
});
