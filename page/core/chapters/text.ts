import type { Translate } from '../i18n';
import type { MediaChapter } from '../shell';

/** The chapter's own title, or "Chapter 3" (its place, from 1) when it has none worth showing. */
export function chapterLabel(chapter: MediaChapter, index: number, translate: Translate): string {
  const title = typeof chapter.title === 'string' ? chapter.title.trim() : '';
  return title || translate('chapterN', { n: index + 1 });
}
