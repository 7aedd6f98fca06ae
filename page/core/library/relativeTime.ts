// "5 minutes ago", "yesterday": how long ago a recent was opened.

const MINUTE = 60;
const HOUR = 3600;
const DAY = 86_400;

const formats = new Map<string, Intl.RelativeTimeFormat>();

function format(lang: string): Intl.RelativeTimeFormat {
  let f = formats.get(lang);
  if (!f) {
    f = new Intl.RelativeTimeFormat(lang, { numeric: 'auto' });
    formats.set(lang, f);
  }
  return f;
}

/**
 * The relative text of time `at` (ms) seen from `now`, in `lang`. Under a
 * minute either way it is `justNow`; then minutes, hours, days, and 30-day months.
 */
export function relativeTime(at: number, now: number, lang: string, justNow: string): string {
  const s = Math.round((at - now) / 1000);
  const abs = Math.abs(s);
  if (!Number.isFinite(s) || abs < MINUTE) return justNow;
  const f = format(lang);
  if (abs < HOUR) return f.format(Math.round(s / MINUTE), 'minute');
  if (abs < DAY) return f.format(Math.round(s / HOUR), 'hour');
  if (abs < 30 * DAY) return f.format(Math.round(s / DAY), 'day');
  return f.format(Math.round(s / (30 * DAY)), 'month');
}
