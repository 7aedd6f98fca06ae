// The parts of the package's one constructor that the adapter uses; it ships no types.
declare module '@jellyfin/libass-wasm' {
  interface OctopusOptions {
    canvas: HTMLCanvasElement;
    subContent: string;
    workerUrl: string;
    legacyWorkerUrl?: string;
    fallbackFont?: string;
    /** Loaded as the worker starts. */
    fonts?: string[];
    availableFonts?: Record<string, string>;
    renderMode?: 'wasm-blend' | 'js-blend' | 'lossy';
    targetFps?: number;
    onReady?: () => void;
    onError?: (error: unknown) => void;
  }
  export default class SubtitlesOctopus {
    constructor(options: OctopusOptions);
    worker: Worker | null;
    setTrack(content: string): void;
    setCurrentTime(seconds: number): void;
    resize(width: number, height: number, top?: number, left?: number): void;
    dispose(): void;
  }
}
