// Prints the size of every built document, raw and Brotli-compressed as the program stores them,
// and fails when dist/ does not hold exactly the six documents or a budget is exceeded.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";

const SCRIPT_BUDGET = 24 * 1024;
const COMPRESSED_BUDGET = 60 * 1024;
const EXPECTED = [/^index\.html$/, /^assets\/index-[A-Za-z0-9_-]{8}\.js$/, /^icon\.png$/, /^manifest\.json$/, /^page-icon\.svg$/, /^logo\.svg$/];

const dist = resolve(fileURLToPath(import.meta.url), "../../../dist");
const files = readdirSync(dist, { recursive: true, withFileTypes: true })
  .filter((entry) => entry.isFile())
  .map((entry) => relative(dist, join(entry.parentPath, entry.name)).split("\\").join("/"))
  .sort();

const problems = [];
const unexpected = files.filter((f) => !EXPECTED.some((pattern) => pattern.test(f)));
const missing = EXPECTED.filter((pattern) => !files.some((f) => pattern.test(f)));
if (unexpected.length) problems.push(`unexpected files in dist/: ${unexpected.join(", ")}`);
if (missing.length) problems.push(`missing from dist/: ${missing.map(String).join(", ")}`);

let raw = 0;
let compressed = 0;
console.log("dist/ document                      bytes   brotli");
for (const file of files) {
  const bytes = readFileSync(join(dist, file));
  const packed = brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 22 },
  }).length;
  raw += bytes.length;
  compressed += packed;
  console.log(`${file.padEnd(32)} ${String(bytes.length).padStart(8)} ${String(packed).padStart(8)}`);
  if (file.endsWith(".js") && bytes.length > SCRIPT_BUDGET) {
    problems.push(`script ${file} is ${bytes.length} bytes, budget ${SCRIPT_BUDGET}`);
  }
}
console.log(`${"total".padEnd(32)} ${String(raw).padStart(8)} ${String(compressed).padStart(8)}`);
if (compressed > COMPRESSED_BUDGET) problems.push(`compressed total ${compressed} bytes, budget ${COMPRESSED_BUDGET}`);

for (const problem of problems) console.error(`error: ${problem}`);
process.exit(problems.length ? 1 : 0);
