import { describe, expect, it } from 'vitest';
import { cycleTab, isMenuKey, listMove, menuKeyAction, reorderTarget, stepIndex } from './rules';

describe('stepping through menu entries', () => {
  // o usable, x disabled or a divider.
  const row = (s: string) => [...s].map((c) => c === 'o');
  it.each([
    ['next from the middle', 'ooo', 1, 'next', 2],
    ['next wraps to the top', 'ooo', 2, 'next', 0],
    ['prev wraps to the bottom', 'ooo', 0, 'prev', 2],
    ['next skips disabled entries', 'oxxo', 0, 'next', 3],
    ['prev skips them too, wrapping', 'xoxo', 1, 'prev', 3],
    ['first is the first usable', 'xxoo', 3, 'first', 2],
    ['last is the last usable', 'ooxx', 0, 'last', 1],
    ['next from nowhere is the first usable', 'xoo', -1, 'next', 1],
    ['prev from nowhere is the last usable', 'oox', -1, 'prev', 1],
    ['a lone usable entry stays', 'xox', 1, 'next', 1],
    ['nothing usable', 'xxx', 0, 'next', -1],
    ['an empty menu', '', -1, 'first', -1],
  ] as const)('%s', (_, entries, from, step, expected) => {
    expect(stepIndex(row(entries), from, step)).toBe(expected);
  });
});

describe('menu keys', () => {
  const main = { inSub: false, hasChildren: false };
  const parent = { inSub: false, hasChildren: true };
  const sub = { inSub: true, hasChildren: false };
  it.each([
    ['ArrowDown', main, { kind: 'move', step: 'next' }],
    ['ArrowUp', sub, { kind: 'move', step: 'prev' }],
    ['Home', main, { kind: 'move', step: 'first' }],
    ['End', sub, { kind: 'move', step: 'last' }],
    ['Enter', main, { kind: 'run' }],
    [' ', sub, { kind: 'run' }],
    ['Enter', parent, { kind: 'openSub' }],
    [' ', parent, { kind: 'openSub' }],
    ['ArrowRight', parent, { kind: 'openSub' }],
    // Taken, so the video does not seek under an open menu.
    ['ArrowRight', main, { kind: 'none' }],
    ['ArrowRight', sub, { kind: 'none' }],
    ['ArrowLeft', main, { kind: 'none' }],
    ['ArrowLeft', sub, { kind: 'closeSub' }],
    ['Escape', sub, { kind: 'closeSub' }],
    ['Escape', main, { kind: 'closeAll' }],
    ['Tab', sub, { kind: 'leave' }],
    // Letters keep their player meaning.
    ['m', main, null],
    ['F10', main, null],
  ] as const)('%j with %j', (key, context, expected) => {
    expect(menuKeyAction(key, context)).toEqual(expected);
  });

  it.each([
    [{ key: 'F10', shiftKey: true }, true],
    [{ key: 'ContextMenu' }, true],
    [{ key: 'F10' }, false],
    [{ key: 'F10', shiftKey: true, ctrlKey: true }, false],
    [{ key: 'ContextMenu', altKey: true }, false],
  ])('menu key %j: %s', (e, expected) => {
    expect(
      isMenuKey({ shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, ...e }),
    ).toBe(expected);
  });
});

describe('Tab inside a dialog', () => {
  it.each([
    ['forward', 3, 0, false, 1],
    ['forward from the last wraps to the first', 3, 2, false, 0],
    ['back from the first wraps to the last', 3, 0, true, 2],
    ['back', 3, 2, true, 1],
    ['from the card itself, forward', 3, -1, false, 0],
    ['from the card itself, back', 3, -1, true, 2],
    ['one control keeps focus', 1, 0, false, 0],
    ['no controls: the card keeps it', 0, -1, false, -1],
  ])('%s', (_, count, at, back, expected) => {
    expect(cycleTab(count, at, back)).toBe(expected);
  });
});

describe('arrows in lists and grids', () => {
  it.each([
    // key, at, count, columns, expected
    ['ArrowDown', 0, 4, 1, 1],
    ['ArrowDown', 3, 4, 1, 3],
    ['ArrowUp', 0, 4, 1, 0],
    ['ArrowUp', 2, 4, 1, 1],
    ['Home', 2, 4, 1, 0],
    ['End', 0, 4, 1, 3],
    // A list leaves ← and → to the player (they seek).
    ['ArrowRight', 0, 4, 1, null],
    ['ArrowLeft', 1, 4, 1, null],
    ['Enter', 1, 4, 1, null],
    // Two columns, five tiles: rows 0 1 / 2 3 / 4.
    ['ArrowRight', 0, 5, 2, 1],
    ['ArrowRight', 4, 5, 2, 4],
    ['ArrowLeft', 0, 5, 2, 0],
    ['ArrowDown', 1, 5, 2, 3],
    ['ArrowDown', 3, 5, 2, 4],
    ['ArrowDown', 4, 5, 2, 4],
    ['ArrowUp', 3, 5, 2, 1],
    ['ArrowUp', 1, 5, 2, 1],
    ['ArrowDown', 0, 0, 1, null],
  ])('%s from %i of %i in %i column(s)', (key, at, count, columns, expected) => {
    expect(listMove(key, at, count, columns)).toBe(expected);
  });

  it.each([
    ['ArrowUp', 2, 4, true, 1],
    ['ArrowDown', 2, 4, true, 3],
    ['ArrowUp', 0, 4, true, null],
    ['ArrowDown', 3, 4, true, null],
    ['ArrowUp', 2, 4, false, null],
    ['Enter', 2, 4, true, null],
  ])('Alt+%s on entry %i of %i (may reorder: %s)', (key, index, length, canReorder, expected) => {
    expect(reorderTarget(key, { index, length, canReorder })).toBe(expected);
  });
});
