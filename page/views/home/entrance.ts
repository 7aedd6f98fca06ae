import type { CSSProperties } from 'react';

/** Cards enter 28 ms apart, the stagger stopping at the fourteenth. */
const STAGGER_MS = 28;
const STAGGER_LIMIT = 14;

export const entrance = (order: number): CSSProperties => ({
  animationDelay: `${Math.min(order, STAGGER_LIMIT) * STAGGER_MS}ms`,
});

/** Columns of at least 220 px filling the width. */
export const CARD_GRID = 'grid grid-cols-[repeat(auto-fill,minmax(220px,1fr))] gap-1 px-6';
