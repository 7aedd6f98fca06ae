import type { MessageKey } from '../../core/i18n';
import type { IconName } from '../controls';

export type SectionId =
  'appearance' | 'playback' | 'library' | 'subtitles' | 'window' | 'data' | 'about';

export interface Section {
  id: SectionId;
  icon: IconName;
  title: MessageKey;
  desc: MessageKey;
}

/** The rail, top to bottom. */
export const SECTIONS: readonly Section[] = [
  { id: 'appearance', icon: 'palette', title: 'appearance', desc: 'appearanceDesc' },
  { id: 'playback', icon: 'play_circle', title: 'playback', desc: 'playbackDesc' },
  { id: 'library', icon: 'video_library', title: 'library', desc: 'libraryDesc' },
  { id: 'subtitles', icon: 'closed_caption', title: 'subtitles', desc: 'subtitlesDesc' },
  { id: 'window', icon: 'desktop_windows', title: 'window', desc: 'windowDesc' },
  { id: 'data', icon: 'database', title: 'data', desc: 'dataDesc' },
  { id: 'about', icon: 'info', title: 'about', desc: 'aboutDesc' },
];
