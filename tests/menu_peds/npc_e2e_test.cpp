// The NPC Inspector and Animations walked by the menu driver in the stand-in
// game: Play Animation refused as not in this build, the Animations page
// without an Other link, a search for dance listing that category, and an
// overlay shot of the marker over the ped the spawner made (and selected).
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e.h"
#include "picture.h"

using e2e::count;
using e2e::find;

TEST(NpcDriver, PlayAnimationRefusedDanceSearchAndTheMarker) {
  e2e::Game g = e2e::makeGame("npc", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  e2e::writeText(g.mods() + L"\\Lumicade\\driver.txt",
                 "open\n"
                 "go NPC Inspector > Tasks > Play Animation\n"
                 "wait 5\n"
                 "go Player > Animations\n"
                 "rows\n"
                 "go Player > Animations > Search All Animations > Search...\n"
                 "type dance\n"
                 "select\n"
                 "wait-rows 78\n"
                 "rows\n"
                 "go Spawner > Ped Spawner > Spawn by Model Name...\n"
                 "type tglateped00\n"
                 "select\n"
                 "wait-log Spawned tglateped00\n"
                 "close\n"
                 "wait-faded\n"
                 "wait 100000\n");
  std::atomic<bool> stop{false}, asked{false};
  std::thread shooter([&] { e2e::shootOnceFaded(g, stop, asked); });
  const e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --fps 60 --frames 100000", 240000,
                              L"", "overlay: saved TorvOverlay.png");
  stop = true;
  shooter.join();
  const std::vector<std::string> log = e2e::hookLog(g);
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(asked);
  EXPECT_EQ(count(log, "driver: stopped at line"), 0);
  EXPECT_GE(find(log, "[Lumicade] Play Animation: not available in this game build"), 0);
  // The Animations page: 8 rows of its own and 18 category links, no Other.
  EXPECT_GE(find(log, "[Lumicade] driver: rows of animations: 26"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 12 Dance = 76"), 0);
  EXPECT_EQ(count(log, "[Lumicade] driver: row 26 Animations = 1424"), 1);
  EXPECT_EQ(count(log, " Other = "), 0);
  // The search: Search..., Stop Animation and every Dance row.
  EXPECT_GE(find(log, "[Lumicade] driver: rows of anim_search: 78"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 1 Search... = \"dance\""), 0);
  EXPECT_GE(find(log, "Lean Booth Dance Twerk (Female) = "), 0);
  // The marker's box behind "name  3 m  HP 200": dark blue-violet at alpha 0xC8.
  int w = 0, h = 0, box = 0;
  std::vector<uint32_t> px;
  ASSERT_TRUE(e2e::readPicture(g.mods() + L"\\TorvOverlay.png", w, h, px)) << e2e::joined(log);
  for (uint32_t p : px) {
    const uint32_t a = p >> 24, red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
    box += a >= 0xC0 && a <= 0xD0 && red <= 0x10 && green <= 0x10 && blue >= 0x0C && blue <= 0x18 && blue > red;
  }
  EXPECT_GE(box, 20 * 60) << "box pixels";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
