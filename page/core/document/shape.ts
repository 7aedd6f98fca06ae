// The shape every entry of a loaded document must have. A document is written
// by this page, but it lives on disk for years: an older or damaged one must
// cost the entries that are wrong, never the whole history, and never a crash
// later when an action trusts a field. Wrong entries are dropped and logged.
import { isAudioLanguageSetting, isSubLanguageSetting } from '../tracks/languages';
import { DEFAULT_SUB, defaultSettings } from './defaults';
import type { ProgressEntry, RecentEntry, Settings, ThumbEntry, VideoFile } from './types';

type Fields = Record<string, unknown>;

export function isRecord(v: unknown): v is Fields {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const isString = (v: unknown): v is string => typeof v === 'string';

function dropped(field: string, value: unknown): void {
  console.warn(`state.json: dropped a damaged entry of ${field}`, value);
}

/** The entry kept as it is when it has the shape, else null. */
type Clean<T> = (v: unknown) => T | null;

const shaped =
  <T>(check: (v: Fields) => boolean): Clean<T> =>
  (v) =>
    isRecord(v) && check(v) ? (v as T) : null;

export const cleanRecent = shaped<RecentEntry>(
  (r) =>
    isString(r.path) &&
    isString(r.name) &&
    isNumber(r.size) &&
    isNumber(r.at) &&
    isNumber(r.dur) &&
    (r.thumb === undefined || isString(r.thumb)),
);

/** A remembered track choice: an audio position and a subtitle key, each optional. */
function isTrackChoice(v: unknown): boolean {
  if (!isRecord(v)) return false;
  const audioOk = v.audio === undefined || (Number.isInteger(v.audio) && (v.audio as number) >= 0);
  const optional = (value: unknown, ok: (x: unknown) => boolean) =>
    value === undefined || ok(value);
  return (
    audioOk &&
    optional(v.sub, isString) &&
    optional(v.sub2, isString) &&
    optional(v.delay, isNumber) &&
    optional(v.scale, (x) => isNumber(x) && x > 0)
  );
}

/** An entry with a damaged track choice keeps its position and loses only the choice. */
export const cleanProgress: Clean<ProgressEntry> = (v) => {
  if (!isRecord(v) || !isNumber(v.pos) || !isNumber(v.dur) || !isNumber(v.at)) return null;
  if (v.tracks === undefined || isTrackChoice(v.tracks)) return v as unknown as ProgressEntry;
  dropped('a track choice', v.tracks);
  const rest: Fields = { ...v };
  delete rest.tracks;
  return rest as unknown as ProgressEntry;
};

export const cleanVideoFile = shaped<VideoFile>(
  (f) =>
    isString(f.path) &&
    isString(f.name) &&
    isNumber(f.size) &&
    isNumber(f.modified) &&
    isString(f.folder),
);

export const cleanThumb = shaped<ThumbEntry>(
  (t) => isString(t.thumb) && isNumber(t.dur) && isString(t.sig),
);

/** A bookmark list keeps its whole seconds; anything else in it goes. */
export const cleanBookmarks: Clean<number[]> = (v) => {
  if (!Array.isArray(v)) return null;
  const kept = v.filter(isNumber);
  if (kept.length !== v.length) dropped('a bookmark list', v);
  return kept;
};

/** A persisted array; absent or null is empty without a word. */
export function listOf<T>(field: string, value: unknown, clean: Clean<T>): T[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) {
    dropped(field, value);
    return [];
  }
  const out: T[] = [];
  for (const entry of value) {
    const kept = clean(entry);
    if (kept === null) dropped(field, entry);
    else out.push(kept);
  }
  return out;
}

/** A persisted map from path key to entry; absent or null is empty without a word. */
export function mapOf<T>(field: string, value: unknown, clean: Clean<T>): Record<string, T> {
  if (value === undefined || value === null) return {};
  if (!isRecord(value)) {
    dropped(field, value);
    return {};
  }
  const out: [string, T][] = [];
  for (const [key, entry] of Object.entries(value)) {
    const kept = clean(entry);
    if (kept === null) dropped(field, { [key]: entry });
    else out.push([key, kept]);
  }
  // fromEntries defines each key as data, so a key such as "__proto__" stays a key.
  return Object.fromEntries(out);
}

// Defined as data, so a stored key such as "__proto__" stays a key.
function put(target: Fields, key: string, value: unknown): void {
  Object.defineProperty(target, key, {
    value,
    enumerable: true,
    writable: true,
    configurable: true,
  });
}

/** Same kind as the default: a finite number, a string, a boolean, or a list. */
function sameKind(value: unknown, like: unknown): boolean {
  if (Array.isArray(like)) return Array.isArray(value);
  if (typeof like === 'number') return isNumber(value);
  return typeof value === typeof like;
}

/**
 * The defaults overlaid with the stored settings (inside `sub` as well). A known
 * key holding the wrong kind of value gets its default back; keys this page
 * does not know are kept for whichever version wrote them.
 */
export function cleanSettings(stored: unknown): Settings {
  const defaults = defaultSettings() as unknown as Fields;
  if (stored !== undefined && stored !== null && !isRecord(stored)) dropped('settings', stored);
  const given = isRecord(stored) ? stored : {};
  const out: Fields = { ...defaults };
  for (const [key, value] of Object.entries(given)) {
    if (key === 'sub') continue;
    if (key in defaults && !sameKind(value, defaults[key])) dropped(`settings.${key}`, value);
    else put(out, key, value);
  }
  // Languages the page no longer offers (or never did) go back to following the interface.
  for (const [key, offered] of [
    ['audioLanguage', isAudioLanguageSetting],
    ['subLanguage', isSubLanguageSetting],
  ] as const) {
    if (!offered(out[key])) {
      dropped(`settings.${key}`, out[key]);
      out[key] = defaults[key];
    }
  }
  // The one list among the settings: folder paths.
  out.libraryFolders = listOf('settings.libraryFolders', out.libraryFolders, (v) =>
    isString(v) ? v : null,
  );
  const sub: Fields = { ...DEFAULT_SUB };
  if (given.sub !== undefined && given.sub !== null && !isRecord(given.sub)) {
    dropped('settings.sub', given.sub);
  }
  for (const [key, value] of Object.entries(isRecord(given.sub) ? given.sub : {})) {
    if (key in DEFAULT_SUB && !sameKind(value, (DEFAULT_SUB as Fields)[key])) {
      dropped(`settings.sub.${key}`, value);
    } else {
      put(sub, key, value);
    }
  }
  out.sub = sub;
  return out as unknown as Settings;
}
