import { useEffect, useState } from 'react';
import { useT } from '../../core/i18n';
import { appVersion } from '../../core/shell';
import { useStore } from '../../core/store';
import { AppIcon, AuthorCredit, Button } from '../controls';
import { SectionCard } from './layout';

const APP_NAME = 'Orvena';

/** The shell's version of the application; null until (or unless) it answers. */
function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    appVersion()
      .then((v) => live && typeof v === 'string' && setVersion(v))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export function AboutPage() {
  const t = useT();
  const version = useAppVersion();
  const openDialog = useStore((s) => s.openDialog);

  return (
    <SectionCard>
      <div className="flex flex-col items-center gap-3 px-6 py-8 text-center">
        <AppIcon size={72} className="rounded-m3-md shadow-md" />
        <h3 className="text-headline-sm text-on-surface">{APP_NAME}</h3>
        <p data-testid="app-version" className="text-body-md tabular-nums text-on-surface-variant">
          {t('version')} {version ?? '…'}
        </p>
        <p className="max-w-md text-body-lg text-on-surface">{t('aboutTagline')}</p>
        <AuthorCredit centered />
        <p className="text-body-sm text-on-surface-variant">{t('aboutLicense')}</p>
        <Button
          variant="tonal"
          icon="keyboard"
          className="mt-2"
          onClick={() => openDialog({ type: 'shortcuts' })}
        >
          {t('shortcuts')}
        </Button>
      </div>
    </SectionCard>
  );
}
