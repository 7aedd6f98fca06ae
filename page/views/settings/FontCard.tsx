import type { MessageKey } from '../../core/i18n';
import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { FONTS, FONT_GROUPS, findFont, type FontGroup } from '../../core/theme';
import { Icon, cx } from '../controls';
import { SectionCard } from './layout';

const GROUP_TITLES: Record<FontGroup, MessageKey | null> = {
  system: null,
  bundled: 'fontGroupBundled',
  windows: 'fontGroupWindows',
};

export function FontCard() {
  const t = useT();
  const fontFamily = useStore((s) => s.settings.fontFamily);
  const updateSettings = useStore((s) => s.updateSettings);
  // An unknown stored id paints the first font, so that tile is the one marked.
  const current = findFont(fontFamily);

  return (
    <SectionCard title={t('fontFamily')} desc={t('fontFamilyDesc')}>
      <div className="flex flex-col gap-4 px-5 py-4">
        {FONT_GROUPS.map((group) => {
          const title = GROUP_TITLES[group];
          return (
            <div key={group} role="group" aria-label={title ? t(title) : t('fontSystem')}>
              {title && (
                <h4 className="mb-2 text-label-lg text-on-surface-variant [font-variant-caps:all-small-caps]">
                  {t(title)}
                </h4>
              )}
              <div className="grid grid-cols-[repeat(auto-fill,minmax(132px,1fr))] gap-2">
                {FONTS.filter((f) => f.group === group).map((font) => {
                  const selected = font.id === current.id;
                  const label = font.id === 'system' ? t('fontSystem') : font.label;
                  return (
                    <button
                      key={font.id}
                      type="button"
                      aria-pressed={selected}
                      data-font={font.id}
                      onClick={() => updateSettings({ fontFamily: font.id })}
                      style={{ fontFamily: font.stack }}
                      className={cx(
                        'focus-ring relative flex h-[68px] flex-col items-start justify-center rounded-m3-md border px-3 text-left outline-none',
                        'transition-all duration-200 ease-emphasized active:scale-[.97]',
                        selected
                          ? 'border-2 border-primary bg-primary/[.08]'
                          : 'border-outline-variant hover:bg-on-surface/[.08]',
                      )}
                    >
                      <span className="text-[22px] leading-7 text-on-surface">Aa</span>
                      <span className="w-full truncate text-body-sm text-on-surface-variant">
                        {label}
                      </span>
                      {selected && (
                        <span className="absolute right-2 top-2 flex h-5 w-5 animate-pop items-center justify-center rounded-full bg-primary text-on-primary">
                          <Icon name="check" size={14} />
                        </span>
                      )}
                    </button>
                  );
                })}
              </div>
            </div>
          );
        })}
        <p
          data-testid="font-preview"
          style={{ fontFamily: current.stack }}
          className="rounded-m3-md bg-surface-container-highest px-4 py-3 text-body-lg text-on-surface"
        >
          {t('fontPreview')}
        </p>
      </div>
    </SectionCard>
  );
}
