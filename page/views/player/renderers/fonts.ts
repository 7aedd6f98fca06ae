// The fonts a styled script names, and the host's files for them: the video's attached fonts
// and the families the system has. Imported only by the libass chunk.
import { subtitleFonts } from '../../../core/shell';

/** What the renderer is handed: font addresses to load at start, and families to load on use. */
export interface RendererFonts {
  fonts: string[];
  availableFonts: Record<string, string>;
}

const NONE: RendererFonts = { fonts: [], availableFonts: {} };

/**
 * An answer later than this is not waited for: the lines are drawn with the fallback font
 * rather than not at all (the host looks fonts up beside other work on a loaded machine).
 */
export const FONTS_WAIT_MS = 3000;

/** More than any script needs; a damaged one stops here. */
const MAX_FAMILIES = 256;

/**
 * The families a script names, in first-use order and once each ignoring case: the Fontname of
 * its Style lines (found by the section's Format line) and every `\fn` override. A leading "@"
 * (vertical writing) names the same family.
 */
export function scriptFamilies(script: string): string[] {
  const seen = new Map<string, string>();
  const add = (raw: string) => {
    let name = raw.trim();
    if (name.startsWith('@')) name = name.slice(1).trim();
    const key = name.toLowerCase();
    if (name && !seen.has(key) && seen.size < MAX_FAMILIES) seen.set(key, name);
  };
  let inStyles = false;
  let fontField = 1;
  for (const line of script.split(/\r\n|\r|\n/)) {
    const text = line.trim();
    if (text.startsWith('[')) {
      inStyles = /^\[v4\+? styles\]$/i.test(text);
      fontField = 1;
    } else if (inStyles && /^format\s*:/i.test(text)) {
      const fields = text.slice(text.indexOf(':') + 1).split(',');
      const at = fields.findIndex((f) => f.trim().toLowerCase() === 'fontname');
      if (at >= 0) fontField = at;
    } else if (inStyles && /^style\s*:/i.test(text)) {
      const value = text.slice(text.indexOf(':') + 1).split(',')[fontField];
      if (value !== undefined) add(value);
    }
  }
  for (const m of script.matchAll(/\\fn([^\\}]*?)[\\}]/g)) add(m[1]);
  return [...seen.values()];
}

/**
 * The renderer's fonts for `script` over `video` (null: no video), with addresses made whole
 * against the page's own origin. Anything the host cannot answer leaves the fallback font alone.
 */
export async function rendererFonts(script: string, video: string | null): Promise<RendererFonts> {
  const families = scriptFamilies(script);
  if (!families.length && !video) return NONE;
  try {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const late = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new Error('no answer in time')), FONTS_WAIT_MS);
    });
    const answer = await Promise.race([subtitleFonts(video ?? '', families), late]).finally(() =>
      clearTimeout(timer),
    );
    const whole = (address: string) => new URL(address, document.baseURI).href;
    const fonts = Array.isArray(answer?.fonts) ? answer.fonts.map(whole) : [];
    const availableFonts: Record<string, string> = {};
    for (const [family, address] of Object.entries(answer?.available ?? {})) {
      availableFonts[family.toLowerCase()] = whole(address);
    }
    return { fonts, availableFonts };
  } catch (e) {
    console.warn('subtitle fonts unavailable, drawing with the fallback font', e);
    return NONE;
  }
}
