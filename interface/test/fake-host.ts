import type { MachineTime } from "../src/model/machine-time";
import { WAKES_UNAVAILABLE } from "../src/model/machine-time";
import type { MachineHost } from "../src/model/sleep-aware-clock";
import type { FakeClock, MonotonicKind } from "./fake-clock";

/**
 * How the host takes one machine-time question: it reads its clocks `there` ms after the page asks
 * and the answer reaches the page `back` ms later (awake time; a sleep between holds both).
 */
export type Answer =
  | { readonly kind: "right"; readonly there?: number; readonly back?: number }
  | { readonly kind: "refused"; readonly there?: number; readonly back?: number }
  | {
      readonly kind: "wrong";
      readonly reply: (truth: MachineTime) => unknown;
      readonly there?: number;
      readonly back?: number;
    };

/** Lets every promise the page is waiting on run. */
export const flush = () => new Promise<void>((resolve) => setImmediate(resolve));

/**
 * The host over a fake machine: answers the machine-time question as the next planned `Answer`
 * says (right and at once when none is planned), and holds the wake question until `wake`.
 */
export class FakeHost implements MachineHost {
  readonly #machine: FakeClock;
  /** Answers to come, in order of the questions. */
  readonly plan: Answer[] = [];
  /** The page's monotonic time at each machine-time question. */
  readonly asked: number[] = [];
  /** The count sent with each wake question. */
  readonly wakeQuestions: number[] = [];
  readonly logged: unknown[][] = [];
  /** Whether the host has a source of resume notices. */
  wakeNotices = true;
  /** Replaces the wake answer, for a host that answers it wrongly. */
  wakeReply: ((count: number) => unknown) | null = null;
  /** Set once an answer was refused or wrong, or a sleep or clock step fell while a question was out. */
  answersWentAstray = false;
  #outstanding = 0;
  #wakes = 0;
  #held: ((reply: unknown) => void) | null = null;

  constructor(machine: FakeClock) {
    this.#machine = machine;
  }

  askTime(): Promise<unknown> {
    this.asked.push(this.#machine.monotonic());
    const answer = this.plan.shift() ?? { kind: "right" };
    const reply = () => {
      // The host sends whole milliseconds.
      const { awakeMs, sleptMs } = this.#machine.machine;
      const truth = { awakeMs: Math.floor(awakeMs), sleptMs: Math.floor(sleptMs) };
      return answer.kind === "wrong" ? answer.reply(truth) : truth;
    };
    const there = answer.there ?? 0;
    const back = answer.back ?? 0;
    if (answer.kind !== "right") this.answersWentAstray = true;
    if (there === 0 && back === 0) {
      return answer.kind === "refused" ? Promise.reject("the host is busy") : Promise.resolve(reply());
    }
    this.#outstanding += 1;
    return new Promise((resolve, reject) => {
      this.#machine.arm(() => {
        const read = reply();
        this.#machine.arm(() => {
          this.#outstanding -= 1;
          if (answer.kind === "refused") reject("the host is busy");
          else resolve(read);
        }, back);
      }, there);
    });
  }

  waitForWake(wakes: number): Promise<unknown> {
    this.wakeQuestions.push(wakes);
    if (!this.wakeNotices) return Promise.reject(WAKES_UNAVAILABLE);
    // Through a timer, so that a page asking again at once floods the timers rather than hanging.
    const wrong = this.wakeReply;
    if (wrong !== null) return new Promise((resolve) => this.#machine.arm(() => resolve(wrong(this.#wakes)), 0));
    if (wakes !== this.#wakes) return Promise.resolve({ wakes: this.#wakes });
    return new Promise((resolve) => {
      this.#held = resolve;
    });
  }

  log(...values: unknown[]): void {
    this.logged.push(values);
  }

  /** Someone sets the wall clock by `ms`. */
  setWall(ms: number): void {
    if (this.#outstanding > 0) this.answersWentAstray = true;
    this.#machine.setWall(ms);
  }

  /** The machine sleeps for `ms`, the wall clock set by `wallShift` meanwhile; on waking the host hears of it. */
  sleep(ms: number, kind: MonotonicKind, wallShift = 0): void {
    if (this.#outstanding > 0) this.answersWentAstray = true;
    this.#machine.sleep(ms, kind);
    this.#machine.setWall(wallShift);
    if (!this.wakeNotices) return;
    this.#wakes += 1;
    const held = this.#held;
    this.#held = null;
    held?.({ wakes: this.#wakes });
  }
}
