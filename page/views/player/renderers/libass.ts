// The libass renderer, in a chunk of its own: it is fetched only when a styled track is shown.
// libass runs in the package's worker, which sends each frame's pixels back to be painted on
// the canvas here, so the engine needs no canvas handed over to a worker.
import SubtitlesOctopus from '@jellyfin/libass-wasm';
import { rendererFonts, type RendererFonts } from './fonts';
import type { StartRenderer, SubtitleRenderer } from './types';

/** A worker that has said nothing by then is taken as failed. */
const START_TIMEOUT_MS = 10_000;

// The worker and its fallback font are copied as they are next to the page (see the build's
// libass files); the worker loads its WebAssembly module from its own folder.
const fileUrl = (name: string) => new URL(`libass/${name}`, document.baseURI).href;

// The script's own fonts come first; without them the renderer still starts, with its fallback.
export const startLibass: StartRenderer = async (canvas, script, onLost, video = null) =>
  startWith(canvas, script, onLost, await rendererFonts(script, video));

const startWith = (
  canvas: HTMLCanvasElement,
  script: string,
  onLost: (reason: unknown) => void,
  { fonts, availableFonts }: RendererFonts,
) =>
  new Promise<SubtitleRenderer>((resolve, reject) => {
    let settled = false;
    let octopus: SubtitlesOctopus | null = null;
    let started = false;
    const fail = (reason: unknown) => {
      if (started && octopus) {
        octopus = null;
        onLost(reason);
        return;
      }
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      try {
        if (octopus?.worker) octopus.dispose();
      } catch {
        // Already torn down by the package on its own error path.
      }
      reject(reason instanceof Error ? reason : new Error(String(reason)));
    };
    const timer = setTimeout(() => fail(new Error('renderer did not start')), START_TIMEOUT_MS);
    const renderer: SubtitleRenderer = {
      setTrack: (s) => octopus?.setTrack(s),
      setTime: (seconds) => octopus?.setCurrentTime(seconds),
      setSize: (width, height, ratio) => {
        const w = Math.max(1, Math.round(width * ratio));
        const h = Math.max(1, Math.round(height * ratio));
        if (canvas.width !== w || canvas.height !== h) octopus?.resize(w, h);
      },
      destroy: () => {
        clearTimeout(timer);
        settled = true;
        const o = octopus;
        octopus = null;
        if (o?.worker) o.dispose();
      },
    };
    try {
      octopus = new SubtitlesOctopus({
        canvas,
        subContent: script,
        workerUrl: fileUrl('subtitles-octopus-worker.js'),
        // No asm.js copy is shipped: an engine without WebAssembly gets plain lines.
        legacyWorkerUrl: fileUrl('missing-legacy-worker.js'),
        fallbackFont: fileUrl('default.woff2'),
        fonts,
        availableFonts,
        onReady: () => {
          if (settled) return;
          settled = started = true;
          clearTimeout(timer);
          resolve(renderer);
        },
        onError: fail,
      });
    } catch (e) {
      fail(e);
    }
  });
