import { TimerAlerts } from "./alerts/timer-alerts";
import { MACHINE_TIME_REQUEST, WAKE_REQUEST } from "./model/machine-time";
import { browserPageTime, SleepAwareClock } from "./model/sleep-aware-clock";
import { applyStyles } from "./screen/styles";
import { TimerScreen } from "./screen/timer-screen";

const root = document.getElementById("root");
if (!root) throw new Error('the entry document has no element with the id "root"');

applyStyles(document);
const alerts = new TimerAlerts({
  sendRequest: (name, args) => sendRequest(name, args),
  Notification,
  log: (...values) => console.log(...values),
});
const clock = new SleepAwareClock(browserPageTime, {
  askTime: () => sendRequest(MACHINE_TIME_REQUEST),
  waitForWake: (wakes) => sendRequest(WAKE_REQUEST, { wakes }),
  log: (...values) => console.log(...values),
});
const { model } = new TimerScreen(root, clock, alerts);

// The first change step belongs to the moment the screen has first been painted.
requestAnimationFrame(() => setTimeout(() => model.activate(), 0));

// A count nobody sees wakes the machine only for its end, and catches up the moment it is shown.
// Permission checks that would ask the host something still come at every step, hidden or not.
const unseen = () => document.visibilityState === "hidden" && alerts.checksAreSilent;
document.addEventListener("visibilitychange", () => model.setUnseen(unseen()));
model.on("PermissionCheckDue", () => queueMicrotask(() => model.setUnseen(unseen())));
