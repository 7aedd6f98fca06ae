// The languages a track preference can name, and how files spell them. Tracks are tagged with
// two- or three-letter codes (both ISO 639-2 forms turn up: "fre" and "fra"), and subtitle
// files next to a video carry the same codes or the English name as a token of their name.

/** Codes and file-name words by the language's two-letter code; the code itself comes first. */
const SPELLINGS: Readonly<Record<string, readonly string[]>> = {
  en: ['en', 'eng', 'english'],
  vi: ['vi', 'vie', 'viet', 'vietnamese'],
  fr: ['fr', 'fra', 'fre', 'french'],
  de: ['de', 'deu', 'ger', 'german'],
  es: ['es', 'spa', 'spanish'],
  it: ['it', 'ita', 'italian'],
  pt: ['pt', 'por', 'portuguese'],
  ru: ['ru', 'rus', 'russian'],
  uk: ['uk', 'ukr', 'ukrainian'],
  pl: ['pl', 'pol', 'polish'],
  nl: ['nl', 'nld', 'dut', 'dutch'],
  sv: ['sv', 'swe', 'swedish'],
  tr: ['tr', 'tur', 'turkish'],
  ar: ['ar', 'ara', 'arabic'],
  hi: ['hi', 'hin', 'hindi'],
  th: ['th', 'tha', 'thai'],
  id: ['id', 'ind', 'indonesian'],
  ms: ['ms', 'msa', 'may', 'malay'],
  zh: ['zh', 'zho', 'chi', 'chinese'],
  ja: ['ja', 'jpn', 'japanese'],
  ko: ['ko', 'kor', 'korean'],
};

/** The languages offered for the preferred audio and subtitle language, in the settings' order. */
export const PREFERENCE_LANGUAGES: readonly string[] = Object.keys(SPELLINGS);

/**
 * The two-letter code of a tag of a language in the table ("fre", "fra-CA" and "fr" are
 * "fr"); the tag's primary part, lower-cased, for any other language.
 */
export function languageCode(tag: string): string {
  const primary = tag.trim().toLowerCase().split(/[-_]/)[0];
  for (const [code, spellings] of Object.entries(SPELLINGS)) {
    if (spellings.includes(primary) && primary.length <= 3) return code;
  }
  return primary;
}

/** The tag itself for a language outside the table. */
function spellingsOf(language: string): readonly string[] {
  const code = languageCode(language);
  return SPELLINGS[code] ?? [code];
}

/** The language's codes, words left out: what a track's tag may say. */
function codesOf(language: string): readonly string[] {
  return spellingsOf(language).filter((s) => s.length <= 3);
}

/** Whether a track's language tag ("vi", "vie", "en-US", "fre") names `language` (a two-letter code). */
export function languageMatches(tag: string, language: string): boolean {
  const primary = tag.trim().toLowerCase().split(/[-_]/)[0];
  return primary !== '' && language.trim() !== '' && codesOf(language).includes(primary);
}

const tokenPatterns = new Map<string, RegExp>();

/**
 * Whether a subtitle file's label holds `token` as a token of its own ("forced" in
 * "en.forced.srt", "vie" in "vie.srt", but "viet" not in "Vietsub.srt").
 */
function hasToken(label: string, tokens: readonly string[]): boolean {
  const key = tokens.join('|');
  let re = tokenPatterns.get(key);
  if (!re) {
    re = new RegExp(`(?:^|[._\\- \\[(])(?:${key})(?=[._\\- \\])]|$)`, 'i');
    tokenPatterns.set(key, re);
  }
  return re.test(label);
}

/** Whether a subtitle file's label names `language` by one of its codes or its English name. */
export function labelInLanguage(label: string, language: string): boolean {
  return hasToken(label, spellingsOf(language));
}

/** Whether a subtitle file's label marks it as forced (only the lines the audio leaves foreign). */
export function labelForced(label: string): boolean {
  return hasToken(label, ['forced']);
}

/** The preferred-language settings' value that follows the interface language. */
export const SAME_AS_INTERFACE = 'interface';
/** The preferred subtitle language's value that shows forced tracks only. */
export const FORCED_ONLY = 'forced';

/** Whether a stored preferred audio language is one this page offers. */
export function isAudioLanguageSetting(v: unknown): v is string {
  return v === SAME_AS_INTERFACE || (typeof v === 'string' && PREFERENCE_LANGUAGES.includes(v));
}

/** Whether a stored preferred subtitle language is one this page offers. */
export function isSubLanguageSetting(v: unknown): v is string {
  return v === FORCED_ONLY || isAudioLanguageSetting(v);
}
