// Giving weapons as worker jobs against the stand-in's player weapons: room
// by carry class, the replacing give, ammo, the hands and the GUID fallback,
// and unique variants with the parts engine off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/jobs.h"
#include "story_fixture.h"
#include "testgame/arsenal.h"
#include "testgame/entities.h"
#include "testgame/world.h"
#include "wcat_fixture.h"
#include "weapons/weapons.h"

namespace {
using wcatfx::Fixture;
using wcatfx::onGame;
using wcatfx::set;
constexpr uint32_t kDuke = 0x63701876, kEs9 = 0x362C337E, kK17 = 0x5875B5DC, kKnife = 0x8D6185FC;
constexpr uint64_t kAmmoType = 0xCD94608B80152C74ull, kMaxAmmo = 0x85DF36CC23E9EDD3ull,
                   kSetAmmo = 0xEE189281A02E1E0Full, kGiveTask = 0xF6B90B9A3B4F8493ull;

struct Give : Fixture {};

// Searches the table by part hash and gives null when no row has it. The pointer leads into
// kVariantRows, so there is nothing to free. Tests that dereference it at once rely on 0094BE96
// being in the table.
const weapons::VariantRow* variant(uint32_t part) {
  for (const weapons::VariantRow& v : weapons::kVariantRows)
    if (v.part == part) return &v;
  return nullptr;
}
}  // namespace

TEST_F(Give, AFullPlaceIsMadeByReplacingOneOfItsKindNeverByDropping) {
  set("player-weapon", "362C337E");  // the two handgun places taken
  set("player-weapon", "5875B5DC");
  onGame([] { weapons::buildCatalogue(); });
  onGame([] { weapons::giveFromRow(kDuke, "Duke 1922"); });
  wcatfx::runJobs();
  EXPECT_EQ(wcatfx::logLines("give weapon 63701876: no room; replacing one of that kind"), 1);
  EXPECT_TRUE(tgarsenal::carries(kDuke));
  EXPECT_EQ(tgarsenal::carried(), 2);
  // The two answers must differ, so one handgun is gone and the other is still there. Which of
  // them makes room is left open.
  EXPECT_NE(tgarsenal::carries(kEs9), tgarsenal::carries(kK17)) << "exactly one handgun made room";
  // Dropping a handgun and then giving the Duke would leave the same two weapons, so the drop
  // count is what tells the two ways apart.
  EXPECT_EQ(tgarsenal::counts().drops, 0);
  EXPECT_EQ(tgarsenal::inHand(), kDuke);
  EXPECT_EQ(tgarsenal::ammoOf(kDuke), 250);
  EXPECT_TRUE(wcatfx::hasNotice("Duke 1922"));
  EXPECT_EQ(weapons::carriedStamp(), -1.0);
}

TEST_F(Give, WhenThePlainSwitchWontTheGuidPutsItInTheHands) {
  set("weapon-hold-refuse", "63701876");
  onGame([] { weapons::giveFromRow(kDuke, "Duke 1922"); });
  wcatfx::runJobs();
  EXPECT_EQ(wcatfx::logLines("give weapon 63701876: in hand by its GUID (slot 7A78C04D under item 4F31C2D3): yes"), 1);
  EXPECT_EQ(tgarsenal::counts().guidHolds, 1);
  EXPECT_EQ(tgarsenal::inHand(), kDuke);
  EXPECT_TRUE(wcatfx::hasNotice("Duke 1922"));
  // A refused switch concerns the hands alone. It must not be taken for a missing weapon and start
  // a second, replacing give.
  EXPECT_EQ(wcatfx::logLines("replacing one of that kind"), 0);
}

TEST_F(Give, AKnifeGetsNoAmmoCall) {
  onGame([] { weapons::giveFromRow(kKnife, "Bushcraft Knife"); });
  wcatfx::runJobs();
  EXPECT_TRUE(tgarsenal::carries(kKnife));
  const std::vector<uint64_t> order = worldfx::order();
  const auto type = std::find(order.begin(), order.end(), kAmmoType);
  // Without a type call the range below would be empty and both counts 0, so the test would pass
  // without proving anything.
  ASSERT_NE(type, order.end());
  EXPECT_EQ(std::count(type, order.end(), kMaxAmmo), 0);
  EXPECT_EQ(std::count(type, order.end(), kSetAmmo), 0);
}

TEST_F(Give, ACarriedWeaponIsOnlyFilledAndHeld) {
  set("player-weapon", "63701876");
  // Cleared after the weapon is in place, so that the count of give tasks covers this give alone.
  worldfx::clear();
  onGame([] { weapons::give(kDuke); });
  wcatfx::runJobs();
  EXPECT_EQ(worldfx::count(kGiveTask), 0);
  EXPECT_EQ(tgarsenal::ammoOf(kDuke), 250);
  EXPECT_EQ(tgarsenal::inHand(), kDuke);
  EXPECT_TRUE(wcatfx::hasNotice("Duke 1922"));
}

TEST_F(Give, AHashOutsideTheCatalogueIsGivenUnderItsHexName) {
  std::vector<std::string> names;
  // The fixture's callback is wrapped, not replaced: it still runs first in each frame, then the
  // current job name is noted if it differs from the last one noted.
  const std::function<void()> frame = fixture::onFrame;
  fixture::onFrame = [&] {
    frame();
    if (names.empty() || names.back() != jobs::currentName()) names.push_back(jobs::currentName());
  };
  onGame([] { weapons::give(0x0000BEEF); });
  wcatfx::runJobs();
  // Must be put back, because the lambda refers to names and frame, which end with this test.
  fixture::onFrame = frame;
  EXPECT_NE(std::find(names.begin(), names.end(), "Giving 0x0000BEEF"), names.end());
  // The job name and the notice write the hash as 0x0000BEEF, the log line as 0000BEEF without the
  // prefix.
  EXPECT_TRUE(wcatfx::hasNotice("The game didn't take the 0x0000BEEF (the log says why)"));
  EXPECT_EQ(wcatfx::logLines("give weapon 0000BEEF: not carried"), 1);
}

TEST_F(Give, AGiveThatNeverArrivesTriesTheReplacingGiveThenFails) {
  set("task-refuse", "give");
  onGame([] { weapons::give(kDuke); });
  wcatfx::runJobs();
  // The short prefix also matches the two longer lines checked next, so 2 = 1 + 1 means that
  // nothing else was logged about this weapon.
  EXPECT_EQ(wcatfx::logLines("give weapon 63701876: "), 2);
  EXPECT_EQ(wcatfx::logLines("give weapon 63701876: no room; replacing one of that kind"), 1);
  EXPECT_EQ(wcatfx::logLines("give weapon 63701876: not carried"), 1);
  EXPECT_EQ(worldfx::count(kGiveTask), 2);
  EXPECT_TRUE(wcatfx::hasNotice("The game didn't take the Duke 1922 (the log says why)"));
  EXPECT_FALSE(tgarsenal::carries(kDuke));
}

TEST_F(Give, GiveToAPedThatIsGoneCallsNothing) {
  bool given = true;
  worldfx::clear();
  onGame([&] { given = weapons::giveTo({0x1234, 0x5678}, kDuke); });
  EXPECT_FALSE(given);
  // One native id is allowed after clear(); a call to another one fails and prints its id in hex.
  for (const worldfx::Call& c : worldfx::calls()) EXPECT_EQ(c.id, 0xD1F0E9882BD42914ull) << std::hex << c.id;
}

// This program isn't laid out as the game is: the wallet doesn't bind, so
// the game books no part.
TEST_F(Give, AVariantWhosePartTheGameDoesntBookSaysItsPartWasntFitted) {
  const weapons::VariantRow* silver = variant(0x0094BE96);
  ASSERT_NE(silver, nullptr);
  onGame([&] {
    weapons::buildCatalogue();
    weapons::queueVariant(*silver);
  });
  wcatfx::runJobs();
  EXPECT_TRUE(tgarsenal::carries(kDuke));
  // The match stops where the transaction's value begins, since that isn't fixed here. The rest of
  // the same line is checked separately below.
  const std::vector<std::string> lines =
      wcatfx::logged("weapons: variant The Silver 1922 (0094BE96 for 63701876, slot 5EA59A44): part in slot "
                     "5EA59A44 under 63701876 (transaction ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(", 0 slots offered, on the gun 00000000), the base slot held 00000000, slot"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(wcatfx::logLines("wmods: fit 0094BE96 on 63701876 (slot 5EA59A44, held 00000000): not booked"), 1);
  EXPECT_TRUE(wcatfx::hasNotice("Duke 1922 given; the game wouldn't fit the The Silver 1922 part (the log says why)"));
}

TEST_F(Give, AVariantWhoseGunIsntGivenNamesTheGun) {
  set("task-refuse", "give");
  onGame([] {
    weapons::buildCatalogue();
    weapons::queueVariant(*variant(0x0094BE96));
  });
  wcatfx::runJobs();
  // The notice names the Duke 1922 and not the variant, because the gun itself was refused before
  // its part could matter.
  EXPECT_TRUE(wcatfx::hasNotice("The game didn't take the Duke 1922 (the log says why)"));
}

TEST_F(Give, AnotherPedIsGivenWithoutTheHands) {
  float p[4];
  entities::position(world::player(), p);
  const world::Entity npc = entities::create(entities::kPed, 0x1111, p, 0, 1);
  bool given = false;
  // giveTo has its answer when it returns, so no jobs are run here.
  onGame([&] { given = weapons::giveTo({npc.a, npc.b}, kDuke); });
  EXPECT_TRUE(given);
  bool has = false;
  entities::with(npc, [&](entities::State& s) {
    for (uint32_t w : s.weapons) has = has || w == kDuke;
  });
  EXPECT_TRUE(has);
  EXPECT_EQ(tgarsenal::counts().holdCalls, 0);
  EXPECT_EQ(wcatfx::logLines("replacing one of that kind"), 0);
}

TEST_F(Give, CarriedButNotInTheHandsStillCounts) {
  set("weapon-hold-refuse", "63701876");
  set("weapon-guid-refuse", "1");
  set("player-weapon", "8D6185FC");
  // Puts the knife in the hands first. Both ways of switching to the Duke are refused, so the
  // knife stays there and the log has a known weapon to name.
  onGame([] { game::invokeNative(0xAB6883F352096D4Dull, wcatfx::me(), kKnife, 1, 0, 0, 0, 0); });
  onGame([] { weapons::giveFromRow(kDuke, "Duke 1922"); });
  wcatfx::runJobs();
  EXPECT_TRUE(tgarsenal::carries(kDuke));
  EXPECT_EQ(wcatfx::logLines("give weapon 63701876: in hand by its GUID (slot 7A78C04D under item 4F31C2D3): no"), 1);
  EXPECT_EQ(wcatfx::logLines("give weapon 63701876: carried, but the game didn't put it in your hands (holding "
                             "8D6185FC)"),
            1);
  EXPECT_TRUE(wcatfx::hasNotice(
      "Duke 1922: it's yours, but the game won't put it in your hands here (try the weapon wheel)"));
}

TEST_F(Give, AVariantForAPedWithoutAnInventoryIsTheGunAlone) {
  float p[4];
  entities::position(world::player(), p);
  const world::Entity npc = entities::create(entities::kPed, 0x1111, p, 0, 1);
  std::string code = "unset";
  onGame([&] { code = weapons::giveVariant({npc.a, npc.b}, *variant(0x0094BE96)); });
  EXPECT_EQ(code, "inventory");
  // The variant line reports on the part, so none may appear when the give ends at the missing
  // inventory.
  EXPECT_EQ(wcatfx::logLines("weapons: variant "), 0);
}
