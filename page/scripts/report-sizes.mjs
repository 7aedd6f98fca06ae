// Prints the raw, gzip and brotli sizes of the built script and stylesheet,
// and checks that dist/ holds exactly the files the host embeds.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const dist = fileURLToPath(new URL('../dist', import.meta.url));

function walk(dir) {
  return readdirSync(dir).flatMap((name) => {
    const p = join(dir, name);
    return statSync(p).isDirectory() ? walk(p) : [relative(dist, p)];
  });
}

const files = walk(dist).sort();
const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;

for (const f of files.filter((f) =>
  /^(assets\/(app|libass)-[\w-]+\.(js|css)|libass\/.*)$/.test(f),
)) {
  const data = readFileSync(join(dist, f));
  const gz = gzipSync(data, { level: 9 }).length;
  const br = brotliCompressSync(data, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    },
  }).length;
  console.log(
    `${f.padEnd(28)} ${kb(data.length).padStart(10)}  gzip ${kb(gz).padStart(9)}  brotli ${kb(br).padStart(9)}`,
  );
}

const expected = {
  'index.html': files.filter((f) => f === 'index.html').length === 1,
  'icon.png': files.filter((f) => f === 'icon.png').length === 1,
  'one script': files.filter((f) => /^assets\/app-[\w-]+\.js$/.test(f)).length === 1,
  'one stylesheet': files.filter((f) => /^assets\/app-[\w-]+\.css$/.test(f)).length === 1,
  '36 fonts': files.filter((f) => /^assets\/[\w-]+\.woff2$/.test(f)).length === 36,
  'the styled subtitle chunk':
    files.filter((f) => /^assets\/libass-[\w-]+\.js$/.test(f)).length === 1,
  'its worker files': [
    'libass/subtitles-octopus-worker.js',
    'libass/subtitles-octopus-worker.wasm',
    'libass/default.woff2',
    'libass/COPYRIGHT',
  ].every((f) => files.includes(f)),
  '45 files in all': files.length === 45,
};
const failed = Object.entries(expected).filter(([, ok]) => !ok);
console.log(`${files.length} files in dist`);
if (failed.length) {
  console.error(`unexpected build output: ${failed.map(([k]) => k).join(', ')}`);
  console.error(files.join('\n'));
  process.exit(1);
}
