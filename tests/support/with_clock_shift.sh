#!/bin/sh
# Runs a test program under the clock preload (tests/e2e/clock_shift.cpp) with a shift file of its
# own, all zero at the start; the program moves the clocks by writing to it.
set -eu
preload=$1
shift
file=$(mktemp)
trap 'rm -f "$file"' EXIT
truncate -s 16 "$file"
VORNIKA_CLOCK_SHIFT=$file LD_PRELOAD=$preload \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@"
