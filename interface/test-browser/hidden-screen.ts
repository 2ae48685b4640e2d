// The timer screen in a Chromium page that is really hidden (its window minimised), as the view of
// a window hidden from the tray is: a countdown run there, and when its completion left the page.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { launchOverPipe, type PipeBrowser } from "./cdp-pipe";
import { CHROMIUM_FLAGS, recordRequests, type SentAt } from "./harness";

const PACING_HEADER = fileURLToPath(new URL("../../shell/win32/background_pacing.hpp", import.meta.url));

/** The Windows view's additional browser arguments, read from the shell's own header. */
export function windowsViewArguments(): string[] {
  const header = readFileSync(PACING_HEADER, "utf8");
  const definition = /kAdditionalBrowserArguments\[\]\s*=([^;]*);/.exec(header)?.[1];
  if (definition === undefined) throw new Error(`no kAdditionalBrowserArguments in ${PACING_HEADER}`);
  const text = [...definition.matchAll(/L"([^"]*)"/g)].map((piece) => piece[1]).join("");
  return text.split(" ").filter((argument) => argument !== "");
}

export function launchChromium(args: readonly string[]): PipeBrowser {
  return launchOverPipe([...CHROMIUM_FLAGS, "--window-size=800,600", ...args]);
}

interface Evaluated {
  result: { value?: unknown };
  exceptionDetails?: { text: string; exception?: { description?: string } };
}

class PipePage {
  constructor(
    private readonly browser: PipeBrowser,
    private readonly session: string,
    readonly targetId: string,
  ) {}

  async evaluate<T>(expression: string): Promise<T> {
    const reply = await this.browser.send<Evaluated>(
      "Runtime.evaluate",
      { expression, awaitPromise: true, returnByValue: true },
      this.session,
    );
    if (reply.exceptionDetails) throw new Error(reply.exceptionDetails.exception?.description ?? reply.exceptionDetails.text);
    return reply.result.value as T;
  }

  // Polled from outside: the page's own timers are what is being held back.
  async until(expression: string, timeoutMs: number): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    while (!(await this.evaluate<boolean>(expression))) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((done) => setTimeout(done, 20));
    }
  }
}

// Runs in the page before its scripts: the time of every change of the read-out.
function recordReadout(): void {
  const changes: number[] = [];
  Object.assign(window, { __readoutChanges: changes });
  document.addEventListener("DOMContentLoaded", () => {
    const readout = document.querySelector(".readout");
    if (readout) new MutationObserver(() => changes.push(performance.now())).observe(readout, { subtree: true, childList: true, characterData: true });
  });
}

// Runs in the hidden page: finds where its timer wake-ups fall, then presses Start half-way
// between two of them, so that a page held to whole-second wake-ups is made late by about half a
// second rather than by a chance amount. A page whose timers run freely starts at once.
async function startBetweenWakeUps(): Promise<{ wakeUpGapMs: number; startAt: number }> {
  const nextWakeUp = () => new Promise<number>((done) => setTimeout(() => done(performance.now()), 10));
  const first = await nextWakeUp();
  const second = await nextWakeUp();
  const phase = () => (((performance.now() - second) % 1000) + 1000) % 1000;
  // Busy-waits (a timer would itself be held back); re-checks the phase in case a busy machine
  // held the page past the window.
  if (second - first > 500) while (phase() < 450 || phase() > 550);
  const startAt = performance.now();
  (document.querySelector(".start-pause") as HTMLButtonElement).click();
  return { wakeUpGapMs: second - first, startAt };
}

export interface HiddenRun {
  /** The time between two chained 10 ms timers of the hidden page. */
  wakeUpGapMs: number;
  /** When the completion notification left the page, against Start plus the duration. */
  lateMs: number;
  /** When the read-out went down, in ms after Start. */
  decrementsAt: number[];
  /** What the page sent while it ran, with times and visibility. */
  sent: SentAt[];
}

/**
 * Opens the timer screen, sets `seconds`, minimises the page's window (as hiding the program's
 * window does to its view) and runs the countdown there to its completion notification.
 * `onStarted` is called once Start has been pressed.
 */
export async function runHiddenCountdown(
  browser: PipeBrowser,
  baseUrl: string,
  bridge: string,
  seconds: number,
  onStarted: () => void = () => {},
): Promise<HiddenRun> {
  const { targetId } = await browser.send<{ targetId: string }>("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await browser.send<{ sessionId: string }>("Target.attachToTarget", { targetId, flatten: true });
  await browser.send("Page.enable", {}, sessionId);
  for (const script of [`(${recordRequests.toString()})();`, `(${recordReadout.toString()})();`, bridge]) {
    await browser.send("Page.addScriptToEvaluateOnNewDocument", { source: script }, sessionId);
  }
  await browser.send("Page.navigate", { url: `${baseUrl}/` }, sessionId);
  const page = new PipePage(browser, sessionId, targetId);
  await page.until('Notification.permission === "granted"', 10_000);

  const [hours, minutes, secs] = [Math.floor(seconds / 3600), Math.floor(seconds / 60) % 60, seconds % 60];
  await page.evaluate(`(() => {
    for (const [unit, value] of [["Hours", ${hours}], ["Minutes", ${minutes}], ["Seconds", ${secs}]]) {
      const select = document.querySelector("select[aria-label=" + unit + "]");
      select.value = String(value);
      select.dispatchEvent(new Event("change"));
    }
    document.querySelector(".set-time").click();
  })()`);

  const { windowId } = await browser.send<{ windowId: number }>("Browser.getWindowForTarget", { targetId });
  await browser.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "minimized" } });
  await page.until('document.visibilityState === "hidden"', 5000);

  const { wakeUpGapMs, startAt } = await page.evaluate<{ wakeUpGapMs: number; startAt: number }>(`(${startBetweenWakeUps.toString()})()`);
  onStarted();
  await page.until(`__sentAt.some((sent) => sent.name === "plugin:notification|notify")`, (seconds + 90) * 1000);
  const sent = await page.evaluate<SentAt[]>("__sentAt");
  const notify = sent.find((request) => request.name === "plugin:notification|notify")!;
  const changes = await page.evaluate<number[]>("__readoutChanges");
  const decrementsAt = changes.filter((at) => at > startAt).map((at) => at - startAt);
  return { wakeUpGapMs, lateMs: notify.at - startAt - seconds * 1000, decrementsAt, sent };
}
