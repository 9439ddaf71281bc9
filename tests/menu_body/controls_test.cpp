// Body Shape's tick on Jason over the stand-in's control block and a ped
// object of ours: the base read once, sliders as base + v/100, a control
// the game keeps setting back, the body size over the four matrices (a
// read-only copy left alone), the own body put back and a faulting routine.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "body/bodyshape.h"
#include "body/pose.h"
#include "body/shapecontrols.h"
#include "body/shapehooks.h"
#include "body/shapepages.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/notices.h"
#include "body_image.h"
#include "peds_fixture.h"
#include "testgame/bodyshape.h"
#include "testgame/world_custody.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "weapons/gameimage.h"
#include "world_fixture.h"

using namespace pedstest;

namespace {
// Joins the two halves of a test: makePed stores it in the ped object at 0x9C, and makeBody gets
// the same value for the control block.
constexpr uint32_t kHandle = 0x4711;
// The key must be one from the slider table, as slider() and the tests use the result as an index
// without checking for -1.
int row(const char* key) {
  for (int i = 0; i < bodyshape::kBodyRows; ++i)
    if (std::string(bodyshape::kSliders[i].key) == key) return i;
  return -1;
}
const bodyshape::Slider& slider(const char* key) { return bodyshape::kSliders[row(key)]; }

// The game's ped object: handle, its matrix and the three copies, the last
// on a read-only page.
struct PedObject {
  // Its own matrix is at offset 64; the pointers to the two copy pages are at offsets 40 and 56.
  uint8_t* ped;
  // Holds two matrices, at offsets 352 and 480, both on a writable page.
  uint8_t* copyA;
  // Holds one matrix, at offset 80. makePed leaves this page read-only.
  uint8_t* copyB;
};
float* matrixAt(uint8_t* p) { return (float*)p; }
// The size is kept as scale minus one in entries 7 and 11, so 0 is normal size and 0.25 is 125%.
// The page is opened for the copy and then given back its earlier protection, which lets this
// write to a read-only page too.
void setMatrix(uint8_t* at, float scaleMinusOne) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, scaleMinusOne, 0, 0, 1, scaleMinusOne, 100, 200, 30, 1};
  DWORD old = 0;
  VirtualProtect(at, 64, PAGE_READWRITE, &old);
  memcpy(at, m, 64);
  VirtualProtect(at, 64, old, &old);
}
// VirtualAlloc hands out zeroed pages, so whatever isn't set here reads as 0. The four matrices
// start out with the same scale, as the size tests expect.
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
  // Write protection makes a stray write to this copy fault instead of passing unnoticed, which
  // the body size test relies on.
  VirtualProtect(o.copyB, 0x1000, PAGE_READONLY, &old);
  return o;
}
float entry7(uint8_t* m) { return matrixAt(m)[7]; }
float entry11(uint8_t* m) { return matrixAt(m)[11]; }

// A null value deletes the variable, so no hook record finds what an earlier test left in the
// environment.
void clearHookVariables() {
  for (int i = 0; i < bodyshape::kHookCount; ++i) SetEnvironmentVariableA(bodyshape::hookRecord(i).variable, nullptr);
}

struct Controls : Fixture {
  // The image header in use before the test; TearDown hands it back to gameimage.
  uintptr_t savedHeader = 0;
  // Seconds, advanced by ticks() alone, so waits of minutes cost no real time. It is also the time
  // base for the due times the save tests set.
  double now = 10;
  void SetUp() override {
    Fixture::SetUp();
    savedHeader = gameimage::header();
    bodytest::makeImage();
    // The image has to be built by now, since the resets and the ticks that follow work against
    // it.
    gameimage::setImageForTests(bodytest::image, nullptr);
    bodyshape::resetState();
    bodyshape::resetHooksForTests();
    bodyshape::resetControlsForTests();
    bodyshape::resetPoseForTests();
    clearHookVariables();
    tgbody::faultControls(false);
    dataFile(L"bodyshape.ini", "");
    bodyshape::loadIni();
  }
  void TearDown() override {
    // The fault is lifted first so that shutdown runs against working routines. Shutdown in turn
    // comes before the ped object, the records and the image are taken away.
    tgbody::faultControls(false);
    bodyshape::shutdown(true);
    clearHookVariables();
    bodyshape::resetPoseForTests();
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
        // The game's work goes first, so a value it sets back is already in place when the tick of
        // the same frame looks at the control.
        tgbody::frame();
        now += step;
        bodyshape::tick(now);
      }
    });
  }
};

// Checks the arithmetic alone, with no image, ped or game thread: sliders, base and present
// controls go in, and the values to write come out.
TEST(WantedControls, FromBodyValuesAndTheBase) {
  const bodyshape::Slider& fat = slider("chest_fat");         // with a negative control
  const bodyshape::Slider& muscle = slider("chest_muscle");   // without
  const bodyshape::Slider& round = slider("belly_round");     // shape, without
  struct Case {
    const char* what;
    int row;
    float value;
    // Controls the ped has. A slider whose control isn't among them yields no value, even when it
    // is set.
    std::set<uint32_t> present;
    std::map<uint32_t, float> base;
    std::map<uint32_t, float> want;
  };
  // A slider adds v/100 to the base. At -40 with a negative control present, the amount goes there
  // (0.1 + 0.4 = 0.5) and the main control stays at its base of 0.2; without one, the main control
  // goes down (0.2 - 0.4 = -0.2). Results are held within -0.5 and 1.5: -0.3 - 0.3 = -0.6 gives
  // -0.5, and 0.4 + 1.5 = 1.9 gives 1.5.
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
    // With equal sizes and each expected hash found below, the result can't hold a control that
    // wasn't wanted.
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
  // The last hash belongs to none of the sliders set here. It must keep its 0.7 and stay out of
  // the base, which is why four controls give three base values.
  const uint32_t hashes[] = {fat.control, fat.negative, biceps.control, 0xABCDEF01};
  const float values[] = {0.1f, 0.05f, 0.2f, 0.7f};
  tgbody::Body body = tgbody::makeBody(kHandle, hashes, values, 4);
  PedObject o = makePed(0);
  bodyshape::setPedObjectForTests(o.ped);
  bodyshape::Character& j = bodyshape::character(0);
  // Expected: chest fat 0.1 + 0.4 = 0.5 with its negative control left at 0.05, and biceps 0.2 -
  // 0.3 = -0.1, since no negative control for it is in the block.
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
  // One write over three ticks: a control that already holds its wanted value isn't written again.
  EXPECT_EQ(tgbody::writes(body, fat.control), 1);
  EXPECT_EQ(tgbody::writes(body, fat.negative), 0);  // held its wanted value already
  EXPECT_EQ(tgbody::control(body, 0xABCDEF01), 0.7f);
  // The sliders were set directly and not through a menu action, so this save was scheduled by the
  // ticks themselves.
  EXPECT_TRUE(bodyshape::saveSchedule().pending);

  // Back to 0: the base written once, the control forgotten.
  j.body[row("chest_fat")] = 0;
  ticks(3);
  EXPECT_NEAR(tgbody::control(body, fat.control), 0.1f, 1e-6);
  // The second write is the return to base. A slider at 0 yields no wanted value, so the tick
  // knows of this control only through written(), and drops it from there once the base is back.
  EXPECT_EQ(tgbody::writes(body, fat.control), 2);
  EXPECT_EQ(bodyshape::written().count(fat.control), 0u);
  // Biceps is still shaped, so its entry has to stay: putOwnBodyBack needs it to know what to
  // undo.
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
  // The first 45 disagreements are each answered with a write. The 46th gives the control up
  // instead, so the log says 46 while the write count stays at 45 for the rest of the 60 ticks.
  EXPECT_EQ(tgbody::writes(body, fat.control), 45);
  EXPECT_EQ(logCount("bodyshape: the game keeps setting control EFC858C0 back (46 times in "), 1);
  EXPECT_EQ(logCount("left to the game"), 1);
  // A change by the user: written again.
  bodyshape::changes().body = true;
  // The body change flag ends the truce, and a single tick writes the control once more.
  ticks(1);
  EXPECT_EQ(tgbody::writes(body, fat.control), 46);
  // Disagreements spread over more than 3 s never give it up.
  ticks(100, 0.1);
  // These 100 ticks are 0.1 s apart, so about 30 disagreements fall within any 3 s, short of the
  // 46 that give a control up. The count is still the one from the first half.
  EXPECT_EQ(logCount("left to the game"), 1);
}

TEST_F(Controls, BodySizeScalesTheMatricesUpTo125AndNotTheReadOnlyCopy) {
  PedObject o = makePed(0.0f);
  bodyshape::setPedObjectForTests(o.ped);
  bodyshape::Character& j = bodyshape::character(0);
  // Over the limit on purpose: 150 is held at 125, so with an own size of 1.0 the entries become
  // 1.25 - 1 = 0.25.
  j.size = 150;
  ticks(2);
  EXPECT_EQ(logCount("bodyshape: Jason's own size is 1.000"), 1);
  EXPECT_FLOAT_EQ(j.ownSize, 1.0f);
  EXPECT_TRUE(bodyshape::sizeApplied());
  // The three writable matrices. The fourth is checked separately because it must not change.
  for (uint8_t* m : {o.ped + 64, o.copyA + 352, o.copyA + 480}) {
    EXPECT_NEAR(entry7(m), 0.25f, 1e-6);
    EXPECT_NEAR(entry11(m), 0.25f, 1e-6);
  }
  EXPECT_EQ(entry7(o.copyB + 80), 0.0f);  // read-only: not written, and no fault
  j.size = 100;
  ticks(1);
  // At 100 the own scale is written back and the size no longer counts as applied, so the entry
  // returns to 1.0 - 1 = 0.
  EXPECT_FALSE(bodyshape::sizeApplied());
  EXPECT_NEAR(entry7(o.ped + 64), 0.0f, 1e-6);
}

TEST_F(Controls, AnUnknownOwnSizeScalesNothing) {
  // An entry of 0.35 would mean an own size of 1.35, which isn't accepted as one. Scaling from a
  // wrong own size would distort the ped, and putting it back would be wrong as well.
  PedObject o = makePed(0.35f);  // not a scale as the game keeps it
  bodyshape::setPedObjectForTests(o.ped);
  bodyshape::Character& j = bodyshape::character(0);
  j.size = 150;
  ticks(3);
  // 0 stands for an own size not known. The size slider then has no effect, and the matrices keep
  // what they held.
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
  // The routine works again, yet the call count must stay at 1: being off lasts for the session
  // and doesn't depend on whether a later call would succeed.
  tgbody::faultControls(false);
  ticks(3);
  EXPECT_EQ(tgbody::calls(tgbody::kSetControl), 1);
  EXPECT_TRUE(bodyshape::presentControls().empty());
  (void)body;
}

// Experimental Options off (during play, or from the start with
// bodyshape.ini holding a shape): the character's own body and size, given
// back once as at Unload, and nothing written while they are off; the
// sliders keep the player's values, and on again the shape comes back.
TEST_F(Controls, ExperimentalOptionsOffPutTheOwnBodyBackUntilTheyAreOn) {
  // Both passes must end alike; they differ in whether anything was ever written that has to be
  // undone.
  for (const bool duringPlay : {true, false}) {
    SCOPED_TRACE(duringPlay ? "switched off during play" : "off from the start");
    // Called by hand for each pass, in addition to the calls gtest makes around the test, so the
    // second pass starts with new records, controls and write counts.
    SetUp();
    const bodyshape::Slider& fat = slider("chest_fat");
    const uint32_t hashes[] = {fat.control};
    const float values[] = {0.1f};
    tgbody::Body body = tgbody::makeBody(kHandle, hashes, values, 1);
    PedObject o = makePed(0);
    bodyshape::setPedObjectForTests(o.ped);
    bodyshape::Character& j = bodyshape::character(0);
    j.body[row("chest_fat")] = 40;
    j.size = 120;
    if (duringPlay) {
      ticks(3);
      ASSERT_NEAR(tgbody::control(body, fat.control), 0.5f, 1e-6);
      ASSERT_NEAR(entry7(o.ped + 64), 0.2f, 1e-6);
    }
    ui::experimentalOptions = false;
    ticks(3);
    // Three ticks are given for the own body to come back. The count taken here is then compared
    // after 20 more, which shows that the put-back happens once and isn't repeated.
    const int writes = tgbody::writes(body, fat.control);
    ticks(20);
    EXPECT_NEAR(tgbody::control(body, fat.control), 0.1f, 1e-6) << "the character's own value";
    EXPECT_NEAR(entry7(o.ped + 64), 0.0f, 1e-6) << "the character's own size";
    EXPECT_EQ(tgbody::writes(body, fat.control), writes) << "nothing written while they are off";
    // During play there are two writes, the shape (0.5) and the return to base (0.1). Off from the
    // start, the control already holds its own value, so there are none.
    EXPECT_EQ(writes, duringPlay ? 2 : 0);
    EXPECT_EQ(j.body[row("chest_fat")], 40.0f);
    EXPECT_EQ(j.size, 120.0f);

    ui::experimentalOptions = true;
    ticks(3);
    // 0.1 + 0.4 again. Had the shaped value been taken for the base at some point, this would come
    // out at 0.9.
    EXPECT_NEAR(tgbody::control(body, fat.control), 0.5f, 1e-6) << "shaped again";
    EXPECT_NEAR(entry7(o.ped + 64), 0.2f, 1e-6);
    TearDown();
  }
}

TEST_F(Controls, AQuietTickAsksNothingOfTheGame) {
  PedObject o = makePed(0);
  bodyshape::setPedObjectForTests(o.ped);
  // With the sliders and size at their defaults there is nothing to do. The count is compared with
  // its value here, so calls made before the ticks don't matter.
  const int64_t owners = tgbody::calls(tgbody::kBodyOwner);
  ticks(10);
  EXPECT_EQ(tgbody::calls(tgbody::kBodyOwner), owners);
  EXPECT_EQ(logCount("bodyshape: the ped played is"), 0);
}

}  // namespace

namespace {
// Adds a menu to the Controls fixture. The pages and Body Shape's own page state are reset
// together, so registerPages starts from nothing in each test.
struct Pages : Controls {
  void SetUp() override {
    Controls::SetUp();
    ui::resetPages();
    bodyshape::resetPagesForTests();
    // Takes index 0, so the Body Shape pages follow a page that isn't theirs.
    ui::addPage("Main", "main_menu");
  }
  void TearDown() override {
    ui::resetPages();
    bodyshape::resetPagesForTests();
    Controls::TearDown();
  }
  // The page opened (built) on the game thread; its rows.
  std::vector<ui::Row> open(int32_t index) {
    std::vector<ui::Row> rows;
    onGameLong([&] {
      // Opening builds the rows from the current records and ped, so a test that changes either
      // has to open the page again to see it. The rows are then copied out for use off the game
      // thread.
      ui::openPage(index);
      rows = ui::page(index).rows;
    });
    return rows;
  }
  // The result points into the list passed in and is valid only until that list is assigned again
  // or goes out of scope.
  static const ui::Row* find(const std::vector<ui::Row>& rows, const std::string& label) {
    for (const ui::Row& r : rows)
      if (r.label == label) return &r;
    return nullptr;
  }
  // A row of a temporary list would be freed before it is read.
  static const ui::Row* find(std::vector<ui::Row>&&, const std::string&) = delete;
};

TEST_F(Pages, SixteenPagesOutOfRememberOptions) {
  const int32_t main = bodyshape::registerPages();
  EXPECT_EQ(bodyshape::registerPages(), main);  // once
  EXPECT_EQ(ui::page(main).id, "body_shape");
  EXPECT_EQ(ui::pageCount(), 1 + 16);
  // The pages are registered in one run, so the main page's index plus an offset reaches a given
  // sub-page.
  for (int32_t i = main; i < main + 16; ++i) {
    EXPECT_FALSE(ui::page(i).remember) << ui::page(i).title;
    EXPECT_TRUE(bodyshape::isBodyShapePage(i)) << i;
    if (i != main) {
      EXPECT_EQ(ui::page(i).id, "") << ui::page(i).title;
    }
  }
  EXPECT_FALSE(bodyshape::isBodyShapePage(0));
  const std::vector<ui::Row> rows = open(main);
  // 17 rows in groups: the character, four at 1 to 4, six at 5 to 10, three at 11 to 13 and three
  // at 14 to 16. The indexes checked below follow from these groups.
  ASSERT_EQ(rows.size(), 1u + 4 + 6 + 3 + 3);
  EXPECT_EQ(rows[0].label, "Character");
  std::string character;
  onGameLong([&] { character = rows[0].valueProvider(); });
  EXPECT_EQ(character, "Jason");
  EXPECT_EQ(rows[1].label, "Body Fat");
  EXPECT_EQ(rows[1].availability, 1);
  EXPECT_EQ(rows[5].label, "Chest");
  EXPECT_EQ(rows[5].availability, 0);
  EXPECT_EQ(rows[14].label, "Random Body");
  EXPECT_EQ(rows[14].availability, 1);
  EXPECT_EQ(rows[16].label, "Reset Everything");
}

TEST_F(Pages, BodySizeStopsAt125OrBelowWithALargerOwnSize) {
  const int32_t main = bodyshape::registerPages();
  struct Case {
    float own;
    float max;
  };
  // The limit is on own size times slider, rounded down to a whole step: 125 / 1.05 = 119.05 gives
  // 119, and 125 / 1.2 = 104.2 gives 104. An own size of 0 is unknown and leaves the full 125.
  for (const Case& c : {Case{0, 125}, Case{1.0f, 125}, Case{1.05f, 119}, Case{1.2f, 104}}) {
    bodyshape::character(0).ownSize = c.own;
    const std::vector<ui::Row> rows = open(main);
    const ui::Row* size = find(rows, "Body Size");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->floatMin, 100);
    EXPECT_EQ(size->floatMax, c.max) << c.own;
  }
}

TEST_F(Pages, BodyFatSetsTheTwelveFatRowsAndShowsTheirMean) {
  const int32_t main = bodyshape::registerPages();
  bodyshape::Character& j = bodyshape::character(0);
  // Two rows that aren't fat rows, set to values of their own so that a write to them by Body Fat
  // would show.
  j.body[row("biceps")] = 15;
  j.body[row("hip_width")] = -10;
  std::vector<ui::Row> rows = open(main);
  const ui::Row* fat = find(rows, "Body Fat");
  ASSERT_TRUE(fat);
  *fat->floatTarget = 20;
  // Moving the slider only changes the row's target; the action is what carries the value over to
  // the twelve rows.
  onGameLong([&] { fat->action(); });
  int fats = 0;
  for (int i = 0; i < bodyshape::kBodyRows; ++i)
    if (bodyshape::kSliders[i].kind == bodyshape::kFat) {
      EXPECT_EQ(j.body[i], 20) << bodyshape::kSliders[i].key;
      ++fats;
    }
  EXPECT_EQ(fats, 12);
  EXPECT_EQ(j.body[row("biceps")], 15);
  EXPECT_EQ(j.body[row("hip_width")], -10);
  EXPECT_TRUE(bodyshape::changes().body);
  EXPECT_TRUE(bodyshape::saveSchedule().pending);
  // One fat row moved by itself: (11 * 20 + 32) / 12 = 21. The muscle row shows the mean of 14
  // rows, of which biceps alone is set, hence 15 / 14.
  j.body[row("chest_fat")] = 32;
  // Assigning the list frees the old rows, so the earlier fat pointer is no longer valid and the
  // rows are looked up again.
  rows = open(main);
  EXPECT_FLOAT_EQ(*find(rows, "Body Fat")->floatTarget, 21);
  EXPECT_FLOAT_EQ(*find(rows, "Body Muscle")->floatTarget, 15.0f / 14);
}

TEST_F(Pages, APartPageShowsOnlyTheControlsThePedHas) {
  const int32_t main = bodyshape::registerPages();
  // A fixed offset from the main page; the title check stops the test if the page order changes.
  const int32_t belly = main + 2;
  ASSERT_EQ(ui::page(belly).title, "Belly & Waist");
  PedObject o = makePed(0);
  // A handle other than kHandle, so no control block answers to it until makeBody is called below.
  const uint32_t handle = 0x4712;  // a ped with no body yet
  memcpy(o.ped + 0x9C, &handle, 4);
  bodyshape::setPedObjectForTests(o.ped);
  std::vector<ui::Row> rows = open(belly);  // no block for the ped: every row
  EXPECT_TRUE(find(rows, "Love Handles Muscle"));
  EXPECT_EQ(rows.size(), 5u + 1);
  std::vector<uint32_t> hashes;
  std::vector<float> values;
  // Four of the page's five sliders. Only main controls go into the block, so the -100 minimum of
  // Belly Fat below comes from its slider having a negative control, not from the ped having it.
  for (const char* k : {"belly_fat", "belly_muscle", "belly_round", "love_handles"}) {
    hashes.push_back(slider(k).control);
    values.push_back(0);
  }
  tgbody::makeBody(handle, hashes.data(), values.data(), (uint32_t)hashes.size());
  rows = open(belly);
  EXPECT_FALSE(find(rows, "Love Handles Muscle"));
  ASSERT_EQ(rows.size(), 4u + 1);
  EXPECT_EQ(find(rows, "Belly Fat")->floatMin, -100);   // with a negative control
  EXPECT_EQ(find(rows, "Belly Roundness")->floatMin, -50);
  bodyshape::character(0).body[row("belly_fat")] = 30;
  onGameLong([&] { find(rows, "Reset This Page")->action(); });
  EXPECT_EQ(bodyshape::character(0).body[row("belly_fat")], 0);
}

TEST_F(Pages, FaceBounceAndResetActions) {
  bodyshape::registerPages();
  // The actions work on the stored character, so one has to be stored before randomFace, bounceOff
  // and resetEverything can change anything.
  onGameLong([] { bodyshape::playedCharacter(); });
  bodyshape::Character& j = bodyshape::character(0);
  j.face[19] = j.face[20] = j.face[27] = 40;
  std::srand(5);
  onGameLong([] { bodyshape::randomFace(); });
  int nonZero = 0;
  for (int i = 0; i < bodyshape::kFaceRows; ++i) {
    // A row left out of the random face must end at 0, whatever it held before the draw.
    if (!bodyshape::kFaceSliders[i].inRandomFace) {
      EXPECT_EQ(j.face[i], 0) << bodyshape::kFaceSliders[i].key;
      continue;
    }
    EXPECT_EQ(std::fmod(j.face[i], 5.0f), 0.0f);
    EXPECT_GE(j.face[i], -60);
    EXPECT_LE(j.face[i], 60);
    nonZero += j.face[i] != 0;
  }
  // 0 is a possible draw too, so the test asks for more than ten moved rows and not for every one.
  EXPECT_GT(nonZero, 10);
  EXPECT_TRUE(bodyshape::changes().face);

  j.bounce[0] = 120;
  j.bounce[2] = 80;
  j.bounce[3] = 10;
  onGameLong([] { bodyshape::bounceOff(); });
  // Off isn't the same number in every row: here the first goes to 0, while the third and fourth
  // go to 50 from either side (80 and 10).
  EXPECT_EQ(j.bounce[0], 0);
  EXPECT_EQ(j.bounce[2], 50);
  EXPECT_EQ(j.bounce[3], 50);

  // The base and own size describe the character and aren't choices of the player. resetEverything
  // must keep them, because without them the own body couldn't be restored.
  j.base = {{0x1234, 0.3f}};
  j.ownSize = 1.1f;
  j.size = 140;
  j.fit[2] = 3;
  j.stand = false;
  onGameLong([] { bodyshape::resetEverything(); });
  EXPECT_FALSE(bodyshape::isActive(j));
  EXPECT_TRUE(j.stand);
  EXPECT_EQ(j.base.size(), 1u);
  EXPECT_FLOAT_EQ(j.ownSize, 1.1f);
  EXPECT_EQ(logCount("Body Shape: Jason's own body is back"), 1);
  const bodyshape::Changes ch = bodyshape::changes();
  // The four flags must be set, so that later ticks bring each area back and not just the body.
  EXPECT_TRUE(ch.body && ch.face && ch.fit && ch.bounce);
}

// No story character stored (a model-changed ped): the actions leave both
// records and the change flags alone.
TEST_F(Pages, ActionsWithoutAStoredCharacterChangeNoRecord) {
  const int32_t main = bodyshape::registerPages();
  const game::Entity other = pedOf(0x1111);
  const ::world::Entity own = custody::characterPed(custody::kJason);
  // Jason's slot now names another ped, so the ped being played matches no story character.
  custody::setCharacterPed(custody::kJason, {other.a, other.b});
  open(main);
  // The rest of the test means nothing if a character is still stored, so it stops here in that
  // case.
  ASSERT_EQ(bodyshape::lastPlayed(), -1);
  for (int c = 0; c < 2; ++c) {
    bodyshape::Character& r = bodyshape::character(c);
    // Values that neither the setters (20) nor the resets would produce, so a change to either
    // record shows in the comparison.
    for (float& v : r.body) v = 15;
    for (float& v : r.face) v = 15;
    for (float& v : r.fit) v = 1;
    for (float& v : r.bounce) v = 30;
    r.size = 110;
  }
  // Full copies taken before the first action. The comparison covers the player's choices: the
  // four slider arrays and the size.
  const bodyshape::Character jason = bodyshape::character(0), lucia = bodyshape::character(1);
  const auto same = [](const bodyshape::Character& a, const bodyshape::Character& b) {
    return !memcmp(a.body, b.body, sizeof a.body) && !memcmp(a.face, b.face, sizeof a.face) &&
           !memcmp(a.fit, b.fit, sizeof a.fit) && !memcmp(a.bounce, b.bounce, sizeof a.bounce) && a.size == b.size;
  };
  struct Case {
    const char* what;
    void (*act)();
  } cases[] = {
      {"Body Fat", [] { bodyshape::setAllFat(20); }},
      {"Body Muscle", [] { bodyshape::setAllMuscle(20); }},
      {"Reset This Page", [] { bodyshape::resetPart(0); }},
      {"Reset Body", [] { bodyshape::resetBody(); }},
      {"Reset Everything", [] { bodyshape::resetEverything(); }},
      {"Random Face", [] { bodyshape::randomFace(); }},
      {"Reset Face", [] { bodyshape::resetFace(); }},
      {"Reset Clothes Fit", [] { bodyshape::resetFit(); }},
      {"Bounce Off", [] { bodyshape::bounceOff(); }},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a flag found afterwards was set by that action.
    bodyshape::changes() = {};
    onGameLong([&] { c.act(); });
    EXPECT_TRUE(same(bodyshape::character(0), jason)) << c.what << ": Jason's record";
    EXPECT_TRUE(same(bodyshape::character(1), lucia)) << c.what << ": Lucia's record";
    const bodyshape::Changes ch = bodyshape::changes();
    EXPECT_FALSE(ch.body || ch.face || ch.fit || ch.bounce) << c.what;
  }
  EXPECT_EQ(logCount("own body is back"), 0);
  custody::setCharacterPed(custody::kJason, own);
}

TEST_F(Pages, AModelChangedPedSeesOnlyTheCharacterRowAndWhy) {
  const int32_t main = bodyshape::registerPages();
  const game::Entity other = pedOf(0x1111);
  const ::world::Entity own = custody::characterPed(custody::kJason);
  custody::setCharacterPed(custody::kJason, {other.a, other.b});
  std::vector<ui::Row> rows = open(main);
  // Jason's slot is restored before the Character row is read below, and the row still gives the
  // answer that held when the page was opened.
  custody::setCharacterPed(custody::kJason, own);
  ASSERT_EQ(rows.size(), 2u);
  std::string character;
  onGameLong([&] { character = rows[0].valueProvider(); });
  EXPECT_EQ(character, "Only on Jason or Lucia");
  EXPECT_EQ(rows[1].label, "Not Available");
  EXPECT_EQ(rows[1].help,
            "Body Shape works on Jason and Lucia: go back to your story character (Model Changer > Restore Original "
            "Character).");
  // Another build: the lock reason.
  bodyshape::resetHooksForTests();
  // The size word alone differs from the known build's. The hooks are reset first, so that the
  // build is judged again from this header.
  bodytest::header(bodytest::kStamp, bodytest::kSize + 0x1000);
  rows = open(main + 7);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].help, "needs game build 1.0.2.1");
}
}  // namespace

namespace {
bool fileThere() { return GetFileAttributesW(bodyshape::iniPath().c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST_F(Controls, QuickEditsGiveOneWriteASecondAfterTheLast) {
  dataFile(L"bodyshape.ini", "");
  ASSERT_FALSE(fileThere());
  bodyshape::Character& j = bodyshape::character(0);
  // Edits fall at 100, 100.3, 100.6 and 100.9, and each moves the due time to a second after
  // itself, so the last one is due at 101.9. The loop leaves t at 101.2: the tick at 101.8 is too
  // early and the one at 101.95 writes.
  double t = 100;
  for (int i = 0; i < 4; ++i) {  // an edit every 0.3 s
    onGameLong([&] {
      j.face[i] = 10.0f * (i + 1);
      // Sets the schedule directly to pending with a new due time, so no menu page is needed.
      bodyshape::saveSchedule().pending = true;
      bodyshape::saveSchedule().due = t + 1.0;
      bodyshape::tick(t);
    });
    EXPECT_FALSE(fileThere()) << i;
    t += 0.3;
  }
  // The last edit at t - 0.3: nothing until a second after it.
  onGameLong([&] { bodyshape::tick(t + 0.6); });
  EXPECT_FALSE(fileThere());
  onGameLong([&] { bodyshape::tick(t + 0.75); });
  ASSERT_TRUE(fileThere());
  EXPECT_FALSE(bodyshape::saveSchedule().pending);
  dataFile(L"bodyshape.ini", "");
  onGameLong([&] { bodyshape::tick(t + 5); });
  EXPECT_FALSE(fileThere());  // written once
}

// A save of bodyshape.ini the disk refused stays pending: the tick tries it
// again a few seconds later (not every frame) and it lands with no new edit
// and no flush; the own body put back (Unload, the reload's chain) tries it
// again at its next call. The player is told once.
TEST_F(Controls, ASaveTheDiskRefusedStaysPendingUntilItLands) {
  // Swaps the call that moves a written file into place. A default-constructed WriteCalls supplies
  // the normal one again.
  auto refuse = [](bool on) { util::writeCalls().move = on ? util::refusedMove : util::WriteCalls{}.move; };
  auto told = [] {
    int n = 0;
    // Adds up each notice's repeat count, so a message told twice but shown as one entry would
    // still give 2.
    for (const ui::Notice& x : ui::noticeList()) n += x.text.find("Couldn't save bodyshape.ini:") == 0 ? x.count : 0;
    return n;
  };
  for (const bool byTick : {true, false}) {
    SCOPED_TRACE(byTick ? "the tick's save" : "the own body put back");
    dataFile(L"bodyshape.ini", "");
    ui::clearNotices();
    // The log runs on across both passes, so failures are counted from this point.
    const int failedBefore = logCount("bodyshape: could not write bodyshape.ini");
    // Lucia isn't the one played, so the edit reaches the file without shaping the ped. The size
    // differs per pass, so the file read below can't be left over from the first one.
    bodyshape::character(1).size = byTick ? 120.0f : 130.0f;
    bodyshape::saveSchedule().pending = true;
    bodyshape::saveSchedule().due = now + 1.0;
    refuse(true);
    if (byTick) {
      // One step of 1.5 s goes past the due time and makes the refused try. The 2 s that follow
      // end before the retry 5 s later.
      ticks(1, 1.5);
      ticks(20, 0.1);  // two seconds more while the disk refuses
    } else {
      onGameLong([] { bodyshape::putOwnBodyBack(); });
    }
    EXPECT_FALSE(fileThere());
    EXPECT_TRUE(bodyshape::saveSchedule().pending);
    EXPECT_EQ(logCount("bodyshape: could not write bodyshape.ini") - failedBefore, 1) << "one try, not one a frame";
    refuse(false);
    if (byTick)
      ticks(60, 0.1);
    else
      onGameLong([] { bodyshape::putOwnBodyBack(); });
    EXPECT_TRUE(fileThere());
    util::Ini ini;
    util::readIni(ini, bodyshape::iniPath());
    EXPECT_EQ(util::iniGet(ini, "lucia.size", ""), byTick ? "120" : "130");
    EXPECT_FALSE(bodyshape::saveSchedule().pending);
    EXPECT_EQ(told(), 1);
    util::flushWrites();
  }
  refuse(false);
  ui::clearNotices();
}

namespace {
// The moves of bodyshape.ini's writes, refused, at the fixture's clock.
std::vector<double> g_tries;
// countedRefusal replaces a Windows call and can't capture the fixture, so it reads the time
// through this pointer.
const double* g_clock = nullptr;
BOOL WINAPI countedRefusal(LPCWSTR from, LPCWSTR to, DWORD flags) {
  // Other files are refused as well but not counted, so g_tries holds the moves onto bodyshape.ini
  // alone.
  if (wcsstr(to, L"bodyshape.ini")) g_tries.push_back(*g_clock);
  return util::refusedMove(from, to, flags);
}
}  // namespace

// A save the disk keeps refusing is tried 5 s later, then less and less often
// (the wait doubles up to a minute), and logged the first time only; with
// bodyshape.ini held in memory (it could not be read) nothing is tried again.
TEST_F(Controls, ARefusedSaveBacksOffAndAFileHeldInMemoryIsNotTriedAgain) {
  g_tries.clear();
  g_clock = &now;
  dataFile(L"bodyshape.ini", "");
  const int logged = logCount("could not write");
  util::writeCalls().move = countedRefusal;
  bodyshape::character(1).size = 120.0f;
  bodyshape::saveSchedule().pending = true;
  bodyshape::saveSchedule().due = now + 1.0;
  // Counted from the start, the tries fall at 1, 6, 16, 36, 76, 136 and 196 s. The next would be
  // at 256 s, after this run ends.
  ticks(420, 0.5);  // 210 s
  util::writeCalls().move = util::WriteCalls{}.move;
  EXPECT_EQ(g_tries.size(), 7u) << "at 1 s, then 5, 10, 20, 40, 60 and 60 s after the one before";
  const double gaps[] = {5, 10, 20, 40, 60, 60};
  // A try can only happen on a tick, and ticks are 0.5 s apart, so a gap may be off by that much.
  for (size_t i = 0; i < 6 && i + 1 < g_tries.size(); ++i) EXPECT_NEAR(g_tries[i + 1] - g_tries[i], gaps[i], 0.6) << i;
  EXPECT_EQ(logCount("could not write") - logged, 2) << "the first failure's two lines only";
  EXPECT_TRUE(bodyshape::saveSchedule().pending);
  // 65 s more bring the clock to 275 s, past the try due at 256 s, which now finds the normal move
  // in place.
  ticks(130, 0.5);
  EXPECT_FALSE(bodyshape::saveSchedule().pending) << "landed at the next try";
  EXPECT_TRUE(fileThere());
  util::flushWrites();

  // Unreadable: its text stays in memory, nothing is written or tried again.
  dataFile(L"bodyshape.ini", "jason.size=110\n");
  bodyshape::resetState();
  // A single read try without a wait, so the load below gives up on the held file at once.
  util::setReadRetries(1, 0);
  // Share mode 0 keeps others from opening the file while this handle is open, which is what makes
  // it unreadable.
  HANDLE held = CreateFileW(bodyshape::iniPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  g_tries.clear();
  util::writeCalls().move = countedRefusal;
  // resetState made the records unloaded, so this tick reads the file again, fails, and marks it
  // as held in memory only.
  ticks(1, 0.5);  // loads
  ASSERT_TRUE(util::inMemoryOnly(bodyshape::iniPath()));
  const int before = logCount("could not write");
  bodyshape::character(1).size = 130.0f;
  bodyshape::saveSchedule().pending = true;
  bodyshape::saveSchedule().due = now + 1.0;
  ticks(120, 0.5);
  util::writeCalls().move = util::WriteCalls{}.move;
  CloseHandle(held);
  EXPECT_TRUE(g_tries.empty());
  EXPECT_EQ(logCount("could not write") - before, 0);
  // The save counts as done once the text is in memory. Left pending, it would be tried again and
  // again against a file that mustn't be overwritten.
  EXPECT_FALSE(bodyshape::saveSchedule().pending);
  // The mark and the retry settings outlast the test, so both are put back for the tests that
  // follow.
  util::forgetInMemoryPaths();
  util::setReadRetries(10, 100);
  ui::clearNotices();
}

TEST_F(Controls, AFaultInsideAPoseHandlerIsReportedOnce) {
  PedObject o = makePed(0);
  bodyshape::setPedObjectForTests(o.ped);
  // Sets the state a handler leaves after a fault. The tick reports it and moves it on to 2, which
  // keeps the next three ticks from logging it again.
  bodyshape::poseFaultState() = 1;
  ticks(4);
  EXPECT_EQ(bodyshape::poseFaultState().load(), 2);
  EXPECT_EQ(logCount("bodyshape: a fault inside the game's pose: face, fit, bounce and standing are off until you "
                     "restart"),
            1);
  EXPECT_FALSE(bodyshape::isOff());  // body controls and size go on
}
}  // namespace
