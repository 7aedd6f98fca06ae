import { useT } from '../../core/i18n';
import { Button } from '../controls';
import { confirmClearHistory } from '../dialogs';
import { SectionCard, SettingRow } from './layout';

export function DataPage() {
  const t = useT();
  return (
    <SectionCard>
      <SettingRow title={t('clearHistory')} desc={t('clearHistoryText')}>
        <Button variant="tonal" danger icon="delete_sweep" onClick={confirmClearHistory}>
          {t('clear')}
        </Button>
      </SettingRow>
    </SectionCard>
  );
}
