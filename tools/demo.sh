#!/usr/bin/env bash
# Lays the stand-in game beside the installed game folder and runs it under Wine.
set -euo pipefail
build="$1"; shift || true
game="$build/game"
cp "$build/testgame/testgame.exe" "$game/"
echo "demo: running the stand-in game in $game"
(cd "$game" && /usr/lib/wine/wine64 testgame.exe "$@")
echo "demo: logs are in $game/mods (Torvalen.log) and $game"
