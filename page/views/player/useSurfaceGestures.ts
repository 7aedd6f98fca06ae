import { useEffect, useRef } from 'react';
import type { MouseEvent, PointerEvent, WheelEvent } from 'react';
import { readout } from '../../core/playback';
import { useStore } from '../../core/store';

/** A single click waits this long for a second one before it toggles playback. */
export const CLICK_DELAY_MS = 220;
/** Moving further than this (horizontal plus vertical px) turns a press into a pan. */
export const PAN_THRESHOLD_PX = 4;
/** The outer share of either side where a double-click seeks. */
export const SEEK_ZONE = 0.3;
const WHEEL_STEP = 0.05;

export type Flash = 'play_arrow' | 'pause' | 'volume_off' | 'volume_down' | 'volume_up';

export interface GestureCallbacks {
  /** Any pointer movement over the surface. */
  onActivity: (e: PointerEvent<HTMLElement>) => void;
  onFlash: (icon: Flash) => void;
  onSeekBubble: (side: 'l' | 'r', seconds: number) => void;
}

interface Press {
  x: number;
  y: number;
  panX: number;
  panY: number;
  moved: boolean;
}

function capture(e: PointerEvent<HTMLElement>) {
  try {
    e.currentTarget.setPointerCapture?.(e.pointerId);
  } catch {
    // The pointer is already gone; the pan simply ends at the edge.
  }
}

function release(e: PointerEvent<HTMLElement>) {
  const el = e.currentTarget;
  if (el.hasPointerCapture?.(e.pointerId)) el.releasePointerCapture(e.pointerId);
}

export function volumeIcon(volume: number): Flash {
  if (volume <= 0) return 'volume_off';
  return volume < 0.5 ? 'volume_down' : 'volume_up';
}

/**
 * Click, double-click, drag and wheel on the video. A click only acts after
 * the double-click window has passed, so a double-click never also pauses.
 */
export function useSurfaceGestures({ onActivity, onFlash, onSeekBubble }: GestureCallbacks) {
  const press = useRef<Press | null>(null);
  const clickTimer = useRef<ReturnType<typeof setTimeout>>();

  const cancelClick = () => {
    clearTimeout(clickTimer.current);
    clickTimer.current = undefined;
  };
  useEffect(() => cancelClick, []);

  const onPointerDown = (e: PointerEvent<HTMLElement>) => {
    if (e.button !== 0) return;
    const { panX, panY } = useStore.getState().adjust;
    press.current = { x: e.clientX, y: e.clientY, panX, panY, moved: false };
  };

  const onPointerMove = (e: PointerEvent<HTMLElement>) => {
    onActivity(e);
    const p = press.current;
    const s = useStore.getState();
    if (!p || s.adjust.zoom <= 1 || (e.buttons & 1) === 0) return;
    const dx = e.clientX - p.x;
    const dy = e.clientY - p.y;
    if (!p.moved && Math.abs(dx) + Math.abs(dy) > PAN_THRESHOLD_PX) {
      p.moved = true;
      // A pan goes on when the pointer leaves the surface, and its release
      // out there still ends it here.
      capture(e);
    }
    if (p.moved) s.setAdjust({ panX: p.panX + dx, panY: p.panY + dy });
  };

  const onPointerUp = (e: PointerEvent<HTMLElement>) => {
    if (e.button !== 0) return;
    const p = press.current;
    press.current = null;
    release(e);
    if (!p || p.moved) return;
    cancelClick();
    clickTimer.current = setTimeout(() => {
      clickTimer.current = undefined;
      useStore.getState().togglePlay();
      onFlash(readout.paused ? 'pause' : 'play_arrow');
    }, CLICK_DELAY_MS);
  };

  // The system took the pointer away (a window switch, a touch gesture): the press is over.
  const onPointerCancel = (e: PointerEvent<HTMLElement>) => {
    press.current = null;
    release(e);
  };

  const onDoubleClick = (e: MouseEvent<HTMLElement>) => {
    cancelClick();
    const rect = e.currentTarget.getBoundingClientRect();
    const at = rect.width > 0 ? (e.clientX - rect.left) / rect.width : 0.5;
    const s = useStore.getState();
    const step = 2 * s.settings.seekStep;
    if (at < SEEK_ZONE) {
      s.seekBy(-step);
      onSeekBubble('l', step);
    } else if (at > 1 - SEEK_ZONE) {
      s.seekBy(step);
      onSeekBubble('r', step);
    } else {
      void s.toggleFullscreen();
    }
  };

  const onWheel = (e: WheelEvent<HTMLElement>) => {
    if (e.deltaY === 0) return;
    const s = useStore.getState();
    const next = s.settings.volume + (e.deltaY < 0 ? WHEEL_STEP : -WHEEL_STEP);
    // Hundredths, so that twenty notches from 0 land exactly on 1.
    const volume = Math.min(1, Math.max(0, Math.round(next * 100) / 100));
    s.setVolume(volume);
    onFlash(volumeIcon(volume));
  };

  return { onPointerDown, onPointerMove, onPointerUp, onPointerCancel, onDoubleClick, onWheel };
}
