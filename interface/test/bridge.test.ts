import { describe, expect, it, vi } from "vitest";
import { createNotification } from "../src/bridge/notification";
import { createSendRequest } from "../src/bridge/send-request";

type Reply = { status: number; body: string } | Error;

function fakeFetch(reply: Reply) {
  const calls: Array<{ url: string; init: RequestInit }> = [];
  const fetchFn = (async (url: string, init: RequestInit) => {
    calls.push({ url, init });
    if (reply instanceof Error) throw reply;
    return new Response(reply.body, { status: reply.status });
  }) as unknown as typeof fetch;
  return { calls, fetchFn };
}

describe("sendRequest", () => {
  it("posts {name, args} as JSON to the page's own origin, synchronously", () => {
    const { calls, fetchFn } = fakeFetch({ status: 200, body: "null" });
    const send = createSendRequest(fetchFn, "vornika://localhost/index.html?x#y");
    void send("plugin:notification|request_permission");
    void send("plugin:dialog|message", { message: "m" });
    expect(calls.map((c) => [c.url, c.init.method, c.init.headers, c.init.body])).toEqual([
      [
        "vornika://localhost/__vornika/request",
        "POST",
        { "Content-Type": "application/json" },
        '{"name":"plugin:notification|request_permission","args":{}}',
      ],
      [
        "vornika://localhost/__vornika/request",
        "POST",
        { "Content-Type": "application/json" },
        '{"name":"plugin:dialog|message","args":{"message":"m"}}',
      ],
    ]);
  });

  it.each<[string, Reply, "resolves" | "rejects", unknown]>([
    ["null reply", { status: 200, body: "null" }, "resolves", null],
    ["true reply", { status: 200, body: "true" }, "resolves", true],
    ["text reply", { status: 200, body: '"granted"' }, "resolves", "granted"],
    ["record reply", { status: 200, body: '{"kb":12}' }, "resolves", { kb: 12 }],
    ["refusal", { status: 403, body: "Command x not allowed by ACL" }, "rejects", "Command x not allowed by ACL"],
    ["server error", { status: 500, body: "Command y not found" }, "rejects", "Command y not found"],
    ["network failure", new TypeError("Failed to fetch"), "rejects", "Failed to fetch"],
  ])("%s", async (_name, reply, outcome, expected) => {
    const send = createSendRequest(fakeFetch(reply).fetchFn, "http://127.0.0.1:9/");
    if (outcome === "resolves") await expect(send("n")).resolves.toEqual(expected);
    else await expect(send("n")).rejects.toBe(expected);
  });

  it("rejects a 200 reply that is not JSON with a text", async () => {
    const send = createSendRequest(fakeFetch({ status: 200, body: "<html>" }).fetchFn, "http://127.0.0.1:9/");
    await expect(send("n")).rejects.toMatch(/^reply to n is not JSON/);
  });
});

function pageNotification(reply: unknown = "granted") {
  const sent: Array<[string, Record<string, unknown> | undefined]> = [];
  const send = vi.fn((name: string, args?: Record<string, unknown>) => {
    sent.push([name, args]);
    return name.endsWith("notify") ? new Promise<unknown>(() => {}) : Promise.resolve(reply);
  });
  return { sent, Notification: createNotification(send) };
}

describe("page-side Notification", () => {
  it("reads 'denied' from the start without asking the host", () => {
    const { sent, Notification } = pageNotification();
    expect(Notification.permission).toBe("denied");
    expect(sent).toEqual([]);
  });

  it("refuses assignment with 'Readonly property', in sloppy and strict code alike", () => {
    const { Notification } = pageNotification();
    const sloppy = new Function("N", 'N.permission = "granted";') as (n: unknown) => void;
    const strict = new Function("N", '"use strict"; N.permission = "granted";') as (n: unknown) => void;
    expect(() => sloppy(Notification)).toThrow(new Error("Readonly property"));
    expect(() => strict(Notification)).toThrow(new Error("Readonly property"));
    expect(Notification.permission).toBe("denied");
  });

  it.each<[unknown, unknown]>([
    ["granted", "granted"],
    ["denied", "denied"],
    ["prompt", "default"],
    ["prompt-with-rationale", "default"],
  ])("requestPermission answered %s stores %s and resolves with the reply", async (reply, stored) => {
    const { sent, Notification } = pageNotification(reply);
    await expect(Notification.requestPermission()).resolves.toBe(reply);
    expect(Notification.permission).toBe(stored);
    expect(sent).toEqual([["plugin:notification|request_permission", undefined]]);
  });

  it("the constructor titles and freezes the caller's record and sends notify without waiting", () => {
    const { sent, Notification } = pageNotification();
    const options: Record<string, unknown> = { body: "b", title: "old" };
    new Notification("Time's up!", options);
    expect(options).toEqual({ body: "b", title: "Time's up!" });
    expect(Object.isFrozen(options)).toBe(true);
    new Notification("bare");
    expect(sent).toEqual([
      ["plugin:notification|notify", { options }],
      ["plugin:notification|notify", { options: { title: "bare" } }],
    ]);
  });
});

describe("bridge install", () => {
  // Installing only at the top is no barrier: a same-origin frame reaches the top's sendRequest.
  // The navigation gate, which admits only the program's origin, is what keeps other documents
  // off the channel.
  it.each<[string, boolean]>([
    ["the top document", true],
    ["a frame", false],
  ])("in %s: sendRequest and the page-side Notification installed: %s", async (_, installed) => {
    const { Window } = await import("happy-dom");
    const window = new Window({ url: "vornika://localhost/" });
    const parent = new Window({ url: "vornika://localhost/" });
    const topSendRequest = async () => "the top document's channel";
    Object.defineProperty(parent, "sendRequest", { value: topSendRequest });
    if (!installed) Object.defineProperty(window, "top", { value: parent });
    const scope = globalThis as unknown as Record<string, unknown>;
    const saved = scope["window"];
    scope["window"] = window;
    try {
      vi.resetModules();
      await import("../src/bridge/install");
      const page = window as unknown as Record<string, unknown> & {
        Notification?: { permission: unknown };
      };
      expect(typeof page["sendRequest"]).toBe(installed ? "function" : "undefined");
      expect(page.Notification?.permission).toBe(installed ? "denied" : undefined);
      // From a frame, the channel is one step away all the same.
      if (!installed) expect((window.top as unknown as Record<string, unknown>)["sendRequest"]).toBe(topSendRequest);
    } finally {
      scope["window"] = saved;
      await window.happyDOM.close();
      await parent.happyDOM.close();
    }
  });
});
