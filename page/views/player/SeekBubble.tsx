import { Icon, cx } from '../controls';

export interface BubbleState {
  text: string;
  side: 'l' | 'r';
  key: number;
}

/** "+10s" / "-10s" on the side a double-click seeked to. */
export function SeekBubble({ bubble }: { bubble: BubbleState | null }) {
  if (!bubble) return null;
  const left = bubble.side === 'l';
  return (
    <div
      className={cx(
        'pointer-events-none absolute inset-y-0 z-10 flex w-1/4 items-center justify-center',
        left ? 'left-[8%]' : 'right-[8%]',
      )}
    >
      <div
        key={bubble.key}
        data-testid="seek-bubble"
        className="flex animate-ping-out-slow items-center gap-2 rounded-full bg-black/55 px-5 py-2.5 text-title-lg text-white backdrop-blur-md"
      >
        <Icon name={left ? 'fast_rewind' : 'fast_forward'} fill size={28} />
        <span className="tabular-nums">{bubble.text}</span>
      </div>
    </div>
  );
}
