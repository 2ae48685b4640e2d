import { element } from "./dom";

interface Unit {
  readonly name: "Hours" | "Minutes" | "Seconds";
  readonly count: number;
  readonly factor: number;
}

export const UNITS: readonly Unit[] = [
  { name: "Hours", count: 24, factor: 3600 },
  { name: "Minutes", count: 60, factor: 60 },
  { name: "Seconds", count: 60, factor: 1 },
];

/** The value of a pick: the placeholder entry (value "") counts as 0. */
export function pickedNumber(value: string): number {
  return value === "" ? 0 : Number(value);
}

export function totalSeconds(hours: number, minutes: number, seconds: number): number {
  return hours * 3600 + minutes * 60 + seconds;
}

/**
 * The program icon, the three drop-downs and "Set time". The picks are the selector's own and reach
 * the countdown only through `onSetTime`.
 */
export class TimeSelector {
  readonly element: HTMLElement;
  readonly #picked = [0, 0, 0];

  constructor(onSetTime: (totalSeconds: number) => void) {
    const icon = element("img", "icon");
    icon.src = "/icon.png";
    icon.alt = "";

    const row = element("div", "dropdowns", ...UNITS.map((unit, i) => this.#dropdown(unit, i)));

    const setTime = element("button", "button set-time", "Set time");
    setTime.type = "button";
    setTime.addEventListener("click", () => {
      const [hours = 0, minutes = 0, seconds = 0] = this.#picked;
      onSetTime(totalSeconds(hours, minutes, seconds));
    });

    this.element = element("div", "selector", element("div", "icon-box", icon), row, setTime);
  }

  #dropdown(unit: Unit, index: number): HTMLElement {
    const select = element("select", "dropdown", option(unit.name, ""));
    for (let n = 0; n < unit.count; n++) select.append(option(String(n), String(n)));
    select.setAttribute("aria-label", unit.name);
    select.addEventListener("change", () => {
      this.#picked[index] = pickedNumber(select.value);
    });
    // Drawn with borders rather than a vector image: the screen then needs no vector-graphics
    // renderer, which would cost start-up time and memory for one small stroke.
    const chevron = element("span", "chevron", element("span", "arrow"));
    chevron.setAttribute("aria-hidden", "true");
    return element("div", "dropdown-box", select, chevron);
  }
}

function option(text: string, value: string): HTMLOptionElement {
  const node = element("option", "", text);
  node.value = value;
  return node;
}
