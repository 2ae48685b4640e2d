#!/bin/sh
# expect_status.sh STATUS PATTERN COMMAND...: runs COMMAND and passes when it ends with STATUS and
# its standard error matches the extended regular expression PATTERN.
status=$1 pattern=$2
shift 2
stderr=$("$@" 2>&1 >/dev/null)
got=$?
printf '%s\n' "$stderr"
if [ "$got" -ne "$status" ]; then echo "ended with status $got, expected $status"; exit 1; fi
if ! printf '%s\n' "$stderr" | grep -Eq "$pattern"; then echo "no line matches: $pattern"; exit 1; fi
echo "ended with status $got as expected"
