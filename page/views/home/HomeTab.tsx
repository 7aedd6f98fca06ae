import type { CSSProperties } from 'react';
import { useT } from '../../core/i18n';
import { pathKey } from '../../core/paths';
import { useStore, type ProgressEntry, type RecentEntry } from '../../core/store';
import { AppIcon, AuthorCredit, Button, Icon } from '../controls';
import { confirmClearHistory } from '../dialogs';
import { RecentCard } from './RecentCard';
import { CARD_GRID } from './entrance';

const CONTINUE_MAX = 8;

/** Recents started but not finished (between 2 % and 95 %), newest first, at most eight. */
export function continueWatching(
  recents: readonly RecentEntry[],
  progress: Readonly<Record<string, ProgressEntry>>,
): RecentEntry[] {
  return recents
    .filter((r) => {
      const p = progress[pathKey(r.path)];
      return p !== undefined && p.dur > 0 && p.pos > p.dur * 0.02 && p.pos < p.dur * 0.95;
    })
    .slice(0, CONTINUE_MAX);
}

const rise = (ms: number): CSSProperties => ({ animationDelay: `${ms}ms` });

function Welcome() {
  const t = useT();
  return (
    <div
      data-testid="welcome"
      className="flex min-h-full flex-col items-center justify-center gap-5 px-8 py-10 text-center"
    >
      <AppIcon size={96} className="animate-rise rounded-3xl" />
      <h2 className="animate-rise text-headline-lg text-on-surface" style={rise(80)}>
        Orvena
      </h2>
      <p className="max-w-md animate-rise text-body-lg text-on-surface-variant" style={rise(140)}>
        {t('homeTagline')}
      </p>
      <div
        className="flex animate-rise items-center gap-3 rounded-m3-lg border-2 border-dashed border-outline-variant px-6 py-4 text-body-md text-on-surface-variant"
        style={rise(200)}
      >
        <Icon name="drag_pan" size={22} />
        {t('dropHint')}
      </div>
      <div className="animate-rise" style={rise(280)}>
        <AuthorCredit centered />
      </div>
    </div>
  );
}

function Section({
  title,
  action,
  children,
  testId,
}: {
  title: string;
  action?: React.ReactNode;
  children: React.ReactNode;
  testId: string;
}) {
  return (
    <section data-testid={testId} className="pt-2">
      <div className="flex min-h-12 items-center justify-between px-8 pb-2">
        <h2 className="text-title-lg text-on-surface">{title}</h2>
        {action}
      </div>
      {children}
    </section>
  );
}

/** Continue watching and recently opened, or the welcome panel on first use. */
export function HomeTab() {
  const t = useT();
  const recents = useStore((s) => s.recents);
  const progress = useStore((s) => s.progress);
  if (recents.length === 0) return <Welcome />;
  const started = continueWatching(recents, progress);

  return (
    <div className="flex flex-col gap-4">
      {started.length > 0 && (
        <Section testId="continue-watching" title={t('continueWatching')}>
          <div role="list" className={CARD_GRID}>
            {started.map((r, i) => (
              <RecentCard key={r.path} entry={r} order={i} />
            ))}
          </div>
        </Section>
      )}
      <Section
        testId="recently-opened"
        title={t('recent')}
        action={
          <Button variant="text" icon="delete_sweep" onClick={confirmClearHistory}>
            {t('clearHistory')}
          </Button>
        }
      >
        <div role="list" className={CARD_GRID}>
          {recents.map((r, i) => (
            <RecentCard key={r.path} entry={r} order={i} />
          ))}
        </div>
      </Section>
    </div>
  );
}
