// The countdown of a window hidden from the tray, in Chromium (the engine of the Windows view): a
// hidden page's timers wake only on whole seconds unless the view is started with the arguments
// the Windows shell passes, so a completion there comes up to a second late without them.
import type { Server } from "node:http";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { bridgeScript, requireDist, startServer } from "./harness";
import { launchChromium, runHiddenCountdown, windowsViewArguments } from "./hidden-screen";

const COUNTDOWN_SECONDS = 2;
// The hidden completion may be at most 50 ms late; the rest absorbs a 2-core machine busy with
// other builds, where the page's wake-up itself can wait for a core. Still far from the half
// second a throttled page is made late by here.
const ON_TIME_MS = 50 + 150;

let server: Server;
let baseUrl: string;
let bridge: string;

beforeAll(async () => {
  requireDist();
  bridge = bridgeScript();
  ({ server, baseUrl } = await startServer());
});

afterAll(() => {
  server?.close();
});

describe("countdown in a hidden page", () => {
  // The other candidates change nothing for the timers: they are left out of the view's arguments.
  const cases: Array<[string, "late" | "on time", () => string[]]> = [
    ["Chromium's defaults", "late", () => []],
    [
      "renderer and occluded-window backgrounding off",
      "late",
      () => ["--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"],
    ],
    ["the Windows view's arguments", "on time", windowsViewArguments],
  ];

  it.each(cases)("with %s: %s", async (label, expected, args) => {
    const browser = launchChromium(args());
    try {
      const { wakeUpGapMs, lateMs, sent } = await runHiddenCountdown(browser, baseUrl, bridge, COUNTDOWN_SECONDS);
      console.log(`${label}: timer wake-ups ${wakeUpGapMs.toFixed(0)} ms apart; completion ${lateMs.toFixed(1)} ms late`);

      // The completion's alerts, sent while the page was hidden.
      expect(sent.slice(-2).map(({ name, visibility }) => [name, visibility])).toEqual([
        ["plugin:notification|notify", "hidden"],
        ["plugin:dialog|message", "hidden"],
      ]);
      expect(lateMs).toBeGreaterThanOrEqual(0);
      if (expected === "on time") {
        expect(wakeUpGapMs).toBeLessThan(100);
        expect(lateMs).toBeLessThanOrEqual(ON_TIME_MS);
      } else {
        // Held to whole seconds, and started half-way between two wake-ups.
        expect(wakeUpGapMs).toBeGreaterThan(500);
        expect(lateMs).toBeGreaterThan(300);
      }
    } finally {
      await browser.close();
    }
  });
});
