// Loadouts: the kind rules and table, sorting and summaries, what is carried
// and captured, and the equip job against the stand-in's removal by carry
// class (what else it takes, taking nothing, no room, the hands).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/jobs.h"
#include "core/notices.h"
#include "loadouts_fixture.h"
#include "testgame/arsenal.h"
#include "testgame/inventory.h"
#include "testgame/wallet.h"
#include "weapons/wallet.h"
#include "weapons/wmods.h"
#include "weapons/loadouts.h"
#include "weapons/weapons.h"
#include "world_natives.h"

namespace {
using wcatfx::me;
using wcatfx::onGame;
using wcatfx::set;
// Each hash is used in two forms: as a number in calls and expectations, and through hex() as the
// text that sets up the test game. The comments and log lines below use the display names, for
// example "AdB FRA" for kFra.
constexpr uint32_t kKz59 = 0x5DD5E66D, kDuke556 = 0x298D4E30, kFra = 0xD20C3144, kHind = 0x01B42DD9,
                   kHobo = 0xF6A49C8C, kK17 = 0x5875B5DC, kAkulus = 0xA96D4140, kDuke1922 = 0x63701876,
                   kCombatKnife = 0x4969611C, kMachete = 0xED6E6008, kFrag = 0xC24E18BF, kMolotov = 0x517AB3F0,
                   kVf5 = 0x9B877501, kShocker = 0xF591E1D5, kGolfIron = 0x2B14D923, kUnarmed1 = 0x117C38E9;
// Native ids, used to count how often the code asked what is carried or removed a class. The
// counts add up over a test until worldfx::clear(), so a check on one step either clears first or
// compares with an earlier count.
constexpr uint64_t kIsCarrying = 0x2BD74AAD0D65E791ull, kRemove = 0xEA2BB98924C11E6Cull;

struct Loadouts : loadoutsfx::Fixture {};

// Gives eight upper-case digits with leading zeros, so 0x01B42DD9 becomes "01B42DD9". The buffer
// has room for those eight and the terminator.
std::string hex(uint32_t h) {
  char b[12];
  snprintf(b, sizeof b, "%08X", (unsigned)h);
  return b;
}
// Adds to what is already carried and doesn't replace it. It goes straight to the test game and
// leaves weapons::carriedStamp() alone, so a test that has already read the carried text must mark
// it stale itself.
void carry(std::initializer_list<uint32_t> weapons) {
  for (uint32_t w : weapons) set("player-weapon", hex(w));
}
// equipLoadout only checks and queues the work; the weapons change hands when runJobs runs the
// job. Both steps are done here, so the expectations after a call see the finished state and its
// notice.
void equip(const weapons::Loadout& l, bool keep = false) {
  onGame([&] { weapons::equipLoadout(l, keep); });
  wcatfx::runJobs();
}
// An inHand of 0 means no weapon was saved for the hands. Setups stay empty, so a loadout made
// here fits no parts unless the test adds them.
weapons::Loadout loadout(const char* name, std::vector<uint32_t> list, uint32_t inHand = 0) {
  weapons::Loadout l;
  l.name = name;
  l.weapons = std::move(list);
  l.inHand = inHand;
  return l;
}
// Returns an empty text when there are no notices, because back() on an empty vector is undefined.
// A missing notice then shows up as a failed comparison.
std::string lastNotice() {
  const std::vector<std::string> all = loadoutsfx::notices();
  return all.empty() ? "" : all.back();
}
}  // namespace

// A melee or thrown group wins over the carry class: GROUP_MELEE with class 3 is still melee. For
// other groups a known class wins over the name, so GROUP_SMG is a handgun with class 2 and a long
// gun with class 3. With -1, no class read, the group name decides, and GROUP_STUNGUN then ends up
// as the other kind.
TEST(LoadoutKinds, TheRuleTakesGroupsFirstThenTheCarryClassThenGroupNames) {
  const struct {
    const char* group;
    int cls, kind;
  } cases[] = {
      {"GROUP_MELEE", 3, weapons::kMelee},      {"GROUP_MELEE", -1, weapons::kMelee},
      {"GROUP_THROWN", 3, weapons::kThrowable}, {"GROUP_SMG", 2, weapons::kHandguns},
      {"GROUP_SMG", 3, weapons::kLongGuns},     {"GROUP_SMG", -1, weapons::kLongGuns},
      {"GROUP_PISTOL", -1, weapons::kHandguns}, {"GROUP_REVOLVER", -1, weapons::kHandguns},
      {"GROUP_PISTOL", 3, weapons::kLongGuns},  {"GROUP_RIFLE", 1, weapons::kMelee},
      {"GROUP_STUNGUN", -1, weapons::kOtherKind}, {"GROUP_STUNGUN", 2, weapons::kHandguns},
      {"GROUP_SHOTGUN", 0, weapons::kLongGuns}, {"GROUP_HEAVY", 9, weapons::kLongGuns},
  };
  for (const auto& c : cases)
    EXPECT_EQ(weapons::kindFor((int32_t)util::joaat(c.group), c.cls), c.kind) << c.group << " " << c.cls;
  EXPECT_STREQ(weapons::groupName((int32_t)util::joaat("GROUP_HEAVY")), "Heavy & Launchers");
  EXPECT_STREQ(weapons::groupName((int32_t)util::joaat("GROUP_UNARMED")), "Tools & Other");
}

TEST_F(Loadouts, TheKindTableReadsEachCarryClassOnce) {
  size_t size = 0;
  onGame([&] {
    weapons::buildKinds();
    size = weapons::catalogue().weapons.size();
  });
  // Stops the test on an empty catalogue, where size - 1 below would wrap round to a huge number.
  ASSERT_GT(size, 100u);
  const std::vector<std::string> lines = wcatfx::logged("weapons: loadout kinds: ");
  ASSERT_EQ(lines.size(), 1u);
  char read[64];
  snprintf(read, sizeof read, "(carry class read for %zu of %zu)", size - 1, size);  // the Hobo has no definition
  EXPECT_NE(lines[0].find(read), std::string::npos) << lines[0];
  // The Hobo has no class and is placed by its group. The golf iron with class 0 and the frag with
  // class 9 also get their kind from the group. A hash outside the catalogue gives the other kind
  // and -1 and doesn't fail.
  const struct {
    uint32_t weapon;
    int kind, cls;
  } cases[] = {{kKz59, weapons::kLongGuns, 3}, {kHobo, weapons::kLongGuns, -1}, {kK17, weapons::kHandguns, 2},
               {kShocker, weapons::kHandguns, 2}, {kCombatKnife, weapons::kMelee, 1}, {kFrag, weapons::kThrowable, 9},
               {kGolfIron, weapons::kMelee, 0}, {0x12345678, weapons::kOtherKind, -1}};
  onGame([&] {
    for (const auto& c : cases) {
      EXPECT_EQ(weapons::kindOf(c.weapon), c.kind) << hex(c.weapon);
      EXPECT_EQ(weapons::carryClassOf(c.weapon), c.cls) << hex(c.weapon);
    }
    // The table already exists, so this call must leave it alone. A second build would write a
    // second log line and break the count below.
    weapons::buildKinds();
  });
  EXPECT_EQ(wcatfx::logged("weapons: loadout kinds: ").size(), 1u) << "built once";
}

TEST_F(Loadouts, WithTheCarryReaderOffKindsComeFromGroupNamesOnly) {
  uint32_t first = 0;
  // The catalogue is built first to learn which weapon the kind table will ask about first. The
  // fault has to be in place before buildKinds, since the table is built once and wouldn't read
  // the classes again.
  onGame([&] {
    weapons::buildCatalogue();
    first = weapons::catalogue().weapons[0].hash;
  });
  set("carry-fault", hex(first));  // the first lookup faults: the reader is off
  onGame([] { weapons::buildKinds(); });
  ASSERT_EQ(wcatfx::logLines("carry: the weapon definition lookup faulted"), 1);
  EXPECT_EQ(wcatfx::logLines("(carry class read for 0 of "), 1);
  // With no class to go by, the shocker moves from handguns, its kind in the test above, to the
  // other kind. The rest keep a usable kind through their group.
  onGame([] {
    EXPECT_EQ(weapons::kindOf(kK17), weapons::kHandguns);
    EXPECT_EQ(weapons::kindOf(kVf5), weapons::kLongGuns) << "an SMG";
    EXPECT_EQ(weapons::kindOf(kShocker), weapons::kOtherKind) << "no class, no group of the table";
    EXPECT_EQ(weapons::kindOf(kMachete), weapons::kMelee);
    EXPECT_EQ(weapons::kindOf(kMolotov), weapons::kThrowable);
  });
  // Clearing finds no class to remove by: the loadout's weapons are added anyway.
  carry({kFra});
  // The AdB FRA is a long gun by group, so its kind is due for clearing, but without a class no
  // removal call can be made. Both guns end up carried because there are two long gun places.
  equip(loadout("Two", {kKz59}));
  EXPECT_EQ(wcatfx::logLines("weapons: loadout: AdB FRA has no carry class the game can remove by"), 1);
  EXPECT_EQ(wcatfx::logLines("weapons: loadout: Long Guns not fully cleared; giving anyway"), 1);
  EXPECT_EQ(worldfx::count(kRemove), 0);
  EXPECT_TRUE(tgarsenal::carries(kKz59));
  EXPECT_TRUE(tgarsenal::carries(kFra));
}

// The places are two long guns, two handguns, one melee weapon and one throwable, filled in list
// order. A repeated K17 takes one place and leaves the second to the Akulus. Zero, an unknown hash
// and the unarmed entry are dropped without being named; only weapons that found their kind full
// are listed in noRoom.
TEST_F(Loadouts, SortingKeepsThePlacesAndNamesWhatHasNoRoom) {
  const struct {
    std::vector<uint32_t> in;
    std::vector<uint32_t> kinds[weapons::kKindCount];
    std::string noRoom;
  } cases[] = {
      {{kKz59, kDuke556, kFra}, {{kKz59, kDuke556}, {}, {}, {}, {}}, "AdB FRA"},
      {{kK17, kK17, kAkulus}, {{}, {kK17, kAkulus}, {}, {}, {}}, ""},
      {{0, 0x12345678, kUnarmed1, kMachete, kCombatKnife, kFrag, kMolotov},
       {{}, {}, {kMachete}, {kFrag}, {}},
       "Combat Knife, Molotov"},
      {{kDuke1922, kK17, kAkulus, kKz59}, {{kKz59}, {kDuke1922, kK17}, {}, {}, {}}, "Scorpio Akulus"},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> lists[weapons::kKindCount];
    std::string noRoom;
    onGame([&] { weapons::sortByKind(c.in, lists, &noRoom); });
    for (int k = 0; k < weapons::kKindCount; ++k) EXPECT_EQ(lists[k], c.kinds[k]) << k;
    EXPECT_EQ(noRoom, c.noRoom);
    // The lists still hold the first call's weapons, so an equal result also shows that a second
    // call doesn't append to them.
    onGame([&] { weapons::sortByKind(c.in, lists, nullptr); });  // no text asked for
    EXPECT_EQ(lists[0], c.kinds[0]);
  }
}

TEST_F(Loadouts, SummariesByKindAndOfNothingKnown) {
  std::string preset, none, empty;
  onGame([&] {
    preset = weapons::loadoutSummary(weapons::presetLoadout(0).weapons);
    // Unknown hashes and an empty list give the same sentence, so a caller always has some text to
    // show.
    none = weapons::loadoutSummary({0x11111111, 0x22222222});
    empty = weapons::loadoutSummary({});
  });
  EXPECT_EQ(preset,
            "Long Guns: Kozlov KZ-59, Duke 556. Handguns: Klose K17, Scorpio Akulus. Melee: Combat Knife. "
            "Throwable: Frag Grenade.");
  EXPECT_EQ(none, "None of its weapons are in this game build.");
  EXPECT_EQ(empty, none);
  std::string full;
  // Both are melee weapons and there is one melee place. The Machete comes first in the list and
  // gets it; the knife is named as left over.
  onGame([&] { full = weapons::loadoutSummary({kMachete, kCombatKnife}); });
  EXPECT_EQ(full, "Melee: Machete. Not carried (no room): Combat Knife.");
  const weapons::Loadout q = weapons::presetLoadout(1);
  EXPECT_EQ(q.name, "Close Quarters");
  EXPECT_EQ(q.weapons.size(), 6u);
  // A zero in a preset's list is an unused place, which the sorting skips.
  EXPECT_EQ(q.weapons[5], 0u);
  // Index 4 gives a loadout without weapons and doesn't fail.
  EXPECT_TRUE(weapons::presetLoadout(4).weapons.empty());
}

TEST_F(Loadouts, TheCarriedTextIsReadAgainOnlyWhenStale) {
  carry({kKz59, kK17, kAkulus});
  std::string longGuns, handguns, melee;
  // Starts the count at zero, so onePass below holds just the calls made for the three texts.
  worldfx::clear();
  onGame([&] {
    longGuns = weapons::carriedKindText(weapons::kLongGuns);
    handguns = weapons::carriedKindText(weapons::kHandguns);
    melee = weapons::carriedKindText(weapons::kMelee);
  });
  EXPECT_EQ(longGuns, "Kozlov KZ-59");
  EXPECT_EQ(handguns, "Klose K17, Scorpio Akulus");
  EXPECT_EQ(melee, "none");
  const int onePass = worldfx::count(kIsCarrying);
  EXPECT_EQ((size_t)onePass, weapons::catalogue().weapons.size()) << "three texts, one pass";
  carry({kDuke556});
  // carry() bypasses the weapons code, so without this the old text would be returned and the Duke
  // 556 would be missing from it.
  weapons::carriedStamp() = -1.0;  // what a give does
  onGame([&] { longGuns = weapons::carriedKindText(weapons::kLongGuns); });
  EXPECT_EQ(longGuns, "Duke 556, Kozlov KZ-59") << "catalogue order";
  EXPECT_EQ(worldfx::count(kIsCarrying), 2 * onePass);
}

// Seven weapons are carried and five are captured: the first two of three long guns, the handgun,
// one of two melee weapons and the throwable. Which ones are taken depends on the catalogue's
// order and not on the order they were picked up in.
TEST_F(Loadouts, CaptureTakesThePlacesInCatalogueOrderAndTheHandsOnlyWhenCaptured) {
  carry({kFra, kHind, kKz59, kK17, kMolotov, kMachete, kCombatKnife});
  set("player-hand", hex(kKz59));
  weapons::Loadout l;
  onGame([&] { l = weapons::captureLoadout(me(), "Mine"); });
  // Catalogue order: Duke 556 < AdB FRA < Kozlov Hind < Kozlov KZ-59 among these.
  std::vector<uint32_t> longs;
  // The expected order is taken from the catalogue itself, so a reordered weapon table doesn't
  // break the test.
  for (const weapons::Weapon& w : weapons::catalogue().weapons)
    if (w.hash == kFra || w.hash == kHind || w.hash == kKz59) longs.push_back(w.hash);
  ASSERT_EQ(longs.size(), 3u);
  // The range of two taken below needs at least that many elements.
  ASSERT_GE(l.weapons.size(), 4u);
  EXPECT_EQ(l.name, "Mine");
  EXPECT_EQ(std::vector<uint32_t>(l.weapons.begin(), l.weapons.begin() + 2), (std::vector<uint32_t>{longs[0], longs[1]}));
  EXPECT_EQ(l.weapons.size(), 5u) << "two long guns, a handgun, one melee, a throwable";
  // If the KZ-59 is the last of the three long guns it has no place in the loadout, so saving it
  // as the weapon in hand would name something the loadout doesn't give.
  EXPECT_EQ(l.inHand, longs[2] == kKz59 ? 0u : kKz59) << "held but not captured: none in hand";
  set("player-hand", hex(kK17));
  onGame([&] { l = weapons::captureLoadout(me(), ""); });
  EXPECT_EQ(l.inHand, kK17);
}

// The three kinds with carried weapons that the preset also fills are cleared first: two long
// guns, a handgun and the Machete go. Throwables are not cleared, so the Molotov stays beside the
// added Frag Grenade.
TEST_F(Loadouts, APresetReplacesOnlyItsKindsKeepsThrowablesAndDropsNothing) {
  carry({kFra, kHind, kDuke1922, kMachete, kMolotov});
  equip(weapons::presetLoadout(0));
  for (uint32_t w : {kKz59, kDuke556, kK17, kAkulus, kCombatKnife, kFrag, kMolotov})
    EXPECT_TRUE(tgarsenal::carries(w)) << hex(w);
  for (uint32_t w : {kFra, kHind, kDuke1922, kMachete}) EXPECT_FALSE(tgarsenal::carries(w)) << hex(w);
  // The old weapons are taken away through the removal call and not dropped on the ground.
  EXPECT_EQ(tgarsenal::counts().drops, 0);
  EXPECT_EQ(tgarsenal::inHand(), kKz59) << "the first long gun";
  EXPECT_EQ(tgarsenal::ammoOf(kKz59), 600);
  EXPECT_EQ(lastNotice(), "Loadout ready: Assault");
  EXPECT_EQ(wcatfx::logLines("weapons: loadout \"Assault\": 9 changes, 0 failed"), 1);  // 3 kinds cleared, 6 given
  EXPECT_FALSE(weapons::equipBusy());
  // The job marks the carried text stale, so the pages read it again after an equip.
  EXPECT_EQ(weapons::carriedStamp(), -1.0);
  // Again: nothing to do.
  worldfx::clear();
  // All six weapons are already carried. The Molotov is extra, but it doesn't count as a
  // difference, so no kind is cleared and the notice has its own wording.
  equip(weapons::presetLoadout(0));
  EXPECT_EQ(lastNotice(), "You already carry Assault");
  EXPECT_EQ(wcatfx::logLines("weapons: loadout \"Assault\": 0 changes, 0 failed"), 1);
  EXPECT_EQ(worldfx::count(kRemove), 0);
}

TEST_F(Loadouts, AnEmptyKindIsLeftAsCarried) {
  carry({kFra, kHind, kMachete});
  equip(loadout("Knife", {kCombatKnife}));
  EXPECT_TRUE(tgarsenal::carries(kFra));
  EXPECT_TRUE(tgarsenal::carries(kHind));
  EXPECT_TRUE(tgarsenal::carries(kCombatKnife));
  EXPECT_FALSE(tgarsenal::carries(kMachete));
  // The last argument of the removal call is the carry class; 1 is the class the Combat Knife has
  // in the kind table.
  EXPECT_EQ(worldfx::lastWords(kRemove).back(), 1u) << "the melee class";
}

// Clearing class 3 for the KZ-59 also costs the player a class 2 handgun the loadout never
// mentions. The job has to notice that loss and return the gun.
TEST_F(Loadouts, WhatTheRemovalAlsoTookIsGivenBackOrNamed) {
  carry({kFra, kK17});
  set("removal-also-takes", hex(kK17));
  equip(loadout("Rifle", {kKz59}));
  EXPECT_EQ(wcatfx::logLines("weapons: loadout: removing class 3 also took Klose K17; giving it back"), 1);
  EXPECT_EQ(wcatfx::logLines("weapons: loadout: Long Guns not fully cleared; giving anyway"), 1);
  EXPECT_TRUE(tgarsenal::carries(kK17));
  EXPECT_TRUE(tgarsenal::carries(kKz59));
  EXPECT_FALSE(tgarsenal::carries(kFra));
  EXPECT_EQ(lastNotice(), "Loadout ready: Rifle");
  // The give back finds no room: it went to the inventory.
  set("give-refuse", hex(kK17));
  carry({kFra});
  // The KZ-59 and the returned K17 are still carried from the first half, and removing class 3
  // takes the K17 again. This time it can't be given back, so the notice must say where it went.
  equip(loadout("Rifle", {kDuke556}));
  EXPECT_FALSE(tgarsenal::carries(kK17));
  EXPECT_EQ(lastNotice(), "Loadout ready: Rifle. Klose K17 went to your inventory");
}

TEST_F(Loadouts, ARemovalThatTakesNothingIsLoggedAndTheWeaponsGivenAnyway) {
  carry({kFra});
  set("removal-takes-nothing", "1");
  equip(loadout("Rifle", {kKz59}));
  EXPECT_EQ(wcatfx::logLines("weapons: loadout: removing carry class 3 took nothing away"), 1);
  EXPECT_EQ(wcatfx::logLines("weapons: loadout: Long Guns not fully cleared; giving anyway"), 1);
  // A removal without effect isn't tried again; repeating it could keep the job busy for nothing.
  EXPECT_EQ(worldfx::count(kRemove), 1) << "one pass";
  EXPECT_TRUE(tgarsenal::carries(kKz59));
  EXPECT_TRUE(tgarsenal::carries(kFra)) << "there was room beside it";
}

TEST_F(Loadouts, NoRoomRefusalsAndTheReplacingGive) {
  // Two long gun places and three long guns: the third is left out and named, and the equip still
  // counts as ready.
  equip(loadout("Three", {kKz59, kDuke556, kFra}));
  EXPECT_EQ(lastNotice(), "Loadout ready: Three. No room for: AdB FRA");
  EXPECT_FALSE(tgarsenal::carries(kFra));
  // A gun the game won't take in either mode is named.
  set("give-refuse", hex(kK17));
  // No handgun is carried, so nothing is cleared and the one change in the log is the give itself,
  // which also counts as the one failure.
  equip(loadout("Pistol", {kK17}));
  EXPECT_EQ(wcatfx::logLines("weapons: loadout: Klose K17 didn't fit (no room); replacing"), 1);
  EXPECT_EQ(lastNotice(), "Loadout ready: Pistol. The game didn't take: Klose K17");
  EXPECT_EQ(wcatfx::logLines("weapons: loadout \"Pistol\": 1 changes, 1 failed"), 1);
}

// The cases build on each other. In the second, the same weapons are already carried, yet the
// hands still change from the K17 to the KZ-59. In the third, the KZ-59 is still carried but not
// in the loadout, and the K17 is chosen: the choice is made among the loadout's own weapons.
TEST_F(Loadouts, TheHandsTakeTheSavedWeaponElseTheFirstLongGunElseTheFirstHandgun) {
  const struct {
    std::vector<uint32_t> weapons;
    uint32_t saved, expect;
  } cases[] = {
      {{kK17, kKz59}, kK17, kK17},
      {{kK17, kKz59}, kCombatKnife, kKz59},  // the saved one isn't carried after the equip
      {{kK17, kAkulus, kMachete}, 0, kK17},
  };
  for (const auto& c : cases) {
    equip(loadout("Hands", c.weapons, c.saved));
    EXPECT_EQ(tgarsenal::inHand(), c.expect) << hex(c.saved);
  }
  // Melee only: the hands are left alone.
  const int holds = tgarsenal::counts().holdCalls;
  equip(loadout("Blade", {kMachete}));
  EXPECT_EQ(tgarsenal::counts().holdCalls, holds);
}

// The loadout fills one of the two long gun places. With keep set, the other goes to a long gun
// already carried, so exactly one of the AdB FRA and the Hind survives.
TEST_F(Loadouts, TheBuildersEquipKeepsTheFirstOtherCarriedLongGun) {
  carry({kFra, kHind});
  equip(loadout("your loadout", {kKz59}), true);
  EXPECT_TRUE(tgarsenal::carries(kKz59));
  EXPECT_EQ(tgarsenal::carries(kFra), weapons::find(kFra) < weapons::find(kHind)) << "the first in catalogue order";
  EXPECT_NE(tgarsenal::carries(kFra), tgarsenal::carries(kHind));
  // Nothing chosen: nothing changes.
  equip(loadout("your loadout", {}), true);
  EXPECT_EQ(lastNotice(), "You already carry your loadout");
}

TEST_F(Loadouts, ASecondEquipWhileOneWaitsIsRefused) {
  // Both calls are made before any job runs, so the first is still waiting when the second
  // arrives. The second is refused and not queued behind it: one job is queued, and Assault is
  // what gets equipped.
  onGame([] {
    weapons::equipLoadout(weapons::presetLoadout(0), false);
    weapons::equipLoadout(weapons::presetLoadout(1), false);
  });
  EXPECT_EQ(lastNotice(), "Still working on the last request");
  EXPECT_TRUE(weapons::equipBusy());
  EXPECT_EQ(jobs::queued(), 1u);
  wcatfx::runJobs();
  EXPECT_FALSE(weapons::equipBusy());
  EXPECT_EQ(lastNotice(), "Loadout ready: Assault");
  // Any worker job refuses it too.
  ui::clearNotices();
  onGame([] {
    jobs::enqueue("Something else", [] {});
    weapons::equipLoadout(weapons::presetLoadout(1), false);
  });
  EXPECT_EQ(lastNotice(), "Still working on the last request");
  // equipBusy speaks for the equip job alone. The other job blocks a new equip but doesn't make it
  // true.
  EXPECT_FALSE(weapons::equipBusy());
  // Runs the job still waiting, so it isn't left in the queue.
  wcatfx::runJobs();
}

// The Duke 1922 carried, its copies in Jason's inventory: a setup's parts
// are fitted through the wallet's transactions and count as changes.
TEST_F(Loadouts, SetupsAreFittedAndCountedInTheNotice) {
  set("inv-guns", "1");
  tgwallet::reset();
  wallet::resetForTests();
  wallet::resetItemsForTests();
  carry({kDuke1922});
  // The stand-in's carried copy has no base part: fit on the inventory's
  // equipped one (the third copy).
  wmods::forcedCopy() = 2;
  weapons::Loadout l = loadout("Parts", {kDuke1922});
  wmods::Setup s;
  s.weapon = kDuke1922;
  s.pairs = {{tgguns::kMagwellSlot, tgguns::kFlared}};
  l.setups = {s};
  equip(l);
  // The Duke 1922 is already carried, so the single logged change is the fitted part. That is
  // enough for the "ready" wording in place of "You already carry".
  EXPECT_EQ(lastNotice(), "Loadout ready: Parts. Parts and finishes: 1 set");
  EXPECT_EQ(wcatfx::logLines("weapons: loadout \"Parts\": 1 changes, 0 failed"), 1);
  // A second finish the game won't take is counted apart.
  s.pairs = {{tgguns::kDetailsSlot, tgguns::kOtherFinish}};
  l.setups = {s};
  ui::clearNotices();
  // The refused finish changes nothing, so the notice falls back to "You already carry" and adds
  // the refusal.
  equip(l);
  EXPECT_EQ(lastNotice(), "You already carry Parts. Parts and finishes: 0 set, 1 the game didn't take");
  // forcedCopy() hands out a reference to a value that outlives this test. Put back to -1 so later
  // tests don't work on copy 2.
  wmods::forcedCopy() = -1;
}

// A kept weapon whose kind is cleared (another of its kind is not kept) is
// given back with the parts it had: taken by name, as Start From What I Carry
// fills the builder, or left on Keep.
TEST_F(Loadouts, AKeptWeaponKeepsItsPartsWhenItsKindIsCleared) {
  constexpr uint32_t kKalinga = 0x29EB8AE0;
  set("inv-guns", "1");
  tgwallet::reset();
  wallet::resetForTests();
  wallet::resetItemsForTests();
  carry({kDuke1922, kK17});
  wmods::forcedCopy() = 2;
  wmods::Setup custom;
  custom.weapon = kDuke1922;
  custom.pairs = {{tgguns::kMagwellSlot, tgguns::kFlared}};
  int fitted = 0, refused = 0;
  onGame([&] { fitted = wmods::applySetup(me(), custom, &refused); });
  // If the part weren't fitted here, the checks after the equips would say nothing about keeping
  // it.
  ASSERT_EQ(fitted, 1);
  // True when the setup could be read and holds the flared part in its slot. A failed read counts
  // as not having it.
  const auto hasFlared = [] {
    wmods::Setup now;
    bool read = false;
    onGame([&] { read = wmods::captureSetup(me(), kDuke1922, now); });
    for (const auto& p : now.pairs)
      if (p.first == tgguns::kMagwellSlot && p.second == tgguns::kFlared) return read;
    return false;
  };
  ASSERT_TRUE(hasFlared());
  // The second case starts from the first one's result, the Duke 1922 and the Kalinga. Choosing
  // the K17 takes one handgun place, and keep gives the other to the Duke 1922, so the Kalinga
  // goes.
  const struct {
    const char* what;
    std::vector<uint32_t> chosen;
    uint32_t gone;
  } cases[] = {
      {"kept by name, the other handgun replaced", {kDuke1922, kKalinga}, kK17},
      {"left on Keep", {kK17}, kKalinga},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int removals = worldfx::count(kRemove);
    equip(loadout("Mine", c.chosen), true);
    // The Duke 1922 would trivially keep its parts if the handguns were never cleared. A higher
    // removal count proves that it was taken and given back.
    ASSERT_GT(worldfx::count(kRemove), removals) << "the handguns were cleared";
    EXPECT_FALSE(tgarsenal::carries(c.gone));
    EXPECT_TRUE(tgarsenal::carries(kDuke1922));
    EXPECT_TRUE(hasFlared()) << "its parts kept";
  }
  wmods::forcedCopy() = -1;
}
