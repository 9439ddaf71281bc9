#!/usr/bin/env bash
# Runs every benchmark program; each prints its ratios and exits non-zero on a missed target.
set -euo pipefail
build="$1"; shift || true
status=0
for b in "$build"/bench/bench_*.exe; do
  [ -e "$b" ] || continue
  echo "== $(basename "$b")"
  /usr/lib/wine/wine64 "$b" "$@" || status=1
done
exit $status
