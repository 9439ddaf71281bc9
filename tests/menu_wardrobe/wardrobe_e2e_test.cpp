// A restore point kept before a body change, in the stand-in game through the
// real loader and hook: the driver's Become Model row changes the model, the
// failsafe keeps Jason's look first, and the reload's flush writes the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e.h"
#include "testgame/joaat.h"

using e2e::find;

TEST(WardrobeE2E, AModelChangeKeepsJasonsRestorePointFirst) {
  e2e::Game g = e2e::makeGame("wardrobe-restore-point", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  e2e::writeText(data + L"\\driver.txt",
                 "open\ngo Driver Custody > Become Model\nwait-log failsafe: Jason's restore point saved\n"
                 "wait-idle\nreload\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story end-at-log \"driver: done\"",
                        120000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  const int saved = find(log, "[Lumicade] failsafe: Jason's restore point saved: ");
  const int became = find(log, "[Lumicade] driver: become model ok");
  ASSERT_GE(saved, 0) << e2e::joined(log);
  EXPECT_GT(became, saved) << "the point is kept before the model changes";
  EXPECT_NE(log[(size_t)saved].find("(head, body ok), kept as the first good point"), std::string::npos)
      << log[(size_t)saved];

  const auto file = e2e::lines(data + L"\\restore_point.ini", false);
  ASSERT_GE(file.size(), 8u) << e2e::joined(log);
  EXPECT_EQ(file[0].rfind("# Lumicade: restore points for Jason and Lucia", 0), 0u);
  const int latest = find(file, "jason_latest=FBF1DAE41545B75D|");
  ASSERT_GE(latest, 0) << e2e::joined(file);
  const std::string& line = file[(size_t)latest];
  EXPECT_NE(line.find("|a model change|"), std::string::npos) << line;
  EXPECT_NE(line.find("|=" ), std::string::npos) << "the pieces: " << line;
  EXPECT_EQ(line.find("||="), std::string::npos) << "the wardrobe's worn items: " << line;
  EXPECT_GE(find(file, "jason_golden=@latest"), 0);
  EXPECT_GE(find(file, "lucia_latest="), 0);
  EXPECT_GE(find(file, "repair_auto=1"), 0);
  EXPECT_GE(find(file, "hold_saves_model=1"), 0);
}

// The Restore Character page in the stand-in game: its values, Repair
// Automatically written at once, and Restore Jason pressed twice making one
// job.
TEST(WardrobeE2E, RestoreCharacterPage) {
  e2e::Game g = e2e::makeGame("wardrobe-restore-page", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  std::string layers;
  for (int i = 0; i < 4; ++i) {
    char token[32];
    snprintf(token, sizeof token, ",=%08X:EA24B45E", 0x60 + i);  // eyes, a body layer
    layers += token;
  }
  e2e::writeText(data + L"\\outfits.ini", "lucia_original=look:2,=00000050:378AD10C" + layers + "\n");
  e2e::writeText(data + L"\\driver.txt",
                 "open\ngo Restore Character (Failsafe)\nwait-value Jason: head, body ok\nwait-value none yet\n"
                 "wait-value Original Outfit, 5 pieces\nrows\n"
                 "go Restore Character (Failsafe) > Repair Automatically\n"
                 "go Restore Character (Failsafe) > Restore Jason\ngo Restore Character (Failsafe) > Restore Jason\n"
                 "wait-log failsafe: Jason restored: \nwait-idle\nreload\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story end-at-log \"driver: done\"",
                        120000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  EXPECT_LT(find(log, "driver: stopped at line"), 0) << e2e::joined(log);
  EXPECT_GE(find(log, "driver: done"), 0) << e2e::joined(log);
  EXPECT_EQ(e2e::count(log, "[Lumicade] failsafe: restoring Jason from "), 1) << "the second press only toasts";
  const auto file = e2e::lines(data + L"\\restore_point.ini", false);
  EXPECT_GE(find(file, "repair_auto=0"), 0) << e2e::joined(file);
}

// A broken save: from frame 400 Jason has no head. The watch finds it, the
// game's save asked meanwhile waits, the repair rebuilds him, and the save
// reaches the game after it.
TEST(WardrobeE2E, ABrokenSaveIsRepairedWhileTheSavesWait) {
  e2e::Game g = e2e::makeGame("wardrobe-broken-save", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  e2e::writeText(data + L"\\driver.txt",
                 "wait-log failsafe: Jason has\nwait-log repairing them now\nwait-log failsafe: Jason restored: \n"
                 "wait-log failsafe: the game's saves go ahead again\nwait-idle\nreload\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story clothing-headless-at 400 "
                        L"--traffic save 900/0 --story end-at-log \"driver: done\"",
                        150000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  const auto dump = e2e::dump(g);
  EXPECT_LT(find(log, "driver: stopped at line"), 0) << e2e::joined(log);
  const int found = find(log, "[Lumicade] failsafe: Jason has no head: repaired in 8 s unless it comes back");
  const int held = find(log, "[Lumicade] failsafe: the game's saves wait while the lead you play has no head or body");
  const int repair = find(log, "[Lumicade] failsafe: Jason has had no head for ");
  const int queued = find(log, "saves: the save the game asked for (op 0) is queued");
  const int restored = find(log, "[Lumicade] failsafe: Jason restored: head, body ok");
  ASSERT_GE(found, 0) << e2e::joined(log);
  EXPECT_GT(held, 0);
  EXPECT_GT(repair, found);
  EXPECT_GE(find(log, "repairing them now (Repair Automatically)"), 0);
  EXPECT_GT(restored, repair) << e2e::joined(log);
  EXPECT_GT(queued, restored) << "the save waited for the repair";
  EXPECT_GE(find(dump, "save ask 900 op 0"), 0) << e2e::joined(dump);
  EXPECT_GE(find(dump, "save run "), 0) << e2e::joined(dump);
}

// Extra Pieces for Jason in the stand-in game: three pieces of a group picked
// quickly (their files take two seconds) put only the last on, the middle one
// skipped; then a phone case, given first, goes on his phone.
TEST(WardrobeE2E, ExtraPiecesAndAPhoneCase) {
  e2e::Game g = e2e::makeGame("wardrobe-extra-pieces", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  e2e::writeText(data + L"\\driver.txt",
                 "open\ngo Extra Pieces > Story Outfit Pieces\nselect\ndown\nselect\ndown\nselect\n"
                 "wait-log skipped for a newer pick\nwait-log Jason Story Piece 3 (from a story outfit set) on Jason: key\n"
                 "wait-idle\ngo Extra Pieces > Phone Cases > Branded Phone Case (Leonida)\n"
                 "wait-log on Jason's phone: equip\nwait-idle\nreload\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story clothing-files-frames 120 "
                        L"--story clothing-extra 04FE4273:44E21C90:hats:1 --story clothing-extra C45976D6:44E21C90:hats:1 "
                        L"--story clothing-extra D1E511ED:44E21C90:hats:1 --story inv-phone-case 0x3122AF83 "
                        L"--story end-at-log \"driver: done\"",
                        120000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  const auto dump = e2e::dump(g);
  EXPECT_LT(find(log, "driver: stopped at line"), 0) << e2e::joined(log);
  EXPECT_GE(find(log, "driver: done"), 0) << e2e::joined(log);
  // The first gives up while it loads (or, when its job hadn't started yet, is skipped).
  const std::string first = "[Lumicade] wardrobe: Jason Story Piece 1 (from a story outfit set) on Jason: ";
  EXPECT_EQ(e2e::count(log, first + "given up after ") + e2e::count(log, first + "skipped for a newer pick"), 1)
      << e2e::joined(log);
  EXPECT_EQ(e2e::count(log, "[Lumicade] wardrobe: Jason Story Piece 2 (from a story outfit set) on Jason: skipped for a "
                            "newer pick"), 1);
  EXPECT_GE(find(log, "[Lumicade] wardrobe: Jason Story Piece 3 (from a story outfit set) on Jason: key "), 0);
  EXPECT_GE(find(log, "[Lumicade] wardrobe: phone case 3122AF83 for Jason: given, in the inventory"), 0);
  EXPECT_GE(find(log, "[Lumicade] wardrobe: phone case 3122AF83 on Jason's phone: equip -> 1"), 0);
  EXPECT_GE(find(log, "Jason's phone: Branded Phone Case (Leonida)"), 0) << "the notice";
  EXPECT_GE(find(dump, "inventory 7 phone-case 3122AF83 equipped 1"), 0) << e2e::joined(dump);
}

// NPC Inspector > Clothing on a spawned ped: its Wearing Now page keeps up
// with it, so a piece the game puts on shows without leaving the page.
TEST(WardrobeE2E, WearingNowGainsAPieceTheGamePutsOn) {
  e2e::Game g = e2e::makeGame("wardrobe-wearing-now", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  e2e::writeText(data + L"\\driver.txt",
                 "open\ngo Spawner > Ped Spawner > Spawn by Model Name...\ntype tglateped00\nselect\n"
                 "wait-log Spawned tglateped00\ngo NPC Inspector > Clothing > Wearing Now\nwait-rows 7\nrows\n"
                 "wait-rows 8\nrows\nclose\n");
  char item[16];
  snprintf(item, sizeof item, "%08X", (unsigned)tghash::joaat("tg_shades_a"));
  const std::string put = std::string(item) + ":driver: rows of wardrobe_live_wearing";
  const std::wstring args = L"--load-hook --frames 100000 --fps 60 --story clothing-put-on-at-log \"" +
                            std::wstring(put.begin(), put.end()) + L"\" --story end-at-log \"driver: done\"";
  e2e::Run r = e2e::run(g, L"testgame.exe", args, 150000);
  ASSERT_FALSE(r.timedOut) << put;
  const auto log = e2e::hookLog(g);
  EXPECT_LT(find(log, "driver: stopped at line"), 0) << e2e::joined(log);
  const int first = find(log, "[Lumicade] driver: rows of wardrobe_live_wearing: 7");
  const int second = find(log, "[Lumicade] driver: rows of wardrobe_live_wearing: 8");
  ASSERT_GE(first, 0) << e2e::joined(log);
  ASSERT_GT(second, first) << e2e::joined(log);
  int before = -1, after = -1;
  for (int i = first; i < (int)log.size(); ++i)
    if (log[(size_t)i].find("Test Shades = Own") != std::string::npos) (i < second ? before : after) = i;
  EXPECT_LT(before, 0) << "not on before the game put it on";
  EXPECT_GT(after, second) << e2e::joined(log);
  EXPECT_GE(find(log, "[Lumicade] driver: row 2 Wearing = 5"), 0) << e2e::joined(log);
  // The game put it on one ped: the one the page shows.
  const std::string worn = " " + std::string(item) + ":";
  int dressed = 0;
  for (const std::string& line : e2e::dump(g)) dressed += line.rfind("clothing ped ", 0) == 0 && line.find(worn) != std::string::npos;
  EXPECT_EQ(dressed, 1);
}
