import { useEffect, type ComponentType } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { warmUpMedia } from '../core/playback';
import { setWindowBackground } from '../core/shell';
import { earlyBoot } from '../core/theme';
import { mark } from '../core/trace';
import { afterFirstPaint, signalReady } from './readySignal';
import { ErrorBoundary } from './shell/ErrorBoundary';

function FirstCommit({ onCommit }: { onCommit: () => void }) {
  useEffect(() => onCommit(), [onCommit]);
  return null;
}

/**
 * A hidden web view draws nothing, so the window's first frame on screen is its own background
 * until the engine paints: give it the theme's surface colour so no other colour flashes.
 */
function paintBackdrop() {
  const surface = getComputedStyle(document.documentElement).getPropertyValue('--md-surface');
  const [r, g, b] = surface.trim().split(/\s+/).map(Number);
  if ([r, g, b].every((v) => Number.isFinite(v))) {
    setWindowBackground(r, g, b).catch(() => {});
  }
}

/** Paints the remembered theme, renders `App` inside the error boundary and tells the host. */
export function startPage(container: HTMLElement, App: ComponentType): Root {
  try {
    earlyBoot();
  } catch (e) {
    // The stylesheet's defaults still give a usable page.
    console.error('early theme failed', e);
  }
  paintBackdrop();
  const root = createRoot(container);
  let told = false;
  const onCommit = () => {
    if (told) return;
    told = true;
    mark('first commit');
    afterFirstPaint(() => {
      signalReady();
      // After the window may show: the first video then finds the media engine started.
      warmUpMedia();
    });
  };
  root.render(
    <>
      <ErrorBoundary>
        <App />
      </ErrorBoundary>
      <FirstCommit onCommit={onCommit} />
    </>,
  );
  return root;
}
