// How late the interface's countdown ends in a hidden Chromium page, with Chromium's defaults and
// with the Windows view's browser arguments, and the CPU each browser uses while it counts.
// Run through run.sh, which builds nothing: dist/ must be built.
import { readdirSync, readFileSync } from "node:fs";
import { bridgeScript, requireDist, startServer } from "../../interface/test-browser/harness";
import { launchChromium, runHiddenCountdown, windowsViewArguments, type HiddenRun } from "../../interface/test-browser/hidden-screen";

const seconds = Number(process.argv[2] ?? 360);
if (!Number.isInteger(seconds) || seconds < 1 || seconds > 86_399) throw new Error(`not a countdown length: ${process.argv[2]}`);
const CLOCK_TICKS_PER_SECOND = 100; // USER_HZ on Linux

/** utime + stime, in clock ticks, of `root` and all its descendants. */
function treeCpuTicks(root: number): number {
  const table = new Map<number, { parent: number; ticks: number }>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat: string;
    try {
      stat = readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue; // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    table.set(Number(entry), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
  }
  let total = 0;
  const frontier = [root];
  for (let pid = frontier.pop(); pid !== undefined; pid = frontier.pop()) {
    total += table.get(pid)?.ticks ?? 0;
    for (const [child, { parent }] of table) if (parent === pid) frontier.push(child);
  }
  return total;
}

interface Measured extends HiddenRun {
  label: string;
  browserVersion: string;
  cpuPercent: number;
}

async function measure(label: string, args: string[], baseUrl: string, bridge: string): Promise<Measured> {
  const browser = launchChromium(args);
  try {
    const { product } = await browser.send<{ product: string }>("Browser.getVersion");
    let startTicks = 0;
    let startTime = 0;
    const run = await runHiddenCountdown(browser, baseUrl, bridge, seconds, () => {
      startTicks = treeCpuTicks(browser.pid);
      startTime = performance.now();
    });
    const cpuSeconds = (treeCpuTicks(browser.pid) - startTicks) / CLOCK_TICKS_PER_SECOND;
    return { ...run, label, browserVersion: product, cpuPercent: (100 * cpuSeconds * 1000) / (performance.now() - startTime) };
  } finally {
    await browser.close();
  }
}

requireDist();
const bridge = bridgeScript();
const { server, baseUrl } = await startServer();
console.log(`countdown of ${seconds} s in a hidden page of Debian's chromium, two browsers at once`);
const results = await Promise.all([
  measure("Chromium's defaults", [], baseUrl, bridge),
  measure(`the Windows view's arguments (${windowsViewArguments().join(" ")})`, windowsViewArguments(), baseUrl, bridge),
]);
server.close();
for (const { label, browserVersion, lateMs, decrementsAt, wakeUpGapMs, cpuPercent } of results) {
  const steps = decrementsAt.map((at, i) => at - (decrementsAt[i - 1] ?? 0));
  const firstLongStep = steps.findIndex((step) => step > 2000);
  console.log(`${label}, ${browserVersion}`);
  console.log(`  timer wake-ups of the hidden page ${wakeUpGapMs.toFixed(0)} ms apart`);
  console.log(`  completion ${lateMs.toFixed(1)} ms late; longest time between two decrements ${Math.max(...steps).toFixed(0)} ms`);
  if (firstLongStep >= 0) {
    const at = ((decrementsAt[firstLongStep - 1] ?? 0) / 1000).toFixed(0);
    console.log(`  the first wait of more than 2 s for a decrement began ${at} s after Start (${decrementsAt.length} decrements in all)`);
  }
  console.log(`  CPU of the whole browser while it counted: ${cpuPercent.toFixed(2)} % of one core`);
}
