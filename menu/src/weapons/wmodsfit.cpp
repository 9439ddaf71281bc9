// Fitting weapon parts: booking a part under the gun or its base part and
// making the game fit it, taking parts off, setting a slot with the parts it
// needs, whole setups, the fit and parts jobs, and the gun in the hand.
#include <cstdio>
#include <cstring>

#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "ui/nav.h"
#include "wardrobe/wardrobe.h"
#include "weapons/wallet.h"
#include "weapons/wmods.h"

namespace wmods {
namespace {
constexpr uint64_t kHasGotWeapon = 0x770BD74372134FD0ull, kSetCurrent = 0xAB6883F352096D4Dull,
                   kGetCurrent = 0x465FE2ABC5781BB4ull;

uint8_t* guidBytes(const inventory::ItemGuid& g) { return (uint8_t*)&g; }

int equip(uint32_t inventoryId, const inventory::ItemGuid& guid, bool on, uint32_t slot) {
  return wardrobe::equipItemByGuid(inventoryId, guidBytes(guid), on, slot);
}

// Only the low byte of the native's result is used as the answer.
bool hasGot(const game::Entity& ped, uint32_t weapon) {
  return game::invokeNative(kHasGotWeapon, ped, weapon, 0, false) & 0xFF;
}

// Gives null when this weapon has no such slot, which is how applySetup passes over pairs that
// don't belong to it.
const SlotRow* slotRowOf(const WeaponRow& row, uint32_t slot) {
  for (uint16_t s = 0; s < row.slotCount; ++s)
    if (kSlotRows[row.firstSlot + s].hash == slot) return &kSlotRows[row.firstSlot + s];
  return nullptr;
}

// The depth-0 item chosen as the base part with baseSlot as the base slot.
const FittedItem* baseIn(const WeaponState& state, uint32_t baseSlot, uint32_t standard) {
  const FittedItem *first = nullptr, *fitted = nullptr;
  for (const FittedItem& item : state.items) {
    if (item.depth != 0 || (baseSlot && item.slot != baseSlot)) continue;
    // The standard base part wins at once, even if another one is fitted. Failing that, the first
    // fitted item is taken, then the first item of the slot; with no match the result is null.
    if (standard && item.item == standard) return &item;
    if (!first) first = &item;
    if (!fitted && item.fitted) fitted = &item;
  }
  return fitted ? fitted : first;
}

// Two halves of 16 hex digits, lo first, make 32 characters and a terminator, which fits the
// buffer.
std::string guidText(const inventory::ItemGuid& g) {
  char buf[40];
  snprintf(buf, sizeof buf, "%016llX%016llX", (unsigned long long)g.lo, (unsigned long long)g.hi);
  return buf;
}

// Runs work once per copy in the weapon slots when there are two or more,
// else once without forcing a copy.
template <typename Fn>
void everyCopy(uint32_t weapon, Fn work) {
  const std::vector<int> copies = copiesOf(game::playerPed(), weapon);
  if (copies.size() < 2) {
    work();
    return;
  }
  for (int index : copies) {
    // The forced copy is shared state that outlasts this call. It goes back to -1 after the loop,
    // or later work would stay tied to the last copy.
    forcedCopy() = index;
    work();
  }
  forcedCopy() = -1;
}
}  // namespace

// Turns the codes returned by setSlot, fitPart and takeOffPart into text for the player. An
// unlisted code, "equip" among them, gets the last line. An empty code means success, so callers
// must deal with it before coming here.
std::string resultText(const std::string& code) {
  if (code == "inventory") return i18n::tr("only Jason and Lucia keep weapon parts");
  if (code == "gun") return i18n::tr("you don't own that weapon");
  if (code == "slot") return i18n::tr("the game didn't take the part (the log says why)");
  if (code == "noslot")
    return i18n::tr("this weapon, as it is now, has no slot for it (a unique variant can have its own parts)");
  if (code == "finishset") return i18n::tr("this finish slot is set already and can't be changed here");
  return i18n::tr("the game took the part but didn't fit it (the log says why)");
}

void setCurrentWeapon(const game::Entity& ped, uint32_t weapon, int a, int b, int c, int d, int e) {
  game::invokeNative(kSetCurrent, ped, weapon, a, b, c, d, e);
}

// Does nothing unless the weapon is the one now held, so fitting parts to a holstered gun doesn't
// draw it.
void refreshInHand(const game::Entity& ped, uint32_t weapon) {
  if ((!ped.a && !ped.b) || !weapon) return;
  // The native writes its answer through this pointer; the first four bytes are the held weapon's
  // hash.
  alignas(16) uint8_t out[16] = {};
  game::invokeNative(kGetCurrent, ped, (const void*)out, 0, false);
  uint32_t held;
  memcpy(&held, out, 4);
  if (held != weapon) return;
  // The hand is emptied first and the gun comes back after two script waits, which give the game
  // time to run between the two changes. The waits mean that this has to be called where a script
  // may wait.
  setCurrentWeapon(ped, kUnarmed, 1, 0, 0, 0, 0);
  hookapi::scriptWait(0);
  hookapi::scriptWait(0);
  setCurrentWeapon(ped, weapon, 1, 0, 0, 0, 0);
}

// Returns an empty string on success, otherwise a code for resultText. The steps depend on each
// other: find the owner, book the part under it, equip it, see that it is fitted, and only then
// take other parts out of the slot. A failed equip therefore leaves the old part where it was. The
// detail pointer may be null.
std::string fitPart(const game::Entity& ped, uint32_t weapon, uint32_t part, uint32_t slot, std::string* detail) {
  WeaponState state;
  std::string reason;
  if (!readWeapon(ped, weapon, state, &reason)) {
    util::log("wmods: fit %08X on %08X: %s", (unsigned)part, (unsigned)weapon,
              reason == "gun" ? "the gun isn't in your inventory" : "not a story character");
    return reason;
  }
  const uint32_t id = (uint32_t)state.inventoryId;
  const WeaponRow* row = rowOf(weapon);
  const uint32_t B = row ? row->baseSlot : 0;
  // What the slot holds now, for the log.
  uint32_t held = 0;
  if (slot) {
    const FittedItem* c = currentBase(state);
    const FittedItem *first = nullptr, *fitted = nullptr;
    for (const FittedItem& item : state.items) {
      if (item.slot != slot) continue;
      // A base slot is filled at depth 0. Any other slot counts only at depth 1 under the current
      // base part, so parts stored under a different base don't pass for the one in use. Without a
      // current base, any item in the slot qualifies.
      const bool qualifies = slot == B ? item.depth == 0 : (!c || (item.depth == 1 && item.parentGuid.lo == c->guid.lo &&
                                                                   item.parentGuid.hi == c->guid.hi));
      if (!qualifies) continue;
      if (!first) first = &item;
      if (!fitted && item.fitted) fitted = &item;
    }
    held = fitted ? fitted->item : first ? first->item : 0;
  }
  // The owner: the gun, or its base part.
  uint32_t S = 0;
  // S is the base slot from the weapon's row. Without one it is the slot asked for, if a depth-0
  // item sits in it, and otherwise 0, which lets baseIn look at every depth-0 item.
  if (row && row->baseSlot) {
    S = row->baseSlot;
  } else {
    for (const FittedItem& item : state.items)
      if (item.depth == 0 && item.slot == slot) S = slot;
  }
  const FittedItem* P = baseIn(state, S, row ? row->standardBase : 0);
  // A base part, or any part when no base part was found, is booked under the gun itself; other
  // parts go under the base part P.
  const bool onGun = !P || slot == S;
  std::string inS;
  for (const FittedItem& item : state.items) {
    if (item.depth != 0 || (S && item.slot != S)) continue;
    char piece[16];
    snprintf(piece, sizeof piece, " %08X%s", (unsigned)item.item, item.fitted ? "*" : "");
    inS += piece;
  }
  util::log("wmods: %08X: copy %d of %d (in slots%s; > this one, * equipped); its slot %08X holds%s (* marked fitted); "
            "parts go on %08X",
            (unsigned)weapon, state.copyIndex + 1, state.copyCount, state.copyList.c_str(), (unsigned)S, inS.c_str(),
            (unsigned)(P ? P->item : 0));
  inventory::ItemGuid owner = state.gunGuid;
  if (!onGun) {
    owner = P->guid;
    if (slot) {
      wallet::SlotInfo offers[16];
      // The game lists which owners can take this part in this slot. Only an owner that is an item
      // on this gun is used, and the one with the most room wins. The comparison is strict, so
      // rooms of 1, 3 and 3 pick the second offer.
      const int n = wallet::listSlots(ped, part, slot, offers, 16);
      const FittedItem* best = nullptr;
      int64_t bestRoom = 0;
      for (int k = 0; k < n; ++k)
        for (const FittedItem& item : state.items)
          if (item.guid.lo == offers[k].ownerLo && item.guid.hi == offers[k].ownerHi &&
              (!best || offers[k].room > bestRoom)) {
            best = &item;
            bestRoom = offers[k].room;
          }
      if (best) {
        P = best;
        owner = best->guid;
      } else if (n > 0) {
        std::string offered, listed;
        for (int k = 0; k < n; ++k) {
          char piece[64];
          snprintf(piece, sizeof piece, " %016llX%016llX(fits %lld)", (unsigned long long)offers[k].ownerLo,
                   (unsigned long long)offers[k].ownerHi, (long long)offers[k].room);
          offered += piece;
        }
        for (const FittedItem& item : state.items) {
          char piece[64];
          snprintf(piece, sizeof piece, " %08X@%d=%s", (unsigned)item.item, item.depth, guidText(item.guid).c_str());
          listed += piece;
        }
        util::log("wmods: %08X: none of the slot's owners is on this gun; offered:%s; the gun %s:%s", (unsigned)part,
                  offered.c_str(), guidText(state.gunGuid).c_str(), listed.c_str());
      }
    }
  }
  std::string note;
  FoundPart child;
  // A part already under this owner isn't booked a second time; it goes straight to the equip
  // step.
  bool have = findChild(id, owner, part, slot, child);
  if (have) {
    note = "on the gun already";
  } else {
    // A finish region takes no second finish.
    const SlotRow* slotRow = row && slot ? slotRowOf(*row, slot) : nullptr;
    if (slotRow && slotRow->region) {
      // Only a finish with the same owner blocks the slot. One in the same slot under another base
      // part doesn't count.
      for (const FittedItem& item : state.items)
        if (item.slot == slot && item.parentGuid.lo == owner.lo && item.parentGuid.hi == owner.hi) {
          if (detail) *detail = "finish set";
          util::log("wmods: fit %08X on %08X: finish slot %08X holds one already (the game takes no second one)",
                    (unsigned)part, (unsigned)weapon, (unsigned)slot);
          return "finishset";
        }
    }
    // Code 0 is success. After 6 or 3, and with a known slot, the part is added directly instead;
    // if that fails too, the first code is kept, since the steps below read it.
    auto book = [&](int* offered) {
      int code = wallet::addToOwnerSlot(ped, part, owner, slot, offered);
      if ((code == 6 || code == 3) && slot && wallet::addItemAt(ped, part, owner, slot, 1) == 0) code = 0;
      return code;
    };
    int offered = 0;
    int code = book(&offered);
    // Code 5 means that the base part has no slot for this part. If a different, standard base
    // part is at hand, it goes on, the present one comes off, and the booking is tried once more
    // under the new owner. P and owner change together, because the log and the search for the
    // part use both.
    if (code == 5 && !onGun) {
      const FittedItem* standard = nullptr;
      for (const FittedItem& item : state.items)
        if (item.depth == 0 && (!B || item.slot == B) && row && item.item == row->standardBase) standard = &item;
      // Both halves of the GUID are compared. When P is the standard base already there is nothing
      // to swap, and code 5 stands.
      if (standard && (standard->guid.lo != P->guid.lo || standard->guid.hi != P->guid.hi)) {
        equip(id, standard->guid, true, S);
        equip(id, P->guid, false, 0);
        hookapi::scriptWait(100);
        char piece[96];
        snprintf(piece, sizeof piece, "the unique variant %08X came off for the standard base part; ",
                 (unsigned)P->item);
        note = piece;
        owner = standard->guid;
        P = standard;
        code = book(&offered);
      }
    }
    if (code == 0) {
      // Success of the transaction isn't enough: the part has to turn up under its owner. The
      // first look is at once, then up to 19 more follow with a wait of 100 before each.
      for (int i = 0; i < 20 && !have; ++i) {
        if (i) hookapi::scriptWait(100);
        have = findChild(id, owner, part, slot, child);
      }
    }
    char piece[128];
    snprintf(piece, sizeof piece, "transaction %d, %d slots offered, %s %08X%s", code, offered,
             onGun ? "on the gun" : "on base part", (unsigned)(P ? P->item : 0),
             code == 5 ? ": it has no slot for this part" : "");
    note += piece;
    if (!have) {
      if (detail) *detail = note;
      util::log("wmods: fit %08X on %08X (slot %08X, held %08X): not booked (%s)", (unsigned)part, (unsigned)weapon,
                (unsigned)slot, (unsigned)held, note.c_str());
      return code == 5 ? "noslot" : "slot";
    }
  }
  // A value of -99 in the log means that equip wasn't called, because the part was found fitted.
  int result = -99;
  bool fitted = child.fitted;
  if (!fitted) {
    result = equip(id, child.guid, true, child.slot);
    // The result of equip is only logged. What counts is the item's own equipped state, read up to
    // ten times with a wait of 50 between reads.
    for (int i = 0; i < 10 && !fitted; ++i) {
      if (i) hookapi::scriptWait(50);
      inventory::ItemInfo info;
      fitted = inventory::getItem(id, child.guid, &info) && info.equipped();
    }
  }
  int takenOff = 0;
  if (fitted) {
    // The state read at the start predates the booking and perhaps a change of base part, so the
    // gun is read again to find other fitted items in the slot. The new part is told apart by its
    // GUID and not its hash, so a second item of the same kind comes off too.
    WeaponState again;
    if (readWeapon(ped, weapon, again, nullptr))
      for (const FittedItem& item : again.items)
        if (item.fitted && item.slot == child.slot && (item.guid.lo != child.guid.lo || item.guid.hi != child.guid.hi)) {
          equip(id, item.guid, false, 0);
          ++takenOff;
        }
  }
  if (detail) *detail = note;
  util::log("wmods: fit %08X on %08X: in slot %08X (held %08X before, %d taken off), %s, equip %d, %s", (unsigned)part,
            (unsigned)weapon, (unsigned)child.slot, (unsigned)held, takenOff, fitted ? "fitted" : "not fitted", result,
            note.c_str());
  // Selecting the weapon again is done only for a ped that has it.
  if (fitted && hasGot(ped, weapon)) setCurrentWeapon(ped, weapon, 1, 0, 0, 0, 0);
  return fitted ? "" : "equip";
}

// Takes the item by GUID, so it affects one item even when the gun holds two of the same part. As
// in fitPart, success is judged by reading the item back; an item that can't be read counts as
// still on.
std::string takeOffPart(const game::Entity& ped, uint32_t weapon, const inventory::ItemGuid& guid) {
  WeaponState state;
  std::string reason;
  if (!readWeapon(ped, weapon, state, &reason)) return reason;
  const uint32_t id = (uint32_t)state.inventoryId;
  const int result = equip(id, guid, false, 0);
  bool off = false;
  for (int i = 0; i < 10 && !off; ++i) {
    if (i) hookapi::scriptWait(50);
    inventory::ItemInfo info;
    off = inventory::getItem(id, guid, &info) && !info.equipped();
  }
  util::log("wmods: take off %s from %08X: equip %d, %s", guidText(guid).c_str(), (unsigned)weapon, result,
            off ? "off" : "still on");
  return off ? "" : "equip";
}

// Sets one slot to a part, or clears it when part is 0. A slot that is already as asked, or
// already empty, is a success and nothing is sent to the game. Names of parts added to meet a need
// are appended to neededNames, which may be null.
std::string setSlot(uint32_t weapon, const SlotRow& slot, uint32_t part, std::string* neededNames) {
  const WeaponRow* row = rowOf(weapon);
  if (!row) return "gun";
  const game::Entity ped = game::playerPed();
  WeaponState state;
  std::string reason;
  if (!readWeapon(ped, weapon, state, &reason)) return reason.empty() ? "gun" : reason;
  if (!part) {
    for (const FittedItem& item : state.items)
      if (item.slot == slot.hash && item.fitted && onBuild(item, row)) return takeOffPart(ped, weapon, item.guid);
    return "";
  }
  for (const FittedItem& item : state.items)
    if (item.slot == slot.hash && item.item == part && item.fitted && onBuild(item, row)) return "";
  const PartRow* option = findOption(*row, part);
  if (option && option->needs) {
    // Collects what the fitted parts of the current build give. With needs 0x6 and have 0x2, only
    // bit 2 is missing, and the loop below looks for a part that gives "barrel".
    uint16_t have = 0;
    for (const FittedItem& item : state.items)
      if (item.fitted && onBuild(item, row))
        if (const PartRow* o = findOption(*row, item.item)) have |= o->gives;
    for (size_t b = 0; b < kNeedBitCount; ++b) {
      const uint16_t bit = (uint16_t)(1u << b);
      if (!(option->needs & bit) || (have & bit)) continue;
      bool done = false;
      for (uint16_t s = 0; s < row->slotCount && !done; ++s) {
        const SlotRow& other = kSlotRows[row->firstSlot + s];
        // Finishes are passed over: only slots with part rows can meet a need.
        if (other.palette >= 0) continue;
        for (uint16_t o = 0; o < other.optionCount && !done; ++o) {
          const PartRow& provider = kPartRows[other.firstOption + o];
          if (!(provider.gives & bit)) continue;
          // Set before the attempt, so a need gets one try, with the first provider in table
          // order, and the search ends even if the game refuses it.
          done = true;
          const bool taken = fitPart(ped, weapon, provider.hash, other.hash, nullptr).empty();
          // A part may give several needed bits at once. Adding them here keeps the later bits
          // from bringing in another part for the same need.
          have |= provider.gives;
          if (taken && neededNames) {
            if (!neededNames->empty()) *neededNames += ", ";
            *neededNames += partName(provider, o + 1);
          }
        }
      }
    }
  }
  // The part asked for goes on last, after those it needs, and its result alone decides what is
  // returned.
  return fitPart(ped, weapon, part, slot.hash, nullptr);
}

// Returns how many changes were taken and writes the number refused to notTaken, if given. A gun
// that can't be read reports one refusal. A weapon without a row returns before notTaken is
// written, so the caller has to set it beforehand.
int applySetup(const game::Entity& ped, const Setup& setup, int* notTaken) {
  const WeaponRow* row = rowOf(setup.weapon);
  int set = 0, failed = 0;
  if (!row) return 0;
  WeaponState state;
  if (!readWeapon(ped, setup.weapon, state, nullptr)) {
    if (notTaken) *notTaken = 1;
    return 0;
  }
  // The base part goes first, because fitPart books the other parts under it.
  if (setup.base && row->baseSlot) {
    const FittedItem* base = fittedBase(state);
    if (!base || base->item != setup.base)
      ++(fitPart(ped, setup.weapon, setup.base, row->baseSlot, nullptr).empty() ? set : failed);
  }
  for (const auto& [slotHash, part] : setup.pairs) {
    const SlotRow* slot = slotRowOf(*row, slotHash);
    if (!slot) continue;
    // Read anew for each pair: an earlier setSlot may have added needed parts or changed the base
    // part.
    WeaponState now;
    if (readWeapon(ped, setup.weapon, now, nullptr)) {
      uint32_t last = 0;
      for (const FittedItem& item : now.items)
        if (item.slot == slotHash && item.fitted && onBuild(item, row)) last = item.item;
      // With nothing fitted, last stays 0, so a pair that asks for an empty slot is skipped as
      // well.
      if (last == part) continue;
    }
    ++(setSlot(setup.weapon, *slot, part, nullptr).empty() ? set : failed);
  }
  if (notTaken) *notTaken = failed;
  return set;
}

void fitJob(uint32_t weapon, size_t slotIndex, uint32_t part, const std::string& name) {
  std::string result = "gun", needed;
  if (slotIndex < kSlotRowCount)
    everyCopy(weapon, [&] {
      const std::string r = setSlot(weapon, kSlotRows[slotIndex], part, &needed);
      // One copy that takes the part makes the whole job a success, since an empty result isn't
      // replaced afterwards. Otherwise the first code other than "gun" stays: "slot" followed by
      // "noslot" reports "slot".
      if (r.empty() || result == "gun") result = r;
    });
  if (result.empty()) {
    // Done once after all copies are finished, so the gun in the hand is put away and drawn a
    // single time.
    refreshInHand(game::playerPed(), weapon);
    if (needed.empty())
      util::notify("%s", name.c_str());
    else
      util::notify("%s (and %s, which it needs)", name.c_str(), needed.c_str());
  } else {
    util::notify("%s: %s", name.c_str(), resultText(result).c_str());
  }
  ui::refresh();
}

void queueFit(uint32_t weapon, size_t slotIndex, uint32_t part, const std::string& name) {
  // The job captures its own copies of the arguments, so it doesn't depend on the caller's strings
  // still being there when it runs.
  jobs::enqueue(util::format("Fitting %s", name.c_str()).c_str(),
                [weapon, slotIndex, part, name] { fitJob(weapon, slotIndex, part, name); });
}

// Applies the plan in its own order and counts entries, not copies: an entry is set if at least
// one copy took it. A slot index outside the table counts as refused.
void partsJob(uint32_t weapon, const std::vector<PlanEntry>& plan, const std::string& name) {
  int set = 0, failed = 0;
  for (const PlanEntry& entry : plan) {
    bool taken = false;
    if (entry.slot < kSlotRowCount)
      everyCopy(weapon, [&] { taken = setSlot(weapon, kSlotRows[entry.slot], entry.part, nullptr).empty() || taken; });
    ++(taken ? set : failed);
  }
  if (set > 0) refreshInHand(game::playerPed(), weapon);
  if (failed)
    util::notifyResult("%s: %d parts set, %d the game didn't take", name.c_str(), set, failed);
  else
    util::notify("%s: %d parts set", name.c_str(), set);
  ui::refresh();
}

}  // namespace wmods
