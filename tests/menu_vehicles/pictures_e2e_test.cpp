// The vehicle picture card in the stand-in game, walked by the menu driver:
// the store, which the stand-in holds open as the game does, is found as a
// file the game has open; a vehicle row spawns its vehicle and shows its
// picture in an overlay shot; the jump hotkey lifts the vehicle the player
// now sits in.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/texstore/texstore.h"
#include "e2e.h"
#include "picture.h"
#include "tests/previews/storefixture.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

namespace {
// The buffalo's picture: one opaque colour (7-bit channels, then the p-bit).
constexpr pvfix::BlockColour kBuffalo{120, 10, 100, 127, 1};
constexpr uint32_t kBuffaloPixel = 0xFFF115C9u;

bool waitFor(const e2e::Game& g, const std::string& text, DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    if (count(e2e::hookLog(g), text) > 0) return true;
    Sleep(50);
  }
  return false;
}
bool alike(uint32_t a, uint32_t b) {
  for (int s = 0; s < 32; s += 8)
    if (std::abs((int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF)) > 6) return false;
  return true;
}
}  // namespace

TEST(VehiclePictures, ARowsCardSpawnAndJump) {
  e2e::Game g = e2e::makeGame("vpictures", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  std::vector<std::vector<uint32_t>> decoded;
  const std::string store = pvfix::buildStore(
      {{texstore::textureKey("GRID_SML_L_VEH_BUFFALO"), 256, 128, [](uint32_t, uint32_t) { return kBuffalo; }},
       {texstore::textureKey("GRID_SML_L_VEH_EMERUS"), 64, 32, [](uint32_t, uint32_t) { return kBuffalo; }, 28}},
      &decoded);
  ASSERT_EQ(decoded.size(), 2u);
  ASSERT_EQ(decoded[0][0], kBuffaloPixel);
  const std::wstring storePath = g.dir + L"\\gamefiles\\data\\ttdb\\ui\\ttdb_ui.ttpf";
  CreateDirectoryW((g.dir + L"\\gamefiles").c_str(), nullptr);
  CreateDirectoryW((g.dir + L"\\gamefiles\\data").c_str(), nullptr);
  CreateDirectoryW((g.dir + L"\\gamefiles\\data\\ttdb").c_str(), nullptr);
  CreateDirectoryW((g.dir + L"\\gamefiles\\data\\ttdb\\ui").c_str(), nullptr);
  writeText(storePath, store);
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "vehicle_jump_key=J\n");
  writeText(g.mods() + L"\\Lumicade\\driver.txt",
            "go Driver Vehicles > buffalo\n"  // go uses the row it reaches: the spawn
            "wait-log vpreview: the game's vehicle pictures, from\n"
            "wait-log vpreview: buffalo decoded in\n"
            "wait 30\n"
            "rows\n"
            "wait-log overlay: saved TorvOverlay.png\n"
            "wait-log spawn \"buffalo\": made at\n"
            "close\n"
            "wait 10\n"
            "key 74\n"
            "wait-log vjump: \n"
            "wait 5\n");
  const std::wstring run = g.mods() + L"\\TorvConsole.run";
  std::atomic<bool> stop{false};
  std::string why;
  std::thread helper([&] {
    // The shot once the card has had frames to show the picture.
    if (!waitFor(g, "driver: rows of driver_vehicles", 120000)) return void(why = "never on the page");
    writeText(run, "overlayshot\n");
    while (!stop) {
      if (find(e2e::hookLog(g), "driver: done") >= 0 && e2e::setProcessEvent(L"testgame.exe", L"Local\\LumicadePictures-"))
        return;
      Sleep(20);
    }
  });
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              L"--load-hook --fps 60 --frames 200000 --input-start-event LumicadePictures --end-after 3 "
                              L"--story hold-file " + storePath,
                              240000);
  stop = true;
  helper.join();
  EXPECT_FALSE(r.timedOut) << why;
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_GE(find(log, "[Lumicade] vpreview: the game's vehicle pictures, from "), 0) << e2e::joined(log);
  EXPECT_GE(find(log, "(found through a file the game has open, "), 0) << e2e::joined(log);
  EXPECT_GE(find(log, "[Lumicade] vpreview: buffalo decoded in "), 0);
  EXPECT_GE(find(log, "(256x128)"), 0);
  EXPECT_GE(find(log, "[Lumicade] spawn \"buffalo\": made at "), 0);
  EXPECT_GE(find(log, "[Lumicade] vjump: "), 0) << e2e::joined(log);
  EXPECT_LT(find(log, "driver: stopped at line"), 0) << e2e::joined(log);

  int w = 0, h = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(e2e::readPicture(g.mods() + L"\\TorvOverlay.png", w, h, px));
  int picture = 0;
  for (uint32_t p : px) picture += alike(p, kBuffaloPixel);
  // The card's picture area: a sixth of the screen's width or so, at 2:1.
  EXPECT_GT(picture, w * h / 200) << w << "x" << h;
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
