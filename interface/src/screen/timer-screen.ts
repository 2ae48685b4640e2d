import type { Clock } from "../model/clock";
import { CountdownState } from "../model/countdown-state";
import { element } from "./dom";
import { TimeDisplay } from "./time-display";
import { TimeSelector } from "./time-selector";

/** The three answers that the screen hands on (TimerAlerts in the program). */
export interface AlertHandlers {
  onInvalidStart(): void;
  onCountdownCompleted(): void;
  onPermissionCheckDue(): void;
}

/** The whole screen: owns the countdown, forwards the controls to it and redraws from it. */
export class TimerScreen {
  readonly model: CountdownState;

  constructor(root: HTMLElement, clock: Clock, alerts: AlertHandlers) {
    const model = new CountdownState(clock);
    const display = new TimeDisplay();
    const selector = new TimeSelector((total) => model.setTime(total));
    const startPause = button("start-pause", "Start", () => model.startPause());
    const reset = button("reset", "Reset", () => model.reset());

    model.on("StateChanged", () => {
      display.show(model.remainingSeconds);
      startPause.textContent = model.running ? "Pause" : "Start";
    });
    model.on("CountdownCompleted", () => alerts.onCountdownCompleted());
    model.on("InvalidStart", () => alerts.onInvalidStart());
    model.on("PermissionCheckDue", () => alerts.onPermissionCheckDue());

    // The column is the page's main landmark, and its heading names the program for those who
    // cannot see the logo; the heading takes no room on the screen.
    root.replaceChildren(
      element(
        "main",
        "screen",
        element("h1", "unseen", "Vornika"),
        selector.element,
        display.element,
        element("div", "buttons", startPause, reset),
        element("div", "closing"),
      ),
    );
    this.model = model;
  }
}

function button(kind: string, label: string, onActivate: () => void): HTMLButtonElement {
  const node = element("button", `button ${kind}`, label);
  node.type = "button";
  node.addEventListener("click", onActivate);
  return node;
}
