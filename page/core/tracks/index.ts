export { chooseAudio, chooseSub, embeddedLabel, languageName, subChoiceKey } from './choice';
export type { TrackFacts } from './choice';
