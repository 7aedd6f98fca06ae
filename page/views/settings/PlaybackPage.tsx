import { useLang, useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { SegmentedButtons, Switch } from '../controls';
import { LanguagePicker } from './LanguagePicker';
import { SectionCard, SettingRow } from './layout';

const SEEK_STEPS = [5, 10, 15] as const;
const HIDE_DELAYS = [1500, 2500, 5000] as const;

export function PlaybackPage() {
  const t = useT();
  const lang = useLang();
  const settings = useStore((s) => s.settings);
  const updateSettings = useStore((s) => s.updateSettings);
  // Vietnamese writes its decimals with a comma, as its texts do.
  const seconds = (n: number) =>
    t('nSeconds', { n: lang === 'vi' ? String(n).replace('.', ',') : n });

  return (
    <SectionCard>
      <SettingRow title={t('resumePlayback')} desc={t('resumePlaybackDesc')}>
        <Switch
          label={t('resumePlayback')}
          checked={settings.resume}
          onChange={(resume) => updateSettings({ resume })}
        />
      </SettingRow>
      <SettingRow title={t('autoQueue')} desc={t('autoQueueDesc')}>
        <Switch
          label={t('autoQueue')}
          checked={settings.autoQueue}
          onChange={(autoQueue) => updateSettings({ autoQueue })}
        />
      </SettingRow>
      <SettingRow title={t('audioLanguage')} desc={t('audioLanguageDesc')}>
        <LanguagePicker
          name="audio-language"
          label={t('audioLanguage')}
          value={settings.audioLanguage}
          onChange={(audioLanguage) => updateSettings({ audioLanguage })}
        />
      </SettingRow>
      <SettingRow title={t('seekStep')}>
        <SegmentedButtons<number>
          label={t('seekStep')}
          value={settings.seekStep}
          options={SEEK_STEPS.map((n) => ({ value: n, label: seconds(n) }))}
          onChange={(seekStep) => updateSettings({ seekStep })}
        />
      </SettingRow>
      <SettingRow title={t('hideControls')}>
        <SegmentedButtons<number>
          label={t('hideControls')}
          value={settings.hideDelay}
          options={HIDE_DELAYS.map((ms) => ({ value: ms, label: seconds(ms / 1000) }))}
          onChange={(hideDelay) => updateSettings({ hideDelay })}
        />
      </SettingRow>
    </SectionCard>
  );
}
