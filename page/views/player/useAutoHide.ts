import { useCallback, useEffect, useRef, useState } from 'react';
import type { FocusEvent } from 'react';
import { useStore } from '../../core/store';

/** Spread on each bar: the pointer resting on it, or keyboard focus inside it, keeps the overlays. */
export interface BarHandlers {
  onMouseEnter: () => void;
  onMouseLeave: () => void;
  onFocus: (e: FocusEvent<HTMLElement>) => void;
  onBlur: (e: FocusEvent<HTMLElement>) => void;
}

/** Focus that keys put there; a clicked button keeps focus too, and must not pin the bars. */
function keyboardFocus(el: Element): boolean {
  try {
    return el.matches(':focus-visible');
  } catch {
    return true;
  }
}

export interface AutoHide {
  /** Whether the bars are shown (and the cursor too). */
  visible: boolean;
  /** Shows the overlays and starts the hide delay again. */
  activity: () => void;
  /** A pointer move to these screen coordinates; a "move" that did not move is ignored. */
  moved: (screenX: number, screenY: number) => void;
  barHandlers: BarHandlers;
}

/**
 * The overlays hide `hideDelay` ms after the last activity, unless the pointer
 * rests on a bar. They always stay while paused or while a dialog or menu is
 * open; those cases are derived, not timed, so no timer can hide them.
 */
export function useAutoHide(): AutoHide {
  const hideDelay = useStore((s) => s.settings.hideDelay);
  const playing = useStore((s) => s.playing);
  const dialogOpen = useStore((s) => s.dialog !== null);
  const menuOpen = useStore((s) => s.menu !== null);

  const [shown, setShown] = useState(true);
  const [focusInBar, setFocusInBar] = useState(false);
  // The bar that took focus: a control removed while focused (a layout change)
  // reports no blur, so the hide timer checks that focus is still in there.
  const focusBar = useRef<HTMLElement | null>(null);
  const overBar = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  const delay = useRef(hideDelay);
  delay.current = hideDelay;

  const activity = useCallback(() => {
    setShown(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      if (!focusBar.current?.contains(document.activeElement)) setFocusInBar(false);
      if (!overBar.current) setShown(false);
    }, delay.current);
  }, []);

  // Some engines report a mouse move when nothing moved (the cursor being
  // hidden, content changing under a still pointer); those must not wake the bars.
  const last = useRef<{ x: number; y: number } | null>(null);
  const moved = useCallback(
    (x: number, y: number) => {
      if (last.current && last.current.x === x && last.current.y === y) return;
      last.current = { x, y };
      activity();
    },
    [activity],
  );

  useEffect(() => {
    activity();
  }, [activity, playing, dialogOpen, menuOpen, hideDelay]);

  useEffect(() => () => clearTimeout(timer.current), []);

  // Keys are activity as much as the pointer: whoever drives the player by
  // keyboard sees what the keys do.
  useEffect(() => {
    const onKey = () => activity();
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [activity]);

  const barHandlers = useRef<BarHandlers>({
    onMouseEnter: () => {
      overBar.current = true;
    },
    onMouseLeave: () => {
      overBar.current = false;
    },
    onFocus: (e) => {
      focusBar.current = e.currentTarget;
      setFocusInBar(keyboardFocus(e.target));
    },
    onBlur: (e) => {
      const next = e.relatedTarget;
      if (!(next instanceof Node) || !e.currentTarget.contains(next)) setFocusInBar(false);
    },
  }).current;

  return {
    visible: shown || !playing || dialogOpen || menuOpen || focusInBar,
    activity,
    moved,
    barHandlers,
  };
}
