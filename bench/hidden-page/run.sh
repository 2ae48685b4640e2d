#!/bin/sh
# Hidden-page countdown benchmark: bench/hidden-page/run.sh [seconds]   (default 360)
# Needs the interface's packages and a built dist/ (tools/install-deps.sh, then
# `npm run build` in interface/, or any build of the vornika_interface target).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/interface"
exec npx --no-install vite-node ../bench/hidden-page/hidden_page_bench.ts "${1:-360}"
