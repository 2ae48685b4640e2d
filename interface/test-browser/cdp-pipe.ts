// Debian's chromium driven over its DevTools pipe, without playwright. Playwright keeps every page
// it drives "visible" (its focus emulation counts as a capture of the page), so a page that must
// really be hidden needs a session of its own.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Readable, Writable } from "node:stream";

interface Reply {
  id?: number;
  result?: Record<string, unknown>;
  error?: { message: string };
}

export interface PipeBrowser {
  /** The browser process; its helper processes are its descendants. */
  readonly pid: number;
  /** Sends one command, to the browser or, with `sessionId`, to an attached page. */
  send<T = Record<string, unknown>>(method: string, params?: object, sessionId?: string): Promise<T>;
  close(): Promise<void>;
}

export function launchOverPipe(args: readonly string[]): PipeBrowser {
  const profile = mkdtempSync(join(tmpdir(), "vornika-chromium-pipe-"));
  const child: ChildProcess = spawn("/usr/bin/chromium", [...args, "--remote-debugging-pipe", `--user-data-dir=${profile}`, "about:blank"], {
    stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"],
  });
  const toBrowser = child.stdio[3] as Writable;
  const fromBrowser = child.stdio[4] as Readable;
  const waiting = new Map<number, { resolve: (result: Record<string, unknown>) => void; reject: (error: Error) => void }>();
  let lastId = 0;
  let pending = "";
  let gone: string | undefined;

  const failAll = (why: string) => {
    gone ??= why;
    for (const { reject } of waiting.values()) reject(new Error(why));
    waiting.clear();
  };
  // Messages are JSON texts, each ended by a NUL byte.
  fromBrowser.setEncoding("utf8");
  fromBrowser.on("data", (chunk: string) => {
    pending += chunk;
    for (let end = pending.indexOf("\0"); end >= 0; end = pending.indexOf("\0")) {
      const reply = JSON.parse(pending.slice(0, end)) as Reply;
      pending = pending.slice(end + 1);
      const caller = reply.id === undefined ? undefined : waiting.get(reply.id);
      if (!caller || reply.id === undefined) continue; // an event
      waiting.delete(reply.id);
      if (reply.error) caller.reject(new Error(reply.error.message));
      else caller.resolve(reply.result ?? {});
    }
  });
  child.on("exit", (code, signal) => failAll(`chromium ended (${code ?? signal})`));
  child.on("error", (error) => failAll(`chromium: ${error.message}`));
  toBrowser.on("error", (error) => failAll(error.message));

  return {
    pid: child.pid ?? -1,
    send<T>(method: string, params: object = {}, sessionId?: string) {
      const id = ++lastId;
      return new Promise<T>((resolve, reject) => {
        if (gone !== undefined) return reject(new Error(gone));
        waiting.set(id, { resolve: (result) => resolve(result as T), reject });
        toBrowser.write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
      });
    },
    async close() {
      if (child.exitCode === null && child.signalCode === null) {
        const ended = new Promise((done) => child.once("exit", done));
        // Asked to close, the browser ends its helper processes before it exits itself.
        const closing = this.send("Browser.close").catch(() => undefined);
        const stuck = setTimeout(() => child.kill("SIGKILL"), 10_000);
        await Promise.all([ended, closing]);
        clearTimeout(stuck);
      }
      // The browser's helper processes may still be writing to the profile as it ends.
      rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}
