import { useEffect, useRef, useState } from 'react';
import type { PointerEvent } from 'react';

/** A press moving further than this (px, vertically) becomes a drag. */
const DRAG_THRESHOLD_PX = 5;

export interface QueueDrag {
  /** Queue position being dragged, or null. */
  from: number | null;
  /** Queue position of the row under the pointer while dragging, or null. */
  over: number | null;
  /** Put on each draggable row. */
  onPointerDown: (e: PointerEvent<HTMLElement>, index: number) => void;
  /** True right after a drop: the click that follows the release is not a click. */
  consumeClick: () => boolean;
}

interface Press {
  index: number;
  y: number;
  pointerId: number;
  dragging: boolean;
  over: number | null;
}

/**
 * Reordering by dragging rows with the pointer. Rows carry
 * `data-queue-index`; the row under the pointer is found by hit-testing, so
 * the web view's own drag-and-drop (which the host also watches for files)
 * is never involved.
 */
export function useQueueDrag(
  enabled: boolean,
  onDrop: (from: number, to: number) => void,
): QueueDrag {
  const [from, setFrom] = useState<number | null>(null);
  const [over, setOver] = useState<number | null>(null);
  const press = useRef<Press | null>(null);
  const dropped = useRef(false);
  const drop = useRef(onDrop);
  drop.current = onDrop;

  useEffect(() => {
    const end = () => {
      press.current = null;
      setFrom(null);
      setOver(null);
    };
    if (!enabled) {
      end();
      return;
    }
    const onMove = (e: globalThis.PointerEvent) => {
      const p = press.current;
      if (!p || e.pointerId !== p.pointerId) return;
      if (!p.dragging) {
        if (Math.abs(e.clientY - p.y) <= DRAG_THRESHOLD_PX) return;
        p.dragging = true;
        setFrom(p.index);
      }
      const row = document.elementFromPoint?.(e.clientX, e.clientY)?.closest('[data-queue-index]');
      const at = row instanceof HTMLElement ? Number(row.dataset.queueIndex) : null;
      if (at !== p.over) {
        p.over = at;
        setOver(at);
      }
    };
    const onUp = (e: globalThis.PointerEvent) => {
      const p = press.current;
      if (!p || e.pointerId !== p.pointerId) return;
      if (p.dragging) {
        dropped.current = true;
        // Forget the swallowed click also when the release lands outside any row.
        setTimeout(() => (dropped.current = false), 0);
        if (p.over !== null && p.over !== p.index) drop.current(p.index, p.over);
      }
      end();
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', end);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', end);
      end();
    };
  }, [enabled]);

  const onPointerDown = (e: PointerEvent<HTMLElement>, index: number) => {
    if (!enabled || e.button !== 0) return;
    // The row's remove button is pressed, not dragged.
    if (e.target instanceof Element && e.target.closest('[data-queue-remove]')) return;
    press.current = { index, y: e.clientY, pointerId: e.pointerId, dragging: false, over: null };
  };

  const consumeClick = () => {
    const was = dropped.current;
    dropped.current = false;
    return was;
  };

  return { from, over, onPointerDown, consumeClick };
}
