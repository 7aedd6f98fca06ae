import { useT, type MessageKey } from '../../core/i18n';
import { useStore, type Adjust } from '../../core/store';
import { Button, Chip, DialogFrame, SegmentedButtons, Slider } from '../controls';
import { DialogField } from './DialogField';
import { closeDialog } from './close';

const percent = (v: number) => `${Math.round(v * 100)}%`;

type SliderKey = 'brightness' | 'contrast' | 'saturation' | 'hue' | 'zoom';

const SLIDERS: readonly {
  key: SliderKey;
  min: number;
  max: number;
  step: number;
  show: (v: number) => string;
}[] = [
  { key: 'brightness', min: 0.4, max: 1.8, step: 0.02, show: percent },
  { key: 'contrast', min: 0.4, max: 1.8, step: 0.02, show: percent },
  { key: 'saturation', min: 0, max: 2, step: 0.02, show: percent },
  { key: 'hue', min: -180, max: 180, step: 1, show: (v) => `${v}°` },
  { key: 'zoom', min: 0.5, max: 4, step: 0.05, show: percent },
];

const FITS: readonly { value: Adjust['fit']; label: MessageKey }[] = [
  { value: 'contain', label: 'fitContain' },
  { value: 'cover', label: 'fitCover' },
  { value: 'fill', label: 'fitFill' },
];

/** The change one slider makes; a zoom of 1 or less leaves nothing to pan, so the pan goes too. */
export function sliderChange(key: SliderKey, value: number): Partial<Adjust> {
  if (key === 'zoom' && value <= 1) return { zoom: value, panX: 0, panY: 0 };
  return { [key]: value };
}

export function AdjustDialog() {
  const t = useT();
  const adjust = useStore((s) => s.adjust);
  const { setAdjust, resetAdjust } = useStore.getState();
  const current = () => useStore.getState().adjust;

  return (
    <DialogFrame
      wide
      title={t('videoAdjust')}
      onClose={closeDialog}
      actions={
        <>
          <Button variant="text" onClick={resetAdjust}>
            {t('reset')}
          </Button>
          <Button variant="text" onClick={closeDialog}>
            {t('done')}
          </Button>
        </>
      }
    >
      <DialogField label={t('aspectFit')}>
        <SegmentedButtons
          label={t('aspectFit')}
          value={adjust.fit}
          options={FITS.map((f) => ({ value: f.value, label: t(f.label) }))}
          onChange={(fit) => setAdjust({ fit })}
        />
      </DialogField>
      {SLIDERS.map((s) => (
        <DialogField key={s.key} label={t(s.key)} value={s.show(adjust[s.key])}>
          <Slider
            label={t(s.key)}
            value={adjust[s.key]}
            min={s.min}
            max={s.max}
            step={s.step}
            onChange={(v) => setAdjust(sliderChange(s.key, v))}
          />
        </DialogField>
      ))}
      <div className="mt-5 flex flex-wrap gap-2">
        <Chip
          icon="rotate_left"
          onClick={() => setAdjust({ rotate: (current().rotate + 270) % 360 })}
        >
          {t('rotateLeft')}
        </Chip>
        <Chip
          icon="rotate_right"
          onClick={() => setAdjust({ rotate: (current().rotate + 90) % 360 })}
        >
          {t('rotateRight')}
        </Chip>
        <Chip
          icon="flip"
          selected={adjust.flipH}
          onClick={() => setAdjust({ flipH: !current().flipH })}
        >
          {t('flipH')}
        </Chip>
        <Chip
          icon="flip_v"
          selected={adjust.flipV}
          onClick={() => setAdjust({ flipV: !current().flipV })}
        >
          {t('flipV')}
        </Chip>
      </div>
    </DialogFrame>
  );
}
