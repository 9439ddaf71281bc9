#!/usr/bin/env bash
# The stand-in's images as objdump reads them: time stamp, size, .text, unwind entries,
# the CodeView record of the PDB variant, and the hosts' sizes.
#   image_test.sh OBJDUMP DIR
set -uo pipefail
objdump="$1"
dir="$2"
fail=0
check() {  # check WHAT COMMAND...
  local what="$1"; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; fi
}
stamp_text() { TZ=UTC LC_ALL=C date -u -d "@$1" '+%a %b %e %H:%M:%S %Y'; }

image() {  # image FILE STAMP
  local f="$dir/$1" p h
  p="$(TZ=UTC LC_ALL=C "$objdump" -p "$f")" || { echo "FAILED: objdump -p $1"; fail=1; return; }
  h="$(LC_ALL=C "$objdump" -h "$f")"
  check "$1 time stamp $2" grep -qF "Time/Date		$(stamp_text "$(($2))")" <<<"$p"
  check "$1 SizeOfImage 0x0B06D000" grep -qE '^SizeOfImage[[:space:]]+0b06d000$' <<<"$p"
  check "$1 has a section named .text with code" grep -qE '^ +[0-9]+ \.text +' <<<"$h"
  local base vma
  base="$(awk '/^ImageBase/ {print $2}' <<<"$p")"
  vma="$(awk '$2 == ".game" {print $4}' <<<"$h")"
  check "$1 .game first, at RVA 0x1000" test -n "$vma" -a "$((16#$vma - 16#$base))" = 4096
  check "$1 exception directory" grep -qE '^Entry 3 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Exception Directory \[\.pdata\]' <<<"$p"
  local n
  n="$(sed -n '/^The Function Table/,/^$/p' <<<"$p" | grep -cE '^ [0-9a-f]+:\s+[0-9a-f]+ [0-9a-f]+ [0-9a-f]+$')"
  check "$1 has 1200 or more unwind entries ($n)" test "$n" -ge 1200
}

image testgame.exe 0x6AF783D4
image testgame-unknown.exe 0x5E0A1B2C
image testgame-pdb.exe 0x6AF783D4
image larp-image-game.exe 0x6AF783D4

pdb="$("$objdump" -p "$dir/testgame-pdb.exe")"
check "testgame-pdb.exe CodeView record names the game PDB" \
  grep -qF 'format RSDS signature' <<<"$pdb"
check "testgame-pdb.exe PDB path" grep -qF 'pdb D:\build\game_scarlett_master.pdb)' <<<"$pdb"
check "testgame.exe has no debug directory" \
  grep -qE '^Entry 6 0+ 0+ Debug Directory' <<<"$("$objdump" -p "$dir/testgame.exe")"
check "larp-image-game.exe exports testgameRun" \
  grep -qE '\btestgameRun$' <<<"$("$objdump" -p "$dir/larp-image-game.exe")"

size_of() { "$objdump" -p "$dir/$1" | awk '/^SizeOfImage/ {print $2}'; }
check "larp.exe is smaller than 64 MiB" test $((16#$(size_of larp.exe))) -lt $((0x4000000))
check "larp-stub.exe is 64 MiB or more" test $((16#$(size_of larp-stub.exe))) -ge $((0x4000000))
check "test-only files are a few hundred KB" test "$(stat -c %s "$dir/testgame.exe")" -lt 2000000
exit $fail
