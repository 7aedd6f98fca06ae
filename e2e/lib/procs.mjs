// The program's process tree and its figures, read from /proc: for benchmarks that weigh what a
// run costs the whole program (host, engine processes, media helper).
import fs from 'node:fs';
import path from 'node:path';
import { BINARY, programPids } from './program.mjs';

// The fields after the command name of /proc/PID/stat (the name may hold spaces and brackets).
function statFields(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

function childrenByParent() {
  const byParent = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const ppid = Number(statFields(d)[1]);
      if (!byParent.has(ppid)) byParent.set(ppid, []);
      byParent.get(ppid).push(Number(d));
    } catch {
      // ended meanwhile
    }
  }
  return byParent;
}

function processName(pid) {
  try {
    const exe = path.basename(fs.readlinkSync(`/proc/${pid}/exe`));
    if (exe === path.basename(BINARY)) return 'host';
    if (exe.startsWith('WebKitWebProcess')) return 'web';
    if (exe.startsWith('WebKitNetworkProcess')) return 'network';
    if (exe.startsWith('WebKitGPUProcess')) return 'gpu';
    return exe;
  } catch {
    return null;
  }
}

/** The program started for `home` and every process below it, each as {pid, name}. */
export function processTree(home) {
  const byParent = childrenByParent();
  const out = [];
  const walk = (pid) => {
    const name = processName(pid);
    if (name) out.push({ pid, name });
    for (const c of byParent.get(pid) ?? []) walk(c);
  };
  for (const h of programPids(home)) walk(h);
  return out;
}

/** Clock ticks a second in /proc's CPU times. */
export const CLK_TCK = 100;

/** User plus system CPU time of `pid` in clock ticks; null once it has ended. */
export function cpuTicks(pid) {
  try {
    const f = statFields(pid);
    // utime and stime, fields 14 and 15 of the whole line.
    return Number(f[11]) + Number(f[12]);
  } catch {
    return null;
  }
}
