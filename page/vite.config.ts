/// <reference types="vitest/config" />
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The styled subtitle renderer's worker finds its WebAssembly module beside itself by name,
// so the three files keep their names in a folder of their own instead of going through the
// bundle (see views/player/renderers/libass.ts).
const LIBASS_FILES = [
  'subtitles-octopus-worker.js',
  'subtitles-octopus-worker.wasm',
  'default.woff2',
  // The licences of libass and the libraries built into the module (LGPL, FreeType, HarfBuzz…).
  'COPYRIGHT',
];
function libassFiles(): Plugin {
  const dir = dirname(
    createRequire(import.meta.url).resolve('@jellyfin/libass-wasm/dist/js/subtitles-octopus.js'),
  );
  return {
    name: 'orvena-libass-files',
    apply: 'build',
    generateBundle() {
      for (const name of LIBASS_FILES) {
        this.emitFile({
          type: 'asset',
          fileName: `libass/${name}`,
          source: readFileSync(join(dir, name)),
        });
      }
    },
  };
}

// The host embeds dist/ file by file, so the output must be exactly one
// document, one script, one stylesheet, the icon and the font files, plus the styled
// subtitle renderer: its script, loaded only when such a track is shown, and its worker files.
export default defineConfig({
  root: here('./assets'),
  base: './',
  plugins: [react(), libassFiles()],
  css: { postcss: here('./postcss.config.js') },
  // The entry imports views/ and core/, outside the root that holds the document.
  server: { fs: { allow: [here('.')] } },
  build: {
    outDir: here('./dist'),
    emptyOutDir: true,
    target: 'es2022',
    cssCodeSplit: false,
    // Fonts must stay files: the security policy allows data: fonts, but
    // inlining them would bloat the one stylesheet the first paint waits on.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/app-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: (info) => {
          const name = info.names?.[0] ?? '';
          if (name.endsWith('.css')) return 'assets/app-[hash][extname]';
          return 'assets/[name]-[hash][extname]';
        },
      },
    },
  },
  test: {
    root: here('.'),
    environment: 'jsdom',
    globals: true,
    setupFiles: [here('./test/setup.ts')],
    include: ['core/**/*.test.{ts,tsx}', 'views/**/*.test.{ts,tsx}', 'test/**/*.test.{ts,tsx}'],
    restoreMocks: true,
  },
});
