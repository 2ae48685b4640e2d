import { describe, expect, it } from "vitest";
import { TimerAlerts, type NotificationApi } from "../src/alerts/timer-alerts";
import { LONGEST_MS, readMachineTime, readWakes } from "../src/model/machine-time";
import type { MonotonicKind } from "./fake-clock";
import type { Answer } from "./fake-host";
import { timerScenario } from "./timer-scenario";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const KINDS: MonotonicKind[] = ["stops in sleep", "counts sleep"];

type Scenario = ReturnType<typeof timerScenario>;

/** What a stopwatch that counts sleep gives for a count of `seconds` started at the machine's origin. */
const truth = (t: Scenario, seconds: number) => {
  const { awakeMs, sleptMs } = t.machine.machine;
  return Math.max(0, seconds - Math.floor((awakeMs + sleptMs) / 1000));
};

describe.each(KINDS)("a countdown through a system sleep, the page's monotonic clock %s", (kind) => {
  it.each([
    ["a sleep", 0],
    // A time sync that sets the clock back while the machine sleeps.
    ["a sleep while the wall clock is set back an hour", -HOUR],
    ["a sleep while the wall clock is set on an hour", HOUR],
    // The wall clock alone shows nothing: only the host's word that the machine woke does.
    ["a sleep while the wall clock is set back by the time slept", -8 * MINUTE],
  ])("after %s of 8 minutes, a 10-minute count shows 2 minutes left within a second of waking", async (_, shift) => {
    const t = timerScenario();
    await t.start(600);
    await t.run(10_300);
    t.host.sleep(8 * MINUTE, kind, shift);
    const wokeAt = t.machine.monotonic();
    await t.run(1000);
    const [at, left] = t.shown.at(-1)!;
    expect(left).toBe(600 - 11 - 480);
    expect(at - wokeAt).toBeLessThanOrEqual(1000);
    // And it goes on at the usual pace from there.
    await t.run(5000);
    expect(t.model.remainingSeconds).toBe(600 - 16 - 480);
  });

  it("a count whose end fell in the sleep completes at waking: one notification, then the dialog", async () => {
    const t = timerScenario();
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
    await t.run(10_300);
    t.host.sleep(8 * MINUTE, kind);
    const wokeAt = t.machine.monotonic();
    await t.run(1000);
    expect(t.model.running).toBe(false);
    expect(t.shown.at(-1)).toEqual([expect.any(Number), 0]);
    expect(t.shown.at(-1)![0] - wokeAt).toBeLessThanOrEqual(1000);
    await t.run(10 * MINUTE);
    expect(alerted).toEqual(["notification Time's up!", "plugin:dialog|message"]);
  });

  it("a paused count is unchanged by a sleep, and resumed straight after waking goes on from there", async () => {
    const t = timerScenario();
    await t.start(600);
    await t.run(10_300);
    t.model.startPause();
    t.host.sleep(8 * MINUTE, kind);
    t.model.startPause();
    await t.run(0);
    expect(t.model.remainingSeconds).toBe(590);
    await t.run(5000);
    expect(t.model.remainingSeconds).toBe(585);
  });

  it("two sleeps in one count are each counted once", async () => {
    const t = timerScenario();
    await t.start(3600);
    for (const slept of [8 * MINUTE, 5 * MINUTE]) {
      await t.run(10_300);
      t.host.sleep(slept, kind);
    }
    await t.run(2000);
    expect(t.model.remainingSeconds).toBe(truth(t, 3600));
  });
});

describe("a wall-clock change alone", () => {
  it.each([HOUR, -HOUR])("of %i ms leaves the count where the elapsed time puts it, after one question", async (shift) => {
    const t = timerScenario();
    await t.start(600);
    await t.run(10_300);
    t.machine.setWall(shift);
    await t.run(5000);
    expect(t.model.remainingSeconds).toBe(585);
    expect(t.host.asked).toHaveLength(2); // the base at Start, then the change
    expect(t.gains).toEqual([]);
  });

  it("nothing slept and nothing set: one question at the start however long the count runs, the wall clock wobbling", async () => {
    const t = timerScenario();
    t.machine.wallJitter = 200;
    await t.start(600);
    await t.run(5 * MINUTE);
    expect(t.host.asked).toEqual([0]);
    expect(t.model.remainingSeconds).toBe(300);
  });

  it("a page nobody starts a count in asks nothing", async () => {
    const t = timerScenario();
    await t.run(10 * MINUTE);
    expect(t.host.asked).toEqual([]);
    expect(t.host.wakeQuestions).toEqual([]);
  });
});

describe("the faults that lost or invented time", () => {
  // A Pause just after waking, before the host's answer came, lost the whole sleep.
  it.each(KINDS.flatMap((kind) => [[kind, "before the first tick", 0] as const, [kind, "during the question", 100] as const]))(
    "%s: a Pause %s after waking holds the time left with the sleep counted",
    async (kind, _, waited) => {
      const t = timerScenario();
      await t.start(600);
      await t.run(10_300);
      t.host.plan.push({ kind: "right", there: 150, back: 150 });
      t.host.sleep(8 * MINUTE, kind);
      await t.run(waited);
      t.model.startPause();
      await t.run(2000);
      expect(t.model.running).toBe(false);
      expect(t.model.remainingSeconds).toBe(600 - 10 - 480);
      t.model.startPause();
      await t.run(10_000);
      expect(t.model.remainingSeconds).toBe(600 - 20 - 480);
    },
  );

  it("Set time pressed after such a pause holds what was set", async () => {
    const t = timerScenario();
    await t.start(600);
    await t.run(10_300);
    t.host.plan.push({ kind: "right", there: 150, back: 150 });
    t.host.sleep(8 * MINUTE, "stops in sleep");
    t.model.startPause();
    t.model.setTime(300);
    await t.run(2000);
    expect([t.model.remainingSeconds, t.model.running, t.completions]).toEqual([300, false, 0]);
  });

  it("a sleep while paused, after a Pause that learnt of the sleep before it late, stays uncounted", async () => {
    const t = timerScenario();
    t.host.wakeNotices = false;
    await t.start(4);
    t.host.sleep(1000, "stops in sleep");
    t.model.startPause(); // sees the sleep; the answer comes after the press
    await t.run(0);
    expect([t.model.remainingSeconds, t.model.running]).toEqual([3, false]);
    t.host.sleep(3000, "stops in sleep");
    t.model.startPause();
    await t.run(0);
    expect([t.model.remainingSeconds, t.model.running]).toEqual([3, true]);
  });

  it("a late gain that ran a paused count out completes it, once", async () => {
    const t = timerScenario();
    await t.start(300);
    await t.run(10_300);
    t.host.plan.push({ kind: "right", there: 150, back: 150 });
    t.host.sleep(8 * MINUTE, "stops in sleep");
    t.model.startPause();
    await t.run(MINUTE);
    expect([t.model.remainingSeconds, t.model.running, t.completions]).toEqual([0, false, 1]);
  });

  // A question that failed was never asked again, so the answer after a sleep became the base.
  it("a refused first question is asked again, so a later sleep is still counted", async () => {
    const t = timerScenario();
    t.host.plan.push({ kind: "refused" });
    await t.start(600);
    await t.run(10_300);
    t.host.sleep(8 * MINUTE, "stops in sleep");
    await t.run(1000);
    expect(t.model.remainingSeconds).toBe(600 - 11 - 480);
    expect(t.host.logged).toHaveLength(1);
  });

  // The midpoint of a round trip a sleep fell in is no moment at all.
  it.each(KINDS)("%s: a sleep inside a question's round trip is counted, not halved or lost", async (kind) => {
    const t = timerScenario();
    t.host.wakeNotices = false; // the page's clocks alone must show it
    await t.start(3600);
    await t.run(10_300);
    t.machine.setWall(HOUR); // the next tick asks
    t.host.plan.push({ kind: "right", there: 200, back: 200 });
    await t.run(800);
    t.host.sleep(20 * MINUTE, kind);
    await t.run(5000);
    expect(t.model.remainingSeconds).toBe(truth(t, 3600));
  });

  it("a sleep heard of inside a round trip, the wall clock hiding it, is counted", async () => {
    const t = timerScenario();
    await t.start(600);
    await t.run(10_300);
    t.machine.setWall(HOUR); // the next tick asks; the host reads its clocks at once
    t.host.plan.push({ kind: "right", there: 0, back: 200 });
    await t.run(800);
    t.host.sleep(8 * MINUTE, "stops in sleep", -8 * MINUTE);
    await t.run(5000);
    expect(t.model.remainingSeconds).toBe(truth(t, 600));
  });

  it("a sleep the wall clock hid is charged to the host's word of the wake, not to a clock step before Start", async () => {
    const t = timerScenario();
    t.clock.now();
    await t.run(1000);
    t.machine.setWall(-501);
    t.model.setTime(181);
    t.host.plan.push({ kind: "wrong", reply: () => ({ awakeMs: 0, sleptMs: 0 }) });
    t.model.startPause(); // sees the step and asks; the answer is wrong, so one answer will cover both
    await t.run(0);
    t.host.sleep(181_000, "stops in sleep", -181_000);
    await t.run(5000);
    expect([t.model.remainingSeconds, t.model.running, t.completions]).toEqual([0, false, 1]);
  });

  // One answer covering a sleep before Start and one inside its question's round trip.
  it("an answer that covers a sleep before Start and one after it counts the second alone", async () => {
    const t = timerScenario();
    t.host.wakeNotices = false;
    t.clock.now();
    await t.run(1000);
    t.host.sleep(3 * MINUTE, "stops in sleep"); // nothing runs yet
    t.model.setTime(600);
    t.host.plan.push({ kind: "right", there: 0, back: 1 });
    t.model.startPause(); // sees the first sleep and asks
    t.host.sleep(MINUTE, "stops in sleep");
    await t.run(5000);
    expect(t.model.remainingSeconds).toBe(600 - 5 - 60);
  });

  // Any finite pair was taken, and an Infinity froze the page in a loop of changes.
  it.each<[string, (truth: { awakeMs: number; sleptMs: number }) => unknown]>([
    ["sums to Infinity", () => ({ awakeMs: 1e308, sleptMs: 1e308 })],
    ["ends any count at once", () => ({ awakeMs: 1e20, sleptMs: 0 })],
    ["was awake a day longer", (truth) => ({ ...truth, awakeMs: truth.awakeMs + 24 * HOUR })],
    ["slept a day longer", (truth) => ({ ...truth, sleptMs: truth.sleptMs + 24 * HOUR })],
    ["runs backwards", () => ({ awakeMs: 0, sleptMs: 0 })],
    ["is not whole", (truth) => ({ ...truth, awakeMs: truth.awakeMs + 0.5 })],
  ])("an answer that %s is logged and ignored, and the next one counts the sleep", async (_, reply) => {
    const t = timerScenario();
    t.host.wakeNotices = false; // no word of a wake to vouch for an answer ahead of the page's clocks
    await t.start(600);
    await t.run(10_300);
    t.host.plan.push({ kind: "wrong", reply });
    t.host.sleep(8 * MINUTE, "stops in sleep");
    await t.run(700); // the tick asks; the answer is wrong
    expect(t.model.remainingSeconds).toBe(589);
    await t.run(3500); // asked again a second later
    expect(t.model.remainingSeconds).toBe(truth(t, 600));
    expect(t.host.logged).toHaveLength(1);
    expect(t.shown.length).toBeLessThan(20);
  });
});

describe("questions to the host", () => {
  it("with no word of wakes, two answers that agree are believed over a wall clock set back in a sleep", async () => {
    const t = timerScenario();
    t.host.wakeNotices = false;
    await t.start(3600);
    await t.run(10_300);
    t.host.sleep(10 * MINUTE, "stops in sleep", -9 * MINUTE);
    await t.run(5000);
    // The first sleep is lost to the wall clock's word; the page measures on from there.
    expect(t.host.logged).toHaveLength(2);
    t.host.sleep(5 * MINUTE, "stops in sleep");
    await t.run(2000);
    expect(t.model.remainingSeconds).toBe(truth(t, 3600) + 10 * 60);
  });

  it("a refusal is asked again after 1, 2, 4 … seconds, never more than a minute apart", async () => {
    const t = timerScenario();
    t.host.plan.push(...Array.from<unknown, Answer>({ length: 20 }, () => ({ kind: "refused" })));
    await t.start(3600);
    await t.run(5 * MINUTE);
    expect(t.host.asked).toEqual([0, 1000, 3000, 7000, 15_000, 31_000, 63_000, 123_000, 183_000, 243_000]);
  });

  it("the host's word of each wake is asked for with the count last heard, and each word asks the time", async () => {
    const t = timerScenario();
    await t.start(3600);
    expect(t.host.wakeQuestions).toEqual([0]);
    for (let wake = 1; wake <= 2; wake++) {
      await t.run(MINUTE);
      t.host.sleep(MINUTE, "counts sleep");
      await t.run(0);
    }
    expect(t.host.wakeQuestions).toEqual([0, 1, 2]);
    expect(t.host.asked).toHaveLength(3);
    expect(t.host.logged).toEqual([]);
  });

  it("a host without word of wakes is asked once, and nothing is logged", async () => {
    const t = timerScenario();
    t.host.wakeNotices = false;
    await t.start(3600);
    await t.run(10 * MINUTE);
    expect(t.host.wakeQuestions).toEqual([0]);
    expect(t.host.logged).toEqual([]);
  });

  it.each<[string, (count: number) => unknown]>([
    ["repeats the count it was sent", (count) => ({ wakes: count })],
    ["is unreadable", () => ({ wakes: -1 })],
  ])("a wake answer that %s is logged and asked again with back-off, not in a flood", async (_, reply) => {
    const t = timerScenario();
    t.host.wakeReply = reply;
    await t.start(3600);
    await t.run(10 * MINUTE);
    // At 0, 1, 3, 7, 15, 31, 63, 123, 183 s … 543 s.
    expect(t.host.wakeQuestions).toHaveLength(15);
    expect(t.host.logged).toHaveLength(15);
  });
});

describe("the measured gain", () => {
  it("a slow answer whose two legs are even measures a sleep to the millisecond", async () => {
    const t = timerScenario();
    await t.start(3600);
    await t.run(10_300);
    t.host.plan.push({ kind: "right", there: 900, back: 900 });
    t.host.sleep(8 * MINUTE, "stops in sleep");
    await t.run(5000);
    expect(t.gains).toHaveLength(1);
    expect(Math.abs(t.gains[0]!.ms - 8 * MINUTE)).toBeLessThan(5);
  });

  it("answers whose delays vary, with nothing slept, move nothing", async () => {
    const t = timerScenario();
    // Against the first, the second reads 500 ms short and the third 50 ms over.
    const legs: Array<[number, number]> = [[500, 0], [0, 500], [600, 0], [550, 0], [10, 490], [490, 10]];
    t.host.plan.push(...legs.map(([there, back]): Answer => ({ kind: "right", there, back })));
    await t.start(3600);
    for (let i = 1; i < legs.length; i++) {
      await t.run(10_000);
      t.machine.setWall(i % 2 === 0 ? MINUTE : -MINUTE); // makes the next tick ask
    }
    await t.run(10_000);
    expect(t.host.asked).toHaveLength(legs.length);
    expect(t.gains).toEqual([]);
    expect(t.model.remainingSeconds).toBe(truth(t, 3600));
  });
});

describe("reading the host's answers", () => {
  it.each<[unknown, string | { awakeMs: number; sleptMs: number }]>([
    [{ awakeMs: 5, sleptMs: 0 }, { awakeMs: 5, sleptMs: 0 }],
    [{ awakeMs: 1, sleptMs: 2, more: "x" }, { awakeMs: 1, sleptMs: 2 }],
    [{ awakeMs: LONGEST_MS, sleptMs: LONGEST_MS }, { awakeMs: LONGEST_MS, sleptMs: LONGEST_MS }],
    [null, "not an object"],
    [[1, 2], "not an object"],
    ["12", "not an object"],
    [{ awakeMs: 5 }, "not two durations"],
    [{ awakeMs: "5", sleptMs: 0 }, "not two durations"],
    [{ awakeMs: 5, sleptMs: -1 }, "not two durations"],
    [{ awakeMs: 5, sleptMs: Infinity }, "not two durations"],
    [{ awakeMs: 1.5, sleptMs: 0 }, "not two durations"],
    [{ awakeMs: LONGEST_MS + 1, sleptMs: 0 }, "not two durations"],
  ])("machine time %j reads as %j", (reply, expected) => {
    const read = readMachineTime(reply);
    if (typeof expected === "string") expect(read).toContain(expected);
    else expect(read).toEqual(expected);
  });

  it.each<[unknown, number | string]>([
    [{ wakes: 0 }, 0],
    [{ wakes: 3 }, 3],
    [{ wakes: -1 }, "not a number of wakes"],
    [{ wakes: 1.5 }, "not a number of wakes"],
    [{ wakes: "1" }, "not a number of wakes"],
    [null, "not a number of wakes"],
  ])("wakes %j read as %j", (reply, expected) => {
    const read = readWakes(reply);
    if (typeof expected === "string") expect(read).toContain(expected);
    else expect(read).toBe(expected);
  });
});
