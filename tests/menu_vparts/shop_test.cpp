// The Mod Shop's part labels over the stand-in's paints, and Full Upgrade,
// Back to Stock and Random Look on its kit car, each with a parts file that
// shows the case.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/clock.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/notices.h"
#include "core/text.h"
#include "vehicles/modshop.h"
#include "menu_fixture.h"
#include "world_natives.h"
#include "vparts_fixture.h"

namespace {
using vehfx::onGame;
using vpfx::joaat;

// Binary mode keeps each "\n" as a single byte. ASSERT_TRUE returns from this helper alone, so a
// caller carries on after a failed open, with the test already marked failed.
void writeData(const wchar_t* name, const std::string& text) {
  const std::wstring path = util::dataFolder() + name;
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// Gives eight upper-case digits with leading zeros, the form in which the S and P lines write a
// slot or part.
std::string hex(const char* name) { return util::format("%08X", joaat(name)); }

// The kit car's slots as the shipped file has them, and names for some parts.
std::string partsFile(const std::string& extra, const char* bumperCategory = "Body",
                      const char* wheelsCategory = "Wheels & Tires", const char* secondaryCategory = "Paint & Wraps") {
  // An S line is slot, category, name; a P line is part, name. The category arguments let a test
  // move one slot without touching the rest. The extra text is appended as it is, so each line in
  // it needs its own line end.
  return "S|" + hex("tg_slot_spoiler") + "|Body|Spoiler\n" + "S|" + hex("tg_slot_bumper_front") + "|" +
         bumperCategory + "|Front Bumper\n" + "S|" + hex("tg_slot_engine") + "|Performance|Engine\n" + "S|" +
         hex("tg_slot_wheels") + "|" + wheelsCategory + "|Wheels\n" + "S|FDB508CB|Paint & Wraps|Primary Colour\n" +
         "S|96853611|" + secondaryCategory + "|Secondary Colour\n" + extra;
}

// Every test starts without a vehicle_model_parts.txt and with the mod shop reset. A test that
// needs names or categories calls parts() first; one that doesn't runs with no parts file from
// this fixture.
struct Shop : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    DeleteFileW((util::dataFolder() + L"vehicle_model_parts.txt").c_str());
    modshop::resetForTests();
  }
  void TearDown() override {
    // The log is printed on failure alone, and before the base TearDown runs.
    if (HasFailure())
      for (const std::string& l : vehfx::logSince())
        if (l.find("[Lumicade]") != std::string::npos) printf("%s\n", l.c_str());
    DeleteFileW((util::dataFolder() + L"vehicle_parts.txt").c_str());
    // The reset comes after the delete, so names taken from this test's file don't carry into the
    // next test.
    modshop::resetForTests();
    vpfx::Fixture::TearDown();
  }
  // Write first, reset second: the reset makes the mod shop take up the new text. It can be called
  // again in mid-test to swap the file.
  void parts(const std::string& text) {
    writeData(L"vehicle_parts.txt", text);
    modshop::resetForTests();
  }
  // Passes a later time to a single tick instead of sleeping. The clock itself doesn't move, so
  // two calls with the same number give nearly the same time.
  void after(double seconds) {
    onGame([&] { modshop::tick(util::now() + seconds); });
  }
  // An empty slot reads 0. The starting -2 is a value no test expects, so a lookup that didn't run
  // can't pass for an empty slot.
  int64_t fitted(const game::Entity& car, const char* slot) {
    int64_t part = -2;
    onGame([&] { part = modshop::fittedPart(car, joaat(slot)); });
    return part;
  }
};

TEST_F(Shop, LabelsAreNamesColourNamesOrCountedFactoryParts) {
  parts(partsFile("P|" + hex("tg_paint_red") + "|Racing Red\nP|" + hex("tg_spoiler_low") + "|Low Spoiler\n"));
  const uint32_t bumper = joaat("tg_slot_bumper_front");
  onGame([&] {
    // Part 0 is the empty choice. It reads "None" in a plain slot and in a paint slot alike and
    // uses up no number.
    EXPECT_EQ(modshop::partLabel(bumper, 0, nullptr), "None");
    int counter = 0;
    EXPECT_EQ(modshop::partLabel(0xFDB508CB, 0, &counter), "None");
    EXPECT_EQ(counter, 0);
    // A named paint: its name and colour code; an unnamed one: the colour's name.
    EXPECT_EQ(modshop::partLabel(0xFDB508CB, joaat("tg_paint_red"), nullptr), "Racing Red #C81010");
    // The counter is passed here too, but a label made from a colour leaves it alone, as the check
    // for 0 below shows.
    EXPECT_EQ(modshop::partLabel(0xFDB508CB, joaat("tg_paint_red_metallic"), &counter), "Red #C81010");
    EXPECT_EQ(modshop::partLabel(0xFDB508CB, joaat("tg_paint_black"), nullptr), "Black #0A0A0A");
    EXPECT_EQ(modshop::partLabel(0xFDB508CB, joaat("tg_paint_silver"), nullptr), "Silver #C0C0C0");
    // A named part without colour: the name alone.
    EXPECT_EQ(modshop::partLabel(joaat("tg_slot_spoiler"), joaat("tg_spoiler_low"), &counter), "Low Spoiler");
    EXPECT_EQ(counter, 0);
    // Unnamed without colour: numbered in the order the rows are made.
    EXPECT_EQ(modshop::partLabel(bumper, joaat("tg_bumper_sport"), nullptr), "Factory part");
    // Asking twice for the same part shows that the number belongs to the call and not to the
    // part: without a counter there is no number, with one the label takes the next.
    EXPECT_EQ(modshop::partLabel(bumper, joaat("tg_bumper_sport"), &counter), "Front Bumper 1 (factory)");
    EXPECT_EQ(modshop::partLabel(bumper, joaat("tg_bumper_carbon"), &counter), "Front Bumper 2 (factory)");
    // The counter is the caller's and runs on across slots. The two bumpers took 1 and 2, so the
    // first wheels become 3 under their own slot's name.
    EXPECT_EQ(modshop::partLabel(joaat("tg_slot_wheels"), joaat("tg_wheels_sport"), &counter), "Wheels 3 (factory)");
    EXPECT_EQ(counter, 3);
    // The groups order a page's rows: named parts 0, unnamed parts with a colour 1, the rest 2.
    // The red paint has both a name and a colour, and the name decides.
    EXPECT_EQ(modshop::orderGroup(joaat("tg_paint_red")), 0);
    EXPECT_EQ(modshop::orderGroup(joaat("tg_paint_black")), 1);
    EXPECT_EQ(modshop::orderGroup(joaat("tg_bumper_sport")), 2);
  });
}

// Asked once per part: a colour and the lack of one are both kept.
TEST_F(Shop, AColourOrItsLackComesFromThePaintNative) {
  constexpr uint64_t kPaintColour = 0xCC9674C536710C5Cull;
  // Colours kept from earlier calls would hide the native calls counted below, so the reset and
  // the cleared counts both come before the first question.
  modshop::resetForTests();
  worldfx::clear();
  onGame([&] {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(modshop::partColour(joaat("tg_paint_pearl")), 0xF0F0FA);
      EXPECT_EQ(modshop::partColour(joaat("tg_bumper_sport")), -1);
    }
  });
  // Two parts asked in two rounds make four questions but two calls. If the -1 of the bumper
  // weren't kept, it would be asked again and the count would be 3.
  EXPECT_EQ(worldfx::count(kPaintColour), 2) << "one native call per part";
}

TEST_F(Shop, TheBestUpgradePartIsTheHighestLevelTheFirstOfEqualsOrTheLast) {
  // 0x107 is left out on purpose and serves as the unnamed part in the cases below. The upper-case
  // name of 0x10B shows that the level words match in any case.
  parts("P|00000101|Engine Level 2\nP|00000102|Engine Level 4\nP|00000103|Engine Level 1\n"
        "P|00000104|Engine Level 4 Race\nP|00000105|Stage 3 Level 1\nP|00000106|Street Kit\n"
        "P|00000108|Level Up\nP|00000109|Stage 5 Tier 2\nP|0000010A|Stage 3\nP|0000010B|LEVEL   7b\n");
  // The order inside the list matters: it settles ties between equal levels and decides which part
  // is last when none has a level. An empty list gives 0.
  struct Case {
    std::vector<uint32_t> parts;
    uint32_t best;
  } cases[] = {
      {{}, 0},
      {{0x101, 0x102, 0x103, 0x104}, 0x102},
      {{0x103, 0x104, 0x101, 0x102}, 0x104},  // shuffled: the first level 4
      {{0x106, 0x107}, 0x107},                // no level: the last, named or not
      {{0x107, 0x103}, 0x103},                // an unnamed part never carries a level
      {{0x105, 0x101}, 0x101},                // "level " after "stage ": level 1
      {{0x10A, 0x105}, 0x10A},                // stage 3 over level 1
      {{0x109, 0x101}, 0x109},                // "tier " last: 2, the first of equals
      {{0x106, 0x108}, 0x108},                // "level " with no digits: 0, above none
      {{0x10B, 0x102}, 0x10B},                // blanks skipped, digits to the first other character
  };
  onGame([&] {
    for (const Case& c : cases) EXPECT_EQ(modshop::bestUpgradePart(c.parts), c.best) << c.parts.size();
  });
}

TEST_F(Shop, UpgradeSlotsArePerformanceSlotsOfThePartsFileButFourNever) {
  // Four extra slots carry the right category and are still refused by their hash. The fifth has a
  // hash outside those four and fails on its lower-case category.
  parts(partsFile(util::format("S|%08X|Performance|Boost\nS|%08X|Performance|Weight\nS|%08X|Performance|Drive\n"
                               "S|%08X|Performance|Pro Build\nS|0000AAAA|performance|Lower Case\n",
                               joaat("boost"), joaat("weight"), joaat("drive"), joaat("probuild_presets"))));
  onGame([&] {
    EXPECT_TRUE(modshop::isUpgradeSlot(joaat("tg_slot_engine")));
    for (const char* never : {"boost", "weight", "drive", "probuild_presets"})
      EXPECT_FALSE(modshop::isUpgradeSlot(joaat(never))) << never;
    // The spoiler is in the file, but under Body, so being listed isn't enough.
    EXPECT_FALSE(modshop::isUpgradeSlot(joaat("tg_slot_spoiler")));
    EXPECT_FALSE(modshop::isUpgradeSlot(0xAAAA));      // not exactly "Performance"
    EXPECT_FALSE(modshop::isUpgradeSlot(0x12345678));  // not in the file
  });
}

TEST_F(Shop, FullUpgradeFitsTheBestEngineOnlyAndThenSaysItIsDone) {
  // Both engines get a level in their names, so the choice rests on 4 over 2. With the plain parts
  // file the engine is the one Performance slot, hence "1 of 1" and "(1 slots)" below.
  parts(partsFile("P|" + hex("tg_engine_1") + "|Engine Level 2\nP|" + hex("tg_engine_2") + "|Engine Level 4\n"));
  const game::Entity car = vpfx::kitCar();
  // Read before the upgrade, so the later comparison proves that a Body slot was left as it was.
  const int64_t spoiler = fitted(car, "tg_slot_spoiler");
  onGame([] { modshop::fullUpgrade(); });
  after(0.5);
  EXPECT_EQ(fitted(car, "tg_slot_engine"), joaat("tg_engine_2"));
  EXPECT_EQ(fitted(car, "tg_slot_spoiler"), spoiler);
  EXPECT_TRUE(vehfx::hasNotice("Full Upgrade: 1 of 1 parts on"));
  EXPECT_EQ(vehfx::logLines(util::format("mod shop: Full Upgrade: Engine (%08X): Engine Level 4 (%08X) of 2",
                                         joaat("tg_slot_engine"), joaat("tg_engine_2"))),
            1);
  // No tick is needed this time: with the best part already on, the answer comes from the call
  // itself.
  onGame([] { modshop::fullUpgrade(); });
  EXPECT_TRUE(vehfx::hasNotice("Already fully upgraded (1 slots)"));
  // No Performance slot: nothing to upgrade.
  std::string noPerformance = partsFile("");
  // 13 is the length of "|Performance|" with both bars. Replacing the first match is enough,
  // because only the engine line has that category.
  noPerformance.replace(noPerformance.find("|Performance|"), 13, "|Body|");
  parts(noPerformance);
  onGame([] { modshop::fullUpgrade(); });
  EXPECT_TRUE(vehfx::hasNotice("The game lists no upgrade parts for this vehicle"));
}

TEST_F(Shop, FullUpgradeAndRandomLookNeedTheReadingBackToStockDoesNot) {
  const game::Entity car = vpfx::kitCar();
  // Fitted while the build is still known, so there is a recorded change for Back to Stock to undo
  // later.
  onGame([&] { modshop::setPart(car, joaat("tg_slot_spoiler"), joaat("tg_spoiler_race_wing"), false); });
  after(0.5);
  vpfx::knownBuild(false);
  const char* unreadable = "The parts list can't be read on this game build (1.0.2.1 only)";
  for (void (*action)() : {&modshop::fullUpgrade, &modshop::randomLook}) {
    // Both actions give the same notice, so the first one's must be gone before the second is
    // checked.
    ui::clearNotices();
    onGame([&] {
      // The kit was read while the build was known. Without dropping that copy the action could
      // still work from it and not meet the unreadable list.
      modshop::dropKitCache();
      action();
      EXPECT_TRUE(modshop::batches().empty());
    });
    EXPECT_TRUE(vehfx::hasNotice(unreadable));
  }
  // This works from the record of the original parts and not from the list. One slot was changed,
  // so the notice says 1 of 1.
  onGame([] { modshop::backToStock(); });
  after(0.5);
  EXPECT_TRUE(vehfx::hasNotice("Back to Stock: 1 of 1 parts on"));
  EXPECT_EQ(fitted(car, "tg_slot_spoiler"), joaat("tg_spoiler_low"));
}

TEST_F(Shop, BackToStockPutsBackAndEmptiesWhatWasEmpty) {
  const game::Entity car = vpfx::kitCar();
  onGame([] { modshop::backToStock(); });
  EXPECT_TRUE(vehfx::hasNotice("Lumicade hasn't changed this vehicle's parts"));
  // The test rests on the engine slot being empty at the start; otherwise a final 0 wouldn't mean
  // that the old state came back.
  ASSERT_EQ(fitted(car, "tg_slot_engine"), 0);
  onGame([&] {
    modshop::setPart(car, joaat("tg_slot_spoiler"), joaat("tg_spoiler_carbon_wing"), false);
    modshop::setPart(car, joaat("tg_slot_engine"), joaat("tg_engine_2"), false);
  });
  after(0.5);
  onGame([] { modshop::backToStock(); });
  after(0.5);
  // Emptying the engine slot counts like refitting the spoiler, which makes 2 of 2.
  EXPECT_TRUE(vehfx::hasNotice("Back to Stock: 2 of 2 parts on"));
  EXPECT_EQ(fitted(car, "tg_slot_spoiler"), joaat("tg_spoiler_low"));
  EXPECT_EQ(fitted(car, "tg_slot_engine"), 0);
  onGame([] { modshop::backToStock(); });
  EXPECT_TRUE(vehfx::hasNotice("Already on its own parts"));
  // The record stays: later changes go back too.
  onGame([&] { modshop::setPart(car, joaat("tg_slot_engine"), joaat("tg_engine_1"), false); });
  after(0.5);
  onGame([] { modshop::backToStock(); });
  after(0.5);
  EXPECT_EQ(fitted(car, "tg_slot_engine"), 0);
}

TEST_F(Shop, RandomLookChangesOnlyBodyAndLightsSlotsWithTwoPartsOrMore) {
  // Bumper moved to Advanced, wheels to Lights, the one-part secondary paint to Body.
  parts(partsFile("", "Advanced", "Lights", "Body"));
  const game::Entity car = vpfx::kitCar();
  // The choice is random, so twelve rounds give both eligible slots many chances to change and the
  // barred ones many chances to show up wrongly.
  for (int i = 0; i < 12; ++i) {
    onGame([] { modshop::randomLook(); });
    after(0.5);
  }
  EXPECT_GE(vehfx::logLines("mod shop: Spoiler "), 1);
  EXPECT_GE(vehfx::logLines("mod shop: Wheels "), 1);
  // The bumper is barred by Advanced, the engine by Performance and the primary paint by Paint &
  // Wraps. The secondary paint is in Body here, so its single part is what keeps it out.
  for (const char* never : {"mod shop: Front Bumper ", "mod shop: Engine ", "mod shop: Primary Colour ",
                            "mod shop: Secondary Colour "})
    EXPECT_EQ(vehfx::logLines(never), 0) << never;
  EXPECT_GE(vehfx::logLines("mod shop: Random Look: "), 1);
}
}  // namespace
