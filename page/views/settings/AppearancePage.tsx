import { languageNames, useT } from '../../core/i18n';
import { useStore, type Settings } from '../../core/store';
import { SegmentedButtons } from '../controls';
import { FontCard } from './FontCard';
import { SectionCard, SettingRow } from './layout';
import { ThemeColorCard } from './ThemeColorCard';

export function AppearancePage() {
  const t = useT();
  const language = useStore((s) => s.settings.language);
  const themeMode = useStore((s) => s.settings.themeMode);
  const updateSettings = useStore((s) => s.updateSettings);

  return (
    <>
      <SectionCard>
        <SettingRow title={t('language')}>
          <SegmentedButtons<Settings['language']>
            label={t('language')}
            value={language}
            onChange={(v) => updateSettings({ language: v })}
            options={[
              { value: 'auto', label: t('langAuto') },
              { value: 'en', label: languageNames.en },
              { value: 'vi', label: languageNames.vi },
            ]}
          />
        </SettingRow>
        <SettingRow title={t('theme')}>
          <SegmentedButtons<Settings['themeMode']>
            label={t('theme')}
            value={themeMode}
            onChange={(v) => updateSettings({ themeMode: v })}
            options={[
              { value: 'system', label: t('themeSystem'), icon: 'brightness_auto' },
              { value: 'light', label: t('themeLight'), icon: 'light_mode' },
              { value: 'dark', label: t('themeDark'), icon: 'dark_mode' },
            ]}
          />
        </SettingRow>
      </SectionCard>
      <ThemeColorCard />
      <FontCard />
    </>
  );
}
