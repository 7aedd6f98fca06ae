import type { CSSProperties } from 'react';
import { useT, type MessageKey } from '../../core/i18n';
import { useStore, type SubStyle } from '../../core/store';
import { Button, DialogFrame, IconButton, SegmentedButtons, Slider, cx } from '../controls';
import { DialogField } from './DialogField';
import { TrackRow } from './TrackRow';
import { closeDialog } from './close';

export const SUB_COLORS = ['#FFFFFF', '#FFE45C', '#7CFFB2', '#6FD8FF', '#FF9AA2'] as const;
const SUB_COLOR_NAMES: Record<(typeof SUB_COLORS)[number], MessageKey> = {
  '#FFFFFF': 'colorWhite',
  '#FFE45C': 'colorYellow',
  '#7CFFB2': 'colorGreen',
  '#6FD8FF': 'colorBlue',
  '#FF9AA2': 'colorPink',
};
const DELAY_STEP_MS = 100;
const DELAY_SLIDER_MS = 10_000;
const PREVIEW_BASE_PX = 16;

/** "+1.5 s", "0.0 s", "-0.3 s". */
export function delayText(ms: number): string {
  const s = (ms / 1000).toFixed(1);
  return `${ms > 0 ? '+' : ''}${s} s`;
}

// Every change goes to the settings at once, over the style as it is now.
function changeSub(change: Partial<SubStyle>) {
  const { settings, updateSettings } = useStore.getState();
  updateSettings({ sub: { ...settings.sub, ...change } });
}

/** How a cue of this style looks on the video; shared by the preview strip. */
export function previewStyle(sub: SubStyle): CSSProperties {
  const style: CSSProperties = {
    fontSize: `${((1.1 * sub.size) / 100) * PREVIEW_BASE_PX}px`,
    color: sub.color,
  };
  if (sub.bg !== 'none') style.textShadow = '0 0 4px #000, 1px 1px 2px #000';
  if (sub.bg === 'box') {
    style.background = `rgba(0, 0, 0, ${sub.opacity})`;
    style.padding = '2px 10px';
    style.borderRadius = '8px';
  }
  return style;
}

export function SubtitleDialog() {
  const t = useT();
  const tracks = useStore((s) => s.subTracks);
  const subIndex = useStore((s) => s.subIndex);
  const delay = useStore((s) => s.subDelay);
  const sub = useStore((s) => s.settings.sub);
  const { selectSub, loadSubFile, setSubDelay } = useStore.getState();

  return (
    <DialogFrame
      wide
      title={t('subtitles')}
      onClose={closeDialog}
      actions={
        <Button variant="text" onClick={closeDialog}>
          {t('done')}
        </Button>
      }
    >
      <div role="radiogroup" aria-label={t('subtitles')} className="flex flex-col gap-1">
        {tracks.length === 0 ? (
          <p className="px-1 py-3 text-body-md text-on-surface-variant">{t('noSubs')}</p>
        ) : (
          <>
            <TrackRow
              label={t('off')}
              selected={subIndex < 0}
              onSelect={() => void selectSub(-1)}
            />
            {tracks.map((track, i) => (
              <TrackRow
                key={track.id}
                label={track.label}
                selected={subIndex === i}
                onSelect={() => void selectSub(i)}
              />
            ))}
          </>
        )}
      </div>
      <div className="mb-2 mt-3">
        <Button variant="tonal" icon="upload_file" onClick={() => void loadSubFile()}>
          {t('loadSubtitle')}
        </Button>
      </div>

      <div className="mt-4">
        <DialogField label={t('subDelay')} value={delayText(delay)}>
          <div className="flex items-center gap-3">
            <IconButton
              variant="tonal"
              size="sm"
              icon="remove"
              title={t('subDelayStepDown')}
              onClick={() => setSubDelay(useStore.getState().subDelay - DELAY_STEP_MS)}
            />
            <Slider
              className="flex-1"
              label={t('subDelay')}
              value={delay}
              min={-DELAY_SLIDER_MS}
              max={DELAY_SLIDER_MS}
              step={DELAY_STEP_MS}
              onChange={setSubDelay}
            />
            <IconButton
              variant="tonal"
              size="sm"
              icon="add"
              title={t('subDelayStepUp')}
              onClick={() => setSubDelay(useStore.getState().subDelay + DELAY_STEP_MS)}
            />
            <Button variant="text" onClick={() => setSubDelay(0)}>
              {t('reset')}
            </Button>
          </div>
        </DialogField>

        <DialogField label={t('subSize')} value={`${sub.size}%`}>
          <Slider
            label={t('subSize')}
            value={sub.size}
            min={50}
            max={220}
            step={5}
            onChange={(size) => changeSub({ size })}
          />
        </DialogField>

        <DialogField label={t('subPosition')} value={`${sub.bottom}%`}>
          <Slider
            label={t('subPosition')}
            value={sub.bottom}
            min={0}
            max={40}
            step={1}
            onChange={(bottom) => changeSub({ bottom })}
          />
        </DialogField>

        <DialogField label={t('subColor')}>
          <div role="group" aria-label={t('subColor')} className="flex gap-3">
            {SUB_COLORS.map((color) => {
              const current = sub.color.toUpperCase() === color;
              return (
                <button
                  key={color}
                  type="button"
                  aria-label={t(SUB_COLOR_NAMES[color])}
                  aria-pressed={current}
                  onClick={() => changeSub({ color })}
                  className={cx(
                    'focus-ring h-9 w-9 rounded-full border border-outline-variant outline-none transition-shadow',
                    current &&
                      'ring-2 ring-primary ring-offset-2 ring-offset-surface-container-high',
                  )}
                  style={{ backgroundColor: color }}
                />
              );
            })}
          </div>
        </DialogField>

        <DialogField label={t('subBackground')}>
          <SegmentedButtons
            label={t('subBackground')}
            value={sub.bg}
            options={[
              { value: 'none', label: t('bgNone') },
              { value: 'shadow', label: t('bgShadow') },
              { value: 'box', label: t('bgBox') },
            ]}
            onChange={(bg) => changeSub({ bg })}
          />
        </DialogField>

        {sub.bg === 'box' && (
          <DialogField label={t('subOpacity')} value={`${Math.round(sub.opacity * 100)}%`}>
            <Slider
              label={t('subOpacity')}
              value={sub.opacity}
              min={0.1}
              max={1}
              step={0.05}
              onChange={(opacity) => changeSub({ opacity })}
            />
          </DialogField>
        )}

        <div
          data-testid="sub-preview"
          className="mt-4 flex h-24 items-center justify-center overflow-hidden rounded-m3-sm bg-black px-4 text-center"
        >
          <span style={previewStyle(sub)}>{t('subPreview')}</span>
        </div>
      </div>
    </DialogFrame>
  );
}
