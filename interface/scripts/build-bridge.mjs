// Builds the page bridge as one self-contained classic script: npm run build:bridge -- <outfile>
import { basename, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const outfile = process.argv[2];
if (!outfile) {
  console.error("usage: npm run build:bridge -- <outfile>");
  process.exit(2);
}
const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const target = resolve(outfile);

await build({
  root,
  configFile: false,
  publicDir: false,
  logLevel: "warn",
  build: {
    outDir: dirname(target),
    emptyOutDir: false,
    copyPublicDir: false,
    minify: false,
    target: "es2020",
    lib: {
      entry: resolve(root, "src/bridge/install.ts"),
      formats: ["iife"],
      name: "vornikaBridge",
      fileName: () => basename(target),
    },
  },
});
console.log(`bridge written to ${target}`);
