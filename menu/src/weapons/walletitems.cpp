// Items into the game's inventory through its own transactions: a list of
// items wherever they fit, one item into an owner's slot, the add-at
// message, the slot list, BuckMe's payment and the walk over cash records.
#include <cstring>

#include "builds/gamecode.h"
#include "core/log.h"
#include "weapons/gameimage.h"
#include "weapons/wallet.h"
#include "weapons/walletgame.h"

namespace wallet {
namespace {
using namespace builds;

// Puts items into the game's inventory through its transactions. The adding functions open a
// transaction, let the slot finder fill a Slots, queue operations with addOne() and leave it to
// finish() to commit or discard. Whether the game took it shows in the sequence copy it was given:
// a changed value means yes. addItemAt() sends a message under the game's lock instead and has its
// own gate, while walkCashRecords() has the game call collect() back for the items it walks.
constexpr uint32_t kBankItem = 0x545AA73A;
// Bounds the loops over the finder's records, whatever count the array gives.
constexpr int kMostRecords = 256;
int g_addAt = 0;  // 0 not tested, 1 usable, -1 off for good

uint64_t ptr(const void* p) { return (uint64_t)(uintptr_t)p; }
// Exchanges the 32-bit halves: 0x0000000100000002 becomes 0x0000000200000001. A second call
// restores the value.
uint64_t swapHalves(uint64_t w) { return (w << 32) | (w >> 32); }

// The fields used from a raw slot record: the owner at +0, the room at +32 and the type at +48.
struct Record {
  uint64_t owner[2];
  int64_t room;
  uint32_t type;
};

// The slot finder's array, its records read through the game's pointer.
struct Slots {
  // Laid out as the finder expects: the storage pointer at 0, the count at 8, the capacity at 12
  // and the inline records from 16.
  alignas(16) uint8_t raw[kSlotArraySize] = {};
  Slots() {
    // The pointer starts at the object's own inline storage. A copied Slots would still point into
    // the old one, so it has to stay where it was built.
    const uint64_t at = ptr(raw + 16);
    memcpy(raw, &at, 8);
    const uint32_t cap = kSlotArrayInline;
    memcpy(raw + 12, &cap, 4);
  }
  uint64_t storage() const {
    // Read afresh each time, because the finder can replace the inline storage with a heap block.
    uint64_t p;
    memcpy(&p, raw, 8);
    return p;
  }
  uint32_t count() const {
    uint32_t n;
    memcpy(&n, raw + 8, 4);
    return n;
  }
  uint64_t address(uint32_t i) const { return storage() + (uint64_t)i * kSlotRecordSize; }
  bool read(uint32_t i, Record* r) const {
    uint8_t b[kSlotRecordSize];
    if (!readGame(address(i), b, sizeof b)) return false;
    memcpy(r->owner, b, 16);
    memcpy(&r->room, b + 32, 8);
    memcpy(&r->type, b + 48, 4);
    return true;
  }
  // The heap storage goes back to the game, also after an earlier fault
  // (which stops the run's later calls); a fault in the free marks the run.
  void free(Run& run) const {
    // The inline storage belongs to this object and must not reach the game's free routine.
    if (storage() == ptr(raw + 16) || !storage()) return;
    Run own;
    own.call(kFreeSlots, {storage()});
    if (own.faulted) run.faulted = true;
  }
};

// The common start: 0 to go on, else the result to return.
int start(const game::Entity& ped, InventoryRef* r, Run& run, int noInventory, int notReady, int fault) {
  if (!available(nullptr)) return -1;
  // The ped lookup is one of the pay-character rows: unavailable without them.
  if (!canPayCharacter(nullptr)) return -1;
  if (!inventoryOf(ped, r)) return fault;
  // inventoryOf() also gives true for a ped without an inventory; the empty container tells.
  if (!r->container) return noInventory;
  const uint64_t ready = run.call(kReadyCheck, {r->id, r->word});
  // Tested before the answer is used: a faulted call answers 0, which would otherwise pass for not
  // ready.
  if (run.faulted) return fault;
  return ready ? 0 : notReady;
}

// Builds one add operation and puts it into the transaction.
void addOne(Run& run, uint64_t transaction, uint32_t item, int64_t count, uint64_t record, uint32_t type) {
  alignas(16) uint8_t op[512] = {};
  // Uses all ten arguments that callAddress() can pass.
  run.call(kBuildAdd, {ptr(op), item, (uint64_t)count, record, type, 0, kTransactionOwner, gameBase() + kAddTag, 0, 1});
  run.call(kAddToTransaction, {transaction, ptr(op), 0});
  // The buffer is released once the operation has been handed over. After a fault in either call
  // above, the run skips this one too.
  run.call(kReleaseBuffer, {ptr(op)});
}

// Commits the transaction when it holds something, else discards it.
void finish(Run& run, uint64_t container, uint32_t* copy, uint64_t transaction) {
  uint32_t ops = 0;
  if (!readGame(transaction + kTransactionOps, &ops, 4)) {
    run.faulted = true;
    return;
  }
  // An empty transaction isn't committed, so when no item found a slot the sequence copy stays
  // unchanged.
  if (ops) {
    uint64_t t = transaction;
    run.call(kCommit, {container, ptr(copy), ptr(&t)});
    return;
  }
  // The discard routine comes from the transaction's own vtable. That gives an absolute address,
  // hence callAt() and not call(), which would add the game base.
  uint64_t vtable = 0, discard = 0;
  if (!readGame(transaction, &vtable, 8) || !readGame(vtable + kDiscardSlot, &discard, 8)) {
    run.faulted = true;
    return;
  }
  run.callAt(discard, {transaction, 1});
}

// A fault in an open transaction: the wallet goes off so that nothing runs
// over what the fault left neither committed nor discarded. A fault before
// any transaction is open gives its code and leaves the wallet on.
int faulted(const char* place, int code) {
  switchOff(place);
  return code;
}
}  // namespace

int addItems(const game::Entity& ped, const uint32_t* hashes, int n, int* added, int* withoutSlot) {
  if (added) *added = 0;
  if (withoutSlot) *withoutSlot = 0;
  InventoryRef r;
  Run run;
  if (const int s = start(ped, &r, run, -2, 1, 4)) return s;
  const uint32_t before = sequence();
  uint32_t copy = before;
  const uint64_t transaction = run.call(kBeginTransaction, {r.container, kTransactionOwner, 0, 0});
  if (run.faulted) return faulted("adding items", 4);
  if (!transaction) return 2;
  int in = 0, none = 0;
  for (int i = 0; i < n && !run.faulted; ++i) {
    // A new array for each item, so its count and storage start over.
    Slots slots;
    run.call(kSlotFinder, {r.container, hashes[i], 1, ptr(slots.raw), 0, 0});
    uint64_t chosen = 0;
    uint32_t type = 0;
    // Looks at no more than the first eight records and takes the first that has a type and both
    // owner words.
    for (uint32_t k = 0; k < slots.count() && k < 8 && !run.faulted; ++k) {
      Record rec;
      if (!slots.read(k, &rec)) break;
      if (rec.type && rec.owner[0] && rec.owner[1]) {
        chosen = slots.address(k), type = rec.type;
        break;
      }
    }
    // The record goes to the game before its storage is freed.
    if (chosen) {
      // A local copy, because the chosen address points into storage that slots.free() gives back
      // before addOne() uses the record.
      alignas(16) uint8_t record[kSlotRecordSize];
      // After a failed read the storage is still freed, while addOne()'s calls are skipped. The
      // count below then doesn't matter, as a faulted run returns before the counts are handed
      // out.
      if (!readGame(chosen, record, sizeof record)) run.faulted = true;
      slots.free(run);
      addOne(run, transaction, hashes[i], 1, ptr(record), type);
      ++in;
    } else {
      slots.free(run);
      ++none;
    }
  }
  finish(run, r.container, &copy, transaction);
  if (run.faulted) return faulted("adding items", 4);
  // Counts what went into the transaction, also when the game then doesn't take it and the result
  // is 3.
  if (added) *added = in;
  if (withoutSlot) *withoutSlot = none;
  return copy != before ? 0 : 3;
}

int addToOwnerSlot(const game::Entity& ped, uint32_t item, const inventory::ItemGuid& owner, uint32_t slotType,
                   int* listed) {
  if (listed) *listed = 0;
  InventoryRef r;
  Run run;
  if (const int s = start(ped, &r, run, -2, 1, 4)) return s;
  const uint32_t before = sequence();
  uint32_t copy = before;
  Slots slots;
  run.call(kSlotFinder, {r.container, item, 1, ptr(slots.raw), 0, 0});
  // The owner may come in either word order, so each record is compared with both the swapped and
  // the given form.
  const uint64_t lo = swapHalves(owner.lo), hi = swapHalves(owner.hi);
  alignas(16) uint8_t record[kSlotRecordSize] = {};
  bool chosen = false;
  int64_t room = 0;
  uint32_t type = 0;
  int n = 0;
  for (uint32_t k = 0; k < slots.count() && k < (uint32_t)kMostRecords && !run.faulted; ++k) {
    Record rec;
    if (!slots.read(k, &rec)) break;
    ++n;
    const bool asked = (rec.owner[0] == lo && rec.owner[1] == hi) || (rec.owner[0] == owner.lo && rec.owner[1] == owner.hi);
    util::log("wallet: slot %u for %08X: owner %016llX%016llX type %08X fits %lld%s", k, (unsigned)item,
              (unsigned long long)rec.owner[0], (unsigned long long)rec.owner[1], (unsigned)rec.type,
              (long long)rec.room, asked ? " (the one asked for)" : "");
    // The first match is kept, but the loop runs on so that the log and the listed count cover the
    // other records too.
    if (!chosen && asked && rec.type && (!slotType || rec.type == slotType)) {
      chosen = readGame(slots.address(k), record, sizeof record);
      room = rec.room, type = rec.type;
    }
  }
  slots.free(run);
  // No transaction is open yet, so the wallet stays on after a fault here.
  if (run.faulted) return 4;
  if (listed) *listed = n;
  if (!chosen) {
    util::log("wallet: %08X: %016llX%016llX has no slot %08X for it", (unsigned)item, (unsigned long long)lo,
              (unsigned long long)hi, (unsigned)slotType);
    return 5;
  }
  // Tested before a transaction is opened, so there is nothing to discard.
  if (room <= 0) return 6;
  const uint64_t transaction = run.call(kBeginTransaction, {r.container, kTransactionOwner, 0, 0});
  if (run.faulted) return faulted("adding into a slot", 4);
  if (!transaction) return 2;
  addOne(run, transaction, item, 1, ptr(record), type);
  finish(run, r.container, &copy, transaction);
  if (run.faulted) return faulted("adding into a slot", 4);
  return copy != before ? 0 : 3;
}

int listSlots(const game::Entity& ped, uint32_t item, uint32_t slotType, SlotInfo* out, int max) {
  InventoryRef r;
  Run run;
  // The codes given to start() are all -1, since the caller only learns that the list is
  // unavailable.
  if (start(ped, &r, run, -1, -1, -1)) return -1;
  Slots slots;
  run.call(kSlotFinder, {r.container, item, 1, ptr(slots.raw), 0, 0});
  int n = 0;
  for (uint32_t k = 0; k < slots.count() && k < (uint32_t)kMostRecords && n < max && !run.faulted; ++k) {
    Record rec;
    if (!slots.read(k, &rec)) break;
    if (!rec.type || (slotType && rec.type != slotType)) continue;
    // The halves are swapped to give the owner in the natives' GUID form. No transaction is opened
    // here; the slots are only looked up.
    out[n++] = SlotInfo{swapHalves(rec.owner[0]), swapHalves(rec.owner[1]), rec.type, rec.room};
  }
  slots.free(run);
  if (run.faulted) return -1;
  return n;
}

namespace {
const char* addAtText(int code) {
  return code == 0 ? "queued" : code == 1 ? "refused" : code == 4 ? "fault" : "unavailable";
}

// The add-at rows, tested once.
bool addAtUsable() {
  if (g_addAt == 0) {
    // Stored before the tests, so an early return is final. addItemAt() asks available() first, so
    // the base is set by now.
    g_addAt = -1;
    std::string status;
    if (!gameBase() || !gameimage::known(&status)) return false;
    for (const CodeRow& row : kAddAtRows)
      if (!gameimage::rowMatches(gameBase(), row)) {
        util::log("wallet: addItemAt off: the bytes at RVA %08X don't match", (unsigned)row.rva);
        return false;
      }
    g_addAt = 1;
  }
  return g_addAt == 1;
}

int sendAddAt(uint32_t item, const inventory::ItemGuid& owner, uint32_t slot, int count, uint32_t id) {
  Run run;
  const uint64_t lock = gameBase() + kGameLock;
  run.call(kLockEnter, {lock});
  // The lock can't be taken as held after this fault, so there is no leave call.
  if (run.faulted) return 4;
  int result = -1;
  uint64_t manager = 0, inv = 0;
  if (!readGame(gameBase() + kInventoryManager, &manager, 8)) run.faulted = true;
  if (manager) inv = run.call(kInventoryOfManager, {manager, id});
  if (inv && !run.faulted) {
    // Zeroed, then filled by offset: type 0, item 28, count 32, owner 36 to 51, slot 52. The
    // copies go through memcpy because the 8-byte owner words at 36 and 44 aren't aligned to 8.
    uint8_t message[72] = {};
    const uint32_t type = kAddAtType, n = (uint32_t)count;
    memcpy(message, &type, 4);
    memcpy(message + 28, &item, 4);
    memcpy(message + 32, &n, 4);
    memcpy(message + 36, &owner.lo, 8);
    memcpy(message + 44, &owner.hi, 8);
    memcpy(message + 52, &slot, 4);
    // Only the low byte holds the yes or no, as the upper bits of a returned bool aren't defined:
    // 0x100 means no.
    if (!(run.call(kMessageGate, {kAddAtType}) & 0xFF)) {
      result = 1;
    } else {
      alignas(16) uint8_t buffer[512] = {};
      run.call(kStartMessage, {ptr(buffer)});
      run.call(kWriteMessage, {ptr(message), ptr(buffer)});
      run.call(kPrepareSend, {});
      // Read right before sending, so a change in the copy comes from this send.
      const uint32_t before = sequence();
      uint32_t copy = before;
      run.call(kSend, {inv, ptr(&copy), ptr(buffer), 0});
      run.call(kReleaseBuffer, {ptr(buffer)});
      result = copy != before ? 0 : 1;
    }
  }
  const bool fault = run.faulted;
  // A fresh Run, because the first one would skip this call after a fault and the lock would stay
  // taken.
  Run leave;
  leave.call(kLockLeave, {lock});
  return fault || leave.faulted ? 4 : result;
}
}  // namespace

int addItemAt(const game::Entity& ped, uint32_t item, const inventory::ItemGuid& owner, uint32_t slot, int count) {
  if (!available(nullptr) || !addAtUsable()) return -1;
  const uint32_t id = (uint32_t)game::invokeNative(0x5C09919CEC2DCB5Dull, ped);  // _INVENTORY_GET_INVENTORY_ID_FROM_PED
  int result = -1;
  if (id != 0 && id != 0xFFFFFFFFu) {
    result = sendAddAt(item, owner, slot, count, id);
    // A fault leaves the message path off for this session.
    if (result == 4) g_addAt = -1;
  }
  util::log("wallet: addItemAt %08X x%d into slot %08X under %016llX%016llX: %s", (unsigned)item, count,
            (unsigned)slot, (unsigned long long)owner.lo, (unsigned long long)owner.hi, addAtText(result));
  return result;
}

int payInto(const InventoryRef& r, int64_t amount, int64_t* taken) {
  *taken = 0;
  Run run;
  // Doesn't go through start(): payBuckMe() has already passed the gates and brings the player's
  // reference.
  const uint64_t ready = run.call(kReadyCheck, {r.id, r.word});
  if (run.faulted) return 3;
  if (!ready) return 1;
  const uint64_t bank = run.call(kDefinitionLookup, {kBankItem});
  if (run.faulted) return 3;
  if (!bank) return 2;
  const uint32_t before = sequence();
  uint32_t copy = before;
  const uint64_t transaction = run.call(kBeginTransaction, {r.container, kTransactionOwner, 0, 0});
  if (run.faulted) return 3;
  if (!transaction) return 2;
  Slots slots;
  run.call(kSlotFinder, {r.container, 0x7C407083, (uint64_t)amount, ptr(slots.raw), bank, 0});
  for (uint32_t k = 0; k < slots.count() && k < 64 && !run.faulted; ++k) {
    Record rec;
    if (!slots.read(k, &rec)) break;
    // Passes over records without a type, a full owner or any room.
    if (!rec.type || !rec.owner[0] || !rec.owner[1] || rec.room <= 0) continue;
    // Each record gets as much as its room says: rooms of 300 and 200 give two operations and a
    // taken of 500. The record is passed by its address in the finder's storage, so that storage
    // must outlive the transaction.
    addOne(run, transaction, 0x7C407083, rec.room, slots.address(k), rec.type);
    *taken += rec.room;
  }
  finish(run, r.container, &copy, transaction);
  // Freed only after finish(), because the operations were built from records in this storage.
  slots.free(run);
  if (run.faulted) return 3;
  if (copy != before) return 0;
  // Slots were found but none had usable room: the account is full. In other cases the game
  // refused. The count lies in the local array, so it can still be read after the free.
  return slots.count() > 0 && *taken == 0 ? 4 : 2;
}

namespace {
// The walk's per-item callback: (context, item, extra) -> 1, go on.
uint64_t collect(uint64_t context, uint64_t item, uint64_t extra) {
  // The start of the context holds the pointer to the Collector, as walkCashRecords() wrote it.
  Collector* c = nullptr;
  memcpy(&c, (const void*)(uintptr_t)context, 8);
  uint64_t word = 0;
  uint16_t value = 0;
  // These plain reads run inside the game's walk, so the guard around that call covers them.
  memcpy(&word, (const void*)(uintptr_t)(item + 8), 8);
  memcpy(&value, (const void*)(uintptr_t)(item + 0x10), 2);
  using Lookup = uint64_t (*)(uint64_t, uint64_t, uint64_t, uint64_t);
  const uint64_t record = ((Lookup)(uintptr_t)c->lookup)(word, value, 0x7C407083, extra);
  // Records after the eighth are dropped, while the walk itself goes on.
  if (record && c->count < 8) c->records[c->count++] = record;
  return 1;
}
}  // namespace

int walkCashRecords(const InventoryRef& r, uint32_t definitionHash, Collector* out) {
  *out = Collector{};
  // collect() gets nothing but the context, so the routine it needs travels in the Collector.
  out->lookup = gameBase() + kComponentLookup;
  Run run;
  const uint64_t ready = run.call(kReadyCheck, {r.id, r.word});
  if (run.faulted) return 3;
  if (!ready) return 1;
  const uint64_t definition = run.call(kDefinitionLookup, {definitionHash});
  if (run.faulted) return 3;
  if (!definition) return 2;
  alignas(16) uint8_t context[112] = {};
  const uint64_t collector = ptr(out), callback = (uint64_t)(uintptr_t)&collect, copy = gameBase() + kWalkCopy,
                 empty = gameBase() + kWalkEmpty;
  // The context holds the collector's address at 0, the callback at 0x50 and two game routines at
  // 0x58 and 0x60.
  memcpy(context, &collector, 8);
  memcpy(context + 0x50, &callback, 8);
  memcpy(context + 0x58, &copy, 8);
  memcpy(context + 0x60, &empty, 8);
  run.call(kItemWalk, {r.object, definition, ptr(context)});
  // 0 only means that the walk ran; the count can still be 0, which editBalance() reports as no
  // cash item.
  return run.faulted ? 3 : 0;
}

// The add-at state lives in this source and not in the wallet's State, so it needs a reset of its
// own.
void resetItemsForTests() { g_addAt = 0; }

}  // namespace wallet
