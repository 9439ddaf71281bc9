// Cash through the game's own functions: the balances, the accounts' cash
// records written in place, a character's own wallet and payments into it,
// and payments into BuckMe.
#include <windows.h>

#include <cstring>

#include "builds/gamecode.h"
#include "common/guard/guard.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "weapons/wallet.h"
#include "weapons/walletgame.h"

namespace wallet {
namespace {
using namespace builds;

// Changes cash in two ways. editBalance() writes new amounts straight into the cash records that
// walkCashRecords() collects, then reads the balances back. payCharacter() and payBuckMe() have
// the game take a payment instead and poll until the balance rises. The results are the codes that
// resultText() words, and a faulted game call goes through switchOff(), which makes later
// operations here refuse with 7.
constexpr uint32_t kCashItem = 0x7C407083;
// Plausibility ceilings: a value above them is refused as misread, whereas the caps below limit a
// requested amount.
constexpr int64_t kMostStack = 1000000000000LL, kMostCharacterCash = 2000000000LL;
constexpr int64_t kWalletCap = 20000, kAccountCap = 999999999;

struct Account {
  const char* word;
  uint32_t definition;
  int64_t cap;
};
// The index is the account number of the public functions, and editBalance() also compares against
// 0, 1 and 2, so the order is fixed.
const Account kAccounts[] = {{"wallet", 0x96F2DE61, kWalletCap},
                             {"bank", 0x545AA73A, kAccountCap},
                             {"stash", 0xA1768710, kAccountCap}};

uint64_t ptr(const void* p) { return (uint64_t)(uintptr_t)p; }

// Committed, neither guard nor no-access, with the rights asked for.
bool pagesAllow(uint64_t address, size_t n, DWORD rights) {
  // Walks region by region because a range can cross into pages with other rights. For 8 bytes at
  // 0x1FFC in a region that ends at 0x2000, the second round tests the region at 0x2000.
  for (uint64_t at = address; at < address + n;) {
    MEMORY_BASIC_INFORMATION mi{};
    // rights is a set of alternatives: a page holds one basic access value, so one matching bit is
    // enough.
    if (!VirtualQuery((const void*)(uintptr_t)at, &mi, sizeof mi) || mi.State != MEM_COMMIT ||
        (mi.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(mi.Protect & rights))
      return false;
    at = (uint64_t)(uintptr_t)mi.BaseAddress + mi.RegionSize;
  }
  return true;
}
constexpr DWORD kReadRights = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                              PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWriteRights = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// A call to one of the getters: false when it faulted.
bool getter(uint32_t rva, int64_t* out) {
  uint64_t v = 0;
  const bool ok = callAddress(gameBase() + rva, {}, &v);
  *out = ok ? (int64_t)v : 0;
  return ok;
}
// The four getters: false when one faulted (the rest stay 0).
bool readAll(int64_t out[4]) {
  // This order fixes the index of each balance for the callers: cash 0, bank 1, stash 2, total 3.
  const uint32_t getters[4] = {kCashGetter, kBankGetter, kStashGetter, kTotalGetter};
  for (int i = 0; i < 4; ++i) out[i] = 0;
  for (int i = 0; i < 4; ++i)
    if (!getter(getters[i], &out[i])) return false;
  return true;
}
bool postMessage(const int64_t v[4]) {
  // The message wants total, cash, stash, bank, which isn't the array's order: {100, 50, 20, 170}
  // is sent as 170, 100, 20, 50.
  return callAddress(gameBase() + kCashMessage, {(uint64_t)v[3], (uint64_t)v[0], (uint64_t)v[2], (uint64_t)v[1]},
                     nullptr);
}

// Two parallel arrays with room for eight, the same limit as the Collector they are filled from.
struct Stacks {
  uint64_t record[8];
  int64_t stack[8];
  int n = 0;
};

// Makes the before and after pointers optional; setBuckMe() relies on it when it passes null.
void put(int64_t* out, int64_t v) {
  if (out) *out = v;
}

// The ped's wallet for the character operations: 0 and the reference, or the result.
int characterWallet(const game::Entity& ped, InventoryRef* r) {
  // Only the ped the player controls right now is accepted; any other gives 2.
  if (!game::entityExists(ped) || !(ped == game::playerPed())) return 2;
  if (!inventoryOf(ped, r)) return switchOff("finding the character's inventory");
  if (!r->object) return 8;
  uint64_t first = 0;
  if (r->container < 0x10000 || !readGame(r->container, &first, 8)) return 8;
  const game::Entity story = game::storyCharacterPed();
  // When the player controls someone other than the story character, the two inventories are
  // compared, so that a payment can't land in the story character's wallet under another name.
  if (!(story == ped) && game::entityExists(story)) {
    InventoryRef s;
    if (!inventoryOf(story, &s)) return switchOff("finding the story character's inventory");
    // An equal id alone doesn't count as shared; the 64-bit word has to agree too.
    if (s.object && (s.object == r->object || s.container == r->container || (s.id == r->id && s.word == r->word)))
      return 8;
  }
  return 0;
}
int readCharacterCash(const InventoryRef& r, int64_t* cash) {
  uint64_t v = 0;
  if (!callAddress(gameBase() + kCharacterCash, {r.object}, &v)) return switchOff("the character's cash getter");
  *cash = (int64_t)v;
  // An implausible amount gives 5 without turning the wallet off, though cash is already filled by
  // then.
  return *cash > kMostCharacterCash ? 5 : 0;
}

// The BuckMe gate: 0 and the player's reference, or the result.
int buckMeGate(InventoryRef* r) {
  // available() refuses for two reasons. If bind() still answers true, the off switch was the
  // cause and the result is 7; otherwise the build isn't bound and it is 1.
  if (!available(nullptr)) return bind() ? 7 : 1;
  if (!canPayBuckMe(nullptr)) return 1;
  if (game::isAway()) return 8;
  uint64_t object = 0;
  if (!playerInventory(&object)) return 2;
  r->object = object;
  uint64_t first = 0;
  // The operands must stay in this order, as the last one reads through the container pointer the
  // third has just filled. Its value is dropped; it only proves that the pointer leads to readable
  // memory.
  if (!readGame(object + kInventoryIdOfInventory, &r->id, 4) || !readGame(object + kInventoryWord, &r->word, 8) ||
      !readGame(object + kWalletContainer, &r->container, 8) || !readGame(r->container, &first, 8))
    return 3;
  return 0;
}
int offOrUnbound() {
  if (!available(nullptr)) return bind() ? 7 : 1;
  return 0;
}
}  // namespace

int balances(int64_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  if (const int r = offOrUnbound()) return r;
  if (!readAll(out)) return switchOff("the balance getter");
  return 0;
}

int editBalance(int account, bool set, int64_t amount, int64_t* before, int64_t* after) {
  if (const int r = offOrUnbound()) return r;
  // A target of 0 is refused too, as each cash stack has to keep at least 1.
  if (account < 0 || account > 2 || amount < 1) return 5;
  const Account& a = kAccounts[account];
  if (set && amount > a.cap) amount = a.cap;
  uint64_t object = 0;
  if (!playerInventory(&object)) return 2;
  InventoryRef r;
  r.object = object;
  if (!readGame(object + kInventoryIdOfInventory, &r.id, 4) || !readGame(object + kInventoryWord, &r.word, 8)) return 3;
  Collector c;
  const int walked = walkCashRecords(r, a.definition, &c);
  if (walked == 3) return switchOff("the inventory walk");
  if (walked) return 3;
  // This route only changes records that exist, so an account without a cash record has nothing to
  // write into.
  if (!c.count) return 4;

  Stacks s;
  for (uint32_t i = 0; i < c.count && i < 8; ++i) {
    const uint64_t rec = c.records[i];
    uint64_t def = 0;
    uint32_t type = 0;
    int64_t stack = 0;
    // Each test depends on the one before: the definition pointer is read, its memory checked,
    // then its type compared, then the stack read. One failing record refuses the whole edit while
    // nothing has been written.
    const bool ok = readGame(rec + 0x38, &def, 8) && def && pagesAllow(def + 8, 4, kReadRights) &&
                    readGame(def + 8, &type, 4) && type == kCashItem && readGame(rec + 0x18, &stack, 8) &&
                    stack <= kMostStack;
    if (!ok) {
      util::log("wallet: blocked: a cash item failed its checks (type %08X)", (unsigned)type);
      return 5;
    }
    s.record[s.n] = rec, s.stack[s.n] = stack, ++s.n;
  }

  int64_t current = s.stack[0];
  if (account == 0 && !getter(kCashGetter, &current)) return switchOff("the balance getter");
  if (account == 1 && !getter(kBankGetter, &current)) return switchOff("the balance getter");
  put(before, current);
  int64_t target = amount;
  if (!set) {
    // Only adding is refused at the cap. Setting goes on, so a balance above the cap can still be
    // brought down.
    if (current >= a.cap) return 6;
    target = current + amount;
  }
  // Adding 100 to a wallet of 19,950 gives 20,050, which is cut to 20,000, so the change below is
  // 50.
  if (target > a.cap) target = a.cap;

  int64_t change = target - current;
  // The new stacks are worked out here first, so a refusal further down leaves the game's records
  // untouched.
  int64_t next[8];
  for (int i = 0; i < s.n; ++i) next[i] = s.stack[i];
  if (change < 0 && account != 0) {
    // Takes the money from the last record towards the first and leaves 1 in each. With stacks
    // 100, 30, 20 and a change of -60 it takes 19, 29 and 12, which leaves 88, 1, 1.
    for (int i = s.n - 1; i >= 0 && change < 0; --i) {
      const int64_t give = next[i] - 1 < -change ? next[i] - 1 : -change;
      if (give > 0) next[i] -= give, change += give;
    }
    // Some of the change is left when all records are down to 1: three records can't go below 3 in
    // total.
    if (change < 0) return 5;
  } else {
    // The wallet in both directions, and any increase elsewhere, goes into the first record alone.
    next[0] += change;
    if (next[0] < 1) return 5;
  }
  // Every changed record must take the write before any is written.
  for (int i = 0; i < s.n; ++i)
    if (next[i] != s.stack[i] && !pagesAllow(s.record[i] + 0x18, 8, kWriteRights)) return switchOff("the balance write");
  for (int i = 0; i < s.n; ++i)
    if (next[i] != s.stack[i]) {
        // Carries address and value through the guard's single pointer; the volatile store keeps
        // the compiler from dropping the write.
        struct W {
        uint64_t to;
        int64_t v;
      } w{s.record[i] + 0x18, next[i]};
      if (guard::callGuarded([](void* p) {
            auto* x = (W*)p;
            *(volatile int64_t*)(uintptr_t)x->to = x->v;
          },
                             &w) != 0)
        return switchOff("the balance write");
    }

  int64_t v[4];
  const bool all = readAll(v);
  // The write has already happened, so a failed read-back doesn't fail the edit. The values are
  // reset because readAll() may have filled some of them, and the first record's stack is reported
  // instead.
  if (!all) v[0] = -1, v[1] = v[2] = v[3] = 0;
  int64_t firstNow = -1;
  readGame(s.record[0] + 0x18, &firstNow, 8);
  int64_t reported = firstNow;
  if (all && account == 0) reported = v[0];
  if (all && account == 1) reported = v[1];
  bool posted = false;
  // Posted for the wallet only, and only with a full set of balances, as the message carries all
  // four.
  if (account == 0 && all) posted = postMessage(v);
  put(after, reported);
  std::string list;
  for (int i = 0; i < s.n; ++i) {
    int64_t now = -1;
    if (!readGame(s.record[i] + 0x18, &now, 8)) now = -1;
    list += (i ? "," : "") + std::to_string(now);
  }
  util::log("wallet: %s %s %lld: %u item(s) [%s], stack %lld -> %lld; game cash %lld bank %lld stash %lld total %lld; "
            "HUD message %s",
            a.word, set ? "set" : "add", (long long)amount, (unsigned)s.n, list.c_str(), (long long)s.stack[0],
            (long long)firstNow, (long long)v[0], (long long)v[1], (long long)v[2], (long long)v[3],
            posted ? "posted" : "not posted");
  // A difference is logged but the result stays 0. The stash is left out because its reported
  // value is the first record's stack, not a getter's.
  if (account != 2 && reported != target)
    util::log("wallet: the game reports %lld, not the %lld that was written", (long long)reported, (long long)target);
  return 0;
}

int addCash(int64_t amount, int64_t* before, int64_t* after, int account) {
  return editBalance(account, false, amount, before, after);
}
int setCash(int64_t amount, int64_t* before, int64_t* after, int account) {
  return editBalance(account, true, amount, before, after);
}

int characterCash(const game::Entity& ped, int64_t* amount) {
  if (const int r = offOrUnbound()) return r;
  if (!canPayCharacter(nullptr)) return 1;
  InventoryRef r;
  if (const int w = characterWallet(ped, &r)) return w;
  int64_t cash = 0;
  if (const int c = readCharacterCash(r, &cash)) return c;
  put(amount, cash);
  return 0;
}

int payCharacter(const game::Entity& ped, int64_t amount, int64_t* before, int64_t* after) {
  if (const int r = offOrUnbound()) return r;
  if (!canPayCharacter(nullptr)) return 1;
  if (amount < 1) return 5;
  InventoryRef r;
  if (const int w = characterWallet(ped, &r)) return w;
  int64_t cash = 0;
  if (const int c = readCharacterCash(r, &cash)) return c;
  put(before, cash);
  // after starts at the present cash, so the exits below report an unchanged balance.
  put(after, cash);
  if (cash >= kWalletCap) return 6;
  // Compares with the room left instead of adding first, so a huge amount can't overflow. With
  // 18,500 in the wallet, a request for 5,000 pays 1,500.
  const int64_t pay = amount < kWalletCap - cash ? amount : kWalletCap - cash;
  Run run;
  const uint64_t ready = run.call(kReadyCheck, {r.id, r.word});
  if (run.faulted) return switchOff("the payment call");
  if (!ready) return 3;
  const uint32_t seq = sequence();
  // The game gets this copy by address; a changed value afterwards is the sign that it took the
  // payment.
  uint32_t copy = seq;
  const uint8_t zero = 0;
  run.call(kPayment, {r.container, ptr(&copy), kCashItem, (uint64_t)pay, kTransactionOwner, ptr(&zero)});
  if (run.faulted) return switchOff("the payment call");
  if (copy == seq) return 9;
  const bool own = game::storyCharacterPed() == ped;
  // Up to 15 waits of 100 ms, so 1.5 seconds for the cash to rise.
  for (int poll = 1; poll <= 15; ++poll) {
    hookapi::scriptWait(100);
    InventoryRef now;
    // The player can change character during a wait. The payment is already taken by then, so the
    // result is 10, not a refusal.
    if (!(game::playerPed() == ped)) return 10;
    if (!inventoryOf(ped, &now)) return switchOff("finding the character's inventory");
    if (now.object != r.object) return 10;
    int64_t got = 0;
    // Only a fault ends the polling; an implausible reading is passed over and tried again.
    if (const int c = readCharacterCash(r, &got); c == 7) return 7;
    if (got > cash && got <= kMostCharacterCash) {
      put(after, got);
      bool posted = false;
      if (own) {
        int64_t v[4];
        posted = readAll(v) && postMessage(v);
      }
      util::log("wallet: paid %lld to %s: %lld -> %lld after %d ms; HUD message %s", (long long)pay,
                own ? "your story character" : "the character you control", (long long)cash, (long long)got,
                poll * 100, posted ? "posted" : "not posted");
      return 0;
    }
  }
  util::log("wallet: paid %lld, but the cash stayed at %lld", (long long)pay, (long long)cash);
  return 10;
}

int payBuckMe(int64_t amount, int64_t* before, int64_t* after) {
  if (amount < 1) return 5;
  InventoryRef r;
  if (const int g = buckMeGate(&r)) return g;
  int64_t bank = 0;
  if (!getter(kBankGetter, &bank)) return switchOff("the balance getter");
  put(before, bank);
  put(after, bank);
  if (bank >= kAccountCap) return 6;
  const int64_t pay = amount < kAccountCap - bank ? amount : kAccountCap - bank;
  int64_t taken = 0;
  const int paid = payInto(r, pay, &taken);
  static const char* const kWords[] = {"taken", "not ready", "refused", "fault", "full"};
  util::log("wallet: BuckMe %lld: paying in %lld, the account takes %lld: %s", (long long)bank, (long long)pay,
            (long long)taken, paid >= 0 && paid <= 4 ? kWords[paid] : "?");
  // Translates payInto()'s own codes into result codes; 3 is a fault and turns the wallet off.
  if (paid == 1) return 3;
  if (paid == 2) return 9;
  if (paid == 4) return 11;
  if (paid == 3) return switchOff("the BuckMe payment");
  // Up to 30 waits of 100 ms, so 3 seconds. Any rise counts as success, not just one of the exact
  // amount.
  for (int poll = 1; poll <= 30; ++poll) {
    hookapi::scriptWait(100);
    int64_t now = 0;
    if (!getter(kBankGetter, &now)) return switchOff("the balance getter");
    if (now > bank) {
      put(after, now);
      util::log("wallet: BuckMe %lld -> %lld after %d ms", (long long)bank, (long long)now, poll * 100);
      return 0;
    }
  }
  util::log("wallet: BuckMe stayed at %lld", (long long)bank);
  return 10;
}

int setBuckMe(int64_t target, int64_t* before, int64_t* after) {
  InventoryRef r;
  if (const int g = buckMeGate(&r)) return g;
  int64_t bank = 0;
  if (!getter(kBankGetter, &bank)) return switchOff("the balance getter");
  put(before, bank);
  put(after, bank);
  // Tested after the balance is stored, so the caller gets the current figure along with the
  // refusal.
  if (target < 1) return 5;
  if (target > kAccountCap) target = kAccountCap;
  if (bank == target) return 0;
  if (target < bank) return 12;
  // From 200 to a target of 500 this pays in 300. before is already stored, hence the null;
  // payBuckMe() goes through the gate and reads the balance again.
  return payBuckMe(target - bank, nullptr, after);
}

}  // namespace wallet
