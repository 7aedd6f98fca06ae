import { describe, expect, it } from 'vitest';
import { installFakeHost } from '../test/fakeHost';
import * as shell from './shell';

describe('host bridge', () => {
  it('rejects with "host unavailable" and listens to nothing without a host', async () => {
    await expect(shell.loadState()).rejects.toThrow('host unavailable');
    const off = shell.onOpenPaths(() => {});
    expect(() => off()).not.toThrow();
  });

  it('passes the host message through unchanged, also for bare-string rejections', async () => {
    const host = installFakeHost({
      is_dir: () => {
        throw new Error('access denied: C:\\x');
      },
    });
    await expect(shell.isDir('C:\\x')).rejects.toThrow('access denied: C:\\x');
    host.handlers.find_removed = () => Promise.reject('plain text');
    await expect(shell.findRemoved([])).rejects.toThrow(/^plain text$/);
  });

  it.each([
    [() => shell.scanVideos(['/a'], true), 'scan_videos', { paths: ['/a'], recursive: true }],
    [
      () => shell.readSubtitle('/a.srt', 'windows-1258'),
      'read_subtitle',
      { path: '/a.srt', fallback: 'windows-1258' },
    ],
    [
      () => shell.saveScreenshot('AAA', 'x.png'),
      'save_screenshot',
      { base64Png: 'AAA', fileName: 'x.png' },
    ],
    [() => shell.saveThumb('k', 'BBB'), 'save_thumb', { key: 'k', base64Jpeg: 'BBB' }],
    [() => shell.setWindowTracking(false), 'set_window_tracking', { enabled: false }],
    [() => shell.appReady(), 'app_ready', {}],
    [() => shell.setFullscreen(true), 'shell:set_fullscreen', { fullscreen: true }],
    [() => shell.setWindowSize(400, 300), 'shell:set_size', { width: 400, height: 300 }],
    [() => shell.setAlwaysOnTop(true), 'shell:set_always_on_top', { enabled: true }],
    [
      () => shell.showMessageDialog('hi', 'error'),
      'shell:message_dialog',
      { message: 'hi', kind: 'error' },
    ],
    [
      () =>
        shell.showOpenDialog({
          multiple: true,
          directory: false,
          filters: [{ name: 'V', extensions: ['mp4'] }],
        }),
      'shell:open_dialog',
      { multiple: true, directory: false, filters: [{ name: 'V', extensions: ['mp4'] }] },
    ],
  ] as const)('sends %#: %s with camelCase arguments', async (call, command, args) => {
    const host = installFakeHost({ [command]: () => null });
    await call();
    expect(host.calls).toEqual([{ command, args }]);
  });

  it('delivers events until unsubscribed', () => {
    const host = installFakeHost();
    const seen: unknown[] = [];
    const off = shell.onDragDrop((p) => seen.push(p.paths));
    host.emit('drag-drop', { paths: ['/a'], x: 1, y: 2 });
    off();
    host.emit('drag-drop', { paths: ['/b'], x: 1, y: 2 });
    expect(seen).toEqual([['/a']]);
  });

  it.each([
    ['/home/u/My Videos/a#1.mp4', 'orvena-file://localhost/home/u/My%20Videos/a%231.mp4'],
    ['/tmp/Phim/tập 1?.mkv', 'orvena-file://localhost/tmp/Phim/t%E1%BA%ADp%201%3F.mkv'],
  ])('addresses local file %s', (path, address) => {
    expect(shell.fileAddress(path)).toBe(address);
  });
});
