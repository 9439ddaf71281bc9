// Vehicle Modifications over the stand-in's kits: paint matched to its paints,
// the fit check, Restore Original Paint, nitrous and Unlimited Nitrous.
#include "vehicles/vehiclemods.h"

#include <functional>

#include "app/alloff.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/world.h"
#include "testgame/vkits.h"
#include "testgame/vparts.h"
#include "testgame/world.h"
#include "services/remember.h"
#include "ui/menu.h"
#include "vehicles/vehicles.h"
#include "vparts_fixture.h"

using namespace vehfx;
using vpfx::joaat;

namespace {
// kFourth is where a secondary colour goes when the secondary slot has no paints in the catalogue.
constexpr uint32_t kPrimary = 0xFDB508CB, kSecondary = 0x96853611, kFourth = 0x32A87BF6;
constexpr uint32_t kNitrousSlot = 0xCF237743, kBasicNitrous = 0x587B20F4;
// The natives these tests take away or count calls to. TearDown puts all four back, so a newly
// dropped one belongs in its list too.
constexpr uint64_t kAdd = 0xF8D9720AB9633C40ull, kHasNitrous = 0xCAC43A3DF62352DDull, kRefill = 0xF8608BD96BB7A1E7ull,
                   kCapacity = 0x20040CD6E8318D64ull;

// Holds what the paint and nitrous tests share: a clean module, natives that can be taken away,
// and readers for slots and nitrous. Module calls go through onGame, while settings are written
// directly.
struct VehicleMods : vpfx::Fixture {
  void SetUp() override {
    vpfx::Fixture::SetUp();
    vehiclemods::resetForTests();
    // An answer about a native remembered from an earlier test would otherwise carry over into
    // this one.
    game::forgetNativePresence();
  }
  void TearDown() override {
    // All four are restored whether or not the test dropped them. UnlimitedNitrousNeedsItsNatives
    // never restores its own, and a failed ASSERT can leave a test before it does.
    for (uint64_t id : {kAdd, kHasNitrous, kRefill, kCapacity}) restore(id);
    vehiclemods::resetForTests();
    // Pages are made once and then handed out again, so without this a later test would get the
    // page built by an earlier one.
    ui::resetPages();
    vpfx::Fixture::TearDown();
  }
  // A native gone from the game, or back; the menu asks afresh.
  static void drop(uint64_t id) {
    worldfx::drop(id);
    game::forgetNativePresence();
  }
  static void restore(uint64_t id) {
    worldfx::restore(id);
    game::forgetNativePresence();
  }
  // Returns the item's hash, or 0 for an empty slot. The tests widen joaat's result to the same
  // 64-bit type before comparing.
  int64_t slotItem(const game::Entity& v, uint32_t slot) {
    int64_t got = 0;
    onGame([&] { got = vehiclemods::itemInSlot(v, slot); });
    return got;
  }
  // Writes the settings without going through a slider, so nothing is painted until a test asks
  // for it, even with Live Paint on.
  void primary(int r, int g, int b) {
    int32_t* p = vehiclemods::settings().primary;
    p[0] = r, p[1] = g, p[2] = b;
  }
  void secondary(int r, int g, int b) {
    int32_t* p = vehiclemods::settings().secondary;
    p[0] = r, p[1] = g, p[2] = b;
  }
  // The module takes its time from the argument, so a test can run on a made-up clock such as
  // 100.0, or jump to the due time of a pending check.
  void tickAt(double t) {
    onGame([&] { vehiclemods::tick(t); });
  }
  int count(const std::string& notice) {
    int n = 0;
    for (const std::string& s : notices()) n += s == notice;
    return n;
  }
  float capacity(const game::Entity& v) {
    float level = 0, cap = 0;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. If the read fails the test is marked failed and the 0 is still returned.
    EXPECT_TRUE(vkits::nitrousOf(v.a, v.b, &level, &cap));
    return cap;
  }
  float level(const game::Entity& v) {
    float lv = 0, cap = 0;
    EXPECT_TRUE(vkits::nitrousOf(v.a, v.b, &lv, &cap));
    return lv;
  }
};

TEST_F(VehicleMods, ColoursFitTheNearestPaintOfTheirSlot) {
  struct Case {
    const char* what;
    bool usePrimary;
    int r, g, b;
    bool secondaryPaints;
    uint32_t slot;
    const char* paint;
  };
  // The rows go from an exact match to a tie, which the earlier paint wins, to a plain nearest
  // match. The last two use the same black secondary colour and differ only in whether its own
  // slot has paints.
  const Case cases[] = {
      {"exact colour", true, 10, 10, 10, true, kPrimary, "tg_paint_black"},
      {"two equally near: the first", true, 200, 16, 16, true, kPrimary, "tg_paint_red"},
      {"nearest of three", true, 150, 40, 30, true, kPrimary, "tg_paint_red"},
      {"secondary in its slot", false, 0, 0, 0, true, kSecondary, "tg_paint_silver"},
      {"secondary falls back to the fourth slot", false, 0, 0, 0, false, kFourth, "tg_paint_sand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row starts over, so paints switched off by one row or a paint remembered from another
    // car can't decide the next.
    tgvparts::reset();
    vpfx::knownBuild(true);
    vehiclemods::resetForTests();
    if (!c.secondaryPaints) set("vparts-secondary-paints", "0");
    const game::Entity v = vpfx::kitCar();
    if (c.usePrimary)
      primary(c.r, c.g, c.b);
    else
      secondary(c.r, c.g, c.b);
    // Exactly one of the first two flags is set, so the other colour's settings play no part in
    // the row.
    onGame([&] { vehiclemods::applyPaint(c.usePrimary, !c.usePrimary, true); });
    EXPECT_EQ(slotItem(v, c.slot), (int64_t)joaat(c.paint));
    EXPECT_TRUE(hasNotice("Paint on"));
    // The log names the colour that was asked for, not the slot: a secondary colour that ends up
    // in the fourth slot is still logged as secondary.
    const char* label = c.usePrimary ? "primary" : "secondary";
    EXPECT_EQ(logLines(util::format("vehicle mods: %s %d,%d,%d -> item %08X in %08X", label, c.r, c.g, c.b,
                                    joaat(c.paint), c.slot)),
              1);
  }
}

TEST_F(VehicleMods, BothColoursAndTheReportOfAMissingOne) {
  const game::Entity v = vpfx::kitCar();
  primary(200, 16, 16);
  secondary(190, 190, 190);
  onGame([] { vehiclemods::applyPaint(true, true, true); });
  EXPECT_EQ(slotItem(v, kPrimary), (int64_t)joaat("tg_paint_red"));
  EXPECT_EQ(slotItem(v, kSecondary), (int64_t)joaat("tg_paint_silver"));
  EXPECT_EQ(notices().back(), "Paint on");
  // No paint in the secondary or the fourth slot (the catalogue read again).
  tgvparts::reset();
  vpfx::knownBuild(true);
  set("vparts-secondary-paints", "0");
  set("vparts-fourth-paints", "0");
  // The primary still finds its paint, so the call half succeeds and the notice says so. When only
  // the secondary is asked for, nothing is left to fit and the notice is a plain refusal.
  onGame([] { vehiclemods::applyPaint(true, true, true); });
  EXPECT_EQ(notices().back(), "Paint on (no matching paint for the other colour)");
  onGame([] { vehiclemods::applyPaint(false, true, true); });
  EXPECT_EQ(notices().back(), "No paint in the game's catalog for that slot");
  // The catalogue unreadable: the notice, nothing fitted.
  vpfx::knownBuild(false);
  const int adds = tgvparts::stats().addCalls;
  onGame([] { vehiclemods::applyPaint(true, true, true); });
  EXPECT_EQ(notices().back(), "The game's paint catalog can't be read on this build (see the log)");
  EXPECT_EQ(tgvparts::stats().addCalls, adds);
}

TEST_F(VehicleMods, TheSameColourTwiceCallsNothingAndLeavesNoCheck) {
  vpfx::kitCar();
  primary(10, 10, 10);
  onGame([] { vehiclemods::applyPaint(true, false, false); });
  // A due time above 0 means a fit is waiting to be checked; 0 means none is.
  EXPECT_GT(vehiclemods::pendingCheck().due, 0.0);
  // Half a second on, the check is due. It finds the item in its slot, clears itself and logs
  // nothing, which the count of "didn't show in slot" confirms further down.
  tickAt(util::now() + 0.5);
  EXPECT_EQ(vehiclemods::pendingCheck().due, 0.0);
  // Both counts are taken after the first paint has settled, so any call the repeat made would
  // show. Since the repeat fits nothing, it must not leave a check waiting either.
  const int adds = tgvparts::stats().addCalls, removes = tgvparts::stats().removeCalls;
  onGame([] { vehiclemods::applyPaint(true, false, false); });
  EXPECT_EQ(tgvparts::stats().addCalls, adds);
  EXPECT_EQ(tgvparts::stats().removeCalls, removes);
  EXPECT_EQ(vehiclemods::pendingCheck().due, 0.0);
  EXPECT_EQ(logLines("didn't show in slot"), 0);
  // Another colour takes the old paint off first.
  primary(200, 16, 16);
  onGame([] { vehiclemods::applyPaint(true, false, false); });
  // A change of colour costs exactly one remove and one add.
  EXPECT_EQ(tgvparts::stats().removeCalls, removes + 1);
  EXPECT_EQ(tgvparts::stats().addCalls, adds + 1);
}

// With the fit ignored, the add call is made but the slot stays empty, and only the later check
// can notice. Two failed colours give two log lines but a single notice, so the player isn't told
// again for each colour tried.
TEST_F(VehicleMods, AFitThatDoesNotTakeIsLoggedEachTimeAndNoticedOnce) {
  const game::Entity v = vpfx::kitCar();
  set("vparts-fit", "ignored");
  const std::string notice = "The game didn't take the primary on this vehicle (some vehicles can't be modded)";
  for (const int red : {10, 200}) {
    // Gives 10,10,10 and then 200,16,16, which match black and red. That is why the line naming
    // black is counted once and the shorter text twice.
    primary(red, red == 10 ? 10 : 16, red == 10 ? 10 : 16);
    onGame([] { vehiclemods::applyPaint(true, false, false); });
    const double due = vehiclemods::pendingCheck().due;
    // A tick before the due time must leave the check waiting; the one at exactly the due time
    // settles it.
    tickAt(due - 0.1);  // not yet
    EXPECT_GT(vehiclemods::pendingCheck().due, 0.0);
    tickAt(due);
    EXPECT_EQ(vehiclemods::pendingCheck().due, 0.0);
  }
  EXPECT_EQ(logLines(util::format("vehicle mods: primary: item %08X didn't show in slot %08X (it holds 00000000): this "
                                  "vehicle may have no mod component",
                                  joaat("tg_paint_black"), kPrimary)),
            1);
  EXPECT_EQ(logLines("didn't show in slot"), 2);
  EXPECT_EQ(count(notice), 1);
  EXPECT_EQ(slotItem(v, kPrimary), 0);
}

// Paint memory covers one vehicle. Painting B replaces what was remembered of A, so a restore in A
// is refused and leaves its black paint on.
TEST_F(VehicleMods, RestoreOriginalPaintOnlyForTheLastPaintedVehicle) {
  const game::Entity a = vpfx::kitCar();
  // B stands 8 units to the side of A, so the two cars don't share a spot.
  const game::Entity b = makeVehicle(0x2222, where(a).x + 8, where(a).y);
  primary(10, 10, 10);
  onGame([] { vehiclemods::applyPaint(true, false, false); });
  // The player is put on foot before being seated in B, or the kit car would still count as the
  // one being driven.
  world::change("driver", 0);
  world::change("vehicle", 0);
  seat(me(), b);
  primary(200, 16, 16);
  onGame([] { vehiclemods::applyPaint(true, false, false); });
  EXPECT_EQ(vehiclemods::paintMemory().vehicle, b);
  // An empty entity in the seat clears it, so B is left before the player gets into A.
  seat({}, b);
  seat(me(), a);
  onGame([] { vehiclemods::restorePaint(); });
  EXPECT_EQ(notices().back(), "Lumicade hasn't painted this vehicle");
  EXPECT_EQ(slotItem(a, kPrimary), (int64_t)joaat("tg_paint_black"));
  // B had no paint: Restore takes Lumicade's off; twice is harmless.
  seat({}, a);
  seat(me(), b);
  for (int i = 0; i < 2; ++i) {
    onGame([] { vehiclemods::restorePaint(); });
    EXPECT_EQ(notices().back(), "Original paint back on");
    EXPECT_EQ(slotItem(b, kPrimary), 0);
  }
}

TEST_F(VehicleMods, RestorePutsTheOriginalItemBack) {
  const game::Entity v = vpfx::kitCar();
  primary(10, 10, 10);
  onGame([] { vehiclemods::applyPaint(true, false, false); });
  // With the memory forgotten, the black paint is this car's original.
  vehiclemods::resetForTests();
  primary(200, 16, 16);
  onGame([] { vehiclemods::applyPaint(true, false, false); });
  // Entry 0 belongs to the primary slot and holds what was there before red went on. Restore reads
  // this value, so it must be saved before the new paint is fitted.
  EXPECT_EQ(vehiclemods::paintMemory().original[0], joaat("tg_paint_black"));
  EXPECT_TRUE(vehiclemods::paintMemory().present[1]);
  onGame([] { vehiclemods::restorePaint(); });
  EXPECT_EQ(slotItem(v, kPrimary), (int64_t)joaat("tg_paint_black"));
}

// Each row names the state that should stop the action and the exact notice the player gets. The
// count of add calls shows that the refusal came before anything was fitted.
TEST_F(VehicleMods, ActionsRefuseWithoutAVehicleOrTheirNatives) {
  struct Case {
    const char* what;
    bool inCar;
    // 0 means the row takes no native away.
    uint64_t dropped;
    std::function<void()> action;
    const char* notice;
  };
  const Case cases[] = {
      {"paint on foot", false, 0, [] { vehiclemods::applyPaint(true, true, true); }, "Get in a vehicle first"},
      {"nitrous on foot", false, 0, vehiclemods::toggleNitrous, "Get in a vehicle first"},
      {"refill on foot", false, 0, vehiclemods::refillNitrous, "Get in a vehicle first"},
      {"restore on foot", false, 0, vehiclemods::restorePaint, "Get in a vehicle first"},
      {"paint without the add native", true, kAdd, [] { vehiclemods::applyPaint(true, true, true); },
       "This game build doesn't have the mod item natives"},
      {"preset without the add native", true, kAdd, vehiclemods::applyPreset,
       "This game build doesn't have the mod item natives"},
      {"refill without its native", true, kRefill, vehiclemods::refillNitrous,
       "Refill needs natives this game build doesn't have"},
      {"refill without nitrous", true, 0, vehiclemods::refillNitrous, "This vehicle has no nitrous: fit it first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world::change("driver", c.inCar ? 1 : 0);
    if (!c.inCar) world::change("vehicle", 0);
    if (c.dropped) drop(c.dropped);
    const int adds = tgvparts::stats().addCalls;
    onGame(c.action);
    // An assert, because back() on an empty list is undefined behaviour.
    ASSERT_FALSE(notices().empty());
    EXPECT_EQ(notices().back(), c.notice);
    EXPECT_EQ(tgvparts::stats().addCalls, adds);
    // Must happen before the next row. "refill without nitrous" follows the row that drops
    // kRefill, and with the native still gone it would be refused for that reason instead.
    if (c.dropped) restore(c.dropped);
  }
}

TEST_F(VehicleMods, ThePresetSetsThePrimarySlidersAndPaintsQuietly) {
  const game::Entity v = vpfx::kitCar();
  // The index wraps round the 13 presets: 25 modulo 13 is 12.
  vehiclemods::settings().preset = 12 + 13;  // Midnight Black, modulo 13
  const size_t before = notices().size();
  onGame([] { vehiclemods::applyPreset(); });
  // This 12 is the preset's red value and only happens to equal its index; the 14 below is its
  // blue. Black is the nearest paint to that colour.
  EXPECT_EQ(vehiclemods::settings().primary[0], 12);
  EXPECT_EQ(vehiclemods::settings().primary[2], 14);
  EXPECT_EQ(slotItem(v, kPrimary), (int64_t)joaat("tg_paint_black"));
  // Unlike Apply Paint, which says "Paint on", a preset adds no notice.
  EXPECT_EQ(notices().size(), before);
}

TEST_F(VehicleMods, NitrousRowFitsAndRemovesAndItsValueReadsTheGame) {
  const game::Entity v = vpfx::kitCar();
  std::string text;
  // Asks the game again at every call, so each expectation below sees the state left by the line
  // before it.
  auto value = [&] {
    onGame([&] { text = vehiclemods::nitrousText(); });
    return text;
  };
  EXPECT_EQ(value(), "None");
  onGame([] { vehiclemods::toggleNitrous(); });
  EXPECT_EQ(notices().back(), "Nitrous fitted");
  EXPECT_EQ(slotItem(v, kNitrousSlot), (int64_t)kBasicNitrous);
  EXPECT_EQ(value(), "Fitted");
  set("vparts-nitrous-firing", "1");
  EXPECT_EQ(value(), "Firing");
  onGame([] { vehiclemods::refillNitrous(); });
  EXPECT_EQ(notices().back(), "Nitrous refilled");
  EXPECT_FLOAT_EQ(level(v), 1.0f);
  drop(kHasNitrous);
  // The slot still holds the nitrous item here, yet the text is "?": it depends on the native's
  // answer, not on the slot alone.
  EXPECT_EQ(value(), "?");
  // The native has to be back before the toggle, which is expected to find nitrous fitted and take
  // it off.
  restore(kHasNitrous);
  onGame([] { vehiclemods::toggleNitrous(); });
  EXPECT_EQ(notices().back(), "Nitrous off");
  EXPECT_EQ(slotItem(v, kNitrousSlot), 0);
  world::change("driver", 0);
  world::change("vehicle", 0);
  // On foot there is no vehicle to describe, so the value is empty rather than "None".
  EXPECT_EQ(value(), "");
}

// Follows one hold through both ways of giving nitrous: a fitted item in A, then a capacity in B,
// where no item takes. Leaving a car must undo whichever was used there, and the times matter
// because checks are a quarter second apart.
TEST_F(VehicleMods, UnlimitedNitrousFitsThenGivesACapacityAndUndoesBothOnLeaving) {
  const game::Entity a = vpfx::kitCar();
  const game::Entity b = makeVehicle(0x2222, where(a).x + 8, where(a).y);
  vehiclemods::settings().unlimitedNitrous = true;
  const double t = 100.0;
  // The fit takes: the car keeps the fitted item, refilled at every check.
  tickAt(t);
  EXPECT_EQ(slotItem(a, kNitrousSlot), (int64_t)kBasicNitrous);
  EXPECT_EQ(logLines("vehicle mods: Unlimited Nitrous: fitted nitrous to a car that had none"), 1);
  tickAt(t + 0.1);  // before the next check: nothing
  EXPECT_FLOAT_EQ(level(a), 0.0f);
  tickAt(t + 0.25);
  EXPECT_FLOAT_EQ(level(a), 1.0f);
  // The fitted item is enough for A, so the capacity is never touched while a fit works.
  EXPECT_FLOAT_EQ(capacity(a), 0.0f);
  // Into B, whose fits don't take: A's item comes off, B gets a capacity after 1 s.
  set("vparts-fit", "ignored");
  world::change("driver", 0);
  world::change("vehicle", 0);
  seat(me(), b);
  // The tick that first sees the player in B does two things: it clears A and starts the hold on
  // B.
  tickAt(t + 0.5);
  EXPECT_EQ(slotItem(a, kNitrousSlot), 0);
  EXPECT_EQ(vehiclemods::nitrousHold().vehicle, b);
  // True although the slot in B stays empty, so this flag records that a fit was made, not that it
  // took.
  EXPECT_TRUE(vehiclemods::nitrousHold().fitted);
  // B has been held since t + 0.5, so only half a second has passed and the fit still has time to
  // show. At t + 1.75 it is 1.25 seconds, past the one-second limit, and the capacity is given.
  tickAt(t + 1.0);
  EXPECT_FLOAT_EQ(capacity(b), 0.0f);
  tickAt(t + 1.75);
  EXPECT_FLOAT_EQ(capacity(b), 100.0f);
  EXPECT_FLOAT_EQ(level(b), 1.0f);
  EXPECT_EQ(logLines("vehicle mods: Unlimited Nitrous: no nitrous part took: gave the car a capacity of its own"), 1);
  // On foot: B's capacity is taken back, nothing is held.
  seat({}, b);
  tickAt(t + 2.0);
  EXPECT_FLOAT_EQ(capacity(b), 0.0f);
  EXPECT_TRUE(vehiclemods::nitrousHold().vehicle.zero());
  // Counted after the capacity was taken back, so the next tick shows that the undo runs once and
  // isn't repeated on foot.
  const int capacityCalls = worldfx::count(kCapacity);
  tickAt(t + 2.5);
  EXPECT_EQ(worldfx::count(kCapacity), capacityCalls);
}

// Only nitrous the option fitted itself is taken off again. Toggling by hand makes the item the
// player's, so it must survive the option going off.
TEST_F(VehicleMods, NitrousFittedByHandStaysWhenUnlimitedNitrousGoesOff) {
  const game::Entity v = vpfx::kitCar();
  vehiclemods::settings().unlimitedNitrous = true;
  tickAt(100.0);
  ASSERT_TRUE(vehiclemods::nitrousHold().fitted);
  onGame([] { vehiclemods::toggleNitrous(); });  // off by hand
  onGame([] { vehiclemods::toggleNitrous(); });  // on by hand
  // Clearing this flag is what protects the item: the hold on the car may go on, but there is no
  // longer a fit to undo.
  EXPECT_FALSE(vehiclemods::nitrousHold().fitted);
  vehiclemods::settings().unlimitedNitrous = false;
  // The setting alone changes nothing on the car; the next due tick sees it off and lets go of the
  // hold.
  tickAt(100.5);
  EXPECT_TRUE(vehiclemods::nitrousHold().vehicle.zero());
  EXPECT_EQ(slotItem(v, kNitrousSlot), (int64_t)kBasicNitrous);
}

// Experimental Options off (switched off during play, or 0 at the start with
// the row remembered on): the nitrous Unlimited Nitrous fitted comes off and
// nothing is fitted or refilled; the row keeps the player's choice, and
// Experimental Options on again hold it again.
TEST_F(VehicleMods, UnlimitedNitrousHoldsNothingWhileExperimentalOptionsAreOff) {
  const game::Entity v = vpfx::kitCar();
  vehiclemods::settings().unlimitedNitrous = true;
  tickAt(100.0);
  // An assert, because the empty slot expected below would prove nothing had no fit been made
  // first.
  ASSERT_TRUE(vehiclemods::nitrousHold().fitted);
  ui::experimentalOptions = false;
  // Both counts are taken after the switch but before any tick, so a single refill or add in the
  // loop would show.
  const int refills = worldfx::count(kRefill), adds = worldfx::count(kAdd);
  // Seven ticks from 100.25 to 101.75, a quarter second apart and exact in binary, so none is lost
  // to rounding. They last longer than the one second after which a car without nitrous would be
  // given a capacity.
  for (double t = 100.25; t < 102.0; t += 0.25) tickAt(t);
  EXPECT_EQ(slotItem(v, kNitrousSlot), 0) << "what it fitted came off";
  EXPECT_TRUE(vehiclemods::nitrousHold().vehicle.zero());
  EXPECT_EQ(worldfx::count(kRefill), refills) << "no refill";
  EXPECT_EQ(worldfx::count(kAdd), adds) << "nothing fitted";
  EXPECT_TRUE(vehiclemods::settings().unlimitedNitrous) << "the row keeps the player's choice";
  ui::experimentalOptions = true;
  // One tick is enough to fit it again, without the row being touched, because the choice was
  // never cleared.
  tickAt(102.5);
  EXPECT_EQ(slotItem(v, kNitrousSlot), (int64_t)kBasicNitrous);
}

TEST_F(VehicleMods, UnlimitedNitrousNeedsItsNatives) {
  vpfx::kitCar();
  drop(kRefill);
  // The setting goes on first, as when the row is switched, and the change handler then has to
  // switch it back off itself.
  vehiclemods::settings().unlimitedNitrous = true;
  onGame([] { vehiclemods::unlimitedNitrousChanged(); });
  EXPECT_FALSE(vehiclemods::settings().unlimitedNitrous);
  EXPECT_EQ(notices().back(), "Unlimited Nitrous needs natives this game build doesn't have");
}

TEST_F(VehicleMods, ThePagesAreMadeOnceWithTheExtraRowsAfterPaint) {
  int extraCalls = 0;
  // The two start out different, so the equality below can't hold unless both calls wrote a page
  // number.
  int32_t mods = -1, again = -2;
  onGame([&] {
    mods = vehiclemods::registerPage([&](ui::Menu& m) {
      ++extraCalls;
      m.addAction("Extra", "", nullptr);
    });
    // The page already exists, so this call returns it and needs no callback for the extra rows.
    again = vehiclemods::registerPage(nullptr);
  });
  EXPECT_EQ(mods, again);
  EXPECT_EQ(extraCalls, 1);
  std::vector<std::string> labels;
  for (const ui::Row& r : ui::page(mods).rows) labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Paint", "Extra", "Nitrous", "Unlimited Nitrous", "Refill Nitrous"}));
  EXPECT_EQ(ui::page(mods).id, "vehicle_mods");
  const int32_t paint = ui::page(mods).rows[0].targetPage;
  EXPECT_EQ(ui::page(paint).id, "vehicle_paint");
  EXPECT_EQ(ui::page(paint).rememberGroup, "vehicle_mods");
  // Row 3 is Unlimited Nitrous, as the label list above fixes. The row numbers in this test depend
  // on that order, so adding a row means updating them.
  EXPECT_EQ(ui::page(mods).rows[3].availability, 1);
  labels.clear();
  for (const ui::Row& r : ui::page(paint).rows) labels.push_back(r.label);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"Paint Colour", "Live Paint", "Primary Red", "Primary Green", "Primary Blue",
                                      "Secondary Red", "Secondary Green", "Secondary Blue", "Apply Paint",
                                      "Secondary Same As Primary", "Restore Original Paint", "Paint Catalog"}));
  // Row 2 of the paint page is Primary Red, the slider moved below.
  EXPECT_TRUE(ui::page(paint).rows[2].quietRestore);
  // A slider moved with Live Paint on paints at once; off, it waits for Apply Paint.
  const game::Entity v = vpfx::kitCar();
  vehiclemods::settings().primary[0] = 5;
  // Green and blue are already at 10, so the single step that takes red from 5 to 10 makes the
  // exact black, 10,10,10.
  vehiclemods::settings().primary[1] = vehiclemods::settings().primary[2] = 10;
  onGame([&] { ui::Row::adjust(ui::page(paint).rows[2], 1); });
  EXPECT_EQ(vehiclemods::settings().primary[0], 10);
  EXPECT_EQ(slotItem(v, kPrimary), (int64_t)joaat("tg_paint_black"));
  vehiclemods::settings().live = false;
  primary(195, 16, 16);
  // The step takes red from 195 to 200, a colour that would match the red paint. The slot still
  // holding black shows that nothing was painted.
  onGame([&] { ui::Row::adjust(ui::page(paint).rows[2], 1); });
  EXPECT_EQ(vehiclemods::settings().primary[0], 200);
  EXPECT_EQ(slotItem(v, kPrimary), (int64_t)joaat("tg_paint_black"));
  std::string catalog;
  onGame([&] { catalog = ui::Row::valueText(ui::page(paint).rows[11]); });
  int n = 0, paints = 0;
  const vkits::Item* items = vkits::items(&n);
  // Counts the paints in the test game's own item table, so the expected text follows when items
  // are added there.
  for (int i = 0; i < n; ++i) paints += items[i].paint;
  EXPECT_EQ(catalog, util::format("%d paints", paints));
}
}  // namespace

// A reload takes the fitted nitrous back off the car Unlimited Nitrous held:
// the next copy knows nothing of the fit, and fits it again once its restore
// has switched the option back on.
TEST_F(VehicleMods, AReloadTakesUnlimitedNitrousBack) {
  // This test and the next stand outside the unnamed namespace but in the same source file, so the
  // fixture and its constants are still visible.
  const game::Entity v = vpfx::kitCar();
  vehiclemods::settings().unlimitedNitrous = true;
  tickAt(100.0);
  ASSERT_EQ(slotItem(v, kNitrousSlot), (int64_t)kBasicNitrous);
  // No tick follows, so both the removal and the release of the hold have to happen inside this
  // call.
  onGame([] { vehicles::giveBackCars(remember::nextCopyValue); });
  EXPECT_EQ(slotItem(v, kNitrousSlot), 0);
  EXPECT_TRUE(vehiclemods::nitrousHold().vehicle.zero());
}

// Turn Everything Off (and Unload, after which no tick runs) takes the fitted
// nitrous back off the car Unlimited Nitrous held.
TEST_F(VehicleMods, TurnEverythingOffTakesUnlimitedNitrousBack) {
  const game::Entity v = vpfx::kitCar();
  vehiclemods::settings().unlimitedNitrous = true;
  tickAt(100.0);
  ASSERT_EQ(slotItem(v, kNitrousSlot), (int64_t)kBasicNitrous);
  // Switching the setting off would not be enough, since it is normally a tick that acts on it.
  // The item must already be gone when the call returns.
  onGame(app::allOff);
  EXPECT_FALSE(vehiclemods::settings().unlimitedNitrous);
  EXPECT_EQ(slotItem(v, kNitrousSlot), 0);
  EXPECT_TRUE(vehiclemods::nitrousHold().vehicle.zero());
}
