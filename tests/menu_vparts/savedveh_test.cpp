// Saved Vehicles on the stand-in's kit cars: the vehicle read into a record
// and saved under a typed name, spawned back with its parts, put on a car of
// the same model, the pages' rows over an edited file, and the writes that
// fail.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/clock.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/notices.h"
#include "core/text.h"
#include "services/favorites.h"
#include "services/keybinds.h"
#include "testgame/vkits.h"
#include "testgame/world.h"
#include "testgame/world_vehicles.h"
#include "ui/keycapture.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "vehicles/modshop.h"
#include "vehicles/presets.h"
#include "vehicles/savedveh.h"
#include "vehicles/vehiclemods.h"
#include "vehicles/vehicles.h"
#include "menu_fixture.h"
#include "vparts_fixture.h"

namespace {
using vehfx::onGame;
using vpfx::joaat;
using L = std::vector<std::string>;

std::wstring savedPath() { return util::dataFolder() + L"vehicles_saved.ini"; }

// Binary mode keeps each \n as one byte, so the file holds exactly the given text. A failed ASSERT
// leaves this helper but not the test that called it.
void writeSaved(const std::string& text) {
  FILE* f = _wfopen(savedPath().c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// A file that can't be opened reads as an empty string, so a caller can't tell it from an empty
// file.
std::string readSaved() {
  std::string out;
  FILE* f = _wfopen(savedPath().c_str(), L"rb");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

// Copies a data file from the source folder into the data folder, replacing one already there
// (FALSE). The path is put together as UTF-8 and widened for the Windows call.
void shipFile(const wchar_t* name) {
  const std::wstring to = util::dataFolder() + name;
  const std::string from = std::string(LUMICADE_DATA_SOURCE) + "/" + util::toUtf8(name);
  ASSERT_TRUE(CopyFileW(util::toWide(from).c_str(), to.c_str(), FALSE));
}

// Gives a test an empty saved vehicles file, fresh module state and unbuilt pages, and clears the
// same things afterwards. The base fixture is set up first and torn down last, because the steps
// between rely on it.
struct Saved : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    shipFile(L"vehicle_parts.txt");
    shipFile(L"vehicle_model_parts.txt");
    // One test puts a directory at the file's path, and DeleteFileW can't remove a directory, so
    // both calls are made. Whichever doesn't apply fails without effect.
    RemoveDirectoryW(savedPath().c_str());
    DeleteFileW(savedPath().c_str());
    modshop::resetForTests();
    savedveh::resetForTests();
    vehicles::forgetAppliedPresets();
    ui::resetPages();
  }
  void TearDown() override {
    // The log lines are printed just for a failed test, to show what the code did on the way.
    if (HasFailure())
      for (const std::string& l : vehfx::logSince())
        if (l.find("[Lumicade]") != std::string::npos) printf("%s\n", l.c_str());
    // A test may end with the name entry still open, and the next one expects typing to be off.
    ui::stopTyping();
    RemoveDirectoryW(savedPath().c_str());
    DeleteFileW(savedPath().c_str());
    modshop::resetForTests();
    savedveh::resetForTests();
    ui::resetPages();
    vpfx::Fixture::TearDown();
  }
  // Lets time pass without waiting: modshop::tick runs once with a time that many seconds ahead of
  // the clock. Tests call it after a part change and before they read the result.
  void after(double seconds) {
    onGame([&] { modshop::tick(util::now() + seconds); });
  }
  // Returns the part in the slot, where 0 means an empty slot. The start value -2 is neither that
  // nor a part hash, so a call that didn't run can't pass as an empty slot.
  int64_t fitted(const game::Entity& car, const char* slot) {
    int64_t part = -2;
    onGame([&] { part = modshop::fittedPart(car, joaat(slot)); });
    return part;
  }
  // Builds the page on the game side and then lists its labels. Tests also call it just for the
  // build, before they use row() or bind to a row.
  L labels(int32_t page) {
    onGame([&] { ui::buildPage(page); });
    L out;
    for (const ui::Row& r : ui::page(page).rows) out.push_back(r.label);
    return out;
  }
  // Looks through the rows as last built, so labels() has to run first. The pointer goes into the
  // page's own rows and holds until they are rebuilt; a label that isn't there gives null.
  const ui::Row* row(int32_t page, const std::string& label) {
    for (const ui::Row& r : ui::page(page).rows)
      if (r.label == label) return &r;
    return nullptr;
  }
};

// Returns the value of one slot key. An empty value gives "", a missing key "(none)", so a deleted
// slot can be told from one that was not written. The search starts at a line break, so a key on
// the very first line isn't found; the written file opens with comment lines.
std::string slotLine(const std::string& file, int n) {
  const std::string key = "slot." + std::to_string(n) + "=";
  const size_t at = file.find("\n" + key);
  if (at == std::string::npos) return "(none)";
  const size_t from = at + 1 + key.size();
  return file.substr(from, file.find('\n', from) - from);
}

TEST_F(Saved, TheCurrentVehicleIsSavedUnderTheTypedNameWithTheGamesListAndItsParts) {
  const game::Entity car = vpfx::kitCar();
  onGame([&] { modshop::setPart(car, joaat("tg_slot_spoiler"), joaat("tg_spoiler_carbon_wing"), false); });
  after(0.5);
  // Slot 0 leaves the choice of slot to the code. The call opens the name entry with a proposed
  // name; the test closes it and later calls nameTyped itself, in place of the player's typing.
  onGame([] { savedveh::saveCurrent(0); });
  ASSERT_TRUE(ui::textEntryView().typing);
  EXPECT_EQ(ui::textEntryView().prompt, "Name it:");
  EXPECT_EQ(ui::textEntryView().text, "0x0000000000002222");
  ui::stopTyping();
  savedveh::SavedVehicle record;
  std::string note;
  onGame([&] { savedveh::readVehicle(car, record, note); });
  EXPECT_TRUE(note.empty());
  EXPECT_EQ(record.kit, joaat("tg_kit_standin"));
  EXPECT_EQ(record.dirt, -1);
  ASSERT_EQ(record.slots.size(), 6u);  // the game's list: empty slots too
  EXPECT_EQ(record.slots[0].part, joaat("tg_spoiler_carbon_wing"));
  EXPECT_EQ(record.slots[1].part, 0u);
  EXPECT_EQ(record.parts.size(), 3u);
  EXPECT_EQ(vehfx::logLines(util::format("saved vehicles: 0x0000000000002222 (0x0000000000002222): kit %08X, preset "
                                         "00000000, 6 slots (the game's list), 3 parts, dirt -1.00",
                                         joaat("tg_kit_standin"))),
            2);  // Save Current Vehicle's reading and this one
  // The notice shows the typed name trimmed but with its bar. In the file the bar is a blank,
  // which makes three blanks in a row: "My   Car".
  onGame([&] { savedveh::nameTyped(1, note, record, "  My | Car "); });
  EXPECT_TRUE(vehfx::hasNotice("Saved My | Car in slot 1: 3 parts, 1:1"));
  const std::string file = readSaved();
  // A search from position 0 that must also return 0 pins the text to the very start of the file.
  EXPECT_EQ(file.rfind("# Lumicade saved vehicles (Vehicle > Saved Vehicles): slot.N = "
                       "name|model|key|kit|preset|dirt|slot:part,...|part,...\n"
                       "# Hashes in hex. An empty slot is slot:0. count = how many slots the page shows (10 to 200).\n"
                       "slot.1=My   Car|",
                       0),
            0u)
      << file;
  // There was no file before this save, and the default count is written out with it.
  EXPECT_NE(file.find("\ncount=10\n"), std::string::npos) << file;
  EXPECT_EQ(savedveh::usedText(), "1 / 10");
  // A blank name keeps the proposed one; the next free slot is 2.
  onGame([&] { savedveh::nameTyped(2, note, record, "   "); });
  // The blank text was not taken as a name: the slot holds the proposed name passed in note.
  EXPECT_EQ(savedveh::loadSlot(2).name, "0x0000000000002222");
  EXPECT_EQ(savedveh::usedText(), "2 / 10");
}

// The nitrous Unlimited Nitrous fits for the ride comes off when the player
// leaves: a save never keeps it. Nitrous fitted by hand is the car's own.
TEST_F(Saved, TheRidesNitrousIsNotSavedNitrousFittedByHandIs) {
  const game::Entity car = vpfx::kitCar();
  // Reads the car afresh and looks in both places where nitrous could be kept: the loose parts and
  // the nitrous slot. An empty nitrous slot in the list doesn't count, hence the test of sp.part.
  auto nitrousSaved = [&] {
    savedveh::SavedVehicle record;
    std::string note;
    onGame([&] { savedveh::readVehicle(car, record, note); });
    bool in = false;
    for (uint32_t p : record.parts) in = in || p == vehiclemods::kBasicNitrous;
    for (const auto& sp : record.slots) in = in || (sp.slot == vehiclemods::kNitrousSlot && sp.part);
    return in;
  };
  EXPECT_FALSE(nitrousSaved());
  vehiclemods::settings().unlimitedNitrous = true;
  onGame([] { vehiclemods::holdNitrous(100.0); });
  // Without this check the next expectation would also pass on a car that has no nitrous at all.
  ASSERT_TRUE(vehiclemods::nitrousHold().fitted);
  EXPECT_FALSE(nitrousSaved());
  onGame([] { vehiclemods::toggleNitrous(); });  // off by hand
  onGame([] { vehiclemods::toggleNitrous(); });  // on by hand: the car's own now
  // Nitrous is on the car again, but the hold no longer claims it. That flag, and not the part
  // itself, decides whether a save keeps it.
  ASSERT_FALSE(vehiclemods::nitrousHold().fitted);
  EXPECT_TRUE(nitrousSaved());
  // The settings outlive the test, so the switch goes back off, and one more hold call with a
  // later time runs under it.
  vehiclemods::settings().unlimitedNitrous = false;
  onGame([] { vehiclemods::holdNitrous(101.0); });
}

TEST_F(Saved, OnFootOrFullNothingIsSaved) {
  onGame([] { savedveh::saveCurrent(0); });
  EXPECT_TRUE(vehfx::hasNotice("Get in the vehicle you want to save first"));
  // A count of 5 is raised to 10, so ten used slots are needed to fill the page.
  std::string text = "count=5\n";
  for (int n = 1; n <= 10; ++n) text += "slot." + std::to_string(n) + "=Car|emerus|1\n";
  writeSaved(text);
  vpfx::kitCar();
  onGame([] { savedveh::saveCurrent(0); });
  EXPECT_TRUE(vehfx::hasNotice("All 10 slots are full: replace one, delete one, or Add More Slots"));
  // The refusal has to come before the name entry opens, or the player would type a name for
  // nothing.
  EXPECT_FALSE(ui::textEntryView().typing);
}

TEST_F(Saved, ASavedSlotSpawnsWithItsPartsThePresetOnceAndTheEditedDirt) {
  const uint64_t emerus = vehfx::nameKey("emerus");
  // The line has two slots with parts, the engine slot emptied with 0, a dirt edited to 0.50 and
  // the off-road wheels as a loose part without a slot.
  writeSaved(util::format("slot.1=Track Car|emerus|%016llX|%08X|%08X|0.50|%08X:%08X,%08X:%08X,%08X:0|%08X\n",
                          (unsigned long long)emerus, joaat("tg_kit_emerus"), joaat("tg_preset_race"),
                          joaat("tg_slot_spoiler"), joaat("tg_spoiler_carbon_wing"), joaat("tg_slot_bumper_front"),
                          joaat("tg_bumper_sport"), joaat("tg_slot_engine"), joaat("tg_wheels_offroad")));
  // The counter runs on across calls, so the checks compare with its value from before the spawn.
  const int presetsBefore = vkits::stats().presetCalls;
  // Spawning is queued as a job, so the jobs must run and half a second must pass before the car's
  // parts are read.
  onGame([] { savedveh::spawnSlot(1); });
  vehfx::runJobs();
  after(0.5);
  const game::Entity made = vehicles::lastSpawned();
  ASSERT_TRUE(vehfx::exists(made));
  EXPECT_EQ(fitted(made, "tg_slot_spoiler"), joaat("tg_spoiler_carbon_wing"));
  EXPECT_EQ(fitted(made, "tg_slot_bumper_front"), joaat("tg_bumper_sport"));
  // The saved 0 is an instruction to empty the slot: the engine must be gone even if the kit or
  // the preset fitted one.
  EXPECT_EQ(fitted(made, "tg_slot_engine"), 0);
  // The one preset call belongs to the spawn. The step that puts the parts back logs preset
  // 00000000, so it didn't apply the preset a second time.
  EXPECT_EQ(vkits::stats().presetCalls - presetsBefore, 1);
  EXPECT_FLOAT_EQ(worldvehicles::state({made.a, made.b}).dirt, 0.5f);
  // The loose part was saved without a slot, yet it must end up in the wheels slot.
  EXPECT_EQ(fitted(made, "tg_slot_wheels"), joaat("tg_wheels_offroad"));
  EXPECT_EQ(vehfx::logLines(util::format("saved vehicles: Track Car back: preset 00000000 (kit was %08X, saved %08X), "
                                         "3 slots, 1 loose parts added",
                                         joaat("tg_kit_emerus"), joaat("tg_kit_emerus"))),
            1);
  EXPECT_TRUE(vehfx::hasNotice("Track Car: 3 of 3 parts on"));
  onGame([] { savedveh::spawnSlot(2); });
  EXPECT_TRUE(vehfx::hasNotice("Slot 2 is empty"));
}

TEST_F(Saved, PuttingOnTakesThePresetFromTheKitListWhenTheKitDiffersAndAddsNoPartTwice) {
  const game::Entity buffalo = vpfx::spawn("buffalo");
  vehfx::seat(vehfx::me(), buffalo);
  savedveh::SavedVehicle r;
  r.name = "Borrowed";
  r.model = "emerus";
  // The record names emerus but carries buffalo's key. The key decides whether the models match,
  // so the record is let onto this car.
  r.modelKey = vehfx::nameKey("buffalo");
  // The record has no preset of its own and its kit isn't the car's, so the preset is looked up in
  // that kit's list.
  r.kit = joaat("tg_kit_emerus");  // emerus' kit lists 526BC3A0 first
  r.slots = {{joaat("tg_slot_spoiler"), joaat("tg_spoiler_race_wing")}};
  // Fitted already, the slot's own part, and one loose part.
  r.parts = {joaat("tg_engine_1"), joaat("tg_spoiler_race_wing"), joaat("tg_wheels_sport")};
  const int presetsBefore = vkits::stats().presetCalls, addsBefore = vkits::stats().addCalls;
  ASSERT_TRUE(savedveh::writeSlot(3, r));
  onGame([] { savedveh::putOnCurrentVehicle(3); });
  vehfx::runJobs();
  after(0.5);
  EXPECT_EQ(vkits::stats().presetCalls - presetsBefore, 1);
  // Of the three loose parts one is added: the engine is already fitted, the race wing arrives
  // through its slot, and the sport wheels remain.
  EXPECT_EQ(vkits::stats().addCalls - addsBefore, 1);
  EXPECT_EQ(fitted(buffalo, "tg_slot_spoiler"), joaat("tg_spoiler_race_wing"));
  EXPECT_EQ(vehfx::logLines(util::format("saved vehicles: Borrowed back: preset 526BC3A0 (kit was %08X, saved %08X), "
                                         "1 slots, 1 loose parts added",
                                         joaat("tg_kit_buffalo"), joaat("tg_kit_emerus"))),
            1);
  // The whole record goes on: its own preset, once.
  r.preset = 0x526BC3A0;
  // With the kit at 0 there is no kit list to take a preset from, so the call counted below comes
  // from the record's own preset.
  r.kit = 0;
  ASSERT_TRUE(savedveh::writeSlot(3, r));
  onGame([] { savedveh::putOnCurrentVehicle(3); });
  vehfx::runJobs();
  // This still counts from the first baseline: one call for each of the two times the slot was put
  // on.
  EXPECT_EQ(vkits::stats().presetCalls - presetsBefore, 2);
}

// The preset Put On This Vehicle puts on is the vehicle's from then on, as the
// Vehicle page's preset step records it: saving the car again keeps it.
TEST_F(Saved, PuttingOnRecordsThePresetItPutOnSoASaveKeepsIt) {
  const game::Entity buffalo = vpfx::spawn("buffalo");
  vehfx::seat(vehfx::me(), buffalo);
  savedveh::SavedVehicle r;
  r.name = "Borrowed";
  r.model = "buffalo";
  r.modelKey = vehfx::nameKey("buffalo");
  r.preset = 0x526BC3A0;
  ASSERT_TRUE(savedveh::writeSlot(3, r));
  // Nothing is remembered for this car yet, so the value checked after the job must come from
  // putting the record on.
  EXPECT_EQ(vehicles::appliedPreset(buffalo), 0u);
  onGame([] { savedveh::putOnCurrentVehicle(3); });
  vehfx::runJobs();
  EXPECT_EQ(vehicles::appliedPreset(buffalo), 0x526BC3A0u);
  // Reading goes into a fresh record, so the preset found in it can't be left over from r.
  savedveh::SavedVehicle again;
  std::string note;
  onGame([&] { savedveh::readVehicle(buffalo, again, note); });
  EXPECT_EQ(again.preset, 0x526BC3A0u);
}

TEST_F(Saved, PutOnNeedsAVehicleOfTheSameModel) {
  savedveh::SavedVehicle r;
  r.name = "Other";
  r.model = "emerus";
  r.modelKey = vehfx::nameKey("emerus");
  ASSERT_TRUE(savedveh::writeSlot(1, r));
  // The slot is filled but the player is on foot, so the missing vehicle is what gets reported.
  // kitCar then provides one of another model, which leads to the next refusal.
  onGame([] { savedveh::putOnCurrentVehicle(1); });
  EXPECT_TRUE(vehfx::hasNotice("Get in a vehicle first"));
  vpfx::kitCar();
  onGame([] { savedveh::putOnCurrentVehicle(1); });
  EXPECT_TRUE(vehfx::hasNotice("Other is another model: spawn it instead"));
  onGame([] { savedveh::putOnCurrentVehicle(2); });
  EXPECT_TRUE(vehfx::hasNotice("Slot 2 is empty"));
}

TEST_F(Saved, ThePagesShowTheFilesSlotsUpToItsCountAndKeepTheRest) {
  // The file mixes a comment, a count below the minimum, a good slot, an empty one, a value that
  // doesn't parse, a slot past the count and a key that isn't the module's.
  writeSaved("# mine\ncount=3\nslot.1=First|emerus|1|0|0|-1.00|10:20|30,40\nslot.2=\nslot.3=broken\n"
             "slot.11=Beyond|emerus|1\nother=kept\n");
  const int32_t main = savedveh::registerPages();
  // Registering again must return the same first page and not add a second set. The four pages
  // have consecutive numbers, which is why the test uses main + i.
  EXPECT_EQ(savedveh::registerPages(), main);
  const char* const ids[] = {"vehicle_saved", "vehicle_saved_as", "vehicle_saved_rename", "vehicle_saved_delete"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ui::page(main + i).id, ids[i]);
    EXPECT_FALSE(ui::page(main + i).remember);
  }
  // count 3 reads as 10; an unparsable value is a row with an empty name.
  EXPECT_EQ(labels(main), (L{"Save Current Vehicle", "Save Current As...", "1. First", "3. ", "Rename a Slot...",
                             "Delete a Slot...", "Slots Used", "Add More Slots"}));
  EXPECT_EQ(row(main, "1. First")->help,
            "emerus: 1 slots and 2 parts saved 1:1. Select to spawn it; Right: put it on the vehicle you're in (same "
            "model).");
  EXPECT_EQ(row(main, "1. First")->rightLabel, "Put On This Vehicle");
  EXPECT_EQ(ui::Row::valueText(*row(main, "Slots Used")), "2 / 10");
  // The broken slot 3 counts as used here and has a row on the main page, although the slot pages
  // below treat it as empty.
  EXPECT_EQ(savedveh::usedText(), "2 / 10");
  EXPECT_EQ(labels(main + 1).size(), 10u);
  EXPECT_EQ(labels(main + 1)[1], "2. (empty)");
  EXPECT_EQ(labels(main + 1)[2], "3. (empty)");  // the broken slot is empty to the slot pages
  // Renaming needs a record that can be read, so neither the empty slots nor the broken one are
  // listed.
  EXPECT_EQ(labels(main + 2), L{"1. First"});
  onGame([] { savedveh::spawnSlot(3); });
  EXPECT_TRUE(vehfx::hasNotice("Slot 3 is empty"));
  // Deleting writes the whole file: the other keys, slot 11 past the count, count 10.
  onGame([&] { ui::page(main + 3).rows.clear(); });
  // The rows were cleared just above, so the page is built again here before its row's action is
  // called.
  labels(main + 3);
  onGame([&] { row(main + 3, "1. First")->action(); });
  EXPECT_TRUE(vehfx::hasNotice("Deleted First from slot 1"));
  const std::string file = readSaved();
  // The key stays in the file with an empty value; slotLine would give "(none)" if it had been
  // dropped.
  EXPECT_EQ(slotLine(file, 1), "");
  EXPECT_EQ(slotLine(file, 11), "Beyond|emerus|1");
  EXPECT_NE(file.find("\nother=kept\n"), std::string::npos) << file;
  EXPECT_NE(file.find("\ncount=10\n"), std::string::npos) << file;
  // With nothing left to delete, the page shows one placeholder row and isn't left blank.
  EXPECT_EQ(labels(main + 3), L{"No Saved Vehicles"});
  // Renaming: trimmed, a blank text changes nothing.
  writeSaved("slot.2=Old|emerus|1\n");
  // The file was replaced behind the module's back with no reset, so this also shows that renaming
  // works from the file's present text.
  onGame([] { savedveh::renameSlot(2, "  New  "); });
  EXPECT_EQ(savedveh::loadSlot(2).name, "New");
  onGame([] { savedveh::renameSlot(2, "   "); });
  EXPECT_EQ(savedveh::loadSlot(2).name, "New");
}

TEST_F(Saved, SlotCountsAreClampedAndAddMoreSlotsStopsAtTwoHundred) {
  struct Case {
    const char* file;
    int count;
  } cases[] = {{"", 10}, {"count=5\n", 10}, {"count=500\n", 200}, {"count=42\n", 42}, {"count=x\n", 10}};
  // A count below 10 or one that isn't a number gives 10, one above 200 gives 200, and 42 is kept
  // as it is.
  for (const Case& c : cases) {
    writeSaved(c.file);
    // The count is held in memory, so the reset is needed for the new file to be read.
    savedveh::resetForTests();
    EXPECT_EQ(savedveh::slotCount(), c.count) << c.file;
  }
  // Adding slots goes in steps of ten: 195 would become 205 and has to stop at 200.
  writeSaved("count=195\n");
  savedveh::resetForTests();
  const int32_t main = savedveh::registerPages();
  labels(main);
  EXPECT_NE(row(main, "Add More Slots"), nullptr);
  onGame([&] { row(main, "Add More Slots")->action(); });
  EXPECT_TRUE(vehfx::hasNotice("200 Saved Vehicle slots"));
  EXPECT_NE(readSaved().find("count=200"), std::string::npos);
  labels(main);
  // At the limit the row is gone altogether, which shows after the rebuild on the line before.
  EXPECT_EQ(row(main, "Add More Slots"), nullptr);
  EXPECT_EQ(labels(main).back(), "Slots Used");
}

TEST_F(Saved, AWriteThatFailsSaysSoWhenSavingRenamingDeletingAndAddingSlots) {
  writeSaved("slot.1=Old|emerus|1\n");
  savedveh::resetForTests();
  // Asking for the count here loads it while the file can still be read. The next lines then put a
  // directory in the file's place, which can't be opened for writing.
  ASSERT_EQ(savedveh::slotCount(), 10);
  DeleteFileW(savedPath().c_str());
  ASSERT_TRUE(CreateDirectoryW(savedPath().c_str(), nullptr));
  const char* failed = "Couldn't write vehicles_saved.ini";
  savedveh::SavedVehicle r;
  r.name = "Car";
  r.model = "emerus";
  r.modelKey = 1;
  // The three actions run in this order against the same blocked path. Adding slots raises the
  // count held in memory, which is checked after the loop.
  const std::function<void()> actions[] = {
      [&] { savedveh::storeAndReport(1, "", r); },
      [&] { savedveh::deleteSlot(1, r); },
      [&] { savedveh::addSlots(); },
  };
  for (const auto& action : actions) {
    // Without clearing, the failure notice of the action before would satisfy the check for this
    // one.
    ui::clearNotices();
    onGame(action);
    EXPECT_TRUE(vehfx::hasNotice(failed));
  }
  EXPECT_FALSE(vehfx::hasNotice("20 Saved Vehicle slots"));
  EXPECT_EQ(savedveh::slotCount(), 20);  // held in memory: the next write stores it
  // Renaming reads the slot first: a file it can read but not replace (held open, shared for reading only).
  RemoveDirectoryW(savedPath().c_str());
  writeSaved("slot.1=Old|emerus|1\n");
  // Sharing for reading alone lets the rename load the slot, but Windows refuses to let the file
  // be written or replaced while this handle is open.
  const HANDLE held = CreateFileW(savedPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ui::clearNotices();
  onGame([] { savedveh::renameSlot(1, "New"); });
  // The handle is closed before the checks, so that a failed expectation can't leave the file
  // locked for TearDown.
  CloseHandle(held);
  EXPECT_TRUE(vehfx::hasNotice(failed));
  EXPECT_EQ(savedveh::loadSlot(1).name, "Old");
}
}  // namespace

namespace {
// Key bindings and favorites on the Saved Vehicles pages' rows.
struct SavedBindings : Saved {
  // The settings file goes before the resets, so bindings or favorites stored by an earlier test
  // can't come back.
  void SetUp() override {
    Saved::SetUp();
    DeleteFileW((util::dataFolder() + L"settings.ini").c_str());
    keybinds::resetKeybinds();
    favorites::resetFavorites();
    ui::resetNavigation();
  }
  // Undoes the additions first and leaves the base for last. A key capture still waiting would
  // otherwise carry over into the next test.
  void TearDown() override {
    ui::resetCapture();
    keybinds::resetKeybinds();
    favorites::resetFavorites();
    DeleteFileW((util::dataFolder() + L"settings.ini").c_str());
    Saved::TearDown();
  }
  // A binding on the key made on the page's row with that label.
  void bind(int32_t page, const std::string& label, int key = 74) {
    labels(page);
    // Stays -1 when no row has the label, which the check below reports by name. If two rows
    // shared a label, the last one would win.
    int32_t r = -1;
    for (size_t i = 0; i < ui::page(page).rows.size(); ++i)
      if (ui::page(page).rows[i].label == label) r = (int32_t)i;
    ASSERT_GE(r, 0) << label;
    onGame([&] {
      // A binding takes two steps: picking the row says what is bound, and the captured key
      // completes it. Both run in one game call.
      keybinds::onRowPicked(page, r);
      keybinds::onCaptured(key);
    });
    ui::resetCapture();
    ASSERT_FALSE(keybinds::list().empty());
    // The new binding is at the end of the list, so tests reach the first and second ones they
    // made as list()[0] and list()[1].
    ASSERT_EQ(keybinds::list().back().key, key);
  }
  // The page and row label a binding finds.
  std::pair<int32_t, std::string> found(const keybinds::Binding& b) {
    // Both numbers stay -1 when the binding finds nothing, and the result is then -1 with an empty
    // label, with no row looked up.
    int32_t p = -1, r = -1;
    onGame([&] { keybinds::findRow(b, &p, &r); });
    return {p, p >= 0 && r >= 0 ? ui::page(p).rows[(size_t)r].label : std::string()};
  }
};

// The row key is written with blanks for = and |: read back after a
// restart, it still finds its row.
TEST_F(SavedBindings, ABindingOnANameWithAnEqualsSignFindsItsRowAfterARestart) {
  // The name has an equals sign of its own. The line must split at the first one, after slot.1, so
  // that "R=32" survives as the name.
  writeSaved("slot.1=R=32|emerus|1\n");
  const int32_t main = savedveh::registerPages();
  bind(main, "1. R=32");
  onGame([] {
    keybinds::resetKeybinds();
    keybinds::load();
  });
  ASSERT_EQ(keybinds::list().size(), 1u);
  // The stored text differs from the row's label, so the lookup has to treat the blank as a match
  // for the equals sign.
  EXPECT_EQ(keybinds::list()[0].row, "1. R 32");
  EXPECT_EQ(found(keybinds::list()[0]), std::make_pair(main, std::string("1. R=32")));
}

// Each page has its own key: a binding or favorite made on Delete a Slot...
// deletes, never spawns from the main page; a key saved before names the main
// page.
TEST_F(SavedBindings, EachPageHasItsOwnKeyAndOldKeysMeanTheMainPage) {
  writeSaved("slot.1=First|emerus|1\n");
  const int32_t main = savedveh::registerPages();
  // The loop below compares each pair of the four pages once, six in all, and names both pages
  // when two keys are the same.
  const int32_t pages[] = {main, main + 1, main + 2, main + 3};
  for (int32_t a : pages)
    for (int32_t b : pages)
      if (a < b) EXPECT_NE(ui::pageKey(a), ui::pageKey(b)) << ui::page(a).title << " / " << ui::page(b).title;
  EXPECT_EQ(ui::pageKey(main), "vehicle_saved");

  bind(main + 3, "1. First");
  EXPECT_EQ(found(keybinds::list()[0]), std::make_pair(main + 3, std::string("1. First")));
  // Another key is used so that this binding stands beside the first one in the list.
  bind(main + 1, "1. First", 75);
  EXPECT_EQ(found(keybinds::list()[1]).first, main + 1);

  // A binding filled in by hand: the page key is the main page's while the title is that of Delete
  // a Slot..., and the key must win.
  keybinds::Binding before;
  before.page = "vehicle_saved";
  before.row = "1. First";
  before.title = "Delete a Slot...";
  EXPECT_EQ(found(before).first, main) << "a key from before means the main page";

  // A favorite made on Delete a Slot...'s row: its star and its row are that page's.
  labels(main);
  // Both pages are built, because a favorite refers to a row by number and the checks below look
  // at rows of each.
  labels(main + 3);
  // toggleRow works on the selected row of the page that is open, so the page is opened and its
  // first row selected beforehand.
  onGame([&] {
    ui::openPage(main + 3);
    ui::navStack().back().selected = 0;
    favorites::toggleRow();
  });
  ASSERT_EQ(favorites::entryCount(), 1);
  EXPECT_TRUE(favorites::isFavoriteRow(main + 3, 0));
  // Row 2 of the main page is the same slot: the two save rows take 0 and 1. A star there would
  // mean that the pages share a key.
  EXPECT_FALSE(favorites::isFavoriteRow(main, 2)) << "not the main page's row of the slot";
  int32_t r = -1;
  int32_t p = -1;
  // The stored reference is resolved afresh and must lead back to the delete page.
  onGame([&] { p = ui::RowRef::resolve(favorites::entries()[0].ref, &r); });
  EXPECT_EQ(p, main + 3);
}

// A rename keeps a saved vehicle's bindings and favorites on its rows; a
// delete leaves them gone, and a vehicle saved later in its slot under the
// same name is not theirs.
TEST_F(SavedBindings, ARenameKeepsThemAndADeleteEndsThem) {
  writeSaved("slot.3=Duke|emerus|1\n");
  const int32_t main = savedveh::registerPages();
  bind(main, "3. Duke");
  bind(main + 3, "3. Duke", 75);
  labels(main);
  onGame([&] {
    ui::openPage(main);
    // Rows 0 and 1 are the two save rows, so row 2 is the one saved vehicle, here labelled "3.
    // Duke".
    ui::navStack().back().selected = 2;
    favorites::toggleRow();
  });
  ASSERT_EQ(favorites::entryCount(), 1);
  onGame([] { savedveh::renameSlot(3, "Duke 2"); });
  // Both bindings must follow to the new label although they were made on different pages: main
  // and delete.
  EXPECT_EQ(found(keybinds::list()[0]), std::make_pair(main, std::string("3. Duke 2")));
  EXPECT_EQ(found(keybinds::list()[1]), std::make_pair(main + 3, std::string("3. Duke 2")));
  labels(main);
  EXPECT_TRUE(favorites::isFavoriteRow(main, 2));

  // deleteSlot takes the record along with the slot number, so it is loaded while the slot still
  // holds it.
  savedveh::SavedVehicle record;
  onGame([&] { record = savedveh::loadSlot(3); });
  onGame([&] { savedveh::deleteSlot(3, record); });
  writeSaved("slot.3=Duke 2|emerus|1\n");  // saved again in the slot under that name
  for (const keybinds::Binding& b : keybinds::list()) {
    bool gone = false;
    int32_t p = -1, r = -1;
    // The gone flag tells a binding whose vehicle was deleted from one that finds its row. It is
    // set here even though a row with the same label exists again.
    onGame([&] { keybinds::findRow(b, &p, &r, &gone); });
    EXPECT_TRUE(gone) << b.row;
    EXPECT_EQ(p, -1) << b.row;
  }
  // The page is rebuilt so that row 2 is the newly saved vehicle, with the same label the favorite
  // once had.
  labels(main);
  EXPECT_FALSE(favorites::isFavoriteRow(main, 2)) << "the new one is no favorite";
}
}  // namespace
