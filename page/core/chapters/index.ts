export {
  NEAR_S,
  RESTART_AFTER_S,
  chapterAt,
  markedChapters,
  nextChapterStart,
  previousChapterStart,
  usableChapters,
} from './lookup';
export { chapterLabel } from './text';
export { chapterTarget, chaptersOf, currentChapter, playbackTime, stepChapter } from './jump';
