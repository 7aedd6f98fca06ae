import { useT } from '../../core/i18n';
import { useStore, type HomeTab as Tab } from '../../core/store';
import { Button, Icon, SegmentedButtons } from '../controls';
import { HomeTab } from './HomeTab';
import { LibraryTab } from './LibraryTab';

/** The tab shown until the user picks one: history first, else a non-empty library. */
export function chooseTab(chosen: Tab | null, recents: number, library: number): Tab {
  if (chosen) return chosen;
  return recents > 0 || library === 0 ? 'home' : 'library';
}

/** What the window shows when no video is playing: the home and library tabs. */
export function HomeScreen() {
  const t = useT();
  const tab = useStore((s) => chooseTab(s.homeTab, s.recents.length, s.library.length));
  const count = useStore((s) => s.library.length);
  const syncing = useStore((s) => s.syncing);
  const a = useStore.getState;

  return (
    <div data-testid="home-screen" className="flex h-full flex-col">
      <header className="flex shrink-0 flex-wrap items-center gap-3 px-8 pb-3 pt-5">
        <SegmentedButtons<Tab>
          label={t('homeSections')}
          value={tab}
          onChange={(homeTab) => a().set({ homeTab })}
          options={[
            { value: 'home', label: t('home'), icon: 'home' },
            {
              value: 'library',
              label: count > 0 ? `${t('library')} (${count})` : t('library'),
              icon: 'video_library',
            },
          ]}
        />
        {syncing && (
          <span
            role="status"
            data-testid="home-scanning"
            className="flex items-center gap-1.5 text-body-sm text-on-surface-variant"
          >
            <Icon name="sync" size={16} className="animate-spin" />
            {t('scanning')}
          </span>
        )}
        <div className="ml-auto flex gap-2">
          <Button icon="video_file" className="w-[150px]" onClick={() => void a().openFiles()}>
            {t('openFiles')}
          </Button>
          <Button
            variant="tonal"
            icon="folder_open"
            className="w-[150px]"
            onClick={() => void a().openFolder()}
          >
            {t('openFolder')}
          </Button>
        </div>
      </header>
      <div key={tab} className="min-h-0 flex-1 animate-rise overflow-y-auto pb-6">
        {tab === 'home' ? <HomeTab /> : <LibraryTab />}
      </div>
    </div>
  );
}
