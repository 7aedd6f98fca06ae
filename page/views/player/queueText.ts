import type { VideoFile } from '../../core/store';
import { searchFold } from '../../core/text';

export interface QueueEntry {
  file: VideoFile;
  /** Position in the queue, kept when the list is filtered. */
  index: number;
}

/** The queue entries whose name contains the query, accents and case aside. */
export function filterQueue(queue: readonly VideoFile[], query: string): QueueEntry[] {
  const q = searchFold(query.trim());
  const all = queue.map((file, index) => ({ file, index }));
  return q ? all.filter((e) => searchFold(e.file.name).includes(q)) : all;
}
