import type { StoreState } from './slice';

type PerVideoField =
  | 'position'
  | 'duration'
  | 'error'
  | 'loading'
  | 'buffering'
  | 'videoSize'
  | 'subTracks'
  | 'subIndex'
  | 'subCues'
  | 'subDelay'
  | 'audioTracks'
  | 'audioIndex'
  | 'loopA'
  | 'loopB'
  | 'held';

/**
 * Fields set together whenever a video is selected or the player closes: the
 * subtitle delay and the A-B loop never carry over to another video, while
 * adjustments, boost, night mode and rate do.
 */
export function perVideoReset(): Pick<StoreState, PerVideoField> {
  return {
    position: 0,
    duration: 0,
    error: null,
    loading: true,
    buffering: false,
    videoSize: null,
    subTracks: [],
    subIndex: -1,
    subCues: [],
    subDelay: 0,
    audioTracks: [],
    audioIndex: -1,
    loopA: null,
    loopB: null,
    held: false,
  };
}
