import { useEffect, useRef, useState } from 'react';
import type { RefObject } from 'react';
import { thumbSignature } from '../../core/library';
import { pathKey } from '../../core/paths';
import { fileAddress } from '../../core/shell';
import { useStore } from '../../core/store';
import { Icon } from './Icon';
import { cx } from './cx';
import { clockText } from '../../core/text';

export interface VideoThumbProps {
  path: string;
  /** File size in bytes; part of the thumbnail signature. */
  size: number;
  /** Duration to show (seconds) when the thumbnail entry has none. */
  fallbackDur?: number;
  /** Watched share, 0-100. */
  pct?: number;
  compact?: boolean;
  playing?: boolean;
  className?: string;
}

export { thumbSignature };

const SEEN_MARGIN = '240px';

/** True once the element has come near the visible area; never turns false again. */
function useSeen(ref: RefObject<HTMLElement>): boolean {
  // Without an observer (tests, very old engines) every tile counts as seen.
  const [seen, setSeen] = useState(() => typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    const el = ref.current;
    if (seen || !el) return;
    const io = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) {
          io.disconnect();
          setSeen(true);
        }
      },
      { rootMargin: SEEN_MARGIN },
    );
    io.observe(el);
    return () => io.disconnect();
  }, [ref, seen]);
  return seen;
}

const EQ_DELAYS = ['0s', '.2s', '.4s'];

/**
 * The 16:9 thumbnail every video list uses. Hover effects key off the
 * surrounding card, which must carry the `group` class.
 */
export function VideoThumb({
  path,
  size,
  fallbackDur = 0,
  pct = 0,
  compact = false,
  playing = false,
  className,
}: VideoThumbProps) {
  const entry = useStore((s) => s.thumbs[pathKey(path)]);
  const requestThumb = useStore((s) => s.requestThumb);
  const dropThumb = useStore((s) => s.dropThumb);
  const tile = useRef<HTMLDivElement>(null);
  const seen = useSeen(tile);
  const current = entry !== undefined && entry.sig === thumbSignature(size);

  useEffect(() => {
    if (seen && !current) requestThumb(path, size);
  }, [seen, current, path, size, requestThumb]);

  const [loadedSrc, setLoadedSrc] = useState('');
  const src = entry?.thumb ? fileAddress(entry.thumb) : '';
  const dur = entry?.dur || fallbackDur;

  return (
    <div
      ref={tile}
      className={cx(
        'relative aspect-video shrink-0 overflow-hidden bg-surface-container-highest',
        compact ? 'rounded-lg' : 'rounded-xl',
        className,
      )}
    >
      {src ? (
        <img
          key={src}
          src={src}
          alt=""
          draggable={false}
          onLoad={() => setLoadedSrc(src)}
          // The stored file is gone or broken: forget the entry so it is captured anew.
          onError={() => dropThumb(path)}
          className={cx(
            'absolute inset-0 h-full w-full object-cover transition-[opacity,transform] duration-500 ease-emphasized group-hover:scale-[1.06]',
            loadedSrc === src ? 'opacity-100' : 'opacity-0',
          )}
        />
      ) : (
        current && (
          <div className="absolute inset-0 flex items-center justify-center text-on-surface-variant">
            <Icon name="movie" fill size={compact ? 22 : 40} />
          </div>
        )
      )}

      {!current && (
        <div
          data-testid="thumb-skeleton"
          className="skeleton absolute inset-0"
          // An endless shimmer keeps the page drawing every frame, even far outside the view;
          // a tile not seen yet has no capture coming and nobody looking.
          style={seen ? undefined : { animationPlayState: 'paused' }}
        />
      )}

      {!compact && (
        <div className="absolute inset-0 flex items-center justify-center bg-black/0 transition-colors duration-300 group-hover:bg-black/35">
          <span className="flex h-12 w-12 scale-50 items-center justify-center rounded-full bg-primary text-on-primary opacity-0 shadow-lg transition-all duration-300 ease-emphasized group-hover:scale-100 group-hover:opacity-100">
            <Icon name="play_arrow" fill size={24} />
          </span>
        </div>
      )}

      {playing && (
        <div
          data-testid="thumb-playing"
          className="absolute left-1.5 top-1.5 flex h-5 items-end gap-[2px] rounded-md bg-primary px-1.5 py-1"
        >
          {EQ_DELAYS.map((delay) => (
            <span
              key={delay}
              className="eq-bar h-full w-[3px] rounded-full bg-on-primary"
              style={{ animationDelay: delay }}
            />
          ))}
        </div>
      )}

      {dur > 0 && (
        <span
          className={cx(
            'absolute bottom-1.5 right-1.5 rounded bg-black/75 px-1.5 py-0.5 font-medium tabular-nums leading-none text-white',
            compact ? 'text-[10px]' : 'text-xs',
          )}
        >
          {clockText(dur)}
        </span>
      )}

      {pct > 0 && (
        <div className="absolute inset-x-0 bottom-0 h-1 bg-black/40">
          <div className="h-full bg-primary" style={{ width: `${Math.min(pct, 100)}%` }} />
        </div>
      )}
    </div>
  );
}
