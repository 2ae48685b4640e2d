// The host's answer to how long the machine has been awake and how long it slept.

export const MACHINE_TIME_REQUEST = "get_time_slept";

export interface MachineTime {
  readonly awakeMs: number;
  readonly sleptMs: number;
}

/** The checked answer, or the reason it is unusable. */
export function readMachineTime(reply: unknown): MachineTime | string {
  if (typeof reply !== "object" || reply === null || Array.isArray(reply)) {
    return `${MACHINE_TIME_REQUEST} answered ${JSON.stringify(reply)}, not an object`;
  }
  const fields = reply as Record<string, unknown>;
  const awakeMs = fields["awakeMs"];
  const sleptMs = fields["sleptMs"];
  if (!isDuration(awakeMs) || !isDuration(sleptMs)) {
    return `${MACHINE_TIME_REQUEST} answered ${JSON.stringify(reply)}, not two durations`;
  }
  return { awakeMs, sleptMs };
}

function isDuration(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0;
}
