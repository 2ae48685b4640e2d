// When to ask the host again after a question failed.

import type { TimerHandle } from "./clock";
import type { PageTime } from "./sleep-aware-clock";

const FIRST_MS = 1000;
const LAST_MS = 60_000;

/** Asks again after 1, 2, 4 … 60 s while the answers keep failing; one wait at a time. */
export class BackOff {
  #failures = 0;
  #timer: TimerHandle | null = null;
  readonly #page: PageTime;

  constructor(page: PageTime) {
    this.#page = page;
  }

  get waiting(): boolean {
    return this.#timer !== null;
  }

  succeeded(): void {
    this.#failures = 0;
  }

  /** `again` runs after the wait; `atOnce` skips it for the first failure in a row. */
  failed(again: () => void, atOnce = false): void {
    const step = this.#failures - (atOnce ? 1 : 0);
    const delay = step < 0 ? 0 : Math.min(LAST_MS, FIRST_MS * 2 ** step);
    this.#failures += 1;
    this.#timer = this.#page.arm(() => {
      this.#timer = null;
      again();
    }, delay);
  }
}
