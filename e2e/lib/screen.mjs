// Reads pixels of the real screen (the private X server) through ImageMagick.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// The colour at (x, y) of the root window as [r, g, b].
export function pixelAt(x, y) {
  const out = execFileSync(
    'import',
    ['-silent', '-window', 'root', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-'],
    { encoding: 'utf8' },
  );
  const m = out.match(/\((\d+),(\d+),(\d+)/);
  if (!m) throw new Error(`cannot read pixel: ${out}`);
  return [Number(m[1]), Number(m[2]), Number(m[3])];
}

export function screenshot(file) {
  execFileSync('import', ['-silent', '-window', 'root', file]);
}

// A keeper of screenshots for a look: `keep(name)` writes `folder`/`prefix``name`.png once the X
// screen has been repainted after the page drew; nothing when `folder` is unset.
export function shotKeeper(folder, prefix = '') {
  return async (name) => {
    if (!folder) return;
    fs.mkdirSync(folder, { recursive: true });
    await new Promise((r) => setTimeout(r, 800));
    screenshot(path.join(folder, `${prefix}${name}.png`));
  };
}
