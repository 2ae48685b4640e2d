// Serves the built dist/ on 127.0.0.1 with a stub host behind the page bridge, and drives Debian's
// chromium through playwright-core.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type BrowserContext, type Page } from "playwright-core";

const here = fileURLToPath(new URL("..", import.meta.url));
export const DIST_DIR = resolve(process.env["VORNIKA_DIST_DIR"] ?? join(here, "../dist"));
export const ARTIFACT_DIR = resolve(process.env["VORNIKA_ARTIFACT_DIR"] ?? join(here, "../build/interface-artifacts"));

export const CHROMIUM_FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".png": "image/png",
  ".json": "application/json",
  ".svg": "image/svg+xml",
};

/** What the desktop host answers at once; the dialog stub answers as if its button was pressed. */
const HOST_REPLIES: Record<string, unknown> = {
  "plugin:dialog|message": true,
  "plugin:notification|notify": null,
  "plugin:notification|request_permission": "granted",
  "plugin:notification|is_permission_granted": true,
  // The countdown's clock asks once, at the first start, for the base of its sleep watch.
  get_time_slept: { awakeMs: 1000, sleptMs: 0 },
};
/** What it holds, as a host does the wake question until the machine wakes: never, here. */
const HOST_HELD = new Set(["wait_for_wake"]);

export function requireDist(): void {
  if (!existsSync(join(DIST_DIR, "index.html"))) {
    throw new Error(`${DIST_DIR}/index.html is missing: run "npm run build" (or build vornika_interface) first`);
  }
}

async function readBody(request: IncomingMessage): Promise<string> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks).toString("utf8");
}

/** Documents from dist/ (unknown paths get the entry document, as in the program) and the stub host. */
export async function startServer(): Promise<{ server: Server; baseUrl: string }> {
  const server = createServer((request, response) => {
    void (async () => {
      const path = decodeURIComponent(new URL(request.url ?? "/", "http://x").pathname);
      if (request.method === "POST" && path === "/__vornika/request") {
        const { name } = JSON.parse(await readBody(request)) as { name: string };
        if (HOST_HELD.has(name)) return;
        if (name in HOST_REPLIES) {
          response.writeHead(200, { "Content-Type": "application/json" });
          response.end(JSON.stringify(HOST_REPLIES[name]));
        } else {
          response.writeHead(500, { "Content-Type": "text/plain" });
          response.end(`Command ${name} not found`);
        }
        return;
      }
      let file = join(DIST_DIR, path);
      if (!file.startsWith(DIST_DIR) || !existsSync(file) || path.endsWith("/")) file = join(DIST_DIR, "index.html");
      response.writeHead(200, { "Content-Type": CONTENT_TYPES[extname(file)] ?? "text/html" });
      response.end(readFileSync(file));
    })();
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return { server, baseUrl: `http://127.0.0.1:${port}` };
}

/** The bridge the host injects: the one the CMake build made, or a fresh build of it. */
export function bridgeScript(): string {
  const built = process.env["VORNIKA_BRIDGE_JS"];
  if (built && existsSync(built)) return readFileSync(built, "utf8");
  const out = join(mkdtempSync(join(tmpdir(), "vornika-bridge-")), "bridge.js");
  const result = spawnSync(process.execPath, [join(here, "scripts/build-bridge.mjs"), out], { encoding: "utf8" });
  if (result.status !== 0) throw new Error(`bridge build failed:\n${result.stderr}`);
  return readFileSync(out, "utf8");
}

export interface Browser {
  context: BrowserContext;
  close(): Promise<void>;
}

export async function launch(): Promise<Browser> {
  const profile = mkdtempSync(join(tmpdir(), "vornika-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_FLAGS,
    viewport: { width: 800, height: 600 },
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export interface SentAt {
  name: string;
  /** performance.now() as the page sent it. */
  at: number;
  visibility: DocumentVisibilityState;
}

// Runs in the page before the bridge: records each request as the page sends it, in order, and
// apart from it when it left and whether the page was hidden then.
export function recordRequests(): void {
  const log: Array<{ name: string; args: unknown }> = [];
  const times: SentAt[] = [];
  const realFetch = window.fetch.bind(window);
  Object.assign(window, { __requests: log, __sentAt: times });
  window.fetch = (input, init) => {
    if (String(input).endsWith("/__vornika/request") && typeof init?.body === "string") {
      const request = JSON.parse(init.body) as { name: string; args: unknown };
      log.push(request);
      times.push({ name: request.name, at: performance.now(), visibility: document.visibilityState });
    }
    return realFetch(input, init);
  };
}

export interface Screen {
  page: Page;
  console: string[];
  requests(): Promise<Array<{ name: string; args: unknown }>>;
}

/** Opens the timer screen with the request recorder and the bridge in place before page scripts. */
export async function openScreen(browser: Browser, baseUrl: string, bridge: string): Promise<Screen> {
  const page = await browser.context.newPage();
  const console: string[] = [];
  page.on("console", (message) => console.push(message.text()));
  await page.addInitScript(recordRequests);
  await page.addInitScript({ content: bridge });
  await page.addInitScript({
    content: "window.__permissionAtStart = Notification.permission;",
  });
  await page.goto(`${baseUrl}/`);
  // activate() runs after the first frame and asks for the permission once; the host grants it.
  await page.waitForFunction(() => Notification.permission === "granted");
  return {
    page,
    console,
    requests: () => page.evaluate(() => (window as unknown as { __requests: Array<{ name: string; args: unknown }> }).__requests),
  };
}

export function artifactPath(name: string): string {
  mkdirSync(ARTIFACT_DIR, { recursive: true });
  return join(ARTIFACT_DIR, name);
}
