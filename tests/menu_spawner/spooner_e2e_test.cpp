// The Spooner's pages walked by the menu driver in the stand-in game with the
// shipped sample objects.txt, after a copy that was unloaded in Spooner Mode:
// the recovery, a prop spawned from its category, moved, copied and attached
// to the player's car, an unknown model name, the Controls page and its
// reset, and Delete All Spawned; read back from the log, state.ini and the
// state dump.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

TEST(SpoonerDriver, RecoveredThenSpawnMoveCopyAttachAndDelete) {
  e2e::Game g = e2e::makeGame("spooner", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  writeText(data + L"\\state.ini", "spooner_active=1\n");
  writeText(data + L"\\driver.txt",
            "wait-log spooner: recovered the camera\n"
            "open\n"
            "go Spooner > Spawn > Objects > Boxes > tg_prop_crate_a\n"
            "wait-idle\n"
            "go Spooner > Selected\n"
            "wait 2\n"
            "rows\n"
            "go Spooner > Spooner Objects\n"
            "wait 2\n"
            "rows\n"
            "go Spooner > Selected > X\n"
            "right 3\n"
            "wait 2\n"
            "go Spooner > Selected\n"
            "wait 2\n"
            "rows\n"
            "go Spooner > Selected > Duplicate\n"
            "wait-idle\n"
            "go Spooner > Attach to Vehicle > Attach to My Vehicle\n"
            "wait 2\n"
            "go Spooner > Spawn > Spawn by Model Name\n"
            "type nosuchprop\n"
            "select\n"
            "wait-idle\n"
            "go Spooner > Controls\n"
            "wait 2\n"
            "rows\n"
            "go Spooner > Controls > Reset to Defaults\n"
            "wait 2\n"
            "go Spooner > Spooner Objects > Delete All Spawned\n"
            "wait 3\n");
  const e2e::DriverRun d = e2e::runDriver(
      g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000 --world-at 1 driver 1", 240000);
  const e2e::Run& r = d.run;
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  const std::vector<std::string> state = e2e::lines(data + L"\\state.ini", false);

  // The previous copy left Spooner Mode on: the camera is given back, the player unfrozen.
  EXPECT_EQ(count(log, "[Lumicade] spooner: recovered the camera after an unload in Spooner Mode"), 1);
  EXPECT_GE(find(state, "spooner_active=0"), 0) << e2e::joined(state);
  EXPECT_GE(find(dump, "call 0x294E68AB82610485 FREEZE_ENTITY_POSITION count 3 times 1 words 100000001 2 0"), 0);
  EXPECT_GE(find(dump, "call 0x1B6BD1B0CCD7EE98 "), 0) << "RENDER_SCRIPT_CAMS";
  // The crate: 8 m ahead of the player (facing -x from 100, -200), 1 m down, then on the ground.
  const int first = find(log, "[Lumicade] driver: row 2 X = 92.00");
  EXPECT_GE(first, 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 3 Y = -200.00", first), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 4 Z = 29.42", first), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 8 Frozen = ", first), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 3 1 in the list = "), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 4 tg_prop_crate_a = "), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 2 X = 92.30", first + 1), 0) << "X right 3: 0.3 m";
  // Made a mission entity (entity, true, true) and frozen (Freeze When Placed).
  std::string crate;
  for (const std::string& l : dump) {
    const std::string head = "call 0xF7D1A79123E63D77 SET_ENTITY_AS_MISSION_ENTITY count 4 times ";
    if (l.rfind(head, 0) != 0 || l.size() < 4 || l.compare(l.size() - 4, 4, " 1 1") != 0) continue;
    const size_t words = l.find(" words ");
    crate = l.substr(words + 7, l.size() - 4 - words - 7);  // the entity's two words
    break;
  }
  EXPECT_FALSE(crate.empty());
  bool frozen = false;
  for (const std::string& l : dump)
    frozen = frozen || (l.rfind("call 0x294E68AB82610485 FREEZE_ENTITY_POSITION count 3 times ", 0) == 0 &&
                        l.find(" words " + crate + " 1") != std::string::npos);
  EXPECT_TRUE(frozen) << crate;
  EXPECT_GE(find(dump, "call 0x11DF055CA757AF15 PLACE_OBJECT_ON_GROUND_PROPERLY "), 0);
  // The copy rides on the car, solidly.
  EXPECT_GE(find(log, "[Lumicade] Attached tg_prop_crate_a to "), 0);
  EXPECT_GE(find(dump, "call 0x7DDC3C721FC840F9 SET_ENTITY_NO_COLLISION_ENTITY "), 0);
  EXPECT_EQ(count(log, "[Lumicade] nosuchprop isn't a model in this game build"), 1);
  // Controls: the five fixed rows, the group rows, 27 actions, the reset.
  EXPECT_GE(find(log, "[Lumicade] driver: row 6 ---- Camera ---- = "), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 7 Fly Forward = W"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 20 ---- Editing ---- = "), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 34 Object Browser = Tab"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 35 Reset to Defaults = "), 0);
  EXPECT_EQ(count(log, "[Lumicade] Spooner controls back to their defaults"), 1);
  EXPECT_EQ(count(log, "[Lumicade] Deleted 2"), 1);
  int crates = 0;
  for (const std::string& l : dump) crates += l.rfind("entity ", 0) == 0 && l.find(" object model ") != std::string::npos;
  EXPECT_EQ(crates, 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}

// Spooner Mode by its keys in the stand-in game: F6 enters, W flies along
// the view, the browser spawns a crate at the crosshair, X selects and drags
// it, G grounds it, Delete removes it, F6 leaves.
TEST(SpoonerDriver, TheModeFliesSpawnsSelectsDragsGroundsAndDeletesByKeys) {
  e2e::Game g = e2e::makeGame("spoonermode", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  // The camera type the stand-in renders; new things float where they land.
  writeText(data + L"\\settings.ini", "freecam_cam_hash=0xFFE1773D\nspooner_spawn_on_ground=0\n");
  writeText(data + L"\\driver.txt",
            "wait 10\n"
            "key 0x75\n"
            "wait 10\n"
            "hold-key 0x57 60\n"
            "wait 60\n"
            "key 0x09\n"
            "type crate\n"
            "key 0x0D\n"
            "wait-idle\n"
            "wait 5\n"
            "key 0x09\n"
            "wait 5\n"
            "key 0x58\n"
            "wait 5\n"
            "hold-key 0x58 20\n"
            "wait 5\n"
            "key 0x47\n"
            "wait 5\n"
            "key 0x2E\n"
            "wait 5\n"
            "key 0x75\n"
            "wait 5\n");
  const e2e::DriverRun d = e2e::runDriver(g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000", 240000);
  const e2e::Run& r = d.run;
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  const std::vector<std::string> state = e2e::lines(data + L"\\state.ini", false);
  EXPECT_GE(find(log, "[Lumicade] driver: done"), 0);
  // The camera of the rendering type, flown away from where it started and given back.
  int cam = -1;
  for (size_t i = 0; i < dump.size(); ++i)
    if (dump[i].rfind("script-cam ", 0) == 0 && dump[i].find(" type 0xFFE1773D ") != std::string::npos) cam = (int)i;
  ASSERT_GE(cam, 0) << e2e::joined(dump);
  EXPECT_NE(dump[(size_t)cam].find(" destroyed 1 "), std::string::npos) << dump[(size_t)cam];
  // The gameplay camera looks along -x (yaw 90): a second of W took the Spooner's several metres that way.
  const int gameplay = find(dump, "camera at ");
  ASSERT_GE(gameplay, 0);
  const float startX = strtof(dump[(size_t)gameplay].c_str() + 10, nullptr);
  const size_t at = dump[(size_t)cam].find(" at ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(strtof(dump[(size_t)cam].c_str() + at + 4, nullptr), startX - 5.0f) << dump[(size_t)cam];
  EXPECT_GE(find(state, "spooner_active=0"), 0) << e2e::joined(state);
  // The crate: spawned from the browser, selected, dragged, grounded and deleted.
  EXPECT_GE(find(log, "[Lumicade] Deleted tg_prop_crate_a"), 0);
  EXPECT_GE(find(dump, "call 0x11DF055CA757AF15 PLACE_OBJECT_ON_GROUND_PROPERLY "), 0);
  EXPECT_GE(find(dump, "call 0x53E25C7ADC65CCAE SET_ENTITY_COORDS_NO_OFFSET "), 0) << "the drag";
  EXPECT_GE(find(dump, "call 0x2A060376D68F6D60 DISABLE_PLAYER_FIRING "), 0);
  int crates = 0;
  for (const std::string& l : dump) crates += l.rfind("entity ", 0) == 0 && l.find(" object model ") != std::string::npos;
  EXPECT_EQ(crates, 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}

// Spooner Mode across reloads: a reload in the mode, the next copy recovers
// the camera and enters again on the same window forwarder; a reload while
// the window thread is inside the game's procedure (a 5 s message, longer
// than the unload waits) leaves the old copy loaded until the message has
// left, and the copy after it enters and closes the game without a fault.
TEST(SpoonerDriver, ReloadsInTheModeKeepOneForwarderAndOutwaitASlowMessage) {
  e2e::Game g = e2e::makeGame("spoonerreload", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  writeText(data + L"\\settings.ini", "freecam_cam_hash=0xFFE1773D\n");
  writeText(data + L"\\driver.txt",
            "wait 10\n"
            "key 0x75\n"
            "wait 10\n"
            "reload\n"
            "wait-log spooner: recovered the camera\n"
            "key 0x75\n"
            "wait 10\n"
            "slow-reload\n");
  writeText(data + L"\\driver-reloaded.txt",
            "wait-log spooner: recovered the camera\n"
            "key 0x75\n"
            "wait 10\n"
            "close-game\n");
  const e2e::Run r =
      e2e::run(g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000 --slow-message 5000", 240000);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0u);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "[Lumicade] spooner: recovered the camera after an unload in Spooner Mode"), 2);
  EXPECT_EQ(count(log, "spooner: no wheel"), 0) << "every copy reached the window";
  const int inside = find(log, "[Lumicade] driver: the game window is inside the marked message; reloading");
  ASSERT_GE(inside, 0);
  EXPECT_GE(find(log, "[Lumicade] spooner: a window message is still inside the menu after ", inside), 0);
  EXPECT_EQ(count(dump, "window-prop Lumicade.Spooner.WndProcForwarder.1"), 1);
  int cameras = 0;
  for (const std::string& l : dump)
    cameras += l.rfind("script-cam ", 0) == 0 && l.find(" type 0xFFE1773D ") != std::string::npos;
  EXPECT_EQ(cameras, 3) << "each copy entered";
  EXPECT_GE(find(dump, "exit closed"), 0);
  EXPECT_GE(find(dump, "slow-message handled 1"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}

// Spooner Mode by the mouse, through the stand-in's real input: three wheel
// turns (120, 240 and 60) take Flight Speed from 1.00x to 1.95x; a click on
// the crate at the crosshair selects it, a press held 0.4 s drags it, a right
// click lets it go. While the mode captures the mouse the game's window sees
// none of it; with the menu open, a click and a wheel turn reach it.
TEST(SpoonerDriver, TheMouseSelectsDragsAndDeselectsAndTheWheelSetsTheSpeed) {
  e2e::Game g = e2e::makeGame("spoonermouse", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  writeText(data + L"\\settings.ini", "freecam_cam_hash=0xFFE1773D\nspooner_spawn_on_ground=0\n");
  writeText(data + L"\\driver.txt",
            "wait 10\n"
            "key 0x75\n"
            "wait 10\n"
            "key 0x09\n"
            "type crate\n"
            "key 0x0D\n"
            "wait-idle\n"
            "wait 5\n"
            "key 0x09\n"
            "wait 5\n"
            "start-input SpoonerMouse\n"
            "wait 120\n"
            "open\n"
            "go Spooner\n"
            "wait 2\n"
            "rows\n");
  const std::wstring at = L" --mouse-at ";
  const e2e::Run r = e2e::run(g, L"testgame.exe",
                              L"--load-hook --fps 60 --frames 200000 --input-start-event SpoonerMouse --end-after 200" +
                                  at + L"2 640 360 move" + at + L"5 640 360 wheel 120" + at + L"12 640 360 wheel 240" +
                                  at + L"19 640 360 wheel 60" + at + L"30 640 360 ldown" + at + L"33 640 360 lup" +
                                  at + L"45 640 360 ldown" + at + L"70 640 360 lup" + at + L"85 640 360 rdown" + at +
                                  L"88 640 360 rup" + at + L"160 640 360 ldown" + at + L"163 640 360 lup" + at +
                                  L"170 640 360 wheel 120",
                              240000);
  ASSERT_FALSE(r.timedOut);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  EXPECT_EQ(count(log, "spooner: no wheel"), 0);
  EXPECT_GE(find(log, "[Lumicade] driver: row 2 Status = on (F6)"), 0) << "on, nothing selected";
  EXPECT_GE(find(log, "[Lumicade] driver: row 10 Flight Speed = 1.95x"), 0);
  EXPECT_GE(find(dump, "call 0x53E25C7ADC65CCAE SET_ENTITY_COORDS_NO_OFFSET "), 0) << "the drag";
  // The game's window: only what came with the menu open.
  EXPECT_GE(find(dump, "mouse ldown 1 lup 1 rdown 0 rup 0 mdown 0 mup 0 wheel 1 wheel-sum 120"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}
