import { describe, expect, it } from "vitest";
import { TimerAlerts, type NotificationApi } from "../src/alerts/timer-alerts";
import { createNotification } from "../src/bridge/notification";

interface Sent {
  name: string;
  args: Record<string, unknown>;
}

/** A host that records every request and answers from `replies` (a function may defer its reply). */
function stubHost(replies: Record<string, unknown> = {}) {
  const sent: Sent[] = [];
  const logged: unknown[][] = [];
  const pending: Array<() => void> = [];
  const defaults: Record<string, unknown> = {
    "plugin:dialog|message": true,
    "plugin:notification|notify": null,
    "plugin:notification|request_permission": "granted",
    "plugin:notification|is_permission_granted": true,
  };
  const sendRequest = (name: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    sent.push({ name, args });
    const reply = name in replies ? replies[name] : defaults[name];
    if (reply === "hold") return new Promise((resolve) => pending.push(() => resolve("granted")));
    if (reply instanceof Error) return Promise.reject(reply.message);
    return Promise.resolve(reply);
  };
  const settle = () => pending.splice(0).forEach((release) => release());
  return { sent, logged, sendRequest, settle, log: (...values: unknown[]) => logged.push(values) };
}

const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function alertsWithPageNotification(replies: Record<string, unknown> = {}) {
  const host = stubHost(replies);
  const Notification = createNotification(host.sendRequest) as unknown as NotificationApi;
  const alerts = new TimerAlerts({ sendRequest: host.sendRequest, Notification, log: host.log });
  return { host, alerts, Notification };
}

describe("TimerAlerts dialogs and notification", () => {
  it("warns about a start with no time: one warning dialog, no okButtonLabel", () => {
    const { host, alerts } = alertsWithPageNotification();
    alerts.onInvalidStart();
    expect(host.sent).toEqual([
      {
        name: "plugin:dialog|message",
        args: { message: "Please set a valid time before starting the timer.", title: "Invalid Timer", kind: "warning" },
      },
    ]);
  });

  it("announces completion: notify, then the dialog, both sent before the handler returns", () => {
    const { host, alerts } = alertsWithPageNotification();
    alerts.onCountdownCompleted();
    expect(host.sent).toEqual([
      {
        name: "plugin:notification|notify",
        args: { options: { title: "Time's up!", body: "Congrats on completing a session! 🎉" } },
      },
      {
        name: "plugin:dialog|message",
        args: { message: "Time's up! Congrats on completing a session! 🎉", title: "Timer", kind: "info" },
      },
    ]);
    const message = host.sent[1]?.args["message"];
    expect(Buffer.from(String(message)).subarray(-5).toString("hex")).toBe("20f09f8e89"); // " 🎉"
  });

  it("does not catch request failures", async () => {
    const { alerts } = alertsWithPageNotification({ "plugin:dialog|message": new Error("Command refused") });
    await expect(alerts.showMessage("m", "t", "info")).rejects.toBe("Command refused");
  });
});

describe("TimerAlerts permission check", () => {
  it("asks once from the start-up 'denied', then only reads the stored 'granted'", async () => {
    const { host, alerts, Notification } = alertsWithPageNotification();
    await alerts.checkNotificationPermission();
    expect(host.sent.map((s) => s.name)).toEqual(["plugin:notification|request_permission"]);
    expect(Notification.permission).toBe("granted");
    await alerts.checkNotificationPermission();
    await alerts.checkNotificationPermission();
    expect(host.sent).toHaveLength(1);
    expect(host.logged).toEqual([
      ["Notification Permission Granted:", false],
      ["Notification Permission Granted:", true],
      ["Notification Permission Granted:", true],
    ]);
  });

  it("overlapping checks each send their own request", async () => {
    const { host, alerts } = alertsWithPageNotification({ "plugin:notification|request_permission": "hold" });
    alerts.onPermissionCheckDue();
    alerts.onPermissionCheckDue();
    await flush();
    expect(host.sent.map((s) => s.name)).toEqual([
      "plugin:notification|request_permission",
      "plugin:notification|request_permission",
    ]);
    host.settle();
  });

  it.each<[unknown, string[]]>([
    [true, ["plugin:notification|is_permission_granted"]],
    [false, ["plugin:notification|is_permission_granted", "plugin:notification|request_permission"]],
    [null, ["plugin:notification|is_permission_granted", "plugin:notification|request_permission"]],
  ])("with 'default' it asks the host; reply %s", async (reply, expected) => {
    const host = stubHost({ "plugin:notification|is_permission_granted": reply });
    const Notification = {
      permission: "default",
      requestPermission: () => host.sendRequest("plugin:notification|request_permission"),
    } as unknown as NotificationApi;
    await new TimerAlerts({ sendRequest: host.sendRequest, Notification, log: host.log }).checkNotificationPermission();
    expect(host.sent.map((s) => s.name)).toEqual(expected);
    expect(host.logged).toEqual([["Notification Permission Granted:", reply]]);
  });
});
