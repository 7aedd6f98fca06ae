import type { VideoFile } from '../document/types';
import type { SyncMark } from './sync';

export interface SubtitleTrack {
  id: string;
  label: string;
  /** The subtitle file; "" for a track inside the video file. */
  path: string;
  /** Position of a track inside the video file in the element's text tracks. */
  embedded?: number;
  /** Language tag of a track inside the video file, as the engine reports it. */
  language?: string;
  /**
   * The container's stream index of a track inside the video file that the host reads in
   * full; without it the engine's own text track is followed.
   */
  stream?: number;
  /** A track of the video marked as forced: only the lines the audio leaves foreign. */
  forced?: boolean;
  /**
   * The stream's codec as the prober names it ("ass", "subrip", "mov_text"...). The host hands
   * every text stream over as an ASS script; only one that was ASS or SSA in the file is styled.
   */
  codec?: string;
}

export interface Cue {
  start: number;
  end: number;
  text: string;
}

export interface SubtitleSlice {
  subTracks: SubtitleTrack[];
  /** Position of the selected track in `subTracks`, -1 when subtitles are off. */
  subIndex: number;
  /** Cues of the selected track, sorted by start. */
  subCues: Cue[];
  /**
   * The whole script of the selected track when it is ASS or SSA read by the host (a file or a
   * stream of the video), for the styled renderer; null otherwise.
   */
  subScript: string | null;
  /** Position of the secondary line's track in `subTracks`, -1 when it is off; never `subIndex`. */
  sub2Index: number;
  /** Cues of the secondary track, sorted by start; they follow the primary delay and rate. */
  sub2Cues: Cue[];
  /** Milliseconds, clamped to ±30 s. */
  subDelay: number;
  /** Factor on the cue times before the delay; sync by ear sets it for a file timed at another frame rate. */
  subScale: number;
  /** The line the user is about to mark by ear, null when not syncing. */
  syncLine: Cue | null;
  /** The marks made for the current video, oldest first. */
  syncMarks: SyncMark[];

  /**
   * Finds the subtitle files next to a queue entry that has just started and,
   * with automatic subtitles on, selects one. Started by `playIndex` after the
   * per-video reset and not awaited; an answer for an entry that is no longer
   * current is dropped.
   */
  discoverSubs: (video: VideoFile) => Promise<void>;
  /**
   * Adds the video's own subtitle tracks (known once its metadata loaded) after
   * the files found next to it, and makes the automatic or remembered choice again.
   * Tracks already listed stay as they are, so the whole list may be offered again.
   */
  addEmbeddedSubs: (tracks: SubtitleTrack[]) => void;
  /** Makes the automatic or remembered choice again (the audio heard changed), unless the user chose. */
  rechooseSubs: () => void;
  selectSub: (index: number) => Promise<void>;
  /** Shows a second track at once (or none, -1) and remembers it with the primary choice. */
  selectSub2: (index: number) => Promise<void>;
  cycleSub2: () => void;
  cycleSub: () => void;
  toggleSub: () => void;
  loadSubFile: (path?: string) => Promise<void>;
  setSubDelay: (ms: number) => void;
  /** Delay 0, rate 1 and no marks, remembered for the video. */
  resetSubTiming: () => void;
  /** Waits for the user to hear `cue` (one of the primary track's cues). */
  startSync: (cue: Cue) => void;
  /**
   * The line is being spoken now: keeps the mark and sets the delay (and, with
   * a second mark far enough away, the rate) so that the line starts now.
   */
  markSync: () => void;
  cancelSync: () => void;
}
