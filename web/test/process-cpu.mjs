// CPU time of a process and all its descendants, read from /proc (Linux).
// Chromium splits itself into a browser, a GPU process (SwiftShader renders
// there), renderers and utilities (audio among them): the page costs all of it.

import fs from 'node:fs';
import { execFileSync } from 'node:child_process';

const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

function readStat(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
    // The command name is in parentheses and may hold spaces: split after it.
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) };
  } catch {
    return null; // gone meanwhile
  }
}

// Chromium's --type= of a process: renderer, gpu-process, utility...; browser if none.
function kindOf(pid) {
  try {
    // Chromium rewrites its title, joining the arguments with spaces.
    const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split(/[\0 ]/);
    const type = args.find((arg) => arg.startsWith('--type='));
    const service = args.find((arg) => arg.startsWith('--utility-sub-type='));
    if (!type) return 'browser';
    const name = type.slice('--type='.length);
    return service ? `${name} (${service.slice('--utility-sub-type='.length).split('.').pop()})` : name;
  } catch {
    return 'gone';
  }
}

// Seconds of CPU, user and system, per process of root's tree, keyed by pid.
export function treeCpu(rootPid) {
  const stats = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readStat(entry);
    if (stat) stats.set(Number(entry), stat);
  }
  const inTree = new Set([rootPid]);
  // Parents may have larger pids than children, so repeat until nothing joins.
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, stat] of stats) {
      if (!inTree.has(pid) && inTree.has(stat.ppid)) {
        inTree.add(pid);
        grew = true;
      }
    }
  }
  const result = new Map();
  for (const pid of inTree) {
    if (stats.has(pid)) result.set(pid, { kind: kindOf(pid), seconds: stats.get(pid).ticks / ticksPerSecond });
  }
  return result;
}

// CPU used between two treeCpu() readings, summed by kind of process.
export function cpuBetween(before, after) {
  const byKind = {};
  for (const [pid, { kind, seconds }] of after) {
    const used = seconds - (before.get(pid)?.seconds ?? 0);
    byKind[kind] = (byKind[kind] ?? 0) + used;
  }
  return byKind;
}
