import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { DIST_DIR, requireDist } from "./harness";

const read = (name: string) => readFileSync(join(DIST_DIR, name));

describe("dist/", () => {
  beforeAll(requireDist);

  it("holds exactly the six documents", () => {
    const files = readdirSync(DIST_DIR, { recursive: true, withFileTypes: true })
      .filter((e) => e.isFile())
      .map((e) => relative(DIST_DIR, join(e.parentPath, e.name)))
      .sort();
    expect(files).toHaveLength(6);
    expect(files).toEqual(["assets/" + files[0]!.slice(7), "icon.png", "index.html", "logo.svg", "manifest.json", "page-icon.svg"]);
    expect(files[0]).toMatch(/^assets\/index-[A-Za-z0-9_-]{8}\.js$/);
  });

  it("has an entry document with one module script, the icon link and an empty root", () => {
    const html = read("index.html").toString("utf8");
    const script = readdirSync(join(DIST_DIR, "assets"))[0];
    expect(html).toMatch(/^<!doctype html>\s*<html lang="en">/i);
    expect(html).toContain('<meta charset="UTF-8" />');
    expect(html).toContain('<link rel="icon" type="image/svg+xml" href="/page-icon.svg" />');
    expect(html).toContain('<meta name="viewport" content="width=device-width, initial-scale=1.0" />');
    expect(html.match(/<script\b[^>]*>/g)).toEqual([`<script type="module" crossorigin src="/assets/${script}">`]);
    expect(html).toMatch(/<script[^>]*><\/script>/);
    expect(html).not.toMatch(/<style|style=/i);
    expect(html).toMatch(/<body>\s*<div id="root"><\/div>\s*<\/body>/);
  });

  it("has the manifest with its members in order", () => {
    const text = read("manifest.json").toString("utf8");
    const manifest = JSON.parse(text) as Record<string, unknown>;
    expect(Object.keys(manifest)).toEqual(["short_name", "name", "icons", "start_url", "display", "background_color", "theme_color"]);
    expect(manifest).toEqual({
      short_name: "Vornika",
      name: "Vornika - Track time effortlessly",
      icons: [{ src: "/icon.png", type: "image/png" }],
      start_url: "/",
      display: "standalone",
      background_color: "#ffffff",
      theme_color: "#000000",
    });
  });

  it("has a 320 x 320 PNG icon", () => {
    const png = read("icon.png");
    expect(png.subarray(1, 4).toString("latin1")).toBe("PNG");
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([320, 320]);
  });
});
