// Cash editing through the game's cash functions.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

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
// Tests: the run state back to not yet tried.
void resetForTests();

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
