// The one module that talks to the host. Everything else imports the typed
// functions below, so the wire names and argument shapes live in one place and
// tests can fake the host by installing a `window.__orvena` object.

import { mark, tracing } from './trace';

// Paths from the host (`path`, `folder`, dialog and drop answers, launch arguments) are in its
// path form, and the arguments declared 'path' or 'path[]' below take them back in that form:
// see core/paths.ts. `name` is text for showing.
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

/** One stream of a media file as the host's prober reads it; a value the file lacks is null. */
export interface MediaStream {
  /** The container's stream index (what readEmbeddedSubtitle takes). */
  index: number;
  kind: 'video' | 'audio' | 'subtitle' | 'attachment' | 'data';
  /** Short codec name, e.g. "h264", "hevc", "subrip", "hdmv_pgs_subtitle". */
  codec: string;
  codecName: string;
  profile: string | null;
  /** As tagged in the file, e.g. "eng". */
  language: string | null;
  title: string | null;
  default: boolean;
  forced: boolean;
  channels: number | null;
  /** e.g. "5.1(side)". */
  layout: string | null;
  sampleRate: number | null;
  width: number | null;
  height: number | null;
  pixelAspect: [number, number] | null;
  frameRate: number | null;
  bitDepth: number | null;
  hdr: 'pq' | 'hlg' | null;
  /** Cover art, not a picture to play. */
  attachedPic: boolean;
}

/** Seconds from the start of the file. */
export interface MediaChapter {
  start: number;
  end: number;
  title: string;
}

export interface MediaFacts {
  /** Seconds. */
  duration: number | null;
  /** Short demuxer name, e.g. "matroska", "mov", "mpegts". */
  container: string;
  containerName: string;
  /** Bits per second. */
  bitRate: number | null;
  /** Degrees clockwise the picture must be turned to show upright. */
  rotation: 0 | 90 | 180 | 270;
  streams: MediaStream[];
  chapters: MediaChapter[];
}

/** One embedded text subtitle stream as a complete ASS script. */
/** A library thumbnail the host made and stored. */
export interface Thumbnail {
  /** Path of the stored JPEG. */
  thumb: string;
  /** Seconds; 0 when the file does not tell. */
  dur: number;
}

export interface EmbeddedSubtitle {
  format: 'ass';
  text: string;
}

/**
 * Fonts for the styled renderer, as addresses on the page's own origin: the video's attached
 * fonts (all of them) and, by lower-cased family, those of the asked families the system has.
 */
export interface SubtitleFonts {
  fonts: string[];
  available: Record<string, string>;
}

export interface WindowInfo {
  maximized: boolean;
  minimized: boolean;
  fullscreen: boolean;
  visible: boolean;
  focused: boolean;
  alwaysOnTop: boolean;
  /** Whether the desktop lets the window stay above others at all (not on Wayland). */
  alwaysOnTopAvailable: boolean;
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
 * Calls a host command or shell operation; only the declared wrappers below
 * use it. Always returns a promise that rejects with an Error carrying the
 * host's message unchanged, also when the bridge throws synchronously or
 * rejects with a bare string.
 */
async function invoke<T = unknown>(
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
function listen<T = unknown>(event: string, callback: (payload: T) => void): () => void {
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

// --- the wire ------------------------------------------------------------------
// Every call the page makes is declared here as data: its wire name, the keys
// and types of its arguments, and the type of its answer. The wrappers below
// can only send what is declared, and the page tests compare the declarations
// with the host's own tables, so a rename on either side fails a test.

export type ArgType =
  'string' | 'boolean' | 'number' | 'string[]' | 'object' | 'array' | 'path' | 'path[]';

export interface ArgSpec {
  readonly key: string;
  readonly type: ArgType;
  /** The key may be left out; when present it must have the type. */
  readonly optional?: true;
}

export interface CallSpec {
  readonly args: readonly ArgSpec[];
  readonly result: keyof Answers;
}

/** The answer types by the text the host's tables give them. */
export interface Answers {
  null: null;
  boolean: boolean;
  string: string;
  'string | null': string | null;
  'string[]': string[];
  'string[] | null': string[] | null;
  'VideoFile[]': VideoFile[];
  'SubtitleFile[]': SubtitleFile[];
  WindowInfo: WindowInfo;
  'Monitor[]': Monitor[];
  MediaFacts: MediaFacts;
  EmbeddedSubtitle: EmbeddedSubtitle;
  Thumbnail: Thumbnail;
  SubtitleFonts: SubtitleFonts;
}

const arg = <K extends string, T extends ArgType>(key: K, type: T) => ({ key, type }) as const;
const optional = <K extends string, T extends ArgType>(key: K, type: T) =>
  ({ key, type, optional: true }) as const;
const call = <A extends readonly ArgSpec[], R extends keyof Answers>(args: A, result: R) =>
  ({ args, result }) as const;

const PATH = [arg('path', 'path')] as const;
const SIZE = [arg('width', 'number'), arg('height', 'number')] as const;

export const COMMANDS = {
  scan_videos: call([arg('paths', 'path[]'), arg('recursive', 'boolean')], 'VideoFile[]'),
  list_siblings: call(PATH, 'VideoFile[]'),
  find_subtitles: call(PATH, 'SubtitleFile[]'),
  read_subtitle: call([arg('path', 'path'), arg('fallback', 'string')], 'string'),
  load_state: call([], 'string | null'),
  save_state: call([arg('data', 'string')], 'null'),
  find_removed: call([arg('paths', 'path[]')], 'string[]'),
  save_screenshot: call([arg('base64Png', 'string'), arg('fileName', 'string')], 'string'),
  save_thumb: call([arg('key', 'string'), arg('base64Jpeg', 'string')], 'string'),
  get_video_dir: call([], 'string | null'),
  reveal_in_explorer: call(PATH, 'null'),
  open_with_default: call(PATH, 'null'),
  is_dir: call(PATH, 'boolean'),
  set_window_tracking: call([arg('enabled', 'boolean')], 'null'),
  set_start_mode: call([arg('mode', 'string')], 'null'),
  app_ready: call([], 'null'),
  get_launch_args: call([], 'string[]'),
  register_media: call(PATH, 'string | null'),
  media_facts: call(PATH, 'MediaFacts'),
  read_embedded_subtitle: call([arg('path', 'path'), arg('index', 'number')], 'EmbeddedSubtitle'),
  make_thumbnail: call([arg('path', 'path'), arg('key', 'string')], 'Thumbnail'),
  repair_media: call(PATH, 'string'),
  subtitle_fonts: call([arg('path', 'path'), arg('families', 'string[]')], 'SubtitleFonts'),
} as const satisfies Record<string, CallSpec>;

export const SHELL_OPERATIONS = {
  'shell:window': call([], 'WindowInfo'),
  'shell:minimize': call([], 'null'),
  'shell:maximize': call([], 'null'),
  'shell:unmaximize': call([], 'null'),
  'shell:toggle_maximize': call([], 'null'),
  'shell:close': call([], 'null'),
  'shell:show': call([], 'null'),
  'shell:hide': call([], 'null'),
  'shell:focus': call([], 'null'),
  'shell:center': call([], 'null'),
  'shell:set_fullscreen': call([arg('fullscreen', 'boolean')], 'null'),
  'shell:set_size': call(SIZE, 'null'),
  'shell:set_min_size': call(SIZE, 'null'),
  'shell:set_position': call([arg('x', 'number'), arg('y', 'number')], 'null'),
  'shell:set_always_on_top': call([arg('enabled', 'boolean')], 'null'),
  'shell:set_resizable': call([arg('resizable', 'boolean')], 'null'),
  'shell:set_title': call([arg('title', 'string')], 'null'),
  'shell:start_dragging': call([], 'null'),
  'shell:monitors': call([], 'Monitor[]'),
  'shell:open_dialog': call(
    [
      optional('title', 'string'),
      optional('multiple', 'boolean'),
      optional('directory', 'boolean'),
      optional('filters', 'array'),
    ],
    'string[] | null',
  ),
  'shell:save_dialog': call(
    [optional('title', 'string'), optional('defaultPath', 'path'), optional('filters', 'array')],
    'string | null',
  ),
  'shell:message_dialog': call(
    [optional('title', 'string'), optional('message', 'string'), optional('kind', 'string')],
    'null',
  ),
  'shell:app_version': call([], 'string'),
  'shell:set_background': call(
    [arg('red', 'number'), arg('green', 'number'), arg('blue', 'number')],
    'null',
  ),
  'shell:set_keep_awake': call([arg('enabled', 'boolean')], 'string | null'),
} as const satisfies Record<string, CallSpec>;

/** The events the page listens to, with the payload type text of the host's table. */
export const EVENTS = {
  'open-paths': 'string[]',
  'window-resized': '{ width: number; height: number }',
  'window-moved': '{ x: number; y: number }',
  'drag-enter': 'DragPayload',
  'drag-over': '{ x: number; y: number }',
  'drag-leave': 'Record<string, never>',
  'drag-drop': 'DragPayload',
  'close-requested': 'null',
} as const satisfies Record<string, string>;

type Calls = typeof COMMANDS & typeof SHELL_OPERATIONS;
export type CallName = keyof Calls;

interface ArgTypes {
  string: string;
  boolean: boolean;
  number: number;
  'string[]': readonly string[];
  object: object;
  array: readonly unknown[];
  path: string;
  'path[]': readonly string[];
}

type RequiredArgs<S extends readonly ArgSpec[]> = {
  [A in S[number] as A extends { optional: true } ? never : A['key']]: ArgTypes[A['type']];
};
type OptionalArgs<S extends readonly ArgSpec[]> = {
  [A in S[number] as A extends { optional: true } ? A['key'] : never]?: ArgTypes[A['type']];
};
/** The argument object a declared call takes: its required keys, then its optional ones. */
export type ArgsOf<N extends CallName> = RequiredArgs<Calls[N]['args']> &
  OptionalArgs<Calls[N]['args']>;
export type AnswerOf<N extends CallName> = Answers[Calls[N]['result']];

/** Sends a declared call; the arguments are checked against its declaration when compiled. */
function send<N extends CallName>(
  name: N,
  ...args: keyof ArgsOf<N> extends never ? [] : [ArgsOf<N>]
) {
  const answer = invoke<AnswerOf<N>>(name, (args[0] ?? {}) as Record<string, unknown>);
  if (!tracing()) return answer;
  mark(`call ${name}`);
  const done = () => mark(`answer ${name}`);
  answer.then(done, done);
  return answer;
}

// --- host commands -----------------------------------------------------------

export const scanVideos = (paths: string[], recursive: boolean) =>
  send('scan_videos', { paths, recursive });
export const listSiblings = (path: string) => send('list_siblings', { path });
export const findSubtitles = (path: string) => send('find_subtitles', { path });
export const readSubtitle = (path: string, fallback: string) =>
  send('read_subtitle', { path, fallback });
export const loadState = () => send('load_state');
export const saveState = (data: string) => send('save_state', { data });
export const findRemoved = (paths: string[]) => send('find_removed', { paths });
export const saveScreenshot = (base64Png: string, fileName: string) =>
  send('save_screenshot', { base64Png, fileName });
export const saveThumb = (key: string, base64Jpeg: string) =>
  send('save_thumb', { key, base64Jpeg });
export const getVideoDir = () => send('get_video_dir');
export const revealInExplorer = (path: string) => send('reveal_in_explorer', { path });
export const openWithDefault = (path: string) => send('open_with_default', { path });
export const isDir = (path: string) => send('is_dir', { path });
export const setWindowTracking = (enabled: boolean) => send('set_window_tracking', { enabled });
export const setStartMode = (mode: string) => send('set_start_mode', { mode });
export const appReady = () => send('app_ready');
export const getLaunchArgs = () => send('get_launch_args');
export const registerMedia = (path: string) => send('register_media', { path });
/** Fails when the file cannot be read or the host's media helper crashed or overran its limit. */
export const mediaFacts = (path: string) => send('media_facts', { path });
/** `index` is the container stream index; fails with "bitmap" for a picture subtitle stream. */
export const readEmbeddedSubtitle = (path: string, index: number) =>
  send('read_embedded_subtitle', { path, index });
/**
 * Decodes a frame of `path` in the host's media helper and stores it as the thumbnail file of
 * `key`; fails for a file without a picture, or when the helper crashed or overran its limit.
 */
export const makeThumbnail = (path: string, key: string) => send('make_thumbnail', { path, key });
/**
 * A clean copy of a damaged `path` (its packets copied into a new WebM or Matroska file in the
 * host's cache, made once per version of the file); fails for a file the helper cannot read,
 * one without a picture, or one too large to repair.
 */
export const repairMedia = (path: string) => send('repair_media', { path });

/**
 * The fonts a styled script over the video `path` (empty: none) can use: the video's attached
 * fonts and those of `families` the system has itself; families it only substitutes are left out.
 */
export const subtitleFonts = (path: string, families: string[]) =>
  send('subtitle_fonts', { path, families });

// --- shell operations (logical pixels unless noted) ---------------------------

export const windowInfo = () => send('shell:window');
export const minimizeWindow = () => send('shell:minimize');
export const maximizeWindow = () => send('shell:maximize');
export const unmaximizeWindow = () => send('shell:unmaximize');
export const toggleMaximize = () => send('shell:toggle_maximize');
export const closeWindow = () => send('shell:close');
export const showWindow = () => send('shell:show');
export const hideWindow = () => send('shell:hide');
export const focusWindow = () => send('shell:focus');
export const centerWindow = () => send('shell:center');
export const setFullscreen = (fullscreen: boolean) => send('shell:set_fullscreen', { fullscreen });
export const setWindowSize = (width: number, height: number) =>
  send('shell:set_size', { width, height });
export const setMinSize = (width: number, height: number) =>
  send('shell:set_min_size', { width, height });
export const setWindowPosition = (x: number, y: number) => send('shell:set_position', { x, y });
export const setAlwaysOnTop = (enabled: boolean) => send('shell:set_always_on_top', { enabled });
/**
 * Keeps the screen from blanking (true) or lets it (false). Answers how the desktop was asked
 * ("compositor", "session", "screensaver"), or null where nothing listens.
 */
export const setKeepAwake = (enabled: boolean) => send('shell:set_keep_awake', { enabled });
export const setResizable = (resizable: boolean) => send('shell:set_resizable', { resizable });
export const setWindowTitle = (title: string) => send('shell:set_title', { title });
export const startDragging = () => send('shell:start_dragging');
export const listMonitors = () => send('shell:monitors');
export const showOpenDialog = (options: OpenDialogOptions) =>
  send('shell:open_dialog', { ...options });
export const showSaveDialog = (options: SaveDialogOptions) =>
  send('shell:save_dialog', { ...options });
export const showMessageDialog = (message: string, kind: MessageKind, title?: string) =>
  send('shell:message_dialog', title === undefined ? { message, kind } : { title, message, kind });
export const appVersion = () => send('shell:app_version');
/** The colour the window shows before the page's first frame reaches the screen. */
export const setWindowBackground = (red: number, green: number, blue: number) =>
  send('shell:set_background', { red, green, blue });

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

type EventName = keyof typeof EVENTS;
const on = <T>(event: EventName, cb: (payload: T) => void) => listen<T>(event, cb);

export const onOpenPaths = (cb: (paths: string[]) => void) => on('open-paths', cb);
/** The window is asked to close; the page answers with `closeWindow` once it has saved. */
export const onCloseRequested = (cb: () => void) => on('close-requested', () => cb());
export const onWindowResized = (cb: (size: { width: number; height: number }) => void) =>
  on('window-resized', cb);
export const onWindowMoved = (cb: (pos: { x: number; y: number }) => void) =>
  on('window-moved', cb);
export const onDragEnter = (cb: (p: DragPayload) => void) => on('drag-enter', cb);
export const onDragOver = (cb: (p: { x: number; y: number }) => void) => on('drag-over', cb);
export const onDragLeave = (cb: () => void) => on('drag-leave', () => cb());
export const onDragDrop = (cb: (p: DragPayload) => void) => on('drag-drop', cb);

// --- local files -----------------------------------------------------------------

/** Address under which the shell serves a local file (thumbnails). */
export function fileAddress(path: string): string {
  return 'orvena-file://localhost' + path.split('/').map(encodeURIComponent).join('/');
}
