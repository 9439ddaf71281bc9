// Plugin code hooks on game (or any module's) code, behind a byte check.
#include "hooks.h"

#include <cstring>
#include <mutex>
#include <vector>

#include <MinHook.h>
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

std::mutex listMutex;
std::vector<PluginHook> list;
int32_t nextId = 1;
constexpr unsigned kMaxExpected = 64;

// Under listMutex.
int removeLocked(const PluginHook& h) {
  MH_STATUS st = MH_DisableHook(h.target);
  if (st == MH_OK) st = MH_RemoveHook(h.target);
  if (st == MH_OK) return 1;
  core::log("hooks: the hook on %p could not be removed", h.target);
  return 0;
}
}  // namespace

void removeModule(HMODULE module) {
  std::lock_guard<std::mutex> lock(listMutex);
  std::vector<PluginHook> kept;
  for (const PluginHook& h : list) {
    if (h.module == module)
      removeLocked(h);
    else
      kept.push_back(h);
  }
  list.swap(kept);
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
  // The hook engine writes the trampoline into the hook's memory; the
  // plugin's slot gets it through a guarded copy before the hook goes live,
  // and a fault there takes the hook back before it is raised again.
  void* original = nullptr;
  int32_t id = 0;
  bool faulted = false;
  {
    std::lock_guard<std::mutex> lock(listMutex);
    for (const PluginHook& h : list)
      if (h.target == target) return 0;
    if (MH_CreateHook(target, detour, &original) != MH_OK) return 0;
    if (!plugmem::copy(trampoline, &original, sizeof original)) {
      MH_RemoveHook(target);
      faulted = true;
    } else if (MH_EnableHook(target) != MH_OK) {
      MH_RemoveHook(target);
      return 0;
    } else {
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
