// The time source of the countdown: a reading of the user's elapsed time plus a one-shot timer.
// Injected so that tests drive the model with a fake clock instead of real time.

export type TimerHandle = number;

/** Time that readings already given out missed: each one from `from` on was `ms` short. */
export interface ClockGain {
  readonly from: number;
  readonly ms: number;
}

export interface Clock {
  /** Milliseconds from an arbitrary origin; never goes backwards. */
  now(): number;
  /** Calls `callback` once, no earlier than `delayMs` from now. */
  arm(callback: () => void, delayMs: number): TimerHandle;
  /** Cancelling a timer that has fired or was cancelled already does nothing. */
  cancel(handle: TimerHandle): void;
  /** `listener` hears of each gain once it is known; later readings include it. */
  onGain(listener: (gain: ClockGain) => void): void;
}
