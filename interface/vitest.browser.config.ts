import { defineConfig } from "vitest/config";

// The page suite: the built dist/ in Debian's chromium. Run after `npm run build`.
export default defineConfig({
  test: {
    include: ["test-browser/**/*.test.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 30_000,
    hookTimeout: 60_000,
  },
});
