// The known build's inventory transactions and cash behind the wallet's
// fixed code: transactions with their sequence number, the slot finder, the
// add-at message under the game's lock, cash records and their getters, the
// HUD message, a character's wallet and payments. Items land in the one
// inventory tree (tginventory).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace tgwallet {
// The routines' bodies, reached through the fixed code's jumps.
uint64_t readyCheck(uint64_t id, uint64_t word);
uint64_t begin(uint64_t container, uint64_t owner, uint64_t, uint64_t);
uint64_t slotFinder(uint64_t container, uint64_t hash, uint64_t count, uint64_t array, uint64_t definition, uint64_t);
uint64_t buildAdd(uint64_t buffer, uint64_t hash, uint64_t count, uint64_t record, uint64_t type, uint64_t, uint64_t,
                  uint64_t, uint64_t, uint64_t);
uint64_t addToTransaction(uint64_t transaction, uint64_t buffer, uint64_t);
uint64_t release(uint64_t buffer);
uint64_t commit(uint64_t container, uint64_t sequence, uint64_t transaction);
uint64_t freeSlots(uint64_t storage);
uint64_t definition(uint64_t hash);
uint64_t itemWalk(uint64_t inventory, uint64_t definition, uint64_t context);
uint64_t componentLookup(uint64_t word, uint64_t value, uint64_t type, uint64_t extra);
uint64_t cashGetter();
uint64_t bankGetter();
uint64_t stashGetter();
uint64_t totalGetter();
uint64_t cashMessage(uint64_t total, uint64_t cash, uint64_t stash, uint64_t bank);
uint64_t characterCash(uint64_t inventory);
uint64_t payment(uint64_t container, uint64_t sequence, uint64_t type, uint64_t amount);
// The inventory by id as the fixed code reaches it (faults while a payment
// waits, with wallet-poll-fault on).
uint64_t inventoryByIdCode(uint64_t id);
uint64_t lockEnter(uint64_t lock);
uint64_t lockLeft(uint64_t lock);
uint64_t inventoryOfManager(uint64_t manager, uint64_t id);
uint64_t messageGate(uint64_t, uint64_t type);
uint64_t startMessage(uint64_t buffer);
uint64_t writeMessage(uint64_t message, uint64_t buffer);
uint64_t send(uint64_t inventory, uint64_t sequence, uint64_t buffer, uint64_t);
// The inventory manager pointer's value.
uint64_t manager(uint8_t* base);

// The wallet's own cash record's stack (the cash item's amount); -1: none.
int64_t walletCash();
void setWalletCash(int64_t amount);
// The NPC that shares the story character's wallet (when that setting is on)
// and an NPC with a wallet of its own: their inventory objects.
uint64_t sharedNpcInventory();
uint64_t ownNpcInventory();
// wallet-refuse 0|1, wallet-land N (frames before a commit's items land),
// wallet-no-slot HEX (an item the finder has no slot for), wallet-commit-fault
// 0|1, wallet-readonly 0|1 (the wallet's record on a read-only page),
// wallet-slots N (more pocket slots), wallet-room N (a gun's part slot room),
// bank-records N, bank A,B,... (their stacks), stash N, cash-cap N,
// pay-polls N (-1: never credited), buckme-slots N, buckme-room N,
// wallet-shared 0|1, wallet-gate 0|1, wallet-not-ready 0|1, npc-cash N,
// bank-readonly I (that bank record on a read-only page), wallet-send-fault 0|1,
// wallet-finder-fault 0|1 (the slot finder faults after filling the array),
// wallet-poll-fault 0|1 (the inventory by id faults while a payment waits),
// wallet-ready-fault 0|1 (the inventory ready check faults),
// wallet-lookup-fault 0|1 (the inventory by id always faults).
int configure(const std::string& key, const std::string& value);
void frame(int64_t f);
void reset();
void dump(FILE* f);

struct Counts {
  int transactions, commits, discards, releases, arraysOnHeap, arraysFreed, lockDepth, sends, messages;
  uint32_t sequence;
};
Counts counts();
}  // namespace tgwallet
