import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { useStore } from '../../core/store';
import { installFakeHost, type FakeHost } from '../../test/fakeHost';
import { App } from './App';

const S = () => useStore.getState();

/** Renders the root with the flow and library actions replaced by spies. */
async function renderApp(host: FakeHost = installFakeHost()) {
  const openPaths = vi.fn(async (_paths: string[], _origin?: string) => {});
  const syncLibrary = vi.fn(async (_quiet?: boolean, _includeVideos?: boolean) => {});
  const toggleFullscreen = vi.fn(async () => {});
  useStore.setState({ openPaths, syncLibrary, toggleFullscreen });
  const view = render(<App />);
  await screen.findByTestId('title-bar');
  return { host, openPaths, syncLibrary, toggleFullscreen, ...view };
}

describe('application root', () => {
  it('shows the loading screen until the document has loaded', async () => {
    let release!: (text: string | null) => void;
    const host = installFakeHost({ load_state: () => new Promise((r) => (release = r)) });
    render(<App />);
    expect(screen.getByText('Loading…')).toBeInTheDocument();
    expect(screen.queryByTestId('title-bar')).toBeNull();
    await act(async () => release(JSON.stringify({ settings: { language: 'vi' } })));
    expect(await screen.findByTestId('title-bar')).toBeInTheDocument();
    expect(screen.getByTestId('home-screen')).toBeInTheDocument();
    expect(document.documentElement.lang).toBe('vi');
    expect(host.callsTo('get_launch_args')).toHaveLength(1);
  });

  it('opens the launch paths after loading, then syncs the library quietly', async () => {
    const order: string[] = [];
    installFakeHost({
      load_state: () => (order.push('load'), null),
      get_launch_args: () => ['/v/a.mp4', '/v/subs.srt'],
    });
    const openPaths = vi.fn(
      async (paths: string[], origin?: string) =>
        void order.push(`open ${paths.join(' ')} from ${origin}`),
    );
    const syncLibrary = vi.fn(async (quiet?: boolean) => void order.push(`sync quiet=${quiet}`));
    useStore.setState({ openPaths, syncLibrary });
    render(<App />);
    await waitFor(() => expect(syncLibrary).toHaveBeenCalled());
    expect(order).toEqual(['load', 'open /v/a.mp4 /v/subs.srt from outside', 'sync quiet=true']);
  });

  it('still syncs when the launch arguments cannot be read', async () => {
    const host = installFakeHost({
      get_launch_args: () => {
        throw new Error('no args');
      },
    });
    const { openPaths, syncLibrary } = await renderApp(host);
    await waitFor(() => expect(syncLibrary).toHaveBeenCalledWith(true));
    expect(openPaths).not.toHaveBeenCalled();
  });

  it('drives the drop overlay from the drag events and opens dropped paths', async () => {
    const { host, openPaths } = await renderApp();
    act(() => host.emit('drag-enter', { paths: ['/v/a.mp4'], x: 5, y: 5 }));
    expect(screen.getByTestId('drop-overlay')).toHaveTextContent('Drop to play');
    act(() => host.emit('drag-leave', {}));
    expect(screen.queryByTestId('drop-overlay')).toBeNull();
    act(() => host.emit('drag-over', { x: 6, y: 6 }));
    expect(screen.getByTestId('drop-overlay')).toBeInTheDocument();
    // A dialog being open does not stop a drop.
    act(() => S().openDialog({ type: 'info' }));
    act(() => host.emit('drag-drop', { paths: ['/v/a.mp4', '/v/b'], x: 6, y: 6 }));
    expect(screen.queryByTestId('drop-overlay')).toBeNull();
    await waitFor(() => expect(openPaths).toHaveBeenCalledWith(['/v/a.mp4', '/v/b'], 'outside'));
  });

  it('opens the paths of a later launch and stops listening when unmounted', async () => {
    const { host, openPaths, unmount } = await renderApp();
    act(() => host.emit('open-paths', ['/v/c.mkv']));
    await waitFor(() => expect(openPaths).toHaveBeenCalledWith(['/v/c.mkv'], 'outside'));
    unmount();
    for (const e of ['open-paths', 'drag-enter', 'drag-over', 'drag-leave', 'drag-drop']) {
      expect(host.listenerCount(e)).toBe(0);
    }
  });

  it('holds paths that arrive before the document has loaded until it has', async () => {
    let release!: (text: string | null) => void;
    const host = installFakeHost({ load_state: () => new Promise((r) => (release = r)) });
    const openPaths = vi.fn(async () => {});
    useStore.setState({ openPaths, syncLibrary: vi.fn(async () => {}) });
    render(<App />);
    act(() => host.emit('open-paths', ['/v/early.mp4']));
    await Promise.resolve();
    expect(openPaths).not.toHaveBeenCalled();
    await act(async () => release(null));
    await waitFor(() => expect(openPaths).toHaveBeenCalledWith(['/v/early.mp4'], 'outside'));
  });

  it('suppresses the web view menu except in text fields', async () => {
    await renderApp();
    const input = document.body.appendChild(document.createElement('input'));
    const area = document.body.appendChild(document.createElement('textarea'));
    const check = document.body.appendChild(
      Object.assign(document.createElement('input'), { type: 'checkbox' }),
    );
    expect(fireEvent.contextMenu(screen.getByTestId('home-screen'))).toBe(false);
    expect(fireEvent.contextMenu(check)).toBe(false);
    expect(fireEvent.contextMenu(input)).toBe(true);
    expect(fireEvent.contextMenu(area)).toBe(true);
  });

  it('applies always-on-top outside the mini player only', async () => {
    const { host } = await renderApp();
    await waitFor(() =>
      expect(host.callsTo('shell:set_always_on_top')).toEqual([{ enabled: false }]),
    );
    act(() => S().set({ mini: true }));
    act(() => S().updateSettings({ alwaysOnTop: true }));
    expect(host.callsTo('shell:set_always_on_top')).toHaveLength(1);
    act(() => S().set({ mini: false }));
    await waitFor(() =>
      expect(host.callsTo('shell:set_always_on_top').at(-1)).toEqual({ enabled: true }),
    );
  });

  it('fades the player screen in only when the user went to it inside the window', async () => {
    await renderApp();
    const faded = () => screen.getByTestId('player-frame').className.includes('animate-fade-in');
    act(() => S().set({ screen: 'player', entrance: 'outside' }));
    expect(faded()).toBe(false);
    // The next entry, chosen in the window, fades its picture but does not replay the screen's.
    act(() => S().set({ entrance: 'inside' }));
    expect(faded()).toBe(false);
    act(() => S().go('settings'));
    act(() => S().go('player'));
    expect(faded()).toBe(true);
  });

  it('shows the player alone on the player screen', async () => {
    await renderApp();
    act(() => S().set({ screen: 'player' }));
    expect(screen.getByTestId('player-screen')).toBeInTheDocument();
    expect(screen.queryByTestId('title-bar')).toBeNull();
  });
});

describe('title bar', () => {
  it('moves the window from the bar itself and maximises on double-click', async () => {
    const { host } = await renderApp();
    const bar = screen.getByTestId('title-bar');
    fireEvent.mouseDown(bar, { button: 0, detail: 1 });
    fireEvent.mouseDown(bar, { button: 2, detail: 1 });
    fireEvent.mouseDown(within(bar).getByRole('button', { name: 'Settings' }), { button: 0 });
    expect(host.callsTo('shell:start_dragging')).toHaveLength(1);
    fireEvent.mouseDown(bar, { button: 0, detail: 2 });
    fireEvent.doubleClick(bar);
    fireEvent.doubleClick(within(bar).getByRole('button', { name: 'Settings' }));
    expect(host.callsTo('shell:start_dragging')).toHaveLength(1);
    expect(host.callsTo('shell:toggle_maximize')).toHaveLength(1);
  });

  it('re-reads the maximised state on every resize', async () => {
    const { host } = await renderApp();
    const button = screen.getByRole('button', { name: 'Maximize' });
    await waitFor(() =>
      expect(button.querySelector('[data-icon]')).toHaveAttribute('data-icon', 'crop_square'),
    );
    host.window.maximized = true;
    act(() => host.emit('window-resized', { width: 1920, height: 1040 }));
    await waitFor(() =>
      expect(button.querySelector('[data-icon]')).toHaveAttribute('data-icon', 'filter_none'),
    );
    await userEvent.click(screen.getByRole('button', { name: 'Minimize' }));
    await userEvent.click(button);
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(host.callsTo('shell:minimize')).toHaveLength(1);
    expect(host.callsTo('shell:toggle_maximize')).toHaveLength(1);
    await waitFor(() => expect(host.callsTo('shell:close')).toHaveLength(1));
  });

  it.each([
    ['player with a video', 0, 'player'],
    ['player after the video was closed', -1, 'home'],
  ] as const)('goes back from settings opened from the %s', async (_name, index, target) => {
    await renderApp();
    act(() => {
      S().set({
        screen: 'player',
        index,
        queue: [{ path: '/v/a.mp4', name: 'a.mp4', size: 1, modified: 0, folder: '/v' }],
      });
      S().go('settings');
    });
    expect(screen.getByTestId('settings-screen')).toBeInTheDocument();
    expect(screen.getByTestId('title-bar')).toHaveTextContent('/ Settings');
    expect(screen.queryByRole('button', { name: /Refresh library/ })).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(S().screen).toBe(target);
  });

  it('refreshes the library, disabled while syncing, and toggles fullscreen', async () => {
    const { syncLibrary, toggleFullscreen } = await renderApp();
    const refresh = screen.getByRole('button', { name: 'Refresh library (F5)' });
    await userEvent.click(refresh);
    expect(syncLibrary).toHaveBeenCalledWith(false, true);
    act(() => S().set({ syncing: true }));
    expect(refresh).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: 'Fullscreen (F11)' }));
    expect(toggleFullscreen).toHaveBeenCalled();
    act(() => S().set({ fullscreen: true }));
    expect(screen.getByRole('button', { name: 'Exit fullscreen (F11)' })).toBeInTheDocument();
  });
});

describe('toast', () => {
  it('shows the newest toast and clears it from its buttons', async () => {
    await renderApp();
    const undo = vi.fn(() => S().showToast('Restored'));
    act(() => S().showToast('Removed from history', 'Undo', undo));
    expect(screen.getByRole('status')).toHaveTextContent('Removed from history');
    await userEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(undo).toHaveBeenCalledTimes(1);
    // The action's own toast survives the clearing of the old one.
    expect(screen.getByRole('status')).toHaveTextContent('Restored');
    await userEvent.click(
      within(screen.getByRole('status')).getByRole('button', { name: 'Close' }),
    );
    expect(screen.queryByRole('status')).toBeNull();
  });
});
