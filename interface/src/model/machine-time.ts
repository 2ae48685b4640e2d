// The host's answers about the machine's time: how long it has been awake and slept, and how many
// times it has woken.

export const MACHINE_TIME_REQUEST = "get_time_slept";
export const WAKE_REQUEST = "wait_for_wake";
/** The host's refusal when it has no source of resume notices; the page then stops asking. */
export const WAKES_UNAVAILABLE = "wake notices are unavailable";

/** A thousand years: no machine has run longer, and sums of two stay exact integers. */
export const LONGEST_MS = 1000 * 366 * 24 * 3600 * 1000;

export interface MachineTime {
  readonly awakeMs: number;
  readonly sleptMs: number;
}

/** The checked answer, or the reason it is unusable. */
export function readMachineTime(reply: unknown): MachineTime | string {
  const fields = asObject(reply);
  if (fields === null) return `${MACHINE_TIME_REQUEST} answered ${JSON.stringify(reply)}, not an object`;
  const awakeMs = fields["awakeMs"];
  const sleptMs = fields["sleptMs"];
  if (!isCount(awakeMs, LONGEST_MS) || !isCount(sleptMs, LONGEST_MS)) {
    return `${MACHINE_TIME_REQUEST} answered ${JSON.stringify(reply)}, not two durations in whole milliseconds`;
  }
  return { awakeMs, sleptMs };
}

/** The checked number of wakes the host has heard of, or the reason it is unusable. */
export function readWakes(reply: unknown): number | string {
  const wakes = asObject(reply)?.["wakes"];
  return isCount(wakes, Number.MAX_SAFE_INTEGER)
    ? wakes
    : `${WAKE_REQUEST} answered ${JSON.stringify(reply)}, not a number of wakes`;
}

function asObject(reply: unknown): Record<string, unknown> | null {
  return typeof reply === "object" && reply !== null && !Array.isArray(reply) ? (reply as Record<string, unknown>) : null;
}

function isCount(value: unknown, most: number): value is number {
  return typeof value === "number" && Number.isInteger(value) && value >= 0 && value <= most;
}
