// What the host's prober knows of a video file: asked once per file and kept for the session,
// so that a video played again, its previews and its track lists share one answer. A failed
// question answers null, and the page then goes by what the engine's element tells it.
import { mediaFacts, type MediaFacts } from '../shell';

/** Files whose answers are kept; the oldest is forgotten first. */
const KEPT = 64;

const asked = new Map<string, Promise<MediaFacts | null>>();
const known = new Map<string, MediaFacts | null>();

const isFacts = (v: unknown): v is MediaFacts =>
  typeof v === 'object' &&
  v !== null &&
  Array.isArray((v as MediaFacts).streams) &&
  Array.isArray((v as MediaFacts).chapters);

/** The facts of `path`, asked of the host the first time. */
export function factsFor(path: string): Promise<MediaFacts | null> {
  const pending = asked.get(path);
  if (pending) return pending;
  const answer = mediaFacts(path).then(
    (v) => (isFacts(v) ? v : null),
    () => null,
  );
  asked.set(path, answer);
  if (asked.size > KEPT) {
    const oldest = asked.keys().next().value as string;
    asked.delete(oldest);
    known.delete(oldest);
  }
  void answer.then((v) => {
    if (asked.get(path) === answer) known.set(path, v);
  });
  return answer;
}

/** The facts of `path` once they have arrived: undefined while asked or never asked. */
export function knownFacts(path: string): MediaFacts | null | undefined {
  return known.get(path);
}

/** Forgets every answer (tests, and a file known to have changed). */
export function forgetFacts(): void {
  asked.clear();
  known.clear();
}
