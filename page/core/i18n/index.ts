import { useSyncExternalStore } from 'react';
import { en } from './en';
import { vi } from './vi';

export const messages = { en, vi } as const;

export type Lang = keyof typeof messages;
export type MessageKey = keyof typeof en;
/** The `language` setting: a language code, or "auto" to follow the web view. */
export type LanguageSetting = Lang | 'auto';
export type MessageValues = Readonly<Record<string, string | number>>;
export type Translate = (key: MessageKey, values?: MessageValues) => string;

/** Names shown for the choice of language; never translated. */
export const languageNames: Readonly<Record<Lang, string>> = { en: 'English', vi: 'Tiếng Việt' };

const hasOwn = (table: object, key: string) => Object.prototype.hasOwnProperty.call(table, key);

function webViewLanguage(): string {
  return typeof navigator === 'undefined' ? '' : (navigator.language ?? '');
}

/**
 * "en" and "vi" stand for themselves; "auto" follows the web view's reported
 * language. A stored value that is neither (a hand-edited or future document)
 * is treated as "auto" rather than forcing English on a Vietnamese desktop.
 */
export function resolveLanguage(setting: string | null | undefined): Lang {
  if (setting === 'en' || setting === 'vi') return setting;
  return webViewLanguage().toLowerCase().startsWith('vi') ? 'vi' : 'en';
}

// One page-wide value. The store keeps it in step with `settings.language`
// through applyLanguage, so this module never has to import the store.
let current: Lang = resolveLanguage('auto');
const listeners = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function currentLanguage(): Lang {
  return current;
}

/** Resolves the setting, makes it the current language and labels the document with it. */
export function applyLanguage(setting: string | null | undefined): Lang {
  const next = resolveLanguage(setting);
  if (typeof document !== 'undefined') document.documentElement.lang = next;
  if (next !== current) {
    current = next;
    listeners.forEach((listener) => listener());
  }
  return next;
}

// Single pass, so a value that happens to contain "{time}" is inserted as it
// is and never substituted again.
const PLACEHOLDER = /\{([^{}]+)\}/g;

/**
 * The text of `key` in `lang` (default: the current language), falling back to
 * English and then to the key itself. Placeholders without a value stay as
 * they are; values are written with the default number formatting (1.5, not 1,5).
 */
export function t(key: MessageKey, values?: MessageValues, lang: Lang = current): string {
  const table: Readonly<Record<string, string>> = messages[lang] ?? en;
  let text: string;
  if (hasOwn(table, key)) text = table[key];
  else if (hasOwn(en, key)) text = en[key];
  else text = key;
  if (!values) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    hasOwn(values, name) ? String(values[name]) : whole,
  );
}

// One function object per language for the lifetime of the page, so views
// that depend on it re-render exactly when the language changes.
const bound: Readonly<Record<Lang, Translate>> = {
  en: (key, values) => t(key, values, 'en'),
  vi: (key, values) => t(key, values, 'vi'),
};

/** The resolved current language; re-renders the caller when it changes. */
export function useLang(): Lang {
  return useSyncExternalStore(subscribe, currentLanguage, currentLanguage);
}

/** The translator bound to the current language; the same function until the language changes. */
export function useT(): Translate {
  return bound[useLang()];
}
