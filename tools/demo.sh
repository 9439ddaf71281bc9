#!/usr/bin/env bash
# Lays the stand-in game beside the installed game folder and runs it under Wine for a few
# seconds (3 s at 60 frames a second), with the hook loaded; extra arguments go to the game.
set -euo pipefail
build="$1"; shift || true
game="$build/game"
cp "$build/testgame/testgame.exe" "$game/"
echo "demo: running the stand-in game in $game"
status=0
(cd "$game" && /usr/lib/wine/wine64 testgame.exe --frames 180 --fps 60 --load-hook "$@") || status=$?
if [ "$status" -ne 0 ]; then
  echo "demo: the stand-in game exited with $status"
  exit "$status"
fi
echo "demo: the stand-in game ran $(awk '$1 == "frames" {print $2}' "$game/testgame-state.txt") frames and exited cleanly"
echo "demo: logs are in $game/mods (Torvalen.log); the game's state dump is $game/testgame-state.txt"
