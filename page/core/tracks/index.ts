export {
  chooseAudio,
  chooseSub,
  embeddedLabel,
  languageName,
  subChoiceKey,
  trackPreferences,
} from './choice';
export type { LanguageSettings, TrackFacts, TrackPreferences } from './choice';
export {
  FORCED_ONLY,
  PREFERENCE_LANGUAGES,
  SAME_AS_INTERFACE,
  isAudioLanguageSetting,
  isSubLanguageSetting,
  languageCode,
  languageMatches,
} from './languages';
