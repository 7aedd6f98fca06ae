import { useT } from '../../core/i18n';

/** The 56 px ring shown while a video opens or waits for data. */
export function Spinner() {
  const t = useT();
  return (
    <div className="pointer-events-none absolute inset-0 z-10 flex items-center justify-center">
      <div
        role="progressbar"
        aria-busy="true"
        aria-label={t('loading')}
        data-testid="player-spinner"
        className="h-14 w-14 animate-spin rounded-full border-4 border-white/20 border-t-primary"
      />
    </div>
  );
}
