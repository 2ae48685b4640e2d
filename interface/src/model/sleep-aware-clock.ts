// The countdown's clock: the page's monotonic clock plus whatever time it missed while the machine
// slept. A web view's monotonic clock may stand still in a suspend (WebKitGTK's follows
// CLOCK_MONOTONIC) or count through it; the wall clock counts through it but jumps when someone
// sets it. Neither alone is the user's time, so the page watches the two side by side and, when
// their steps disagree, asks the host once how long the machine has really run. The host's
// awake-plus-slept time, set against the page's own monotonic time, gives what the page missed,
// whichever kind of monotonic clock the web view has.

import type { Clock, ClockGain, TimerHandle } from "./clock";
import { readMachineTime } from "./machine-time";

/** What the page itself offers: its monotonic clock, the wall clock and its timers. */
export interface PageTime {
  monotonic(): number;
  wall(): number;
  arm(callback: () => void, delayMs: number): TimerHandle;
  cancel(handle: TimerHandle): void;
}

export interface MachineHost {
  /** Sends the machine-time request; the reply is checked here. */
  ask(): Promise<unknown>;
  log(...values: unknown[]): void;
}

/** Steps of the two clocks further apart than this mean a sleep or a clock change. */
export const DISAGREEMENT_MS = 500;
/** A shortfall smaller than this is the request's own delay, not time missed. */
export const SMALLEST_GAIN_MS = 250;

interface Sample {
  /** The page's monotonic time when the host read its clocks, within half the round trip. */
  readonly page: number;
  /** The machine's awake plus slept time. */
  readonly machine: number;
}

interface Step {
  readonly monotonic: number;
  readonly wall: number;
}

export class SleepAwareClock implements Clock {
  readonly #page: PageTime;
  readonly #host: MachineHost;
  readonly #listeners: Array<(gain: ClockGain) => void> = [];
  #gained = 0;
  #last: Step | null = null;
  #base: Sample | null = null;
  /** Questions go one after another, the first setting the base. */
  #questions: Promise<void> = Promise.resolve();

  constructor(page: PageTime, host: MachineHost) {
    this.#page = page;
    this.#host = host;
  }

  now(): number {
    const step: Step = { monotonic: this.#page.monotonic(), wall: this.#page.wall() };
    const reading = step.monotonic + this.#gained;
    const last = this.#last;
    this.#last = step;
    // The base is taken at the first reading, so that a page nobody starts a countdown in asks
    // nothing at all.
    if (last === null) this.#question(reading);
    else if (Math.abs(step.wall - last.wall - (step.monotonic - last.monotonic)) > DISAGREEMENT_MS) {
      this.#question(reading);
    }
    return reading;
  }

  arm(callback: () => void, delayMs: number): TimerHandle {
    return this.#page.arm(callback, delayMs);
  }

  cancel(handle: TimerHandle): void {
    this.#page.cancel(handle);
  }

  onGain(listener: (gain: ClockGain) => void): void {
    this.#listeners.push(listener);
  }

  #question(from: number): void {
    this.#questions = this.#questions.then(async () => {
      const sample = await this.#sample();
      if (sample === null) return;
      if (this.#base === null) {
        this.#base = sample;
        return;
      }
      const missed = sample.machine - this.#base.machine - (sample.page - this.#base.page);
      const ms = missed - this.#gained;
      // Never backwards: a shortfall that shrank is the request's delay varying.
      if (ms < SMALLEST_GAIN_MS) return;
      this.#gained += ms;
      for (const listener of this.#listeners) listener({ from, ms });
    });
    // A failed step must not stop the questions after it.
    this.#questions = this.#questions.catch((error: unknown) => this.#host.log("the clock's question failed:", error));
  }

  async #sample(): Promise<Sample | null> {
    const before = this.#page.monotonic();
    let reply: unknown;
    try {
      reply = await this.#host.ask();
    } catch (error) {
      this.#host.log("the machine's time could not be read:", error);
      return null;
    }
    const after = this.#page.monotonic();
    const time = readMachineTime(reply);
    if (typeof time === "string") {
      this.#host.log(time);
      return null;
    }
    return { page: (before + after) / 2, machine: time.awakeMs + time.sleptMs };
  }
}

export const browserPageTime: PageTime = {
  monotonic: () => performance.now(),
  wall: () => Date.now(),
  arm: (callback, delayMs) => window.setTimeout(callback, delayMs),
  cancel: (handle) => window.clearTimeout(handle),
};
