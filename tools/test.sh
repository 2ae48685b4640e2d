#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors under AddressSanitizer and
# UBSan, and runs every test: host unit tests, interface tests in a browser, and the real program
# under a virtual display. Then builds the fuzz targets with clang and runs each one briefly from
# its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --with-tests
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci "$@"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
