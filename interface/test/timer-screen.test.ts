// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { formatTime } from "../src/screen/format-time";
import { pickedNumber, totalSeconds } from "../src/screen/time-selector";
import { TimerScreen } from "../src/screen/timer-screen";
import { FakeClock } from "./fake-clock";

describe("read-out and selector arithmetic", () => {
  it.each([
    [0, "00:00:00"],
    [9, "00:00:09"],
    [60, "00:01:00"],
    [3599, "00:59:59"],
    [3600, "01:00:00"],
    [3725, "01:02:05"],
    [86_399, "23:59:59"],
  ])("formatTime(%i) = %s", (time, text) => {
    expect(formatTime(time)).toBe(text);
  });

  it.each([
    [0, 0, 0, 0],
    [0, 0, 59, 59],
    [0, 1, 0, 60],
    [1, 2, 5, 3725],
    [23, 59, 59, 86_399],
  ])("totalSeconds(%i, %i, %i) = %i", (h, m, s, total) => {
    expect(totalSeconds(h, m, s)).toBe(total);
  });

  it.each([
    ["", 0],
    ["0", 0],
    ["7", 7],
    ["59", 59],
  ])("pick %j counts as %i", (value, n) => {
    expect(pickedNumber(value)).toBe(n);
  });
});

describe("TimerScreen", () => {
  let clock: FakeClock;
  let screen: TimerScreen;
  const alerts = { onInvalidStart: vi.fn(), onCountdownCompleted: vi.fn(), onPermissionCheckDue: vi.fn() };

  const selects = () => [...document.querySelectorAll("select")];
  const buttons = () => [...document.querySelectorAll("button")];
  const readout = () => document.querySelector(".readout")?.textContent;
  const label = () => buttons()[1]?.textContent;
  const pick = (index: number, value: string) => {
    const select = selects()[index]!;
    select.value = value;
    select.dispatchEvent(new Event("change"));
  };
  const press = (text: string) => buttons().find((b) => b.textContent === text)!.click();

  beforeEach(() => {
    vi.clearAllMocks();
    document.body.innerHTML = '<div id="root"></div>';
    clock = new FakeClock();
    screen = new TimerScreen(document.getElementById("root")!, clock, alerts);
    screen.model.activate();
  });

  it("first shows the placeholders, 00:00:00 and Start, with nothing focused", () => {
    expect(selects().map((s) => s.selectedOptions[0]?.text)).toEqual(["Hours", "Minutes", "Seconds"]);
    expect(readout()).toBe("00:00:00");
    expect(label()).toBe("Start");
    expect(document.activeElement).toBe(document.body);
    expect(alerts.onPermissionCheckDue).toHaveBeenCalledTimes(1);
  });

  it("lists a placeholder then the numbers, with accessible names and a decorative icon", () => {
    const lists = selects().map((s) => [s.getAttribute("aria-label"), [...s.options].map((o) => o.text)]);
    const numbers = (n: number) => Array.from({ length: n }, (_, i) => String(i));
    expect(lists).toEqual([
      ["Hours", ["Hours", ...numbers(24)]],
      ["Minutes", ["Minutes", ...numbers(60)]],
      ["Seconds", ["Seconds", ...numbers(60)]],
    ]);
    const icon = document.querySelector("img")!;
    expect([icon.getAttribute("src"), icon.getAttribute("alt")]).toEqual(["/icon.png", ""]);
  });

  it("keeps the five controls in focus order with no tab index of their own", () => {
    const focusable = [...document.querySelectorAll("select, button")];
    expect(focusable.map((e) => e.getAttribute("aria-label") ?? e.textContent)).toEqual([
      "Hours",
      "Minutes",
      "Seconds",
      "Set time",
      "Start",
      "Reset",
    ]);
    expect(document.querySelectorAll("[tabindex], [autofocus], [disabled]")).toHaveLength(0);
  });

  it("applies picks only on Set time, running or not", () => {
    pick(0, "1");
    pick(1, "2");
    pick(2, "5");
    expect(readout()).toBe("00:00:00");
    press("Set time");
    expect(readout()).toBe("01:02:05");
    press("Start");
    expect(label()).toBe("Pause");
    pick(0, ""); // back to the placeholder: 0 hours
    press("Set time");
    expect(readout()).toBe("00:02:05");
    expect(label()).toBe("Pause");
  });

  it("keeps the picks after Reset, so Set time brings the same duration back", () => {
    pick(2, "30");
    press("Set time");
    press("Reset");
    expect(readout()).toBe("00:00:00");
    expect(selects()[2]?.value).toBe("30");
    press("Set time");
    expect(readout()).toBe("00:00:30");
  });

  it("counts down to completion and hands the alerts on", () => {
    press("Start");
    expect(alerts.onInvalidStart).toHaveBeenCalledTimes(1);
    expect(label()).toBe("Start");
    pick(2, "2");
    press("Set time");
    press("Start");
    clock.advance(1000);
    expect([readout(), label()]).toEqual(["00:00:01", "Pause"]);
    clock.advance(1000);
    expect([readout(), label()]).toEqual(["00:00:00", "Start"]);
    expect(alerts.onCountdownCompleted).toHaveBeenCalledTimes(1);
  });

  it("Set time with the placeholders while running completes at once", () => {
    pick(1, "1");
    press("Set time");
    press("Start");
    pick(1, "");
    press("Set time");
    expect([readout(), label()]).toEqual(["00:00:00", "Start"]);
    expect(alerts.onCountdownCompleted).toHaveBeenCalledTimes(1);
  });
});
