import { useMemo, type CSSProperties } from 'react';
import { useT, type MessageKey } from '../../core/i18n';
import { readout } from '../../core/playback';
import { useStore, type Cue, type SubStyle } from '../../core/store';
import { cuesAround, fileTime, shownTime, splitStyle } from '../../core/subtitles';
import { clockText } from '../../core/text';
import { Button, DialogFrame, IconButton, SegmentedButtons, Slider, Switch, cx } from '../controls';
import { shortcutLabel } from '../shortcuts';
import { DialogField } from './DialogField';
import { TrackRow, trackKeys } from './TrackRow';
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

/** A cue's text on one line, without its styling tags. */
function plainLine(cue: Cue): string {
  return splitStyle(cue.text)
    .map((runs) => runs.map((run) => run.text).join(''))
    .join(' ');
}

/** The secondary line's choice: off, or any track but the primary one. */
function SecondaryTracks() {
  const t = useT();
  const tracks = useStore((s) => s.subTracks);
  const subIndex = useStore((s) => s.subIndex);
  const sub2Index = useStore((s) => s.sub2Index);
  const above = useStore((s) => s.settings.sub.sub2Above);
  const { selectSub2 } = useStore.getState();
  // Row 0 is "Off"; the others stand for these positions in `subTracks`.
  const offered = tracks.map((_, i) => i).filter((i) => i !== subIndex);
  const onKey = trackKeys((row) => void selectSub2(row === 0 ? -1 : offered[row - 1]));
  if (tracks.length < 2) return null;
  return (
    <DialogField label={t('sub2')}>
      <div
        role="radiogroup"
        aria-label={t('sub2')}
        className="flex flex-col gap-1"
        onKeyDown={onKey}
      >
        <TrackRow label={t('off')} selected={sub2Index < 0} onSelect={() => void selectSub2(-1)} />
        {offered.map((i) => (
          <TrackRow
            key={tracks[i].id}
            label={tracks[i].label}
            selected={sub2Index === i}
            onSelect={() => void selectSub2(i)}
          />
        ))}
      </div>
      <label className="mt-2 flex items-center justify-between gap-4 px-1 py-2">
        <span>
          <span className="block text-body-lg text-on-surface">{t('sub2Above')}</span>
          <span className="block text-body-sm text-on-surface-variant">{t('sub2AboveDesc')}</span>
        </span>
        <Switch
          label={t('sub2Above')}
          checked={above}
          onChange={(sub2Above) => changeSub({ sub2Above })}
        />
      </label>
    </DialogField>
  );
}

/**
 * Sync by ear: the lines around the current time; picking one closes the
 * dialog and leaves the player waiting for the mark (the key or the banner's button).
 */
function SyncToLine() {
  const t = useT();
  const cues = useStore((s) => s.subCues);
  const delay = useStore((s) => s.subDelay);
  const scale = useStore((s) => s.subScale);
  const { startSync, openDialog } = useStore.getState();
  // Taken when the dialog opens: the list must not move under the pointer while the video plays.
  const offered = useMemo(
    () => cuesAround(cues, fileTime(readout.currentTime, { delay, scale })),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
    [cues],
  );
  return (
    <DialogField label={t('syncToLine')}>
      <p className="mb-2 px-1 text-body-sm text-on-surface-variant">
        {t('syncHint', { key: shortcutLabel('syncMark') })}
      </p>
      {offered.length === 0 ? (
        <p className="px-1 py-2 text-body-md text-on-surface-variant">{t('syncNoLines')}</p>
      ) : (
        <ul aria-label={t('syncToLine')} className="flex flex-col gap-1">
          {offered.map((cue, i) => (
            <li key={`${cue.start}:${i}`}>
              <button
                type="button"
                data-testid="sync-line"
                onClick={() => {
                  startSync(cue);
                  openDialog(null);
                }}
                className="focus-ring flex min-h-10 w-full items-baseline gap-3 rounded-m3-sm px-3 py-2 text-left text-on-surface outline-none hover:bg-on-surface/[.08]"
              >
                <span className="shrink-0 text-label-md tabular-nums text-on-surface-variant">
                  {clockText(shownTime(cue.start, { delay, scale }))}
                </span>
                <span className="min-w-0 flex-1 truncate text-body-md">{plainLine(cue)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </DialogField>
  );
}

export function SubtitleDialog() {
  const t = useT();
  const tracks = useStore((s) => s.subTracks);
  const subIndex = useStore((s) => s.subIndex);
  const delay = useStore((s) => s.subDelay);
  const sub = useStore((s) => s.settings.sub);
  const { selectSub, loadSubFile, setSubDelay, resetSubTiming } = useStore.getState();

  // "Off" is row 0.
  const onTrackKey = trackKeys((row) => void selectSub(row - 1));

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
      <div
        role="radiogroup"
        aria-label={t('subtitles')}
        className="flex flex-col gap-1"
        onKeyDown={onTrackKey}
      >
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
            <Button variant="text" onClick={resetSubTiming}>
              {t('reset')}
            </Button>
          </div>
        </DialogField>

        <SyncToLine />

        <SecondaryTracks />

        <label className="flex items-center justify-between gap-4 px-1 py-2">
          <span>
            <span className="block text-body-lg text-on-surface">{t('assOverride')}</span>
            <span className="block text-body-sm text-on-surface-variant">
              {t('assOverrideDesc')}
            </span>
          </span>
          <Switch
            label={t('assOverride')}
            checked={sub.assOverride}
            onChange={(assOverride) => changeSub({ assOverride })}
          />
        </label>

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
