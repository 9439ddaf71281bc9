// The wanted, cash and BuckMe locks, the wallet's cash item and the armour
// vest.
#include <cstring>

#include "core/jobs.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "player/calls.h"
#include "player/ids.h"
#include "player/player.h"
#include "player/playerstate.h"
#include "player/walletcalls.h"
#include "ui/menu.h"
#include "wardrobe/wardrobe.h"
#include "weapons/wallet.h"

namespace player {

namespace {
Locks g_locks;
const WardrobeCalls* g_wardrobe = nullptr;

// The wardrobe, or the test's stand-ins.
bool isStoryCharacter(const game::Entity& ped) {
  return g_wardrobe ? g_wardrobe->isStoryCharacter(ped) : wardrobe::isStoryCharacter(ped);
}
void toggleStoryItem(uint32_t item) { g_wardrobe ? g_wardrobe->toggleStoryItem(item) : wardrobe::toggleStoryItem(item); }
void dressPed(const game::Entity& ped, uint32_t item) {
  g_wardrobe ? g_wardrobe->dressPed(ped, item) : wardrobe::dressPed(ped, item);
}

// Holds the cash at the locked amount in two ways. A wallet that still has cash is set straight
// back, up or down: locked on 500, both 320 and 700 become 500. An empty wallet (0) or a failed
// read (-1) goes to a background job that pays the whole amount in, one job at a time through
// cashBusy.
void cashPass() {
  Locks& l = g_locks;
  if (!l.cash || l.cashAmount < 1 || game::isAway() || !isWalletOf(l.cashOwner)) return;
  // A payment under way would be undone here; its job moves the lock instead.
  if (l.cashChanges > 0) return;
  const int64_t cur = walletCash();
  if (cur >= 1 && cur != l.cashAmount) {
    util::log("player: cash %lld while locked: back to %lld", (long long)cur, (long long)l.cashAmount);
    walletcalls::setCash(l.cashAmount, nullptr, nullptr, 0);
    return;
  }
  if (cur >= 1 || l.cashBusy || !walletcalls::canPayCharacter(nullptr)) return;
  // Set before the job is queued because the job's last step clears it; a refused job never runs,
  // so the flag is cleared below instead.
  l.cashBusy = true;
  const game::Entity ped = game::playerPed();
  const int64_t amount = l.cashAmount;
  const bool queued = jobs::enqueue("Refilling locked cash", [ped, amount] {
    int64_t before = 0, after = 0;
    const int code = walletcalls::payCharacter(ped, amount, &before, &after);
    util::log("player: locked cash was empty: paid %lld back in (%s)", (long long)amount,
              wallet::resultText(code).c_str());
    g_locks.cashBusy = false;
  });
  if (!queued) l.cashBusy = false;
}

// Reads the balance again, since it may have changed after the pass that queued this, and pays in
// only the difference: locked on 500 with 380 left, it pays 120.
void buckMeJob(double queuedAt) {
  Locks& l = g_locks;
  int64_t b[4] = {};
  const int64_t bal = walletcalls::balances(b) == 0 ? b[1] : -1;
  // A switch since the job was queued: the account is another character's.
  if (l.buckMe && bal >= 0 && bal < l.buckMeAmount && isWalletOf(l.buckMeOwner)) {
    int64_t reached = bal;
    const int code = walletcalls::payBuckMe(l.buckMeAmount - bal, nullptr, &reached);
    util::log("player: BuckMe %lld while locked on %lld: now %lld (%s)", (long long)bal, (long long)l.buckMeAmount,
              (long long)reached, wallet::resultText(code).c_str());
    // Code 11 takes what was reached as the new lock and also waits; the other failures keep the
    // locked amount and only wait. The 10 s count from when the job was queued, not from when it
    // ended.
    if (code == 11) {
      l.buckMeAmount = reached;
      l.buckMeRetry = queuedAt + 10.0;
    } else if (code == 0) {
      // A payment that succeeded but fell short lowers the lock to what was reached, or later
      // passes would keep paying for the rest.
      if (reached < l.buckMeAmount) l.buckMeAmount = reached;
    } else {
      l.buckMeRetry = queuedAt + 10.0;
    }
  }
  l.buckMeBusy = false;
}

void buckMePass(double now) {
  Locks& l = g_locks;
  if (!l.buckMe || l.buckMeAmount < 0 || l.buckMeBusy || l.buckMePayBusy || now < l.buckMeRetry) return;
  if (game::isAway() || !isWalletOf(l.buckMeOwner) || !walletcalls::canPayBuckMe(nullptr)) return;
  const int64_t bal = buckMeBalance();
  // Unlike cash, BuckMe is only topped up: a balance above the lock stays, and an unreadable one
  // (-1) is left for a later pass.
  if (bal < 0 || bal >= l.buckMeAmount) return;
  l.buckMeBusy = jobs::enqueue("Refilling locked BuckMe", [now] { buckMeJob(now); });
}
}  // namespace

Locks& locks() { return g_locks; }

LockOwner walletOwner() {
  const game::Entity ped = game::storyCharacterPed();
  return {game::pedCharacterId(ped), ped};
}

// Tells whether the wallet in use is the one the lock was taken on. It may write to owner, so
// callers pass the lock's own record.
bool isWalletOf(LockOwner& owner) {
  const LockOwner now = walletOwner();
  if (now.ped.zero()) return false;
  // A lock switched on without its capture (a value restored quietly) is the
  // character's it first meets.
  if (!owner.character && owner.ped.zero()) owner = now;
  // Character ids decide as soon as either side has one, so an id against no id is a mismatch; the
  // ped handles count only when both ids are 0.
  if (owner.character || now.character) return owner.character == now.character;
  return !owner.ped.zero() && owner.ped == now.ped;
}

void wantedLockPass(const game::Entity& ped, double now) {
  Locks& l = g_locks;
  // With Never Wanted on the lock stands aside, or the two would set the level against each other.
  if (!l.wanted || options().neverWanted || now < l.nextWantedCheck) return;
  l.nextWantedCheck = now + 1.0;
  const int32_t cur = pcall::integer(pid::kGetWanted, ped);
  if (cur == l.wantedLevel) return;
  util::log("player: wanted level %d while locked: back to %d", (int)cur, (int)l.wantedLevel);
  setWantedLevel(l.wantedLevel);
}

void moneyLockPass(double now) {
  Locks& l = g_locks;
  // Both rows are experimental: with Experimental Options off neither holds.
  if ((!l.cash && !l.buckMe) || !ui::experimentalOptions || now < l.nextMoneyCheck) return;
  l.nextMoneyCheck = now + 2.0;
  if (!walletcalls::available(nullptr)) return;
  cashPass();
  buckMePass(now);
}

void lockWantedChanged() {
  Locks& l = g_locks;
  if (!l.wanted) return;
  l.wantedLevel = pcall::integer(pid::kGetWanted, game::playerPed());
  util::notify("Wanted level locked on %d", (int)l.wantedLevel);
}

void lockCashChanged() {
  Locks& l = g_locks;
  if (!l.cash) return;
  uint8_t guid[16];
  int64_t amount = 0;
  const bool read = readWalletCash(guid, &amount);
  l.cashAmount = read ? amount : -1;
  l.cashOwner = walletOwner();
  if (read && amount >= 1) {
    util::notify("Cash locked on %s", moneyText(amount).c_str());
    return;
  }
  l.cash = false;
  util::notify("Cash can't be locked now (it can't be read, or it's empty: Add Cash first)");
}

void lockBuckMeChanged() {
  Locks& l = g_locks;
  if (!l.buckMe) return;
  int64_t b[4] = {};
  if (walletcalls::balances(b) != 0) {
    l.buckMeAmount = -1;
    l.buckMe = false;
    util::notify("BuckMe can't be locked now (it can't be read)");
    return;
  }
  l.buckMeAmount = b[1];
  l.buckMeOwner = walletOwner();
  if (b[1] >= 0) {
    util::notify("BuckMe locked on %s", moneyText(b[1]).c_str());
    return;
  }
  l.buckMe = false;
  util::notify("BuckMe can't be locked now (it can't be read)");
}

// Goes from the inventory to the cash item's guid to the item itself, and each step needs the one
// before. The outputs are written only when all three succeed, so on false they still hold what
// the caller put there.
bool readWalletCash(uint8_t guidOut[16], int64_t* amountOut) {
  const game::Entity ped = game::storyCharacterPed();
  const int32_t inventory = pcall::integer(pid::kInventoryId, ped);
  if (inventory == -1) return false;
  alignas(16) uint8_t parent[64] = {}, guid[64] = {}, item[128] = {};
  if (!pcall::yes(pid::kGuidFromItem, inventory, (const void*)parent, uint32_t(0x7C407083), uint32_t(0xF8248DC6),
                  (const void*)guid))
    return false;
  if (!pcall::yes(pid::kInventoryItem, inventory, (const void*)guid, (const void*)item, int32_t(0))) return false;
  memcpy(guidOut, guid, 16);
  int32_t amount;
  // The amount is the 4 bytes at offset 48 of the item, widened to 64 bits for the caller.
  memcpy(&amount, item + 48, 4);
  *amountOut = amount;
  return true;
}

int64_t walletCash() {
  uint8_t guid[16];
  int64_t amount = 0;
  return readWalletCash(guid, &amount) ? amount : -1;
}

int64_t buckMeBalance() {
  int64_t b[4] = {};
  return walletcalls::balances(b) == 0 ? b[1] : -1;
}

void startArmourVest() {
  Vest& v = state().vest;
  v.stage = 1;
  v.ped = game::playerPed();
  v.deadline = -1;  // the first check starts the 0.75 s
  v.nextCheck = 0;
}

int vestStage() { return state().vest.stage; }

void useWardrobeForTests(const WardrobeCalls* calls) { g_wardrobe = calls; }

// Moves the vest through its stages: 1 waits for armour from the profile, 2 waits for it from the
// vest, 0 is finished. Armour showing up in either stage fills the vitals and ends the wait; a
// changed or vanished ped ends it too, without a message. First run at 100.0, stage 1 lasts until
// 100.75; a pass at 100.8 puts the vest on and allows until 115.8.
void vestPass(const game::Entity& ped, double now) {
  Vest& v = state().vest;
  if (ped != v.ped || !game::entityExists(ped)) {
    v.stage = 0;
    return;
  }
  if (v.deadline < 0) v.deadline = now + 0.75;
  if (pcall::real(pid::kVitalMax, ped, int32_t(1)) > 0) {
    giveArmourItem(ped);
    fillVitals(ped);
    logVitals(v.stage == 1 ? "the profile gave armour" : "the vest gave armour", ped);
    util::notify("Armour on: %.0f / %.0f", pcall::real(pid::kVital, ped, int32_t(1)),
                pcall::real(pid::kVitalMax, ped, int32_t(1)));
    v.stage = 0;
    return;
  }
  if (now <= v.deadline) return;
  if (v.stage == 1) {
    logVitals("after the profile", ped);
    const uint32_t item = pcall::yes(pid::kIsMale, ped) ? 0x63EEBFA8u : 0xAA9DECEFu;
    // The story character's put-on job leaves a vest already worn on.
    if (isStoryCharacter(ped))
      toggleStoryItem(item);
    else
      dressPed(ped, item);
    v.stage = 2;
    v.deadline = now + 15.0;
    return;
  }
  v.stage = 0;
  logVitals("no armour after the vest", ped);
  util::notify("No armour: the vest didn't give any within 15 s (Torvalen.log has the vitals: please send it)");
}

}  // namespace player
