import { useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import type { KeyboardEvent as ReactKeyboardEvent, MouseEvent, ReactNode, RefObject } from 'react';
import { createPortal } from 'react-dom';
import { cycleTab, focusIfThere, focusWithin, tabbables } from '../focus';
import { cx } from './cx';

export interface DialogFrameProps {
  title: ReactNode;
  children?: ReactNode;
  actions?: ReactNode;
  onClose: () => void;
  wide?: boolean;
}

// Frames in mounting order; only the last one answers Escape, so a dialog
// opened from a dialog closes first.
const openFrames: symbol[] = [];

/** Whether the element's content is taller than the element, followed as either changes size. */
function useOverflows(ref: RefObject<HTMLElement>): boolean {
  const [overflows, setOverflows] = useState(false);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const check = () => setOverflows(el.scrollHeight > el.clientHeight + 1);
    check();
    if (typeof ResizeObserver === 'undefined') return;
    const watch = new ResizeObserver(check);
    watch.observe(el);
    for (const child of el.children) watch.observe(child);
    return () => watch.disconnect();
  }, [ref]);
  return overflows;
}

export function DialogFrame({ title, children, actions, onClose, wide = false }: DialogFrameProps) {
  const titleId = useId();
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  });

  useEffect(() => {
    const me = Symbol('dialog');
    openFrames.push(me);
    const onKey = (e: KeyboardEvent) => {
      // Something above the frame (an open menu) may have taken this Escape already.
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      if (openFrames[openFrames.length - 1] !== me) return;
      e.preventDefault();
      close.current();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      openFrames.splice(openFrames.indexOf(me), 1);
    };
  }, []);

  // Focus moves in on opening (the first control, else the card) and goes back
  // to where it was when the dialog closes, unless something else took it meanwhile.
  const card = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const opener = document.activeElement;
    const el = card.current;
    // Without scrolling: a long body opens at its top even when its first control is far down.
    if (el) (tabbables(el)[0] ?? el).focus({ preventScroll: true });
    return () => {
      if (focusWithin(el) || document.activeElement === document.body) focusIfThere(opener);
    };
  }, []);

  // A body of text taller than the window could only be scrolled with the mouse: while it
  // overflows it is a tab stop of its own, so the arrow and page keys scroll it.
  const body = useRef<HTMLDivElement>(null);
  const bodyScrolls = useOverflows(body);

  // Tab and Shift+Tab go round the dialog's controls and never leave it.
  const onKeyDown = (e: ReactKeyboardEvent<HTMLDivElement>) => {
    if (e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey || !card.current) return;
    const stops = tabbables(card.current);
    const at = stops.indexOf(document.activeElement as HTMLElement);
    e.preventDefault();
    const to = cycleTab(stops.length, at, e.shiftKey);
    focusIfThere(to >= 0 ? stops[to] : card.current);
  };

  // Press, not click: a drag that starts on the card and is released over the
  // scrim produces a click on the scrim, and must not close the dialog.
  const onScrimDown = (e: MouseEvent<HTMLDivElement>) => {
    if (e.target === e.currentTarget) close.current();
  };

  return createPortal(
    <div
      data-testid="dialog-scrim"
      className="fixed inset-0 z-50 flex animate-fade-in items-center justify-center bg-black/40 p-6"
      onMouseDown={onScrimDown}
    >
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        onKeyDown={onKeyDown}
        className={cx(
          'outline-none',
          'flex max-h-[88vh] max-w-full animate-scale-in flex-col rounded-m3-xl bg-surface-container-high p-6 text-on-surface shadow-2xl',
          wide ? 'w-[640px]' : 'w-[420px]',
        )}
      >
        <h2 id={titleId} className="mb-4 shrink-0 text-headline-sm">
          {title}
        </h2>
        <div
          ref={body}
          data-testid="dialog-body"
          tabIndex={bodyScrolls ? 0 : undefined}
          className={cx(
            'min-h-0 flex-1 overflow-y-auto',
            bodyScrolls && 'focus-ring rounded-m3-xs outline-none focus-visible:-outline-offset-2',
          )}
        >
          {children}
        </div>
        {actions && <div className="mt-6 flex shrink-0 justify-end gap-2">{actions}</div>}
      </div>
    </div>,
    document.body,
  );
}
