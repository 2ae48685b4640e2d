import { element } from "./dom";
import { formatTime } from "./format-time";

/**
 * The large HH:MM:SS read-out of the time left. A screen reader finds it as a named timer and
 * reads it on demand; a timer is not a live region, so the ticks are not announced.
 */
export class TimeDisplay {
  readonly element = element("p", "readout", formatTime(0));

  constructor() {
    this.element.setAttribute("role", "timer");
    this.element.setAttribute("aria-label", "Time left");
  }

  show(time: number): void {
    this.element.textContent = formatTime(time);
  }
}
