import { useT } from '../../core/i18n';
import { AppIcon } from '../controls';

export function LoadingScreen() {
  const t = useT();
  return (
    <div className="flex h-full flex-col items-center justify-center gap-4 bg-surface text-on-surface-variant">
      <AppIcon size={72} />
      <span className="text-body-md">{t('loading')}</span>
    </div>
  );
}
