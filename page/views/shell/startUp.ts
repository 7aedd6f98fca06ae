import { keepSession, keptSession, takeCrashMark } from '../../core/queue/session';
import { getLaunchArgs } from '../../core/shell';
import { useStore } from '../../core/store';
import { mark } from '../../core/trace';

// Launch arguments belong to this page load only; a remount must not replay them.
let started = false;

/** Loads the document, then opens the launch paths and refreshes the library quietly. */
export async function startUp(): Promise<void> {
  if (started) return;
  started = true;
  const store = useStore.getState;
  const crashed = takeCrashMark();
  // The answer does not depend on the document, so it is asked for while the document loads.
  const launchArgs = crashed ? Promise.resolve([]) : getLaunchArgs();
  launchArgs.catch(() => {});
  await store().init();
  mark('state loaded');
  if (crashed) {
    // The launch's paths were opened by the page that crashed; what it was playing is held.
    const kept = keptSession();
    if (kept) store().holdAfterCrash(kept.queue, kept.index);
  }
  useStore.subscribe((s, prev) => {
    if (s.queue !== prev.queue || s.index !== prev.index) keepSession(s);
  });
  try {
    const paths = await launchArgs;
    if (Array.isArray(paths) && paths.length > 0) await store().openPaths(paths, 'outside');
  } catch {
    // No launch paths to open; the page still starts.
  }
  void store().syncLibrary(true);
}

/** For tests: lets the next mount run the start-up again. */
export function resetStartUp(): void {
  started = false;
}
