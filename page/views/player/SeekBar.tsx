import { useEffect, useMemo, useRef, useState } from 'react';
import type { PointerEvent } from 'react';
import { chapterAt, chapterLabel, chaptersOf, markedChapters } from '../../core/chapters';
import { useT } from '../../core/i18n';
import { readout } from '../../core/playback';
import { pathKey } from '../../core/paths';
import { currentItem, useCurrentItem, useStore } from '../../core/store';
import { clockText, cx } from '../controls';
import { bufferedEnd, labelLeft, msPerPixel, percentOf, pointAt } from './seekMath';
import { usePlayerFrames } from './usePlayerFrames';
import { useSeekPreview } from './useSeekPreview';

const NO_BOOKMARKS: number[] = [];
// Chapter marks stand a pixel above and below the track, so they show on a thin one too.
const playedClip = (pct: number) => `inset(-2px ${100 - pct}% -2px 0)`;
const BUFFERED_EVERY_MS = 250;

interface Hover {
  x: number;
  time: number;
  width: number;
}

/**
 * The seek bar: played and buffered parts, chapter, bookmark and loop marks, a
 * hover label with the chapter and a frame preview, and press-drag-release seeking. Positions that
 * change every frame are written straight to the elements; only the pointer
 * state goes through React.
 */
export function SeekBar({ className }: { className?: string }) {
  const t = useT();
  const item = useCurrentItem();
  const duration = useStore((s) => s.duration);
  const loopA = useStore((s) => s.loopA);
  const loopB = useStore((s) => s.loopB);
  const bookmarks = useStore((s) => {
    const current = currentItem(s);
    return (current && s.bookmarks[pathKey(current.path)]) || NO_BOOKMARKS;
  });
  const seek = useStore((s) => s.seek);
  const chapters = useStore(chaptersOf);
  const marks = useMemo(() => markedChapters(chapters, duration), [chapters, duration]);

  const bar = useRef<HTMLDivElement>(null);
  const spoken = useRef('');
  const played = useRef<HTMLDivElement>(null);
  const playedMarks = useRef<HTMLDivElement>(null);
  const thumb = useRef<HTMLDivElement>(null);
  const buffered = useRef<HTMLDivElement>(null);
  const lastBuffered = useRef(-Infinity);
  const width = useRef(0);
  const [hover, setHover] = useState<Hover | null>(null);
  const [dragTime, setDragTime] = useState<number | null>(null);
  const dragging = dragTime !== null;
  const preview = useSeekPreview(item?.path, item?.size ?? 0, duration);
  const known = duration > 0 && Number.isFinite(duration);

  const setFill = (el: HTMLDivElement | null, pct: number, prop: 'width' | 'left') => {
    if (el) el.style[prop] = `${pct}%`;
  };
  // The chapter marks over the played part take its colours: that copy is cut off where it ends.
  const setPlayedMarks = (pct: number) => {
    if (playedMarks.current) playedMarks.current.style.clipPath = playedClip(pct);
  };

  // The slider's value for assistive technology, rewritten only as whole seconds pass.
  // The duration may arrive after the first frames: both parts decide a rewrite.
  const speak = (time: number, d: number) => {
    const second = Math.floor(time);
    const text = `${clockText(second)} / ${clockText(d)}`;
    if (text === spoken.current || !bar.current) return;
    spoken.current = text;
    bar.current.setAttribute('aria-valuenow', String(second));
    bar.current.setAttribute('aria-valuetext', text);
  };

  // A tick is wanted only once the played part has grown by a pixel, and at least every 250 ms
  // for the buffered part and the spoken second: a long video moves its bar about once a second.
  const pace = () =>
    Math.min(
      msPerPixel(readout.duration, width.current, useStore.getState().rate),
      BUFFERED_EVERY_MS,
    );

  usePlayerFrames((now) => {
    // Read before this tick writes, while the layout is still the one the last frame drew.
    width.current = bar.current?.clientWidth ?? 0;
    const d = readout.duration;
    if (!Number.isFinite(d) || d <= 0) {
      setFill(played.current, 0, 'width');
      setFill(thumb.current, 0, 'left');
      setFill(buffered.current, 0, 'width');
      setPlayedMarks(0);
      speak(0, 0);
      return;
    }
    speak(readout.pendingSeek ?? readout.currentTime, d);
    const pct = percentOf(readout.pendingSeek ?? readout.currentTime, d);
    setFill(played.current, pct, 'width');
    setFill(thumb.current, pct, 'left');
    setPlayedMarks(pct);
    // A paused video gets a frame only when more has been buffered: none may be skipped.
    if (readout.paused || now - lastBuffered.current >= BUFFERED_EVERY_MS) {
      lastBuffered.current = now;
      const ranges = readout.buffered;
      const end = ranges ? bufferedEnd(ranges, readout.currentTime) : 0;
      setFill(buffered.current, percentOf(end, d), 'width');
    }
  }, pace);

  // A new file starts with an empty buffered part, not the old file's.
  useEffect(() => {
    lastBuffered.current = -Infinity;
  }, [item?.path]);

  const pointFor = (e: PointerEvent<HTMLDivElement>) => {
    const rect = e.currentTarget.getBoundingClientRect();
    return { ...pointAt(e.clientX, rect.left, rect.width, duration), width: rect.width };
  };

  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    if (!known) return;
    const p = pointFor(e);
    setHover(p);
    if (dragging) setDragTime(p.time);
    preview.hoverMove(p.time, dragging);
  };

  const onPointerLeave = () => {
    if (dragging) return;
    setHover(null);
    preview.leave();
  };

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (e.button !== 0 || !known) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    const p = pointFor(e);
    setHover(p);
    setDragTime(p.time);
    preview.press();
  };

  const onPointerUp = (e: PointerEvent<HTMLDivElement>) => {
    if (!dragging) return;
    e.currentTarget.releasePointerCapture?.(e.pointerId);
    const p = pointFor(e);
    setDragTime(null);
    seek(p.time);
  };

  const pct = (t: number) => `${percentOf(t, duration)}%`;
  const loopSpan = known && loopA !== null && loopB !== null;
  const labelTime = dragTime ?? hover?.time;
  // Where playback is now, for marks drawn between frames; the frames keep them in step.
  const playedNow = percentOf(readout.pendingSeek ?? readout.currentTime, readout.duration);
  const labelChapter = labelTime === undefined ? -1 : chapterAt(chapters, labelTime);
  const chapterMarks = (className: string, tagged: boolean) =>
    marks.map((i) => (
      <div
        key={i}
        data-chapter={tagged ? i : undefined}
        className={cx('absolute -inset-y-px w-0.5 -translate-x-1/2 rounded-full', className)}
        style={{ left: pct(chapters[i].start) }}
      />
    ));

  return (
    // ← and → seek by the seek step here as anywhere on the player (the
    // page's key handler), so the slider needs no keys of its own.
    <div
      ref={bar}
      data-testid="seek-bar"
      role="slider"
      tabIndex={0}
      aria-label={t('playbackPosition')}
      aria-valuemin={0}
      aria-valuemax={known ? Math.floor(duration) : 0}
      aria-valuenow={0}
      aria-valuetext={clockText(0)}
      className={cx(
        'focus-ring relative h-6 w-full cursor-pointer touch-none rounded-sm',
        className,
      )}
      onPointerMove={onPointerMove}
      onPointerLeave={onPointerLeave}
      onPointerDown={onPointerDown}
      onPointerUp={onPointerUp}
      onPointerCancel={() => setDragTime(null)}
      onDoubleClick={(e) => e.stopPropagation()}
    >
      <div
        className={cx(
          'absolute inset-x-0 top-1/2 -translate-y-1/2 rounded-full bg-white/25 transition-[height] duration-150',
          hover || dragging ? 'h-1.5' : 'h-1',
        )}
      >
        <div ref={buffered} className="absolute inset-y-0 left-0 rounded-full bg-white/35" />
        {loopSpan && (
          <div
            data-testid="loop-span"
            className="absolute inset-y-0 bg-tertiary/60"
            style={{
              left: pct(Math.min(loopA, loopB)),
              right: `${100 - percentOf(Math.max(loopA, loopB), duration)}%`,
            }}
          />
        )}
        <div ref={played} className="absolute inset-y-0 left-0 rounded-full bg-primary" />
        {known && marks.length > 0 && (
          <>
            <div data-testid="chapter-marks" className="pointer-events-none absolute inset-0">
              {chapterMarks('bg-primary', true)}
            </div>
            <div
              ref={playedMarks}
              aria-hidden="true"
              className="pointer-events-none absolute inset-0"
              style={{ clipPath: playedClip(playedNow) }}
            >
              {chapterMarks('bg-on-primary', false)}
            </div>
          </>
        )}
      </div>

      {known &&
        [loopA, loopB].map(
          (t, i) =>
            t !== null && (
              <div
                key={i}
                data-testid={i === 0 ? 'loop-a' : 'loop-b'}
                className="pointer-events-none absolute top-1/2 h-3 w-0.5 -translate-x-1/2 -translate-y-1/2 rounded-full bg-tertiary"
                style={{ left: pct(t) }}
              />
            ),
        )}

      {known &&
        bookmarks.map((b) => (
          <div
            key={b}
            data-testid="bookmark-dot"
            className="pointer-events-none absolute top-1/2 h-2 w-2 -translate-x-1/2 -translate-y-1/2 rounded-full bg-tertiary ring-2 ring-black/60"
            style={{ left: pct(b) }}
          />
        ))}

      <div
        ref={thumb}
        className={cx(
          'pointer-events-none absolute top-1/2 h-3.5 w-3.5 -translate-x-1/2 -translate-y-1/2 rounded-full bg-primary shadow transition-opacity duration-150',
          hover || dragging ? 'opacity-100' : 'opacity-0',
        )}
      />

      <div
        data-testid="seek-hover"
        aria-hidden={labelTime === undefined}
        className={cx(
          'pointer-events-none absolute bottom-full mb-2 flex -translate-x-1/2 flex-col items-center gap-1.5',
          labelTime === undefined && 'invisible',
        )}
        style={{ left: hover ? labelLeft(hover.x, hover.width) : 0 }}
      >
        {preview.on && (
          <canvas
            ref={preview.canvas}
            data-testid="seek-preview"
            className="block max-w-[192px] rounded-lg border border-white/70 bg-black shadow-lg"
          />
        )}
        <span className="flex items-center gap-1.5 whitespace-nowrap rounded bg-black/80 px-1.5 py-0.5 text-label-md text-white">
          <span className="tabular-nums">{clockText(labelTime ?? 0)}</span>
          {labelChapter >= 0 && (
            <>
              <span aria-hidden="true" className="text-white/50">
                ·
              </span>
              <span data-testid="seek-hover-chapter" className="max-w-[140px] truncate">
                {chapterLabel(chapters[labelChapter], labelChapter, t)}
              </span>
            </>
          )}
        </span>
      </div>

      {preview.on && (
        <video
          ref={preview.video}
          muted
          preload="metadata"
          crossOrigin="anonymous"
          playsInline
          aria-hidden="true"
          tabIndex={-1}
          onLoadedData={preview.draw}
          onSeeked={preview.draw}
          className="pointer-events-none absolute h-px w-px opacity-0"
        />
      )}
    </div>
  );
}
