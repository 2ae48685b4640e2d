// The countdown's clock: the page's monotonic clock plus whatever time it missed while the machine
// slept. A web view's monotonic clock may stand still in a suspend (WebKitGTK's follows
// CLOCK_MONOTONIC) or count through it; the wall clock counts through it but jumps when someone
// sets it. Neither alone is the user's time, so the page watches the two side by side, listens for
// the host's word that the machine woke, and on either sign asks the host how long the machine has
// really run. The host's awake-plus-slept time, set against the page's own monotonic time, gives
// what the page missed, whichever kind of monotonic clock the web view has.

import type { Clock, ClockGain, TimerHandle } from "./clock";
import { BackOff } from "./back-off";
import { KEPT_SIGNS, place, type Sign } from "./gain-placement";
import { readMachineTime, readWakes, WAKES_UNAVAILABLE } from "./machine-time";

/** What the page itself offers: its monotonic clock, the wall clock and its timers. */
export interface PageTime {
  monotonic(): number;
  wall(): number;
  arm(callback: () => void, delayMs: number): TimerHandle;
  cancel(handle: TimerHandle): void;
}

export interface MachineHost {
  /** Asks for the machine's awake and slept time; the reply is checked here. */
  askTime(): Promise<unknown>;
  /** Held by the host until it has heard of more wakes than `wakes`. */
  waitForWake(wakes: number): Promise<unknown>;
  log(...values: unknown[]): void;
}

/** Steps of the two clocks further apart than this mean a sleep or a clock change. */
export const DISAGREEMENT_MS = 500;
/** A shortfall smaller than this is the request's own delay, not time missed. */
export const SMALLEST_GAIN_MS = 250;
/** A longer round trip places the host's reading too loosely, or hides a sleep. */
export const LONGEST_ROUND_TRIP_MS = 2000;
/** Readings never repeat, so that a reading taken after a sleep always sorts after one taken before it. */
const NUDGE_MS = 0.001;

interface Step {
  readonly monotonic: number;
  readonly wall: number;
}

interface Sample {
  /** The page's clocks when the host read its own, within half the round trip. */
  readonly page: Step;
  /** Half the round trip: how far from `page` the host's reading may lie. */
  readonly halfTrip: number;
  readonly awake: number;
  readonly slept: number;
}

export class SleepAwareClock implements Clock {
  readonly #page: PageTime;
  readonly #host: MachineHost;
  readonly #listeners: Array<(gain: ClockGain) => void> = [];
  #gained = 0;
  #last: Step | null = null;
  #lastReading = -Infinity;
  /** Machine time minus page monotonic time at the first good answer. */
  #offset: number | null = null;
  #accepted: Sample | null = null;
  /** An answer ahead of what the page's clocks allow; a second that agrees with it is believed. */
  #ahead: Sample | null = null;
  /** The signs seen since the last good answer, oldest first. */
  #signs: Sign[] = [];
  #wokeSinceAccepted = false;
  #wanted = false;
  #asking = false;
  readonly #timeBackOff: BackOff;
  #wakes = 0;
  readonly #wakeBackOff: BackOff;

  constructor(page: PageTime, host: MachineHost) {
    this.#page = page;
    this.#host = host;
    this.#timeBackOff = new BackOff(page);
    this.#wakeBackOff = new BackOff(page);
  }

  now(): number {
    const step: Step = { monotonic: this.#page.monotonic(), wall: this.#page.wall() };
    const reading = Math.max(step.monotonic + this.#gained, this.#lastReading + NUDGE_MS);
    this.#lastReading = reading;
    const last = this.#last;
    this.#last = step;
    // The first reading starts the questions, so that a page nobody starts a countdown in asks
    // nothing at all.
    if (last === null) {
      this.#want();
      this.#listenForWakes();
    } else if (disagree(last, step)) {
      this.#sign({ reading, unseenMs: Math.max(0, step.wall - last.wall - (step.monotonic - last.monotonic)), woke: false });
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

  #sign(sign: Sign): void {
    this.#signs.push(sign);
    if (this.#signs.length > KEPT_SIGNS) this.#signs.splice(1, 1);
    this.#want();
  }

  #want(): void {
    this.#wanted = true;
    if (!this.#asking && !this.#timeBackOff.waiting) this.#ask();
  }

  #ask(): void {
    this.#wanted = false;
    this.#asking = true;
    const before = this.#step();
    const wakes = this.#wakes;
    settle(() => this.#host.askTime()).then(
      (reply) => this.#answered(before, wakes, reply),
      (error: unknown) => {
        this.#asking = false;
        this.#host.log("the machine's time could not be read:", error);
        this.#retryTime();
      },
    );
  }

  #answered(before: Step, wakes: number, reply: unknown): void {
    // A reading, so that a sleep inside the round trip leaves its sign at the moment it was seen;
    // still asking, so that the sign does not ask before this answer is judged.
    this.now();
    const after = this.#last!;
    this.#asking = false;
    const time = readMachineTime(reply);
    if (typeof time === "string") {
      this.#host.log(time);
      this.#retryTime();
      return;
    }
    // A sleep or a clock change inside the round trip leaves the host's reading nowhere in
    // particular on the page's clocks: ask again.
    if (after.monotonic - before.monotonic > LONGEST_ROUND_TRIP_MS || disagree(before, after) || wakes !== this.#wakes) {
      this.#retryTime(true);
      return;
    }
    const sample: Sample = {
      page: { monotonic: (before.monotonic + after.monotonic) / 2, wall: (before.wall + after.wall) / 2 },
      halfTrip: (after.monotonic - before.monotonic) / 2,
      awake: time.awakeMs,
      slept: time.sleptMs,
    };
    const wrong = this.#check(sample);
    if (wrong !== null) {
      this.#host.log(`${wrong}: ${JSON.stringify(reply)} ignored`);
      this.#retryTime();
      return;
    }
    this.#accept(sample, before);
  }

  /** Why the sample cannot be the machine's time, judged by what the page saw since the last good one. */
  #check(sample: Sample): string | null {
    const last = this.#accepted;
    if (last === null) return null;
    const awake = sample.awake - last.awake;
    const slept = sample.slept - last.slept;
    const monotonic = sample.page.monotonic - last.page.monotonic;
    const wall = sample.page.wall - last.page.wall;
    // Where in their round trips the host read its clocks, and the host's whole milliseconds.
    const slack = last.halfTrip + sample.halfTrip + SMALLEST_GAIN_MS;
    if (awake < 0 || slept < 0) return "the machine's time ran backwards";
    // Whichever way the page's monotonic clock takes a sleep, it runs at least as fast as the
    // machine's awake time and no faster than its awake and slept time together.
    if (awake > monotonic + slack) return "the machine was awake longer than the page saw";
    const machine = awake + slept;
    if (machine < monotonic - slack) return "the machine's time ran slower than the page's";
    // A wake notice vouches for a sleep the wall clock hid by being set back.
    if (this.#wokeSinceAccepted) return null;
    if (machine <= Math.max(monotonic, wall) + slack + DISAGREEMENT_MS) return null;
    // Without a wake notice a sleep hidden that way looks the same; two answers that agree with
    // each other are believed, so the page never stops measuring.
    const ahead = this.#ahead;
    this.#ahead = sample;
    if (ahead !== null && Math.abs(offsetOf(sample) - offsetOf(ahead)) <= ahead.halfTrip + sample.halfTrip + SMALLEST_GAIN_MS) {
      this.#offset = offsetOf(sample) - this.#gained;
      this.#host.log("the machine's time ran ahead of the page's clocks in two answers; counting from here");
      return null;
    }
    return "the machine's time ran ahead of the page's clocks";
  }

  #accept(sample: Sample, before: Step): void {
    this.#timeBackOff.succeeded();
    this.#accepted = sample;
    this.#ahead = null;
    this.#wokeSinceAccepted = false;
    const signs = this.#signs;
    this.#signs = [];
    this.#offset ??= offsetOf(sample);
    const ms = offsetOf(sample) - this.#offset - this.#gained;
    // Never backwards: a shortfall that shrank is the request's delay varying.
    if (ms >= SMALLEST_GAIN_MS) {
      const gains = place(ms, signs.length > 0 ? signs : [{ reading: before.monotonic + this.#gained, unseenMs: 0, woke: false }]);
      // Each listener reads the clock with just the gains it has heard of, and every reading from
      // `from` on, the last one too, moves with it: later readings still sort after it.
      for (const gain of gains) {
        this.#gained += gain.ms;
        if (this.#lastReading >= gain.from) this.#lastReading += gain.ms;
        for (const listener of this.#listeners) listener(gain);
      }
    }
    if (this.#wanted) this.#want();
  }

  #retryTime(atOnce = false): void {
    this.#wanted = true;
    this.#timeBackOff.failed(() => {
      if (this.#wanted && !this.#asking) this.#ask();
    }, atOnce);
  }

  // Asks to hear of the next wake, and again after each answer. An answer that repeats the count
  // the page sent is wrong: asking again at once would flood the host.
  #listenForWakes(): void {
    const sent = this.#wakes;
    settle(() => this.#host.waitForWake(sent)).then(
      (reply) => {
        const wakes = readWakes(reply);
        if (typeof wakes === "string" || wakes === sent) {
          this.#host.log(typeof wakes === "string" ? wakes : `wait_for_wake answered the count it was sent, ${sent}`);
          this.#wakeBackOff.failed(() => this.#listenForWakes());
          return;
        }
        this.#wakeBackOff.succeeded();
        this.#wakes = wakes;
        this.#wokeSinceAccepted = true;
        this.#sign({ reading: this.now(), unseenMs: 0, woke: true });
        this.#listenForWakes();
      },
      (error: unknown) => {
        if (error === WAKES_UNAVAILABLE) return; // the clocks alone serve
        this.#host.log("the machine's wakes could not be heard of:", error);
        this.#wakeBackOff.failed(() => this.#listenForWakes());
      },
    );
  }

  #step(): Step {
    return { monotonic: this.#page.monotonic(), wall: this.#page.wall() };
  }
}

function disagree(from: Step, to: Step): boolean {
  return Math.abs(to.wall - from.wall - (to.monotonic - from.monotonic)) > DISAGREEMENT_MS;
}

function offsetOf(sample: Sample): number {
  return sample.awake + sample.slept - sample.page.monotonic;
}

/** The request's promise, with a synchronous throw turned into a refusal. */
function settle(request: () => Promise<unknown>): Promise<unknown> {
  try {
    return request();
  } catch (error) {
    return Promise.reject(error);
  }
}

export const browserPageTime: PageTime = {
  monotonic: () => performance.now(),
  wall: () => Date.now(),
  arm: (callback, delayMs) => window.setTimeout(callback, delayMs),
  cancel: (handle) => window.clearTimeout(handle),
};
