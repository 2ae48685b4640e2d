// Where in the page's readings time the host measured as missed is charged.

import type { ClockGain } from "./clock";

/** A reading at which the page saw that time may have passed unseen: a sleep, or a clock change. */
export interface Sign {
  readonly reading: number;
  /** Time the wall clock saw pass and the monotonic clock did not. */
  readonly unseenMs: number;
  /** The host's word that the machine woke, just before this reading. */
  readonly woke: boolean;
}

/** Signs kept while the host cannot be asked; the first and the latest are what place a gain. */
export const KEPT_SIGNS = 64;

/**
 * Shares time missed among the signs it may have fallen at, when one answer covers several (an
 * earlier question failed). The latest sign takes what its own clocks saw go unseen, then the one
 * before it, and so on; what the clocks did not see (a wall clock set back in the sleep) goes to the
 * first wake the host told of, or else to the first sign. Latest first, so that each gain's `from`
 * is still a reading of the clock it is given.
 */
export function place(ms: number, signs: readonly Sign[]): ClockGain[] {
  const unseen = signs.find((sign) => sign.woke) ?? signs[0]!;
  // Shares by reading: signs seen at one reading (a wake and the step it made) give one gain.
  const shares = new Map<number, number>();
  const share = (sign: Sign, ms: number) => shares.set(sign.reading, (shares.get(sign.reading) ?? 0) + ms);
  let rest = ms;
  for (let i = signs.length - 1; i >= 0 && rest > 0; i--) {
    const sign = signs[i]!;
    const seen = sign === unseen ? 0 : Math.min(rest, sign.unseenMs);
    if (seen > 0) share(sign, seen);
    rest -= seen;
  }
  if (rest > 0) share(unseen, rest);
  return [...shares].map(([from, ms]) => ({ from, ms })).sort((a, b) => b.from - a.from);
}
