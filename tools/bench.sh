#!/usr/bin/env bash
# Runs every benchmark program; each prints its ratios and exits non-zero on a missed target.
set -euo pipefail
build="$1"; shift || true
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
hostbuild="${TORVALEN_HOST_BUILD:-$here/build-host}"
status=0
for b in "$build"/bench/bench_*.exe; do
  [ -e "$b" ] || continue
  echo "== $(basename "$b")"
  "$build/wine-run" "$b" "$@" || status=1
done
# The texture store reader on the host: inflate against zlib, BC7 blocks against Pillow.
echo "== texstore_bench"
if [ -x "$hostbuild/tests/texstore/texstore_bench" ]; then
  "$hostbuild/tests/texstore/texstore_bench" pillow || status=1
else
  echo "texstore_bench: not built in $hostbuild"
  status=1
fi
exit $status
