// The few element queries the focus rules need.

const CANDIDATES = [
  'button',
  'input',
  'select',
  'textarea',
  'a[href]',
  '[tabindex]',
  '[contenteditable="true"]',
].join(',');

/** Elements inside `root` that Tab stops on, in document order. */
export function tabbables(root: HTMLElement): HTMLElement[] {
  // A document without layout (tests) has no boxes at all; there every element counts as shown.
  const laidOut = document.body.getClientRects().length > 0;
  return [...root.querySelectorAll<HTMLElement>(CANDIDATES)].filter(
    (el) =>
      el.tabIndex >= 0 &&
      !(el as HTMLButtonElement).disabled &&
      !el.closest('[inert],[hidden],[aria-hidden="true"]') &&
      (!laidOut || el.getClientRects().length > 0),
  );
}

/** Focuses `el` unless it has left the document; says whether it did. */
export function focusIfThere(el: Element | null | undefined): boolean {
  if (!(el instanceof HTMLElement) || !el.isConnected) return false;
  el.focus();
  return document.activeElement === el;
}

/** Whether the focused element sits inside one of `roots`. */
export function focusWithin(...roots: (Element | null | undefined)[]): boolean {
  const active = document.activeElement;
  return active !== null && roots.some((r) => r?.contains(active));
}
