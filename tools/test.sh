#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors under AddressSanitizer and
# UBSan, and runs every test: host unit tests, interface tests in a browser, and the real program
# under a virtual display. Then cross-builds the Windows program and runs its tests under Wine,
# and builds the fuzz targets with clang and runs each one briefly from its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --with-tests
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci "$@"
# The Windows build fetches the WebView2 SDK from NuGet with dotnet; a CI machine must have it.
if command -v dotnet >/dev/null 2>&1; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows
  ctest --preset windows
elif [ "${CI:-}" = true ]; then
  echo "dotnet is not on PATH: the Windows build cannot fetch the WebView2 SDK" >&2
  exit 1
else
  echo "dotnet is not on PATH: the Windows build and its tests under Wine are skipped"
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
