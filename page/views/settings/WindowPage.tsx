import type { MessageKey } from '../../core/i18n';
import { useT } from '../../core/i18n';
import { useStore, type Settings } from '../../core/store';
import { Icon, Switch, cx, type IconName } from '../controls';
import { SectionCard, SettingRow } from './layout';

const START_MODES: readonly {
  value: Settings['startMode'];
  icon: IconName;
  title: MessageKey;
  desc: MessageKey;
}[] = [
  {
    value: 'remember',
    icon: 'straighten',
    title: 'startModeRemember',
    desc: 'startModeRememberDesc',
  },
  {
    value: 'maximized',
    icon: 'fit_screen',
    title: 'startModeMaximized',
    desc: 'startModeMaximizedDesc',
  },
];

export function WindowPage() {
  const t = useT();
  const startMode = useStore((s) => s.settings.startMode);
  const alwaysOnTop = useStore((s) => s.settings.alwaysOnTop);
  const onTopAvailable = useStore((s) => s.onTopAvailable);
  const updateSettings = useStore((s) => s.updateSettings);

  return (
    <>
      <SectionCard title={t('startMode')} desc={t('startModeDesc')}>
        <div
          role="radiogroup"
          aria-label={t('startMode')}
          className="grid grid-cols-1 gap-3 px-5 pb-5 pt-3 sm:grid-cols-2"
        >
          {START_MODES.map((mode) => {
            const selected = mode.value === startMode;
            return (
              <button
                key={mode.value}
                type="button"
                role="radio"
                aria-checked={selected}
                data-start-mode={mode.value}
                onClick={() => updateSettings({ startMode: mode.value })}
                className={cx(
                  'focus-ring relative flex items-start gap-3 rounded-m3-md border p-4 text-left outline-none',
                  'transition-all duration-200 ease-emphasized active:scale-[.98]',
                  selected
                    ? 'border-2 border-primary bg-primary/[.08]'
                    : 'border-outline-variant hover:bg-on-surface/[.08]',
                )}
              >
                <span
                  className={cx(
                    'flex h-10 w-10 shrink-0 items-center justify-center rounded-m3-sm',
                    selected
                      ? 'bg-primary text-on-primary'
                      : 'bg-surface-container-highest text-on-surface-variant',
                  )}
                >
                  <Icon name={mode.icon} size={22} />
                </span>
                <span className="min-w-0 flex-1 pr-6">
                  <span className="block text-title-sm text-on-surface">{t(mode.title)}</span>
                  <span className="block text-body-sm text-on-surface-variant">{t(mode.desc)}</span>
                </span>
                {selected && (
                  <span className="absolute right-3 top-3 flex h-5 w-5 animate-pop items-center justify-center rounded-full bg-primary text-on-primary">
                    <Icon name="check" size={14} />
                  </span>
                )}
              </button>
            );
          })}
        </div>
      </SectionCard>
      <SectionCard>
        <SettingRow
          title={t('alwaysOnTop')}
          desc={onTopAvailable ? undefined : t('alwaysOnTopUnavailable')}
        >
          {/* A disabled switch takes no pointer events, so its wrapper carries the tooltip. */}
          <span title={onTopAvailable ? undefined : t('alwaysOnTopUnavailable')}>
            <Switch
              label={t('alwaysOnTop')}
              checked={onTopAvailable && alwaysOnTop}
              disabled={!onTopAvailable}
              onChange={(on) => updateSettings({ alwaysOnTop: on })}
            />
          </span>
        </SettingRow>
      </SectionCard>
    </>
  );
}
