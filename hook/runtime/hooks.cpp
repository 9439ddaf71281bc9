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
// A disable refused at every try leaves the hook on, its pad live: its module
// stays in hookedModules, so it is never freed.
int removeLocked(const PluginHook& h) {
  if (codewrite::retried(codewrite::disable, h.target, codewrite::kRetryMs) == MH_OK) return 1;
  core::log("hooks: the hook on %p could not be removed", h.target);
  return 0;
}
}  // namespace

void removeModule(HMODULE module) {
  std::lock_guard<std::mutex> lock(listMutex);
  std::vector<PluginHook> others;
  for (const PluginHook& h : list) {
    if (h.module == module)
      removeLocked(h);
    else
      others.push_back(h);
  }
  list.swap(others);
}

bool everHooked(HMODULE module) {
  std::lock_guard<std::mutex> lock(listMutex);
  for (HMODULE m : hookedModules)
    if (m == module) return true;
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
    for (const PluginHook& h : list)
      if (h.target == target) return 0;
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
        const MH_STATUS st = codewrite::retried(codewrite::enable, target, codewrite::kRetryMs);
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
    const PluginHook h = list[i];
    list.erase(list.begin() + (ptrdiff_t)i);
    return removeLocked(h);
  }
  return 0;
}
