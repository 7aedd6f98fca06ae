// Start-up marks for the first-frame benchmark. The host sets `__orvenaTrace` only when it
// runs with tracing on; then each mark is one console line the host passes to its output,
// "orvena-trace page NAME EPOCH_MS", on the wall clock the host's marks use. Otherwise a
// mark costs one property read.

declare global {
  interface Window {
    __orvenaTrace?: boolean;
  }
}

export const tracing = (): boolean =>
  typeof window !== 'undefined' && window.__orvenaTrace === true;

export function mark(name: string): void {
  if (!tracing()) return;
  console.log(
    `orvena-trace page ${name} ${(performance.timeOrigin + performance.now()).toFixed(3)}`,
  );
}
