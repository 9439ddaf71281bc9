// The menu under the layer-like host: what the import scan finds in the
// game image it maps, and GameInput given up for a game that has none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "e2e.h"

namespace {
using e2e::winPath;

TEST(PadsE2e, ScanUnderTheLayerHost) {
  e2e::Game g = e2e::makeGame("pads-scan", {});
  e2e::copyFile(winPath(MENU_ASI), g.mods() + L"\\Lumicade.asi");
  const char kXInput[] = "[Lumicade] pads: the layer's XInput (";
  e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --frames 100000 --fps 60", 90000, L"", kXInput);
  EXPECT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  // The image's and the layer host's keyboard and XInput imports (the image's
  // two, the host's seven, one of the module beside it).
  const int keyboard = e2e::find(log, "[Lumicade] keyboard: with the menu open only its keys (arrows, numpad, Enter, "
                                      "Backspace, F4) are kept from the game, WASD and the rest still reach it: ");
  ASSERT_GE(keyboard, 0) << e2e::joined(log);
  EXPECT_NE(log[keyboard].find(" keyboard import(s) of larp.exe"), std::string::npos) << log[keyboard];
  EXPECT_EQ(e2e::count(log, "[Lumicade] pads: the layer's XInput (10 import(s)) passes through, ready to show a pad "
                            "it doesn't read as an Xbox pad"),
            1)
      << e2e::joined(log);
  const int gameInput = e2e::find(log, "[Lumicade] pads: the game's GameInput couldn't be reached (no gameinput.dll "
                                       "import; import directory rva 0x");
  ASSERT_GE(gameInput, 0) << e2e::joined(log);
  EXPECT_NE(log[gameInput].find(" descriptors, none named GameInput.dll; the name GameInput.dll was not found in the "
                                "image either)"),
            std::string::npos)
      << log[gameInput];
  EXPECT_EQ(e2e::count(log, "a fault while looking at the layer's imports"), 0);
}

// With no pad answering and neither menu_keys_only nor keyboard_driving,
// GameInput is never opened, though the image has it; pad_emulation=3 counts
// as on, not forced.
TEST(PadsE2e, WithoutPadsAndKeyboardSettingsGameInputIsLeftAlone) {
  e2e::Game g = e2e::makeGame("pads-quiet", {});
  e2e::copyFile(winPath(MENU_ASI), g.mods() + L"\\Lumicade.asi");
  e2e::copyFile(e2e::testgameFile("larp-image-gameinput.exe"), g.dir + L"\\larp-image-game.exe");
  const std::wstring data = g.mods() + L"\\Lumicade";
  CreateDirectoryW(data.c_str(), nullptr);
  FILE* f = _wfopen((data + L"\\settings.ini").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fputs("menu_keys_only=0\nkeyboard_driving=0\npad_emulation=3\n", f);
  fclose(f);
  const char kXInput[] = "[Lumicade] pads: the layer's XInput (10 import(s)) passes through";
  e2e::Run r = e2e::run(g, L"larp.exe", L"--load-hook --frames 100000 --fps 60", 90000, L"", kXInput);
  EXPECT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_EQ(e2e::count(log, kXInput), 1) << e2e::joined(log);
  EXPECT_EQ(e2e::count(log, "[Lumicade] keyboard: menu_keys_only=0: the whole keyboard is kept from the game"), 1);
  EXPECT_EQ(e2e::count(log, "GameInput"), 0) << e2e::joined(log);
  EXPECT_EQ(e2e::count(log, "keyboard import(s)"), 0);
  EXPECT_EQ(e2e::count(log, "pad_emulation="), 0);
}

}  // namespace
