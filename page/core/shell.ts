// The one module that talks to the host. Everything else imports the typed
// functions below, so the wire names and argument shapes live in one place and
// tests can fake the host by installing a `window.__orvena` object.

export interface VideoFile {
  path: string;
  name: string;
  size: number;
  modified: number;
  folder: string;
}

export interface SubtitleFile {
  path: string;
  name: string;
}

export interface WindowInfo {
  maximized: boolean;
  minimized: boolean;
  fullscreen: boolean;
  visible: boolean;
  focused: boolean;
  alwaysOnTop: boolean;
  x: number;
  y: number;
  width: number;
  height: number;
  scaleFactor: number;
}

/** Monitor geometry in physical pixels. */
export interface Monitor {
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  scaleFactor: number;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  multiple: boolean;
  directory: boolean;
  filters: DialogFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters: DialogFilter[];
}

export type MessageKind = 'info' | 'warning' | 'error';

export interface DragPayload {
  paths: string[];
  x: number;
  y: number;
}

export interface OrvenaBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, callback: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __orvena?: OrvenaBridge;
  }
}

export const HOST_UNAVAILABLE = 'host unavailable';

function bridge(): OrvenaBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__orvena;
}

/**
 * Calls a host command or shell operation. Always returns a promise that rejects
 * with an Error carrying the host's message unchanged, also when the bridge
 * throws synchronously or rejects with a bare string.
 */
export async function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const b = bridge();
  if (!b) throw new Error(HOST_UNAVAILABLE);
  try {
    return (await b.invoke(command, args)) as T;
  } catch (e) {
    throw e instanceof Error ? e : new Error(String(e));
  }
}

/** Subscribes to a host event; returns the unsubscribe function (a no-op without a host). */
export function listen<T = unknown>(event: string, callback: (payload: T) => void): () => void {
  const b = bridge();
  if (!b) return () => {};
  try {
    const off = b.listen(event, (payload) => callback(payload as T));
    return typeof off === 'function' ? off : () => {};
  } catch (e) {
    console.error(`listen ${event} failed`, e);
    return () => {};
  }
}

// --- host commands -----------------------------------------------------------

export const scanVideos = (paths: string[], recursive: boolean) =>
  invoke<VideoFile[]>('scan_videos', { paths, recursive });
export const listSiblings = (path: string) => invoke<VideoFile[]>('list_siblings', { path });
export const findSubtitles = (path: string) => invoke<SubtitleFile[]>('find_subtitles', { path });
export const readSubtitle = (path: string, fallback: string) =>
  invoke<string>('read_subtitle', { path, fallback });
export const loadState = () => invoke<string | null>('load_state');
export const saveState = (data: string) => invoke<null>('save_state', { data });
export const findRemoved = (paths: string[]) => invoke<string[]>('find_removed', { paths });
export const saveScreenshot = (base64Png: string, fileName: string) =>
  invoke<string>('save_screenshot', { base64Png, fileName });
export const saveThumb = (key: string, base64Jpeg: string) =>
  invoke<string>('save_thumb', { key, base64Jpeg });
export const getVideoDir = () => invoke<string | null>('get_video_dir');
export const revealInExplorer = (path: string) => invoke<null>('reveal_in_explorer', { path });
export const openWithDefault = (path: string) => invoke<null>('open_with_default', { path });
export const isDir = (path: string) => invoke<boolean>('is_dir', { path });
export const setWindowTracking = (enabled: boolean) =>
  invoke<null>('set_window_tracking', { enabled });
export const setStartMode = (mode: string) => invoke<null>('set_start_mode', { mode });
export const appReady = () => invoke<null>('app_ready');
export const getLaunchArgs = () => invoke<string[]>('get_launch_args');
export const registerMedia = (path: string) => invoke<string | null>('register_media', { path });

// --- shell operations (logical pixels unless noted) ---------------------------

export const windowInfo = () => invoke<WindowInfo>('shell:window');
export const minimizeWindow = () => invoke<null>('shell:minimize');
export const maximizeWindow = () => invoke<null>('shell:maximize');
export const unmaximizeWindow = () => invoke<null>('shell:unmaximize');
export const toggleMaximize = () => invoke<null>('shell:toggle_maximize');
export const closeWindow = () => invoke<null>('shell:close');
export const showWindow = () => invoke<null>('shell:show');
export const hideWindow = () => invoke<null>('shell:hide');
export const focusWindow = () => invoke<null>('shell:focus');
export const centerWindow = () => invoke<null>('shell:center');
export const setFullscreen = (fullscreen: boolean) =>
  invoke<null>('shell:set_fullscreen', { fullscreen });
export const setWindowSize = (width: number, height: number) =>
  invoke<null>('shell:set_size', { width, height });
export const setMinSize = (width: number, height: number) =>
  invoke<null>('shell:set_min_size', { width, height });
export const setWindowPosition = (x: number, y: number) =>
  invoke<null>('shell:set_position', { x, y });
export const setAlwaysOnTop = (enabled: boolean) =>
  invoke<null>('shell:set_always_on_top', { enabled });
export const setResizable = (resizable: boolean) =>
  invoke<null>('shell:set_resizable', { resizable });
export const setWindowTitle = (title: string) => invoke<null>('shell:set_title', { title });
export const startDragging = () => invoke<null>('shell:start_dragging');
export const listMonitors = () => invoke<Monitor[]>('shell:monitors');
export const showOpenDialog = (options: OpenDialogOptions) =>
  invoke<string[] | null>('shell:open_dialog', { ...options });
export const showSaveDialog = (options: SaveDialogOptions) =>
  invoke<string | null>('shell:save_dialog', { ...options });
export const showMessageDialog = (message: string, kind: MessageKind, title?: string) =>
  invoke<null>(
    'shell:message_dialog',
    title === undefined ? { message, kind } : { title, message, kind },
  );
export const appVersion = () => invoke<string>('shell:app_version');
/** The colour the window shows before the page's first frame reaches the screen. */
export const setWindowBackground = (red: number, green: number, blue: number) =>
  invoke<null>('shell:set_background', { red, green, blue });

/** Whether the window is maximised; false when the shell cannot tell. */
export async function isMaximized(): Promise<boolean> {
  try {
    return (await windowInfo()).maximized === true;
  } catch {
    return false;
  }
}

/** Whether the window is fullscreen; false when the shell cannot tell. */
export async function isFullscreen(): Promise<boolean> {
  try {
    return (await windowInfo()).fullscreen === true;
  } catch {
    return false;
  }
}

// --- host events ---------------------------------------------------------------

export const onOpenPaths = (cb: (paths: string[]) => void) => listen<string[]>('open-paths', cb);
/** The window is asked to close; the page answers with `closeWindow` once it has saved. */
export const onCloseRequested = (cb: () => void) => listen('close-requested', () => cb());
export const onWindowResized = (cb: (size: { width: number; height: number }) => void) =>
  listen('window-resized', cb);
export const onWindowMoved = (cb: (pos: { x: number; y: number }) => void) =>
  listen('window-moved', cb);
export const onDragEnter = (cb: (p: DragPayload) => void) => listen('drag-enter', cb);
export const onDragOver = (cb: (p: { x: number; y: number }) => void) => listen('drag-over', cb);
export const onDragLeave = (cb: () => void) => listen('drag-leave', () => cb());
export const onDragDrop = (cb: (p: DragPayload) => void) => listen('drag-drop', cb);

// --- local files -----------------------------------------------------------------

/** Address under which the shell serves a local file (thumbnails). */
export function fileAddress(path: string): string {
  return 'orvena-file://localhost' + path.split('/').map(encodeURIComponent).join('/');
}
