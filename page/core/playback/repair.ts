// A file the engine refuses at once may only be damaged: the host's demuxer reads past damage
// the engine's cannot, and a clean copy of its packets then plays. The copy only stands in as
// the element's source; the queue, the title, the history, resume and bookmarks keep the file
// the user opened.
import { factsFor, knownFacts } from '../facts/facts';
import type { MessageKey } from '../i18n';
import { mediaUrl } from '../engine/mediaUrl';
import { repairMedia, type MediaFacts } from '../shell';

/** The refusals a clean copy can get past: the container (4) or the pictures (3) unreadable. */
const REPAIRABLE: ReadonlySet<MessageKey> = new Set<MessageKey>(['errFormat', 'errDecode']);

/** Whether a refusal of a file with these facts is worth a repair: only a video is repaired. */
export function worthRepair(error: MessageKey, facts: MediaFacts | null | undefined): boolean {
  return REPAIRABLE.has(error) && !!facts?.streams.some((s) => s.kind === 'video');
}

export interface RepairDeps {
  facts: (path: string) => Promise<MediaFacts | null>;
  /** The facts once they have arrived; undefined while they are asked. */
  known: (path: string) => MediaFacts | null | undefined;
  /** The repaired copy's path. */
  repair: (path: string) => Promise<unknown>;
  /** The address the element loads for a path, or null. */
  url: (path: string) => Promise<string | null>;
}

const defaults: RepairDeps = {
  facts: factsFor,
  known: knownFacts,
  repair: repairMedia,
  url: mediaUrl,
};

export interface Repairs {
  /**
   * The address of a repaired copy to load instead of the source `key` (one start of one
   * entry) refused with `error`, or null when the error is to be shown: the file is not worth
   * it, its repair failed, or this start has had its one try already. Null at once, not a
   * promise, when that is plain before anything is asked, so the panel shows without a wait.
   */
  attempt(key: string, path: string, error: MessageKey): Promise<string | null> | null;
}

export function createRepairs(deps: RepairDeps = defaults): Repairs {
  // One question to the host per file for the page's life: a file started again is refused
  // again and goes straight to its copy.
  const copies = new Map<string, Promise<string | null>>();
  const tried = new Set<string>();
  const copyOf = (path: string) => {
    let copy = copies.get(path);
    if (!copy) {
      copy = deps.repair(path).then(
        (p) => (typeof p === 'string' && p !== '' ? deps.url(p) : null),
        () => null,
      );
      copies.set(path, copy);
    }
    return copy;
  };
  return {
    attempt: (key, path, error) => {
      const known = deps.known(path);
      if (!REPAIRABLE.has(error) || tried.has(key)) return null;
      if (known !== undefined && !worthRepair(error, known)) return null;
      tried.add(key);
      return deps.facts(path).then(
        (facts) => (worthRepair(error, facts) ? copyOf(path) : null),
        () => null,
      );
    },
  };
}
