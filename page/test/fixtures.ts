// Library entries for tests: name and folder follow from the path, as a scan reports them.
import type { VideoFile } from '../core/document/types';

export function videoFile(path: string, size = 1): VideoFile {
  const cut = path.lastIndexOf('/');
  return { path, name: path.slice(cut + 1), size, modified: 0, folder: path.slice(0, cut) };
}
