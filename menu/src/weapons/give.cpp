// Giving weapons: through the game's give-item task, replacing one of its
// kind when there is no room, full ammo, into the hands (by the inventory
// GUID when the plain switch won't), and unique variants with their part.
#include <cstring>

#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "weapons/ammo.h"
#include "weapons/inventory.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace weapons {
namespace {
constexpr uint64_t kHasGot = 0x770BD74372134FD0ull;
constexpr uint64_t kInventoryId = 0x5C09919CEC2DCB5Dull;
constexpr uint64_t kItemCount = 0x0368842118780FA2ull;
constexpr uint64_t kSetCurrent = 0xAB6883F352096D4Dull;
constexpr uint64_t kSetCurrentByGuid = 0xC2A86DC7ED046A01ull;
constexpr uint64_t kGetCurrent = 0x465FE2ABC5781BB4ull;
constexpr uint64_t kAmmoType = 0xCD94608B80152C74ull;
constexpr uint64_t kMaxAmmo = 0x85DF36CC23E9EDD3ull;
constexpr uint64_t kSetAmmoByType = 0xEE189281A02E1E0Full;
constexpr uint64_t kCountWord = 0xFFFFFFFF00000001ull, kKindWord = 0xE4DF46D500000000ull;
constexpr uint32_t kWeaponSlot = 0x7A78C04D;
constexpr int kFrames = 30;

// Set to -1 by runGive after a successful give and by queueVariant after any attempt. carriedStamp
// hands it out by reference, so code elsewhere can read and set it.
double g_carriedStamp = 0;

int32_t inventoryId(const game::Entity& ped) { return (int32_t)(uint32_t)game::invokeNative(kInventoryId, ped); }
// Both 0 and -1 count as having no inventory.
bool usableId(int32_t id) { return id != 0 && id != -1; }
bool hasGot(const game::Entity& ped, uint32_t hash) {
  return (uint32_t)game::invokeNative(kHasGot, ped, hash, 0, 0) != 0;
}
// Asks the ped's inventory for a count, where isCarrying and hasGot ask about the ped itself.
bool itemHeld(const game::Entity& ped, uint32_t hash) {
  const int32_t id = inventoryId(ped);
  return usableId(id) && (int32_t)(uint32_t)game::invokeNative(kItemCount, (uint32_t)id, hash, 0) > 0;
}
uint32_t current(const game::Entity& ped) {
  // The native writes the weapon's hash through this pointer; zeroed first, so 0 is read if
  // nothing is written.
  alignas(16) uint8_t slot[16] = {};
  game::invokeNative(kGetCurrent, ped, (const void*)slot, 0, 0);
  uint32_t hash;
  memcpy(&hash, slot, 4);
  return hash;
}
void hold(const game::Entity& ped, uint32_t hash) { game::invokeNative(kSetCurrent, ped, hash, 1, 0, 0, 0, 0); }
// Up to 30 frames: waits one, then compares the weapon in the hands.
bool waitInHand(const game::Entity& ped, uint32_t hash) {
  for (int i = 0; i < kFrames; ++i) {
    hookapi::scriptWait(0);
    if (current(ped) == hash) return true;
  }
  return false;
}
// Tests before it waits, so a weapon already carried costs no frame. Running out of frames isn't
// reported: callers have to ask isCarrying again.
void waitCarried(const game::Entity& ped, uint32_t hash) {
  for (int i = 0; i < kFrames && !isCarrying(ped, hash); ++i) hookapi::scriptWait(0);
}

// The row job and the give job differ in the name and the in-hand notice.
void runGive(uint32_t hash, const std::string& name, bool askHand) {
  // Stays true when the hands aren't asked about, because giveNow then gets null and can't change
  // it, and the plain notice is shown.
  bool inHand = true;
  if (giveNow(game::playerPed(), hash, true, askHand ? &inHand : nullptr)) {
    g_carriedStamp = -1.0;
    if (inHand)
      util::notify("%s", name.c_str());
    else
      util::notifyResult("%s: it's yours, but the game won't put it in your hands here (try the weapon wheel)",
                         name.c_str());
  } else {
    util::notify("The game didn't take the %s (the log says why)", name.c_str());
  }
}
}  // namespace

double& carriedStamp() { return g_carriedStamp; }

bool hasWeapon(const game::Entity& ped, uint32_t hash) {
  return isCarrying(ped, hash) || hasGot(ped, hash) || itemHeld(ped, hash);
}

// A new item may show up in one of the three tests before the others, so any of them ends the
// wait. After the last frame hasWeapon asks once more, so an item arriving in that frame still
// counts.
bool addToInventory(const game::Entity& ped, uint32_t hash, uint64_t mode, std::string* error) {
  if (!vspawn::giveItemWith(ped, hash, kCountWord, kKindWord, mode, error)) return false;
  for (int i = 0; i < kFrames; ++i) {
    if (isCarrying(ped, hash) || hasGot(ped, hash) || itemHeld(ped, hash)) break;
    hookapi::scriptWait(0);
  }
  return hasWeapon(ped, hash);
}

void fillAmmo(const game::Entity& ped, uint32_t hash) {
  ammo::restoreFor(ped, hash);
  // A weapon with ammo type 0 has nothing to fill, so only restoreFor runs for it.
  const uint32_t type = (uint32_t)game::invokeNative(kAmmoType, ped, hash);
  if (!type) return;
  alignas(16) int32_t most[4] = {};
  game::invokeNative(kMaxAmmo, ped, (const void*)most, hash);
  // A maximum below 1 is taken as no limit given: 250 sets 250, while 0 sets 9999.
  game::invokeNative(kSetAmmoByType, ped, type, most[0] < 1 ? 9999 : most[0], 0);
}

// Tries a plain give, then a replacing one, then fills the ammo and, if asked, puts the weapon in
// the hands. A weapon already carried skips both gives but still gets the rest. The return value
// speaks only of carrying; the hands are reported through inHand, and with null there the switch
// is requested without waiting for it. The waits mean it has to run where scriptWait may be
// called.
bool giveNow(const game::Entity& ped, uint32_t hash, bool putInHand, bool* inHand) {
  std::string error;
  if (!isCarrying(ped, hash)) {
    addToInventory(ped, hash, kPlainGive, &error);
    // addToInventory's answer is ignored because it also accepts hasGot and itemHeld. Here only
    // isCarrying counts, and it gets up to 30 more frames to turn true.
    waitCarried(ped, hash);
    if (!isCarrying(ped, hash)) {
      util::log("give weapon %08X: %s; replacing one of that kind", (unsigned)hash,
                error.empty() ? "no room" : error.c_str());
      // Cleared so that a failure of the second try isn't logged with the first try's reason.
      error.clear();
      addToInventory(ped, hash, kReplacingGive, &error);
      waitCarried(ped, hash);
    }
    if (!isCarrying(ped, hash)) {
      util::log("give weapon %08X: %s", (unsigned)hash, error.empty() ? "not carried" : error.c_str());
      return false;
    }
  }
  fillAmmo(ped, hash);
  if (!putInHand) return true;
  hold(ped, hash);
  if (!inHand) return true;
  bool held = waitInHand(ped, hash);
  if (!held) {
    const int32_t id = inventoryId(ped);
    inventory::FoundItem item;
    if (usableId(id) && inventory::findCharacterItem(ped, (uint32_t)id, hash, &item)) {
      // Same layout as the blocks in inventory.cpp: the GUID's low half, its high half, then 16
      // zero bytes.
      alignas(16) uint8_t block[32] = {};
      memcpy(block, &item.guid.lo, 8);
      memcpy(block + 8, &item.guid.hi, 8);
      game::invokeNative(kSetCurrentByGuid, ped, (const void*)block, 1, 0, 0, 0, 0);
      held = waitInHand(ped, hash);
      util::log("give weapon %08X: in hand by its GUID (slot %08X under item %08X): %s", (unsigned)hash,
                (unsigned)item.slot, (unsigned)item.parentHash, held ? "yes" : "no");
    } else {
      util::log("give weapon %08X: not found in the inventory tree", (unsigned)hash);
    }
  }
  if (!held)
    util::log("give weapon %08X: carried, but the game didn't put it in your hands (holding %08X)", (unsigned)hash,
              (unsigned)current(ped));
  *inHand = held;
  return true;
}

bool giveTo(const game::Entity& ped, uint32_t hash) {
  return game::entityExists(ped) && giveNow(ped, hash, false, nullptr);
}

void give(uint32_t hash) {
  std::string name = displayName(hash);
  if (name.empty()) name = util::format("0x%08X", (unsigned)hash);
  // The hash and name are captured by value because the job can outlast this call.
  jobs::enqueue(util::format("Giving %s", name.c_str()).c_str(), [hash, name] { runGive(hash, name, false); });
}

void giveFromRow(uint32_t hash, const std::string& name) {
  jobs::enqueue(util::format("Giving %s", name.c_str()).c_str(), [hash, name] { runGive(hash, name, true); });
}

// Returns an empty string when the part is on, else a code that queueVariant turns into a notice:
// "gun" when the weapon isn't carried, "inventory" when there is no usable inventory or character
// node, "part" or "equip" when the part couldn't be found a place or fitted. With every code but
// "gun" the weapon itself has been given.
std::string giveVariant(const game::Entity& ped, const VariantRow& variant) {
  if (!giveNow(ped, variant.weapon, true, nullptr)) return "gun";
  const int32_t id = inventoryId(ped);
  if (!usableId(id)) return "inventory";
  inventory::ItemGuid node;
  if (!inventory::characterNode(ped, (uint32_t)id, &node)) {
    util::log("weapons: variant %s: no character node in inventory %d", variant.name, (int)id);
    return "inventory";
  }
  inventory::FoundItem item;
  // Prefers the weapon in kWeaponSlot. The second search leaves the slot at 0, which matches any
  // slot, and item is written only on a match.
  if (!inventory::findItem((uint32_t)id, node, variant.weapon, &item, kWeaponSlot) &&
      !inventory::findItem((uint32_t)id, node, variant.weapon, &item)) {
    util::log("weapons: variant %s: the %08X isn't under your character", variant.name, (unsigned)variant.weapon);
    return "part";
  }
  // What the variant's slot held before the fit, for the log line alone; it stays 0 if the slot
  // was empty or couldn't be read. It has to be read before fitPart, which may change that slot.
  uint32_t baseSlot = 0;
  inventory::ItemInfo info;
  if (inventory::getItem((uint32_t)id, item.guid, &info)) {
    const uint32_t children = info.children() > 8192 ? 8192 : info.children();
    for (uint32_t i = 0; i < children; ++i) {
      inventory::ItemInfo child;
      if (inventory::getChild((uint32_t)id, item.guid, i, &child) && child.slot() == variant.slot) {
        baseSlot = child.hash();
        break;
      }
    }
  }
  std::string detail;
  const std::string code = wmods::fitPart(ped, variant.weapon, variant.part, variant.slot, &detail);
  util::log("weapons: variant %s (%08X for %08X, slot %08X): part in slot %08X under %08X (%s), the base slot held "
            "%08X, %s",
            variant.name, (unsigned)variant.part, (unsigned)variant.weapon, (unsigned)variant.slot,
            (unsigned)variant.slot, (unsigned)variant.weapon, detail.empty() ? "on the weapon already" : detail.c_str(),
            (unsigned)baseSlot, code.empty() ? "on" : code.c_str());
  // The weapon goes into the hands whether or not the part was fitted; the refresh follows only a
  // successful fit.
  hold(ped, variant.weapon);
  if (code.empty()) {
    wmods::refreshInHand(ped, variant.weapon);
    return "";
  }
  // Any failure other than "equip" is reported as "part", so callers have just these two to tell
  // apart after a fit.
  return code == "equip" ? "equip" : "part";
}

void queueVariant(const VariantRow& variant) {
  const std::string name = i18n::trNameHash("weapon", variant.part, variant.name);
  const std::string weaponName = nameOf(variant.weapon);
  // A copy, so the job doesn't depend on the caller's row still being there when it runs.
  const VariantRow row = variant;
  jobs::enqueue(util::format("Giving %s", name.c_str()).c_str(), [row, name, weaponName] {
    const std::string code = giveVariant(game::playerPed(), row);
    // Set even after a failure, because the weapon may have been given before the part was
    // refused.
    g_carriedStamp = -1.0;
    if (code.empty())
      util::notify("%s", name.c_str());
    else if (code == "gun")
      util::notify("The game didn't take the %s (the log says why)", weaponName.c_str());
    else if (code == "inventory")
      util::notify("%s: only Jason and Lucia keep weapon parts", name.c_str());
    else
      util::notifyResult("%s given; the game wouldn't fit the %s part (the log says why)", weaponName.c_str(),
                         name.c_str());
  });
}

}  // namespace weapons
