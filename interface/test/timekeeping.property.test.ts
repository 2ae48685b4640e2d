// Any order of sleeps, key presses, clock steps and host answers, against a stopwatch that counts
// sleep and ignores clock changes.

import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { MonotonicKind } from "./fake-clock";
import type { Answer } from "./fake-host";
import { timerScenario } from "./timer-scenario";

const SEED = 20_261_218;
const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
/** Long enough for every question still out, and its retries, to be answered. */
const QUIET_MS = 3 * MINUTE;
/** A second for the count's own rounding, and one for the host's answer time. */
const LEEWAY_S = 2;

type Event =
  | { readonly kind: "wait"; readonly ms: number }
  | { readonly kind: "sleep"; readonly ms: number; readonly wall: "kept" | "hides it" | number }
  | { readonly kind: "set the wall clock"; readonly ms: number }
  | { readonly kind: "set time"; readonly seconds: number }
  | { readonly kind: "start or pause" }
  | { readonly kind: "reset" }
  | { readonly kind: "hide or show"; readonly hidden: boolean }
  | { readonly kind: "next answer"; readonly answer: Answer };

type Wrong = "backwards" | "huge" | "awake a day longer" | "slept a day longer" | "not whole";

const WRONG: Record<Wrong, (truth: { awakeMs: number; sleptMs: number }) => unknown> = {
  backwards: () => ({ awakeMs: 0, sleptMs: 0 }),
  huge: () => ({ awakeMs: 1e308, sleptMs: 1e308 }),
  "awake a day longer": (truth) => ({ ...truth, awakeMs: truth.awakeMs + 24 * 60 * MINUTE }),
  "slept a day longer": (truth) => ({ ...truth, sleptMs: truth.sleptMs + 24 * 60 * MINUTE }),
  "not whole": (truth) => ({ ...truth, awakeMs: truth.awakeMs + 0.5 }),
};

const leg = fc.integer({ min: 0, max: 1200 });

function answers(wakeNotices: boolean): fc.Arbitrary<Answer> {
  // With word of a wake, a sleep longer than the page's clocks show is believed: the one wrong
  // answer the page cannot tell from the truth.
  const wrongs = Object.keys(WRONG).filter((w) => !wakeNotices || w !== "slept a day longer") as Wrong[];
  return fc.oneof(
    fc.record({ kind: fc.constant("right" as const), there: leg, back: leg }),
    fc.record({ kind: fc.constant("refused" as const), there: leg, back: leg }),
    fc.record({ kind: fc.constant("wrong" as const), which: fc.constantFrom(...wrongs), there: leg, back: leg }).map(
      ({ which, there, back }): Answer => ({ kind: "wrong", reply: WRONG[which], there, back }),
    ),
  );
}

function events(kind: MonotonicKind, wakeNotices: boolean): fc.Arbitrary<Event[]> {
  // A monotonic clock that stops in sleep, with no word of wakes, leaves the wall clock the only
  // witness of a sleep: set back, it hides as much of the sleep as it went back, and the page takes
  // its witness over the host's word, as a wrong answer would look just the same.
  const step = fc.integer({ min: kind === "stops in sleep" && !wakeNotices ? 0 : -2 * HOUR, max: 2 * HOUR });
  const event: fc.Arbitrary<Event> = fc.oneof(
    { weight: 4, arbitrary: fc.record({ kind: fc.constant("wait" as const), ms: fc.integer({ min: 0, max: 20_000 }) }) },
    {
      weight: 2,
      arbitrary: fc.record({
        kind: fc.constant("sleep" as const),
        ms: fc.integer({ min: 1000, max: 30 * MINUTE }),
        wall: wakeNotices ? fc.oneof(fc.constant("kept" as const), fc.constant("hides it" as const), step) : fc.oneof(fc.constant("kept" as const), step),
      }),
    },
    { weight: 1, arbitrary: fc.record({ kind: fc.constant("set the wall clock" as const), ms: step }) },
    { weight: 2, arbitrary: fc.record({ kind: fc.constant("set time" as const), seconds: fc.integer({ min: 0, max: 3600 }) }) },
    { weight: 3, arbitrary: fc.constant({ kind: "start or pause" as const }) },
    { weight: 1, arbitrary: fc.constant({ kind: "reset" as const }) },
    { weight: 2, arbitrary: fc.record({ kind: fc.constant("hide or show" as const), hidden: fc.boolean() }) },
    { weight: 2, arbitrary: fc.record({ kind: fc.constant("next answer" as const), answer: answers(wakeNotices) }) },
  );
  return fc.array(event, { maxLength: 40 });
}

/** The countdown's rules on a stopwatch that counts sleep and ignores clock changes. */
class Stopwatch {
  remaining = 0;
  running = false;
  completions = 0;
  #anchor = 0;
  #count = 0;

  constructor(private readonly elapsed: () => number) {}

  update(): void {
    if (!this.running) return;
    const due = this.#count - Math.floor((this.elapsed() - this.#anchor) / 1000);
    this.remaining = Math.max(0, Math.min(this.remaining, due));
    if (this.remaining === 0) this.#complete();
  }

  setTime(seconds: number): void {
    this.update();
    if (seconds === this.remaining) return;
    this.remaining = seconds;
    if (this.running && seconds === 0) this.#complete();
    else if (this.running) this.#restart();
  }

  startPause(): void {
    this.update();
    if (this.remaining <= 0) return;
    this.running = !this.running;
    if (this.running) this.#restart();
  }

  reset(): void {
    this.update();
    this.running = false;
    this.remaining = 0;
  }

  #restart(): void {
    this.#anchor = this.elapsed();
    this.#count = this.remaining;
  }

  #complete(): void {
    this.running = false;
    this.completions += 1;
  }
}

async function holdsTheRule(kind: MonotonicKind, wakeNotices: boolean, sequence: Event[]): Promise<void> {
  const t = timerScenario();
  t.host.wakeNotices = wakeNotices;
  const elapsed = () => t.machine.machine.awakeMs + t.machine.machine.sleptMs;
  const stopwatch = new Stopwatch(elapsed);
  let mayComplete = false;
  // One answer that covers several signs of lost time (an earlier question went astray) is shared
  // among them by what the wall clock saw at each: a wall clock set meanwhile misplaces up to as
  // much as it was set by.
  let wallSetMs = 0;
  const leeway = () => LEEWAY_S + (t.host.answersWentAstray ? Math.ceil(wallSetMs / 1000) : 0);
  t.model.on("CountdownCompleted", () => {
    expect(mayComplete, "completed twice for one Set time").toBe(true);
    mayComplete = false;
  });
  // A count whose end fell in a sleep, with Set time or Reset pressed before the page could learn
  // of it, is a race no page can judge. The page must learn of it within the host's answer time.
  const learnOfAnEndInASleep = async () => {
    stopwatch.update();
    for (let waited = 0; stopwatch.remaining === 0 && t.model.running; waited += 1000) {
      expect(waited, "a count that ended in a sleep still runs").toBeLessThan(QUIET_MS);
      await t.run(1000);
    }
  };
  // The page's first question is answered before anything happens: a sleep before the first good
  // answer cannot be measured by any page.
  t.clock.now();
  await t.run(1000);

  for (const event of sequence) {
    switch (event.kind) {
      case "wait":
        await t.run(event.ms);
        break;
      case "sleep": {
        const wall = event.wall === "kept" ? 0 : event.wall === "hides it" ? -event.ms : event.wall;
        wallSetMs += Math.abs(wall);
        t.host.sleep(event.ms, kind, wall);
        break;
      }
      case "set the wall clock":
        t.host.setWall(event.ms);
        wallSetMs += Math.abs(event.ms);
        break;
      case "set time":
        await learnOfAnEndInASleep();
        if (event.seconds !== t.model.remainingSeconds) mayComplete = true;
        t.model.setTime(event.seconds);
        stopwatch.setTime(event.seconds);
        break;
      case "start or pause":
        t.model.startPause();
        stopwatch.startPause();
        break;
      case "reset":
        await learnOfAnEndInASleep();
        t.model.reset();
        stopwatch.reset();
        break;
      case "hide or show":
        t.model.setUnseen(event.hidden);
        break;
      case "next answer":
        t.host.plan.push(event.answer);
        break;
    }
    await t.run(0);
    stopwatch.update();
    // However late the host's answers, the count never runs ahead of the stopwatch: no time invented.
    expect(t.model.remainingSeconds, "the count ran ahead of the stopwatch").toBeGreaterThanOrEqual(stopwatch.remaining - leeway());
  }

  t.host.plan.length = 0;
  await t.run(QUIET_MS);
  // Shown again, the read-out is right at once.
  t.model.setUnseen(false);
  stopwatch.update();
  expect(Math.abs(t.model.remainingSeconds - stopwatch.remaining), "time left against the stopwatch").toBeLessThanOrEqual(leeway());
  if (stopwatch.remaining > leeway()) expect(t.model.running, "running against the stopwatch").toBe(stopwatch.running);
}

describe.each<[MonotonicKind, boolean]>([
  ["stops in sleep", true],
  ["stops in sleep", false],
  ["counts sleep", true],
  ["counts sleep", false],
])("any order of events, the page's monotonic clock %s, word of wakes %s", (kind, wakeNotices) => {
  it("leaves the time left the stopwatch's, and completes once", async () => {
    await fc.assert(
      fc.asyncProperty(events(kind, wakeNotices), (sequence) => holdsTheRule(kind, wakeNotices, sequence)),
      { seed: Number(process.env.SEED ?? SEED), numRuns: Number(process.env.RUNS ?? 400) },
    );
  }, 600_000);
});
