import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { defineConfig, type Plugin } from "vite";

// The pictures are drawn in the repository's icons/ folder; the build only copies them.
const ICONS_DIR = process.env["VORNIKA_ICONS_DIR"] ?? resolve(__dirname, "../icons");
const PICTURES = ["icon.png", "page-icon.svg", "logo.svg"];

function copyPictures(): Plugin {
  return {
    name: "vornika-copy-pictures",
    apply: "build",
    generateBundle() {
      for (const fileName of PICTURES) {
        const path = resolve(ICONS_DIR, fileName);
        let source: Buffer;
        try {
          source = readFileSync(path);
        } catch (error) {
          this.error(`picture ${path} is missing (${String(error)})`);
        }
        this.emitFile({ type: "asset", fileName, source });
      }
    },
  };
}

export default defineConfig({
  plugins: [copyPictures()],
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    assetsDir: "assets",
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
});
