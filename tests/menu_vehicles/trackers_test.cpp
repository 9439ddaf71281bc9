// Tracker removal over the stand-in's tracker slot: the watch list's checks,
// confirmations, retries and tracker-free presets, with notices and log lines.
#include "vehicles/trackers.h"

#include "core/clock.h"
#include "core/format.h"
#include "core/world.h"
#include "natives.h"
#include "testgame/vkits.h"
#include "testgame/vparts.h"
#include "vparts_fixture.h"

using namespace vehfx;

namespace {
// The last part of TheRemoveCallSends takes this native's handler away and later puts it back.
constexpr uint64_t kRemove = 0xBAF45734DD937C4Eull;
// The tracker a fitted test car carries. It is one of the five that every remove call names, so
// asking for its removal adds no seventh call.
constexpr uint32_t kTracker = 0x8BC8BE8D;

// The watch list and the noTrackers() switch outlive a single test, so the module is reset on both
// sides of each one: after the base fixture is up, and before it is torn down.
struct Trackers : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    trackers::resetForTests();
  }
  void TearDown() override {
    trackers::resetForTests();
    vpfx::Fixture::TearDown();
  }
  // Returns the time read in the same game call as the watch, just after it. The first check is
  // due by then, so tickAt(t0) runs it, and later checks can be written as offsets from t0.
  double watch(const game::Entity& v, bool keepPreset, bool manual, const char* name = "Car") {
    double t = 0;
    onGame([&] {
      trackers::watchVehicle(v, keepPreset, name, manual);
      t = util::now();
    });
    return t;
  }
  void tickAt(double t) {
    onGame([&] { trackers::tick(t); });
  }
  // Ticks at each due time until the list is empty; refit: the tracker comes
  // back whenever the entry has just confirmed it off.
  int runOut(bool refit = false) {
    // Jumps straight to each due time instead of waiting. It reads entry 0 only, so it suits a
    // list of one, and 60 checks is the limit that ends the loop if an entry never leaves.
    int checks = 0;
    while (!trackers::watched().empty() && checks < 60) {
      tickAt(trackers::watched()[0].nextTime);
      ++checks;
      // Phase 2 with one off check is the moment just after a removal was confirmed. Refitting
      // only then gives every round its confirmation before the tracker returns.
      if (refit && !trackers::watched().empty() && trackers::watched()[0].phase == 2 &&
          trackers::watched()[0].offChecks == 1)
        set("vparts-tracker-refit", "1");
    }
    return checks;
  }
  int count(const std::string& notice) {
    int n = 0;
    // The comparison is added as 0 or 1, so only notices equal to the whole text count.
    for (const std::string& s : notices()) n += s == notice;
    return n;
  }
  std::string status(const game::Entity& v) {
    std::string s;
    onGame([&] { s = trackers::statusText(v); });
    return s;
  }
  // Builds the line an entry ends with, which carries the model in brackets, while the lines
  // logged along the way name only the car. The text has "Car" built in, so it fits entries
  // watched under the default name.
  std::string entryLine(const game::Entity& v, const char* message) {
    std::string model;
    onGame([&] { model = trackers::modelName(v); });
    return util::format("trackers: Car (%s): %s", model.c_str(), message);
  }
};

// The checks fall at 0, 1.5 and 5 seconds. The notice comes with the first and the log line with
// the last, and no remove call is made because no tracker was seen.
TEST_F(Trackers, RemoveTrackerOnACarWithoutOneChecksTwiceMoreThenEnds) {
  const game::Entity v = vpfx::kitCar();
  const double t0 = watch(v, true, true);
  tickAt(t0);
  EXPECT_EQ(count("Car has no tracker"), 1);
  EXPECT_EQ(trackers::watched().size(), 1u);
  tickAt(t0 + 1.4);  // not yet due
  EXPECT_EQ(trackers::watched()[0].offChecks, 1);
  tickAt(t0 + 1.5);
  EXPECT_EQ(trackers::watched()[0].offChecks, 2);
  EXPECT_DOUBLE_EQ(trackers::watched()[0].nextTime, t0 + 5.0);
  tickAt(t0 + 5.0);
  EXPECT_TRUE(trackers::watched().empty());
  EXPECT_EQ(logLines(entryLine(v, "no tracker")), 1);
  EXPECT_EQ(count("Car has no tracker"), 1);
  EXPECT_EQ(tgvparts::stats().removeCalls, 0);
}

TEST_F(Trackers, ATrackerThatComesOffAtOnceIsConfirmedAndWatchedFiveSeconds) {
  set("vparts-tracker", "fitted");
  const game::Entity v = vpfx::kitCar();
  EXPECT_EQ(status(v), "Fitted");
  const double t0 = watch(v, true, true);
  tickAt(t0);
  EXPECT_EQ(logLines("trackers: Car: tracker 0x8BC8BE8D fitted"), 1);
  EXPECT_EQ(tgvparts::stats().removeCalls, 6);  // the five trackers, then the slot
  EXPECT_EQ(trackers::watched()[0].phase, 1);
  // The removal is confirmed a quarter second after the call, and the later off checks count from
  // that confirmation: 0.25 + 1.5 = 1.75 and 0.25 + 5 = 5.25.
  tickAt(t0 + 0.25);
  EXPECT_EQ(count("Tracker removed from Car"), 1);
  EXPECT_EQ(logLines("trackers: Car: tracker off"), 1);
  EXPECT_EQ(status(v), "None");
  tickAt(t0 + 1.75);
  EXPECT_EQ(trackers::watched().size(), 1u);
  tickAt(t0 + 5.25);
  EXPECT_TRUE(trackers::watched().empty());
  EXPECT_EQ(logLines(entryLine(v, "tracker off, still off 5 s later")), 1);
}

TEST_F(Trackers, ASpawnedCarWhoseTrackerStaysGetsATrackerFreePresetByItsHandle) {
  set("vparts-tracker", "stays");
  set("vparts-tracker-presets", "1");
  const game::Entity v = vpfx::kitCar();
  uint32_t seed = 0, chosen = 0, again = 0;
  onGame([&] {
    seed = trackers::seedOf(v);
    chosen = trackers::pickTrackerFreePreset(v, seed);
    again = trackers::pickTrackerFreePreset(v, seed);
  });
  // The seed is the two halves of the handle's first part XORed together. With 0x0000000100000003
  // it would be 3 ^ 1 = 2, an even number, so the first preset is chosen.
  EXPECT_EQ(seed, (uint32_t)v.a ^ (uint32_t)(v.a >> 32));
  EXPECT_EQ(chosen, seed % 2 ? 0x99AAEE05u : 0x1122AA01u);  // the kit's two tracker-free presets, in its order
  EXPECT_EQ(again, chosen);
  const int presetCalls = vkits::stats().presetCalls;
  watch(v, false, false);  // as the spawn hands it over: automatic, its preset may change
  runOut();
  EXPECT_EQ(
      logLines(util::format("trackers: Car: the remove call left it on, tracker-free preset 0x%08X put on", chosen)),
      1);
  EXPECT_EQ(logLines("trackers: Car: tracker off (tracker-free preset)"), 1);
  EXPECT_EQ(vkits::stats().presetCalls, presetCalls + 1);
  EXPECT_EQ(status(v), "None");
  // An automatic removal tells the player nothing, even when it had to change the preset.
  for (const std::string& n : notices()) EXPECT_EQ(n.find("Car"), std::string::npos) << n;
}

TEST_F(Trackers, TheKitsTrackerFreePresetsAreChosenBySeed) {
  set("vparts-tracker-presets", "1");
  const game::Entity v = vpfx::kitCar();
  bool has = false;
  onGame([&] { has = trackers::kitHasTrackerPreset(v); });
  EXPECT_TRUE(has);
  struct Case {
    uint32_t seed, want;
  };
  // The seed modulo the two presets picks one: 0 and 2 give the first, 1 and the odd 0xFFFFFFFF
  // the second. No row wants 1, so a result never written fails.
  for (const Case& c : {Case{0, 0x1122AA01}, Case{1, 0x99AAEE05}, Case{2, 0x1122AA01}, Case{0xFFFFFFFF, 0x99AAEE05}}) {
    uint32_t got = 1;
    onGame([&] { got = trackers::pickTrackerFreePreset(v, c.seed); });
    EXPECT_EQ(got, c.want) << c.seed;
  }
}

TEST_F(Trackers, WithoutTrackerPresetsInTheKitTheModelTableIsUsed) {
  const game::Entity car = vpfx::kitCar();
  const game::Entity emerus = vpfx::spawn("emerus");
  std::string carModel, emerusModel;
  bool has = true;
  onGame([&] {
    carModel = trackers::modelName(car);
    emerusModel = trackers::modelName(emerus);
    has = trackers::kitHasTrackerPreset(car);
  });
  EXPECT_FALSE(has);
  // A model without a known name is shown as its hash in 16 hex digits. These are asserts because
  // the table rows below hold only for these two models.
  ASSERT_EQ(carModel, "0x0000000000002222");
  ASSERT_EQ(emerusModel, "emerus");
  struct Case {
    const game::Entity* v;
    uint32_t seed, want;
  };
  const Case cases[] = {
      {&car, 0, 0x5566CC03}, {&car, 3, 0xBBCCFF06}, {&emerus, 4, 0x3344BB02}, {&emerus, 5, 0x7788DD04}};
  for (const Case& c : cases) {
    uint32_t got = 1;
    onGame([&] { got = trackers::pickTrackerFreePreset(*c.v, c.seed); });
    EXPECT_EQ(got, c.want) << c.seed;
  }
}

TEST_F(Trackers, TheUsersRemoveTrackerKeepsThePresetAndGivesUpAfterThreeCalls) {
  set("vparts-tracker", "stays");
  set("vparts-tracker-presets", "1");
  const game::Entity v = vpfx::kitCar();
  const int presetCalls = vkits::stats().presetCalls;
  watch(v, true, true);
  runOut();
  // The kit does have tracker-free presets, but keepPreset rules them out, so after three tries of
  // six calls each, 18 in all, the entry gives up and the tracker is still fitted.
  EXPECT_EQ(logLines(entryLine(v, "tracker 0x8BC8BE8D stays on after 3 tries")), 1);
  EXPECT_EQ(count("Couldn't remove the tracker from Car (the game refused)"), 1);
  EXPECT_EQ(vkits::stats().presetCalls, presetCalls);
  EXPECT_EQ(tgvparts::stats().removeCalls, 3 * 6);
  EXPECT_EQ(status(v), "Fitted");
}

TEST_F(Trackers, ATrackerPutBackIsRemovedAgainUntilFourCalls) {
  set("vparts-tracker", "fitted");
  const game::Entity v = vpfx::kitCar();
  watch(v, true, true);
  runOut(true);
  // logLines also matches part of a line, so this counts the first "fitted" and the three "fitted
  // again" lines: 1 + 3 = 4.
  EXPECT_EQ(logLines("trackers: Car: tracker 0x8BC8BE8D fitted"), 4);
  EXPECT_EQ(logLines("trackers: Car: tracker 0x8BC8BE8D fitted again"), 3);
  EXPECT_EQ(logLines(entryLine(v, "the game keeps putting tracker 0x8BC8BE8D back")), 1);
  EXPECT_EQ(count("Tracker removed from Car"), 1);
  EXPECT_EQ(tgvparts::stats().removeCalls, 4 * 6);
}

TEST_F(Trackers, NoTrackersOffWatchesOnlyTheUsersRequest) {
  const game::Entity v = vpfx::kitCar();
  // The switch holds back automatic watches only; a manual request goes through while it is off.
  trackers::noTrackers() = false;
  watch(v, false, false);
  EXPECT_TRUE(trackers::watched().empty());
  watch(v, true, true);
  EXPECT_EQ(trackers::watched().size(), 1u);
  // The same vehicle again: one entry, the newer.
  trackers::noTrackers() = true;
  watch(v, false, false, "Newer");
  ASSERT_EQ(trackers::watched().size(), 1u);
  EXPECT_EQ(trackers::watched()[0].name, "Newer");
  // The newer request replaces the older one whole, so an automatic watch takes over even from a
  // manual one.
  EXPECT_FALSE(trackers::watched()[0].manual);
  // No name: the catalogue's, else "this vehicle"; a vehicle that doesn't exist is not watched.
  watch(v, false, false, "");
  EXPECT_EQ(trackers::watched()[0].name, "this vehicle");
  watch({0x77, 0x77}, false, true, "Gone");
  EXPECT_EQ(trackers::watched().size(), 1u);
}

TEST_F(Trackers, WhereTheSlotCantBeReadTheEndIsUnconfirmed) {
  vpfx::knownBuild(false);
  const game::Entity v = vpfx::kitCar();
  EXPECT_EQ(status(v), "?");
  watch(v, true, true);
  runOut();
  // With nothing to read, the remove call is made once, unseen, and the notice admits that it
  // could not be confirmed.
  EXPECT_EQ(logLines(entryLine(v, "remove call made (the slot can't be read to confirm)")), 1);
  EXPECT_EQ(count("Remove Tracker done on Car (this game build can't confirm it)"), 1);
  // Automatic, and no preset of the kit has a tracker: dropped at the first check.
  watch(v, false, false);
  runOut();
  EXPECT_EQ(logLines(entryLine(v, "no preset of its kit has a tracker")), 1);
  // These six come from the manual request; the automatic one was dropped before any call.
  EXPECT_EQ(tgvparts::stats().removeCalls, 6);
}

TEST_F(Trackers, ATrackerFoundAmongTheFittedItemsAndThenGoneCountsAsOff) {
  set("vparts-tracker", "fitted");
  vpfx::knownBuild(false);
  const game::Entity v = vpfx::kitCar();
  trackers::SlotRead r;
  onGame([&] { r = trackers::readSlot(v); });
  // On a build whose slot can't be read, the tracker is still found by going through the fitted
  // items.
  EXPECT_TRUE(r.known);
  EXPECT_TRUE(r.scanned);
  EXPECT_EQ(r.item, kTracker);
  EXPECT_EQ(status(v), "Fitted");
  watch(v, true, true);
  runOut();
  EXPECT_EQ(count("Tracker removed from Car"), 1);
  EXPECT_EQ(logLines(entryLine(v, "tracker off, still off 5 s later")), 1);
  // Once it is gone the search finds nothing, which by itself proves nothing, hence "?". The watch
  // could report it off because it had seen the tracker before.
  EXPECT_EQ(status(v), "?");
}

TEST_F(Trackers, TheRemoveCallSendsAnUnknownItemTheFiveAndTheSlot) {
  const game::Entity v = vpfx::kitCar();
  struct Case {
    uint32_t item;
    int calls;
  };
  // Six calls are the five trackers and the slot. An item outside the five adds one, making seven;
  // 0 or one already covered adds none.
  for (const Case& c : {Case{0x12345678, 7}, Case{kTracker, 6}, Case{0, 6}, Case{0x8C570222, 6}}) {
    const int before = tgvparts::stats().removeCalls;
    onGame([&] { trackers::sendRemove(v, c.item); });
    EXPECT_EQ(tgvparts::stats().removeCalls - before, c.calls) << c.item;
  }
  natives::setHandler(kRemove, nullptr);
  // Whether a native exists is remembered, so the answer must be forgotten after each change of
  // handler, or the old one would still be used.
  game::forgetNativePresence();
  const int before = tgvparts::stats().removeCalls;
  onGame([&] { trackers::sendRemove(v, kTracker); });
  EXPECT_EQ(tgvparts::stats().removeCalls, before);
  natives::setHandler(kRemove, (void*)&tgVpRemoveHandler);
  game::forgetNativePresence();
  EXPECT_EQ(status({}), "");
}

TEST_F(Trackers, TrackerPresetsAreKnownByTheTable) {
  for (uint32_t p : {0x0B5A1C33u, 0x2F00AA11u, 0xE91B7705u}) EXPECT_TRUE(trackers::isTrackerPreset(p)) << p;
  // The match is on the exact id: 0x2F00AA12 is one above a table entry and still fails.
  for (uint32_t p : {0x1122AA01u, 0u, 0x2F00AA12u, 0xFFFFFFFFu}) EXPECT_FALSE(trackers::isTrackerPreset(p)) << p;
}
}  // namespace
