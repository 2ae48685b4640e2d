#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors under AddressSanitizer and
# UBSan, and runs every test: host unit tests, interface tests in a browser, and the real program
# under a virtual display. Then cross-builds the Windows program and runs its tests under Wine,
# and builds the fuzz targets with clang and runs each one briefly from its corpus. Each part's
# time is printed as it ends, and all of them again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
times=()
part_start=$SECONDS
part_done() {
  times+=("$1: $((SECONDS - part_start)) s")
  echo "== $1 took $((SECONDS - part_start)) s"
  part_start=$SECONDS
}

tools/install-deps.sh --with-tests
# Where the system's Node.js is too old, tools/install-deps.sh put a newer one in the build tree.
if [ -x build/node/bin/node ]; then export PATH="$PWD/build/node/bin:$PATH"; fi
part_done "installs"
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci "$@"
part_done "Linux build and tests"
# The Windows build fetches the WebView2 SDK from NuGet with dotnet; a CI machine must have it.
if command -v dotnet >/dev/null 2>&1; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows
  ctest --preset windows
  part_done "Windows build and tests"
elif [ "${CI:-}" = true ]; then
  echo "dotnet is not on PATH: the Windows build cannot fetch the WebView2 SDK" >&2
  exit 1
else
  echo "dotnet is not on PATH: the Windows build and its tests under Wine are skipped"
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
part_done "fuzz build and runs"
printf '== %s\n' "${times[@]}" "all: $SECONDS s"
