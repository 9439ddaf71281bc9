// The parts files as the menu ships them and the Mod Shop engine on the
// stand-in's kit vehicles: readings, fits and removals with their checks,
// batches, stock memory, the catalogue by slot and Bulletproof Tires.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "core/clock.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/text.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "testgame/vkits.h"
#include "testgame/vparts.h"
#include "testgame/world_vehicles.h"
#include "vehicles/modshop.h"
#include "menu_fixture.h"
#include "vparts_fixture.h"

namespace {
using vehfx::onGame;
using vpfx::joaat;

// Puts a data file in the menu's data folder, or makes sure it is absent. The old copy is deleted
// in both cases, so a test that passes false can't find one left by an earlier test. The ASSERT
// returns from this helper only: after a failed copy the caller carries on, with the failure
// recorded.
void shipFile(const wchar_t* name, bool present) {
  const std::wstring to = util::dataFolder() + name;
  DeleteFileW(to.c_str());
  if (present) {
    const std::string from = std::string(LUMICADE_DATA_SOURCE) + "/" + util::toUtf8(name);
    ASSERT_TRUE(CopyFileW(util::toWide(from).c_str(), to.c_str(), FALSE));
  }
}

// Each test starts with both shipped parts files in place and the engine's state cleared. The
// files are copied before the reset, so what is read after it comes from these copies and not from
// names an earlier test loaded or removed.
struct ModShop : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    shipFile(L"vehicle_parts.txt", true);
    shipFile(L"vehicle_model_parts.txt", true);
    modshop::resetForTests();
  }
  void TearDown() override {
    // The menu's own log lines are printed only for a failed test, and before the base fixture is
    // torn down.
    if (HasFailure())
      for (const std::string& l : vehfx::logSince())
        if (l.find("[Lumicade]") != std::string::npos) printf("%s\n", l.c_str());
    modshop::resetForTests();
    vpfx::Fixture::TearDown();
  }
  // tick as if seconds had passed, on the game thread.
  void after(double seconds) {
    // Moves the engine's clock without sleeping: tick gets the present time plus the offset, so a
    // check due in half a second runs at once. The offset counts from now and not from the last
    // call, so successive calls in a test need growing values, such as 0.5 and then 1.0.
    onGame([&] { modshop::tick(util::now() + seconds); });
  }
};

const uint32_t kSpoiler = joaat("tg_slot_spoiler");

TEST_F(ModShop, TheShippedPartsFileNamesTheStandInsItemsSlotsAndKits) {
  int n = 0;
  const vkits::Item* items = vkits::items(&n);
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(modshop::isKnownPart(vkits::hashOf(items[i]))) << items[i].name;
    EXPECT_EQ(modshop::partName(vkits::hashOf(items[i])), items[i].title);
  }
  const vkits::Slot* slots = vkits::slots(&n);
  std::vector<uint32_t> want;
  for (int i = 0; i < n; ++i) {
    want.push_back(vkits::hashOf(slots[i]));
    EXPECT_EQ(modshop::slotName(vkits::hashOf(slots[i])), slots[i].title);
    EXPECT_EQ(modshop::slotCategory(vkits::hashOf(slots[i])), modshop::categoryIndex(slots[i].category));
  }
  EXPECT_EQ(modshop::allSlots(), want);
  const vkits::Kit* kits = vkits::kits(&n);
  for (int i = 0; i < n; ++i) {
    // Kits that belong to no model have nothing to look up by. The others are asked for in upper
    // case, which shows that the model's case doesn't matter.
    if (!kits[i].model) continue;
    const std::vector<modshop::Kit>& got = modshop::kitsOfModel(util::toUpper(kits[i].model));
    ASSERT_EQ(got.size(), 1u) << kits[i].model;
    EXPECT_EQ(got[0].kit, joaat(kits[i].kit));
    EXPECT_EQ(got[0].name, kits[i].title);
  }
  // The counts are read again because n has been reused and now holds the number of kits.
  int itemCount = 0, slotCount = 0;
  vkits::items(&itemCount);
  vkits::slots(&slotCount);
  const std::string line = vehfx::logLine("mod shop: ");
  EXPECT_NE(line.find(util::format("vehicle_parts.txt: %d slots, %d part names, 2 models' kits", slotCount, itemCount)),
            std::string::npos)
      << line;
  EXPECT_FALSE(modshop::partsFileMissing());
  // The limit is 5 but one part matches, and the mixed case shows that the search ignores case.
  EXPECT_EQ(modshop::searchParts("carbon WING", 5).size(), 1u);
}

// The file is removed after SetUp's reset and before the first lookup, so no names are loaded yet.
// An unknown part or slot is then named by its hash as eight hex digits (0x1A gives "Part
// 0000001A"), and its slot falls into Advanced.
TEST_F(ModShop, AMissingPartsFileIsNoticedOnceAndLookupsFallBack) {
  shipFile(L"vehicle_parts.txt", false);
  EXPECT_EQ(modshop::partName(0x1A), "Part 0000001A");
  EXPECT_EQ(modshop::slotName(kSpoiler), util::format("Slot %08X", kSpoiler));
  EXPECT_EQ(modshop::slotCategory(kSpoiler), modshop::kAdvanced);
  EXPECT_TRUE(modshop::kitsOfModel("emerus").empty());
  EXPECT_TRUE(modshop::partsFileMissing());
  const std::string notice =
      "Lumicade\\vehicle_parts.txt is missing: copy Lumicade's whole data folder, not only Lumicade.asi (the Mod "
      "Shop can't name or group anything without it)";
  // Several lookups have missed by now, and the notice must still have come exactly once.
  int shown = 0;
  for (const std::string& s : vehfx::notices()) shown += s == notice;
  EXPECT_EQ(shown, 1);
}

// The car is seated first because otherVersionParts takes only a slot and works on the vehicle the
// player is in. A slot that the model's kits have no part for gives an empty list, as the engine's
// does here.
TEST_F(ModShop, OtherVersionPartsComeFromTheModelsFirstLineThroughTheSlotNative) {
  const game::Entity emerus = vpfx::spawn("emerus");
  vehfx::seat(vehfx::me(), emerus);
  onGame([&] {
    EXPECT_EQ(modshop::otherVersionParts(joaat("tg_slot_siren")),
              (std::vector<uint32_t>{joaat("tg_siren_lightbar")}));
    EXPECT_EQ(modshop::otherVersionParts(kSpoiler), (std::vector<uint32_t>{joaat("tg_spoiler_race_wing")}));
    EXPECT_TRUE(modshop::otherVersionParts(joaat("tg_slot_engine")).empty());
  });
  // Three slots were asked about but there is one line, so the kits' parts are worked out once and
  // kept for the later questions.
  EXPECT_EQ(vehfx::logLines("mod shop: emerus: 2 parts of its kits in 2 slots"), 1);
}

// Reads the same car twice, and the second reading must not log again. The siren slot has no
// listed parts, which is an empty list and not an error. After a reading, the cached lookup needs
// only the slot and agrees with asking the game for the car's part.
TEST_F(ModShop, TheReadingListsTheGamesSlotsAndPartsAndIsLoggedOnce) {
  const game::Entity car = vpfx::kitCar();
  onGame([&] {
    const modshop::VehicleReading& r = modshop::readVehicle(true);
    EXPECT_TRUE(r.readable);
    EXPECT_EQ(r.slots.size(), 6u);
    EXPECT_EQ(modshop::listedParts(kSpoiler).size(), 3u);
    EXPECT_TRUE(modshop::listedParts(joaat("tg_slot_siren")).empty());
    modshop::readVehicle(true);
    EXPECT_EQ(modshop::fittedPart(car, kSpoiler), joaat("tg_spoiler_low"));
    EXPECT_EQ(modshop::fittedPartCached(kSpoiler), joaat("tg_spoiler_low"));
  });
  EXPECT_EQ(vehfx::logLines("mod shop: 0x0000000000002222: 6 slots, 6 with parts listed, 13 parts: Spoiler=3"), 1);
}

// The kit car starts with the low spoiler, so fitting it again queues no check and stores no
// stock. Then low -> carbon -> race keeps low as stock, because a slot's first stored part isn't
// overwritten; otherwise Back to Stock would return to the carbon wing.
TEST_F(ModShop, TheSamePartDoesNothingAndTheFirstStockStays) {
  const game::Entity car = vpfx::kitCar();
  onGame([&] {
    modshop::setPart(car, kSpoiler, joaat("tg_spoiler_low"), false);
    EXPECT_TRUE(modshop::pendingChecks().empty());
    EXPECT_EQ(modshop::stockRecord(car, false), nullptr);
    modshop::setPart(car, kSpoiler, joaat("tg_spoiler_carbon_wing"), false);
    modshop::setPart(car, kSpoiler, joaat("tg_spoiler_race_wing"), false);
    ASSERT_NE(modshop::stockRecord(car, false), nullptr);
    EXPECT_EQ(modshop::stockRecord(car, false)->parts.at(kSpoiler), joaat("tg_spoiler_low"));
    EXPECT_EQ(modshop::fittedPart(car, kSpoiler), joaat("tg_spoiler_race_wing"));
    modshop::setPart(car, joaat("tg_slot_engine"), joaat("tg_engine_1"), false);
    // A slot that was empty before the change is remembered as 0, which is different from having
    // no entry: going back to stock has to empty it again.
    EXPECT_EQ(modshop::stockRecord(car, false)->parts.at(joaat("tg_slot_engine")), 0u);
  });
  EXPECT_EQ(vehfx::logLines("mod shop: Spoiler "), 2);
  EXPECT_EQ(vehfx::logLines(util::format("mod shop: Spoiler Race Wing: %08X -> %08X (fit native)",
                                         joaat("tg_spoiler_carbon_wing"), joaat("tg_spoiler_race_wing"))),
            1);
  // Checks are kept per change and not per slot: two for the spoiler and one for the engine.
  EXPECT_EQ(modshop::pendingChecks().size(), 3u);
}

// On this bike the slot's reading is unknown, given as -1, where 0 would mean empty. The fit is
// still tried and logged from 00000000, but no stock may be stored: a made-up "empty" would later
// make Back to Stock take off a part.
TEST_F(ModShop, ASlotHashAnswerReadsAsUnknownNothingStoredOrRemoved) {
  vpfx::kitCar();
  const game::Entity bike = vpfx::spawn("tg_bike_a");
  const int removes = tgvparts::stats().removeCalls;
  onGame([&] {
    EXPECT_EQ(modshop::fittedPart(bike, kSpoiler), -1);
    modshop::setPart(bike, kSpoiler, joaat("tg_spoiler_low"), false);
    EXPECT_EQ(modshop::stockRecord(bike, false), nullptr);
  });
  EXPECT_EQ(tgvparts::stats().removeCalls, removes);
  EXPECT_EQ(vehfx::logLines("mod shop: Spoiler Low Spoiler: 00000000 ->"), 1);
}

// The first check finds the slot still empty, calls the game's add and leaves one check waiting.
// The second finds the wing there and finishes without a report, so a fit that needed the fallback
// still counts as a success.
TEST_F(ModShop, AnIgnoredFitFallsBackToTheGamesAddOnce) {
  const game::Entity car = vpfx::kitCar();
  vehfx::set("vparts-fit", "ignored");
  const uint32_t wing = joaat("tg_spoiler_carbon_wing");
  onGame([&] { modshop::setPart(car, kSpoiler, wing, false); });
  after(0.5);
  EXPECT_EQ(vehfx::logLines(util::format("mod shop: Spoiler: %08X wasn't taken by the fit native (the slot holds "
                                         "00000000): the game's add instead",
                                         wing)),
            1);
  ASSERT_EQ(modshop::pendingChecks().size(), 1u);
  after(1.0);
  EXPECT_TRUE(modshop::pendingChecks().empty());
  EXPECT_EQ(vehfx::logLines("didn't show"), 0);
  onGame([&] { EXPECT_EQ(modshop::fittedPart(car, kSpoiler), wing); });
}

TEST_F(ModShop, AFitNothingTakesIsReportedAndTheNoticeComesOnceOutsideABatch) {
  const game::Entity car = vpfx::kitCar();
  vehfx::set("vparts-fit", "ignored");
  // With the add's bytes changed as well, the fallback can't help, so the first check is already
  // the final one.
  vehfx::set("vparts-add-bytes", "changed");
  onGame([&] {
    modshop::setPart(car, kSpoiler, joaat("tg_spoiler_carbon_wing"), false);
    modshop::setPart(car, joaat("tg_slot_engine"), joaat("tg_engine_1"), false);
  });
  after(0.5);
  EXPECT_EQ(vehfx::logLines(util::format("mod shop: Spoiler: Carbon Wing (%08X) didn't show in its slot (it holds 00000000)",
                                         joaat("tg_spoiler_carbon_wing"))),
            1);
  // Both failed parts are logged, but the player sees one notice, which names the first of them.
  EXPECT_EQ(vehfx::logLines("didn't show in its slot"), 2);
  int notices = 0;
  for (const std::string& s : vehfx::notices()) notices += s.find("The game didn't take") == 0;
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(vehfx::hasNotice(
      "The game didn't take Carbon Wing on this vehicle (some parts and vehicles can't be changed)"));
}

// The bumper is empty already, so asking for 0 there queues nothing and isn't counted: the result
// reads 0 of 1, not 0 of 2. The failed part gives no notice of its own because the batch's result
// already tells the player.
TEST_F(ModShop, InsideABatchAFitThatDidntTakeGivesOnlyTheBatchsNotice) {
  const game::Entity car = vpfx::kitCar();
  vehfx::set("vparts-fit", "ignored");
  vehfx::set("vparts-add-bytes", "changed");
  onGame([&] {
    modshop::beginBatch("Random Look");
    modshop::setPart(car, kSpoiler, joaat("tg_spoiler_carbon_wing"), false);
    modshop::setPart(car, joaat("tg_slot_bumper_front"), 0, false);  // empty already: nothing to do
    modshop::endBatch();
  });
  after(0.5);
  EXPECT_TRUE(vehfx::hasNotice("Random Look: 0 of 1 parts on"));
  for (const std::string& n : vehfx::notices()) EXPECT_EQ(n.find("The game didn't take"), std::string::npos);
}

// One batch holds a removal that works and a fit whose vehicle is gone before its check. The
// missing vehicle must still be counted, as not on, or the batch would never reach its total and
// never report: hence 1 of 2.
TEST_F(ModShop, ARemovalCountsWhenTheSlotReadsEmptyAndIsNeverRetried) {
  const game::Entity car = vpfx::kitCar();
  const game::Entity other = vpfx::spawn("emerus");
  onGame([&] {
    modshop::beginBatch("Back to Stock");
    modshop::setPart(car, kSpoiler, 0, true);
    modshop::setPart(other, kSpoiler, joaat("tg_spoiler_carbon_wing"), false);
    modshop::endBatch();
    EXPECT_TRUE(modshop::pendingChecks()[0].noFallback);
  });
  entities::remove({other.a, other.b});  // its check counts as not on
  after(0.5);
  EXPECT_TRUE(modshop::pendingChecks().empty());
  EXPECT_TRUE(vehfx::hasNotice("Back to Stock: 1 of 2 parts on"));
  EXPECT_EQ(vehfx::logLines(util::format("mod shop: Spoiler off: %08X -> 00000000 (removed)", joaat("tg_spoiler_low"))),
            1);
  EXPECT_EQ(vehfx::logLines("wasn't taken"), 0);
}

// A batch in which nothing changed is dropped at endBatch, with no notice or log line. In the
// second one three parts are asked for, but the total is 2, since the vehicle that doesn't exist
// queues no check.
TEST_F(ModShop, BatchesReportOnceAndEmptyOnesGoSilently) {
  const game::Entity car = vpfx::kitCar();
  vehfx::set("vparts-fit", "late");
  // This rules out the fallback, so the 2 of 2 below can only come from the late fits themselves.
  vehfx::set("vparts-add-bytes", "changed");
  onGame([&] {
    modshop::beginBatch("Nothing");
    modshop::setPart(car, kSpoiler, joaat("tg_spoiler_low"), false);
    modshop::endBatch();
    EXPECT_TRUE(modshop::batches().empty());
    modshop::beginBatch("Full Upgrade");
    modshop::setPart(car, kSpoiler, joaat("tg_spoiler_race_wing"), false);
    modshop::setPart(car, joaat("tg_slot_engine"), joaat("tg_engine_2"), false);
    modshop::setPart({0x51ull << 40, 1}, kSpoiler, 1, false);  // no such vehicle: nothing queued
    modshop::endBatch();
    ASSERT_EQ(modshop::batches().size(), 1u);
    EXPECT_EQ(modshop::batches()[0].total, 2);
  });
  // The late fits land 15 frames on: still counted.
  for (int i = 0; i < 16; ++i) menufx::frame();
  after(0.5);
  EXPECT_TRUE(modshop::batches().empty());
  EXPECT_TRUE(vehfx::hasNotice("Full Upgrade: 2 of 2 parts on"));
  EXPECT_EQ(vehfx::logLines("mod shop: Full Upgrade: 2 of 2 parts in their slots"), 1);
  EXPECT_EQ(vehfx::logLines("Nothing"), 0);
  EXPECT_EQ(vehfx::logLines("The game didn't take"), 0);
}

// Stock is kept for six vehicles. The seventh pushes out the first, so the first's next change
// starts a new record from what it wears by then, the race wing, and its real stock is lost. That
// new record in turn pushes out the second vehicle.
TEST_F(ModShop, ASeventhVehicleDropsTheFirstVehiclesStock) {
  std::vector<game::Entity> cars;
  for (int i = 0; i < 7; ++i) cars.push_back(vpfx::spawn(i % 2 ? "buffalo" : "emerus"));
  onGame([&] {
    for (const game::Entity& c : cars) {
      modshop::setPart(c, kSpoiler, joaat("tg_spoiler_carbon_wing"), false);
      if (&c == &cars[0]) modshop::setPart(c, kSpoiler, joaat("tg_spoiler_race_wing"), false);
    }
    modshop::setPart(cars[0], kSpoiler, joaat("tg_spoiler_low"), false);
  });
  onGame([&] {
    // The first went at the seventh; its change after that made it the newest again.
    ASSERT_NE(modshop::stockRecord(cars[0], false), nullptr);
    EXPECT_EQ(modshop::stockRecord(cars[0], false)->parts.at(kSpoiler), joaat("tg_spoiler_race_wing"));
    EXPECT_EQ(modshop::stockRecord(cars[1], false), nullptr);
  });
}

TEST_F(ModShop, TheCatalogIsTrustedWhenItsSlotsAgreeElseAskedAThousandAFrame) {
  // From the stand-in's data: items whose definition names one of its slots,
  // and the slots the slot native gives.
  int n = 0, slotCount = 0, withDefinition = 0;
  const vkits::Item* items = vkits::items(&n);
  const vkits::Slot* slots = vkits::slots(&slotCount);
  std::set<uint32_t> nativeSlots;
  for (int i = 0; i < n; ++i) {
    const uint32_t slot = vkits::slotOf(items[i]);
    if (slot) nativeSlots.insert(slot);
    // Tagged items are left out of this count, though their slots were added to the set above. An
    // item without a slot gives 0 and matches none.
    for (int j = 0; j < slotCount && !items[i].tagged; ++j) withDefinition += vkits::hashOf(slots[j]) == slot;
  }
  onGame([] { modshop::readCatalog(); });
  EXPECT_EQ(modshop::catalog().state, 2);
  EXPECT_EQ(modshop::catalog().slots.at(kSpoiler).size(), 3u);
  EXPECT_GE(vehfx::logLines(util::format("agrees with the game's on %d of %d: used as it is", withDefinition,
                                         withDefinition)),
            1);

  // Second case: without the reset the finished catalog would stay. With no definitions to
  // compare, 0 of 0 isn't taken as agreement, so the state stays at 1, still reading, until every
  // item has been asked about.
  modshop::resetForTests();
  vehfx::set("vparts-meta", "0");
  vehfx::set("vparts-catalogue", "2500");
  onGame([] { modshop::readCatalog(); });
  EXPECT_EQ(modshop::catalog().state, 1);
  EXPECT_GE(vehfx::logLines("agrees with the game's on 0 of 0: every item asked instead"), 1);
  const int before = vkits::stats().slotNativeCalls;
  after(0.1);
  EXPECT_EQ(modshop::catalog().next, 1000u);
  EXPECT_EQ(vkits::stats().slotNativeCalls - before, 1000);
  after(0.2);
  after(0.3);
  EXPECT_EQ(modshop::catalog().state, 2);
  EXPECT_EQ(modshop::catalog().slots.at(kSpoiler).size(), 3u + 625u);
  EXPECT_EQ(vehfx::logLines(util::format("mod shop: catalog read by the slot native: %zu slots", nativeSlots.size())),
            1);
}

// Uses a made-up clock. The tick at t protects the first car, the one at t + 0.25 is too early to
// look again, so the new car's tires can still burst, and the one at exactly t + 0.5 protects it.
TEST_F(ModShop, BulletproofTiresHoldWithinHalfASecond) {
  const game::Entity car = vpfx::kitCar();
  modshop::bulletproofTires = true;
  const double t = 5000;
  onGame([&] { modshop::tick(t); });
  EXPECT_FALSE(worldvehicles::state({car.a, car.b}).tyresCanBurst);
  world::change("driver", 0);
  const game::Entity next = vpfx::spawn("buffalo");
  vehfx::seat(vehfx::me(), next);
  onGame([&] { modshop::tick(t + 0.25); });
  EXPECT_TRUE(worldvehicles::state({next.a, next.b}).tyresCanBurst);
  onGame([&] { modshop::tick(t + 0.5); });
  EXPECT_FALSE(worldvehicles::state({next.a, next.b}).tyresCanBurst);
}

// fitOnCurrentVehicle has three answers: -1 when on foot, 0 when the part can't be fitted, as with
// 0 or 0x12345678, and 1 when it went on.
TEST_F(ModShop, ActionsNeedAVehicleAndFitOnTheCurrentOne) {
  onGame([] {
    EXPECT_EQ(modshop::actionVehicle().a, 0u);
    EXPECT_EQ(modshop::fitOnCurrentVehicle(joaat("tg_engine_2")), -1);
  });
  EXPECT_TRUE(vehfx::hasNotice("Get in a vehicle first"));
  const game::Entity car = vpfx::kitCar();
  onGame([&] {
    EXPECT_EQ(modshop::actionVehicle().a, car.a);
    EXPECT_EQ(modshop::fitOnCurrentVehicle(0), 0);
    EXPECT_EQ(modshop::fitOnCurrentVehicle(0x12345678), 0);
    EXPECT_EQ(modshop::fitOnCurrentVehicle(joaat("tg_engine_2")), 1);
    EXPECT_EQ(modshop::fittedPart(car, joaat("tg_slot_engine")), joaat("tg_engine_2"));
  });
  EXPECT_EQ(vkits::stats().addCalls, 1);  // through the game's add
}
}  // namespace
