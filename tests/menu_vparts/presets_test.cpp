// Presets on the stand-in's kit vehicles: the body kept for the three that
// strip it, plain presets, the game's item and preset lists, finding the
// preset of an item list, the applied-preset memory and the version keys.
#include <gtest/gtest.h>

#include "core/format.h"
#include "core/jobs.h"
#include "menu_fixture.h"
#include "peds/models.h"
#include "testgame/entities.h"
#include "testgame/vkits.h"
#include "vehicles/presets.h"
#include "vparts_fixture.h"

namespace {
using vehfx::onGame;
using vpfx::joaat;
using V = std::vector<uint32_t>;

struct Presets : vpfx::Fixture {};

// Runs fn through menufx::onGame with 400 and returns its count, which the tests compare as
// frames. A negative count fails here, but it is still returned, so the caller's own comparison
// runs on it too.
int framesOf(const std::function<void()>& fn) {
  const int n = menufx::onGame(fn, 400);
  EXPECT_GE(n, 0);
  return n;
}

TEST_F(Presets, ABodyPresetPutsTheStrippedPartsBack) {
  const game::Entity car = vpfx::kitCar();
  const std::string before = vpfx::fittedText(car);
  bool ok = false;
  // Enqueueing alone applies nothing: runJobs has to come before ok is read. The job holds ok by
  // reference, so the variable must outlive it.
  ASSERT_TRUE(jobs::enqueue("Applying a preset", [&] { ok = presets::apply(car, 0x526BC3A0); }));
  vehfx::runJobs();
  EXPECT_TRUE(ok);
  EXPECT_EQ(vkits::stats().presetCalls, 1);
  // The log prints hashes as eight hex digits without 0x, so the expected text is built in the
  // same form.
  const std::string low = util::format("%08X", joaat("tg_spoiler_low"));
  const std::string line = vehfx::logLine("presets: 0x526BC3A0 keeps the body: ");
  // The comparison starts at "presets: ", whatever the logger writes in front. The expected line
  // traces the work: three items, one left after the preset, then two put back behind it, so the
  // order in "now" differs from "before".
  EXPECT_EQ(line.substr(line.find("presets: ")),
            "presets: 0x526BC3A0 keeps the body: mod items before D4F4F125 88201601 " + low +
                " | put back D4F4F125 88201601 | now " + low + " D4F4F125 88201601 (3 -> 1 items in all)");
  // The order of the parts may change, so the two texts are compared by the hashes they hold and
  // by length, not for equality.
  const std::string after = vpfx::fittedText(car);
  for (const char* h : {"D4F4F125", "88201601"}) EXPECT_NE(after.find(h), std::string::npos) << after;
  EXPECT_EQ(after.size(), before.size());
}

TEST_F(Presets, ABodyPresetThatChangesNothingWaitsThirtyFramesAndPutsNothingBack) {
  const game::Entity car = vpfx::kitCar();
  // The job is queued and drained inside one counted call, so the frames that apply waits through
  // end up in the number framesOf returns.
  const int frames = framesOf([&] {
    ASSERT_TRUE(jobs::enqueue("Applying a preset", [&] { EXPECT_TRUE(presets::apply(car, 0x691E2C3B)); }));
    while (jobs::runNext()) {
    }
  });
  EXPECT_GE(frames, 30);
  EXPECT_EQ(vehfx::logLines("presets: 0x691E2C3B: the parts didn't change (3), nothing to put back"), 1);
  // The add counter shows that nothing was put back, apart from what the log line claims.
  EXPECT_EQ(vkits::stats().addCalls, 0);
}

TEST_F(Presets, APlainPresetPassesNoFrame) {
  const game::Entity car = vpfx::kitCar();
  const uint32_t race = joaat("tg_preset_race");
  // An empty call gives the baseline. Comparing with it leaves out whatever frames the harness
  // itself needs.
  const int idle = framesOf([] {});
  const int frames = framesOf([&] { EXPECT_TRUE(presets::apply(car, race)); });
  EXPECT_EQ(frames, idle);
  onGame([&] {
    const V items = presets::vehicleItems(car);
    // Vector equality makes the order part of the check: the two body items stay in front, and the
    // race wing and the engine follow.
    EXPECT_EQ(items, (V{0xD4F4F125, 0x88201601, joaat("tg_spoiler_race_wing"), joaat("tg_engine_2")}));
    // Preset 0 and the entity {0, 0} are both refused before a preset is put on, which is why the
    // counter below still stands at 1.
    EXPECT_FALSE(presets::applyPlain(car, 0));
    EXPECT_FALSE(presets::applyPlain({0, 0}, race));
  });
  EXPECT_EQ(vkits::stats().presetCalls, 1);
}

TEST_F(Presets, OnAnotherBuildTheBodyPresetIsAppliedAndTheLogSaysSo) {
  const game::Entity car = vpfx::kitCar();
  // The build is marked unknown after the car is made. The preset must still go on and return
  // true; what falls away is putting the body back.
  vpfx::knownBuild(false);
  onGame([&] { EXPECT_TRUE(presets::apply(car, 0x526BC3A0)); });
  EXPECT_EQ(vehfx::logLines("presets: 0x526BC3A0 applied; this build can't read the car's parts, so its body can't "
                            "be put back"),
            1);
  EXPECT_EQ(vkits::stats().presetCalls, 1);
}

TEST_F(Presets, TheGamesListsTheKitAndFindingAPreset) {
  const game::Entity car = vpfx::kitCar();
  const game::Entity bike = vpfx::spawn("tg_bike_a");
  const uint32_t race = joaat("tg_preset_race");
  onGame([&] {
    EXPECT_TRUE(presets::available());
    EXPECT_EQ(presets::vehiclePresets(car), (V{0x526BC3A0, 0x691E2C3B, race}));
    EXPECT_TRUE(presets::vehiclePresets(bike).empty());
    EXPECT_TRUE(presets::vehicleItems({0, 0}).empty());
    EXPECT_EQ(presets::vehicleKit(car), joaat("tg_kit_standin"));
    EXPECT_EQ(presets::vehicleKit(bike), 0u);
    // These are the items the race preset leaves on the car, in another order than the game lists
    // them, so a match can't depend on order. The list {1, 2} below fits no preset and gives 0.
    const V raced = {joaat("tg_engine_2"), 0x88201601, 0xD4F4F125, joaat("tg_spoiler_race_wing")};
    EXPECT_EQ(presets::findPresetFor(car, {0x691E2C3B, race}, raced), race);
    EXPECT_EQ(presets::findPresetFor(car, {0x691E2C3B}, {1, 2}), 0u);
  });
}

TEST_F(Presets, TheAppliedPresetMemoryKeepsOneRecordAVehicleAndDropsTheGone) {
  const game::Entity a = vpfx::spawn("emerus"), b = vpfx::spawn("buffalo"), c = vpfx::spawn("emerus");
  // The memory outlives a single call, so it is emptied first; otherwise the 0 expected for c
  // could be spoiled by an earlier record.
  vehicles::forgetAppliedPresets();
  onGame([&] {
    vehicles::noteAppliedPreset(a, 1);
    vehicles::noteAppliedPreset(b, 2);
    // A second note for the same vehicle replaces the first: a reads 3, not 1. Vehicle c shares
    // a's model and still reads 0, so records belong to the entity.
    vehicles::noteAppliedPreset(a, 3);
    EXPECT_EQ(vehicles::appliedPreset(a), 3u);
    EXPECT_EQ(vehicles::appliedPreset(b), 2u);
    EXPECT_EQ(vehicles::appliedPreset(c), 0u);
  });
  entities::remove({b.a, b.b});
  onGame([&] {
    // Noting preset 0 clears a's record. Vehicle b was removed from the world just before, and its
    // 2 must read as 0 from here on.
    vehicles::noteAppliedPreset(a, 0);
    EXPECT_EQ(vehicles::appliedPreset(a), 0u);
    EXPECT_EQ(vehicles::appliedPreset(b), 0u);
  });
}

TEST_F(Presets, TheVersionKeyNamesThePresetOrTheListElseTheFallbackStands) {
  models::Model m;
  m.name = "emerus";
  // The preset wins over the item list: with 0x1A and {0x2} both given, the key holds 0x1A alone.
  // The list is used when the preset is 0, as the next case shows.
  EXPECT_EQ(vehicles::versionKey(m, {"", 0x1A, {0x2}, {}}), "emerus|0x0000001A");
  EXPECT_EQ(vehicles::versionKey(m, {"", 0, {0x2, 0xABC}, {}}), "emerus|0x00000002,0x00000ABC");
  // A version with a name and just its last list filled has no key, and its name "Cop" isn't used
  // either: the fallback comes back.
  EXPECT_EQ(vehicles::versionKey(m, {"Cop", 0, {}, {0x5}}), "");
  EXPECT_EQ(vehicles::versionName(m, {"Cop", 0, {}, {0x5}}, "Emerus"), "Emerus");
  EXPECT_EQ(vehicles::versionName(m, {"", 0x1A, {}, {}}, "Emerus Police"), "Emerus Police");
}
}  // namespace
