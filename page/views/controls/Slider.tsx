import { useRef } from 'react';
import type { CSSProperties, KeyboardEvent } from 'react';
import { cx } from './cx';

export interface SliderProps {
  value: number;
  min?: number;
  max?: number;
  step?: number;
  /** Every input event, with the parsed number. */
  onChange: (value: number) => void;
  /** When the pointer or a value key is released. */
  onCommit?: (value: number) => void;
  /** Accessible name. */
  label?: string;
  disabled?: boolean;
  className?: string;
}

/** The filled share of the track in percent; an empty range paints an empty track. */
export function sliderPercent(value: number, min: number, max: number): number {
  if (!(max > min) || !Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, ((value - min) / (max - min)) * 100));
}

// Only keys that move a range input commit; a Tab landing on the slider must not.
const VALUE_KEYS = new Set([
  'ArrowLeft',
  'ArrowRight',
  'ArrowUp',
  'ArrowDown',
  'PageUp',
  'PageDown',
  'Home',
  'End',
]);

export function Slider({
  value,
  min = 0,
  max = 100,
  step = 1,
  onChange,
  onCommit,
  label,
  disabled = false,
  className,
}: SliderProps) {
  const input = useRef<HTMLInputElement>(null);
  const commit = () => {
    if (onCommit && input.current) onCommit(parseFloat(input.current.value));
  };

  // A drag may end outside the input, so listen for the release on the window.
  const onPointerDown = () => {
    if (onCommit) window.addEventListener('pointerup', commit, { once: true });
  };
  const onKeyUp = (e: KeyboardEvent<HTMLInputElement>) => {
    if (VALUE_KEYS.has(e.key)) commit();
  };

  return (
    <input
      ref={input}
      type="range"
      className={cx('m3-slider', className)}
      style={{ '--pct': `${sliderPercent(value, min, max)}%` } as CSSProperties}
      value={value}
      min={min}
      max={max}
      step={step}
      aria-label={label}
      disabled={disabled}
      onChange={(e) => onChange(parseFloat(e.currentTarget.value))}
      onPointerDown={onPointerDown}
      onKeyUp={onKeyUp}
    />
  );
}
