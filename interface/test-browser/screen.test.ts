import type { Server } from "node:http";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { artifactPath, bridgeScript, launch, openScreen, requireDist, startServer, type Browser, type Screen } from "./harness";

let server: Server;
let baseUrl: string;
let browser: Browser;
let bridge: string;

beforeAll(async () => {
  requireDist();
  bridge = bridgeScript();
  ({ server, baseUrl } = await startServer());
  browser = await launch();
});

afterAll(async () => {
  await browser?.close();
  server?.close();
});

const open = (): Promise<Screen> => openScreen(browser, baseUrl, bridge);

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
  style: Record<string, string>;
}

const STYLE_KEYS = [
  "backgroundColor",
  "color",
  "fontSize",
  "fontWeight",
  "lineHeight",
  "marginTop",
  "marginRight",
  "marginBottom",
  "marginLeft",
  "paddingTop",
  "paddingRight",
  "paddingBottom",
  "paddingLeft",
  "borderTopColor",
  "borderTopWidth",
  "borderTopStyle",
  "borderTopLeftRadius",
  "boxSizing",
  "boxShadow",
  "whiteSpace",
  "appearance",
  "pointerEvents",
  "transitionDuration",
  "minWidth",
] as const;

/** Geometry and computed style of every element that matches `selector`. */
function boxes(page: Page, selector: string): Promise<Box[]> {
  return page.evaluate(
    ([sel, keys]) =>
      [...document.querySelectorAll(sel)].map((e) => {
        const r = e.getBoundingClientRect();
        const computed = getComputedStyle(e);
        const style: Record<string, string> = {};
        for (const key of keys) style[key] = computed.getPropertyValue(key.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`));
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height, style };
      }),
    [selector, STYLE_KEYS] as const,
  );
}

async function box(page: Page, selector: string): Promise<Box> {
  const [found] = await boxes(page, selector);
  if (!found) throw new Error(`no element ${selector}`);
  return found;
}

/** Waits out the 200 ms transitions: polls a computed property until it reads `expected`. */
async function settlesTo(page: Page, selector: string, property: string, expected: string): Promise<void> {
  await page
    .waitForFunction(
      ([sel, prop, want]) => getComputedStyle(document.querySelector(sel)!).getPropertyValue(prop) === want,
      [selector, property, expected] as const,
      { timeout: 2000 },
    )
    .catch(async () => {
      const actual = await page.evaluate(
        ([sel, prop]) => getComputedStyle(document.querySelector(sel)!).getPropertyValue(prop),
        [selector, property] as const,
      );
      expect(`${selector} ${property}: ${actual}`).toBe(`${selector} ${property}: ${expected}`);
    });
}

/** The width of the longest drop-down entry's text. */
function widestEntry(page: Page): Promise<number> {
  return page.evaluate(() => {
    const probe = document.createElement("span");
    probe.style.cssText = "position:absolute;font-size:16px;white-space:nowrap";
    document.body.append(probe);
    const widths = [...document.querySelectorAll("option")].map((o) => {
      probe.textContent = o.text;
      return probe.getBoundingClientRect().width;
    });
    probe.remove();
    return Math.max(...widths);
  });
}

interface Pixels {
  width: number;
  height: number;
  at(x: number, y: number): [number, number, number];
}

/** The screen's pixels in `clip`, as a screenshot shows them, decoded on a blank page. */
async function pixels(page: Page, clip: { x: number; y: number; width: number; height: number }): Promise<Pixels> {
  const png = (await page.screenshot({ clip })).toString("base64");
  const decoder = await page.context().newPage();
  const { width, height, data } = await decoder.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d")!;
    context.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, data: [...context.getImageData(0, 0, image.width, image.height).data] };
  }, png);
  await decoder.close();
  expect([width, height]).toEqual([clip.width, clip.height]);
  return { width, height, at: (x, y) => [data[(y * width + x) * 4]!, data[(y * width + x) * 4 + 1]!, data[(y * width + x) * 4 + 2]!] };
}

const near = (actual: number, expected: number, tolerance = 0.6) => expect(Math.abs(actual - expected)).toBeLessThanOrEqual(tolerance);

const TEXT = "rgb(26, 32, 44)";
const BUTTON_LOOK = {
  fontSize: "16px",
  fontWeight: "600",
  lineHeight: "19.2px",
  paddingLeft: "16px",
  paddingRight: "16px",
  borderTopStyle: "none",
  borderTopLeftRadius: "6px",
  whiteSpace: "nowrap",
  minWidth: "40px",
  transitionDuration: "0.2s",
};

describe("timer screen layout", () => {
  it("document, column, selector, read-out and buttons are drawn as designed", async () => {
    const { page } = await open();
    const rootStyle = await page.evaluate(() => {
      const html = getComputedStyle(document.documentElement);
      const body = getComputedStyle(document.body);
      return [html.backgroundColor, html.color, html.lineHeight, body.margin];
    });
    expect(rootStyle).toEqual(["rgb(255, 255, 255)", TEXT, "24px", "0px"]);
    // The font list, every name in its order, as the screen's description gives it.
    const fonts = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
    expect(fonts.split(",").map((name) => name.trim().replace(/^"(.*)"$/, "$1"))).toEqual([
      "-apple-system",
      "BlinkMacSystemFont",
      "Segoe UI",
      "Helvetica",
      "Arial",
      "sans-serif",
      "Apple Color Emoji",
      "Segoe UI Emoji",
      "Segoe UI Symbol",
    ]);

    const viewportWidth = await page.evaluate(() => document.documentElement.clientWidth);
    const screen = await box(page, ".screen");
    expect([screen.left, screen.top, screen.width]).toEqual([0, 40, viewportWidth]);
    expect(screen.style).toMatchObject({ paddingTop: "40px", paddingLeft: "40px", boxSizing: "border-box" });
    const middle = viewportWidth / 2;

    const selector = await box(page, ".selector");
    const icon = await box(page, ".icon");
    expect([icon.width, icon.height, icon.top]).toEqual([160, 160, 80]);
    near((icon.left + icon.right) / 2, middle);

    const dropdowns = await boxes(page, "select");
    const [hours, , seconds] = dropdowns as [Box, Box, Box];
    for (const d of dropdowns) {
      expect(d.style).toMatchObject({
        fontSize: "16px",
        color: TEXT,
        backgroundColor: "rgb(255, 255, 255)",
        paddingLeft: "16px",
        paddingRight: "32px",
        paddingBottom: "1px",
        borderTopWidth: "1px",
        borderTopColor: "rgb(226, 232, 240)",
        borderTopLeftRadius: "6px",
        appearance: "none",
        transitionDuration: "0.2s, 0.2s, 0.2s, 0.2s",
      });
      expect(d.height).toBe(40);
      expect(d.top).toBe(icon.bottom + 8);
      near(d.width, hours.width);
    }
    // Equal shares, 16 px between neighbours, 8 px inside the column's edges.
    near(dropdowns[1]!.left - hours.right, 16);
    near(seconds.left - dropdowns[1]!.right, 16);
    near(hours.left, selector.left + 8);
    near(seconds.right, selector.right - 8);
    // The column is as wide as the widest entry needs: no list is cut and none has slack.
    const widest = await widestEntry(page);
    expect(hours.width).toBeGreaterThanOrEqual(widest + 16 + 32 + 2 - 0.5);
    expect(hours.width).toBeLessThanOrEqual(widest + 16 + 32 + 2 + 2);

    // The chevron: 20 px, centred in a 24 px strip ending 8 px inside the field, taking no clicks.
    const chevrons = await boxes(page, ".chevron");
    const arrows = await boxes(page, ".chevron .arrow");
    dropdowns.forEach((d, i) => {
      const strip = chevrons[i]!;
      const arrow = arrows[i]!;
      expect([strip.width, arrow.width, arrow.height]).toEqual([24, 20, 20]);
      near(strip.right, d.right - 8);
      near(arrow.right, strip.right - 2);
      near((arrow.top + arrow.bottom) / 2, (d.top + d.bottom) / 2);
      expect(strip.style.pointerEvents).toBe("none");
    });

    const setTime = await box(page, ".set-time");
    expect(setTime.style).toMatchObject({ ...BUTTON_LOOK, backgroundColor: "rgb(190, 227, 248)", color: TEXT, marginTop: "8px" });
    expect([setTime.height, setTime.top]).toEqual([40, hours.bottom + 16]);
    near(setTime.left, hours.left);
    near(setTime.right, seconds.right);

    const readout = await box(page, ".readout");
    expect(readout.style).toMatchObject({ fontSize: "72px", fontWeight: "700", color: "rgb(0, 128, 128)", lineHeight: "108px" });
    expect([readout.top, readout.height]).toEqual([setTime.bottom + 8, 108]);
    near((readout.left + readout.right) / 2, middle);

    const start = await box(page, ".start-pause");
    const reset = await box(page, ".reset");
    expect(start.style).toMatchObject({ ...BUTTON_LOOK, backgroundColor: "rgb(255, 99, 71)", color: "rgb(255, 255, 255)", marginLeft: "0px" });
    expect(reset.style).toMatchObject({ ...BUTTON_LOOK, backgroundColor: "rgb(144, 205, 244)", color: TEXT, marginLeft: "20px", marginRight: "20px" });
    expect([start.top, start.height, reset.height]).toEqual([readout.bottom + 24, 40, 40]);
    near(reset.left - start.right, 20);
    near((start.left + reset.right + 20) / 2, middle); // the row is centred, Reset's right margin included

    const closing = await box(page, ".closing");
    expect([closing.top, closing.height]).toEqual([start.bottom + 40, 0]);
    expect(screen.bottom).toBe(closing.bottom + 40);
    await page.close();
  });

  it("draws each chevron in the text colour inside its 20 px box, pointing down", async () => {
    const { page } = await open();
    const arrows = await boxes(page, ".chevron .arrow");
    expect(arrows).toHaveLength(3);
    for (const [i, arrow] of arrows.entries()) {
      // The box and 1 px around it across, which stays inside the 24 px strip, and 8 px above and
      // below: clear of the field's text and border.
      const x0 = Math.floor(arrow.left) - 1;
      const y0 = Math.floor(arrow.top) - 8;
      const clip = { x: x0, y: y0, width: Math.ceil(arrow.right) + 1 - x0, height: Math.ceil(arrow.bottom) + 8 - y0 };
      const shot = await pixels(page, clip);
      const inBox = (x: number, y: number) =>
        x0 + x + 1 > arrow.left && x0 + x < arrow.right && y0 + y + 1 > arrow.top && y0 + y < arrow.bottom;
      const ink: Array<[number, number]> = [];
      for (let y = 0; y < shot.height; y++) {
        for (let x = 0; x < shot.width; x++) {
          const [r, g, b] = shot.at(x, y);
          // Every pixel is white, the text colour, or the two blended at a stroke's edge.
          const f = (255 * 3 - r - g - b) / (255 * 3 - 26 - 32 - 44);
          const off = Math.max(...[r, g, b].map((c, k) => Math.abs(c - (255 - f * (255 - [26, 32, 44][k]!)))));
          expect(off, `chevron ${i} pixel ${x},${y} is rgb(${r}, ${g}, ${b})`).toBeLessThanOrEqual(24);
          if (f >= 0.5) {
            expect(inBox(x, y), `chevron ${i} ink at ${x},${y} outside its box`).toBe(true);
            ink.push([x, y]);
          }
        }
      }
      expect(ink.length, `chevron ${i} has strokes`).toBeGreaterThanOrEqual(12);
      // A "V": the top row of ink holds two arms well apart with no ink between them, the
      // bottom row only the tip, at the box's middle.
      const middle = (arrow.left + arrow.right) / 2 - x0 - 0.5; // pixel centres
      const top = Math.min(...ink.map(([, y]) => y));
      const bottom = Math.max(...ink.map(([, y]) => y));
      const row = (y: number) => ink.filter(([, at]) => at === y).map(([x]) => x - middle);
      expect(bottom - top, `chevron ${i} height`).toBeGreaterThanOrEqual(3);
      const arms = row(top);
      expect(Math.min(...arms), `chevron ${i} left arm`).toBeLessThan(-3);
      expect(Math.max(...arms), `chevron ${i} right arm`).toBeGreaterThan(3);
      expect(arms.every((x) => Math.abs(x) > 1), `chevron ${i}: ink between its arms`).toBe(true);
      expect(row(bottom).every((x) => Math.abs(x) <= 2.5), `chevron ${i}: tip off the middle`).toBe(true);
    }
    await page.close();
  });

  it("shows hover and pressed colours on Start/Pause, keeping its label white", async () => {
    const { page } = await open();
    await page.hover(".start-pause");
    await settlesTo(page, ".start-pause", "background-color", "rgb(226, 232, 240)");
    await page.mouse.down();
    await settlesTo(page, ".start-pause", "background-color", "rgb(203, 213, 224)");
    expect((await box(page, ".start-pause")).style.color).toBe("rgb(255, 255, 255)");
    await page.mouse.up();
    await page.hover(".readout");
    await settlesTo(page, ".start-pause", "background-color", "rgb(255, 99, 71)");
    // A click focuses the button, but a mouse focus shows no ring.
    expect((await box(page, ".start-pause")).style.boxShadow).toBe("none");

    await page.hover(".reset");
    await settlesTo(page, ".reset", "background-color", "rgb(226, 232, 240)");
    await page.hover("select[aria-label=Minutes]");
    await settlesTo(page, "select[aria-label=Minutes]", "border-top-color", "rgb(203, 213, 224)");
    await page.close();
  });
});

describe("timer screen at every window size", () => {
  const PARTS = [".selector", ".icon", "select", ".set-time", ".readout", ".start-pause", ".reset", ".closing"];

  /** Every part's rectangle, in document coordinates, with the document's scroll extents. */
  const measure = (page: Page) =>
    page.evaluate((parts) => {
      const root = document.documentElement;
      const rects = parts.flatMap((sel) =>
        [...document.querySelectorAll(sel)].map((e) => {
          const r = e.getBoundingClientRect();
          return { sel, left: r.left + scrollX, top: r.top + scrollY, width: r.width, height: r.height };
        }),
      );
      return { rects, view: [root.clientWidth, root.clientHeight], extent: [root.scrollWidth, root.scrollHeight] };
    }, PARTS);

  it("keeps the column at its natural width, centred where it fits and scrolled where it does not", async () => {
    const { page } = await open();
    const natural = await measure(page);
    const column = natural.rects[0]!;
    const widest = await widestEntry(page);
    // Every part keeps its place within the column, whatever the window: nothing is squeezed.
    const inColumn = (m: typeof natural) => m.rects.map((r) => ({ ...r, left: r.left - m.rects[0]!.left }));
    const closing = natural.rects.at(-1)!;
    const fullWidth = Math.ceil(column.width) + 80;
    const fullHeight = closing.top + 40;
    // The program's two window sizes, the edge where the column just fits, and narrow windows.
    const sizes: Array<[number, number]> = [[800, 600], [600, 400], [fullWidth, fullHeight], [fullWidth - 1, 500], [340, 500], [300, 300]];
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height });
      const now = await measure(page);
      const [viewWidth, viewHeight] = now.view as [number, number];
      const [extentWidth, extentHeight] = now.extent as [number, number];
      const at = `${width} x ${height}`;
      expect(inColumn(now), at).toEqual(inColumn(natural));
      for (const select of now.rects.filter((r) => r.sel === "select")) {
        expect(select.width, `${at}: a drop-down is clipped`).toBeGreaterThanOrEqual(widest + 16 + 32 + 2 - 0.5);
      }
      // Centred while the column and its 40 px paddings fit; otherwise from the left padding on.
      const left = now.rects[0]!.left;
      if (viewWidth >= column.width + 80) {
        near(left + column.width / 2, viewWidth / 2);
        expect(extentWidth, at).toBe(viewWidth);
      } else {
        expect(left, at).toBe(40);
        expect(extentWidth, at).toBe(column.width + 80);
      }
      expect(extentHeight, at).toBe(Math.max(viewHeight, fullHeight));
      expect(Math.min(...now.rects.map((r) => Math.min(r.left, r.top))), at).toBeGreaterThanOrEqual(40);
      // The scroll bar is left out only where it could show nothing but blank space.
      const scrollBar = await page.evaluate(() => getComputedStyle(document.documentElement).scrollbarWidth);
      const controlsInView = now.rects.every((r) => r.sel === ".closing" || (r.left + r.width <= viewWidth && r.top + r.height <= viewHeight));
      if (scrollBar === "none") expect(controlsInView, `${at}: a control is out of view with no scroll bar`).toBe(true);
      if (width === 800 && height === 600) expect(scrollBar, at).toBe("none");

      // Scrolled to the far corner, the column ends a padding's width inside the window.
      await page.evaluate(() => scrollTo(document.documentElement.scrollWidth, document.documentElement.scrollHeight));
      const corner = await page.evaluate(() => {
        const column = document.querySelector(".selector")!.getBoundingClientRect();
        const closing = document.querySelector(".closing")!.getBoundingClientRect();
        return [column.right, closing.bottom];
      });
      if (viewWidth < column.width + 80) expect(corner[0], at).toBe(viewWidth - 40);
      if (viewHeight < fullHeight) expect(corner[1], at).toBe(viewHeight - 40);
      await page.evaluate(() => scrollTo(0, 0));
    }
    await page.screenshot({ path: artifactPath("timer-screen-300x300.png"), fullPage: true });
    await page.close();
  });
});

describe("timer screen for screen readers", () => {
  interface AxNode {
    role?: { value?: string };
    name?: { value?: string };
    properties?: Array<{ name: string; value: { value?: unknown } }>;
    childIds?: string[];
    nodeId: string;
  }

  /** Chromium's own accessibility tree, as assistive technology receives it. */
  async function tree(page: Page): Promise<AxNode[]> {
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = (await cdp.send("Accessibility.getFullAXTree")) as { nodes: AxNode[] };
    await cdp.detach();
    return nodes;
  }

  const named = (nodes: AxNode[], role: string) =>
    nodes.filter((n) => n.role?.value === role).map((n) => n.name?.value ?? "");

  it("names the read-out and the drop-downs whatever they show, without a live region", async () => {
    const { page } = await open();
    await page.selectOption("select[aria-label=Minutes]", "4");
    await page.selectOption("select[aria-label=Seconds]", "59");
    await page.click(".set-time");
    const nodes = await tree(page);
    expect(named(nodes, "combobox")).toEqual(["Hours", "Minutes", "Seconds"]);
    expect(named(nodes, "button")).toEqual(["Set time", "Start", "Reset"]);
    expect(named(nodes, "timer")).toEqual(["Time left"]);
    const timer = nodes.find((n) => n.role?.value === "timer")!;
    const text = nodes.filter((n) => timer.childIds?.includes(n.nodeId)).map((n) => n.name?.value);
    expect(text).toEqual(["00:04:59"]);
    // A live region would have every tick read out.
    for (const node of nodes) {
      const live = node.properties?.find((p) => p.name === "live")?.value.value;
      expect(live ?? "off").toBe("off");
    }
    await page.close();
  });

  it("offers the column as the main landmark under a level-one heading that draws nothing", async () => {
    const { page } = await open();
    const nodes = await tree(page);
    expect(named(nodes, "main")).toEqual([""]);
    const headings = nodes.filter((n) => n.role?.value === "heading");
    expect(headings.map((n) => [n.name?.value, n.properties?.find((p) => p.name === "level")?.value.value])).toEqual([
      ["Vornika", 1],
    ]);
    // Nothing of the screen is left outside the landmark.
    const outside = await page.evaluate(() =>
      [...document.querySelectorAll("select, button, img, .readout")].filter((e) => !e.closest("main")).length,
    );
    expect(outside).toBe(0);

    // The same pixels as the column drawn as a plain box without the heading, at the sizes where
    // it is centred and where it scrolls.
    for (const [width, height] of [[800, 600], [320, 480]] as const) {
      await page.setViewportSize({ width, height });
      const shown = await page.screenshot({ fullPage: true });
      await page.evaluate(() => {
        const main = document.querySelector("main")!;
        main.querySelector("h1")!.remove();
        const plain = document.createElement("div");
        plain.className = main.className;
        plain.append(...main.childNodes);
        main.replaceWith(plain);
      });
      const plain = await page.screenshot({ fullPage: true });
      expect(shown.equals(plain), `${width} x ${height}`).toBe(true);
      await page.reload();
      await page.waitForFunction(() => document.querySelector("main .readout") !== null);
    }
    await page.close();
  });
});

describe("timer screen keyboard", () => {
  const focused = (page: Page) =>
    page.evaluate(() => {
      const e = document.activeElement;
      return e === document.body || !e ? "(none)" : (e.getAttribute("aria-label") ?? e.textContent ?? "?");
    });

  it("moves the focus by Tab in order, showing the focus look", async () => {
    const { page } = await open();
    expect(await focused(page)).toBe("(none)");
    const order: string[] = [];
    for (let i = 0; i < 6; i++) {
      await page.keyboard.press("Tab");
      order.push(await focused(page));
      if (i === 0) {
        await settlesTo(page, "select[aria-label=Hours]", "border-top-color", "rgb(49, 130, 206)");
        await settlesTo(page, "select[aria-label=Hours]", "box-shadow", "rgb(49, 130, 206) 0px 0px 0px 1px");
      }
      if (i === 3) await settlesTo(page, ".set-time", "box-shadow", "rgba(66, 153, 225, 0.6) 0px 0px 0px 3px");
    }
    expect(order).toEqual(["Hours", "Minutes", "Seconds", "Set time", "Start", "Reset"]);
    await page.close();
  });

  it("takes picks made with the keyboard and acts on Enter and Space", async () => {
    const { page } = await open();
    const readout = () => page.textContent(".readout");
    const label = () => page.textContent(".start-pause");
    await page.keyboard.press("Tab");
    await page.keyboard.press("ArrowDown"); // "0"
    await page.keyboard.press("ArrowDown"); // "1"
    await page.keyboard.press("Tab");
    await page.keyboard.type("2");
    await page.keyboard.press("Tab");
    await page.keyboard.type("5");
    expect(await readout()).toBe("00:00:00");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    expect(await readout()).toBe("01:02:05");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Space");
    expect(await label()).toBe("Pause");
    await page.keyboard.press("Space");
    expect(await label()).toBe("Start");
    expect(await readout()).toBe("01:02:05");
    await page.screenshot({ path: artifactPath("timer-screen.png"), fullPage: true });
    await page.close();
  });
});

describe("countdown and alerts in the page", () => {
  it("counts 3 seconds down to completion and sends the alerts in order", async () => {
    const { page, console: lines, requests } = await open();
    await page.selectOption("select[aria-label=Seconds]", "3");
    await page.click(".set-time");
    expect(await page.textContent(".readout")).toBe("00:00:03");
    // Timeline of what the screen shows, from the moment Start is pressed.
    await page.evaluate(() => {
      const seen: Array<[number, string, string]> = [];
      const readout = document.querySelector(".readout")!;
      const label = document.querySelector(".start-pause")!;
      const note = () => seen.push([performance.now(), readout.textContent!, label.textContent!]);
      new MutationObserver(note).observe(document.querySelector(".screen")!, { subtree: true, childList: true, characterData: true });
      label.addEventListener("click", note, { capture: true });
      Object.assign(window, { __seen: seen });
    });
    await page.click(".start-pause");
    await page.waitForFunction(() => document.querySelector(".start-pause")!.textContent === "Start", null, { timeout: 6000 });
    const seen = await page.evaluate(() => (window as unknown as { __seen: Array<[number, string, string]> }).__seen);
    const start = seen[0]![0];
    const shown = seen.map(([at, text, label]) => [at - start, text, label] as const);
    // Each decrement is due a whole second after Start (drift itself is covered on the fake clock;
    // the margin here only absorbs the latency of a busy machine).
    const changes = shown.filter(([, text], i) => i === 0 || text !== shown[i - 1]![1]);
    expect(changes.map(([, text]) => text)).toEqual(["00:00:03", "00:00:02", "00:00:01", "00:00:00"]);
    changes.slice(1).forEach(([at], i) => {
      expect(at).toBeGreaterThanOrEqual((i + 1) * 1000 - 5);
      expect(at).toBeLessThan((i + 1) * 1000 + 400);
    });
    expect(shown.at(-1)?.slice(1)).toEqual(["00:00:00", "Start"]);

    await page.waitForFunction(() => (window as unknown as { __requests: unknown[] }).__requests.length >= 5);
    expect(await requests()).toEqual([
      { name: "plugin:notification|request_permission", args: {} },
      { name: "get_time_slept", args: {} },
      { name: "wait_for_wake", args: { wakes: 0 } },
      { name: "plugin:notification|notify", args: { options: { title: "Time's up!", body: "Congrats on completing a session! 🎉" } } },
      { name: "plugin:dialog|message", args: { message: "Time's up! Congrats on completing a session! 🎉", title: "Timer", kind: "info" } },
    ]);
    expect(lines[0]).toBe("Notification Permission Granted: false");
    // Set time, Start, three decrements and the step after completion: each later check reads "granted".
    expect(lines.slice(1)).toEqual(Array(6).fill("Notification Permission Granted: true"));
    await page.close();
  });

  it("warns on Start with no time and changes nothing", async () => {
    const { page, requests } = await open();
    await page.click(".start-pause");
    await page.waitForFunction(() => (window as unknown as { __requests: unknown[] }).__requests.length >= 2);
    expect(await requests()).toEqual([
      { name: "plugin:notification|request_permission", args: {} },
      {
        name: "plugin:dialog|message",
        args: { message: "Please set a valid time before starting the timer.", title: "Invalid Timer", kind: "warning" },
      },
    ]);
    expect([await page.textContent(".readout"), await page.textContent(".start-pause")]).toEqual(["00:00:00", "Start"]);
    await page.close();
  });

  it("installs the page-side Notification before page scripts: 'denied', read-only", async () => {
    const { page } = await open();
    expect(await page.evaluate(() => (window as unknown as { __permissionAtStart: string }).__permissionAtStart)).toBe("denied");
    // A string is evaluated as a classic, sloppy-mode script, as an ordinary page script would be.
    const outcome = await page.evaluate(
      '(() => { try { Notification.permission = "default"; return "assigned"; } catch (e) { return e.message; } })()',
    );
    expect(outcome).toBe("Readonly property");
    expect(await page.evaluate(() => Notification.permission)).toBe("granted");
    await page.close();
  });
});
