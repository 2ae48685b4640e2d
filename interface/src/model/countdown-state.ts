// The timer's state and its one-second pace, free of any user interface.

import type { Clock, ClockGain, TimerHandle } from "./clock";

export const MAX_SECONDS = 86_399; // 23:59:59
const TICK_MS = 1000;
/**
 * The longest an unseen count goes without reading its clock: a sleep that no wake notice reports
 * shows only in the clocks, and a count that never read them would end late by the whole sleep.
 */
const UNSEEN_STEP_SECONDS = 60;

export type CountdownEvent = "StateChanged" | "CountdownCompleted" | "InvalidStart" | "PermissionCheckDue";

interface Pair {
  readonly remainingSeconds: number;
  readonly running: boolean;
}

const INITIAL: Pair = { remainingSeconds: 0, running: false };

/** A stretch the count ran for, in clock readings: from its anchor to the pause, or open. */
interface Span {
  start: number;
  /** The count at `start`. */
  count: number;
  end: number | null;
}

/** Running spans kept for a gain that reaches the page late; more than this within one answer is unheard of. */
const KEPT_SPANS = 32;

/**
 * Pace: every decrement is due a whole number of seconds after the anchor, the clock reading taken
 * at the last start, resume or `setTime` that changed a running count. Timer latency therefore never
 * adds up, and a late callback (a throttled hidden page) catches the count up with the clock at
 * once. A catch-up over several seconds is one change, a single jump of the count: every change
 * still sends one `StateChanged` and one `PermissionCheckDue`, completion is still raised exactly
 * once, and a burst of redraws and permission checks nobody could see is avoided.
 *
 * The clock may learn of a sleep after the user has paused: the running spans since the count was
 * last set are kept, so that a late gain is charged to the span it fell in.
 */
export class CountdownState {
  #remaining = 0;
  #running = false;
  #lastSeen: Pair | null = null;
  #timer: TimerHandle | null = null;
  /** The running spans since the count was last set, oldest first; the last is open while running. */
  #spans: Span[] = [];
  /** Set by the user's operations: the next running change step takes a new anchor. */
  #restart = false;
  #detecting = false;
  /** Nobody sees the count: its timer is armed for the end, or a minute on at most. */
  #unseen = false;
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
    if (totalSeconds !== this.#remaining) this.#spans = [];
    this.#remaining = totalSeconds;
    this.#detectChanges(true);
  }

  startPause(): void {
    if (this.#remaining <= 0) {
      this.#emit("InvalidStart");
      return;
    }
    const open = this.#running ? this.#spans.at(-1) : undefined;
    if (open !== undefined) {
      // The pause holds the count the clock gives at the press, even if a tick is late.
      const now = this.#clock.now();
      this.#remaining = Math.max(0, Math.min(this.#remaining, countAt(open, now)));
      open.end = now;
      // A count that ran out before the press completes instead.
      if (this.#remaining === 0) {
        this.#detectChanges(false);
        return;
      }
    }
    this.#running = !this.#running;
    this.#detectChanges(true);
  }

  reset(): void {
    this.#running = false;
    this.#remaining = 0;
    this.#spans = [];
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
    this.#resync();
  }

  /**
   * While nobody sees the count, it wakes once a minute and for its end, which still comes on time:
   * every wake of a hidden page costs the machine battery for no one. Seen again, it catches up at
   * once and ticks each second as before.
   */
  setUnseen(unseen: boolean): void {
    if (unseen === this.#unseen) return;
    this.#unseen = unseen;
    this.#resync();
  }

  // Time the clock missed (a sleep) counts for the span that ran through it, even one already
  // paused; every reading from `gain.from` on moves with the clock, so a span that began after the
  // missed time (a resume straight after waking) loses nothing. The seconds a closed span loses come
  // off every span after it and off a paused count.
  #gained(gain: ClockGain): void {
    const moved = (reading: number) => (reading >= gain.from ? reading + gain.ms : reading);
    let lost = 0;
    for (const span of this.#spans) {
      span.count -= lost;
      if (span.end !== null) {
        const held = countAt(span, span.end);
        const end = moved(span.end);
        span.start = moved(span.start);
        span.end = end;
        lost += held - countAt(span, end);
      } else {
        span.start = moved(span.start);
      }
    }
    if (this.#running) {
      this.#resync();
    } else if (lost > 0 && this.#remaining > 0) {
      this.#remaining = Math.max(0, this.#remaining - lost);
      this.#detectChanges(false);
      // The count ran out in a span before the pause: it completes now, once.
      if (this.#remaining === 0) {
        this.#spans = [];
        this.#emit("CountdownCompleted");
      }
    }
  }

  // A catch-up, then the timer armed again from the clock as it now reads, whether or not the count
  // moved: the clock may have gained part of a second, or the timer be one for the other visibility.
  #resync(): void {
    this.#catchUp(0);
    if (this.#timer !== null) this.#armTimer();
  }

  #catchUp(minimumStep: number): void {
    const open = this.#spans.at(-1);
    if (!this.#running || this.#remaining <= 0 || open === undefined) return;
    const due = Math.min(this.#remaining - minimumStep, countAt(open, this.#clock.now()));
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
      if (this.#restart || this.#spans.at(-1)?.end !== null) {
        this.#spans.push({ start: this.#clock.now(), count: this.#remaining, end: null });
        if (this.#spans.length > KEPT_SPANS) this.#spans.shift();
        this.#restart = false;
      }
      this.#armTimer();
    } else if (this.#running) {
      this.#running = false;
      this.#spans = [];
      this.#emit("CountdownCompleted");
    }
  }

  /** Arms the timer for the next decrement, or while the count is unseen for its end or a minute on. */
  #armTimer(): void {
    this.#cancelTimer();
    const open = this.#spans.at(-1)!;
    const step = this.#unseen ? Math.min(this.#remaining, UNSEEN_STEP_SECONDS) : 1;
    const nextDue = open.start + (open.count - this.#remaining + step) * TICK_MS;
    const delay = Math.max(0, nextDue - this.#clock.now());
    this.#timer = this.#clock.arm(() => {
      this.#timer = null;
      this.tick();
    }, delay);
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

/** The count a span shows at `reading`: one second off for every whole second since its start. */
function countAt(span: Span, reading: number): number {
  return span.count - Math.floor((reading - span.start) / TICK_MS);
}
