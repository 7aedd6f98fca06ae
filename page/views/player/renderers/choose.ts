/** Which way the primary line is drawn. */
export type RendererKind = 'styled' | 'plain';

/**
 * Styled drawing is for an ASS or SSA script the user has not asked to flatten, while the
 * styled renderer has not failed in this page: once it could not start, it is not tried again
 * and every track shows as plain lines.
 */
export function rendererFor(
  script: string | null,
  override: boolean,
  broken: boolean,
): RendererKind {
  return script !== null && !override && !broken ? 'styled' : 'plain';
}

let broken = false;

/** Whether the styled renderer failed to start in this page. */
export const styledBroken = (): boolean => broken;

/** The styled renderer failed: plain lines from now on. */
export function markStyledBroken(reason: unknown): void {
  if (!broken) console.warn('styled subtitles unavailable, showing plain lines', reason);
  broken = true;
}

/** Tests start from a working renderer. */
export function resetStyledBroken(): void {
  broken = false;
}
