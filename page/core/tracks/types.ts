/** One of the video file's own audio tracks, as the menus list it. */
export interface AudioTrack {
  /** Position in the element's audio track list. */
  index: number;
  label: string;
  language: string;
}

/** The tracks the user chose for a video, kept with its resume position. */
export interface TrackChoice {
  /** Position of the audio track in the file. */
  audio?: number;
  /** The subtitle file's path, "#" and a position for a track inside the video, "" for off. */
  sub?: string;
  /** The secondary subtitle line, remembered as `sub` is. */
  sub2?: string;
  /** The subtitle delay in milliseconds, shared by both lines. */
  delay?: number;
  /** The factor on the cue times that sync by ear found (a file for another frame rate). */
  scale?: number;
}

export interface AudioSlice {
  /** The video's own audio tracks; listed only when there are two or more. */
  audioTracks: AudioTrack[];
  /** Position of the track heard in `audioTracks`, -1 before metadata. */
  audioIndex: number;

  /** Switches to another audio track at once and remembers the choice. */
  selectAudio: (index: number) => void;
  /**
   * Takes in the tracks of the file whose metadata just loaded: lists them,
   * restores a remembered choice or makes the automatic one.
   */
  embeddedTracksLoaded: () => void;
}
