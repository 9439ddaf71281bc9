// The wallet's binding to build 1.0.2.1, its gates, off switch, result texts
// and inventory lookups.
#include "weapons/wallet.h"

#include <cstring>

#include "builds/gamecode.h"
#include "common/guard/guard.h"
#include "core/format.h"
#include "core/log.h"
#include "core/readable.h"
#include "weapons/ammo.h"
#include "weapons/gameimage.h"
#include "weapons/walletgame.h"

namespace wallet {
namespace {
// Ties the wallet to the game's code and gives the wallet's other sources their guarded calls and
// reads. bind() compares the code rows once and keeps the answer in one shared State, and
// available() adds the off switch on top. canPayCharacter() and then canPayBuckMe() each add a
// further set of rows, also tested once. Game calls go through callAddress(), and a caller that
// sees a fault can use switchOff(), which only resetForTests() undoes.
struct State {
  int bind = 0;  // 0 not yet, 1 bound, -1 failed
  std::string status;
  bool off = false;
  int pay = 0, buckMe = 0;  // 0 not yet tested, 1 usable, -1 not
  uintptr_t base = 0;
};
State g;

// Tests the rows once: the RVA of the first that doesn't match, else 0.
uint32_t firstMismatch(const builds::CodeRow* rows, int n) {
  for (int i = 0; i < n; ++i)
    if (!gameimage::rowMatches(g.base, rows[i])) return rows[i].rva;
  return 0;
}

// Fills the optional reason and gives false, so that a gate can refuse in a single return
// statement.
bool write(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// The guard hands its callback one pointer, so address, arguments and result travel together in
// this block.
struct Call {
  uint64_t fn, a[10], result;
};
void callOne(void* p) {
  auto* c = static_cast<Call*>(p);
  using Fn = uint64_t (*)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                          uint64_t);
  // All ten arguments are passed whatever the routine takes. In the Windows x64 convention the
  // caller cleans the stack, so a routine with fewer parameters ignores the rest. Floating-point
  // parameters can't be passed this way, as they travel in other registers.
  c->result = ((Fn)(uintptr_t)c->fn)(c->a[0], c->a[1], c->a[2], c->a[3], c->a[4], c->a[5], c->a[6], c->a[7], c->a[8],
                                     c->a[9]);
}
// One guarded call into game code; false when it faulted.
bool callGame(uint32_t rva, uint64_t arg, uint64_t* result) { return callAddress(g.base + rva, {arg}, result); }
bool read(uint64_t address, void* out, size_t n) {
  // The first test refuses null and small offsets from null, such as 0 + 0x198. The copy is
  // guarded as well because the page can change after the readability test.
  return address >= 0x10000 && carry::isReadable((const void*)(uintptr_t)address, n) &&
         ammo::guardedCopy((const void*)(uintptr_t)address, out, n);
}
}  // namespace

bool callAddress(uint64_t address, std::initializer_list<uint64_t> args, uint64_t* result) {
  Call c{address, {}, 0};
  int i = 0;
  // Arguments beyond the tenth are dropped, and those not given stay 0.
  for (uint64_t a : args)
    if (i < 10) c.a[i++] = a;
  if (result) *result = 0;
  if (guard::callGuarded(callOne, &c) != 0) return false;
  if (result) *result = c.result;
  return true;
}

uintptr_t gameBase() { return g.base; }
bool readGame(uint64_t address, void* out, size_t n) { return read(address, out, n); }
uint32_t sequence() {
  uint32_t v = 0;
  return read(g.base + builds::kSequence, &v, 4) ? v : 0;
}

uint64_t Run::callAt(uint64_t address, std::initializer_list<uint64_t> args) {
  uint64_t r = 0;
  if (faulted) return 0;
  // Nothing clears the flag, so a call that must still run after a fault needs a fresh Run.
  if (!callAddress(address, args, &r)) faulted = true;
  return r;
}
uint64_t Run::call(uint32_t rva, std::initializer_list<uint64_t> args) { return callAt(g.base + rva, args); }

bool bind() {
  if (g.bind != 0) return g.bind == 1;
  // The failure is stored before the tests, so each early return below leaves it as the final
  // answer.
  g.bind = -1;
  // The rows are compared relative to this base, so it is set first. It stays set when binding
  // fails, so a base alone doesn't prove a binding.
  g.base = gameimage::base();
  if (!gameimage::known(&g.status)) return false;
  if (const uint32_t rva = firstMismatch(builds::kWalletRows, 12)) {
    g.status = util::format("the game's code at %08X isn't the expected one", (unsigned)rva);
    util::log("wallet: locked: the bytes at RVA %08X don't match", (unsigned)rva);
    return false;
  }
  g.bind = 1;
  util::log("wallet: bound (image %llX)", (unsigned long long)g.base);
  return true;
}

bool available(std::string* why) {
  // The off switch comes first, so its text wins over any binding status.
  if (g.off) return write(why, "switched off after a fault");
  if (!bind()) return write(why, g.status);
  return true;
}

bool canPayCharacter(std::string* why) {
  if (!available(why)) return false;
  if (g.pay == 0) {
    // Usable until a row differs; either way the rows aren't compared again.
    g.pay = 1;
    if (const uint32_t rva = firstMismatch(builds::kPayRows, 3)) {
      g.pay = -1;
      util::log("wallet: paying a character is off: the bytes at RVA %08X don't match", (unsigned)rva);
    }
  }
  if (g.pay < 0) return write(why, "the game's payment code isn't the expected one");
  return true;
}

bool canPayBuckMe(std::string* why) {
  if (!canPayCharacter(why)) return false;
  if (g.buckMe == 0) {
    g.buckMe = 1;
    if (const uint32_t rva = firstMismatch(builds::kBuckMeRows, 7)) {
      g.buckMe = -1;
      util::log("wallet: paying into BuckMe is off: the bytes at RVA %08X don't match", (unsigned)rva);
    }
  }
  if (g.buckMe < 0) return write(why, "the game's payment code isn't the expected one");
  return true;
}

std::string resultText(int code) {
  static const char* const kTexts[] = {
      "ok",
      "not available on this game build",
      "no player character right now",
      "the inventory isn't ready yet",
      "no cash item in your wallet (it's empty at $0): use Add Cash first, it works from $0",
      "that amount can't be applied (it has to leave at least $1)",
      "already full (the wallet holds at most $20,000)",
      "the game code faulted; cash editing is off until you restart",
      "this character has no wallet of its own",
      "the game didn't take the payment",
      "the game took the payment, but the balance didn't go up in time",
      "the account is full for now (the game's limit for it grows with the story)",
      "BuckMe only goes up from here: the game takes money out of it when you spend or transfer it",
  };
  // The code is the index into the table, so the order of the texts is fixed and the bound 12 has
  // to follow the last entry. A code such as -1 gives "?".
  return code >= 0 && code <= 12 ? kTexts[code] : "?";
}

int switchOff(const char* place) {
  g.off = true;
  util::log("wallet: %s faulted; cash editing is off for this session", place);
  return 7;
}

bool inventoryOf(const game::Entity& ped, InventoryRef* out) {
  *out = InventoryRef{};
  // The ped lookup is one of the pay-character rows.
  if (!canPayCharacter(nullptr)) return true;
  game::Entity copy = ped;
  uint64_t object = 0, inventory = 0;
  if (!callGame(builds::kPedObjectLookup, (uint64_t)(uintptr_t)&copy, &object)) return false;
  uint32_t id = 0;
  // A missing object or id counts as no inventory and gives true; false is kept for a faulted
  // call.
  if (!object || !read(object + builds::kInventoryIdField, &id, 4) || !id) return true;
  if (!callGame(builds::kInventoryById, id, &inventory)) return false;
  if (!inventory) return true;
  InventoryRef r;
  r.object = inventory;
  // The fields go into a local first, so out stays empty when one of them can't be read.
  if (!read(inventory + builds::kInventoryWord, &r.word, 8) ||
      !read(inventory + builds::kWalletContainer, &r.container, 8) ||
      !read(inventory + builds::kInventoryIdOfInventory, &r.id, 4))
    return true;
  *out = r;
  return true;
}

bool playerInventory(uint64_t* object) {
  *object = 0;
  if (!available(nullptr)) return false;
  uint64_t info = 0;
  uint32_t id = 0;
  // The id comes from the game's player info, not from a ped lookup, so available() is enough here
  // and the payment rows aren't needed.
  if (!read(g.base + builds::kPlayerInfo, &info, 8) || !info || !read(info + builds::kInventoryIdField, &id, 4) || !id)
    return false;
  uint64_t inventory = 0;
  if (!callGame(builds::kInventoryById, id, &inventory) || !inventory) return false;
  *object = inventory;
  return true;
}

void resetForTests() { g = State{}; }

}  // namespace wallet
