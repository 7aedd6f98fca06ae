import { useStore } from '../../core/store';
import { BINDINGS, type Binding } from './bindings';

/** Anything that takes typed text: every input but a range slider, and text areas. */
function isTextEntry(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && target.type !== 'range';
}

function isRangeSlider(el: Element | null): boolean {
  return el instanceof HTMLInputElement && el.type === 'range';
}

/**
 * The one place where keys act: walks the bindings in their order and stops
 * at the first that acts; returns whether one did (tests and callers that want
 * to know).
 */
export function handleKey(e: KeyboardEvent): boolean {
  if (isTextEntry(e.target)) return false;
  const s = useStore.getState();
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  const ctrl = e.ctrlKey || e.metaKey;
  const playerKeys = !ctrl && !e.altKey && s.dialog === null && s.screen === 'player';
  const onSlider = isRangeSlider(document.activeElement);

  const applies = (b: Binding) => {
    if (!b.keys.includes(key)) return false;
    if (b.shift !== undefined && b.shift !== e.shiftKey) return false;
    if (b.screen === 'player') return playerKeys && !(b.notOnSlider && onSlider);
    if (b.ctrl && !ctrl) return false;
    return b.screen === 'any' || b.screen === s.screen;
  };

  for (const b of BINDINGS as readonly Binding[]) {
    if (!applies(b)) continue;
    if (b.run(s, key) === false) continue;
    if (b.preventDefault) e.preventDefault();
    return true;
  }
  return false;
}
