// Answers the desktop's file chooser the way a user would: from the keyboard.
import { execFileSync } from 'node:child_process';
import { sleep, windowsNamed } from './program.mjs';

const xdo = (...args) => execFileSync('xdotool', args.map(String));

// Waits for the chooser titled `title`, goes to `folder` through its location field and
// accepts it. The chooser opens on its recent files, where a typed location is not taken,
// so it is sent to the home folder first (Alt+Home).
export async function chooseFolderInDialog(title, folder, ms = 30000) {
  const end = Date.now() + ms;
  let win;
  while (!(win = windowsNamed(title, { visibleOnly: true })[0])) {
    if (Date.now() > end) throw new Error(`no file chooser titled ${title}`);
    await sleep(100);
  }
  xdo('windowactivate', '--sync', win);
  // The chooser builds its widgets after mapping; keys sent earlier are lost.
  await sleep(500);
  xdo('key', '--clearmodifiers', 'alt+Home');
  await sleep(300);
  xdo('key', '--clearmodifiers', 'ctrl+l');
  await sleep(200);
  xdo('type', '--delay', 5, folder.endsWith('/') ? folder : folder + '/');
  await sleep(300);
  xdo('key', 'Return');
  // Some versions only enter the folder on Return; the Open button then takes it.
  for (let i = 0; i < 20 && windowsNamed(title, { visibleOnly: true }).length; i++) await sleep(100);
  if (windowsNamed(title, { visibleOnly: true }).length) xdo('key', '--clearmodifiers', 'alt+o');
}
