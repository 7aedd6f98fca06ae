// The page's side of the host interface against the host's own tables (the
// committed host.json, which the host build regenerates and compares): a call,
// an argument or an event renamed on one side only fails here.
import { describe, expect, it } from 'vitest';
import { contractRejection, installFakeHost } from '../../test/fakeHost';
import { COMMANDS, EVENTS, SHELL_OPERATIONS, type CallSpec } from '../shell';
import contract from './host.json';

type HostCall = (typeof contract.commands)[number];

/** name → args and answer, in the host's form. */
const hostSide = (calls: readonly HostCall[]) =>
  Object.fromEntries(calls.map((c) => [c.name, { args: c.args, result: c.result }]));

const pageSide = (calls: Record<string, CallSpec>) =>
  Object.fromEntries(Object.entries(calls).map(([name, c]) => [name, { ...c, args: [...c.args] }]));

describe('host contract', () => {
  it.each([
    ['commands', COMMANDS, contract.commands],
    ['shell operations', SHELL_OPERATIONS, contract.shellOperations],
  ] as const)('declares the same %s, arguments and answers as the host', (_kind, page, host) => {
    expect(pageSide(page)).toEqual(hostSide(host));
  });

  it('listens to the events the host sends, with their payloads', () => {
    expect(EVENTS).toEqual(Object.fromEntries(contract.events.map((e) => [e.name, e.payload])));
  });

  it('is the contract of this version of the program', async () => {
    const { version } = await import('../../package.json');
    expect(contract.version).toBe(version);
  });
});

describe('the test host refuses what the host refuses, in its words', () => {
  it.each([
    ['scan_video', { paths: [] }, 'unknown command `scan_video`'],
    ['shell:maximise', {}, 'unknown shell operation `maximise`'],
    ['scan_videos', { paths: ['/a'] }, 'scan_videos: missing argument `recursive`'],
    [
      'scan_videos',
      { paths: ['/a', 3], recursive: true },
      'scan_videos: argument `paths` must be an array of strings',
    ],
    [
      'shell:set_size',
      { width: 1, height: '2' },
      'shell:set_size: argument `height` must be a number',
    ],
    [
      'shell:open_dialog',
      { filters: {} },
      'shell:open_dialog: argument `filters` must be an array',
    ],
    ['is_dir', [], 'is_dir: the arguments must be an object'],
    ['shell:open_dialog', {}, null],
    ['app_ready', { anything: 1 }, null],
  ])('%s %j', (name, args, refusal) => {
    expect(contractRejection(name, args)).toBe(refusal);
  });

  it('rejects such a call before any handler runs', async () => {
    const host = installFakeHost({ is_dir: () => true });
    await expect(window.__orvena!.invoke('is_dir', { dir: '/a' })).rejects.toThrow(
      'is_dir: missing argument `path`',
    );
    await expect(window.__orvena!.invoke('is_dir', { path: '/a' })).resolves.toBe(true);
    expect(() => installFakeHost({ is_directory: () => true })).toThrow('is_directory');
    expect(() => host.emit('drag-enterd', {})).toThrow('drag-enterd');
  });
});
