// The time source of the countdown: a monotonic reading plus a one-shot timer. Injected so that
// tests drive the model with a fake clock instead of real time.

export type TimerHandle = number;

export interface Clock {
  /** Milliseconds from an arbitrary origin; never goes backwards. */
  now(): number;
  /** Calls `callback` once, no earlier than `delayMs` from now. */
  arm(callback: () => void, delayMs: number): TimerHandle;
  /** Cancelling a timer that has fired or was cancelled already does nothing. */
  cancel(handle: TimerHandle): void;
}

export const browserClock: Clock = {
  now: () => performance.now(),
  arm: (callback, delayMs) => window.setTimeout(callback, delayMs),
  cancel: (handle) => window.clearTimeout(handle),
};
