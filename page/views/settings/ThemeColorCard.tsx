import { useRef, useState, type KeyboardEvent } from 'react';
import { useT } from '../../core/i18n';
import { useStore } from '../../core/store';
import { DEFAULT_SEED, SEED_PALETTE, schemeFromSeed, type Role } from '../../core/theme';
import { Button, Icon, cx } from '../controls';
import { SectionCard } from './layout';
import { checkColor, hexFieldValue, isDefaultSeed, paletteName } from './rules';
import { useResolvedDark } from './useResolvedDark';

const PREVIEW_ROLES: readonly Role[] = [
  'primary',
  'primary-container',
  'secondary-container',
  'tertiary-container',
  'surface-container-highest',
];

const SWATCH =
  'focus-ring relative flex h-9 w-9 shrink-0 items-center justify-center rounded-full outline-none transition-transform duration-200 ease-emphasized hover:scale-110';
// The ring sits outside the swatch with a gap of the card's colour, so it shows on any hue.
const RING = 'ring-2 ring-on-surface ring-offset-2 ring-offset-surface-container';

export function ThemeColorCard() {
  const t = useT();
  const seed = useStore((s) => s.settings.seedColor);
  const themeMode = useStore((s) => s.settings.themeMode);
  const updateSettings = useStore((s) => s.updateSettings);
  const dark = useResolvedDark(themeMode);
  const [hex, setHex] = useState('');
  const picker = useRef<HTMLInputElement>(null);

  const scheme = schemeFromSeed(seed, dark);
  const name = paletteName(seed);
  const setSeed = (seedColor: string) => updateSettings({ seedColor });

  const commitHex = () => {
    const value = hexFieldValue(hex);
    if (value !== null) setSeed(value);
    setHex('');
  };
  const onHexKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') commitHex();
  };

  return (
    <SectionCard title={t('themeColor')} desc={t('themeColorDesc')}>
      <div className="flex flex-col gap-5 px-5 py-4">
        <div className="flex flex-wrap items-center gap-4">
          <div
            data-testid="theme-preview"
            aria-hidden="true"
            className="flex h-10 w-40 shrink-0 overflow-hidden rounded-m3-sm shadow-sm"
          >
            {PREVIEW_ROLES.map((role) => (
              <span
                key={role}
                data-role={role}
                className="flex-1 transition-colors duration-500"
                style={{ backgroundColor: `rgb(${scheme[role]})` }}
              />
            ))}
          </div>
          <div className="min-w-0 flex-1">
            <div
              data-testid="seed-name"
              lang={name === null ? undefined : 'en'}
              className="text-title-sm text-on-surface"
            >
              {name ?? t('customColor')}
            </div>
            <div
              data-testid="seed-hex"
              className="text-body-sm tabular-nums text-on-surface-variant"
            >
              {seed.toUpperCase()}
            </div>
          </div>
          {!isDefaultSeed(seed) && (
            <Button variant="text" icon="restart_alt" onClick={() => setSeed(DEFAULT_SEED)}>
              {t('reset')}
            </Button>
          )}
        </div>

        <div role="radiogroup" aria-label={t('themeColor')} className="flex flex-wrap gap-3">
          {SEED_PALETTE.map((swatch) => {
            const selected = name === swatch.name;
            return (
              <button
                key={swatch.hex}
                type="button"
                role="radio"
                aria-checked={selected}
                // The palette's names are English in every language; a screen reader
                // speaking another one is told so, and says them as English words.
                lang="en"
                aria-label={swatch.name}
                title={swatch.name}
                data-swatch={swatch.hex}
                onClick={() => setSeed(swatch.hex)}
                className={cx(SWATCH, selected && RING)}
                style={{ backgroundColor: swatch.hex }}
              >
                {selected && (
                  <span style={{ color: checkColor(swatch.hex) }} className="flex">
                    <Icon name="check" size={20} className="animate-pop" />
                  </span>
                )}
              </button>
            );
          })}
          <button
            type="button"
            role="radio"
            aria-checked={name === null}
            aria-label={t('customColor')}
            title={t('customColor')}
            data-swatch="custom"
            onClick={() => picker.current?.click()}
            className={cx(
              SWATCH,
              name === null ? RING : 'border border-outline text-on-surface-variant',
            )}
            style={name === null ? { backgroundColor: seed, color: checkColor(seed) } : undefined}
          >
            <Icon name="colorize" size={18} />
          </button>
          <input
            ref={picker}
            type="color"
            tabIndex={-1}
            aria-hidden="true"
            // The engine opens the desktop's colour chooser for this input.
            className="pointer-events-none absolute h-0 w-0 opacity-0"
            value={/^#[0-9a-f]{6}$/i.test(seed) ? seed.toLowerCase() : '#000000'}
            onChange={(e) => {
              const picked = hexFieldValue(e.target.value);
              if (picked !== null) setSeed(picked);
            }}
          />
        </div>

        <label className="flex flex-wrap items-center justify-between gap-x-6 gap-y-2">
          <span className="text-body-lg text-on-surface">{t('hexColor')}</span>
          <input
            type="text"
            data-testid="hex-field"
            maxLength={7}
            spellCheck={false}
            placeholder={seed}
            value={hex}
            onChange={(e) => setHex(e.target.value)}
            onBlur={commitHex}
            onKeyDown={onHexKey}
            className="focus-ring h-10 w-36 rounded-full border border-outline bg-transparent px-4 font-mono text-body-md uppercase text-on-surface outline-none placeholder:text-on-surface-variant/70 focus:border-primary"
          />
        </label>
      </div>
    </SectionCard>
  );
}
