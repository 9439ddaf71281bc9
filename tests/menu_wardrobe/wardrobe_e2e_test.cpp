// Restore points, the wardrobe's pages, body layers and Stay Undressed in
// the stand-in game through the real loader and hook: a model change keeps
// Jason's look first, the reload's flush writes the file; the game putting
// clothes back while Stay Undressed is on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e.h"
#include "testgame/joaat.h"

using e2e::find;
using tghash::joaat;

namespace {
std::string hex(uint32_t v) {
  char b[12];
  snprintf(b, sizeof b, "%08X", (unsigned)v);
  return b;
}
// The driver's rows of one page, logged by its "rows" action: the lines after
// "driver: rows of KEY" (the n-th time it was logged), up to the next listing.
std::vector<std::string> rowsOf(const std::vector<std::string>& log, const std::string& key, int nth = 1) {
  std::vector<std::string> out;
  int seen = 0;
  bool in = false;
  for (const std::string& line : log) {
    if (line.find("driver: rows of ") != std::string::npos) {
      in = line.find("driver: rows of " + key + ":") != std::string::npos && ++seen == nth;
      continue;
    }
    const size_t at = line.find("driver: row ");
    if (in && at != std::string::npos) {
      const size_t sp = line.find(' ', at + 12);
      out.push_back(line.substr(sp + 1));
    } else if (in && line.find("driver: ") != std::string::npos) {
      in = false;
    }
  }
  return out;
}
bool hasRow(const std::vector<std::string>& rows, const std::string& row) {
  for (const std::string& r : rows)
    if (r == row) return true;
  return false;
}
bool rowStarts(const std::vector<std::string>& rows, const std::string& start) {
  for (const std::string& r : rows)
    if (r.rfind(start, 0) == 0) return true;
  return false;
}
}  // namespace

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
                 "open\ngo Player > Wardrobe > Restore Character (Failsafe)\nwait-value Jason: head, body ok\n"
                 "wait-value none yet\nwait-value Original Outfit, 5 pieces\nrows\n"
                 "go Player > Wardrobe > Restore Character (Failsafe) > Repair Automatically\n"
                 "go Player > Wardrobe > Restore Character (Failsafe) > Restore Jason\nselect\n"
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
// reaches the game after it. The save is asked at frame 600, well inside the
// repair's 8 s also when a loaded machine runs the stand-in at fewer frames.
TEST(WardrobeE2E, ABrokenSaveIsRepairedWhileTheSavesWait) {
  e2e::Game g = e2e::makeGame("wardrobe-broken-save", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  e2e::writeText(data + L"\\driver.txt",
                 "wait-log failsafe: Jason has\nwait-log repairing them now\nwait-log failsafe: Jason restored: \n"
                 "wait-log failsafe: the game's saves go ahead again\nwait-idle\nreload\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story clothing-headless-at 400 "
                        L"--traffic save 600/0 --story end-at-log \"driver: done\"",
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
  EXPECT_GE(find(dump, "save ask 600 op 0"), 0) << e2e::joined(dump);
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
                 "open\ngo Player > Wardrobe > Clothing > Extra Pieces > Story Outfit Pieces\n"
                 "select\ndown\nselect\ndown\nselect\n"
                 "wait-log Jason Story Piece 3 (from a story outfit set) on Jason: key\n"
                 "wait-idle\ngo Player > Wardrobe > Clothing > Extra Pieces > Phone Cases > Branded Phone Case (Leonida)\n"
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
  // The second likewise: given up when its job had begun, else skipped (the
  // in-process tests make the skip certain).
  const std::string second = "[Lumicade] wardrobe: Jason Story Piece 2 (from a story outfit set) on Jason: ";
  EXPECT_EQ(e2e::count(log, second + "given up after ") + e2e::count(log, second + "skipped for a newer pick"), 1)
      << e2e::joined(log);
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

// The story wardrobe's pages walked in the stand-in game: Jason's category
// links, a shirt not owned given, equipped and shown, a women's piece he wears
// listed with Both Genders off, Wardrobe Items Only, a search that matches
// nothing, Wearing Now, and as another model the Clothing page for any ped.
TEST(WardrobeE2E, StoryWardrobePages) {
  e2e::Game g = e2e::makeGame("wardrobe-pages", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  e2e::writeText(data + L"\\driver.txt",
                 "open\ngo Player > Wardrobe\nwait-value Automatic\nrows\n"
                 "go Player > Wardrobe > Clothing\nrows\n"
                 "go Player > Wardrobe > Clothing > Shirts > Test Shirt B (White)\n"
                 "wait-log Jason: Test Shirt B (White)\nwait-idle\n"
                 "go Player > Wardrobe > Clothing > Shirts\nrows\n"
                 "go Player > Wardrobe > Both Genders\n"
                 "go Player > Wardrobe > Clothing > Dresses & Jumpsuits > Test Dress (Women's)\n"
                 "wait-log Jason: Test Dress (Women's)\nwait-idle\n"
                 "go Player > Wardrobe > Both Genders\n"
                 "go Player > Wardrobe > Clothing\nrows\n"
                 "go Player > Wardrobe > Clothing > Dresses & Jumpsuits\nrows\n"
                 "go Player > Wardrobe > Wardrobe Items Only\n"
                 "go Player > Wardrobe > Clothing\nrows\n"
                 "go Player > Wardrobe > Wardrobe Items Only\n"
                 "go Player > Wardrobe > Clothing > Shirts > Search in Shirts\ntype zzz\nkey 13\nwait-rows 2\nrows\n"
                 "go Player > Wardrobe > Wearing Now\nrows\n"
                 "go Driver Custody > Become Model\nwait-log driver: become model ok\nwait-idle\n"
                 "go Player > Wardrobe\nrows\nclose\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story end-at-log \"driver: done\"",
                        150000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  const auto dump = e2e::dump(g);
  ASSERT_LT(find(log, "driver: stopped at line"), 0) << e2e::joined(log);
  ASSERT_GE(find(log, "driver: done"), 0) << e2e::joined(log);
  const std::string body = hex(0x28B9713F), shirtB = hex(joaat("tg_shirts_b"));
  for (const std::string& line : log) {
    if (line.find("driver: row ") != std::string::npos) {
      EXPECT_EQ(line.find(body), std::string::npos) << line;
    }
  }

  const auto root = rowsOf(log, "wardrobe");
  EXPECT_TRUE(hasRow(root, "Items Owned = 6")) << e2e::joined(root);
  const auto clothing = rowsOf(log, "wardrobe_clothing");
  EXPECT_TRUE(hasRow(clothing, "Shirts = 2")) << e2e::joined(clothing);
  EXPECT_TRUE(hasRow(clothing, "Eyewear = 1"));
  EXPECT_FALSE(rowStarts(clothing, "Dresses")) << "a women's piece Jason doesn't wear";
  // Given, equipped and shown.
  EXPECT_GE(find(log, "[Lumicade] Jason: Test Shirt B (White)"), 0);
  EXPECT_TRUE(hasRow(rowsOf(log, "wardrobe_category"), "Test Shirt B (White) = Wearing"));
  // At the end the dress, given too, has taken the shirt's place: both are
  // entries now, the dress equipped and on Jason.
  const std::string dress = hex(joaat("tg_dress_a"));
  EXPECT_GE(find(dump, "hash " + shirtB + " parent"), 0) << e2e::joined(dump);
  const int entry = find(dump, "hash " + dress + " parent");
  ASSERT_GE(entry, 0) << e2e::joined(dump);
  EXPECT_NE(dump[(size_t)entry].find("equipped 1"), std::string::npos) << dump[(size_t)entry];
  const int jason = find(dump, "model 0xFBF1DAE41545B75D pieces");
  ASSERT_GE(jason, 0);
  EXPECT_NE(dump[(size_t)jason].find(dress + ":"), std::string::npos) << dump[(size_t)jason];
  EXPECT_EQ(dump[(size_t)jason].find(shirtB + ":"), std::string::npos) << dump[(size_t)jason];
  // Both Genders off again: the dress he wears is listed, counted and tagged.
  const auto again = rowsOf(log, "wardrobe_clothing", 2);
  EXPECT_TRUE(hasRow(again, "Dresses & Jumpsuits = 1")) << e2e::joined(again);
  EXPECT_TRUE(hasRow(rowsOf(log, "wardrobe_category", 2), "Test Dress (Women's) = Wearing"));
  // Wardrobe Items Only: only categories with entries.
  const auto owned = rowsOf(log, "wardrobe_clothing", 3);
  EXPECT_TRUE(hasRow(owned, "Shirts = 2")) << e2e::joined(owned);
  EXPECT_FALSE(rowStarts(owned, "Eyewear"));
  EXPECT_FALSE(rowStarts(owned, "Watches"));
  // A search that matches nothing.
  const auto searched = rowsOf(log, "wardrobe_category", 3);
  ASSERT_EQ(searched.size(), 2u) << e2e::joined(searched);
  EXPECT_EQ(searched[0].rfind("Search in Shirts", 0), 0u);
  EXPECT_EQ(searched[1].rfind("Clear Search", 0), 0u);
  EXPECT_TRUE(hasRow(rowsOf(log, "wardrobe_wearing"), "Test Dress = Dresses & Jumpsuits"))
      << e2e::joined(rowsOf(log, "wardrobe_wearing"));
  // As another model: the Clothing page for any ped.
  const auto model = rowsOf(log, "wardrobe", 2);
  ASSERT_FALSE(model.empty()) << e2e::joined(log);
  EXPECT_FALSE(rowStarts(model, "Items Owned")) << e2e::joined(model);
  EXPECT_TRUE(rowStarts(model, "Character"));
}

// Body Layers in the stand-in game: Jason's brows (listed twice by the game)
// one row; taken off and kept off across a reload (body_layers.ini read
// again), not on Lucia's body; Put All Back with two keyed layers and one
// without a key. (As another model the Wardrobe has no Body Layers row: the
// page's refusal is shown in-process.)
TEST(WardrobeE2E, BodyLayers) {
  e2e::Game g = e2e::makeGame("wardrobe-layers", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  const std::string brows = "brows layer " + hex(joaat("tg_brows_a")), lashes = "lashes layer " + hex(joaat("tg_lashes_a"));
  const std::string skin = "skintone layer 0B0C00FF";
  e2e::writeText(data + L"\\driver.txt",
                 "open\ngo Player > Wardrobe > Body Layers\nwait-value On\nrows\n"
                 "go Player > Wardrobe > Body Layers > " + brows + "\nwait-log Jason: " + brows + " off\nwait-idle\n"
                 "go Player > Wardrobe > Body Layers > " + lashes + "\nwait-log Jason: " + lashes + " off\nwait-idle\n"
                 "go Player > Wardrobe > Body Layers > " + skin + "\nwait-log wardrobe: body layer " + skin +
                 "\nwait-idle\nclose\nreload\n"
                 "open\ngo Player > Wardrobe > Body Layers\nwait-value Off\nrows\n"
                 "go Player > Wardrobe > Body Layers > Put All Back\nwait-log layers back on\nwait-idle\n"
                 "go Player > Wardrobe > Body Layers\nrows\nclose\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 --story clothing-body-layers 1 "
                        L"--story end-at-log \"driver: done\"",
                        150000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  ASSERT_LT(find(log, "driver: stopped at line"), 0) << e2e::joined(log);
  ASSERT_GE(find(log, "driver: done"), 0) << e2e::joined(log);
  const auto first = rowsOf(log, "wardrobe_layers");
  EXPECT_TRUE(hasRow(first, brows + " = On")) << e2e::joined(first);
  EXPECT_EQ(e2e::count(first, brows), 1) << "worn twice, one row";
  EXPECT_TRUE(hasRow(first, lashes + " = On"));
  EXPECT_TRUE(hasRow(first, skin + " = On"));
  // After the reload: read again from body_layers.ini, kept off on Jason.
  const auto reloaded = rowsOf(log, "wardrobe_layers", 2);
  EXPECT_TRUE(hasRow(reloaded, brows + " = Off")) << e2e::joined(reloaded);
  EXPECT_TRUE(hasRow(reloaded, lashes + " = Off"));
  EXPECT_TRUE(rowStarts(reloaded, "Put All Back"));
  // Two keyed layers go back; the keyless one leaves the list.
  EXPECT_GE(find(log, "[Lumicade] Jason: 2 of 3 layers back on"), 0) << e2e::joined(log);
  const auto after = rowsOf(log, "wardrobe_layers", 3);
  EXPECT_TRUE(hasRow(after, brows + " = On")) << e2e::joined(after);
  EXPECT_FALSE(rowStarts(after, skin)) << "not listed until the game wears it again";
  EXPECT_FALSE(rowStarts(after, "Put All Back"));
}

// Stay Undressed on Jason in the stand-in game: turning it on takes his
// clothes off; once that is done the game dresses him again, and the clothes
// come off again within half a second.
TEST(WardrobeE2E, StayUndressedTakesOffWhatTheGamePutsBack) {
  e2e::Game g = e2e::makeGame("wardrobe-stay-undressed", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  const std::wstring data = g.mods() + L"\\Lumicade";
  e2e::writeText(data + L"\\driver.txt",
                 "open\ngo Player > Wardrobe > Stay Undressed\nwait-log wardrobe: take off everything on Jason: ran\n"
                 "wait-log wardrobe: stay undressed: \nwait-idle\nclose\n");
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --frames 100000 --fps 60 --story inv-wardrobes 1 "
                        L"--story clothing-redress-at-log \"wardrobe: take off everything on Jason: ran\" "
                        L"--story end-at-log \"driver: done\"",
                        120000);
  ASSERT_FALSE(r.timedOut);
  const auto log = e2e::hookLog(g);
  const auto dump = e2e::dump(g);
  ASSERT_LT(find(log, "driver: stopped at line"), 0) << e2e::joined(log);
  ASSERT_GE(find(log, "driver: done"), 0) << e2e::joined(log);
  const int on = find(log, "Stay Undressed on: clothes that come back are taken off again");
  const int stripped = find(log, "[Lumicade] wardrobe: take off everything on Jason: ran; ");
  ASSERT_GE(on, 0) << e2e::joined(log);
  ASSERT_GT(stripped, on) << e2e::joined(log);
  const int again = find(log, "[Lumicade] wardrobe: stay undressed: ", stripped);
  ASSERT_GT(again, stripped) << e2e::joined(log);
  const std::string& line = log[(size_t)again];
  const size_t open = line.find(" back ["), close = line.find("], taken off");
  ASSERT_NE(open, std::string::npos) << line;
  ASSERT_NE(close, std::string::npos) << line;
  const std::string back = line.substr(open, close - open);
  for (const char* category : {"shirts", "pants", "shoes"}) EXPECT_NE(back.find(category), std::string::npos) << line;
  EXPECT_LT(find(log, "wardrobe: stay undressed off"), 0) << "still on";
  // The stand-in's account: dressed again at one frame, undressed again
  // within half a second.
  const int redress = find(dump, "clothing redress at log: frame ");
  ASSERT_GE(redress, 0) << e2e::joined(dump);
  long long at = -1, offAt = -1, ms = -1;
  ASSERT_EQ(sscanf(dump[(size_t)redress].c_str(), "clothing redress at log: frame %lld, off again at frame %lld after %lld ms",
                   &at, &offAt, &ms),
            3)
      << dump[(size_t)redress];
  EXPECT_GT(offAt, at) << dump[(size_t)redress];
  EXPECT_GE(ms, 0) << dump[(size_t)redress];
  EXPECT_LE(ms, 500) << dump[(size_t)redress];
  // At the end Jason wears none of his clothes.
  const int jason = find(dump, "model 0xFBF1DAE41545B75D pieces");
  ASSERT_GE(jason, 0) << e2e::joined(dump);
  for (const char* item : {"tg_shirts_a", "tg_pants_a", "tg_shoes_a", "tg_hats_a"})
    EXPECT_EQ(dump[(size_t)jason].find(hex(joaat(item)) + ":"), std::string::npos) << item << ": " << dump[(size_t)jason];
}
