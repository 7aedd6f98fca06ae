import { appReady } from '../core/shell';

// The host keeps its window hidden until the page says it has something to
// show, so every path out of start-up (first commit, a thrown error, a
// rejected promise) must end in app_ready. Extra calls are harmless.

export function signalReady(): void {
  appReady().catch(() => {});
}

/** Sends app_ready on any uncaught error or unhandled rejection; returns the remover. */
export function installReadyGuards(target: Window = window): () => void {
  const onFailure = () => signalReady();
  target.addEventListener('error', onFailure);
  target.addEventListener('unhandledrejection', onFailure);
  return () => {
    target.removeEventListener('error', onFailure);
    target.removeEventListener('unhandledrejection', onFailure);
  };
}

/**
 * Runs `done` once the first commit can have reached the screen. A hidden web
 * view runs no animation frames, so there the next task after the commit is
 * the best moment there is; a visible one waits two frames.
 */
export function afterFirstPaint(done: () => void): void {
  if (document.visibilityState === 'hidden' || typeof requestAnimationFrame !== 'function') {
    setTimeout(done, 0);
    return;
  }
  requestAnimationFrame(() => requestAnimationFrame(() => done()));
}
