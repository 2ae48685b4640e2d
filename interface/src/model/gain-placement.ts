// Where in the page's readings time the host measured as missed is charged.

import type { ClockGain } from "./clock";

/** A reading at which the page saw that time may have passed unseen: a sleep, or a clock change. */
export interface Sign {
  readonly reading: number;
  /** Time the wall clock saw pass and the monotonic clock did not; none for the host's word of a wake. */
  readonly unseenMs: number;
}

/** Signs kept while the host cannot be asked; the first and the latest are what place a gain. */
export const KEPT_SIGNS = 64;

/**
 * Shares time missed among the signs it may have fallen at, when one answer covers several (an
 * earlier question failed). The latest sign takes what its own clocks saw go unseen, then the one
 * before it, and so on; what the clocks did not see (a wall clock set back in the sleep) goes to the
 * first sign. Latest first, so that each gain's `from` is still a reading of the clock it is given.
 */
export function place(ms: number, signs: readonly Sign[]): ClockGain[] {
  const gains: ClockGain[] = [];
  let rest = ms;
  for (let i = signs.length - 1; i > 0 && rest > 0; i--) {
    const share = Math.min(rest, signs[i]!.unseenMs);
    if (share > 0) gains.push({ from: signs[i]!.reading, ms: share });
    rest -= share;
  }
  if (rest > 0) gains.push({ from: signs[0]!.reading, ms: rest });
  return gains;
}

