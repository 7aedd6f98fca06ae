import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import postcss from 'postcss';
import tailwindcss from 'tailwindcss';
import config from '../../tailwind.config';
import { ROLES } from '../../core/theme';

// Runs the real stylesheet through Tailwind with a handful of class names the
// views use, so a typo in a token shows up here rather than as unstyled UI.
async function build(classes: string): Promise<string> {
  const css = readFileSync(resolve(__dirname, '../styles.css'), 'utf8');
  const result = await postcss([
    tailwindcss({ ...config, content: [{ raw: `<div class="${classes}"></div>` }] }),
  ]).process(css, { from: undefined });
  return result.css;
}

describe('design tokens', () => {
  let css = '';
  beforeAll(async () => {
    css = await build(
      'bg-on-surface/[.08] text-primary border-outline-variant ring-primary/40 text-headline-sm ' +
        'text-body-md rounded-m3-xl ease-emphasized animate-pop animate-fade-in animate-card-in ' +
        'bg-surface-container-highest',
    );
  });

  it('writes colours through the role properties with alpha', () => {
    expect(css).toContain('background-color: rgb(var(--md-on-surface) / .08)');
    expect(css).toMatch(
      /\.text-primary \{[^}]*color: rgb\(var\(--md-primary\) \/ var\(--tw-text-opacity/,
    );
    expect(css).toContain('rgb(var(--md-surface-container-highest)');
  });

  it('has the type scale, shapes, motion and animations', () => {
    expect(css).toMatch(
      /\.text-headline-sm \{\s*font-size: 24px;\s*line-height: 32px;\s*letter-spacing: 0;\s*font-weight: 400;/,
    );
    expect(css).toMatch(/\.rounded-m3-xl \{\s*border-radius: 28px;/);
    expect(css).toContain('transition-timing-function: cubic-bezier(.2,0,0,1)');
    expect(css).toContain('animation: pop .3s cubic-bezier(.2,0,0,1) both');
    expect(css).toMatch(/@keyframes pop \{[^@]*60% \{\s*transform: scale\(1\.12\)/);
  });

  it('carries a light default for every role and the font in the root rule', () => {
    const rootRule = /:root \{([^}]*)\}/.exec(css)?.[1] ?? '';
    for (const role of ROLES) expect(rootRule).toMatch(new RegExp(`--md-${role}: \\d+ \\d+ \\d+;`));
    expect(rootRule).toContain('--app-font: system-ui');
  });

  it('has the cross-fade and reduced-motion rules', () => {
    expect(css).toMatch(/\.theme-anim \*[^{]*\{[^}]*transition-duration: 0?\.4s !important/);
    // The shimmer and equaliser classes carry their own keyframes.
    expect(css).toContain('@keyframes skeleton');
    expect(css).toContain('@keyframes eq-bar');
    expect(css).toMatch(/prefers-reduced-motion: reduce[^}]*animation-duration: \.01ms !important/);
  });
});
