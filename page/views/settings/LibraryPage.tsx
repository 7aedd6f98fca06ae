import { useT } from '../../core/i18n';
import { pathText } from '../../core/paths';
import { useStore } from '../../core/store';
import { Button, Icon, IconButton, Switch } from '../controls';
import { SectionCard, SettingRow } from './layout';

export function LibraryPage() {
  const t = useT();
  const autoScanVideos = useStore((s) => s.settings.autoScanVideos);
  const folders = useStore((s) => s.settings.libraryFolders);
  const syncing = useStore((s) => s.syncing);
  const updateSettings = useStore((s) => s.updateSettings);
  const syncLibrary = useStore((s) => s.syncLibrary);
  const addLibraryFolder = useStore((s) => s.addLibraryFolder);
  const removeLibraryFolder = useStore((s) => s.removeLibraryFolder);

  return (
    <>
      <SectionCard>
        <SettingRow title={t('autoScanVideos')} desc={t('autoScanVideosDesc')}>
          <Switch
            label={t('autoScanVideos')}
            checked={autoScanVideos}
            onChange={(on) => updateSettings({ autoScanVideos: on })}
          />
        </SettingRow>
        <SettingRow title={t('scanNow')}>
          <Button
            variant="tonal"
            icon="refresh"
            disabled={syncing}
            onClick={() => void syncLibrary(false, true)}
          >
            {syncing ? t('scanning') : t('refresh')}
          </Button>
        </SettingRow>
      </SectionCard>
      <SectionCard title={t('libraryFolders')} desc={t('libraryFoldersDesc')}>
        <div className="flex flex-col gap-1 px-3 py-3" data-testid="library-folders">
          {folders.length === 0 ? (
            <p className="px-2 py-3 text-body-md text-on-surface-variant">{t('noFolders')}</p>
          ) : (
            folders.map((folder) => (
              <div
                key={folder}
                data-folder={folder}
                className="flex h-12 items-center gap-3 rounded-m3-sm px-2 hover:bg-on-surface/[.04]"
              >
                <Icon name="folder" size={20} className="text-on-surface-variant" />
                <span
                  title={pathText(folder)}
                  className="min-w-0 flex-1 truncate text-body-md text-on-surface"
                >
                  {pathText(folder)}
                </span>
                <IconButton
                  icon="close"
                  size="sm"
                  title={t('removeFolder')}
                  onClick={() => removeLibraryFolder(folder)}
                />
              </div>
            ))
          )}
          <div className="px-2 pt-2">
            <Button
              variant="tonal"
              icon="create_new_folder"
              onClick={() => void addLibraryFolder()}
            >
              {t('addFolder')}
            </Button>
          </div>
        </div>
      </SectionCard>
    </>
  );
}
