// Plugin code hooks on game (or any module's) code, behind a byte check.
#include "hooks.h"

#include <cstring>
#include <mutex>
#include <vector>

#include <MinHook.h>
#include "codewrite.h"
#include "core.h"
#include "plugmem.h"
#include "torvalen.h"

namespace hooks {
namespace {
struct PluginHook {
  int32_t id;
  HMODULE module;
  void* target;
  // Its removal was refused: the detour is still on. Kept until a later try
  // holds or another hook takes the target over; tried in pass `tried` last.
  bool removing = false;
  unsigned tried = 0;
};
// One per target ever hooked, kept for the life of the process: the MinHook
// hook goes to a pad of ours that jumps to the current detour, so the
// trampoline stays valid for a thread still inside an old detour, and the
// target can be hooked again (the pad retargeted) after its hook was removed.
struct Kept {
  void* target;
  uint8_t* pad;
  void* trampoline;
};

std::mutex listMutex;
std::vector<PluginHook> list;
std::vector<Kept> kept;
std::vector<HMODULE> hookedModules;
int32_t nextId = 1;
constexpr unsigned kMaxExpected = 64;
constexpr size_t kPadSize = 16, kPadBlock = 0x10000;
uint8_t* padBlock = nullptr;
size_t padFill = kPadBlock;

// Under listMutex. jmp [rip+2]; two int3; the detour's address.
uint8_t* newPad() {
  if (padFill + kPadSize > kPadBlock) {
    uint8_t* b = (uint8_t*)VirtualAlloc(nullptr, kPadBlock, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    if (!b) return nullptr;
    padBlock = b;
    padFill = 0;
  }
  uint8_t* pad = padBlock + padFill;
  static const uint8_t code[8] = {0xFF, 0x25, 0x02, 0x00, 0x00, 0x00, 0xCC, 0xCC};
  memcpy(pad, code, sizeof code);
  return pad;
}
void* padDetour(uint8_t* pad) { return __atomic_load_n((void**)(pad + 8), __ATOMIC_ACQUIRE); }
void aimPad(uint8_t* pad, void* detour) {
  __atomic_store_n((void**)(pad + 8), detour, __ATOMIC_RELEASE);
  FlushInstructionCache(GetCurrentProcess(), pad, kPadSize);
}

// Under listMutex. Only disables: the MinHook hook and its trampoline stay.
// 1: off, the record goes. 0: a disable refused at every try leaves the hook
// on, its pad live: the record stays, marked, for a later try (its module is
// not freed meanwhile: holdsModule); any other failure
// leaves it off, and the record goes.
int removeLocked(PluginHook& h, bool* keep) {
  h.tried = codewrite::passSerial();
  const MH_STATUS st = codewrite::retried(codewrite::disable, h.target, codewrite::kRetryMs);
  *keep = st != MH_OK && st != MH_ERROR_DISABLED;
  if (*keep && !h.removing)
    core::log("hooks: the hook on %p could not be removed: it stays on and is tried again at the next reload",
              h.target);
  else if (!*keep && h.removing)
    core::log("hooks: the hook on %p is off now (its removal was refused before)", h.target);
  else if (st == MH_ERROR_DISABLED)
    core::log("hooks: the hook on %p could not be removed", h.target);
  h.removing = *keep;
  return st == MH_OK ? 1 : 0;
}

// Under listMutex: tries to remove the records `which` picks, once each in a
// pass; drops those that are off.
template <class Pick>
void removeWhere(Pick which) {
  const unsigned pass = codewrite::passSerial();
  std::vector<PluginHook> kept;
  for (PluginHook& h : list) {
    bool keep = true;
    if (which(h) && !(h.removing && pass && h.tried == pass)) removeLocked(h, &keep);
    if (keep) kept.push_back(h);
  }
  list.swap(kept);
}
}  // namespace

void removeModule(HMODULE module) {
  std::lock_guard<std::mutex> lock(listMutex);
  removeWhere([module](const PluginHook& h) { return h.module == module; });
}

void retryRefused() {
  std::lock_guard<std::mutex> lock(listMutex);
  removeWhere([](const PluginHook& h) { return h.removing; });
}

bool has(int id) {
  std::lock_guard<std::mutex> lock(listMutex);
  for (const PluginHook& h : list)
    if (h.id == id) return true;
  return false;
}

bool everHooked(HMODULE module) {
  std::lock_guard<std::mutex> lock(listMutex);
  for (HMODULE m : hookedModules)
    if (m == module) return true;
  return false;
}

bool holdsModule(HMODULE module) {
  std::lock_guard<std::mutex> lock(listMutex);
  for (const PluginHook& h : list)
    if (h.module == module) return true;
  return false;
}

size_t count() {
  std::lock_guard<std::mutex> lock(listMutex);
  return list.size();
}
}  // namespace hooks

TORVALEN_API int hookInstall(HMODULE module, void* target, void* detour, void** trampoline, const void* expected,
                             int length) {
  using namespace hooks;
  if (core::standingDown() || !target || !detour || !trampoline || (unsigned)length > kMaxExpected) return 0;
  if (length > 0) {
    if (!expected) return 0;
    uint8_t want[kMaxExpected], seen[kMaxExpected];
    plugmem::in(want, expected, (size_t)length);
    if (!memRead(target, seen, (size_t)length) || memcmp(seen, want, (size_t)length) != 0) {
      core::log("hooks: the bytes at %p are not the ones module %p expects: not hooked", target, (void*)module);
      return 0;
    }
  }
  // The plugin's trampoline slot is written through a guarded copy before the
  // hook goes live; a fault there takes the hook back, and is raised again
  // once the lock is released.
  int32_t id = 0;
  bool faulted = false;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    // A hook whose removal was refused is still on: this one takes it over.
    for (const PluginHook& h : list)
      if (h.target == target && !h.removing) return 0;
    Kept* k = nullptr;
    for (Kept& x : kept)
      if (x.target == target) k = &x;
    if (k) {
      // Off, the pad is aimed before the hook goes on (no thread reaches it
      // meanwhile). Still on (its removal was refused), the pad is live: the
      // new detour takes over once aimed, so its module joins the hooked ones.
      if (!plugmem::copy(trampoline, &k->trampoline, sizeof k->trampoline)) {
        faulted = true;
      } else {
        void* const before = padDetour(k->pad);
        aimPad(k->pad, detour);
        const MH_STATUS st = codewrite::switchOn(target, codewrite::kRetryMs);
        if (st != MH_OK && st != MH_ERROR_ENABLED) {
          aimPad(k->pad, before);
          return 0;
        }
      }
    } else {
      uint8_t* pad = newPad();
      if (!pad) return 0;
      aimPad(pad, detour);
      void* tramp = nullptr;
      if (MH_CreateHook(target, pad, &tramp) != MH_OK) return 0;
      // Until enabled no thread can be inside it, so it may be removed.
      if (!plugmem::copy(trampoline, &tramp, sizeof tramp)) {
        codewrite::remove(target);
        faulted = true;
      } else if (codewrite::retried(codewrite::enable, target, codewrite::kRetryMs) != MH_OK) {
        codewrite::remove(target);
        return 0;
      } else {
        padFill += kPadSize;
        kept.push_back({target, pad, tramp});
      }
    }
    if (!faulted) {
      bool known = false;
      for (HMODULE m : hookedModules) known = known || m == module;
      if (!known) hookedModules.push_back(module);
      id = nextId++;
      std::erase_if(list, [target](const PluginHook& h) { return h.target == target; });
      list.push_back({id, module, target});
    }
  }
  if (faulted) plugmem::raise();
  return id;
}

TORVALEN_API int hookRemove(int id) {
  using namespace hooks;
  std::lock_guard<std::mutex> lock(listMutex);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].id != id) continue;
    bool keep = false;
    const int removed = removeLocked(list[i], &keep);
    if (!keep) list.erase(list.begin() + (ptrdiff_t)i);
    return removed;
  }
  return 0;
}
