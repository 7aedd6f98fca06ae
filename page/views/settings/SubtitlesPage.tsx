import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { Button, Switch } from '../controls';
import { LanguagePicker } from './LanguagePicker';
import { SectionCard, SettingRow } from './layout';

export function SubtitlesPage() {
  const t = useT();
  const autoSubs = useStore((s) => s.settings.autoSubs);
  const subLanguage = useStore((s) => s.settings.subLanguage);
  const updateSettings = useStore((s) => s.updateSettings);
  const openDialog = useStore((s) => s.openDialog);
  const sub = useStore((s) => s.settings.sub);

  return (
    <SectionCard>
      <SettingRow title={t('autoSubs')} desc={t('autoSubsDesc')}>
        <Switch
          label={t('autoSubs')}
          checked={autoSubs}
          onChange={(on) => updateSettings({ autoSubs: on })}
        />
      </SettingRow>
      <SettingRow title={t('subLanguage')} desc={t('subLanguageDesc')}>
        <LanguagePicker
          name="sub-language"
          label={t('subLanguage')}
          value={subLanguage}
          forcedOnly
          onChange={(value) => updateSettings({ subLanguage: value })}
        />
      </SettingRow>
      <SettingRow title={t('assOverride')} desc={t('assOverrideDesc')}>
        <Switch
          label={t('assOverride')}
          checked={sub.assOverride}
          onChange={(assOverride) => updateSettings({ sub: { ...sub, assOverride } })}
        />
      </SettingRow>
      <SettingRow title={t('subStyleTitle')} desc={t('subStyleDesc')}>
        <Button variant="tonal" icon="text_fields" onClick={() => openDialog({ type: 'subs' })}>
          {t('customize')}
        </Button>
      </SettingRow>
    </SectionCard>
  );
}
