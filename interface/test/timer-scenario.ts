import type { ClockGain } from "../src/model/clock";
import { CountdownState } from "../src/model/countdown-state";
import { SleepAwareClock } from "../src/model/sleep-aware-clock";
import { FakeClock } from "./fake-clock";
import { FakeHost, flush } from "./fake-host";

/** More timer callbacks than this in one `run` is a flood. */
const MOST_CALLBACKS = 100_000;

/** A countdown on the page's sleep-aware clock, over a fake machine and host. */
export function timerScenario() {
  const machine = new FakeClock();
  const host = new FakeHost(machine);
  const clock = new SleepAwareClock(machine, host);
  const model = new CountdownState(clock);
  const shown: Array<[number, number]> = [];
  const gains: ClockGain[] = [];
  let completions = 0;
  model.on("StateChanged", () => shown.push([machine.monotonic(), model.remainingSeconds]));
  model.on("CountdownCompleted", () => (completions += 1));
  clock.onGain((gain) => gains.push(gain));
  model.activate();

  /** Awake time passes: timers and the host's answers come due in order, each followed by what it set off. */
  const run = async (ms: number) => {
    const target = machine.monotonic() + ms;
    await flush();
    for (let callbacks = 0; ; callbacks++) {
      if (callbacks > MOST_CALLBACKS) throw new Error("the page floods its timers");
      const due = machine.nextDue;
      if (due === null || due + machine.latency > target) break;
      machine.advanceTo(Math.max(due + machine.latency, machine.monotonic()));
      await flush();
    }
    machine.advanceTo(target);
    await flush();
  };
  const start = async (seconds: number) => {
    model.setTime(seconds);
    model.startPause();
    await flush();
  };
  return {
    machine,
    host,
    clock,
    model,
    shown,
    gains,
    run,
    start,
    get completions() {
      return completions;
    },
  };
}
