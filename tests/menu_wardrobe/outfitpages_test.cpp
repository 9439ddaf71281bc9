// Jason's and Lucia's outfit pages: the rows of a fresh file, slot counts and
// Add More Slots, which slots show and how they are valued, ped outfit rows,
// saving and deleting a slot, writes that fail, and the rows whose changes
// are not in this build.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/folders.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "ui/menu.h"
#include "wardrobe/outfits.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
using Labels = std::vector<std::string>;

// save and remove keep the page numbers that addPage hands out, so AFreshFile can check that the
// two "..." rows lead to exactly these pages.
struct OutfitPages : Fixture {
  int32_t save = -1, remove = -1;
  void SetUp() override {
    Fixture::SetUp();
    wardrobe::resetStoryWardrobe();
    wardrobe::clearPedRecords();
    ui::resetPages();
    ui::addPage("Wardrobe", "wardrobe");
    ui::addPage("Outfits", "wardrobe_outfits");
    save = ui::addPage("Save Current As", "wardrobe_outfits_save");
    remove = ui::addPage("Delete an Outfit", "wardrobe_outfits_delete");
    setting("inv-wardrobes", "1");
    // The read-only mark has to go first, or the fresh outfits.ini below couldn't be put in place.
    readOnly(false);
    // Empty text leaves no file at all: AFreshFile reads "(missing)" right after this.
    dataFile(L"outfits.ini", "");
  }
  void TearDown() override {
    readOnly(false);
    // Using a wear row only queues a job, and WhichSlotsShowAndTheirValues leaves two of them
    // waiting. They are run out here, while the wardrobe setting is still on, so none reaches the
    // next test.
    onGameLong([] {
      while (jobs::runNext()) {
      }
    });
    setting("inv-wardrobes", "0");
    // The override outlives a test. Back at 0, the pages are Jason's again; tests that need Lucia
    // set 2.
    wardrobe::characterOverride() = 0;
    ui::resetPages();
    Fixture::TearDown();
  }
  // The result of the call is ignored, so this may also be used while outfits.ini doesn't exist.
  static void readOnly(bool on) {
    SetFileAttributesW((util::dataFolder() + L"outfits.ini").c_str(),
                       on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
  }
};

// Read as binary so two snapshots compare byte for byte. "(missing)" tells an absent file from an
// empty one.
std::string fileText() {
  FILE* f = _wfopen((util::dataFolder() + L"outfits.ini").c_str(), L"rb");
  if (!f) return "(missing)";
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  fclose(f);
  return out;
}
// An absent key and a key with an empty value both give "", so a check against "" accepts either.
std::string fileValue(const char* key) {
  util::Ini ini;
  util::readIni(ini, wardrobe::outfitsIniPath());
  return util::iniGet(ini, key, "");
}

// The menu is a snapshot: rows added or removed by a later change show up only in a menu built
// again, which is why the tests rebuild after using a row.
ui::Menu built(void (*builder)(ui::Menu&)) {
  ui::Menu m;
  worldtest::onGame([&] { builder(m); });
  return m;
}
Labels labels(const ui::Menu& m) {
  Labels out;
  for (const ui::Row& r : m.rows) out.push_back(r.label);
  return out;
}
// The pointer goes into m.rows and is good only until that menu is rebuilt or goes out of scope.
// The first row with the label wins.
ui::Row* row(ui::Menu& m, const std::string& label) {
  for (ui::Row& r : m.rows)
    if (r.label == label) return &r;
  return nullptr;
}
// "(no row)" keeps a missing row apart from a row whose value is empty; the slot count cases
// expect it once Add More Slots is gone.
std::string value(ui::Menu& m, const std::string& label) {
  const ui::Row* r = row(m, label);
  if (!r) return "(no row)";
  std::string v;
  worldtest::onGame([&] { v = ui::Row::valueText(*r); });
  return v;
}
// ASSERT_NE needs a void function and leaves just this one: the calling test is marked failed but
// goes on.
void use(ui::Menu& m, const std::string& label) {
  ui::Row* r = row(m, label);
  ASSERT_NE(r, nullptr) << label;
  worldtest::onGame([&] { r->action(); });
}
// Slots count from 1, so n = 15 gives the numbers 1 to 15.
Labels slotLabels(const char* format, int n) {
  Labels out;
  for (int i = 1; i <= n; ++i) out.push_back(util::format(format, i));
  return out;
}
// The left list is taken by value, so appending to it leaves the caller's list alone.
Labels operator+(Labels a, const Labels& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(OutfitPages, AFreshFile) {
  ui::Menu outfits = built(wardrobe::buildOutfitsPage);
  EXPECT_EQ(labels(outfits), (Labels{"Original Outfit", "No Saved Outfits", "Save Current As...", "Delete an Outfit...",
                                     "Add More Slots"}));
  // Saved outfits first, then slots: none of 15. The 15 comes without any count in the file.
  EXPECT_EQ(value(outfits, "No Saved Outfits"), "0 / 15");
  EXPECT_EQ(value(outfits, "Add More Slots"), "15");
  EXPECT_EQ(row(outfits, "Save Current As...")->targetPage, save);
  EXPECT_EQ(row(outfits, "Delete an Outfit...")->targetPage, remove);
  ui::Menu saving = built(wardrobe::buildSaveOutfitPage);
  EXPECT_EQ(labels(saving), slotLabels("Save Current As Outfit %d", 15) + Labels{"Add More Slots"});
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(value(saving, util::format("Save Current As Outfit %d", n)), "empty");
  ui::Menu deleting = built(wardrobe::buildDeleteOutfitPage);
  EXPECT_EQ(labels(deleting), Labels{"Outfits"});
  EXPECT_EQ(value(deleting, "Outfits"), "0");
  EXPECT_EQ(fileText(), "(missing)") << "building writes nothing";
  // The original outfit isn't kept yet.
  use(outfits, "Original Outfit");
  EXPECT_TRUE(worldtest::hasNotice("No original outfit saved yet"));
  // Without a wardrobe the pages are still built, under the status row.
  setting("inv-wardrobes", "0");
  setting("inv-no-wardrobe", "1");
  ui::Menu unread = built(wardrobe::buildOutfitsPage);
  setting("inv-no-wardrobe", "0");
  ASSERT_FALSE(unread.rows.empty());
  EXPECT_EQ(unread.rows[0].label, "Wardrobe");
  // The status row and the same five rows as in the fresh file above.
  EXPECT_EQ(unread.rows.size(), 6u);
}

TEST_F(OutfitPages, SlotCountsAndMoreSlots) {
  struct Case {
    const char* count;
    int slots;
    const char* more;  // the Add More Slots value, null for no row
  };
  // A count is held between 15 and 200: 3 is raised to 15, 500 is cut to 200, 40 and 198 stay. The
  // row to add more goes away only at 200. The 198 case has to stay last, because the steps after
  // the loop use the file it leaves.
  const Case cases[] = {{"3", 15, "15"}, {"40", 40, "40"}, {"500", 200, nullptr}, {"198", 198, "198"}};
  for (const Case& c : cases) {
    dataFile(L"outfits.ini", std::string("count.jason=") + c.count + "\ncount.lucia=20\n");
    ui::Menu saving = built(wardrobe::buildSaveOutfitPage);
    const Labels want = slotLabels("Save Current As Outfit %d", c.slots) + (c.more ? Labels{"Add More Slots"} : Labels{});
    EXPECT_EQ(labels(saving), want) << c.count;
    EXPECT_EQ(value(saving, "Add More Slots"), c.more ? c.more : "(no row)") << c.count;
  }
  // 198 and one add: 200, and the row is gone.
  ui::Menu saving = built(wardrobe::buildSaveOutfitPage);
  // One add is worth 5 slots, as the step from 15 to 20 further down shows. From 198 that would be
  // 203, so the limit makes it 200.
  use(saving, "Add More Slots");
  EXPECT_EQ(fileValue("count.jason"), "200");
  // The file is written again for Jason's count, and Lucia's line must come through unchanged.
  EXPECT_EQ(fileValue("count.lucia"), "20");
  EXPECT_TRUE(worldtest::hasNotice("200 outfit slots"));
  // value takes a menu it can change, so a fresh one can't be passed directly; assigning it to
  // saving first gives it a named menu.
  EXPECT_EQ(value(saving = built(wardrobe::buildSaveOutfitPage), "Add More Slots"), "(no row)");
  // A fresh file: 15, then 20; Lucia's count is her own.
  dataFile(L"outfits.ini", "");
  // 2 picks Lucia: the count written next goes under her key.
  wardrobe::characterOverride() = 2;
  ui::Menu outfits = built(wardrobe::buildOutfitsPage);
  use(outfits, "Add More Slots");
  EXPECT_EQ(fileValue("count.lucia"), "20");
  EXPECT_EQ(fileValue("count.jason"), "");
  outfits = built(wardrobe::buildOutfitsPage);
  EXPECT_EQ(value(outfits, "Add More Slots"), "20");
  EXPECT_EQ(value(outfits, "No Saved Outfits"), "0 / 20");
}

TEST_F(OutfitPages, WhichSlotsShowAndTheirValues) {
  // In jason_1 the first "=" ends the key and the second belongs to the value, whose entry starts
  // with "=". Slots 3 and 5 are left empty to make gaps.
  dataFile(L"outfits.ini",
           "jason_1==0A0B0C0D:01020304\n"
           "jason_2=look:1,=0A0B0C0D:01020304\n"
           "jason_4=look:2,0A0B0C0D\n"
           "jason_6=live:0A0B0C0D\n"
           "jason_40=0A0B0C0D\n"  // beyond the 15 shown
           "lucia_3=0A0B0C0D\n"
           "jason_original=look:0\n");
  ui::Menu outfits = built(wardrobe::buildOutfitsPage);
  // Rows keep their slot numbers: after 2 comes 4, not 3. Slot 40 is in the file but past the
  // count, so it has no row.
  EXPECT_EQ(labels(outfits), (Labels{"Original Outfit", "Wear Outfit 1", "Wear Outfit 2", "Wear Outfit 4",
                                     "Wear Outfit 6", "Save Current As...", "Delete an Outfit...", "Add More Slots"}));
  const std::pair<const char*, const char*> values[] = {
      {"Wear Outfit 1", "saved 1:1"}, {"Wear Outfit 2", "saved 1:1"}, {"Wear Outfit 4", "saved"},
      {"Wear Outfit 6", "saved"}};
  // "saved 1:1" goes to outfits with an entry that starts with "=", also when it follows a look as
  // in slot 2. Slots 4 and 6 have none and say "saved".
  for (const auto& [label, v] : values) EXPECT_EQ(value(outfits, label), v) << label;
  ui::Menu saving = built(wardrobe::buildSaveOutfitPage);
  EXPECT_EQ(value(saving, "Save Current As Outfit 1"), "saved 1:1");
  EXPECT_EQ(value(saving, "Save Current As Outfit 3"), "empty") << "Lucia's slot 3";
  EXPECT_EQ(value(saving, "Save Current As Outfit 4"), "saved");
  ui::Menu deleting = built(wardrobe::buildDeleteOutfitPage);
  EXPECT_EQ(labels(deleting), (Labels{"Delete Outfit 1", "Delete Outfit 2", "Delete Outfit 4", "Delete Outfit 6"}));
  // Lucia's pages show her keys; her wardrobe isn't read while she isn't here.
  wardrobe::characterOverride() = 2;
  deleting = built(wardrobe::buildDeleteOutfitPage);
  EXPECT_EQ(labels(deleting), (Labels{"Wardrobe", "Delete Outfit 3"}));
  // The rows' actions: a change queued for each pick, the slot emptied.
  const size_t queued = jobs::queued();
  // These rows come from the menu built for Jason. Only the queued jobs are counted here, they
  // aren't run. Original Outfit queues one this time because jason_original is in the file; in
  // AFreshFile it gave a notice instead.
  use(outfits, "Wear Outfit 1");
  use(outfits, "Original Outfit");
  EXPECT_EQ(jobs::queued(), queued + 2);
  // deleting was last built with the override on Lucia, so this row empties lucia_3.
  use(deleting, "Delete Outfit 3");
  EXPECT_EQ(fileText().find("lucia_3=0A0B0C0D"), std::string::npos) << fileText();
  EXPECT_NE(fileText().find("jason_1==0A0B0C0D:01020304"), std::string::npos) << "the others stay";
  EXPECT_TRUE(worldtest::hasNotice("Outfit 3 deleted"));
}

TEST_F(OutfitPages, PedOutfitRows) {
  dataFile(L"outfits.ini",
           "slot.1=0x0000000000001111|look:2\n"
           "slot.2=0x0000000000001111|\n"              // nothing in it
           "slot.3=|look:1\n"                          // no model
           "slot.4=0x0000000000001111|-0A0B0C0D,?0B0B0B0B\n"  // only taken-off and unsaved entries
           "slot.5=0x0000000000001111|=0A0B0C0D:01020304\n"
           "slot.16=0x0000000000001111|look:1\n"       // beyond the 15 ped slots
           "model.0x0000000000001111_2=look:3\n");     // an older key: moved to the first free slot, 6
  // Slots 1 and 5 have something to wear. Slots 2, 3 and 4 get no row but still count as taken, so
  // the older key lands in 6 and makes the third row.
  ui::Menu outfits = built(wardrobe::buildOutfitsPage);
  std::vector<const ui::Row*> ped;
  // Labels start with a name for the model, so rows are found by the part after it. The pointers
  // go into outfits.rows, so outfits must not be rebuilt before the checks below are done.
  for (const ui::Row& r : outfits.rows)
    if (r.label.find(": Outfit ") != std::string::npos) ped.push_back(&r);
  // Stops here on another count, since the loop reads slots[i] and that holds three texts.
  ASSERT_EQ(ped.size(), 3u) << ::testing::PrintToString(labels(outfits));
  const char* const slots[] = {": Outfit 1", ": Outfit 5", ": Outfit 6"};
  for (size_t i = 0; i < ped.size(); ++i) {
    EXPECT_NE(ped[i]->label.find(slots[i]), std::string::npos) << ped[i]->label;
    EXPECT_EQ(ped[i]->availability, 1) << "experimental";
    EXPECT_NE(ped[i]->help.find(", in this outfit."), std::string::npos) << ped[i]->help;
  }
  // The second row is slot 5, the one with an "=" entry.
  EXPECT_NE(ped[1]->help.find("saved 1:1"), std::string::npos) << ped[1]->help;
  // Building the page was enough to rewrite the file: the look moved under slot.6 and the old key
  // is gone.
  EXPECT_EQ(fileValue("slot.6"), "0x0000000000001111|look:3");
  EXPECT_EQ(fileValue("model.0x0000000000001111_2"), "");
}

TEST_F(OutfitPages, SavingAndDeleting) {
  ui::Menu saving = built(wardrobe::buildSaveOutfitPage);
  use(saving, "Save Current As Outfit 3");
  // The text depends on what Jason wears in the fixture, so it is read back and compared with the
  // log line instead of being spelled out.
  const std::string text = fileValue("jason_3");
  EXPECT_NE(text, "");
  EXPECT_EQ(logCount("wardrobe: Jason saved as outfit 3: " + text), 1);
  EXPECT_TRUE(worldtest::hasNotice("Saved outfit 3"));
  saving = built(wardrobe::buildSaveOutfitPage);
  EXPECT_NE(value(saving, "Save Current As Outfit 3"), "empty");
  // A ped slot emptied.
  dataFile(L"outfits.ini", "slot.2=0x0000000000001111|look:2\nslot.3=0x0000000000001111|look:1\n");
  worldtest::onGame([] { wardrobe::deletePedOutfit(2); });
  EXPECT_EQ(fileValue("slot.2"), "");
  // Deleting slot 2 doesn't move slot 3 down.
  EXPECT_EQ(fileValue("slot.3"), "0x0000000000001111|look:1");
  EXPECT_TRUE(worldtest::hasNotice("Outfit 2 deleted"));
  // Without the wardrobe nothing is saved.
  setting("inv-wardrobes", "0");
  setting("inv-no-wardrobe", "1");
  const std::string before = fileText();
  worldtest::onGame([] { wardrobe::saveStoryOutfit("jason_4", 4); });
  setting("inv-no-wardrobe", "0");
  EXPECT_TRUE(worldtest::hasNotice("Wardrobe unavailable"));
  EXPECT_EQ(fileText(), before);
}

// outfits.ini read-only and held open (Wine lets a move replace a read-only
// file): every write says it failed, and the file stays as it was.
TEST_F(OutfitPages, AWriteThatFails) {
  // Content for the cases to change: a ped slot to delete and a count to raise. A write that got
  // through would show in the comparison at the end.
  dataFile(L"outfits.ini", "slot.2=0x0000000000001111|look:2\ncount.jason=20\n");
  const std::string before = fileText();
  readOnly(true);
  // Sharing for reading only: while this handle is open, nobody can open the file for writing or
  // replace it.
  HANDLE held = CreateFileW(wardrobe::outfitsIniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  // If this stops the test, TearDown still takes the read-only mark off.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  struct Case {
    const char* what;
    void (*act)();
  };
  const Case cases[] = {
      {"save", [] { wardrobe::saveStoryOutfit("jason_1", 1); }},
      {"delete a ped slot", [] { wardrobe::deletePedOutfit(2); }},
      {"more slots", [] { wardrobe::addOutfitSlots("jason"); }},
  };
  std::vector<int> failed;
  for (const Case& c : cases) {
    // The log adds up over the cases, so each one is measured as a difference. This count hides
    // the file text of the same name outside the loop.
    const int before = logCount("wardrobe: outfits.ini couldn't be written");
    worldtest::onGame(c.act);
    failed.push_back(logCount("wardrobe: outfits.ini couldn't be written") - before);
  }
  CloseHandle(held);
  readOnly(false);
  for (size_t i = 0; i < failed.size(); ++i) EXPECT_EQ(failed[i], 1) << cases[i].what;
  // The only notice: the same text again is not shown twice.
  EXPECT_EQ(worldtest::notices(), std::vector<std::string>{"Couldn't write outfits.ini"});
  EXPECT_EQ(fileText(), before);
  EXPECT_EQ(logCount("saved as outfit"), 0);
}
}  // namespace

// Row keys are the English text: a favorite or binding made in English finds
// its row in another language, and one made there finds it in English.
TEST_F(OutfitPages, RowKeysAreTheEnglishTextInEveryLanguage) {
  // One filled slot is enough for the wear and delete pages to have a row 1; the save page lists
  // empty slots as well.
  dataFile(L"outfits.ini", "jason_1==0A0B0C0D:01020304\n");
  struct Case {
    void (*builder)(ui::Menu&);
    const char* english;
    const char* format;  // the translated form of the row's text
  } cases[] = {{wardrobe::buildOutfitsPage, "Wear Outfit 1", "Outfit %d tragen"},
               {wardrobe::buildSaveOutfitPage, "Save Current As Outfit 1", "Als Outfit %d speichern"},
               {wardrobe::buildDeleteOutfitPage, "Delete Outfit 1", "Outfit %d l\xC3\xB6schen"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    std::string englishForm = c.english;
    // Turns "Wear Outfit 1" back into "Wear Outfit %d", the text the translation is looked up by.
    // It replaces one character, so the number in a case must have a single digit.
    englishForm.replace(englishForm.size() - 1, 1, "%d");
    // Set before building, since labels get their language when the page is built. It also clears
    // the German table left by the case before.
    i18n::setTable("en-US", {});
    ui::Menu english = built(c.builder);
    const ui::Row* made = row(english, c.english);
    ASSERT_NE(made, nullptr);
    const std::string key = made->key;  // what a favorite or binding keeps
    EXPECT_EQ(key, c.english);
    i18n::setTable("de-DE", {{i18n::textKey(englishForm), c.format}});
    ui::Menu german = built(c.builder);
    // The label expected in German, for the first case "Outfit 1 tragen".
    const std::string shown = util::format(c.format, 1);
    const ui::Row* there = row(german, shown);
    ASSERT_NE(there, nullptr) << shown;
    EXPECT_EQ(there->key, key) << "the same key in German";
  }
  // The last case leaves the German table in place, and other tests look rows up by their English
  // labels.
  i18n::setTable("en-US", {});
}
