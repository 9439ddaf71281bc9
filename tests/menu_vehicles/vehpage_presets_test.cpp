// Next and Previous Preset over the stand-in kit's three presets (two that
// keep the body, run as jobs): the step from no preset, the wrap, a vehicle
// without presets and a full job queue.
#include "core/jobs.h"
#include "core/notices.h"
#include "vehicles/presets.h"
#include "vehicles/vehicle_page.h"
#include "testgame/world.h"
#include "vparts_fixture.h"

using namespace vehfx;

namespace {
constexpr uint32_t kBody1 = 0x526BC3A0, kBody3 = 0x691E2C3B;

struct PresetStep : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    vehicles::resetActionsForTests();
    vehicles::forgetAppliedPresets();
  }
};

void step(int by) {
  onGame([by] { vehicles::stepPreset(by); });
}

TEST_F(PresetStep, FromNoPresetNextTakesTheFirstPreviousTheLastAndNextWraps) {
  const game::Entity v = vpfx::kitCar();
  const uint32_t race = vpfx::joaat("tg_preset_race");
  step(-1);
  EXPECT_EQ(vehicles::presetStepText(), "3 of 3");
  EXPECT_EQ(vehicles::appliedPreset(v), race);
  EXPECT_FALSE(jobs::busy());  // a plain preset goes on at once
  EXPECT_EQ(logLines("presets: "), 1);
  struct Case {
    const char* text;
    uint32_t preset;
    bool job;
  };
  for (const Case& c : {Case{"1 of 3", kBody1, true}, Case{"2 of 3", kBody3, true}, Case{"3 of 3", race, false},
                        Case{"1 of 3", kBody1, true}}) {
    ui::clearNotices();
    step(1);
    EXPECT_EQ(vehicles::presetStepText(), c.text);
    EXPECT_EQ(vehicles::appliedPreset(v), c.preset);
    EXPECT_EQ(jobs::busy(), c.job) << c.text;
    EXPECT_EQ(notices().size(), 1u);
    EXPECT_NE(notices()[0].find(std::string(": preset ") + c.text), std::string::npos) << notices()[0];
    runJobs();
  }
  // A remembered preset the list doesn't hold counts as none.
  vehicles::noteAppliedPreset(v, 0x0BADF00D);
  step(1);
  EXPECT_EQ(vehicles::presetStepText(), "1 of 3");
  runJobs();
}

TEST_F(PresetStep, AFullQueueRefusesTheJobButTheStepMovesOn) {
  const game::Entity v = vpfx::kitCar();
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(jobs::enqueue("Waiting", [] {}));
  step(1);
  EXPECT_TRUE(hasNotice("Busy: a job is still running"));
  EXPECT_EQ(vehicles::presetStepText(), "1 of 3");
  EXPECT_EQ(vehicles::appliedPreset(v), kBody1);
  runJobs();
}

TEST_F(PresetStep, AVehicleWithoutPresetsEmptiesTheStepText) {
  vpfx::kitCar();
  step(1);
  EXPECT_EQ(vehicles::presetStepText(), "1 of 3");
  runJobs();
  const game::Entity bike = vpfx::spawn("tg_bike_a");
  world::change("driver", 0);
  world::change("vehicle", 0);
  seat(me(), bike);
  ui::clearNotices();
  step(1);
  EXPECT_EQ(vehicles::presetStepText(), "");
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_NE(notices()[0].find(": the game lists no presets for it"), std::string::npos) << notices()[0];
}

}  // namespace
