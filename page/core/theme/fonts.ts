export const SYSTEM_STACK = "system-ui, -apple-system, 'Segoe UI', sans-serif";

export type FontGroup = 'system' | 'bundled' | 'windows';

export interface FontChoice {
  id: string;
  label: string;
  group: FontGroup;
  stack: string;
}

const withSystem = (family: string) => `${family}, ${SYSTEM_STACK}`;

/** The typefaces offered by the settings screen, in display order; the first is the fallback. */
export const FONTS: readonly FontChoice[] = [
  { id: 'system', label: 'System UI', group: 'system', stack: SYSTEM_STACK },
  { id: 'roboto', label: 'Roboto', group: 'bundled', stack: withSystem("'Roboto'") },
  { id: 'inter', label: 'Inter', group: 'bundled', stack: withSystem("'Inter Variable'") },
  {
    id: 'open-sans',
    label: 'Open Sans',
    group: 'bundled',
    stack: withSystem("'Open Sans Variable'"),
  },
  {
    id: 'noto-sans',
    label: 'Noto Sans',
    group: 'bundled',
    stack: withSystem("'Noto Sans Variable'"),
  },
  { id: 'nunito', label: 'Nunito', group: 'bundled', stack: withSystem("'Nunito Variable'") },
  {
    id: 'montserrat',
    label: 'Montserrat',
    group: 'bundled',
    stack: withSystem("'Montserrat Variable'"),
  },
  {
    id: 'source-sans',
    label: 'Source Sans 3',
    group: 'bundled',
    stack: withSystem("'Source Sans 3 Variable'"),
  },
  {
    id: 'be-vietnam',
    label: 'Be Vietnam Pro',
    group: 'bundled',
    stack: withSystem("'Be Vietnam Pro'"),
  },
  { id: 'segoe', label: 'Segoe UI', group: 'windows', stack: withSystem("'Segoe UI'") },
  { id: 'arial', label: 'Arial', group: 'windows', stack: 'Arial, Helvetica, sans-serif' },
  { id: 'tahoma', label: 'Tahoma', group: 'windows', stack: 'Tahoma, Verdana, sans-serif' },
  { id: 'verdana', label: 'Verdana', group: 'windows', stack: 'Verdana, Geneva, sans-serif' },
  { id: 'georgia', label: 'Georgia', group: 'windows', stack: "Georgia, 'Times New Roman', serif" },
  {
    id: 'consolas',
    label: 'Consolas',
    group: 'windows',
    stack: "Consolas, 'Courier New', monospace",
  },
];

/** Group order of the settings screen. */
export const FONT_GROUPS: readonly FontGroup[] = ['system', 'bundled', 'windows'];

export function findFont(id: string): FontChoice {
  return FONTS.find((f) => f.id === id) ?? FONTS[0];
}
