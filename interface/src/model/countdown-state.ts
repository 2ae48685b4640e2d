// The timer's state and its one-second pace, free of any user interface.

import type { Clock, ClockGain, TimerHandle } from "./clock";

export const MAX_SECONDS = 86_399; // 23:59:59
const TICK_MS = 1000;

export type CountdownEvent = "StateChanged" | "CountdownCompleted" | "InvalidStart" | "PermissionCheckDue";

interface Pair {
  readonly remainingSeconds: number;
  readonly running: boolean;
}

const INITIAL: Pair = { remainingSeconds: 0, running: false };

/**
 * Pace: every decrement is due a whole number of seconds after the anchor, the clock reading taken
 * at the last start, resume or `setTime` that changed a running count. Timer latency therefore never
 * adds up, and a late callback (a throttled hidden page) catches the count up with the clock at
 * once. A catch-up over several seconds is one change, a single jump of the count: every change
 * still sends one `StateChanged` and one `PermissionCheckDue`, completion is still raised exactly
 * once, and a burst of redraws and permission checks nobody could see is avoided.
 */
export class CountdownState {
  #remaining = 0;
  #running = false;
  #lastSeen: Pair | null = null;
  #timer: TimerHandle | null = null;
  #anchorTime = 0;
  #anchorCount = 0;
  /** Set by the user's operations: the next running change step takes a new anchor. */
  #restart = false;
  #detecting = false;
  readonly #handlers = new Map<CountdownEvent, Array<() => void>>();
  readonly #clock: Clock;

  constructor(clock: Clock) {
    this.#clock = clock;
    clock.onGain((gain) => this.#gained(gain));
  }

  get remainingSeconds(): number {
    return this.#remaining;
  }

  get running(): boolean {
    return this.#running;
  }

  on(event: CountdownEvent, handler: () => void): void {
    const list = this.#handlers.get(event) ?? [];
    list.push(handler);
    this.#handlers.set(event, list);
  }

  /** Runs the first change step; the owner calls it once the screen has first been shown. */
  activate(): void {
    this.#detectChanges(false);
  }

  setTime(totalSeconds: number): void {
    if (!Number.isInteger(totalSeconds) || totalSeconds < 0 || totalSeconds > MAX_SECONDS) {
      throw new RangeError(`setTime needs whole seconds from 0 to ${MAX_SECONDS}, got ${totalSeconds}`);
    }
    this.#remaining = totalSeconds;
    this.#detectChanges(true);
  }

  startPause(): void {
    if (this.#remaining <= 0) {
      this.#emit("InvalidStart");
      return;
    }
    this.#running = !this.#running;
    this.#detectChanges(true);
  }

  reset(): void {
    this.#running = false;
    this.#remaining = 0;
    this.#detectChanges(true);
  }

  /** The tick timer's callback: takes off one second, or every second that is due if it came late. */
  tick(): void {
    this.#catchUp(1);
  }

  /**
   * Brings the count in line with the clock without waiting for the timer, for the moment a hidden
   * page is shown again. Does nothing when the count is already right.
   */
  catchUp(): void {
    this.#catchUp(0);
  }

  // Time the clock missed (a sleep) counts for a count that ran through it. An anchor read after the
  // missed time, but before the clock knew of it (a resume straight after waking), is moved with
  // the clock instead, so that a paused count loses nothing.
  #gained(gain: ClockGain): void {
    if (this.#anchorTime >= gain.from) this.#anchorTime += gain.ms;
    this.#catchUp(0);
  }

  #catchUp(minimumStep: number): void {
    if (!this.#running || this.#remaining <= 0) return;
    const secondsGone = Math.floor((this.#clock.now() - this.#anchorTime) / TICK_MS);
    const due = Math.min(this.#remaining - minimumStep, this.#anchorCount - secondsGone);
    this.#remaining = Math.max(0, due);
    this.#detectChanges(false);
  }

  // Compares the pair with the last-seen pair and runs change steps until they agree. A change made
  // while this runs (a handler calling an operation) is picked up by the loop, after the current
  // change step has ended, never inside it.
  #detectChanges(restart: boolean): void {
    this.#restart ||= restart;
    if (this.#detecting) return;
    this.#detecting = true;
    try {
      while (!this.#matches(this.#lastSeen)) {
        if (!this.#matches(this.#lastSeen ?? INITIAL)) this.#emit("StateChanged");
        this.#changeStep();
      }
    } finally {
      // An operation that changed nothing leaves no restart behind for a later tick.
      this.#restart = false;
      this.#detecting = false;
    }
  }

  #changeStep(): void {
    this.#lastSeen = { remainingSeconds: this.#remaining, running: this.#running };
    this.#cancelTimer();
    this.#emit("PermissionCheckDue");
    if (this.#running && this.#remaining > 0) {
      if (this.#restart) {
        this.#anchorTime = this.#clock.now();
        this.#anchorCount = this.#remaining;
        this.#restart = false;
      }
      const nextDue = this.#anchorTime + (this.#anchorCount - this.#remaining + 1) * TICK_MS;
      const delay = Math.max(0, nextDue - this.#clock.now());
      this.#timer = this.#clock.arm(() => {
        this.#timer = null;
        this.tick();
      }, delay);
    } else if (this.#running) {
      this.#running = false;
      this.#emit("CountdownCompleted");
    }
  }

  #cancelTimer(): void {
    if (this.#timer === null) return;
    this.#clock.cancel(this.#timer);
    this.#timer = null;
  }

  #matches(pair: Pair | null): boolean {
    return pair !== null && pair.remainingSeconds === this.#remaining && pair.running === this.#running;
  }

  // A throwing handler must not leave the model half-way through a change step: its error is
  // reported on its own, and the model carries on.
  #emit(event: CountdownEvent): void {
    for (const handler of this.#handlers.get(event) ?? []) {
      try {
        handler();
      } catch (error) {
        queueMicrotask(() => {
          throw error;
        });
      }
    }
  }
}
