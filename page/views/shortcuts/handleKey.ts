import { readout } from '../../core/playback';
import { t } from '../../core/i18n';
import { useStore } from '../../core/store';

export const MIN_RATE = 0.25;
export const MAX_RATE = 4;
const RATE_STEP = 0.25;
const VOLUME_STEP = 0.05;
const SUB_DELAY_STEP_MS = 100;
const BIG_SEEK_S = 10;

// Repeated 0.05 steps must land on 1 and 0 exactly, not a hair beside them.
const hundredths = (v: number) => Math.round(v * 100) / 100;

/** The rate one step away, rounded to hundredths so repeated steps never drift. */
export function steppedRate(rate: number, step: number): number {
  return Math.min(MAX_RATE, Math.max(MIN_RATE, hundredths(rate + step)));
}

/** Anything that takes typed text: every input but a range slider, and text areas. */
function isTextEntry(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && target.type !== 'range';
}

function isRangeSlider(el: Element | null): boolean {
  return el instanceof HTMLInputElement && el.type === 'range';
}

/** Element time values; without an element (or before metadata) they count as 0. */
function elementDuration(): number {
  const d = readout.duration;
  return Number.isFinite(d) && d > 0 ? d : 0;
}

function showRate(rate: number) {
  useStore.getState().showToast(`${rate}×`);
}

function stepSubDelay(delta: number) {
  const s = useStore.getState();
  s.setSubDelay(s.subDelay + delta);
  // Read back: the store clamps at its limit and the toast shows what it kept.
  const kept = useStore.getState().subDelay;
  s.showToast(`${t('subDelay')}: ${(kept / 1000).toFixed(1)} s`);
}

/**
 * The one place where keys act. Decides in a fixed order and stops at the
 * first step that acts; returns whether it acted (tests and callers that want
 * to know).
 */
export function handleKey(e: KeyboardEvent): boolean {
  if (isTextEntry(e.target)) return false;

  const s = useStore.getState();
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  const ctrl = e.ctrlKey || e.metaKey;
  const noOverlay = s.dialog === null && s.menu === null;

  if (key === 'Escape' && s.screen === 'settings' && noOverlay) {
    e.preventDefault();
    s.go(s.prevScreen === 'player' && s.index < 0 ? 'home' : s.prevScreen);
    return true;
  }
  if (key === 'F5' && s.screen === 'home') {
    e.preventDefault();
    void s.syncLibrary(false, true);
    return true;
  }
  if (key === 'F11') {
    e.preventDefault();
    void s.toggleFullscreen();
    return true;
  }
  if (key === 'Escape' && s.fullscreen && noOverlay) {
    e.preventDefault();
    void s.toggleFullscreen(false);
    return true;
  }
  if (ctrl && key === 'o') {
    e.preventDefault();
    void (e.shiftKey ? s.openFolder() : s.openFiles());
    return true;
  }

  if (ctrl || e.altKey || s.dialog !== null || s.screen !== 'player') return false;
  return playerKey(e, key);
}

function playerKey(e: KeyboardEvent, key: string): boolean {
  const s = useStore.getState();
  const onSlider = isRangeSlider(document.activeElement);

  switch (key) {
    case ' ':
    case 'k': {
      e.preventDefault();
      // Space would also press the focused button on release.
      const focused = document.activeElement;
      if (focused instanceof HTMLButtonElement) focused.blur();
      s.togglePlay();
      return true;
    }
    case 'ArrowRight':
    case 'ArrowLeft':
      if (onSlider) return false;
      e.preventDefault();
      s.seekBy(key === 'ArrowRight' ? s.settings.seekStep : -s.settings.seekStep);
      return true;
    case 'ArrowUp':
    case 'ArrowDown':
      if (onSlider) return false;
      e.preventDefault();
      s.setVolume(
        key === 'ArrowUp'
          ? Math.min(1, hundredths(s.settings.volume + VOLUME_STEP))
          : Math.max(0, hundredths(s.settings.volume - VOLUME_STEP)),
      );
      return true;
    case 'b':
      if (e.shiftKey) return false;
      s.toggleBookmark();
      return true;
    case 'l':
      s.seekBy(BIG_SEEK_S);
      return true;
    case 'j':
      s.seekBy(-BIG_SEEK_S);
      return true;
    case 'm':
      s.toggleMute();
      return true;
    case 'f':
      e.preventDefault();
      void s.toggleFullscreen();
      return true;
    case 'Escape':
      // A menu takes its own Escape; leaving a mode as well would undo two things at once.
      if (s.menu !== null) return false;
      if (s.fullscreen) void s.toggleFullscreen(false);
      else if (s.mini) void s.toggleMini();
      else if (s.showQueue) s.set({ showQueue: false });
      else return false;
      return true;
    case '[':
    case ']': {
      const rate = steppedRate(s.rate, key === ']' ? RATE_STEP : -RATE_STEP);
      s.setRate(rate);
      showRate(rate);
      return true;
    }
    case ',':
      s.frameStep(-1);
      return true;
    case '.':
      s.frameStep(1);
      return true;
    case 'n':
      if (!e.shiftKey) return false;
      s.next(false);
      return true;
    case 'p':
      if (!e.shiftKey) return false;
      s.prev();
      return true;
    case 'PageDown':
      s.next(false);
      return true;
    case 'PageUp':
      s.prev();
      return true;
    case 'c':
      s.cycleSub();
      return true;
    case 'v':
      s.toggleSub();
      return true;
    case 'g':
      stepSubDelay(-SUB_DELAY_STEP_MS);
      return true;
    case 'h':
      stepSubDelay(SUB_DELAY_STEP_MS);
      return true;
    case 'a':
      s.cycleLoop();
      return true;
    case 's':
      void s.screenshot();
      return true;
    case 'q':
      s.set({ showQueue: !s.showQueue });
      return true;
    case 'r':
      s.setAdjust({ rotate: (s.adjust.rotate + 90) % 360 });
      return true;
    case 't':
      void s.toggleMini();
      return true;
    case 'i':
      s.openDialog({ type: 'info' });
      return true;
    case 'Home':
      s.seek(0);
      return true;
    case 'End':
      s.seek(Math.max(0, elementDuration() - 1));
      return true;
  }

  if (key.length === 1 && key >= '0' && key <= '9') {
    if (onSlider) return false;
    s.seek((elementDuration() * Number(key)) / 10);
    return true;
  }
  return false;
}
