// Body Shape's settings: the tables' kinds, bodyshape.ini read over its edge
// cases and written back, the reset, the random body, and which story
// character is played.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "body/bodyshape.h"
#include "core/clock.h"
#include "core/folders.h"
#include "core/ini.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "peds_fixture.h"
#include "testgame/world_custody.h"
#include "world_fixture.h"
#include "world_natives.h"

using namespace pedstest;

namespace {
// Tests count calls of this native to tell whether playedCharacter asked the game again or
// answered from what it already knew.
constexpr uint64_t kRecordOfPed = 0xC2AFEF69CD5E1C47ull;

// Lines go through the real parser one by one in the order given, so a test can set two lines of
// the same key against each other.
util::Ini iniOf(std::initializer_list<const char*> lines) {
  util::Ini ini;
  for (const char* l : lines) util::iniParseLine(ini, l);
  return ini;
}
// Finds a body row by its settings key, so a test need not depend on the row's position. Callers
// index body with the result unchecked, so the key must exist in kSliders; -1 is no usable index.
int row(const char* key) {
  for (int i = 0; i < bodyshape::kBodyRows; ++i)
    if (std::string(bodyshape::kSliders[i].key) == key) return i;
  return -1;
}
// Returns the file's exact bytes: binary mode keeps line ends untranslated, so comparisons see
// what was really written. "(missing)" keeps an absent file apart from an empty one.
std::string readFile() {
  FILE* f = _wfopen(bodyshape::iniPath().c_str(), L"rb");
  if (!f) return "(missing)";
  std::string out;
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  fclose(f);
  return out;
}

// For tests that touch the real settings file. The records, the save schedule and the file outlive
// a single test, so both ends of each test reset them.
struct Shape : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    bodyshape::resetState();
    // Clears the attribute before the file is touched, since a read-only file could not be
    // rewritten.
    readOnly(false);
    dataFile(L"bodyshape.ini", "");
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT may leave the file read-only, so this comes before the
    // file is put back.
    readOnly(false);
    dataFile(L"bodyshape.ini", "");
    bodyshape::resetState();
    Fixture::TearDown();
  }
  // FILE_ATTRIBUTE_NORMAL drops whatever attributes were set. The result is ignored, so a call on
  // an absent file does no harm.
  static void readOnly(bool on) {
    SetFileAttributesW(bodyshape::iniPath().c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
  }
};

TEST(ShapeTables, KindsAndNegativeControlsAsListed) {
  // Row numbers in kSliders. Rows in neither set must be shape rows: 36 rows less 12 fat and 14
  // muscle leaves 10. Inserting or moving a row means renumbering both sets.
  const std::set<int> fat = {0, 8, 11, 13, 17, 20, 22, 24, 26, 30, 32, 34};
  const std::set<int> muscle = {1, 9, 12, 14, 18, 21, 23, 25, 27, 28, 29, 31, 33, 35};
  std::set<uint32_t> controls;
  for (int i = 0; i < bodyshape::kBodyRows; ++i) {
    const bodyshape::Slider& s = bodyshape::kSliders[i];
    const bodyshape::Kind want = fat.count(i) ? bodyshape::kFat : muscle.count(i) ? bodyshape::kMuscle : bodyshape::kShape;
    EXPECT_EQ(s.kind, want) << s.key;
    if (s.kind == bodyshape::kMuscle) {
      EXPECT_EQ(s.negative, 0u) << s.key;
    }
    // insert gives false for a value already in the set. Positive and negative controls share one
    // set, so no control may serve two rows or both directions of one row.
    EXPECT_TRUE(controls.insert(s.control).second) << s.key;
    if (s.negative) {
      EXPECT_TRUE(controls.insert(s.negative).second) << s.key;
    }
    // Parts may repeat but never step back; row 0 is compared with 0.
    EXPECT_GE(s.part, i ? bodyshape::kSliders[i - 1].part : 0) << "parts in page order";
  }
  EXPECT_EQ(controls.size(), 36u + 19u);  // 12 fat rows and 7 shape rows have one
  int random = 0;
  for (const bodyshape::FaceSlider& f : bodyshape::kFaceSliders) random += f.inRandomFace;
  EXPECT_EQ(random, 27);  // all but iris, pupil and teeth
}

TEST(ShapeValues, FileValuesClampedOrSkipped) {
  // A plain TEST has no fixture to clear the shared records, so it does so itself.
  bodyshape::resetState();
  // Each line probes one edge. Sizes clamp to 100..200, body to -100..150, faces at -100 and
  // bounce to 0..200. Fit limits differ by row: chest stops at -6, shoulder_w at 0 and arm_len at
  // 10.
  bodyshape::readRecords(iniOf({
      "jason.size = 50",
      "lucia.size=500",
      "lucia.body.chest_fat=-300",
      "jason.body.chest_fat=151",
      "jason.face.jaw_w=-150",
      "jason.fit.chest=-9",
      "jason.fit.shoulder_w=-2",
      "jason.fit.arm_len=12",
      "jason.bounce.breast=250",
      "jason.bounce.soft=",
      "lucia.bounce.settle=-5",
      "jason.own_size=1.3",
      "lucia.own_size=0.5",
      "jason.stand=0",
      "lucia.stand=x",
      "jason.base.00000000=0.2",
      "jason.base.FBC18785=nan",
      "jason.base.f8ca1901=2",
      "jason.base.0978BF99=-0.25",
      "jason.base.0978bf99=0.3",
      "lucia.base.47164EB7=-3",
      "jason.basex.11111111=1",
  }));
  const bodyshape::Character& j = bodyshape::character(0);
  const bodyshape::Character& l = bodyshape::character(1);
  EXPECT_EQ(j.size, 100);
  EXPECT_EQ(l.size, 200);
  EXPECT_EQ(l.body[0], -100);
  EXPECT_EQ(j.body[0], 150);
  EXPECT_EQ(j.face[5], -100);
  EXPECT_EQ(j.fit[0], -6);
  EXPECT_EQ(j.fit[6], 0);
  EXPECT_EQ(j.fit[7], 10);
  EXPECT_EQ(j.bounce[0], 200);
  EXPECT_EQ(j.bounce[2], 50);  // empty: the default
  EXPECT_EQ(l.bounce[3], 0);
  // Out of range here means dropped, not clamped: 1.3 and 0.5 both leave 0 instead of the nearest
  // limit.
  EXPECT_EQ(j.ownSize, 0);
  EXPECT_EQ(l.ownSize, 0);
  EXPECT_FALSE(j.stand);
  EXPECT_TRUE(l.stand);  // not a number: the default
  // Six lines of Jason's resemble base values. The zero id, the nan and the basex key are skipped,
  // and the two spellings of 0978BF99 are one entry because hex case does not matter, which leaves
  // two.
  ASSERT_EQ(j.base.size(), 2u);
  EXPECT_EQ(j.base.at(0xF8CA1901), 1.5f);
  EXPECT_EQ(j.base.at(0x0978BF99), 0.3f);  // the later line wins
  ASSERT_EQ(l.base.size(), 1u);
  EXPECT_EQ(l.base.at(0x47164EB7), -0.5f);
}

TEST(ShapeValues, AtMost4096BaseValuesACharacter) {
  bodyshape::resetState();
  util::Ini ini;
  char line[64];
  // Ids start at 1 because id 0 would be skipped. 4100 lines are four too many; the first 4096 are
  // kept, so 4097 is the first one refused.
  for (unsigned i = 1; i <= 4100; ++i) {
    std::snprintf(line, sizeof line, "lucia.base.%08X=0.5", i);
    util::iniParseLine(ini, line);
  }
  bodyshape::readRecords(ini);
  EXPECT_EQ(bodyshape::character(1).base.size(), 4096u);
  EXPECT_EQ(bodyshape::character(1).base.count(4097), 0u);
  EXPECT_TRUE(bodyshape::character(0).base.empty());
}

TEST(ShapeValues, WrittenKeysInOrderWithShortFloats) {
  bodyshape::resetState();
  // Values at their defaults are not written, so untouched records give the header alone.
  EXPECT_EQ(util::iniText(bodyshape::fileIni(), bodyshape::kIniHeader), std::string(bodyshape::kIniHeader));
  EXPECT_EQ(std::string(bodyshape::kIniHeader),
            "# Lumicade Body Shape (Wardrobe > Body Shape): what you set for Jason and Lucia.\n"
            "# base.* are the character's own body values, read before anything was changed: delete this file to "
            "start over.\n");
  bodyshape::Character& j = bodyshape::character(0);
  bodyshape::Character& l = bodyshape::character(1);
  // Set before chest_fat on purpose: the text below must follow table order, not the order of the
  // changes.
  j.body[row("neck_muscle")] = 12.5f;
  j.body[row("chest_fat")] = -40;
  j.size = 125;
  j.face[20] = 33;
  j.fit[1] = -2.25f;
  // 50 is the default for this row, so no line may appear for it, while Lucia's 60 below gets one.
  j.bounce[2] = 50;
  // The nearest float to 1.02 is about 1.01999998; the text must be the short form that still
  // reads back to the same float.
  j.ownSize = 1.02f;
  // Given out of order, to be written by ascending id. The zero must be written too: for a base
  // value, 0 is a reading and differs from having no entry.
  j.base = {{0xFBC18785, 0.25f}, {0x47164EB7, 0}, {0x0978BF99, -0.125f}};
  l.stand = false;
  l.bounce[2] = 60;
  l.bounce[0] = 0;
  const std::string text = util::iniText(bodyshape::fileIni(), "");
  EXPECT_EQ(text,
            "jason.body.chest_fat=-40\n"
            "jason.body.neck_muscle=12.5\n"
            "jason.size=125\n"
            "jason.face.pupil_s=33\n"
            "jason.fit.waist=-2.25\n"
            "jason.own_size=1.02\n"
            "jason.base.0978BF99=-0.125\n"
            "jason.base.47164EB7=0\n"
            "jason.base.FBC18785=0.25\n"
            "lucia.bounce.soft=60\n"
            "lucia.stand=0\n");
  // And read back as written.
  const bodyshape::Character before = j;
  // j refers to the live record that this clears, which is why the expected values were copied
  // into before.
  bodyshape::resetState();
  bodyshape::readRecords(iniOf({"jason.body.chest_fat=-40", "jason.own_size=1.02", "jason.base.47164EB7=0"}));
  EXPECT_EQ(bodyshape::character(0).body[0], before.body[0]);
  EXPECT_EQ(bodyshape::character(0).ownSize, before.ownSize);
  EXPECT_EQ(bodyshape::character(0).base.count(0x47164EB7), 1u);
}

TEST(ShapeValues, ActiveAndAverages) {
  struct Case {
    const char* what;
    void (*set)(bodyshape::Character&);
    bool active;
  };
  // Active means something differs that changes the body. Softness, settling, stand and stored
  // base values do not count alone, but a single step of size, body, face, fit or butt bounce
  // does.
  const Case cases[] = {
      {"defaults", [](bodyshape::Character&) {}, false},
      {"softness", [](bodyshape::Character& c) { c.bounce[2] = 90; }, false},
      {"settling", [](bodyshape::Character& c) { c.bounce[3] = 0; }, false},
      {"stand off", [](bodyshape::Character& c) { c.stand = false; }, false},
      {"base only", [](bodyshape::Character& c) { c.base[1] = 0.5f; }, false},
      {"size 101", [](bodyshape::Character& c) { c.size = 101; }, true},
      {"a body value", [](bodyshape::Character& c) { c.body[35] = -5; }, true},
      {"a face value", [](bodyshape::Character& c) { c.face[0] = 1; }, true},
      {"a fit value", [](bodyshape::Character& c) { c.fit[7] = 1; }, true},
      {"butt bounce", [](bodyshape::Character& c) { c.bounce[1] = 1; }, true},
  };
  for (const Case& c : cases) {
    bodyshape::Character r;
    c.set(r);
    EXPECT_EQ(bodyshape::isActive(r), c.active) << c.what;
  }
  bodyshape::Character r;
  r.body[row("chest_fat")] = 120;  // fat
  r.body[row("biceps")] = 28;      // muscle
  r.body[row("hip_width")] = -50;  // shape
  // The second argument picks a kind, and the sum is divided by all rows of that kind, zeros
  // included: shape -50 / 10 = -5, fat 120 / 12 = 10, muscle 28 / 14 = 2. An index outside the
  // kinds gives 0.
  EXPECT_FLOAT_EQ(bodyshape::partAverage(r, 0), -5);
  EXPECT_FLOAT_EQ(bodyshape::partAverage(r, 1), 10);
  EXPECT_FLOAT_EQ(bodyshape::partAverage(r, 2), 2);
  EXPECT_EQ(bodyshape::partAverage(r, 3), 0);
  EXPECT_EQ(bodyshape::partAverage(r, -1), 0);
}

TEST(ShapeValues, RandomBodyInStepsOfFiveWithinEachKindsSpread) {
  for (unsigned seed : {1u, 7u, 12345u, 99u}) {
    std::srand(seed);
    bodyshape::Character r;
    // Size and face get values other than their defaults, so the last checks can show that
    // randomBody leaves them alone.
    r.size = 130;
    r.face[3] = 20;
    bodyshape::randomBody(r);
    // Starting bounds lie far outside any slider value, so the first row of each kind replaces
    // them.
    float fatLo = 1000, fatHi = -1000, muscleLo = 1000, muscleHi = -1000;
    for (int i = 0; i < bodyshape::kBodyRows; ++i) {
      const bodyshape::Slider& s = bodyshape::kSliders[i];
      const float v = r.body[i];
      // For a negative multiple of five fmod gives -0, which still compares equal to 0.
      EXPECT_EQ(std::fmod(v, 5.0f), 0.0f) << s.key << " " << v;
      if (s.kind == bodyshape::kFat) {
        EXPECT_GE(v, -60) << s.key;
        EXPECT_LE(v, 85) << s.key;
        fatLo = std::min(fatLo, v), fatHi = std::max(fatHi, v);
      } else if (s.kind == bodyshape::kMuscle) {
        EXPECT_GE(v, -25) << s.key;
        EXPECT_LE(v, 75) << s.key;
        muscleLo = std::min(muscleLo, v), muscleHi = std::max(muscleHi, v);
      } else if (s.negative) {
        EXPECT_GE(v, -40) << s.key;
        EXPECT_LE(v, 45) << s.key;
      } else {
        EXPECT_GE(v, -15) << s.key;
        EXPECT_LE(v, 50) << s.key;
      }
    }
    // One common fat and one common muscle: the rows of a kind stay close.
    EXPECT_LE(fatHi - fatLo, 35) << seed;
    // Each row may stray only a little from the shared value, so the gap between extremes is far
    // narrower than the -25..75 a single row may span.
    EXPECT_LE(muscleHi - muscleLo, 30) << seed;
    EXPECT_EQ(r.size, 130);
    EXPECT_EQ(r.face[3], 20);
  }
}

TEST_F(Shape, ReadOnceWrittenWholeAndAFailedWriteLogged) {
  dataFile(L"bodyshape.ini", "# x\njason.size=150\nlucia.base.FBC18785=0.4\n");
  bodyshape::loadIni();
  EXPECT_EQ(bodyshape::character(0).size, 150);
  dataFile(L"bodyshape.ini", "jason.size=110\n");
  bodyshape::loadIni();  // once per load
  EXPECT_EQ(bodyshape::character(0).size, 150);

  // The save rewrites the file from memory: the 110 put there meanwhile and the old "# x" line are
  // both gone.
  bodyshape::saveIni();
  EXPECT_EQ(readFile(), std::string(bodyshape::kIniHeader) + "jason.size=150\nlucia.base.FBC18785=0.4\n");

  readOnly(true);
  // Sharing only reads makes any attempt to open the file for writing, replace it or delete it
  // fail while this handle is open, so the save fails whichever way it writes.
  HANDLE held =
      CreateFileW(bodyshape::iniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  bodyshape::character(1).size = 120;
  bodyshape::saveIni();
  CloseHandle(held);
  EXPECT_EQ(readFile().find("lucia.size"), std::string::npos);
  EXPECT_EQ(logCount("bodyshape: could not write bodyshape.ini"), 1);
  readOnly(false);
  // The failed save lost nothing in memory, so saving again once the file is writable brings out
  // Lucia's 120.
  bodyshape::saveIni();
  EXPECT_NE(readFile().find("lucia.size=120\n"), std::string::npos);
}

TEST_F(Shape, MissingFileKeepsTheDefaults) {
  dataFile(L"bodyshape.ini", "");
  bodyshape::loadIni();
  EXPECT_FALSE(bodyshape::isActive(bodyshape::character(0)));
  EXPECT_TRUE(bodyshape::character(1).stand);
  EXPECT_EQ(logCount("bodyshape:"), 0);
}

TEST_F(Shape, ResetKeepsBaseAndOwnSizeAndSavesAtOnce) {
  dataFile(L"bodyshape.ini",
           "jason.body.chest_fat=40\njason.own_size=1.1\njason.base.FBC18785=0.2\n"
           "lucia.size=180\nlucia.stand=0\nlucia.base.47164EB7=0.1\nlucia.own_size=0.9\n");
  bodyshape::loadIni();
  worldtest::now = 50;
  onGameLong([] { bodyshape::resetCharacters(); });
  const bodyshape::Changes ch = bodyshape::changes();
  // All four groups are flagged, though the file changed only body and size values, because a
  // reset touches everything.
  EXPECT_TRUE(ch.body && ch.face && ch.fit && ch.bounce);
  EXPECT_TRUE(bodyshape::saveSchedule().pending);
  // Due at once, unlike scheduleSave, which waits a second.
  EXPECT_LE(bodyshape::saveSchedule().due, util::now());
  bodyshape::saveIni();
  // Own size and base describe the character before any change, so they outlast the reset. Lucia's
  // stand line vanishes because stand is back at its default.
  EXPECT_EQ(readFile(), std::string(bodyshape::kIniHeader) +
                            "jason.own_size=1.1\njason.base.FBC18785=0.2\n"
                            "lucia.own_size=0.9\nlucia.base.47164EB7=0.1\n");
}

TEST_F(Shape, ScheduledSaveIsASecondAhead) {
  double at = 0;
  onGameLong([&] {
    // Taken before the call, so the due time cannot be less than a second after it; the half
    // second of slack above covers the time in between.
    at = util::now();
    bodyshape::scheduleSave();
  });
  EXPECT_TRUE(bodyshape::saveSchedule().pending);
  EXPECT_GE(bodyshape::saveSchedule().due, at + 1.0);
  EXPECT_LT(bodyshape::saveSchedule().due, at + 1.5);
}

TEST_F(Shape, PlayedCharacterAskedAtMostEvery2sAndLoggedOnChange) {
  // Values no expected answer has, so a lambda that never ran fails the checks.
  int first = -2, second = -2, asks = -1;
  onGameLong([&] {
    first = bodyshape::playedCharacter();
    // Empties the call record, so the count covers the second call alone; 0 means it reused the
    // first answer.
    worldfx::clear();
    second = bodyshape::playedCharacter();
    asks = worldfx::count(kRecordOfPed);
  });
  EXPECT_EQ(first, 0);  // the stand-in starts on Jason
  EXPECT_EQ(second, 0);
  EXPECT_EQ(asks, 0);
  EXPECT_EQ(logCount("bodyshape: the ped played is Jason"), 1);

  // The player's ped is no longer the one Jason's record names.
  const game::Entity other = pedOf(0x1111);
  const ::world::Entity own = custody::characterPed(custody::kJason);
  custody::setCharacterPed(custody::kJason, {other.a, other.b});
  // Real time has to pass the two-second limit, or the next call would still give the old answer.
  Sleep(2100);
  int third = -2, fourth = -2;
  onGameLong([&] {
    third = bodyshape::playedCharacter();
    fourth = bodyshape::playedCharacter();
  });
  EXPECT_EQ(third, -1);
  EXPECT_EQ(fourth, -1);
  EXPECT_EQ(bodyshape::lastPlayed(), -1);
  // Two calls gave -1 but only the change is logged.
  EXPECT_EQ(logCount("bodyshape: the ped played is not Jason or Lucia"), 1);
  custody::setCharacterPed(custody::kJason, own);
}

TEST_F(Shape, PlayedCharacterFoundThroughTheRecordsWhenThePedNamesNone) {
  // With the ped itself naming no character, the answer has to come from comparing it with the
  // characters' records.
  ASSERT_EQ(custody::configure("perschar-no-reverse", "1"), 1);
  int c = -2;
  onGameLong([&] { c = bodyshape::playedCharacter(); });
  // Switched off before the check, so the setting does not reach later tests.
  custody::configure("perschar-no-reverse", "0");
  EXPECT_EQ(c, 0);
}

}  // namespace
