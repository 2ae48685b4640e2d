#!/bin/sh
# Countdown timing benchmark: bench/countdown/run.sh [seconds]   (default 600)
# Runs the release build (build/release/vornika, else build/bench/vornika); VORNIKA_PROGRAM
# names another program file.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${VORNIKA_PROGRAM:-}
if [ -z "$program" ]; then
  for candidate in "$root/build/release/vornika" "$root/build/bench/vornika"; do
    if [ -x "$candidate" ]; then
      program=$candidate
      break
    fi
  done
fi
if [ -z "$program" ]; then
  echo "No release build found. Build one first:" >&2
  echo "  cmake --preset release && cmake --build --preset release --target vornika" >&2
  echo "or set VORNIKA_PROGRAM to a program file." >&2
  exit 2
fi
exec python3 "$root/bench/countdown/countdown_bench.py" --program "$program" --seconds "${1:-600}"
