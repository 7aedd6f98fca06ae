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

// The pixels of an image as { width, height, rgb } (three bytes a pixel, rows top down): a PNG
// given as bytes (a WebDriver or window capture) or a file's path, cut to `crop` ({ x, y, w, h },
// image pixels) when given.
export function imagePixels(image, crop) {
  const input = typeof image === 'string' ? image : 'png:-';
  const cut = crop ? ['-crop', `${crop.w}x${crop.h}+${crop.x}+${crop.y}`, '+repage'] : [];
  const ppm = execFileSync('convert', [input, ...cut, '-depth', '8', 'ppm:-'], {
    input: typeof image === 'string' ? undefined : image,
    maxBuffer: 64 << 20,
  });
  const header = ppm.toString('latin1', 0, 40).match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
  if (!header) throw new Error('not an image ImageMagick can read');
  return { width: +header[1], height: +header[2], rgb: ppm.subarray(header[0].length) };
}

// The program's topmost visible window (the player, not a hidden helper window) as PNG bytes.
export function windowShot(pid) {
  const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], {
    encoding: 'utf8',
  })
    .split('\n')
    .filter(Boolean);
  return execFileSync('import', ['-silent', '-window', ids[ids.length - 1], 'png:-'], {
    maxBuffer: 64 << 20,
  });
}
