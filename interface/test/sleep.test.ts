import { describe, expect, it } from "vitest";
import { TimerAlerts, type NotificationApi } from "../src/alerts/timer-alerts";
import { CountdownState } from "../src/model/countdown-state";
import { MACHINE_TIME_REQUEST, readMachineTime } from "../src/model/machine-time";
import { SleepAwareClock } from "../src/model/sleep-aware-clock";
import { FakeClock, type MonotonicKind } from "./fake-clock";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;

/** Lets the clock's question to the host and its answer run. */
const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** A countdown on the page's clock, over a fake machine; `reply` stands in for the host's answer. */
function setup(reply: (machine: FakeClock) => unknown = (machine) => machine.machine) {
  const machine = new FakeClock();
  const asked: number[] = [];
  const logged: unknown[][] = [];
  const clock = new SleepAwareClock(machine, {
    ask: () => {
      asked.push(machine.monotonic());
      const answer = reply(machine);
      return answer instanceof Error ? Promise.reject(answer.message) : Promise.resolve(answer);
    },
    log: (...values) => logged.push(values),
  });
  const model = new CountdownState(clock);
  const shown: Array<[number, number]> = [];
  model.on("StateChanged", () => shown.push([machine.monotonic(), model.remainingSeconds]));
  model.activate();
  const start = async (seconds: number) => {
    model.setTime(seconds);
    model.startPause();
    await settle();
  };
  return { machine, clock, model, asked, logged, shown, start };
}

const KINDS: MonotonicKind[] = ["stops in sleep", "counts sleep"];

describe.each(KINDS)("a countdown through a system sleep, the page's monotonic clock %s", (kind) => {
  it.each([
    ["a sleep", 0],
    // A time sync that sets the clock back while the machine sleeps.
    ["a sleep while the wall clock is set back an hour", -HOUR],
    ["a sleep while the wall clock is set on an hour", HOUR],
  ])("after %s of 8 minutes, a 10-minute count shows 2 minutes left within a second of waking", async (_, shift) => {
    const t = setup();
    await t.start(600);
    t.machine.advance(10_300);
    t.machine.sleep(8 * MINUTE, kind);
    t.machine.setWall(shift);
    const wokeAt = t.machine.monotonic();
    t.machine.advance(1000);
    await settle();
    const [at, left] = t.shown.at(-1)!;
    expect(left).toBe(600 - 11 - 480);
    expect(at - wokeAt).toBeLessThanOrEqual(1000);
    // And it goes on at the usual pace from there.
    t.machine.advance(5000);
    expect(t.model.remainingSeconds).toBe(600 - 16 - 480);
  });

  it("a count whose end fell in the sleep completes at waking: one notification, then the dialog", async () => {
    const t = setup();
    const alerted: string[] = [];
    const Notification = class {
      static readonly permission = "granted";
      static requestPermission = () => Promise.resolve("granted");
      constructor(title: string) {
        alerted.push(`notification ${title}`);
      }
    } as unknown as NotificationApi;
    const alerts = new TimerAlerts({
      sendRequest: (name) => {
        alerted.push(name);
        return Promise.resolve(true);
      },
      Notification,
      log: () => {},
    });
    t.model.on("CountdownCompleted", () => alerts.onCountdownCompleted());

    await t.start(120);
    t.machine.advance(10_300);
    t.machine.sleep(8 * MINUTE, kind);
    const wokeAt = t.machine.monotonic();
    t.machine.advance(1000);
    await settle();
    expect(t.model.running).toBe(false);
    expect(t.shown.at(-1)![1]).toBe(0);
    expect(t.shown.at(-1)![0] - wokeAt).toBeLessThanOrEqual(1000);
    t.machine.advance(10 * MINUTE);
    await settle();
    expect(alerted).toEqual(["notification Time's up!", "plugin:dialog|message"]);
  });

  it("a paused count is unchanged by a sleep, and resumed straight after waking goes on from there", async () => {
    const t = setup();
    await t.start(600);
    t.machine.advance(10_300);
    t.model.startPause();
    t.machine.sleep(8 * MINUTE, kind);
    t.model.startPause();
    await settle();
    expect(t.model.remainingSeconds).toBe(590);
    t.machine.advance(5000);
    await settle();
    expect(t.model.remainingSeconds).toBe(585);
  });
});

describe("a wall-clock change alone", () => {
  it.each([HOUR, -HOUR])("of %i ms leaves the count where the elapsed time puts it, after one question", async (shift) => {
    const t = setup();
    await t.start(600);
    t.machine.advance(10_300);
    t.machine.setWall(shift);
    t.machine.advance(5000);
    await settle();
    expect(t.model.remainingSeconds).toBe(585);
    expect(t.asked).toHaveLength(2); // the base at Start, then the change
  });

  it("nothing slept and nothing set: the host is asked once, at the start, however long the count runs", async () => {
    const t = setup();
    await t.start(600);
    t.machine.advance(5 * MINUTE);
    await settle();
    expect(t.asked).toEqual([0]);
    expect(t.model.remainingSeconds).toBe(300);
  });
});

describe("the host's answer", () => {
  it.each<[unknown, string | { awakeMs: number; sleptMs: number }]>([
    [{ awakeMs: 5, sleptMs: 0 }, { awakeMs: 5, sleptMs: 0 }],
    [{ awakeMs: 1.5, sleptMs: 2, more: "x" }, { awakeMs: 1.5, sleptMs: 2 }],
    [null, "not an object"],
    [[1, 2], "not an object"],
    ["12", "not an object"],
    [{ awakeMs: 5 }, "not two durations"],
    [{ awakeMs: "5", sleptMs: 0 }, "not two durations"],
    [{ awakeMs: 5, sleptMs: -1 }, "not two durations"],
    [{ awakeMs: 5, sleptMs: Infinity }, "not two durations"],
  ])("%j reads as %j", (reply, expected) => {
    const read = readMachineTime(reply);
    if (typeof expected === "string") expect(read).toContain(expected);
    else expect(read).toEqual(expected);
  });

  it("an unusable answer or a refusal is logged and costs the count only the sleep", async () => {
    for (const reply of [() => ({ awakeMs: "x" }), () => new Error(`Command ${MACHINE_TIME_REQUEST} not found`)]) {
      const t = setup(reply);
      await t.start(600);
      t.machine.advance(10_300);
      t.machine.sleep(8 * MINUTE, "stops in sleep");
      t.machine.advance(1000);
      await settle();
      expect(t.model.remainingSeconds).toBe(589);
      expect(t.logged.length).toBeGreaterThan(0);
    }
  });
});
