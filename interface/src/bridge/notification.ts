// The page-side Notification object: the permission lives here, notifications go to the host.

import type { SendRequest } from "./send-request";

type Options = Record<string, unknown>;

export function createNotification(send: SendRequest) {
  // Only this closure changes the permission; page scripts can read it but never assign it.
  let permission: unknown = "default";

  class Notification {
    constructor(title: string, options?: Options | null) {
      const record = options ?? {};
      record.title = title;
      Object.freeze(record);
      // Not awaited: the caller never learns how the notify request went.
      void send("plugin:notification|notify", { options: record });
    }

    static get permission(): unknown {
      return permission;
    }

    // An accessor that throws, so that sloppy-mode scripts see the error too.
    static set permission(_value: unknown) {
      throw new Error("Readonly property");
    }

    static async requestPermission(): Promise<unknown> {
      const reply = await send("plugin:notification|request_permission");
      permission = reply === "prompt" || reply === "prompt-with-rationale" ? "default" : reply;
      return reply;
    }
  }

  // Start-up check: the host's answer is never asked for here, so "default" counts as not granted
  // and the first permission check of the page asks the host itself.
  permission = "denied";
  return Notification;
}
