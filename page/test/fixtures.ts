// Library entries for tests: name and folder follow from the path, as a scan reports them.
import type { VideoFile } from '../core/document/types';
import type { MediaFacts, MediaStream } from '../core/shell';

export function videoFile(path: string, size = 1): VideoFile {
  const cut = path.lastIndexOf('/');
  return { path, name: path.slice(cut + 1), size, modified: 0, folder: path.slice(0, cut) };
}

/** What the host's prober says of a 10-second Matroska file holding `streams` and nothing else. */
export function mkvFacts(
  streams: Partial<MediaStream>[],
  more: Partial<MediaFacts> = {},
): MediaFacts {
  return {
    duration: 10,
    container: 'matroska',
    containerName: 'Matroska / WebM',
    bitRate: null,
    rotation: 0,
    chapters: [],
    streams: streams as MediaStream[],
    ...more,
  };
}

/** What the host's prober says of a file with these chapters (start, title) and nothing else. */
export function chapterFacts(chapters: [number, string][], duration = 200): MediaFacts {
  return mkvFacts([], {
    duration,
    chapters: chapters.map(([start, title], i) => ({
      start,
      end: chapters[i + 1]?.[0] ?? duration,
      title,
    })),
  });
}
