import type { Clock, TimerHandle } from "../src/model/clock";

interface Pending {
  readonly due: number;
  readonly callback: () => void;
}

/** A clock that only moves when told to, firing its timers in due order. */
export class FakeClock implements Clock {
  #now = 0;
  #nextHandle = 1;
  readonly #timers = new Map<TimerHandle, Pending>();
  /** Every callback fires this many milliseconds after its due time. */
  latency = 0;

  now(): number {
    return this.#now;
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
      this.#now = Math.max(this.#now, timer.due + this.latency);
      timer.callback();
    }
    this.#now = Math.max(this.#now, time);
  }

  advance(ms: number): void {
    this.advanceTo(this.#now + ms);
  }

  /** Moves the clock without firing anything, as in a throttled page whose timers are held back. */
  stall(ms: number): void {
    this.#now += ms;
  }

  /** Holds the timers back for `ms`, then fires what is due: a late callback. */
  stallThenFire(ms: number): void {
    this.stall(ms);
    this.advanceTo(this.#now);
  }

  #earliest(): [TimerHandle, Pending] | null {
    let best: [TimerHandle, Pending] | null = null;
    for (const entry of this.#timers) if (best === null || entry[1].due < best[1].due) best = entry;
    return best;
  }
}
