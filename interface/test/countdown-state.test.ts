import { describe, expect, it, vi } from "vitest";
import { CountdownState, type CountdownEvent } from "../src/model/countdown-state";
import { FakeClock } from "./fake-clock";

const EVENTS: CountdownEvent[] = ["StateChanged", "CountdownCompleted", "InvalidStart", "PermissionCheckDue"];

interface Seen {
  event: CountdownEvent;
  at: number;
  remaining: number;
  running: boolean;
}

function setup() {
  const clock = new FakeClock();
  const model = new CountdownState(clock);
  const log: Seen[] = [];
  for (const event of EVENTS) {
    model.on(event, () =>
      log.push({ event, at: clock.now(), remaining: model.remainingSeconds, running: model.running }),
    );
  }
  const names = () => log.map((s) => s.event);
  const pair = () => [model.remainingSeconds, model.running] as const;
  /** Each StateChanged while running, as [time, seconds left]. */
  const readouts = () => log.filter((s) => s.event === "StateChanged" && s.running).map((s) => [s.at, s.remaining]);
  const clear = () => log.splice(0);
  return { clock, model, log, names, pair, readouts, clear };
}

const SC = "StateChanged";
const PC = "PermissionCheckDue";
const CC = "CountdownCompleted";

describe("CountdownState transitions", () => {
  type From = "idle" | "set" | "running";
  const prepare = (from: From) => {
    const t = setup();
    t.model.activate();
    if (from !== "idle") t.model.setTime(5);
    if (from === "running") t.model.startPause();
    t.clock.advance(400);
    t.clear();
    return t;
  };

  it.each<[From, string, (m: CountdownState) => void, [number, boolean], string[]]>([
    ["idle", "setTime 3", (m) => m.setTime(3), [3, false], [SC, PC]],
    ["idle", "setTime 0", (m) => m.setTime(0), [0, false], []],
    ["idle", "startPause", (m) => m.startPause(), [0, false], ["InvalidStart"]],
    ["idle", "reset", (m) => m.reset(), [0, false], []],
    ["set", "setTime 7", (m) => m.setTime(7), [7, false], [SC, PC]],
    ["set", "setTime same", (m) => m.setTime(5), [5, false], []],
    ["set", "setTime 0", (m) => m.setTime(0), [0, false], [SC, PC]],
    ["set", "startPause", (m) => m.startPause(), [5, true], [SC, PC]],
    ["set", "reset", (m) => m.reset(), [0, false], [SC, PC]],
    ["running", "startPause", (m) => m.startPause(), [5, false], [SC, PC]],
    ["running", "setTime 8", (m) => m.setTime(8), [8, true], [SC, PC]],
    ["running", "setTime same", (m) => m.setTime(5), [5, true], []],
    ["running", "setTime 0", (m) => m.setTime(0), [0, false], [SC, PC, CC, SC, PC]],
    ["running", "reset", (m) => m.reset(), [0, false], [SC, PC]],
  ])("%s + %s", (from, _name, act, expectedPair, expectedEvents) => {
    const t = prepare(from);
    act(t.model);
    expect(t.pair()).toEqual(expectedPair);
    expect(t.names()).toEqual(expectedEvents);
    // The tick timer is armed exactly while running.
    expect(t.clock.armedCount).toBe(t.model.running ? 1 : 0);
  });

  it("activate runs one change step: a permission check and no timer", () => {
    const t = setup();
    t.model.activate();
    expect(t.names()).toEqual([PC]);
    expect(t.clock.armedCount).toBe(0);
  });

  it("a refused start changes nothing, even before activate", () => {
    const t = setup();
    t.model.startPause();
    t.model.startPause();
    expect(t.names()).toEqual(["InvalidStart", "InvalidStart"]);
    expect(t.pair()).toEqual([0, false]);
  });

  it.each([-1, 86_400, 1.5, Number.NaN])("setTime(%s) is refused with a clear error and changes nothing", (bad) => {
    const t = setup();
    t.model.activate();
    t.model.setTime(9);
    t.clear();
    expect(() => t.model.setTime(bad)).toThrow(RangeError);
    expect(t.pair()).toEqual([9, false]);
    expect(t.names()).toEqual([]);
  });
});

describe("CountdownState pace", () => {
  it("counts 5 seconds down once a second and completes exactly once", () => {
    const t = setup();
    t.model.activate();
    t.model.setTime(5);
    t.clock.advance(300);
    t.model.startPause(); // at 300
    t.clear();
    t.clock.advance(999);
    expect(t.model.remainingSeconds).toBe(5); // the full duration shows for the first second
    t.clock.advance(20_000);
    expect(t.readouts()).toEqual([
      [1300, 4],
      [2300, 3],
      [3300, 2],
      [4300, 1],
      [5300, 0],
    ]);
    // One permission check per decrement, two at completion, in the documented order.
    expect(t.log.slice(-5).map((s) => [s.event, s.remaining, s.running])).toEqual([
      [SC, 0, true],
      [PC, 0, true],
      [CC, 0, false],
      [SC, 0, false],
      [PC, 0, false],
    ]);
    expect(t.names().filter((n) => n === PC)).toHaveLength(6);
    expect(t.names().filter((n) => n === CC)).toHaveLength(1);
    expect(t.pair()).toEqual([0, false]);
    expect(t.clock.armedCount).toBe(0);
  });

  it("a pause loses the part of a second waited; the resume starts a fresh second", () => {
    const t = setup();
    t.model.setTime(10);
    t.model.startPause(); // at 0
    t.clock.advance(2500);
    t.model.startPause();
    expect(t.pair()).toEqual([8, false]);
    expect(t.clock.armedCount).toBe(0);
    t.clock.advance(4800);
    t.model.startPause(); // resume at 7300
    expect(t.clock.nextDue).toBe(8300);
    t.clock.advance(1000);
    expect(t.model.remainingSeconds).toBe(7);
  });

  it("setTime while running restarts the second; the same value keeps the old phase", () => {
    const t = setup();
    t.model.setTime(10);
    t.model.startPause(); // at 0
    t.clock.advance(1600);
    t.model.setTime(9); // the value left: nothing happens
    expect(t.clock.nextDue).toBe(2000);
    t.model.setTime(30);
    expect(t.model.remainingSeconds).toBe(30);
    expect(t.clock.nextDue).toBe(2600);
    t.clock.advance(3000); // to 4600
    expect(t.readouts()).toEqual([
      [0, 10],
      [1000, 9],
      [1600, 30],
      [2600, 29],
      [3600, 28],
      [4600, 27],
    ]);
  });

  it("late callbacks do not add up: 100 s with 7 ms latency each ends 7 ms late, not 700", () => {
    const t = setup();
    t.clock.latency = 7;
    t.model.setTime(100);
    t.model.startPause();
    t.clock.advance(99_000 + 6);
    expect(t.model.remainingSeconds).toBe(2);
    t.clock.advance(1000);
    expect(t.model.remainingSeconds).toBe(1);
    t.clock.advance(1000);
    expect(t.pair()).toEqual([0, false]);
    expect(t.log.find((s) => s.event === CC)?.at).toBe(100_007);
  });

  it("a callback seconds late catches up in one change and keeps the schedule", () => {
    const t = setup();
    t.model.setTime(10);
    t.model.startPause(); // at 0
    t.clear();
    t.clock.stallThenFire(4500);
    expect(t.model.remainingSeconds).toBe(6);
    expect(t.names()).toEqual([SC, PC]);
    expect(t.clock.nextDue).toBe(5000);
  });

  it("a callback late past the end completes at once, exactly once", () => {
    const t = setup();
    t.model.setTime(3);
    t.model.startPause();
    t.clear();
    t.clock.stallThenFire(60_000);
    expect(t.names()).toEqual([SC, PC, CC, SC, PC]);
    expect(t.pair()).toEqual([0, false]);
    expect(t.clock.armedCount).toBe(0);
  });

  it("catchUp fixes the count while the timer is held back, and is a no-op when it is right", () => {
    const t = setup();
    t.model.setTime(20);
    t.model.startPause();
    t.clear();
    t.model.catchUp();
    expect(t.names()).toEqual([]);
    t.clock.stall(7200);
    t.model.catchUp();
    expect(t.model.remainingSeconds).toBe(13);
    expect(t.clock.nextDue).toBe(8000);
    expect(t.clock.armedCount).toBe(1);
  });

  it("unseen, a count steps once a minute, completes on time, and catches up when seen", () => {
    const t = setup();
    t.clock.latency = 30;
    t.model.setTime(3600);
    t.model.startPause();
    t.clock.advance(1500);
    t.model.setUnseen(true);
    expect([t.clock.armedCount, t.clock.nextDue]).toEqual([1, 61_000]);
    t.clear();
    t.clock.advanceTo(1_800_400);
    // One step a minute, each a single jump of the count.
    expect(t.readouts().slice(0, 2)).toEqual([[61_030, 3539], [121_030, 3479]]);
    expect(t.names()).toHaveLength(2 * 29);
    t.clear();
    t.model.setUnseen(false);
    expect(t.log.map((s) => [s.event, s.remaining])).toEqual([[SC, 1800], [PC, 1800]]);
    expect([t.clock.armedCount, t.clock.nextDue]).toEqual([1, 1_801_000]);
    t.clock.advance(1000);
    t.model.setUnseen(true);
    t.clear();
    t.clock.advanceTo(3_600_100);
    expect(t.names().slice(-5)).toEqual([SC, PC, CC, SC, PC]);
    expect(t.log.find((s) => s.event === CC)?.at).toBe(3_600_030);
    expect(t.clock.armedCount).toBe(0);
  });

  it("ticks never reach a stopped model and the count never goes below 0", () => {
    const t = setup();
    t.model.setTime(2);
    t.model.startPause();
    t.clock.advance(1000);
    t.model.startPause(); // pause at 1
    t.model.tick(); // a stray call changes nothing
    expect(t.pair()).toEqual([1, false]);
    t.model.startPause();
    t.clock.advance(10_000);
    t.model.tick();
    expect(t.pair()).toEqual([0, false]);
  });

  it("the largest duration counts down like any other", () => {
    const t = setup();
    t.model.setTime(86_399);
    t.model.startPause();
    t.clock.advance(2000);
    expect(t.model.remainingSeconds).toBe(86_397);
  });

  it("a throwing handler is reported on its own and the countdown still completes", () => {
    const reported = vi.spyOn(globalThis, "queueMicrotask").mockImplementation(() => {});
    try {
      const t = setup();
      t.model.on("StateChanged", () => {
        throw new Error("redraw failed");
      });
      t.model.setTime(1);
      t.model.startPause();
      t.clock.advance(1000);
      expect(t.names().filter((n) => n === CC)).toHaveLength(1);
      expect(t.pair()).toEqual([0, false]);
      expect(reported).toHaveBeenCalled();
    } finally {
      reported.mockRestore();
    }
  });
});
