import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { en } from './en';
import {
  applyLanguage,
  currentLanguage,
  messages,
  resolveLanguage,
  t,
  useLang,
  useT,
  type MessageKey,
} from './index';
import { vi as viTable } from './vi';

// The English table is the reference: every other language follows its keys and order.
const KEYS = Object.keys(en) as MessageKey[];

function reportedLanguage(tag: string | undefined) {
  vi.spyOn(navigator, 'language', 'get').mockReturnValue(tag as string);
}

afterEach(() => {
  vi.restoreAllMocks();
  applyLanguage('en');
});

describe('tables', () => {
  it('hold the same keys in the same order', () => {
    expect(Object.keys(viTable)).toEqual(KEYS);
    expect(Object.keys(messages)).toEqual(['en', 'vi']);
  });

  it('give every key a non-empty text with the same placeholders in both languages', () => {
    const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();
    for (const key of KEYS) {
      expect(en[key].trim(), key).not.toBe('');
      expect(viTable[key].trim(), key).not.toBe('');
      expect(placeholders(viTable[key]), key).toEqual(placeholders(en[key]));
    }
  });

  it('use the typography the texts rely on', () => {
    for (const [lang, table] of Object.entries(messages)) {
      for (const [key, text] of Object.entries(table)) {
        expect(text, `${lang}.${key}`).not.toContain('...');
        expect(text, `${lang}.${key}`).not.toContain("'");
      }
    }
    expect(en.cannotPlay).toBe('This video can’t be played');
    expect(en.subDelayDec).toContain('−');
    expect(en.loading).toBe('Loading…');
    expect(en.openFiles).toBe('Open video…');
    // Vietnamese writes decimals with a comma.
    expect(viTable.subDelayDec).toBe('Giảm độ trễ phụ đề 0,1 giây');
    for (const [key, text] of Object.entries(viTable)) expect(text, key).not.toMatch(/\d\.\d/);
  });

  it('share the untranslated rows and keep the product name', () => {
    expect(viTable.ok).toBe(en.ok);
    expect(viTable.fontPreview).toBe(en.fontPreview);
    expect(en.subPreview).toBe('Subtitle preview — Xin chào!');
    expect(viTable.subPreview).toBe('Xem trước phụ đề — Hello!');
    for (const key of ['screenshotSaved', 'libraryEmptyDesc'] as const) {
      expect(en[key]).toContain('Orvena');
      expect(viTable[key]).toContain('Orvena');
    }
  });
});

describe('resolveLanguage', () => {
  it.each([
    ['vi-VN', 'vi'],
    ['vi', 'vi'],
    ['VI-vn', 'vi'],
    ['en-US', 'en'],
    ['fr', 'en'],
    ['', 'en'],
    [undefined, 'en'],
  ])('"auto" with the web view reporting %j gives %s', (tag, lang) => {
    reportedLanguage(tag);
    expect(resolveLanguage('auto')).toBe(lang);
  });

  it('keeps an explicit choice whatever the web view reports', () => {
    reportedLanguage('vi-VN');
    expect(resolveLanguage('en')).toBe('en');
    reportedLanguage('en-US');
    expect(resolveLanguage('vi')).toBe('vi');
  });

  it('treats an unknown stored value like "auto"', () => {
    reportedLanguage('vi-VN');
    expect(resolveLanguage('de')).toBe('vi');
    expect(resolveLanguage(null)).toBe('vi');
    reportedLanguage('en-GB');
    expect(resolveLanguage('')).toBe('en');
  });
});

describe('t', () => {
  it('fills placeholders at their place in each language', () => {
    expect(t('libAdded', { n: 3 }, 'en')).toBe('3 added');
    expect(t('libAdded', { n: 3 }, 'vi')).toBe('thêm 3');
    expect(t('resumedAt', { time: '1:02:03' }, 'en')).toBe('Resumed at 1:02:03');
    expect(t('sleepRemaining', { time: '4:05' }, 'vi')).toBe('Còn 4:05 nữa sẽ dừng phát');
    expect(t('boostN', { n: 150 }, 'vi')).toBe('Khuếch đại âm lượng 150%');
  });

  it('writes numbers with the default formatting in both languages', () => {
    expect(t('nSeconds', { n: 1.5 }, 'vi')).toBe('1.5 giây');
    expect(t('nMinutes', { n: 0 }, 'en')).toBe('0 min');
  });

  it('leaves placeholders without a value and ignores values without a placeholder', () => {
    expect(t('resumedAt', undefined, 'en')).toBe('Resumed at {time}');
    expect(t('resumedAt', { n: 4 }, 'en')).toBe('Resumed at {time}');
    expect(t('historyCleared', { n: 4 }, 'en')).toBe('History cleared');
  });

  it('replaces a placeholder at every place it occurs', () => {
    expect(t('{n} of {n}' as MessageKey, { n: 2 })).toBe('2 of 2');
  });

  it('inserts values literally and never substitutes inside them', () => {
    expect(t('resumedAt', { time: '$& {time}' }, 'en')).toBe('Resumed at $& {time}');
    expect(t('{n}/{time}' as MessageKey, { n: '{time}', time: 'x' })).toBe('{time}/x');
  });

  it('falls back to English, then to the key itself', () => {
    expect(t('noSuchKey' as MessageKey, undefined, 'vi')).toBe('noSuchKey');
    expect(t('constructor' as MessageKey)).toBe('constructor');
    expect(t('toString' as MessageKey, undefined, 'vi')).toBe('toString');
    const table = viTable as Record<string, string>;
    const saved = table.libAdded;
    delete table.libAdded;
    try {
      expect(t('libAdded', { n: 3 }, 'vi')).toBe('3 added');
    } finally {
      table.libAdded = saved;
    }
  });

  it('uses the current language by default', () => {
    expect(t('cannotPlay')).toBe('This video can’t be played');
    applyLanguage('vi');
    expect(t('cannotPlay')).toBe('Không thể phát video này');
    expect(t('cannotPlay', undefined, 'en')).toBe('This video can’t be played');
  });
});

describe('applyLanguage', () => {
  it('resolves the setting, switches the page and labels the document', () => {
    reportedLanguage('vi-VN');
    expect(applyLanguage('auto')).toBe('vi');
    expect(currentLanguage()).toBe('vi');
    expect(document.documentElement.lang).toBe('vi');
    expect(applyLanguage('en')).toBe('en');
    expect(currentLanguage()).toBe('en');
    expect(document.documentElement.lang).toBe('en');
  });
});

describe('hooks', () => {
  it('give a translator that changes exactly when the language does', () => {
    let renders = 0;
    const { result, rerender } = renderHook(() => {
      renders += 1;
      return { t: useT(), lang: useLang() };
    });
    const english = result.current.t;
    expect(result.current.lang).toBe('en');
    expect(english('libAdded', { n: 3 })).toBe('3 added');

    rerender();
    expect(result.current.t).toBe(english);

    act(() => void applyLanguage('vi'));
    expect(result.current.lang).toBe('vi');
    expect(result.current.t).not.toBe(english);
    expect(result.current.t('libAdded', { n: 3 })).toBe('thêm 3');
    const vietnamese = result.current.t;

    // The same language again, also reached through "auto", is no change at all.
    reportedLanguage('vi-VN');
    const before = renders;
    act(() => void applyLanguage('auto'));
    expect(renders).toBe(before);
    expect(result.current.t).toBe(vietnamese);

    act(() => void applyLanguage('en'));
    expect(result.current.t).toBe(english);
  });
});
