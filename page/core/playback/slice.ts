import { engine } from '../engine/engine';
import { screenshotFileName } from '../queue/text';
import { t } from '../i18n';
import { revealInExplorer, saveScreenshot } from '../shell';
import { DEFAULT_ADJUST } from '../document/defaults';
import { currentItem } from '../queue/select';
import type { Slice } from '../store/slice';
import type { PlaybackSlice } from './types';
import { unturned } from './upright';

function base64Bytes(b64: string): Uint8Array<ArrayBuffer> {
  const bin = atob(b64);
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return bytes;
}

export const createPlaybackSlice: Slice<PlaybackSlice> = (set, get) => ({
  playing: false,
  position: 0,
  duration: 0,
  rate: 1,
  loading: false,
  error: null,
  buffering: false,
  videoSize: null,
  facts: null,
  boost: 1,
  night: false,
  adjust: { ...DEFAULT_ADJUST },

  togglePlay: () => {
    // A video held after a crash is tried again only when the user asks for it.
    if (get().held) get().playIndex(get().index);
    else engine.toggle();
  },
  frameStep: (direction) => engine.frameStep(direction),

  seek: (seconds) => {
    const target = engine.seek(seconds);
    // Shown at once; the element's seeked event settles the exact time.
    if (target !== null) set({ position: target });
  },

  seekBy: (seconds) => {
    engine.seekBy(seconds);
  },

  setVolume: (volume) => {
    const v = Number.isFinite(volume) ? Math.min(1, Math.max(0, volume)) : 0;
    const { settings, updateSettings } = get();
    // Dragging to zero keeps a mute as it was; any audible volume unmutes.
    const muted = v === 0 ? settings.muted : false;
    updateSettings({ volume: v, muted });
    engine.setVolume(v, muted);
  },

  toggleMute: () => {
    const { settings, updateSettings } = get();
    const muted = !settings.muted;
    updateSettings({ muted });
    engine.setVolume(settings.volume, muted);
  },

  setRate: (rate) => {
    if (!Number.isFinite(rate) || rate <= 0) return;
    set({ rate });
    engine.setRate(rate);
  },

  setFx: (boost, night) => {
    set({ boost, night });
    engine.setFx(boost, night);
  },

  screenshot: async () => {
    const s = get();
    const item = currentItem(s);
    const png = engine.screenshot(unturned(s.facts, s.videoSize));
    if (!png || !item) {
      s.showToast(t('screenshotFailed'));
      return;
    }
    const time = engine.attached ? engine.currentTime : s.position;
    const name = screenshotFileName(item.name, time, new Date());
    try {
      const saved = await saveScreenshot(png, name);
      get().showToast(t('screenshotSaved'), t('showInFolder'), () => {
        revealInExplorer(saved).catch(() => {});
      });
    } catch {
      get().showToast(t('screenshotFailed'));
    }
  },

  copyFrame: async () => {
    const s = get();
    const png = engine.screenshot(unturned(s.facts, s.videoSize));
    if (!png) {
      get().showToast(t('copyFailed'));
      return;
    }
    try {
      const blob = new Blob([base64Bytes(png)], { type: 'image/png' });
      await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
      get().showToast(t('frameCopied'));
    } catch {
      get().showToast(t('copyFailed'));
    }
  },

  setAdjust: (partial) => set({ adjust: { ...get().adjust, ...partial } }),
  resetAdjust: () => set({ adjust: { ...DEFAULT_ADJUST } }),
});
