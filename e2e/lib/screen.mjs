// Reads pixels of the real screen (the private X server) through ImageMagick.
import { execFileSync } from 'node:child_process';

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
