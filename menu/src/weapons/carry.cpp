/*
 * Finds a weapon's carry slot by calling the game's own definition lookup and following two
 * pointers from the result. slotOf binds on first use, then runs the lookup under the guard; one
 * fault turns the reader off until the state is reset. The bind result and that off switch both
 * live in g, and available turns them into text.
 */
#include "weapons/carry.h"

#include "builds/gamecode.h"
#include "common/guard/guard.h"
#include "core/format.h"
#include "core/log.h"
#include "weapons/gameimage.h"

namespace carry {
namespace {
struct State {
  int bind = 0;  // 0 not yet, 1 bound, -1 failed
  std::string status;
  bool off = false;
  uintptr_t base = 0;
};
State g;

struct Lookup {
  uintptr_t fn;
  uint32_t hash;
  uint32_t slot;
  bool found;
};
// The lookup and the chain inside one guard: a bad pointer on the way is a
// fault like one inside the game's code.
void lookUp(void* p) {
  auto* a = static_cast<Lookup*>(p);
  const uintptr_t def = ((uintptr_t(*)(uint32_t))a->fn)(a->hash);
  if (!def) return;
  const uintptr_t record = *(const volatile uintptr_t*)(def + builds::kDefinitionRecord);
  if (!record) return;
  const uintptr_t inner = *(const volatile uintptr_t*)(record + builds::kRecordInner);
  if (!inner) return;
  a->slot = *(const volatile uint32_t*)(inner + builds::kInnerCarrySlot);
  a->found = true;
}
}  // namespace

bool bind() {
  if (g.bind != 0) return g.bind == 1;
  // Set to failed before the checks, so either early return below leaves a lasting -1 and later
  // calls don't compare the rows again.
  g.bind = -1;
  g.base = gameimage::base();
  if (!gameimage::known(&g.status)) return false;
  for (const builds::CodeRow& r : builds::kCarryRows) {
    if (!gameimage::rowMatches(g.base, r)) {
      g.status = util::format("the game's code at %08X isn't the expected one", (unsigned)r.rva);
      util::log("carry: locked: the bytes at RVA %08X don't match", (unsigned)r.rva);
      return false;
    }
  }
  g.bind = 1;
  return true;
}

bool available(std::string* why) {
  if (g.off) {
    if (why) *why = "turned off after a fault";
    return false;
  }
  const bool ok = bind();
  if (why) *why = ok ? "" : g.status;
  return ok;
}

int slotOf(uint32_t weaponHash) {
  if (g.off || !bind() || !weaponHash) return -1;
  Lookup a{g.base + builds::kWeaponDefinition, weaponHash, 0, false};
  if (guard::callGuarded(lookUp, &a) != 0) {
    g.off = true;
    util::log("carry: %s faulted; carry limits are left alone for this session", "the weapon definition lookup");
    return -1;
  }
  // A slot of 16 is returned as 16; a slot of 17, or a chain that ended at a null pointer, gives
  // -1.
  return a.found && a.slot < 17 ? (int)a.slot : -1;
}

void resetForTests() { g = State{}; }
}  // namespace carry
