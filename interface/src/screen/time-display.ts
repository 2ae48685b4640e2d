import { element } from "./dom";
import { formatTime } from "./format-time";

/** The large HH:MM:SS read-out of the time left. */
export class TimeDisplay {
  readonly element = element("p", "readout", formatTime(0));

  show(time: number): void {
    this.element.textContent = formatTime(time);
  }
}
