import type { StoreState } from './slice';

type PerVideoField =
  | 'position'
  | 'duration'
  | 'error'
  | 'loading'
  | 'buffering'
  | 'videoSize'
  | 'facts'
  | 'subTracks'
  | 'subIndex'
  | 'subCues'
  | 'subScript'
  | 'subDelay'
  | 'sub2Index'
  | 'sub2Cues'
  | 'subScale'
  | 'syncLine'
  | 'syncMarks'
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
    facts: null,
    subTracks: [],
    subIndex: -1,
    subCues: [],
    subScript: null,
    subDelay: 0,
    sub2Index: -1,
    sub2Cues: [],
    subScale: 1,
    syncLine: null,
    syncMarks: [],
    audioTracks: [],
    audioIndex: -1,
    loopA: null,
    loopB: null,
    held: false,
  };
}
