// Body Shape's tick on Jason over the stand-in's control block and a ped
// object of ours: the base read once, sliders as base + v/100, a control
// the game keeps setting back, the body size over the four matrices (a
// read-only copy left alone), the own body put back and a faulting routine.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "body/bodyshape.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "body_image.h"
#include "peds_fixture.h"
#include "testgame/bodyshape.h"
#include "weapons/gameimage.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
constexpr uint32_t kHandle = 0x4711;
int row(const char* key) {
  for (int i = 0; i < bodyshape::kBodyRows; ++i)
    if (std::string(bodyshape::kSliders[i].key) == key) return i;
  return -1;
}
const bodyshape::Slider& slider(const char* key) { return bodyshape::kSliders[row(key)]; }

// The game's ped object: handle, its matrix and the three copies, the last
// on a read-only page.
struct PedObject {
  uint8_t* ped;
  uint8_t* copyA;
  uint8_t* copyB;
};
float* matrixAt(uint8_t* p) { return (float*)p; }
void setMatrix(uint8_t* at, float scaleMinusOne) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, scaleMinusOne, 0, 0, 1, scaleMinusOne, 100, 200, 30, 1};
  DWORD old = 0;
  VirtualProtect(at, 64, PAGE_READWRITE, &old);
  memcpy(at, m, 64);
  VirtualProtect(at, 64, old, &old);
}
PedObject makePed(float scaleMinusOne) {
  PedObject o{};
  o.ped = (uint8_t*)VirtualAlloc(nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  o.copyA = (uint8_t*)VirtualAlloc(nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  o.copyB = (uint8_t*)VirtualAlloc(nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  memcpy(o.ped + 0x9C, &kHandle, 4);
  *(uint8_t**)(o.ped + 40) = o.copyA;
  *(uint8_t**)(o.ped + 56) = o.copyB;
  setMatrix(o.ped + 64, scaleMinusOne);
  setMatrix(o.copyA + 352, scaleMinusOne);
  setMatrix(o.copyA + 480, scaleMinusOne);
  setMatrix(o.copyB + 80, scaleMinusOne);
  DWORD old = 0;
  VirtualProtect(o.copyB, 0x1000, PAGE_READONLY, &old);
  return o;
}
float entry7(uint8_t* m) { return matrixAt(m)[7]; }
float entry11(uint8_t* m) { return matrixAt(m)[11]; }

struct Controls : Fixture {
  uintptr_t savedHeader = 0;
  double now = 10;
  void SetUp() override {
    Fixture::SetUp();
    savedHeader = gameimage::header();
    bodytest::makeImage();
    gameimage::setImageForTests(bodytest::image, nullptr);
    bodyshape::resetState();
    bodyshape::resetHooksForTests();
    bodyshape::resetControlsForTests();
    tgbody::faultControls(false);
    dataFile(L"bodyshape.ini", "");
    bodyshape::loadIni();
  }
  void TearDown() override {
    tgbody::faultControls(false);
    bodyshape::setPedObjectForTests(nullptr);
    bodyshape::resetControlsForTests();
    bodyshape::resetState();
    bodyshape::resetHooksForTests();
    gameimage::setImageForTests(nullptr, (const void*)savedHeader);
    dataFile(L"bodyshape.ini", "");
    Fixture::TearDown();
  }
  // Frames: the game's own work, then the tick.
  void ticks(int n, double step = 0.01) {
    onGameLong([&] {
      for (int i = 0; i < n; ++i) {
        tgbody::frame();
        now += step;
        bodyshape::tick(now);
      }
    });
  }
};

TEST(WantedControls, FromBodyValuesAndTheBase) {
  const bodyshape::Slider& fat = slider("chest_fat");         // with a negative control
  const bodyshape::Slider& muscle = slider("chest_muscle");   // without
  const bodyshape::Slider& round = slider("belly_round");     // shape, without
  struct Case {
    const char* what;
    int row;
    float value;
    std::set<uint32_t> present;
    std::map<uint32_t, float> base;
    std::map<uint32_t, float> want;
  };
  const Case cases[] = {
      {"-40 with the negative control", row("chest_fat"), -40, {fat.control, fat.negative},
       {{fat.control, 0.2f}, {fat.negative, 0.1f}}, {{fat.control, 0.2f}, {fat.negative, 0.5f}}},
      {"+40 with the negative control", row("chest_fat"), 40, {fat.control, fat.negative},
       {{fat.control, 0.2f}}, {{fat.control, 0.6f}, {fat.negative, 0.0f}}},
      {"-40 without the negative control present", row("chest_fat"), -40, {fat.control}, {{fat.control, 0.2f}},
       {{fat.control, -0.2f}}},
      {"muscle -30 clamped at -0.5", row("chest_muscle"), -30, {muscle.control}, {{muscle.control, -0.3f}},
       {{muscle.control, -0.5f}}},
      {"150 clamped at 1.5", row("belly_round"), 150, {round.control}, {{round.control, 0.4f}},
       {{round.control, 1.5f}}},
      {"no base: from 0", row("belly_round"), 25, {round.control}, {}, {{round.control, 0.25f}}},
      {"a control the ped lacks", row("belly_round"), 25, {fat.control}, {}, {}},
      {"0 gives nothing", row("chest_fat"), 0, {fat.control, fat.negative}, {{fat.control, 0.2f}}, {}},
  };
  for (const Case& c : cases) {
    bodyshape::Character r;
    r.body[c.row] = c.value;
    r.base = c.base;
    const auto got = bodyshape::wantedControls(r, c.present);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (const auto& [h, v] : c.want) {
      ASSERT_TRUE(got.count(h)) << c.what;
      EXPECT_NEAR(got.at(h), v, 1e-6) << c.what;
    }
  }
}

TEST_F(Controls, SlidersGiveTheBasePlusTheirValueAndGoBackToIt) {
  const bodyshape::Slider& fat = slider("chest_fat");
  const bodyshape::Slider& biceps = slider("biceps");
  const uint32_t hashes[] = {fat.control, fat.negative, biceps.control, 0xABCDEF01};
  const float values[] = {0.1f, 0.05f, 0.2f, 0.7f};
  tgbody::Body body = tgbody::makeBody(kHandle, hashes, values, 4);
  PedObject o = makePed(0);
  bodyshape::setPedObjectForTests(o.ped);
  bodyshape::Character& j = bodyshape::character(0);
  j.body[row("chest_fat")] = 40;
  j.body[row("biceps")] = -30;
  ticks(3);
  EXPECT_EQ(logCount("bodyshape: bound (image "), 1);
  EXPECT_EQ(logCount("bodyshape: Jason's own body read: 3 control values kept as the base"), 1);
  ASSERT_EQ(j.base.size(), 3u);
  EXPECT_FLOAT_EQ(j.base.at(fat.negative), 0.05f);
  EXPECT_NEAR(tgbody::control(body, fat.control), 0.5f, 1e-6);
  EXPECT_NEAR(tgbody::control(body, fat.negative), 0.05f, 1e-6);
  EXPECT_NEAR(tgbody::control(body, biceps.control), -0.1f, 1e-6);
  EXPECT_EQ(tgbody::writes(body, fat.control), 1);
  EXPECT_EQ(tgbody::writes(body, fat.negative), 0);  // held its wanted value already
  EXPECT_EQ(tgbody::control(body, 0xABCDEF01), 0.7f);
  EXPECT_TRUE(bodyshape::saveSchedule().pending);

  // Back to 0: the base written once, the control forgotten.
  j.body[row("chest_fat")] = 0;
  ticks(3);
  EXPECT_NEAR(tgbody::control(body, fat.control), 0.1f, 1e-6);
  EXPECT_EQ(tgbody::writes(body, fat.control), 2);
  EXPECT_EQ(bodyshape::written().count(fat.control), 0u);
  EXPECT_EQ(bodyshape::written().count(biceps.control), 1u);

  // The own body back: every written control at its base.
  onGameLong([] { bodyshape::putOwnBodyBack(); });
  EXPECT_NEAR(tgbody::control(body, biceps.control), 0.2f, 1e-6);
  EXPECT_TRUE(bodyshape::written().empty());
  EXPECT_EQ(logCount("bodyshape: the character's own body put back"), 1);
  EXPECT_FALSE(bodyshape::saveSchedule().pending);  // written at once
}

TEST_F(Controls, AControlTheGameKeepsSettingBackIsLeftToItUntilTheNextChange) {
  const bodyshape::Slider& fat = slider("belly_fat");
  const uint32_t hashes[] = {fat.control};
  const float values[] = {0.0f};
  tgbody::Body body = tgbody::makeBody(kHandle, hashes, values, 1);
  PedObject o = makePed(0);
  bodyshape::setPedObjectForTests(o.ped);
  bodyshape::character(0).body[row("belly_fat")] = 50;
  tgbody::fightControl(body, fat.control, 0.0f);
  ticks(60);  // 0.6 s
  EXPECT_EQ(tgbody::writes(body, fat.control), 45);
  EXPECT_EQ(logCount("bodyshape: the game keeps setting control EFC858C0 back (46 times in "), 1);
  EXPECT_EQ(logCount("left to the game"), 1);
  // A change by the user: written again.
  bodyshape::changes().body = true;
  ticks(1);
  EXPECT_EQ(tgbody::writes(body, fat.control), 46);
  // Disagreements spread over more than 3 s never give it up.
  ticks(100, 0.1);
  EXPECT_EQ(logCount("left to the game"), 1);
}

TEST_F(Controls, BodySizeScalesTheMatricesUpTo125AndNotTheReadOnlyCopy) {
  PedObject o = makePed(0.0f);
  bodyshape::setPedObjectForTests(o.ped);
  bodyshape::Character& j = bodyshape::character(0);
  j.size = 150;
  ticks(2);
  EXPECT_EQ(logCount("bodyshape: Jason's own size is 1.000"), 1);
  EXPECT_FLOAT_EQ(j.ownSize, 1.0f);
  EXPECT_TRUE(bodyshape::sizeApplied());
  for (uint8_t* m : {o.ped + 64, o.copyA + 352, o.copyA + 480}) {
    EXPECT_NEAR(entry7(m), 0.25f, 1e-6);
    EXPECT_NEAR(entry11(m), 0.25f, 1e-6);
  }
  EXPECT_EQ(entry7(o.copyB + 80), 0.0f);  // read-only: not written, and no fault
  j.size = 100;
  ticks(1);
  EXPECT_FALSE(bodyshape::sizeApplied());
  EXPECT_NEAR(entry7(o.ped + 64), 0.0f, 1e-6);
}

TEST_F(Controls, AnUnknownOwnSizeScalesNothing) {
  PedObject o = makePed(0.35f);  // not a scale as the game keeps it
  bodyshape::setPedObjectForTests(o.ped);
  bodyshape::Character& j = bodyshape::character(0);
  j.size = 150;
  ticks(3);
  EXPECT_EQ(j.ownSize, 0.0f);
  EXPECT_FALSE(bodyshape::sizeApplied());
  EXPECT_FLOAT_EQ(entry7(o.ped + 64), 0.35f);
  EXPECT_FLOAT_EQ(entry7(o.copyA + 352), 0.35f);
  EXPECT_EQ(logCount("own size is"), 0);
}

TEST_F(Controls, AFaultInTheControlRoutineSwitchesBodyShapeOffWithOneNotice) {
  const bodyshape::Slider& fat = slider("hip_fat");
  const uint32_t hashes[] = {fat.control};
  const float values[] = {0.0f};
  tgbody::Body body = tgbody::makeBody(kHandle, hashes, values, 1);
  PedObject o = makePed(0);
  bodyshape::setPedObjectForTests(o.ped);
  bodyshape::character(0).body[row("hip_fat")] = 30;
  tgbody::faultControls(true);
  ticks(5);
  EXPECT_TRUE(bodyshape::isOff());
  EXPECT_EQ(logCount("bodyshape: a game call faulted: Body Shape is off until you restart"), 1);
  EXPECT_EQ(tgbody::calls(tgbody::kSetControl), 1);  // nothing after the fault
  tgbody::faultControls(false);
  ticks(3);
  EXPECT_EQ(tgbody::calls(tgbody::kSetControl), 1);
  EXPECT_TRUE(bodyshape::presentControls().empty());
  (void)body;
}

TEST_F(Controls, AQuietTickAsksNothingOfTheGame) {
  PedObject o = makePed(0);
  bodyshape::setPedObjectForTests(o.ped);
  const int64_t owners = tgbody::calls(tgbody::kBodyOwner);
  ticks(10);
  EXPECT_EQ(tgbody::calls(tgbody::kBodyOwner), owners);
  EXPECT_EQ(logCount("bodyshape: the ped played is"), 0);
}

}  // namespace
