// Saved weapons: reading weapons_saved.ini, the move of the older settings
// entries, writing, saving the gun with its name, Delete's confirmation, the
// pages' slot rows and putting a saved weapon back on.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "services/favorites.h"
#include "services/keybinds.h"
#include "services/settings.h"
#include "testgame/inventory.h"
#include "ui/keycapture.h"
#include "ui/menu.h"
#include "ui/textentry.h"
#include "wcat_fixture.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace {
using namespace tgguns;
using wcatfx::onGame;
using wcatfx::set;

// Native hash given to game::invokeNative when the full page test has to put the Duke in the
// player's hand.
constexpr uint64_t kSetCurrent = 0xAB6883F352096D4Dull;

std::wstring savedFile() { return util::dataFolder() + L"weapons_saved.ini"; }
// Opens in binary mode so line ends arrive untranslated and the comparisons with "\n" are exact. A
// file that can't be opened reads as "(missing)", which makes a failed comparison easy to
// recognise.
std::string readText(const std::wstring& path) {
  std::string text;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "(missing)";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}
// ASSERT_TRUE returns from this helper only, so after a failed write the calling test still runs
// on.
void writeText(const std::wstring& path, const std::string& text) { ASSERT_TRUE(util::writeFileNow(path, text)); }
// Some tests put a folder where the file belongs, so both kinds are removed. The call that doesn't
// fit what is there fails without effect, and the folder has to be empty to go.
void removeSaved() {
  RemoveDirectoryW(savedFile().c_str());
  DeleteFileW(savedFile().c_str());
}

// A setup of the Duke with one barrel, in its text form.
std::string dukeText() {
  // The tests put "slot.N=Name|" in front of this text to make a complete entry of the saved file.
  wmods::Setup s;
  s.weapon = kDuke;
  s.base = kDukeBase;
  s.pairs = {{kBarrelSlot, kHeavyBarrel}};
  return wmods::setupText(s);
}

struct WmodsSaved : wcatfx::Fixture {
  // Both ini files are removed before each test, because an older settings entry or a saved file
  // left by another test would change what loadSaved finds.
  void SetUp() override {
    wcatfx::Fixture::SetUp();
    CreateDirectoryW(util::dataFolder().c_str(), nullptr);
    removeSaved();
    DeleteFileW(settings::iniPath().c_str());
    wmods::resetSavedForTests();
    onGame([] { weapons::registerPages(); });
  }
  void TearDown() override {
    // Waiting writes go out before the deletes; a late one could otherwise put a file back for the
    // next test.
    util::flushWrites();
    removeSaved();
    DeleteFileW(settings::iniPath().c_str());
    wmods::resetSavedForTests();
    wcatfx::Fixture::TearDown();
  }
  // Clears the list in memory before reading, so a test can load as often as it likes and sees
  // only what the files hold now.
  static void load() {
    wmods::resetSavedForTests();
    onGame([] { wmods::loadSaved(); });
  }
  // Lists the used slots as "number=name", counted from 1 as in the file: index 2 named Three
  // gives "3=Three". A slot is used when its setup has a weapon, whatever its name says.
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (size_t i = 0; i < wmods::kSavedSlots; ++i)
      if (wmods::savedWeapons()[i].setup.weapon) out.push_back(std::to_string(i + 1) + "=" + wmods::savedWeapons()[i].name);
    return out;
  }
  static std::string value(const ui::Row& r) {
    std::string v;
    onGame([&] { v = ui::Row::valueText(r); });
    return v;
  }
};
}  // namespace

TEST_F(WmodsSaved, TheFileIsReadWithItsCountAndSlotRules) {
  const std::string d = dukeText();
  // The count is held between 10 and 200: 3 becomes 10, 999 becomes 200, 57 stays, and a file
  // without the entry gets 10. A used slot past the count raises it to the next full ten, so slot
  // 73 gives 80.
  struct Case {
    std::string text;
    int count;
    std::vector<std::string> slots;
  } cases[] = {
      {"count=3\nslot.1=A|" + d + "\n", 10, {"1=A"}},
      {"count=57\n", 57, {}},
      {"count=999\n", 200, {}},
      {"slot.1=A|" + d + "\n", 10, {"1=A"}},
      {"count=10\nslot.73=Far|" + d + "\n", 80, {"73=Far"}},
      {"count=10\nslot.5=First|" + d + "\nslot.5=Second|" + d + "\n", 10, {"5=Second"}},
      {"slot.0=Zero|" + d + "\nslot.201=Over|" + d + "\nslot.2=" + d + "\nslot.3= |" + d +
           "\nslot.4=NoWeapon|junk\nslot.6=Six|" + d + "\n",
       10,
       {"6=Six"}},
      {"# a comment\ncount=20\nslot.200=Last|" + d + "\n", 200, {"200=Last"}},
  };
  // Dropped without stopping the read are slots 0 and 201, an entry with no name, one with a blank
  // name and one whose setup doesn't parse; slot 6 after them still loads. Of two entries for slot
  // 5 the later one stays.
  for (const Case& c : cases) {
    writeText(savedFile(), c.text);
    load();
    EXPECT_EQ(wmods::savedSlotCount(), c.count) << c.text;
    EXPECT_EQ(names(), c.slots) << c.text;
  }
  // The entry holds the parsed setup.
  writeText(savedFile(), "slot.1=A|" + d + "\n");
  load();
  // The names alone wouldn't show a setup that was cut short, so the base part and the single
  // barrel pair are compared too.
  EXPECT_EQ(wmods::savedWeapons()[0].setup.base, kDukeBase);
  ASSERT_EQ(wmods::savedWeapons()[0].setup.pairs.size(), 1u);
  EXPECT_EQ(wmods::savedWeapons()[0].setup.pairs[0].second, kHeavyBarrel);
}

TEST_F(WmodsSaved, WritingKeepsTheHeaderCountAndUsedSlots) {
  // Slot 12 lies within the count of 20, so the count must come back unchanged.
  writeText(savedFile(), "count=20\nslot.3=Three|" + dukeText() + "\nslot.12=Twelve|" + dukeText() + "\n");
  load();
  onGame([] { ASSERT_TRUE(wmods::writeSaved()); });
  // The whole file is compared: header, count, then the used slots in rising order. Empty slots
  // get no line at all.
  EXPECT_EQ(readText(savedFile()),
            "# Lumicade saved weapons (Weapons > Customize Weapons > Saved Weapons): slot.N = "
            "name|WEAPON:BASE PART:slot=part,...\n"
            "# (hex; an empty slot =0). count = how many slots the page shows (10-200).\n"
            "count=20\nslot.3=Three|" +
                dukeText() + "\nslot.12=Twelve|" + dukeText() + "\n");
  // The file's name taken by a folder: the notice, the list keeps the change.
  removeSaved();
  // A folder under the file's name makes the write fail without touching access rights.
  ASSERT_TRUE(CreateDirectoryW(savedFile().c_str(), nullptr));
  // Index 4 is slot 5. The entry is changed directly in memory, so only writeSaved could bring it
  // to disk.
  wmods::savedWeapons()[4].name = "Kept";
  wmods::savedWeapons()[4].setup.weapon = kDuke;
  bool ok = true;
  onGame([&] { ok = wmods::writeSaved(); });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(wcatfx::hasNotice("Couldn't save weapons_saved.ini"));
  // A failed write doesn't roll the list back.
  EXPECT_EQ(wmods::savedWeapons()[4].name, "Kept");
}

TEST_F(WmodsSaved, OlderSettingsEntriesMoveOnceAndLeaveOnlyAfterTheWrite) {
  // Entries a and b can be moved: a has one pair without a colon, b has no pairs at all. Entry c
  // has weapon 0 and d lacks the third field, so neither gets a slot. The lines around them must
  // survive the rewrite.
  const std::string settingsText =
      "menu_key=115\n"
      "wsetup.a=63701876|Old Duke|907F4F9E:CCE50E65,junk,2C3AF0A6:DF6298F6\n"
      "wsetup.b=5875B5DC|Old Klose|\n"
      "wsetup.c=0|No Weapon|907F4F9E:CCE50E65\n"
      "wsetup.d=63701876|Two Fields\n"
      "theme=dark\n";
  // With a saved file present nothing moves and the old entries stay. When the write fails, the
  // weapons are in the list but the old entries stay as well, so they aren't lost with the
  // session. After a good move no "wsetup." entry is left, not even c and d, which were never
  // given a slot.
  struct Case {
    const char* what;
    bool filePresent, folderInTheWay;
    std::vector<std::string> slots;
    bool keysLeft;
  } cases[] = {
      {"moved", false, false, {"1=Old Duke", "2=Old Klose"}, false},
      {"the file present", true, false, {}, true},
      {"the write failed", false, true, {"1=Old Duke", "2=Old Klose"}, true},
  };
  for (const Case& c : cases) {
    // Also clears away the folder or file the case before left behind.
    removeSaved();
    writeText(settings::iniPath(), settingsText);
    if (c.filePresent) writeText(savedFile(), "count=10\n");
    if (c.folderInTheWay) {
      ASSERT_TRUE(CreateDirectoryW(savedFile().c_str(), nullptr));
    }
    load();
    // The settings are read from disk below, so their waiting write has to be finished first.
    util::flushWrites();
    EXPECT_EQ(names(), c.slots) << c.what;
    EXPECT_EQ(wmods::savedSlotCount(), 10) << c.what;
    const std::string after = readText(settings::iniPath());
    EXPECT_EQ(after.find("wsetup.") != std::string::npos, c.keysLeft) << c.what << ": " << after;
    EXPECT_NE(after.find("menu_key=115\n"), std::string::npos) << c.what;
    EXPECT_NE(after.find("theme=dark\n"), std::string::npos) << c.what;
  }
  // What moved: the pairs with ":" only, no base part, and the file holds them.
  removeSaved();
  // The last case ended with a failed write, so the good move is run once more to look at its
  // result.
  writeText(settings::iniPath(), settingsText);
  load();
  util::flushWrites();
  const wmods::Setup& s = wmods::savedWeapons()[0].setup;
  EXPECT_EQ(s.weapon, kDuke);
  // The old form has no field for a base part; it becomes 0 here and 00000000 in the new file.
  EXPECT_EQ(s.base, 0u);
  EXPECT_EQ(s.pairs, (std::vector<std::pair<uint32_t, uint32_t>>{{kBarrelSlot, kHeavyBarrel}, {kGripSlot, kModernGrip}}));
  EXPECT_NE(readText(savedFile()).find("slot.1=Old Duke|63701876:00000000:907F4F9E=CCE50E65,2C3AF0A6=DF6298F6\n"),
            std::string::npos);
  // rfind with position 0 tests the start of the text. The seeded settings had no header, so
  // finding it there shows that the file was written anew.
  EXPECT_EQ(readText(settings::iniPath()).rfind("# Lumicade settings (written by the menu;", 0), 0u);
}

TEST_F(WmodsSaved, DeleteNeedsASecondPressOnTheSameSlotWithinThreeSeconds) {
  writeText(savedFile(), "slot.1=One|" + dukeText() + "\nslot.2=Two|" + dukeText() + "\n");
  load();
  // The time is handed to pressDelete in seconds, so no test has to wait. The last field is the
  // expected return: whether this press emptied the slot.
  struct Press {
    size_t slot;
    double at;
    bool emptied;
  };
  // From 10.0 to 12.5 is in time, 14.0 is too late and counts as a new first press, which 15.0
  // then confirms. A press on another slot replaces the waiting one: in 0, 1, 0 the last press
  // comes 2 s after the first on its slot and still only asks.
  struct Case {
    const char* what;
    std::vector<Press> presses;
    std::vector<std::string> left;
  } cases[] = {
      {"twice within 3 s", {{0, 10.0, false}, {0, 12.5, true}}, {"2=Two"}},
      {"again after 4 s", {{0, 10.0, false}, {0, 14.0, false}}, {"1=One", "2=Two"}},
      {"asked again after 4 s, then confirmed", {{0, 10.0, false}, {0, 14.0, false}, {0, 15.0, true}}, {"2=Two"}},
      {"on another slot", {{0, 10.0, false}, {1, 11.0, false}}, {"1=One", "2=Two"}},
      {"another slot's press keeps only its own", {{0, 10.0, false}, {1, 11.0, false}, {0, 12.0, false}},
       {"1=One", "2=Two"}},
      {"another slot, then that one again", {{0, 10.0, false}, {1, 11.0, false}, {1, 12.0, true}}, {"1=One"}},
  };
  for (const Case& c : cases) {
    writeText(savedFile(), "slot.1=One|" + dukeText() + "\nslot.2=Two|" + dukeText() + "\n");
    load();
    // Without this, a notice from the case before could satisfy the checks below.
    ui::clearNotices();
    for (const Press& p : c.presses) {
      bool emptied = false;
      onGame([&] { emptied = wmods::pressDelete(p.slot, p.at); });
      EXPECT_EQ(emptied, p.emptied) << c.what << " at " << p.at;
    }
    EXPECT_EQ(names(), c.left) << c.what;
    EXPECT_TRUE(wcatfx::hasNotice("Press Delete again to confirm")) << c.what;
    const std::string file = readText(savedFile());
    for (const char* slot : {"1=One", "2=Two"}) {
      // The expected list decides both checks: a kept slot has its line in the file and no
      // "Deleted" notice, an emptied one the reverse.
      const bool kept = std::find(c.left.begin(), c.left.end(), slot) != c.left.end();
      EXPECT_EQ(file.find(std::string("slot.") + slot + "|") != std::string::npos, kept) << c.what << " " << slot;
      // Adding 2 to the pointer skips the "1=", so "1=One" gives the name One.
      EXPECT_EQ(wcatfx::hasNotice(std::string("Deleted \"") + (slot + 2) + "\""), !kept) << c.what << " " << slot;
    }
  }
}

TEST_F(WmodsSaved, SavingUsesTheNameCleanedOrTheDisplayName) {
  set("inv-guns", "1");
  load();
  // An empty or blank name falls back to the gun's display name. A bar, a line feed and a carriage
  // return each become a space, since the bar ends the name and a line end would end the entry.
  // Blanks at both ends are cut.
  struct Case {
    size_t slot;
    const char* typed;
    const char* saved;
  } cases[] = {
      {0, "", "Duke 1922"},
      {1, "   ", "Duke 1922"},
      {2, "a|b\nc\rd", "a b c d"},
      {3, "  Mine  ", "Mine"},
  };
  for (const Case& c : cases) onGame([&] { wmods::saveWeapon(c.slot, kDuke, c.typed); });
  // Read once after all four saves, so it also shows that a later save keeps the earlier slots.
  const std::string text = readText(savedFile());
  // The gun as it is now, captured separately, is what each saved line must contain.
  wmods::Setup captured;
  onGame([&] { ASSERT_TRUE(wmods::captureSetup(wcatfx::me(), kDuke, captured)); });
  for (const Case& c : cases) {
    EXPECT_EQ(wmods::savedWeapons()[c.slot].name, c.saved);
    const std::string line = "slot." + std::to_string(c.slot + 1) + "=" + c.saved + "|" + wmods::setupText(captured) + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  EXPECT_TRUE(wcatfx::hasNotice("Saved \"Mine\" in slot 4: " + wmods::countsText(captured)));

  // A gun not owned: nothing changes.
  onGame([&] { wmods::saveWeapon(5, 0x298D4E30, "Nope"); });
  // Weapon 0 means the slot is still empty.
  EXPECT_EQ(wmods::savedWeapons()[5].setup.weapon, 0u);
  EXPECT_TRUE(wcatfx::hasNotice("Own the weapon first (as Jason or Lucia): there's nothing on it to save"));
}

TEST_F(WmodsSaved, TheSavedRowsAndTheFullPageNotices) {
  // Ten weapons fill all ten slots, so no slot is free.
  std::string text = "count=10\n";
  for (int i = 1; i <= 10; ++i) text += "slot." + std::to_string(i) + "=Gun " + std::to_string(i) + "|" + dukeText() + "\n";
  writeText(savedFile(), text);
  load();
  const int32_t savedPage = wmods::pages().saved;
  onGame([&] { ui::buildPage(savedPage); });
  const ui::Menu& m = ui::page(savedPage);
  // Two rows come first, then the ten weapons at 2 to 11, then Free Slots and Add More Slots: 2 +
  // 10 + 2 = 14.
  ASSERT_EQ(m.rows.size(), 14u);
  EXPECT_EQ(m.rows[2].label, "1. Gun 1");
  ASSERT_TRUE(m.rows[2].thing);
  EXPECT_EQ(m.rows[2].thing->kind, "weapon_setup");
  EXPECT_EQ(m.rows[2].thing->key, "1. Gun 1");
  EXPECT_EQ(m.rows[2].rightLabel, "Open");
  EXPECT_EQ(m.rows[12].label, "Free Slots");
  EXPECT_EQ(value(m.rows[12]), "0 / 10");
  EXPECT_EQ(m.rows[13].label, "Add More Slots");
  EXPECT_EQ(m.rows[13].help, "10 more weapon slots (10 now, up to 200).");

  set("player-weapon", "63701876");
  // The Duke goes in hand first, so that the full page is what stops the save.
  onGame([] { game::invokeNative(kSetCurrent, wcatfx::me(), kDuke, 1, 0, 0, 0, 0); });
  onGame([] { wmods::saveInHandFirstFree(); });
  EXPECT_TRUE(wcatfx::hasNotice("Every slot is used: Add More Slots, or Save Weapon in Hand As... over one"));
  onGame([] { wmods::saveSelectedWeapon(); });
  EXPECT_TRUE(wcatfx::hasNotice("Every slot is used: Add More Slots on Saved Weapons"));

  // Favorites of the kind: the slot and its name, or (made before) a used
  // slot counted from 1.
  struct Fav {
    const char* id;
    bool added;
  } favs[] = {{"1. Gun 1", true}, {"10. Gun 10", true}, {"1. Gun 2", false}, {"Gun 1", false},
              {"1", true},        {"10", true},         {"11", false},       {"0", false},
              {"201", false},     {"x", false},         {"", false}};
  // An id with a name must match both slot and name: "1. Gun 2" names slot 1 but the wrong gun. A
  // bare number needs a used slot, so 10 works while 11 and 0 don't.
  for (const Fav& f : favs) {
    // A new page for each id, so the row count belongs to this call alone.
    ui::Menu page;
    bool added = false;
    onGame([&] { added = wmods::savedFavoriteRow(page, f.id); });
    EXPECT_EQ(added, f.added) << f.id;
    EXPECT_EQ(page.rows.size(), f.added ? 1u : 0u) << f.id;
  }
  // The favorite goes with its weapon: another saved later in the freed slot
  // is not it.
  const std::string key = m.rows[2].thing->key;
  // Slot 1 is used again, but as Other, so the key "1. Gun 1" must find nothing.
  writeText(savedFile(), "count=10\nslot.1=Other|" + dukeText() + "\n");
  load();
  ui::Menu later;
  bool added = true;
  onGame([&] { added = wmods::savedFavoriteRow(later, key); });
  EXPECT_FALSE(added) << key;
}

TEST_F(WmodsSaved, PutItOnGivesTheGunFirstAndFitsItsParts) {
  writeText(savedFile(), "slot.1=Heavy|" + dukeText() + "\n");
  load();
  bool carrying = true;
  onGame([&] { carrying = weapons::isCarrying(wcatfx::me(), kDuke); });
  EXPECT_FALSE(carrying);
  onGame([] { wmods::queuePutOn(0); });
  onGame([] { wmods::queuePutOn(7); });  // an empty slot queues nothing
  // One job after two calls shows that the empty slot added none.
  EXPECT_EQ(jobs::queued(), 1u);
  // The gun is given and fitted only when the queued job runs.
  wcatfx::runJobs();
  onGame([&] { carrying = weapons::isCarrying(wcatfx::me(), kDuke); });
  EXPECT_TRUE(carrying);
  // The given copy is read, and its setup tried: the stand-in offers no
  // slots on a copy given bare, so the game takes neither change.
  wmods::WeaponState state;
  onGame([&] { ASSERT_TRUE(wmods::readWeapon(wcatfx::me(), kDuke, state, nullptr)); });
  EXPECT_EQ(wcatfx::logLines("wmods: fit CCE50E65 on 63701876"), 1);
  // The two are the base part and the one barrel pair of dukeText.
  EXPECT_TRUE(wcatfx::hasNotice("Heavy: 0 set, 2 the game didn't take"));
}

namespace {
// A binding on a row of the Saved Weapon page of the slot.
const keybinds::Binding& bindSaved(size_t slot, const std::string& rowKey, int key) {
  // One page serves all the slots, so the slot has to be chosen before the page is built.
  wmods::openSlot() = (int)slot;
  const int32_t p = wmods::pages().savedWeapon;
  // The order matters: findRow needs the built page, and the key can be captured only after a row
  // has been picked for it.
  onGame([&] {
    ui::buildPage(p);
    keybinds::onRowPicked(p, ui::findRow(p, rowKey));
    keybinds::onCaptured(key);
  });
  ui::resetCapture();
  return keybinds::list().back();
}
// Only the gone flag is passed on; the page and row that findRow reports are ignored.
bool goneBinding(const keybinds::Binding& b) {
  bool gone = false;
  onGame([&] {
    int32_t p = -1, r = -1;
    keybinds::findRow(b, &p, &r, &gone);
  });
  return gone;
}
}  // namespace

// A rename keeps a saved weapon's bindings and favorites; a delete leaves them
// gone, and the weapon saved next in its slot under the name offered is not
// theirs.
TEST_F(WmodsSaved, BindingsAndFavoritesFollowARenameAndEndWithADelete) {
  // Bindings and favorites are shared state that the fixture doesn't reset, so this test empties
  // them at its start and end.
  keybinds::resetKeybinds();
  favorites::things().clear();
  set("inv-guns", "1");
  writeText(savedFile(), "slot.1=Heavy|" + dukeText() + "\n");
  load();
  bindSaved(0, "Put It On", 74);
  onGame([] { favorites::toggleThing(ui::Thing{"weapon_setup", "1. Heavy"}, "1. Heavy"); });
  const int32_t one = wmods::pages().savedWeapon;
  wmods::openSlot() = 0;
  onGame([&] {
    ui::buildPage(one);
    ui::Row::activate(ui::page(one).rows[(size_t)ui::findRow(one, "Rename...")]);
  });
  ASSERT_TRUE(ui::textEntry().typing);
  // The handler is copied before the typing is ended, then called with the new name as if it had
  // been entered.
  const auto enter = ui::textEntry().onEnter;
  ui::endTyping();
  onGame([&] { enter("Light"); });
  ASSERT_EQ(wmods::savedWeapons()[0].name, "Light");
  EXPECT_EQ(keybinds::rowText(keybinds::list()[0]), "1. Light > Put It On");
  EXPECT_FALSE(goneBinding(keybinds::list()[0]));
  // findThing gives the index, here the first favorite, and -1 when there is none.
  EXPECT_EQ(favorites::findThing("weapon_setup", "1. Light"), 0);

  // Deleted, and the gun saved again in its slot with its own name.
  onGame([] { wmods::saveWeapon(0, kDuke, ""); });
  ASSERT_EQ(wmods::savedWeapons()[0].name, "Duke 1922");
  // Saving over a used slot ends its bindings just as a delete does, though the slot never became
  // empty.
  EXPECT_TRUE(goneBinding(keybinds::list()[0])) << "Light was saved over by another";
  bindSaved(0, "Delete", 75);
  onGame([] { favorites::toggleThing(ui::Thing{"weapon_setup", "1. Duke 1922"}, "1. Duke 1922"); });
  // The presses are one second apart, so the second one deletes.
  onGame([] {
    wmods::pressDelete(0, 10.0);
    wmods::pressDelete(0, 11.0);
  });
  ASSERT_EQ(wmods::savedWeapons()[0].setup.weapon, 0u);
  onGame([] { wmods::saveWeapon(0, kDuke, ""); });
  ASSERT_EQ(wmods::savedWeapons()[0].name, "Duke 1922");
  // The new weapon has the same slot and name as the deleted one, so matching on the text "1. Duke
  // 1922" alone would wrongly bring the binding back.
  EXPECT_TRUE(goneBinding(keybinds::list()[1]));
  EXPECT_EQ(favorites::findThing("weapon_setup", "1. Duke 1922"), -1) << "the new one is no favorite";
  // Fired twice, because a single Delete press would only ask and prove nothing.
  onGame([&] { keybinds::fire(keybinds::list()[1]); });
  onGame([&] { keybinds::fire(keybinds::list()[1]); });
  EXPECT_EQ(wmods::savedWeapons()[0].setup.weapon, kDuke) << "never deleted by the binding";
  keybinds::resetKeybinds();
  favorites::things().clear();
}

// The saved weapons' rows and Save Weapon in Hand As...'s keep their English
// keys in another language.
TEST_F(WmodsSaved, RowKeysAreEnglishInEveryLanguage) {
  // The destructor puts English back even when an ASSERT leaves the test early.
  struct Restore {
    ~Restore() { i18n::setTable("en-US", {}); }
  } restore;
  // Slot 1 stays empty and slot 2 is used, so both translated formats appear.
  writeText(savedFile(), "slot.2=Heavy|" + dukeText() + "\n");
  load();
  // The second format also swaps the dot for a bracket, which makes a key taken from the
  // translated label show up.
  i18n::setTable("de-DE", {{i18n::textKey("%d. (empty)"), "%d. (leer)"}, {i18n::textKey("%d. %s"), "%d) %s"}});
  const int32_t saveAs = wmods::pages().saveAs, saved = wmods::pages().saved;
  onGame([&] {
    ui::buildPage(saveAs);
    ui::buildPage(saved);
  });
  const ui::Menu& as = ui::page(saveAs);
  ASSERT_GE(as.rows.size(), 2u);
  EXPECT_EQ(as.rows[0].label, "1. (leer)");
  EXPECT_EQ(as.rows[0].key, "1. (empty)");
  EXPECT_EQ(as.rows[1].label, "2) Heavy");
  EXPECT_EQ(as.rows[1].key, "2. Heavy");
  const ui::Row* listed = nullptr;
  // Finds the weapon's row by its thing rather than by a fixed index; the null check below must
  // come before its use.
  for (const ui::Row& r : ui::page(saved).rows)
    if (r.thing) listed = &r;
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->label, "2) Heavy");
  EXPECT_EQ(listed->key, "2. Heavy");
}
