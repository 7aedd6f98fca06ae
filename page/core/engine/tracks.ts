// What the element says about the tracks inside the file, read as plain records.

/** An audio or text track the file itself carries. */
export interface EmbeddedTrack {
  /** Position in the element's audio or text track list. */
  index: number;
  /** Language tag as the engine reports it ("en", "vi", "" when unknown). */
  language: string;
  /** The container's title for the track, "" when it has none. */
  label: string;
  /** Audio: whether the track is the one heard. Text: whether its cues are being read. */
  enabled: boolean;
}

/** A timed text read from an embedded text track; times in seconds. */
export interface EmbeddedCue {
  start: number;
  end: number;
  text: string;
}

// WebKitGTK 2.50 hands the container's UTF-8 track titles to the page as if each
// byte were a Latin-1 character ("Lồng tiếng" arrives as "LÃ¡Â»..."). Undo that
// when the characters, taken as bytes, are valid UTF-8; a title that really is
// Latin-1 is not valid UTF-8 and stays as it is. Delete once the engine passes
// titles through unchanged.
export function repairTrackLabel(label: string): string {
  let high = false;
  for (let i = 0; i < label.length; i++) {
    const c = label.charCodeAt(i);
    if (c > 0xff) return label;
    if (c >= 0x80) high = true;
  }
  if (!high) return label;
  const bytes = Uint8Array.from(label, (ch) => ch.charCodeAt(0));
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return label;
  }
}
