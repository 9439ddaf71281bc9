/*
 * Plays the game's side of item purchases, cash payments and account reads over records in one
 * memory block. For an item, begin opens the single transaction, findSlots offers places, buildAdd
 * packs one of them into a buffer, addToTransaction queues it, and commit lands it at once or
 * leaves it to frame. A payment is only queued; later reads through characterCash credit it.
 * Account reads go from definition through itemWalk to componentLookup, which returns the cash
 * record. Shared state sits in g behind a recursive mutex. manager must run before anything that
 * advances the sequence number, because it supplies the base address.
 */
#include "testgame/wallet.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "testgame/clothing.h"
#include "testgame/inventory.h"
#include "testgame/weapons.h"
#include "testgame/world.h"

namespace tgwallet {
namespace {
// Offset of the u32 sequence number from the base passed to manager().
constexpr uint32_t kSequence = 0x0AB3CD80;
constexpr uint32_t kCashItem = 0x7C407083;
constexpr uint32_t kWalletDef = 0x96F2DE61, kBankDef = 0x545AA73A, kStashDef = 0xA1768710;
constexpr uint32_t kPocketSlot = 0xC0DE0001, kPartSlot = 0x00000061, kBuckMeSlot = 0xB0C4E001;
// Of the 56 bytes findSlots fills the owner words at +0 and +8, the room at +32 and the type at
// +48; the rest is zero.
constexpr uint32_t kRecordSize = 56;
// Bounds the bank records and the item objects per account. Eight records of 0x40 bytes end at
// 0x300, below the stash record, and three accounts of eight items of 0x20 end at 0x1B00, below
// the manager.
constexpr int kMostRecords = 8;

struct Settings {
  bool refuse = false, commitFault = false, sendFault = false, readOnly = false, shared = false, gateClosed = false, notReady = false;
  bool finderFault = false, pollFault = false, readyFault = false, lookupFault = false;
  int land = 0, slots = 0, partRoom = 1, payPolls = 1, buckMeSlots = 2;
  int64_t buckMeRoom = 5000, npcCash = 750, cashCap = 0;
  std::vector<uint32_t> noSlot;
  std::vector<int64_t> bank = {1000, 2500};
  int64_t stash = 300;
  int bankRecords = -1;  // -1: as many as the stacks
  // An index into the bank records, -1 for none. That record lies 0x100 into the page, so it can
  // share the page with the wallet's record.
  int bankReadOnly = -1;  // a bank record on the read-only page
};
struct Op {
  uint32_t hash;
  int64_t count;
  uint64_t lo, hi;  // the owner, natives' form
  uint32_t type;
};
struct Landing {
  int64_t frame;
  Op op;
};
struct Pay {
  int64_t amount;
  int polls;  // cash reads before it's credited; -1 never
  bool npc;
};
struct State {
  uint8_t* base = nullptr;
  uint8_t* block = nullptr;     // records, definitions, transactions, items, objects
  uint8_t* readOnly = nullptr;  // the wallet's record when it lies on a read-only page
  Settings s;
  Counts counts{};
  std::vector<Op> pending;      // the open transaction's operations
  std::vector<Landing> landing;
  std::vector<void*> heap;
  std::vector<Pay> pays;
  std::vector<std::string> messages;
  std::vector<std::pair<uint32_t, int64_t>> landed;
  int64_t frame = 0;
  // -1 means there is no wallet. Otherwise this is the amount last set, while credits change only
  // the record, so walletCash() reads the live figure there.
  int64_t walletCash = -1;
};
// Recursive because functions call each other with it held: dump calls the getters, and reset
// calls setWalletCash.
std::recursive_mutex mutex;
State g;

// Offsets in the block.
constexpr size_t kWalletRecord = 0x0000, kBankRecords = 0x0100, kStashRecord = 0x0600, kDefinitions = 0x0800,
                 kTransaction = 0x1000, kVtable = 0x1400, kItems = 0x1800, kManager = 0x2000, kNpcInventory = 0x3000,
                 kNpcContainer = 0x3400, kBlockSize = 0x4000;

template <typename T>
T get(uint64_t at) {
  // Copied with memcpy because some fields are unaligned, such as the owner words that send()
  // reads at +36 and +44 of a message.
  T v;
  memcpy(&v, (const void*)(uintptr_t)at, sizeof v);
  return v;
}
template <typename T>
void set(uint64_t at, T v) {
  memcpy((void*)(uintptr_t)at, &v, sizeof v);
}
// Gives a usable address only after makeBlock has run.
uint64_t addr(size_t off) { return (uint64_t)(uintptr_t)(g.block + off); }
// Turns 0x0B0C4E0000000001 into 0x000000010B0C4E00; applying it twice gives the word back, so
// findSlots and buildAdd can use the same function.
uint64_t swapHalves(uint64_t w) { return (w << 32) | (w >> 32); }

// Declared early because layOut stores its address in the transaction's function table.
uint64_t discard(uint64_t transaction, uint64_t);

void layOut();
// The block, laid out on first use (a setting may come before anything asks).
void makeBlock() {
  // layOut calls back into this function. g.block is set before that call, so the inner call
  // returns here and the two do not loop.
  if (g.block) return;
  g.block = (uint8_t*)VirtualAlloc(nullptr, kBlockSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  g.readOnly = (uint8_t*)VirtualAlloc(nullptr, 0x1000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  layOut();
}

// A cash record: its stack at +0x18, its definition at +0x38 (type at +8).
uint64_t cashDefinition() { return addr(kDefinitions); }
void writeRecord(uint64_t at, int64_t stack) {
  memset((void*)(uintptr_t)at, 0, 0x40);
  set<int64_t>(at + 0x18, stack);
  set<uint64_t>(at + 0x38, cashDefinition());
}
uint64_t walletRecord() { return g.s.readOnly ? (uint64_t)(uintptr_t)g.readOnly : addr(kWalletRecord); }
uint64_t bankRecord(int i) {
  return i == g.s.bankReadOnly ? (uint64_t)(uintptr_t)(g.readOnly + 0x100) : addr(kBankRecords + i * 0x40);
}
int bankRecordCount() { return g.s.bankRecords >= 0 ? g.s.bankRecords : (int)g.s.bank.size(); }

// Lays the records and objects out from the settings.
void layOut() {
  makeBlock();
  DWORD old;
  // An earlier layout may have left the page read-only, and the records written below can lie on
  // it.
  VirtualProtect(g.readOnly, 0x1000, PAGE_READWRITE, &old);
  memset(g.block, 0, kBlockSize);
  set<uint32_t>(cashDefinition() + 8, kCashItem);
  // These follow the cash item's own definition at 0x800: wallet at 0x840, bank at 0x880 and stash
  // at 0x8C0. definition(), itemWalk and slotsFor compare against the same addresses.
  for (int i = 0; i < 3; ++i) set<uint32_t>(addr(kDefinitions + 0x40 + i * 0x40) + 8, i == 0 ? kWalletDef : i == 1 ? kBankDef : kStashDef);
  writeRecord(walletRecord(), g.walletCash < 0 ? 0 : g.walletCash);
  // Records beyond the configured stacks hold 1: stacks 1000 and 2500 with bank-records 3 give
  // 1000, 2500 and 1.
  for (int i = 0; i < bankRecordCount() && i < kMostRecords; ++i)
    writeRecord(bankRecord(i), i < (int)g.s.bank.size() ? g.s.bank[i] : 1);
  writeRecord(addr(kStashRecord), g.s.stash);
  // Offset 0x18 is the fourth entry of the table, through which a caller drops an open
  // transaction.
  set<uint64_t>(addr(kVtable) + 0x18, (uint64_t)(uintptr_t)&discard);
  // An NPC's inventory with a wallet of its own (or the story character's, shared).
  set<uint32_t>(addr(kNpcInventory) + 0xC, 0x51);
  set<uint64_t>(addr(kNpcInventory) + 0x10, 0x1D000000000051ull);
  set<uint64_t>(addr(kNpcInventory) + 0x198, addr(kNpcContainer));
  // Must come after the records are written; from here on, a write to a record on this page
  // faults.
  if (g.s.readOnly || g.s.bankReadOnly >= 0) VirtualProtect(g.readOnly, 0x1000, PAGE_READONLY, &old);
}

uint32_t* sequence() { return (uint32_t*)(g.base + kSequence); }
// Raises the number and, when the caller gave an address, stores the new value there too. This is
// how a caller learns that a change was accepted.
void advance(uint64_t copy) {
  ++*sequence();
  ++g.counts.sequence;
  if (copy) set<uint32_t>(copy, *sequence());
}
uint64_t playerInventory() { return tgweapons::inventoryById(tginventory::kPlayerInventory); }
uint64_t playerContainer() {
  const uint64_t inv = playerInventory();
  return inv ? get<uint64_t>(inv + 0x198) : 0;
}

// Puts an operation's items into the tree (a cash item into BuckMe: the bank).
void land(const Op& op) {
  // The whole count goes into the first bank record, whichever of the offered slots the operation
  // named.
  if (op.type == kBuckMeSlot) {
    const uint64_t r = bankRecord(0);
    set<int64_t>(r + 0x18, get<int64_t>(r + 0x18) + op.count);
    return;
  }
  // Only part slots keep their type. A pocket slot, extra ones included, is passed as 0.
  tginventory::addUnder(tginventory::kPlayerInventory, op.lo, op.hi, op.hash, op.type == kPartSlot || tgguns::isPartSlot(op.type) ? op.type : 0,
                        (int)op.count);
  // Keeps one total per item in order of first landing: 2 and then 3 of the same item show as 5.
  // Bank cash returned above and is not listed.
  for (auto& l : g.landed)
    if (l.first == op.hash) {
      l.second += op.count;
      return;
    }
  g.landed.push_back({op.hash, op.count});
}

// Slots for an item: BuckMe's for cash into the bank, none for the items
// without one, else the character's pocket, its weapons' part slots and
// the extra pocket slots.
struct Slot {
  uint64_t lo, hi;
  int64_t room;
  uint32_t type;
};
std::vector<Slot> slotsFor(uint32_t hash, int64_t count, uint64_t definition) {
  std::vector<Slot> out;
  if (hash == kCashItem && definition == addr(kDefinitions + 0x80)) {
    // Splits the amount over the slots: 7000 with two slots of 5000 gives rooms of 5000 and 2000,
    // and 3000 gives 3000 and 0. What exceeds the slots, such as 2000 of 12000, gets no room.
    int64_t left = count;
    for (int i = 0; i < g.s.buckMeSlots; ++i) {
      const int64_t room = left < g.s.buckMeRoom ? left : g.s.buckMeRoom;
      out.push_back({0x0B0C4E0000000001ull + i, 0x42554B4D45000000ull, room, kBuckMeSlot});
      left -= room;
    }
    return out;
  }
  // Checked after the bank case and before the weapons, so a listed hash gets no weapon slot
  // either, while cash for the bank is unaffected.
  for (uint32_t h : g.s.noSlot)
    if (h == hash) return out;
  std::vector<tgguns::Offer> gun;
  if (tgguns::offers(hash, &gun)) {
    for (const tgguns::Offer& o : gun) out.push_back({o.lo, o.hi, o.room, o.type});
    return out;
  }
  const std::vector<tginventory::Owner> owners = tginventory::owners(tginventory::kPlayerInventory);
  // The first owner takes the full count in its pocket; the others are part slots, limited to
  // partRoom each.
  for (size_t i = 0; i < owners.size(); ++i) {
    if (i == 0)
      out.push_back({owners[i].lo, owners[i].hi, count, kPocketSlot});
    else
      out.push_back({owners[i].lo, owners[i].hi, g.s.partRoom, kPartSlot});
  }
  for (int i = 0; i < g.s.slots && !owners.empty(); ++i) out.push_back({owners[0].lo, owners[0].hi, count, kPocketSlot + 1 + i});
  return out;
}
}  // namespace

uint64_t readyCheck(uint64_t id, uint64_t word) {
  // Raised before the mutex is taken, so a caller that catches the fault does not leave it locked.
  if (g.s.readyFault) return *(volatile uint64_t*)(uintptr_t)8;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (g.s.notReady) return 0;
  return ((uint32_t)id == tginventory::kPlayerInventory && word == 0x1D000000000007ull) ||
         ((uint32_t)id == 0x51 && word == 0x1D000000000051ull);
}

uint64_t begin(uint64_t container, uint64_t, uint64_t, uint64_t) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Only the player's container can open a transaction; an NPC's gets 0.
  if (!container || container != playerContainer()) return 0;
  ++g.counts.transactions;
  // There is one transaction at one fixed address, so opening a new one forgets the operations
  // queued for the last.
  g.pending.clear();
  const uint64_t t = addr(kTransaction);
  memset((void*)(uintptr_t)t, 0, 0x200);
  set<uint64_t>(t, addr(kVtable));
  return t;
}

uint64_t findSlots(uint64_t container, uint64_t hash, uint64_t count, uint64_t array, uint64_t definition) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!array) return 0;
  // The array header is the storage pointer at +0, the count at +8 and the capacity at +12. The
  // count is cleared first so that an early return leaves an empty array.
  set<uint32_t>(array + 8, 0);
  if (container != playerContainer()) return 0;
  const std::vector<Slot> slots = slotsFor((uint32_t)hash, (int64_t)count, definition);
  uint64_t at = get<uint64_t>(array);
  // When the slots exceed the caller's capacity, the header is pointed at a heap array: two slots
  // with room for one take 112 bytes. The caller then owes a freeSlots call for that storage.
  if (slots.size() > get<uint32_t>(array + 12)) {
    void* heap = malloc(slots.size() * kRecordSize);
    g.heap.push_back(heap);
    ++g.counts.arraysOnHeap;
    at = (uint64_t)(uintptr_t)heap;
    set<uint64_t>(array, at);
    set<uint32_t>(array + 12, (uint32_t)slots.size());
  }
  for (size_t i = 0; i < slots.size(); ++i) {
    const uint64_t r = at + i * kRecordSize;
    memset((void*)(uintptr_t)r, 0, kRecordSize);
    set<uint64_t>(r, swapHalves(slots[i].lo));
    set<uint64_t>(r + 8, swapHalves(slots[i].hi));
    set<int64_t>(r + 32, slots[i].room);
    set<uint32_t>(r + 48, slots[i].type);
  }
  set<uint32_t>(array + 8, (uint32_t)slots.size());
  return !slots.empty();
}

uint64_t slotFinder(uint64_t container, uint64_t hash, uint64_t count, uint64_t array, uint64_t definition, uint64_t) {
  // findSlots has released the mutex by the time the fault below is raised.
  const uint64_t found = findSlots(container, hash, count, array, definition);
  // Faults after its records are in place (on the heap when more than fit inline).
  if (g.s.finderFault) return *(volatile uint64_t*)(uintptr_t)8;
  return found;
}

uint64_t freeSlots(uint64_t storage) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Frees only storage that findSlots allocated and that is still listed, so inline storage or a
  // second call for the same array changes nothing.
  for (size_t i = 0; i < g.heap.size(); ++i)
    if ((uint64_t)(uintptr_t)g.heap[i] == storage) {
      free(g.heap[i]);
      g.heap.erase(g.heap.begin() + (long)i);
      ++g.counts.arraysFreed;
      break;
    }
  return 0;
}

uint64_t buildAdd(uint64_t buffer, uint64_t hash, uint64_t count, uint64_t record, uint64_t type, uint64_t, uint64_t,
                  uint64_t, uint64_t, uint64_t) {
  // The buffer must have room for 512 bytes. Its first word marks a built add, which
  // addToTransaction checks before reading the other fields.
  memset((void*)(uintptr_t)buffer, 0, 512);
  set<uint32_t>(buffer, 0xADD0ADD0);
  set<uint32_t>(buffer + 4, (uint32_t)hash);
  set<int64_t>(buffer + 8, (int64_t)count);
  // findSlots stored the owner words with swapped halves; this swaps them back to the form that
  // land() passes on.
  set<uint64_t>(buffer + 16, swapHalves(get<uint64_t>(record)));
  set<uint64_t>(buffer + 24, swapHalves(get<uint64_t>(record + 8)));
  set<uint32_t>(buffer + 32, (uint32_t)type);
  return buffer;
}

uint64_t addToTransaction(uint64_t transaction, uint64_t buffer, uint64_t) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (get<uint32_t>(buffer) != 0xADD0ADD0) return 0;
  g.pending.push_back({get<uint32_t>(buffer + 4), get<int64_t>(buffer + 8), get<uint64_t>(buffer + 16),
                       get<uint64_t>(buffer + 24), get<uint32_t>(buffer + 32)});
  // Keeps the operation count at +0x16C of the transaction in step with the queue; commit sets it
  // back to 0.
  set<uint32_t>(transaction + 0x16C, (uint32_t)g.pending.size());
  return 0;
}

uint64_t release(uint64_t buffer) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  ++g.counts.releases;
  // Clears the mark as well, so a released buffer is ignored if it is added again.
  memset((void*)(uintptr_t)buffer, 0, 8);
  return 0;
}

uint64_t commit(uint64_t container, uint64_t copy, uint64_t transaction) {
  // Faults before it holds anything.
  if (g.s.commitFault) return *(volatile uint64_t*)(uintptr_t)8;
  std::lock_guard<std::recursive_mutex> lock(mutex);
  ++g.counts.commits;
  std::vector<Op> ops;
  // Empties the queue before the checks, so a refused commit drops its operations instead of
  // leaving them for the next one.
  ops.swap(g.pending);
  if (transaction) set<uint32_t>(get<uint64_t>(transaction) + 0x16C, 0);
  // The return value is 0 either way; a refusal shows only in the sequence number and the caller's
  // copy staying as they were.
  if (g.s.refuse || container != playerContainer()) return 0;
  // With wallet-land 5, items committed at frame 100 land at the first frame call with 105 or
  // more. Cash for the bank never waits, and the sequence number advances now in both cases.
  for (const Op& op : ops)
    if (g.s.land > 0 && op.type != kBuckMeSlot)
      g.landing.push_back({g.frame + g.s.land, op});
    else
      land(op);
  advance(copy);
  return 0;
}

namespace {
uint64_t discard(uint64_t transaction, uint64_t) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  ++g.counts.discards;
  g.pending.clear();
  // Clears the function table pointer, so the transaction cannot be used again until begin writes
  // it anew.
  set<uint64_t>(transaction, 0);
  return 0;
}
}  // namespace

uint64_t definition(uint64_t hash) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  makeBlock();
  const uint32_t h = (uint32_t)hash;
  return h == kWalletDef ? addr(kDefinitions + 0x40) : h == kBankDef ? addr(kDefinitions + 0x80)
                         : h == kStashDef ? addr(kDefinitions + 0xC0) : 0;
}

// One item object a record: its word at +8 names the account, its u16 at +0x10 the record.
uint64_t itemWalk(uint64_t inventory, uint64_t def, uint64_t context) {
  using Callback = uint64_t (*)(uint64_t, uint64_t, uint64_t);
  const Callback callback = (Callback)(uintptr_t)get<uint64_t>(context + 0x50);
  int account = -1, n = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (inventory != playerInventory()) return 0;
    account = def == addr(kDefinitions + 0x40) ? 0 : def == addr(kDefinitions + 0x80) ? 1 : def == addr(kDefinitions + 0xC0) ? 2 : -1;
    // Without a wallet the walk offers no item for that account, which differs from a wallet
    // record holding 0.
    n = account == 0 ? (g.walletCash >= 0 ? 1 : 0) : account == 1 ? bankRecordCount() : account == 2 ? 1 : 0;
  }
  for (int i = 0; i < n && i < kMostRecords; ++i) {
    // Each account has its own eight objects: record 2 of the bank is object 10, at 0x140 from the
    // start of the items.
    const uint64_t item = addr(kItems + (account * kMostRecords + i) * 0x20);
    set<uint64_t>(item + 8, 0xACC0000000000000ull | (uint64_t)account);
    set<uint16_t>(item + 0x10, (uint16_t)i);
    // A zero answer from the callback ends the walk early.
    if (!callback(context, item, 0x5EED)) break;
  }
  return 0;
}

uint64_t componentLookup(uint64_t word, uint64_t value, uint64_t type, uint64_t) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if ((word >> 48) != 0xACC0 || (uint32_t)type != kCashItem) return 0;
  // Takes apart what itemWalk put in the item: the low byte of the word is the account and the
  // value is the record number. A number beyond the account's records gives 0.
  const int account = (int)(word & 0xFF), i = (int)(uint16_t)value;
  if (account == 0) return i == 0 ? walletRecord() : 0;
  if (account == 1) return i < bankRecordCount() ? bankRecord(i) : 0;
  return i == 0 ? addr(kStashRecord) : 0;
}

uint64_t cashGetter() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const int64_t c = g.walletCash < 0 ? 0 : get<int64_t>(walletRecord() + 0x18);
  // The cap limits only what the getter reports: a record of 900 with a cap of 500 reads as 500,
  // and the record keeps 900.
  return (uint64_t)(g.s.cashCap > 0 && c > g.s.cashCap ? g.s.cashCap : c);
}
uint64_t bankGetter() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  int64_t sum = 0;
  for (int i = 0; i < bankRecordCount() && i < kMostRecords; ++i) sum += get<int64_t>(bankRecord(i) + 0x18);
  return (uint64_t)sum;
}
uint64_t stashGetter() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return (uint64_t)get<int64_t>(addr(kStashRecord) + 0x18);
}
// Adds the capped cash figure, so the total can be lower than the sum of the records.
uint64_t totalGetter() { return cashGetter() + bankGetter() + stashGetter(); }

uint64_t cashMessage(uint64_t total, uint64_t cash, uint64_t stash, uint64_t bank) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  char line[160];
  snprintf(line, sizeof line, "total %lld cash %lld stash %lld bank %lld", (long long)total, (long long)cash,
           (long long)stash, (long long)bank);
  g.messages.push_back(line);
  ++g.counts.messages;
  return 0;
}

uint64_t characterCash(uint64_t inventory) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const bool npc = inventory == addr(kNpcInventory);
  if (inventory != playerInventory() && !npc) return 0;
  // Reading the cash is what moves payments forward; there is no timer. NPC and player payments
  // count down only on reads of their own inventory.
  for (size_t i = 0; i < g.pays.size(); ++i) {
    Pay& p = g.pays[i];
    if (p.npc != npc || p.polls < 0) continue;
    // With polls at 1, the first read lowers it to 0 and moves on, and the second read credits the
    // amount.
    if (p.polls-- > 0) continue;
    if (npc)
      g.s.npcCash += p.amount;
    else
      set<int64_t>(walletRecord() + 0x18, get<int64_t>(walletRecord() + 0x18) + p.amount);
    g.pays.erase(g.pays.begin() + (long)i);
    // At most one payment is credited per read, and those queued behind it are not counted down on
    // that read.
    break;
  }
  if (npc) return (uint64_t)g.s.npcCash;
  return g.walletCash < 0 ? 0 : (uint64_t)get<int64_t>(walletRecord() + 0x18);
}

uint64_t payment(uint64_t container, uint64_t copy, uint64_t type, uint64_t amount) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  const bool npc = container == addr(kNpcContainer);
  if ((uint32_t)type != kCashItem || (!npc && container != playerContainer()) || g.s.refuse) return 0;
  // A player without a wallet gets a record of 0 here, so that the later credit has somewhere to
  // go.
  if (!npc && g.walletCash < 0) {
    g.walletCash = 0;
    writeRecord(walletRecord(), 0);
  }
  g.pays.push_back({(int64_t)amount, g.s.payPolls, npc});
  advance(copy);
  return 0;
}

uint64_t inventoryByIdCode(uint64_t id) {
  // The answer is taken under the mutex but the fault is raised after its release. pollFault acts
  // only while a payment is still queued, so lookups before the payment work.
  bool fault = false;
  {
    std::lock_guard<std::recursive_mutex> l(mutex);
    fault = g.s.lookupFault || (g.s.pollFault && !g.pays.empty());
  }
  if (fault) return *(volatile uint64_t*)(uintptr_t)8;
  return tgweapons::inventoryById((uint32_t)id);
}

uint64_t lockEnter(uint64_t lock) {
  std::lock_guard<std::recursive_mutex> l(mutex);
  set<int32_t>(lock + 0x10, get<int32_t>(lock + 0x10) + 1);
  g.counts.lockDepth = get<int32_t>(lock + 0x10);
  return 0;
}
uint64_t lockLeft(uint64_t lock) {
  std::lock_guard<std::recursive_mutex> l(mutex);
  // Only notes the depth found at +0x10 and does not lower it, unlike lockEnter, which raises it.
  g.counts.lockDepth = get<int32_t>(lock + 0x10);
  return 0;
}
uint64_t inventoryOfManager(uint64_t mgr, uint64_t id) {
  std::lock_guard<std::recursive_mutex> l(mutex);
  return mgr == addr(kManager) && (uint32_t)id == tginventory::kPlayerInventory ? playerInventory() : 0;
}
uint64_t messageGate(uint64_t, uint64_t type) {
  std::lock_guard<std::recursive_mutex> l(mutex);
  return (uint32_t)type == 0xE4DF46D5 && !g.s.gateClosed;
}
uint64_t startMessage(uint64_t buffer) {
  memset((void*)(uintptr_t)buffer, 0, 512);
  return 0;
}
uint64_t writeMessage(uint64_t message, uint64_t buffer) {
  // The message takes 72 bytes from +16, and send() looks for the mark below before it reads them.
  memcpy((void*)(uintptr_t)(buffer + 16), (const void*)(uintptr_t)message, 72);
  set<uint32_t>(buffer, 0x3E55A6E5);
  return 0;
}
uint64_t send(uint64_t inventory, uint64_t copy, uint64_t buffer, uint64_t) {
  if (g.s.sendFault) return *(volatile uint64_t*)(uintptr_t)8;
  std::lock_guard<std::recursive_mutex> l(mutex);
  if (get<uint32_t>(buffer) != 0x3E55A6E5 || inventory != playerInventory() || g.s.refuse) return 0;
  const uint64_t m = buffer + 16;
  ++g.counts.sends;
  // An item sent this way lands at once, whatever wallet-land says. Any type other than the part
  // slot is treated as the pocket.
  const Op op{get<uint32_t>(m + 28), (int64_t)get<uint32_t>(m + 32), get<uint64_t>(m + 36), get<uint64_t>(m + 44),
              get<uint32_t>(m + 52) == kPartSlot ? kPartSlot : kPocketSlot};
  land(op);
  advance(copy);
  return 0;
}

uint64_t manager(uint8_t* base) {
  std::lock_guard<std::recursive_mutex> l(mutex);
  // sequence() adds its offset to this base, so commits, payments and sends need this call first.
  g.base = base;
  if (!g.block) layOut();
  return addr(kManager);
}

int64_t walletCash() {
  std::lock_guard<std::recursive_mutex> l(mutex);
  // Before the block exists there is no record to read, so the amount last set is the answer.
  if (g.walletCash < 0 || !g.block) return g.walletCash;
  return get<int64_t>(walletRecord() + 0x18);
}
void setWalletCash(int64_t amount) {
  std::lock_guard<std::recursive_mutex> l(mutex);
  // Any negative amount means no wallet; its record is still written, holding 0.
  g.walletCash = amount < 0 ? -1 : amount;
  makeBlock();
  DWORD old;
  // The wallet's record may lie on the protected page, so it is opened for the write and closed
  // again after.
  VirtualProtect(g.readOnly, 0x1000, PAGE_READWRITE, &old);
  writeRecord(walletRecord(), g.walletCash < 0 ? 0 : g.walletCash);
  if (g.s.readOnly || g.s.bankReadOnly >= 0) VirtualProtect(g.readOnly, 0x1000, PAGE_READONLY, &old);
}
uint64_t sharedNpcInventory() { return g.s.shared ? playerInventory() : ownNpcInventory(); }
uint64_t ownNpcInventory() {
  std::lock_guard<std::recursive_mutex> l(mutex);
  makeBlock();
  return addr(kNpcInventory);
}

int configure(const std::string& key, const std::string& value) {
  static const char* const kKeys[] = {"wallet-refuse", "wallet-land", "wallet-no-slot", "wallet-commit-fault",
                                      "wallet-readonly", "wallet-slots", "wallet-room", "bank-records", "bank",
                                      "stash", "cash-cap", "pay-polls", "buckme-slots", "buckme-room",
                                      "wallet-shared", "wallet-gate", "wallet-not-ready", "npc-cash", "bank-readonly",
                                      "wallet-send-fault", "wallet-finder-fault", "wallet-poll-fault",
                                      "wallet-ready-fault", "wallet-lookup-fault"};
  bool known = false;
  for (const char* k : kKeys) known = known || key == k;
  // 0 tells the caller that the key is not one of these, -1 that the value is no number, and 1
  // that it was taken.
  if (!known) return 0;
  std::lock_guard<std::recursive_mutex> l(mutex);
  Settings& s = g.s;
  if (key == "bank") {
    s.bank.clear();
    for (const char* p = value.c_str(); *p;) {
      char* end = nullptr;
      const long long n = strtoll(p, &end, 10);
      if (end == p) return -1;
      s.bank.push_back(n);
      // Steps over one comma at a time: "1000,2500" gives two stacks, and an empty value gives a
      // bank without any.
      p = *end == ',' ? end + 1 : end;
      if (*end && *end != ',') return -1;
    }
    layOut();
    return 1;
  }
  char* end = nullptr;
  // Item hashes are read as hexadecimal, the other values as decimal. The whole text must be a
  // number.
  const long long n = strtoll(value.c_str(), &end, key == "wallet-no-slot" ? 16 : 10);
  if (value.empty() || *end) return -1;
  if (key == "wallet-refuse") s.refuse = n != 0;
  if (key == "wallet-land") s.land = (int)n;
  // Each use adds one more hash; the list empties only at reset().
  if (key == "wallet-no-slot") s.noSlot.push_back((uint32_t)n);
  if (key == "wallet-commit-fault") s.commitFault = n != 0;
  if (key == "wallet-readonly") s.readOnly = n != 0;
  if (key == "wallet-slots") s.slots = (int)n;
  if (key == "wallet-room") s.partRoom = (int)n;
  if (key == "bank-records") s.bankRecords = (int)n;
  if (key == "stash") s.stash = n;
  if (key == "cash-cap") s.cashCap = n;
  if (key == "pay-polls") s.payPolls = (int)n;
  if (key == "buckme-slots") s.buckMeSlots = (int)n;
  if (key == "buckme-room") s.buckMeRoom = n;
  if (key == "wallet-shared") s.shared = n != 0;
  // Reversed against the other switches: 0 closes the gate and any other number opens it.
  if (key == "wallet-gate") s.gateClosed = n == 0;
  if (key == "wallet-not-ready") s.notReady = n != 0;
  if (key == "npc-cash") s.npcCash = n;
  if (key == "bank-readonly") s.bankReadOnly = (int)n;
  if (key == "wallet-send-fault") s.sendFault = n != 0;
  if (key == "wallet-finder-fault") s.finderFault = n != 0;
  if (key == "wallet-poll-fault") s.pollFault = n != 0;
  if (key == "wallet-ready-fault") s.readyFault = n != 0;
  if (key == "wallet-lookup-fault") s.lookupFault = n != 0;
  const int64_t cash = walletCash();
  // Rebuilds the records after each of these settings, so bank and stash amounts return to their
  // configured values and earlier deposits are gone.
  layOut();
  setWalletCash(cash);
  return 1;
}

void frame(int64_t f) {
  std::lock_guard<std::recursive_mutex> l(mutex);
  g.frame = f;
  // The index moves only when nothing was erased, since erasing brings the next entry to the same
  // place.
  for (size_t i = 0; i < g.landing.size();)
    if (g.landing[i].frame <= f) {
      land(g.landing[i].op);
      g.landing.erase(g.landing.begin() + (long)i);
    } else {
      ++i;
    }
}

void reset() {
  std::lock_guard<std::recursive_mutex> l(mutex);
  // Arrays that a caller never returned are freed here, so slot storage from before a reset must
  // not be used after it.
  for (void* p : g.heap) free(p);
  g.heap.clear();
  g.s = Settings{};
  g.counts = Counts{};
  g.pending.clear();
  g.landing.clear();
  g.pays.clear();
  g.messages.clear();
  g.landed.clear();
  // The wallet outlives the reset with the amount last set; credits made since then were only in
  // the record and are dropped.
  const int64_t cash = g.walletCash;
  layOut();
  setWalletCash(cash);
}

Counts counts() {
  std::lock_guard<std::recursive_mutex> l(mutex);
  Counts c = g.counts;
  // Reports the number itself in place of the count of advances, or 0 while no base has been
  // given.
  c.sequence = g.base ? *sequence() : 0;
  return c;
}

void dump(FILE* f) {
  std::lock_guard<std::recursive_mutex> l(mutex);
  if (!g.block) return;
  fprintf(f, "wallet sequence %u transactions %d commits %d discards %d\n", g.base ? *sequence() : 0,
          g.counts.transactions, g.counts.commits, g.counts.discards);
  for (const auto& [hash, n] : g.landed) fprintf(f, "wallet landed %08X x%lld\n", (unsigned)hash, (long long)n);
  fprintf(f, "wallet records wallet %lld", (long long)walletCash());
  for (int i = 0; i < bankRecordCount() && i < kMostRecords; ++i)
    fprintf(f, " bank%d %lld", i, (long long)get<int64_t>(bankRecord(i) + 0x18));
  fprintf(f, " stash %lld\n", (long long)get<int64_t>(addr(kStashRecord) + 0x18));
  // Printed beside the raw records above, so a cash cap shows up as a difference between the two
  // lines.
  fprintf(f, "wallet getters cash %llu bank %llu stash %llu total %llu\n", (unsigned long long)cashGetter(),
          (unsigned long long)bankGetter(), (unsigned long long)stashGetter(), (unsigned long long)totalGetter());
  for (const std::string& m : g.messages) fprintf(f, "wallet hud %s\n", m.c_str());
}
}  // namespace tgwallet
