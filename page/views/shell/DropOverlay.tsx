import { useT } from '../../core/i18n';
import { Icon } from '../controls';

/** Shown while files are dragged over the window; it never takes the pointer. */
export function DropOverlay() {
  const t = useT();
  return (
    <div
      data-testid="drop-overlay"
      className="pointer-events-none fixed inset-0 z-[90] flex animate-fade-in items-center justify-center bg-primary/20 backdrop-blur-sm"
    >
      <div className="flex animate-scale-in flex-col items-center gap-3 rounded-m3-xl border-2 border-dashed border-primary bg-primary-container px-12 py-10 text-on-primary-container shadow-2xl">
        <Icon name="movie" size={56} className="text-primary" />
        <div className="text-title-lg">{t('dropTitle')}</div>
        <div className="text-body-md opacity-80">{t('dropSub')}</div>
      </div>
    </div>
  );
}
