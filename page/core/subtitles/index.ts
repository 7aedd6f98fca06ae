export {
  parseAss,
  parseAssTime,
  parseSrtTime,
  parseSrtVtt,
  parseSubtitles,
  sortByStart,
} from './parse';
export { LOOKBACK, activeCues, sameCues } from './lookup';
export { cuesAround, fileTime, shownTime, syncTiming, type SubTiming, type SyncMark } from './sync';
export { splitStyle, type StyledRun } from './style';
export {
  SUBTITLE_EXTENSIONS,
  delaySeconds,
  extensionOf,
  fallbackEncoding,
  isAssFormat,
  isSubtitlePath,
  trackForced,
  trackInLanguage,
  nameWithoutExtension,
  preferredTrack,
  trackLabel,
} from './tracks';
