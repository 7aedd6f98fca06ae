import {
  memo,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type RefObject,
} from 'react';
import { playerFrames } from '../../core/playback';
import { useStore } from '../../core/store';
import type { Cue, SubStyle } from '../../core/store';
import { activeCues, fileTime, sameCues, splitStyle, type StyledRun } from '../../core/subtitles';
import { useBarHeights } from './barCover';
import { BAR_FADE_MS } from './overlayStyles';
import { markStyledBroken, rendererFor, styledBroken } from './renderers/choose';
import { StyledSubtitles } from './renderers/StyledSubtitles';
import type { StartRenderer } from './renderers/types';
import { bottomLift, topDrop, type BarCover } from './subtitlePlacement';

export interface SubtitleOverlayProps {
  /**
   * The video element's current time in seconds (NaN or anything non-finite
   * while there is none). Read on the player's frames while cues are loaded.
   */
  getTime: () => number;
  /** Smaller text for the mini player; defaults to the store's `mini`. */
  mini?: boolean;
  /** Whether the bars are shown over the video: the lines then step aside for them. */
  barsShown?: boolean;
  /** The styled renderer's start, for tests; the player loads libass. */
  startStyled?: StartRenderer;
}

const NONE: readonly Cue[] = [];

const SHADOW = '0 0 4px #000, 0 0 8px #000, 1px 1px 2px #000, -1px -1px 2px #000';

/**
 * The cues on screen, drawn over the video. Place it inside the positioned
 * video surface, after the video and before the spinner. An ASS or SSA track
 * is drawn as its script says by the styled renderer, unless the user asked
 * for plain lines or that renderer cannot run; everything else, and the
 * secondary line, is plain text in the user's style. For plain lines the frame
 * loop only looks cues up; the component re-renders when the set of active
 * cues, the cues themselves, the delay or the style changes, never merely
 * because time passed.
 */
export function SubtitleOverlay({
  getTime,
  mini: miniProp,
  barsShown = false,
  startStyled,
}: SubtitleOverlayProps) {
  const script = useStore((s) => s.subScript);
  const [broken, setBroken] = useState(styledBroken);
  const override = useStore((s) => s.settings.sub.assOverride);
  const styled = rendererFor(script, override, broken) === 'styled';
  const allCues = useStore((s) => s.subCues);
  const cues = styled ? (NONE as Cue[]) : allCues;
  const delay = useStore((s) => s.subDelay);
  const scale = useStore((s) => s.subScale);
  const style = useStore((s) => s.settings.sub);
  const storeMini = useStore((s) => s.mini);
  const mini = miniProp ?? storeMini;
  const cues2 = useStore((s) => s.sub2Cues);
  const active = useActiveCues(cues, delay, scale, getTime);
  // The secondary line follows the primary timing: both come from one sync.
  const active2 = useActiveCues(cues2, delay, scale, getTime);
  const heights = useBarHeights();
  const bars = useMemo<BarCover>(
    () => ({ shown: barsShown, top: heights.top, bottom: heights.bottom }),
    [barsShown, heights],
  );

  const above = style.sub2Above;
  const bottom = above ? active.length + active2.length > 0 : active.length > 0;
  return (
    <>
      {styled && script !== null && (
        <StyledSubtitles
          script={script}
          getTime={getTime}
          bars={bars}
          start={startStyled}
          onFailed={(reason) => {
            markStyledBroken(reason);
            setBroken(true);
          }}
        />
      )}
      {bottom && (
        <CueBlocks
          anchor="bottom"
          cues={active}
          upper={above ? active2 : NONE}
          style={style}
          mini={mini}
          bars={bars}
        />
      )}
      {!above && active2.length > 0 && (
        <CueBlocks anchor="top" cues={NONE} upper={active2} style={style} mini={mini} bars={bars} />
      )}
    </>
  );
}

function useActiveCues(
  cues: Cue[],
  delay: number,
  scale: number,
  getTime: () => number,
): readonly Cue[] {
  const [active, setActive] = useState<readonly Cue[]>(NONE);
  // The latest time source without restarting the loop when the parent passes
  // a new function on each render.
  const timeRef = useRef(getTime);
  useLayoutEffect(() => {
    timeRef.current = getTime;
  });

  useEffect(() => {
    if (!cues.length) {
      setActive(NONE);
      return; // no frame loop without cues
    }
    // New cues or a new delay: compare against nothing, so the first frame
    // always shows what is due now (also while paused).
    let shown: readonly Cue[] | null = null;
    const tick = () => {
      const found = activeCues(cues, fileTime(timeRef.current(), { delay, scale }));
      if (shown === null || !sameCues(found, shown)) {
        shown = found;
        setActive(found);
      }
    };
    tick();
    // The time moves only while the player's frames run; a paused video needs no lookups.
    return playerFrames.subscribe(tick);
  }, [cues, delay, scale]);

  return active;
}

interface CueBlocksProps {
  /** Which edge of the picture the block stands on. */
  anchor: 'bottom' | 'top';
  /** The primary line's cues. */
  cues: readonly Cue[];
  /** The secondary line's cues, smaller, above the primary ones. */
  upper: readonly Cue[];
  style: SubStyle;
  mini: boolean;
  bars: BarCover;
}

// The surface keeps its size while cues come and go; a new block starts from it.
let lastSurfaceHeight = 0;

/** The height of the element's positioned parent (the video surface), followed as it resizes. */
function useParentHeight(ref: RefObject<HTMLElement | null>): number {
  const [height, setHeight] = useState(lastSurfaceHeight);
  useLayoutEffect(() => {
    const parent = ref.current?.parentElement;
    if (!parent) return undefined;
    let known = lastSurfaceHeight;
    const measure = () => {
      // Compared first: the lines come and go with every cue, and a mount that
      // finds the surface as it was must not cost a second commit.
      if (parent.clientHeight === known) return;
      known = lastSurfaceHeight = parent.clientHeight;
      setHeight(known);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(parent);
    return () => observer.disconnect();
  }, [ref]);
  return height;
}

/** The secondary line's size against the primary's. */
const SECONDARY_SCALE = 0.75;

const CueBlocks = memo(function CueBlocks({
  anchor,
  cues,
  upper,
  style,
  mini,
  bars,
}: CueBlocksProps) {
  const ref = useRef<HTMLDivElement>(null);
  const surfaceHeight = useParentHeight(ref);
  const rest = (surfaceHeight * style.bottom) / 100;
  // Up for a block on the bottom edge, down for one on the top edge.
  const shift = anchor === 'bottom' ? -bottomLift(rest, bars) : topDrop(rest, bars);
  const box = style.bg === 'box';
  const outer: CSSProperties = {
    [anchor]: `${style.bottom}%`,
    // Moves with the bars' own fade, out of their way as they come and back as they go.
    transform: shift ? `translateY(${shift}px)` : 'none',
    transition: `transform ${BAR_FADE_MS}ms ease-out`,
    fontSize: `${((mini ? 1.1 : 2.1) * style.size) / 100}vw`,
    color: style.color,
    lineHeight: 1.2,
    textShadow: style.bg === 'none' ? 'none' : SHADOW,
  };
  const block: CSSProperties = {
    borderRadius: 8,
    background: box ? `rgba(0, 0, 0, ${style.opacity})` : 'transparent',
    padding: box ? '0.15em 0.5em' : 0,
  };
  const lines = useMemo(() => cues.map((cue) => splitStyle(cue.text)), [cues]);
  const upperLines = useMemo(() => upper.map((cue) => splitStyle(cue.text)), [upper]);
  const upperBlock: CSSProperties = { ...block, fontSize: `${SECONDARY_SCALE}em` };
  return (
    <div
      ref={ref}
      data-testid={anchor === 'bottom' ? 'subtitle-overlay' : 'subtitle-overlay-top'}
      data-shift={shift}
      aria-live="off"
      className="pointer-events-none absolute inset-x-0 flex select-none flex-col items-center gap-[0.2em] px-[8%] text-center"
      style={outer}
    >
      {upperLines.map((cueLines, c) => (
        <div
          key={`2:${upper[c].start}:${c}`}
          data-testid="subtitle-cue-secondary"
          style={upperBlock}
        >
          {cueLines.map((runs, l) => (
            <div key={l}>{runs.map(renderRun)}</div>
          ))}
        </div>
      ))}
      {lines.map((cueLines, c) => (
        <div key={`${cues[c].start}:${c}`} data-testid="subtitle-cue" style={block}>
          {cueLines.map((runs, l) => (
            <div key={l}>{runs.map(renderRun)}</div>
          ))}
        </div>
      ))}
    </div>
  );
});

function renderRun(run: StyledRun, k: number) {
  if (!run.i && !run.b && !run.u) return <span key={k}>{run.text}</span>;
  const style: CSSProperties = {};
  if (run.i) style.fontStyle = 'italic';
  if (run.b) style.fontWeight = 700;
  if (run.u) style.textDecoration = 'underline';
  return (
    <span key={k} style={style}>
      {run.text}
    </span>
  );
}
