import type { OrvenaBridge, WindowInfo } from '../core/shell';

export type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeHost {
  calls: { command: string; args: Record<string, unknown> }[];
  /** Arguments of every call of one command, in order. */
  callsTo(command: string): Record<string, unknown>[];
  /** Delivers a host event to the page's listeners. */
  emit(event: string, payload: unknown): void;
  listenerCount(event: string): number;
  handlers: Record<string, Handler>;
  window: WindowInfo;
}

/**
 * Installs a fake `window.__orvena` answering like the host: handlers may
 * return values, promises, or throw (which becomes a rejection with that
 * message). Unknown commands reject, as the real bridge does.
 */
export function installFakeHost(handlers: Record<string, Handler> = {}): FakeHost {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const host: FakeHost = {
    calls: [],
    callsTo: (command) => host.calls.filter((c) => c.command === command).map((c) => c.args),
    emit: (event, payload) => listeners.get(event)?.forEach((cb) => cb(payload)),
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    window: {
      maximized: false,
      minimized: false,
      fullscreen: false,
      visible: true,
      focused: true,
      alwaysOnTop: false,
      x: 0,
      y: 0,
      width: 1280,
      height: 780,
      scaleFactor: 1,
    },
    handlers: {
      load_state: () => null,
      save_state: () => null,
      find_removed: () => [],
      set_start_mode: () => null,
      get_launch_args: () => [],
      app_ready: () => null,
      'shell:window': () => ({ ...host.window }),
      'shell:set_always_on_top': () => null,
      'shell:start_dragging': () => null,
      'shell:toggle_maximize': () => null,
      'shell:minimize': () => null,
      'shell:close': () => null,
      'shell:set_title': () => null,
      ...handlers,
    },
  };
  const bridge: OrvenaBridge = {
    invoke: async (command, args = {}) => {
      host.calls.push({ command, args });
      const handler = host.handlers[command];
      if (!handler) throw new Error(`unknown command ${command}`);
      return handler(args);
    },
    listen: (event, cb) => {
      const set = listeners.get(event) ?? new Set();
      set.add(cb);
      listeners.set(event, set);
      return () => set.delete(cb);
    },
  };
  window.__orvena = bridge;
  return host;
}
