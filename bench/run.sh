#!/bin/sh
# Runs every benchmark program built in <build>/bin (bench_*), one after another.
build=${1:-build}
status=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
