#!/usr/bin/env bash
# Lays the stand-in game beside the installed game folder and runs it under Wine with the hook
# and the menu loaded: scripted keys open the menu and move down a few rows, the hook's overlay
# shot (TorvConsole.run) saves what the menu drew, and the picture is left in the game folder.
# Extra arguments go to the game.
set -euo pipefail
build="$1"; shift || true
game="$build/game"
cp "$build/testgame/testgame.exe" "$game/"
# The menu key of the stand-in (F7), then Down three times (on the main page, which wraps
# while it has few rows); input frames at 60 a second.
cat > "$game/demo-keys.txt" <<'KEYS'
key-at 150 118 down
key-at 156 118 up
key-at 190 40 down
key-at 194 40 up
key-at 210 40 down
key-at 214 40 up
key-at 230 40 down
key-at 234 40 up
KEYS
# The shot once the keys have run (the wait is in milliseconds from the hook's start).
printf 'wait 7000\noverlayshot\n' > "$game/mods/TorvConsole.run"
rm -f "$game/mods/TorvOverlay.png" "$game/lumicade-menu.png"
echo "demo: running the stand-in game in $game"
status=0
(cd "$game" && "$build/wine-run" testgame.exe --frames 600 --fps 60 --load-hook --scenario demo-keys.txt "$@") ||
  status=$?
rm -f "$game/mods/TorvConsole.run"
if [ "$status" -ne 0 ]; then
  echo "demo: the stand-in game exited with $status"
  exit "$status"
fi
echo "demo: the stand-in game ran $(awk '$1 == "frames" {print $2}' "$game/testgame-state.txt") frames and exited cleanly"
echo "demo: logs are in $game/mods (Torvalen.log); the game's state dump is $game/testgame-state.txt"
shot="$game/mods/TorvOverlay.png"
if [ ! -f "$shot" ]; then
  echo "demo: no overlay shot was saved (see $game/mods/Torvalen.log)"
  exit 1
fi
# The overlay is transparent where nothing was drawn: put it on a dark backdrop.
picture="$game/lumicade-menu.png"
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
if "$py" -c 'import PIL' 2>/dev/null; then
  "$py" - "$shot" "$picture" <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGBA")
back = Image.new("RGBA", shot.size, (34, 38, 52, 255))
Image.alpha_composite(back, shot).convert("RGB").save(sys.argv[2])
PY
else
  cp "$shot" "$picture"
fi
echo "demo: the menu as drawn over the game: $picture"
