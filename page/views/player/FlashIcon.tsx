import { Icon } from '../controls';

export interface FlashState {
  icon: string;
  key: number;
}

/** The round badge that answers a click or a wheel notch; a new key replays it. */
export function FlashIcon({ flash }: { flash: FlashState | null }) {
  if (!flash) return null;
  return (
    <div className="pointer-events-none absolute inset-0 z-10 flex items-center justify-center">
      <div
        key={flash.key}
        data-testid="flash-icon"
        data-icon-name={flash.icon}
        className="flex h-20 w-20 animate-ping-out items-center justify-center rounded-full bg-black/55 text-white backdrop-blur-md"
      >
        <Icon name={flash.icon} fill size={44} />
      </div>
    </div>
  );
}
