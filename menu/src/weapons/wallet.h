// Cash editing through the game's cash functions.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"
#include "weapons/inventory.h"

namespace wallet {
// A ped's game inventory as the wallet keeps it (all zero: none).
struct InventoryRef {
  uint64_t object = 0;     // the inventory object
  uint64_t word = 0;       // its 64-bit value at +0x10
  uint64_t container = 0;  // the wallet container at +0x198
  uint32_t id = 0;         // the inventory id at +0xC
};

// Binds once to build 1.0.2.1's code; later calls give the stored answer.
bool bind();
// The ped's inventory: false only on a fault (out then empty); an empty
// reference when the ped has no object, no inventory id or no inventory.
bool inventoryOf(const game::Entity& ped, InventoryRef* out);
// The player's inventory object; false when there is none or on a fault.
bool playerInventory(uint64_t* object);
// A guarded call into game code faulted at place: the off switch, its log
// line; gives the result code 7.
int switchOff(const char* place);
// Tests: the run state back to not yet tried; the add-at state too.
void resetForTests();
void resetItemsForTests();

// A slot the game offers for an item, in the natives' GUID form.
struct SlotInfo {
  uint64_t ownerLo = 0, ownerHi = 0;
  uint32_t type = 0;
  int64_t room = 0;
};
static_assert(sizeof(SlotInfo) == 32, "32 bytes");

// Adds one of each hash wherever the game finds it a slot, in one
// transaction: 0 taken, 3 not taken, 1 not ready, 2 no transaction, 4 fault,
// -1 off or unbound, -2 no inventory.
int addItems(const game::Entity& ped, const uint32_t* hashes, int n, int* added, int* withoutSlot);
// Adds one item into the owner's slot (the owner in either word order; type
// 0 any): as addItems, 5 the owner has no such slot, 6 it has no room.
int addToOwnerSlot(const game::Entity& ped, uint32_t item, const inventory::ItemGuid& owner, uint32_t slotType,
                   int* listed);
// Queues the game's add-at message: 0 queued, 1 refused, 4 fault, -1 unavailable.
int addItemAt(const game::Entity& ped, uint32_t item, const inventory::ItemGuid& owner, uint32_t slot, int count);
// The slots that can take the item (type 0 any), at most max: how many, -1 unavailable.
int listSlots(const game::Entity& ped, uint32_t item, uint32_t slotType, SlotInfo* out, int max);
// Pays amount of cash into BuckMe's slots: 0 taken, 1 not ready, 2 refused, 3 fault, 4 full.
int payInto(const InventoryRef& player, int64_t amount, int64_t* taken);
// Collects up to 8 cash records of the definition's items: 0 walked, 1 not
// ready, 2 no definition, 3 fault.
struct Collector {
  uint64_t lookup = 0;
  uint32_t count = 0;
  uint32_t pad = 0;
  uint64_t records[8] = {};
};
int walkCashRecords(const InventoryRef& inventory, uint32_t definitionHash, Collector* out);

// Accounts: 0 wallet, 1 BuckMe bank, 2 stash.
int editBalance(int account, bool set, int64_t amount, int64_t* before, int64_t* after);
int addCash(int64_t amount, int64_t* before, int64_t* after, int account);
int setCash(int64_t amount, int64_t* before, int64_t* after, int account);
bool available(std::string* why);
int balances(int64_t out[4]);
bool canPayBuckMe(std::string* why);
bool canPayCharacter(std::string* why);
int characterCash(const game::Entity& e, int64_t* amount);
int payBuckMe(int64_t amount, int64_t* before, int64_t* after);
int payCharacter(const game::Entity& e, int64_t amount, int64_t* before, int64_t* after);
std::string resultText(int code);
int setBuckMe(int64_t target, int64_t* before, int64_t* after);
}  // namespace wallet
