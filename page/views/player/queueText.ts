import type { VideoFile } from '../../core/store';

/** Accent-, case- and "đ"-blind form of a text for searching. */
export function searchFold(text: string): string {
  return text
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/đ/g, 'd')
    .replace(/Đ/g, 'D')
    .toLowerCase();
}

/** Bytes as "512 KB", "3.4 MB" or "1.25 GB"; the decimal point is always ".". */
export function sizeText(bytes: number): string {
  if (bytes < 1_048_576) return `${Math.round(bytes / 1024)} KB`;
  if (bytes < 1_073_741_824) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${(bytes / 1_073_741_824).toFixed(2)} GB`;
}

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
