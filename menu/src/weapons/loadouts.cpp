// Loadouts: the kind table over the catalogue, what the player carries by
// kind, capturing it, the presets and summaries, and the equip job that
// removes what a loadout replaces by carry class and gives the rest.
#include "weapons/loadouts.h"

#include <algorithm>

#include "core/clock.h"
#include "core/engine.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "weapons/carry.h"
#include "weapons/weapons.h"

namespace weapons {

// Sorts the catalogue's weapons into kinds, reads what the player carries by kind, and equips a
// loadout. buildKinds fills g_kinds once, and the kind lookups and sortByKind rest on it.
// equipLoadout raises g_busy and queues runEquip, which sorts the wanted weapons into places,
// clears and refills the kinds, applies the setups and last puts a weapon in hand. clearKind and
// ensureCarried wait script frames, so they belong inside that job. captureLoadout goes the other
// way, from the ped to a Loadout.
const char* const kKindNames[kKindCount] = {"Long Guns", "Handguns", "Melee", "Throwable", "Other"};
// Indexed by WeaponKind like the names above, so both lists must keep the enum's order.
const int kKindPlaces[kKindCount] = {2, 2, 1, 1, 0};

namespace {
constexpr uint64_t kRemoveOfType = 0xEA2BB98924C11E6Cull;
constexpr uint64_t kSetCurrent = 0xAB6883F352096D4Dull;
// The frame counts are upper limits: the waits end as soon as the change shows.
constexpr int kRemoveFrames = 45, kGiveFrames = 30, kClearPasses = 6;
// kindFor compares against this same constant, so the fallback name can change without breaking
// the kind rule.
constexpr const char* kOtherGroup = "Tools & Other";

// The names are more than labels: kindFor tests for "Melee", "Throwables", "Pistols" and
// "Revolvers" by spelling, so renaming one here moves its weapons to another kind.
const struct {
  const char* key;
  const char* name;
} kGroups[] = {{"GROUP_PISTOL", "Pistols"},       {"GROUP_REVOLVER", "Revolvers"},
               {"GROUP_SMG", "SMGs"},             {"GROUP_RIFLE", "Assault Rifles"},
               {"GROUP_REPEATER", "Rifles"},      {"GROUP_MG", "Machine Guns"},
               {"GROUP_SHOTGUN", "Shotguns"},     {"GROUP_SNIPER", "Sniper Rifles"},
               {"GROUP_HEAVY", "Heavy & Launchers"}, {"GROUP_THROWN", "Throwables"},
               {"GROUP_MELEE", "Melee"}};

// Order counts: sortByKind gives the places to the first weapons that fit, and runEquip puts the
// first long gun in hand, as a preset names none. Zeros only fill up the row.
const struct {
  const char* name;
  uint32_t weapons[6];
} kPresets[kPresetCount] = {
    {"Assault", {0x5DD5E66D, 0x298D4E30, 0x5875B5DC, 0xA96D4140, 0x4969611C, 0xC24E18BF}},
    {"Close Quarters", {0x2E40179C, 0x9B877501, 0x5875B5DC, 0xED6E6008, 0x517AB3F0, 0}},
    {"Marksman", {0xF6F083A9, 0xACBF3E81, 0x5875B5DC, 0xA96D4140, 0x6B992EEE, 0x82ACE2D4}},
    {"Heavy", {0xD1882243, 0x1FEF3CBD, 0x5875B5DC, 0x40C2BFB8, 0x027DF103, 0x25EAE03C}},
};

// Entry i belongs to catalogue().weapons[i], so the table holds only while that list keeps its
// order and length.
struct Kinds {
  bool built = false;
  std::vector<int> classes, kinds;  // parallel to the catalogue
};
Kinds g_kinds;
std::vector<uint32_t> g_carried;  // the player's at the carried stamp
// Raised before the job is queued and lowered at each end of runEquip, or at once when the queue
// refuses the job.
bool g_busy = false;

int catalogueIndex(uint32_t hash) {
  const std::vector<Weapon>& all = catalogue().weapons;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].hash == hash) return (int)i;
  return -1;
}
bool contains(const std::vector<uint32_t>& list, uint32_t hash) {
  return std::find(list.begin(), list.end(), hash) != list.end();
}
std::string joinNames(const std::vector<uint32_t>& list) {
  std::string out;
  for (uint32_t h : list) out += (out.empty() ? "" : ", ") + nameOf(h);
  return out;
}
// A null text is allowed, for callers that don't want the names.
void appendTo(std::string* text, const std::string& piece) {
  if (!text) return;
  if (!text->empty()) *text += ", ";
  *text += piece;
}
// Waits up to 30 frames (check, then a frame) until the ped carries it.
bool waitCarried(const game::Entity& ped, uint32_t weapon) {
  for (int i = 0; i < kGiveFrames; ++i) {
    if (isCarrying(ped, weapon)) return true;
    hookapi::scriptWait(0);
  }
  // The loop checks before it waits, so the last frame needs this one more check.
  return isCarrying(ped, weapon);
}
}  // namespace

const char* groupName(int32_t group) {
  for (const auto& g : kGroups)
    if ((int32_t)util::joaat(g.key) == group) return g.name;
  return kOtherGroup;
}

// Melee and throwable groups decide first, whatever the carry class. Then the class decides, and
// the group only where the class is none of 1 to 3. A weapon of "Shotguns" with class 2 is a
// handgun, with class -1 a long gun.
int kindFor(int32_t group, int carryClass) {
  const std::string name = groupName(group);
  if (name == "Melee") return kMelee;
  if (name == "Throwables") return kThrowable;
  if (carryClass == 3) return kLongGuns;
  if (carryClass == 2) return kHandguns;
  if (carryClass == 1) return kMelee;
  if (name == "Pistols" || name == "Revolvers") return kHandguns;
  // Comes after the class tests, so a weapon of no known group still counts as a long gun when its
  // class is 3.
  if (name == kOtherGroup) return kOtherKind;
  return kLongGuns;
}

// Runs once. The classes read here are kept from then on, so the catalogue is built first.
void buildKinds() {
  if (g_kinds.built) return;
  g_kinds.built = true;
  buildCatalogue();
  const std::vector<Weapon>& all = catalogue().weapons;
  g_kinds.classes.assign(all.size(), -1);
  g_kinds.kinds.assign(all.size(), kOtherKind);
  int counts[kKindCount] = {};
  int read = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    g_kinds.classes[i] = carry::slotOf(all[i].hash);
    g_kinds.kinds[i] = kindFor(all[i].group, g_kinds.classes[i]);
    ++counts[g_kinds.kinds[i]];
    read += g_kinds.classes[i] >= 0;
  }
  util::log("weapons: loadout kinds: %d long guns, %d handguns, %d melee, %d throwables, %d other (carry class read "
            "for %d of %zu)",
            counts[0], counts[1], counts[2], counts[3], counts[4], read, all.size());
}

// A weapon outside the catalogue counts as other, and sortByKind leaves it out.
int kindOf(uint32_t weapon) {
  buildKinds();
  const int i = catalogueIndex(weapon);
  return i < 0 ? kOtherKind : g_kinds.kinds[(size_t)i];
}

int carryClassOf(uint32_t weapon) {
  buildKinds();
  const int i = catalogueIndex(weapon);
  return i < 0 ? -1 : g_kinds.classes[(size_t)i];
}

std::vector<uint32_t> listCarried(const game::Entity& ped) {
  buildCatalogue();
  std::vector<uint32_t> out;
  for (const Weapon& w : catalogue().weapons)
    if (isCarrying(ped, w.hash)) out.push_back(w.hash);
  return out;
}

// The result is in catalogue order, not the order of picking up. captureLoadout relies on that
// order when it cuts a kind down to its places.
std::vector<uint32_t> carriedOfKind(const game::Entity& ped, int kind) {
  buildKinds();
  std::vector<uint32_t> out;
  const std::vector<Weapon>& all = catalogue().weapons;
  for (size_t i = 0; i < all.size(); ++i)
    if (g_kinds.kinds[i] == kind && isCarrying(ped, all[i].hash)) out.push_back(all[i].hash);
  return out;
}

std::string carriedKindText(int kind) {
  buildKinds();
  const double now = util::now();
  double& stamp = carriedStamp();
  // One reading serves the rows of all kinds for half a second. The second test covers a stamp
  // ahead of the clock, and the -1.0 set after an equip forces a new reading.
  if (now - stamp > 0.5 || stamp > now) {
    g_carried = listCarried(game::playerPed());
    stamp = now;
  }
  std::string out;
  for (uint32_t h : g_carried)
    if (kindOf(h) == kind) out += (out.empty() ? "" : ", ") + nameOf(h);
  return out.empty() ? i18n::tr("none") : out;
}

// Fills each kind in the order given. Of long guns A, B and C, A and B take the two places and C's
// name goes to noRoom. Zeros, weapons outside the catalogue and the other kind drop out without a
// word. The lists are cleared first; noRoom is added to.
void sortByKind(const std::vector<uint32_t>& weapons, std::vector<uint32_t> lists[kKindCount], std::string* noRoom) {
  buildKinds();
  for (int k = 0; k < kKindCount; ++k) lists[k].clear();
  for (uint32_t w : weapons) {
    if (!w || catalogueIndex(w) < 0) continue;
    const int kind = kindOf(w);
    // The test for a repeat comes before the one for room, so a weapon listed twice isn't reported
    // as not fitting.
    if (kind == kOtherKind || contains(lists[kind], w)) continue;
    if ((int)lists[kind].size() < kKindPlaces[kind])
      lists[kind].push_back(w);
    else
      appendTo(noRoom, nameOf(w));
  }
}

// The removal call takes a carry class, not a weapon, so the whole kind goes, including weapons
// the loadout wants back. The result is true only when nothing of the kind is left.
bool clearKind(const game::Entity& ped, int kind, std::string* went) {
  for (int pass = 0; pass < kClearPasses; ++pass) {
    const std::vector<uint32_t> carried = carriedOfKind(ped, kind);
    if (carried.empty()) return true;
    // The first weapon with a class of 1 to 3 sets this pass's class. A kind whose weapons have
    // different classes needs a pass for each.
    int cls = -1;
    for (uint32_t w : carried) {
      const int c = carryClassOf(w);
      if (c >= 1 && c <= 3) {
        cls = c;
        break;
      }
    }
    if (cls < 0) {
      util::log("weapons: loadout: %s has no carry class the game can remove by", englishName(carried[0]).c_str());
      return false;
    }
    // Records everything carried, not just this kind, because kinds and classes don't match one to
    // one: a weapon of the melee group with class 2 goes when handguns are removed.
    const std::vector<uint32_t> before = listCarried(ped);
    game::invokeNative(kRemoveOfType, ped, cls);
    std::vector<uint32_t> gone;
    // Ends at the first frame in which something is missing, or after 45 frames.
    for (int frame = 0; frame < kRemoveFrames && gone.empty(); ++frame) {
      hookapi::scriptWait(0);
      for (uint32_t w : before)
        if (!isCarrying(ped, w)) gone.push_back(w);
    }
    if (gone.empty()) {
      util::log("weapons: loadout: removing carry class %d took nothing away", cls);
      return false;
    }
    for (uint32_t w : gone) {
      if (kindOf(w) == kind) continue;
      util::log("weapons: loadout: removing class %d also took %s; giving it back", cls, englishName(w).c_str());
      std::string error;
      addToInventory(ped, w, kPlainGive, &error);
      if (!waitCarried(ped, w)) appendTo(went, util::format("%s went to your inventory", nameOf(w).c_str()));
      return false;
    }
  }
  // The loop looks only before it removes, so the last pass is judged here.
  return carriedOfKind(ped, kind).empty();
}

// Tries the plain give first and turns to the replacing one only when the weapon hasn't shown up
// after 30 frames.
bool ensureCarried(const game::Entity& ped, uint32_t weapon) {
  if (isCarrying(ped, weapon)) return true;
  std::string error;
  addToInventory(ped, weapon, kPlainGive, &error);
  if (waitCarried(ped, weapon)) return true;
  util::log("weapons: loadout: %s didn't fit (%s); replacing", englishName(weapon).c_str(),
            error.empty() ? "no room" : error.c_str());
  error.clear();
  addToInventory(ped, weapon, kReplacingGive, &error);
  return waitCarried(ped, weapon);
}

bool equipBusy() { return g_busy; }

void equipLoadout(const Loadout& loadout, bool keepCarried) {
  if (g_busy || jobs::busy()) {
    util::notify("Still working on the last request");
    return;
  }
  g_busy = true;
  // A copy, since the caller may pass a reference into the saved slots, which can change before
  // the job runs.
  const EquipRequest request{loadout, keepCarried};
  // A refused job never reaches runEquip, so the flag has to be lowered here or every later equip
  // would be turned away.
  if (!jobs::enqueue("Equipping loadout", [request] { runEquip(request); })) g_busy = false;
}

void runEquip(const EquipRequest& request) {
  const Loadout& loadout = request.loadout;
  const game::Entity ped = game::playerPed();
  if (!ped.a && !ped.b) {
    // Each way out of this function must lower the flag.
    g_busy = false;
    util::notify("No player character right now");
    return;
  }
  buildKinds();
  std::vector<uint32_t> lists[kKindCount];
  std::string noRoom, went;
  sortByKind(loadout.weapons, lists, &noRoom);
  int changes = 0;
  std::vector<uint32_t> failed;
  // What a cleared kind's kept weapons had fitted: they come back stock.
  std::vector<wmods::Setup> keptBuilds;
  for (int kind = kLongGuns; kind <= kMelee; ++kind) {
    // A kind the loadout has no weapon for stays as it is.
    if (lists[kind].empty()) continue;
    const std::vector<uint32_t> carried = carriedOfKind(ped, kind);
    std::vector<uint32_t> keep = lists[kind];
    // Carried weapons may fill the places left over: with one long gun wanted and two others
    // carried, the first of those stays and the second goes.
    if (request.keepCarried)
      for (uint32_t w : carried)
        if (!contains(keep, w) && (int)keep.size() < kKindPlaces[kind]) keep.push_back(w);
    // Clears only when something carried has to go; otherwise the missing weapons are just added.
    if (std::any_of(carried.begin(), carried.end(), [&](uint32_t w) { return !contains(keep, w); })) {
      // Must come before clearKind, which takes the kept weapons too; afterwards there is nothing
      // to read their setups from.
      for (uint32_t w : carried) {
        wmods::Setup setup;
        if (contains(keep, w) && wmods::hasParts(w) && wmods::captureSetup(ped, w, setup))
          keptBuilds.push_back(setup);
      }
      ++changes;
      if (!clearKind(ped, kind, &went))
        util::log("weapons: loadout: %s not fully cleared; giving anyway", kKindNames[kind]);
    }
    // Gives back the kept weapons the clearing took along with the new ones. Any that survived are
    // skipped.
    for (uint32_t w : keep) {
      if (isCarrying(ped, w)) continue;
      ++changes;
      if (!ensureCarried(ped, w)) failed.push_back(w);
    }
    for (uint32_t w : keep) fillAmmo(ped, w);
  }
  // Throwables are added without clearing the ones already carried.
  for (uint32_t w : lists[kThrowable]) {
    if (!isCarrying(ped, w)) {
      ++changes;
      if (!ensureCarried(ped, w)) failed.push_back(w);
    }
    fillAmmo(ped, w);
  }
  int set = 0, untaken = 0;
  // After every give; a build the loadout names for the weapon goes on over it.
  for (const wmods::Setup& s : keptBuilds) {
    // A weapon that couldn't be given back has nothing to fit the parts to.
    if (!isCarrying(ped, s.weapon)) continue;
    int n = 0;
    set += wmods::applySetup(ped, s, &n);
    untaken += n;
  }
  for (const wmods::Setup& s : loadout.setups) {
    if (!isCarrying(ped, s.weapon)) continue;
    int n = 0;
    set += wmods::applySetup(ped, s, &n);
    untaken += n;
  }
  // Parts count as changes, so a loadout whose weapons are all carried but fitted differently
  // reports "ready" and not "already carry".
  changes += set;
  // The saved weapon in hand comes first, then the first long gun, then the first handgun. The
  // pick is checked once more, as its give may have failed.
  uint32_t candidate = 0;
  if (loadout.inHand && isCarrying(ped, loadout.inHand))
    candidate = loadout.inHand;
  else if (!lists[kLongGuns].empty())
    candidate = lists[kLongGuns][0];
  else if (!lists[kHandguns].empty())
    candidate = lists[kHandguns][0];
  if (candidate && isCarrying(ped, candidate)) game::invokeNative(kSetCurrent, ped, candidate, 1, 0, 0, 0, 0);
  g_busy = false;
  // Makes the page's carried rows read again instead of showing the weapons from before.
  carriedStamp() = -1.0;

  std::string text = changes > 0 ? util::format("Loadout ready: %s", loadout.name.c_str())
                                 : util::format("You already carry %s", loadout.name.c_str());
  std::string failedNames;
  for (uint32_t w : failed) appendTo(&failedNames, nameOf(w));
  if (!failed.empty()) text += util::format(". The game didn't take: %s", failedNames.c_str());
  if (!noRoom.empty()) text += util::format(". No room for: %s", noRoom.c_str());
  if (!went.empty()) text += ". " + went;
  if (untaken > 0)
    text += util::format(". Parts and finishes: %d set, %d the game didn't take", set, untaken);
  else if (set > 0)
    text += util::format(". Parts and finishes: %d set", set);
  // The text goes in as an argument, so a percent sign in a loadout's name isn't taken for a
  // format.
  util::notify("%s", text.c_str());
  util::log("weapons: loadout \"%s\": %d changes, %zu failed", loadout.name.c_str(), changes, failed.size());
}

Loadout captureLoadout(const game::Entity& ped, const std::string& name) {
  buildKinds();
  Loadout out;
  out.name = name;
  for (int kind = kLongGuns; kind <= kThrowable; ++kind) {
    std::vector<uint32_t> carried = carriedOfKind(ped, kind);
    // Weapons beyond the kind's places are left out, the last in catalogue order first.
    if ((int)carried.size() > kKindPlaces[kind]) carried.resize((size_t)kKindPlaces[kind]);
    out.weapons.insert(out.weapons.end(), carried.begin(), carried.end());
  }
  for (uint32_t w : out.weapons) {
    if (!wmods::hasParts(w)) continue;
    wmods::Setup setup;
    if (wmods::captureSetup(ped, w, setup)) out.setups.push_back(setup);
  }
  const uint32_t held = engine::currentWeapon(ped);
  // Something held that wasn't captured, such as a weapon of the other kind, is stored as 0, none.
  out.inHand = contains(out.weapons, held) ? held : 0;
  return out;
}

Loadout presetLoadout(int index) {
  Loadout out;
  if (index < 0 || index >= kPresetCount) return out;
  out.name = i18n::tr(kPresets[index].name);
  out.weapons.assign(std::begin(kPresets[index].weapons), std::end(kPresets[index].weapons));
  return out;
}

// Uses the same sorting as runEquip, so the text names the weapons that would be equipped and
// those without room.
std::string loadoutSummary(const std::vector<uint32_t>& weapons) {
  std::vector<uint32_t> lists[kKindCount];
  std::string noRoom, out;
  sortByKind(weapons, lists, &noRoom);
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (lists[kind].empty()) continue;
    out += util::format("%s%s: %s.", out.empty() ? "" : " ", i18n::tr(kKindNames[kind]).c_str(),
                        joinNames(lists[kind]).c_str());
  }
  if (!noRoom.empty()) {
    if (!out.empty()) out += " ";
    out += util::format("Not carried (no room): %s.", noRoom.c_str());
  }
  return out.empty() ? i18n::tr("None of its weapons are in this game build.") : out;
}

void resetSlotsForTests();
void resetBuilderForTests();
void resetLoadoutsForTests() {
  resetSlotsForTests();
  resetBuilderForTests();
  g_kinds = Kinds{};
  g_carried.clear();
  g_busy = false;
  carriedStamp() = -1.0;
}

}  // namespace weapons
