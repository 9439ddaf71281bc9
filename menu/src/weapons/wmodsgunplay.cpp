// Gunplay values of build 1.0.2.1: No Spread, No Recoil and the spread and
// bloom shares written into the game's weapon data, with the game's own
// values kept so that they go back at the defaults and at unload.
#include <array>
#include <map>

#include "builds/gamecode.h"
#include "common/guard/guard.h"
#include "core/format.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "ui/menu.h"
#include "weapons/ammo.h"
#include "weapons/gameimage.h"
#include "weapons/wmods.h"

namespace wmods {

bool noSpread = false, noRecoil = false;
// Percentages of the game's own value, so 100 leaves it unchanged. The menu rows write these
// directly and tickGunplay reads them.
int32_t spreadPercent = 100, bloomFiringPercent = 100, bloomShotPercent = 100, bloomRecoveryPercent = 100;

namespace {
struct State {
  int bind = 0;  // 0 not yet, 1 bound, -1 failed
  std::string status;
  bool off = false;  // a game routine faulted
  bool noPedLogged = false;
  uintptr_t base = 0;
  double next = 0.0;
};
State g;
// The game's own four values for each changed block, keyed by its address. An entry must exist
// before its block is written and stay until the values are put back, as it is the only record of
// them.
std::map<uintptr_t, std::array<float, 4>> g_spread;
// The same for recoil, keyed by the record's address.
std::map<uintptr_t, std::array<uint8_t, builds::kRecoilValueSize>> g_recoil;

// One unsigned comparison checks both ends. An address under 0x10000 wraps round to a huge number
// and fails; the range let through is 0x10000 to 0x7FFFFFFFFFFF.
bool plausible(uintptr_t p) { return p - 0x10000 <= 0x7FFFFFFEFFFFull; }
// True only if the read worked and the value looks like an address too. A rejected value may still
// be left in out, so go by the return value.
bool readPointer(uintptr_t at, uintptr_t* out) {
  *out = 0;
  return plausible(at) && ammo::guardedCopy((const void*)at, out, 8) && plausible(*out);
}
template <typename T>
bool readValue(uintptr_t at, T* out) {
  return plausible(at) && ammo::guardedCopy((const void*)at, out, sizeof(T));
}

bool bind() {
  if (g.bind != 0) return g.bind == 1;
  // Marked failed before the checks, so that each early return leaves a lasting answer and later
  // ticks don't repeat the checks or the log line.
  g.bind = -1;
  g.base = gameimage::base();
  if (!gameimage::known(&g.status)) return false;
  // The weapon info lookup is the carry reader's definition lookup: its bytes
  // are that table's row. The two routines that reach the weapon object come
  // with no bytes to check.
  for (const builds::CodeRow& r : builds::kCarryRows) {
    if (r.rva != builds::kWeaponDefinition) continue;
    if (!gameimage::rowMatches(g.base, r)) {
      g.status = util::format("the game's code at %08X isn't the expected one", (unsigned)r.rva);
      util::log("wmods: gunplay locked: the bytes at RVA %08X don't match", (unsigned)r.rva);
      return false;
    }
  }
  g.bind = 1;
  return true;
}

// Carries the function, its arguments and its result through the single void pointer that the
// guard passes on.
struct Call {
  uintptr_t fn;
  uint64_t a, b;
  uintptr_t result;
};
void callOneArg(void* p) {
  auto* c = static_cast<Call*>(p);
  // The argument is cut to 32 bits here, as this routine takes a hash or a field value;
  // callTwoArgs passes both in full.
  c->result = ((uintptr_t(*)(uint32_t))c->fn)((uint32_t)c->a);
}
void callTwoArgs(void* p) {
  auto* c = static_cast<Call*>(p);
  c->result = ((uintptr_t(*)(uint64_t, uint64_t))c->fn)(c->a, c->b);
}

// Emptying the map matters as much as the writes: the next applySpread then reads the game's
// values afresh.
void putBackSpread() {
  for (const auto& [block, values] : g_spread)
    for (int i = 0; i < 4; ++i) ammo::guardedCopy(&values[i], (void*)(block + builds::kSpreadOffsets[i]), 4);
  g_spread.clear();
}

void putBackRecoil() {
  for (const auto& [record, bytes] : g_recoil)
    ammo::guardedCopy(bytes.data(), (void*)(record + builds::kRecoilValues), bytes.size());
  g_recoil.clear();
}

// A game routine behind the guard; a fault turns the game work off for the
// session and puts back what was changed.
bool callGame(const char* what, void (*fn)(void*), Call& c) {
  if (guard::callGuarded(fn, &c) == 0) return true;
  // Stays set until resetGunplayForTests makes a new State, so tickGunplay does no more game work
  // after a fault.
  g.off = true;
  util::log("wmods: the game's %s faulted: gunplay is off for this session", what);
  putBackSpread();
  putBackRecoil();
  return false;
}

void applySpread(uint32_t weapon) {
  Call info{g.base + builds::kWeaponDefinition, weapon, 0, 0};
  if (!callGame("weapon info lookup", callOneArg, info)) return;
  uintptr_t owner, block;
  if (!plausible(info.result) || !readPointer(info.result + builds::kInfoSpreadOwner, &owner) ||
      !readPointer(owner + builds::kSpreadBlock, &block))
    return;
  auto at = g_spread.find(block);
  if (at == g_spread.end()) {
    // All four values are read before the block is first written. If one read fails, nothing is
    // kept and nothing is changed.
    std::array<float, 4> game{};
    for (int i = 0; i < 4; ++i)
      if (!readValue(block + builds::kSpreadOffsets[i], &game[i])) return;
    at = g_spread.emplace(block, game).first;
  }
  const std::array<float, 4>& o = at->second;
  const float s = noSpread ? 0.0f : spreadPercent / 100.0f, b = noSpread ? 0.0f : bloomFiringPercent / 100.0f;
  // Worked out from the kept values and never from what the block holds now, so repeating it
  // doesn't add up: at 50% a value of 4 becomes 2 on each pass, not 1 on the second. No Spread
  // zeroes the first two values; recovery and bloom per shot keep their own percentages.
  const float values[4] = {s * o[0], b * o[1], bloomRecoveryPercent / 100.0f * o[2], bloomShotPercent / 100.0f * o[3]};
  for (int i = 0; i < 4; ++i) ammo::guardedCopy(&values[i], (void*)(block + builds::kSpreadOffsets[i]), 4);
}

void zeroRecordsOf(uintptr_t v) {
  uintptr_t list;
  uint16_t entries = 0;
  if (!readPointer(v + builds::kRecoilList, &list) || !readValue(v + builds::kRecoilListCount, &entries)) return;
  static const uint8_t kZero[builds::kRecoilValueSize] = {};
  // The count comes from game memory, so a fixed limit keeps a wrong one from making the walk very
  // long. The inner loop does the same.
  for (uint32_t e = 0; e < entries && e < builds::kMaxRecoilEntries; ++e) {
    const uintptr_t entry = list + (uintptr_t)e * builds::kRecoilEntrySize;
    uintptr_t array;
    uint16_t count = 0;
    if (!readPointer(entry + builds::kRecoilEntryArray, &array) || !readValue(entry + builds::kRecoilEntryCount, &count))
      continue;
    for (uint32_t i = 0; i < count && i < builds::kMaxRecoilEntries; ++i) {
      uintptr_t record;
      uint64_t kind = 0;
      // A record already kept is skipped. Reading it again would store the zeros written here as
      // if they were the game's values.
      if (!readPointer(array + 8 * (uintptr_t)i, &record) || g_recoil.count(record)) continue;
      // The first eight bytes tell the kind of record. Others are left alone, since the bytes at
      // this offset may mean something else in them.
      if (!readValue(record, &kind) || kind != g.base + builds::kRecoilKind) continue;
      std::array<uint8_t, builds::kRecoilValueSize> bytes{};
      if (!ammo::guardedCopy((const void*)(record + builds::kRecoilValues), bytes.data(), bytes.size())) continue;
      // Kept before the write: one that faults half-way is still put back.
      g_recoil.emplace(record, bytes);
      ammo::guardedCopy(kZero, (void*)(record + builds::kRecoilValues), sizeof kZero);
    }
  }
}

void zeroRecoil(const game::Entity& ped) {
  const uintptr_t gamePed = (uintptr_t)metaped::gamePed(ped);
  if (!gamePed) {
    if (!g.noPedLogged) util::log("wmods: No Recoil can't reach the player's game ped");
    g.noPedLogged = true;
    return;
  }
  uint32_t field = 0;
  // The field is passed to the game's routine only if its masked bits show the expected kind.
  if (!readValue(gamePed + builds::kPedWeaponField, &field) ||
      (field & builds::kWeaponFieldMask) != builds::kWeaponFieldKind)
    return;
  Call holder{g.base + builds::kWeaponHolder, field, 0, 0};
  if (!callGame("weapon holder lookup", callOneArg, holder) || holder.result < 0x10000) return;
  Call object{g.base + builds::kWeaponObjectOf, holder.result + builds::kHolderObjectOffset, 0, 0};
  // A fault here or in the lookup above has already put everything back through callGame, so
  // returning is enough.
  if (!callGame("weapon object lookup", callTwoArgs, object)) return;
  uintptr_t owners;
  uint32_t count = 0;
  if (!plausible(object.result) || !readPointer(object.result + builds::kRecoilOwners, &owners) ||
      !readValue(owners + builds::kOwnerCount, &count))
    return;
  for (uint32_t i = 0; i < count && i < builds::kMaxOwners; ++i) {
    uintptr_t at, v;
    // Two pointers are followed for each owner: the list slot gives at, and at gives v. An owner
    // that can't be read is passed over and the rest still get their turn.
    if (readPointer(owners + builds::kOwnerList + 8 * (uintptr_t)i, &at) && readPointer(at, &v)) zeroRecordsOf(v);
  }
}
}  // namespace

// No Recoil is left out, as tickGunplay handles it on its own.
bool spreadActive() {
  return noSpread || spreadPercent != 100 || bloomFiringPercent != 100 || bloomShotPercent != 100 ||
         bloomRecoveryPercent != 100;
}

ui::Menu& addGunplayRows(ui::Menu& page) {
  page.addToggle("No Spread", &noSpread,
                 "Bullets go exactly where the crosshair points, and it stays tight while you fire. Off restores the "
                 "game's values. By Orlenwick (PR #242).",
                 nullptr)
      .since("0.13.0");
  page.addToggle("No Recoil", &noRecoil,
                 "Your aim doesn't climb as you fire. It changes that weapon type's recoil, so others using it have "
                 "none too. By Orlenwick (PR #242).",
                 nullptr)
      .since("0.13.0");
  page.addInt("Spread", &spreadPercent, 0, 300, 5, "%d%%",
              "How wide your shots scatter, as a share of the game's value (100%). No Spread overrides this.", nullptr)
      .since("0.13.0");
  page.addInt("Bloom While Firing", &bloomFiringPercent, 0, 300, 5, "%d%%",
              "How far the crosshair opens up while you keep firing (100% is the game's). No Spread overrides this.",
              nullptr)
      .since("0.13.0");
  page.addInt("Bloom per Shot", &bloomShotPercent, 0, 300, 5, "%d%%",
              "How much each shot opens the circle (100% is the game's).", nullptr)
      .since("0.13.0");
  page.addInt("Bloom Recovery", &bloomRecoveryPercent, 0, 500, 10, "%d%%",
              "How fast the circle closes again once you stop (100% is the game's; higher is faster).", nullptr)
      .since("0.13.0");
  page.addAction("Reset Gunplay", "Spread, bloom and recovery back to the game's values (100%).", [] {
    // The two toggles stay as they are. Nothing is written to the game here; the next tickGunplay
    // sees the defaults and puts the values back, unless No Spread is on.
    spreadPercent = bloomFiringPercent = bloomShotPercent = bloomRecoveryPercent = 100;
    util::notify("Gunplay back to the game's values");
  });
  return page;
}

void tickGunplay(double now) {
  const bool spread = spreadActive();
  // Putting back comes before the time check, so switching off takes effect on the next tick
  // without waiting for the interval.
  if (!spread && !g_spread.empty()) putBackSpread();
  if (!noRecoil && !g_recoil.empty()) putBackRecoil();
  if (!spread && !noRecoil) return;
  if (now < g.next) return;
  // The work is repeated every 0.25 of the caller's clock while a setting is on, which also
  // reaches a weapon drawn since the last pass.
  g.next = now + 0.25;
  if (g.off || !bind()) return;
  const game::Entity ped = game::playerPed();
  if (!game::entityExists(ped)) return;
  const uint32_t weapon = weaponInHand();
  if (!weapon || weapon == kUnarmed) return;
  if (spread) applySpread(weapon);
  // Tested again because applySpread may have faulted a moment ago in this same tick.
  if (noRecoil && !g.off) zeroRecoil(ped);
}

// Puts the game's values back but leaves the settings, so a later tickGunplay would apply them
// again.
void shutdown() {
  putBackSpread();
  putBackRecoil();
}

// The settings are reset along with the values, or the next tick would write the changes back in.
void turnOffGunplay() {
  noSpread = noRecoil = false;
  spreadPercent = bloomFiringPercent = bloomShotPercent = bloomRecoveryPercent = 100;
  putBackSpread();
  putBackRecoil();
}

size_t recordedSpreadBlocks() { return g_spread.size(); }
size_t recordedRecoilRecords() { return g_recoil.size(); }

// Forgets the kept values without writing them back, so it must not be used while real game memory
// is changed.
void resetGunplayForTests() {
  noSpread = noRecoil = false;
  spreadPercent = bloomFiringPercent = bloomShotPercent = bloomRecoveryPercent = 100;
  g_spread.clear();
  g_recoil.clear();
  g = State{};
}

}  // namespace wmods
