import { useState } from 'react';
import { useT } from '../../core/i18n';
import { Icon, cx } from '../controls';
import { AboutPage } from './AboutPage';
import { AppearancePage } from './AppearancePage';
import { DataPage } from './DataPage';
import { LibraryPage } from './LibraryPage';
import { PlaybackPage } from './PlaybackPage';
import { SECTIONS, type SectionId } from './sections';
import { SubtitlesPage } from './SubtitlesPage';
import { WindowPage } from './WindowPage';

const PAGES: Record<SectionId, () => JSX.Element> = {
  appearance: AppearancePage,
  playback: PlaybackPage,
  library: LibraryPage,
  subtitles: SubtitlesPage,
  window: WindowPage,
  data: DataPage,
  about: AboutPage,
};

/**
 * The rail of sections and the chosen section's page. The section is local
 * state, so every visit to the screen starts again at the appearance page.
 */
export function SettingsScreen() {
  const t = useT();
  const [current, setCurrent] = useState<SectionId>('appearance');
  const section = SECTIONS.find((s) => s.id === current) ?? SECTIONS[0];
  const Page = PAGES[section.id];

  return (
    <div data-testid="settings-screen" className="flex h-full min-h-0">
      <nav
        data-testid="settings-rail"
        aria-label={t('settings')}
        className="flex w-[220px] shrink-0 flex-col gap-1 overflow-y-auto p-3 max-[900px]:w-[76px]"
      >
        {SECTIONS.map((s) => {
          const selected = s.id === section.id;
          const title = t(s.title);
          return (
            <button
              key={s.id}
              type="button"
              title={title}
              aria-label={title}
              aria-current={selected ? 'page' : undefined}
              data-section={s.id}
              onClick={() => setCurrent(s.id)}
              className={cx(
                'focus-ring group flex h-12 shrink-0 items-center gap-3 rounded-full px-4 outline-none',
                'text-label-lg transition-colors duration-200 ease-emphasized max-[900px]:justify-center max-[900px]:px-0',
                selected
                  ? 'bg-secondary-container text-on-secondary-container'
                  : 'text-on-surface-variant hover:bg-on-surface/[.08]',
              )}
            >
              <Icon
                name={s.icon}
                size={22}
                fill={selected}
                className={cx(
                  'transition-transform duration-200 ease-emphasized',
                  !selected && 'group-hover:scale-110',
                )}
              />
              <span className="truncate max-[900px]:hidden">{title}</span>
            </button>
          );
        })}
      </nav>
      <div className="min-w-0 flex-1 overflow-y-auto">
        <div key={section.id} className="mx-auto max-w-[760px] animate-rise px-6 pb-10 pt-6">
          <header className="mb-6 flex items-center gap-4">
            <div className="flex h-11 w-11 shrink-0 items-center justify-center rounded-m3-sm bg-primary-container text-on-primary-container">
              <Icon name={section.icon} size={24} />
            </div>
            <div className="min-w-0">
              <h2 className="text-headline-sm text-on-surface">{t(section.title)}</h2>
              <p className="text-body-md text-on-surface-variant">{t(section.desc)}</p>
            </div>
          </header>
          <div className="flex flex-col gap-4">
            <Page />
          </div>
        </div>
      </div>
    </div>
  );
}
