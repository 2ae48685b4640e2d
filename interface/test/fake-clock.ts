import type { Clock, TimerHandle } from "../src/model/clock";
import type { PageTime } from "../src/model/sleep-aware-clock";

interface Pending {
  readonly due: number;
  readonly callback: () => void;
}

/** How a web view's monotonic clock takes a system sleep. */
export type MonotonicKind = "stops in sleep" | "counts sleep";

const WALL_ORIGIN = 1_800_000_000_000;

/**
 * A clock that only moves when told to, firing its timers in due order. It is also a machine that
 * can sleep, with a wall clock that can be set, for the page's clock on top of it.
 */
export class FakeClock implements Clock, PageTime {
  #now = 0;
  #awake = 0;
  #slept = 0;
  #wallShift = 0;
  #nextHandle = 1;
  readonly #timers = new Map<TimerHandle, Pending>();
  #wallReads = 0;
  /** Every callback fires this many milliseconds after its due time. */
  latency = 0;
  /** The wall clock reads this much early and late by turns, as a real one wobbles against the monotonic one. */
  wallJitter = 0;

  now(): number {
    return this.#now;
  }

  monotonic(): number {
    return this.#now;
  }

  wall(): number {
    const wobble = this.#wallReads++ % 2 === 0 ? this.wallJitter : -this.wallJitter;
    return WALL_ORIGIN + this.#awake + this.#slept + this.#wallShift + wobble;
  }

  /** What the host would answer: the machine's awake and slept time. */
  get machine(): { awakeMs: number; sleptMs: number } {
    return { awakeMs: this.#awake, sleptMs: this.#slept };
  }

  onGain(): void {}

  /** The machine sleeps for `ms`: nothing fires, the wall clock runs on, the monotonic one as `kind` says. */
  sleep(ms: number, kind: MonotonicKind): void {
    this.#slept += ms;
    if (kind === "counts sleep") this.#now += ms;
  }

  /** Someone sets the wall clock by `ms`. */
  setWall(ms: number): void {
    this.#wallShift += ms;
  }

  arm(callback: () => void, delayMs: number): TimerHandle {
    const handle = this.#nextHandle++;
    this.#timers.set(handle, { due: this.#now + delayMs, callback });
    return handle;
  }

  cancel(handle: TimerHandle): void {
    this.#timers.delete(handle);
  }

  get armedCount(): number {
    return this.#timers.size;
  }

  /** Due time of the one armed timer, or null. */
  get nextDue(): number | null {
    const dues = [...this.#timers.values()].map((t) => t.due);
    return dues.length === 0 ? null : Math.min(...dues);
  }

  /** Moves the clock to `time`, firing each timer (plus latency) that falls due on the way. */
  advanceTo(time: number): void {
    for (;;) {
      const next = this.#earliest();
      if (next === null || next[1].due + this.latency > time) break;
      const [handle, timer] = next;
      this.#timers.delete(handle);
      this.#moveTo(timer.due + this.latency);
      timer.callback();
    }
    this.#moveTo(time);
  }

  advance(ms: number): void {
    this.advanceTo(this.#now + ms);
  }

  /** Moves the clock without firing anything, as in a throttled page whose timers are held back. */
  stall(ms: number): void {
    this.#moveTo(this.#now + ms);
  }

  /** Holds the timers back for `ms`, then fires what is due: a late callback. */
  stallThenFire(ms: number): void {
    this.stall(ms);
    this.advanceTo(this.#now);
  }

  // Awake time passes with the monotonic clock.
  #moveTo(time: number): void {
    if (time <= this.#now) return;
    this.#awake += time - this.#now;
    this.#now = time;
  }

  #earliest(): [TimerHandle, Pending] | null {
    let best: [TimerHandle, Pending] | null = null;
    for (const entry of this.#timers) if (best === null || entry[1].due < best[1].due) best = entry;
    return best;
  }
}
