// While a new source loads, the web process's main thread also carries the media data from the
// network to the engine's pipeline, so every layout and React commit in that window delays the
// first picture. Page work that only fills in lists and panels (found subtitles, the prober's
// facts, the library's quiet refresh) waits for the first frame, or a short limit.

/** Work held for longer than this runs anyway: a source that never loads holds nothing. */
export const FIRST_FRAME_LIMIT_MS = 1500;

let held: (() => void)[] | null = null;
let timer: ReturnType<typeof setTimeout> | null = null;
let load = 0;

function release(): void {
  const fns = held;
  held = null;
  if (timer !== null) clearTimeout(timer);
  timer = null;
  for (const fn of fns ?? []) fn();
}

/** Holds waiting work until `el`, just given a source, has its first frame (or fails). */
export function holdUntilFirstFrame(el: HTMLVideoElement): void {
  release();
  held = [];
  const mine = ++load;
  const done = () => {
    if (mine === load) release();
  };
  for (const type of ['loadeddata', 'error', 'emptied', 'abort']) {
    el.addEventListener(type, done, { once: true });
  }
  timer = setTimeout(done, FIRST_FRAME_LIMIT_MS);
}

/** Resolves once no new source is waiting for its first frame. */
export function firstFrame(): Promise<void> {
  const waiting = held;
  if (!waiting) return Promise.resolve();
  return new Promise((resolve) => waiting.push(resolve));
}

/** For tests: nothing is held any more. */
export function resetFirstFrame(): void {
  load++;
  release();
}
