import contract from '../core/contract/host.json';
import type { ArgType, OrvenaBridge, WindowInfo } from '../core/shell';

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

interface ContractCall {
  name: string;
  args: { key: string; type: string; optional?: boolean }[];
}

const CALLS = new Map<string, ContractCall>(
  [...contract.commands, ...contract.shellOperations].map((c) => [c.name, c]),
);
const EVENT_NAMES = new Set(contract.events.map((e) => e.name));

const PHRASES: Record<ArgType, string> = {
  string: 'a string',
  boolean: 'a boolean',
  number: 'a number',
  'string[]': 'an array of strings',
  object: 'an object',
  array: 'an array',
  path: 'a string',
  'path[]': 'an array of strings',
};

function matches(value: unknown, type: ArgType): boolean {
  switch (type) {
    case 'string':
    case 'boolean':
    case 'number':
      return typeof value === type;
    case 'path':
      return typeof value === 'string';
    case 'string[]':
    case 'path[]':
      return Array.isArray(value) && value.every((v) => typeof v === 'string');
    case 'object':
      return typeof value === 'object' && value !== null && !Array.isArray(value);
    case 'array':
      return Array.isArray(value);
  }
}

/** The host's answer to a call its tables refuse, word for word; null when they accept it. */
export function contractRejection(command: string, args: unknown): string | null {
  const call = CALLS.get(command);
  if (!call) {
    return command.startsWith('shell:')
      ? `unknown shell operation \`${command.slice(6)}\``
      : `unknown command \`${command}\``;
  }
  // Calls without arguments ignore whatever they are given.
  if (call.args.length === 0) return null;
  if (typeof args !== 'object' || args === null || Array.isArray(args)) {
    return `${command}: the arguments must be an object`;
  }
  const given = args as Record<string, unknown>;
  for (const { key, type, optional } of call.args) {
    if (!(key in given)) {
      if (optional) continue;
      return `${command}: missing argument \`${key}\``;
    }
    if (!matches(given[key], type as ArgType)) {
      return `${command}: argument \`${key}\` must be ${PHRASES[type as ArgType]}`;
    }
  }
  return null;
}

/**
 * Installs a fake `window.__orvena` answering like the host: every call is
 * checked against the host's tables first and refused with the host's words.
 * Handlers may return values, promises, or throw (which becomes a rejection
 * with that message); a call this test does not answer rejects too, so code
 * under test meets the failure path rather than a silent success. A handler or
 * an event the host does not have is a mistake in the test and throws.
 */
export function installFakeHost(handlers: Record<string, Handler> = {}): FakeHost {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const host: FakeHost = {
    calls: [],
    callsTo: (command) => host.calls.filter((c) => c.command === command).map((c) => c.args),
    emit: (event, payload) => {
      if (!EVENT_NAMES.has(event)) throw new Error(`the host sends no event \`${event}\``);
      listeners.get(event)?.forEach((cb) => cb(payload));
    },
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    window: {
      maximized: false,
      minimized: false,
      fullscreen: false,
      visible: true,
      focused: true,
      alwaysOnTop: false,
      alwaysOnTopAvailable: true,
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
  for (const name of Object.keys(host.handlers)) {
    if (!CALLS.has(name)) throw new Error(`the host has no call \`${name}\` to fake`);
  }
  const bridge: OrvenaBridge = {
    invoke: async (command, args = {}) => {
      host.calls.push({ command, args });
      const refused = contractRejection(command, args);
      if (refused !== null) throw new Error(refused);
      const handler = host.handlers[command];
      if (!handler) throw new Error(`\`${command}\` is not answered in this test`);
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
