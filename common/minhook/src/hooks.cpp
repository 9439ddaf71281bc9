// The hook table and the MinHook entry points.
#include <windows.h>

#include <cstring>
#include <vector>

#include "MinHook.h"
#include "freeze.h"
#include "near_alloc.h"
#include "relocate.h"
#include "threadhold.h"

namespace hooks {
namespace {

// A slot holds the relay (absolute jump to the detour) and the trampoline.
constexpr size_t kTrampOffset = 16;
static_assert(kTrampOffset + reloc::kMaxCode <= nearmem::kSlotSize);
static_assert(reloc::kAbsJmpSize <= kTrampOffset);

struct Hook {
  uint8_t* target;
  void* detour;
  uint8_t* slot;
  uint8_t backup[reloc::kPatchSize];
  size_t patchSize;
  size_t codeSize;
  size_t count;
  uint8_t oldPos[reloc::kMaxInsns];
  uint8_t newPos[reloc::kMaxInsns];
  bool enabled;
  bool queued;

  uint8_t* tramp() const { return slot + kTrampOffset; }
};

struct Change {
  Hook* hook;
  bool enable;
};

SRWLOCK lock = SRWLOCK_INIT;
bool initialized = false;
std::vector<Hook> table;

struct Guard {
  Guard() { AcquireSRWLockExclusive(&lock); }
  ~Guard() { ReleaseSRWLockExclusive(&lock); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
};

bool isExecutable(const void* p) {
  MEMORY_BASIC_INFORMATION mbi;
  if (!p || !VirtualQuery(p, &mbi, sizeof mbi)) return false;
  if (mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
  return (mbi.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                         PAGE_EXECUTE_WRITECOPY)) != 0;
}

size_t readableFrom(const void* p) {
  MEMORY_BASIC_INFORMATION mbi;
  if (!VirtualQuery(p, &mbi, sizeof mbi)) return 0;
  auto end = static_cast<const uint8_t*>(mbi.BaseAddress) + mbi.RegionSize;
  return static_cast<size_t>(end - static_cast<const uint8_t*>(p));
}

Hook* find(void* target) {
  for (Hook& h : table)
    if (h.target == target) return &h;
  return nullptr;
}

// Moves a suspended thread out of bytes about to change.
uintptr_t moveIp(uintptr_t ip, void* ctx) {
  auto* changes = static_cast<std::vector<Change>*>(ctx);
  for (const Change& c : *changes) {
    const Hook& h = *c.hook;
    auto target = reinterpret_cast<uintptr_t>(h.target);
    auto tramp = reinterpret_cast<uintptr_t>(h.tramp());
    auto slot = reinterpret_cast<uintptr_t>(h.slot);
    if (c.enable && ip >= target && ip < target + h.patchSize) {
      for (size_t i = 0; i < h.count; ++i)
        if (ip - target == h.oldPos[i]) return tramp + h.newPos[i];
    } else if (!c.enable && ip >= tramp && ip < tramp + h.codeSize) {
      for (size_t i = 0; i < h.count; ++i)
        if (ip - tramp == h.newPos[i]) return target + h.oldPos[i];
    } else if (!c.enable && ip >= slot && ip < slot + reloc::kAbsJmpSize) {
      // On the relay, on its way from the patch to the detour: the slot may
      // be freed next, so it calls the target's own code instead.
      return target;
    }
  }
  return ip;
}

MH_STATUS patch(Hook& h, bool enable) {
  DWORD old;
  if (!VirtualProtect(h.target, reloc::kPatchSize, PAGE_EXECUTE_READWRITE, &old))
    return MH_ERROR_MEMORY_PROTECT;
  if (enable) {
    auto rel = static_cast<int32_t>(h.slot - (h.target + reloc::kPatchSize));
    uint8_t jmp[reloc::kPatchSize] = {0xE9};
    std::memcpy(jmp + 1, &rel, 4);
    std::memcpy(h.target, jmp, sizeof jmp);
  } else {
    std::memcpy(h.target, h.backup, sizeof h.backup);
  }
  VirtualProtect(h.target, reloc::kPatchSize, old, &old);
  FlushInstructionCache(GetCurrentProcess(), h.target, reloc::kPatchSize);
  h.enabled = enable;
  h.queued = enable;
  return MH_OK;
}

// Nothing changes unless every other thread is held: otherwise the answer
// MinHook gives when it cannot make its list of threads.
MH_STATUS apply(std::vector<Change>& changes) {
  if (changes.empty()) return MH_OK;
  if (!freeze::suspendOthers(moveIp, &changes)) return MH_ERROR_MEMORY_ALLOC;
  MH_STATUS st = MH_OK;
  for (Change& c : changes) {
    st = patch(*c.hook, c.enable);
    if (st != MH_OK) break;
  }
  freeze::resumeAll();
  return st;
}

MH_STATUS setOne(void* target, bool enable) {
  Guard g;
  if (!initialized) return MH_ERROR_NOT_INITIALIZED;
  std::vector<Change> changes;
  if (target == MH_ALL_HOOKS) {
    for (Hook& h : table)
      if (h.enabled != enable) changes.push_back({&h, enable});
  } else {
    Hook* h = find(target);
    if (!h) return MH_ERROR_NOT_CREATED;
    if (h->enabled == enable) return enable ? MH_ERROR_ENABLED : MH_ERROR_DISABLED;
    changes.push_back({h, enable});
  }
  return apply(changes);
}

MH_STATUS queue(void* target, bool enable) {
  Guard g;
  if (!initialized) return MH_ERROR_NOT_INITIALIZED;
  if (target == MH_ALL_HOOKS) {
    for (Hook& h : table) h.queued = enable;
    return MH_OK;
  }
  Hook* h = find(target);
  if (!h) return MH_ERROR_NOT_CREATED;
  h->queued = enable;
  return MH_OK;
}

}  // namespace
}  // namespace hooks

using namespace hooks;

MH_STATUS WINAPI MH_Initialize(VOID) {
  threadhold::start();  // makes a thread: before the lock
  Guard g;
  if (initialized) return MH_ERROR_ALREADY_INITIALIZED;
  initialized = true;
  return MH_OK;
}

MH_STATUS WINAPI MH_Uninitialize(VOID) {
  Guard g;
  if (!initialized) return MH_ERROR_NOT_INITIALIZED;
  std::vector<Change> changes;
  for (Hook& h : table)
    if (h.enabled) changes.push_back({&h, false});
  MH_STATUS st = apply(changes);
  if (st != MH_OK) return st;
  table.clear();
  nearmem::freeAll();
  initialized = false;
  return MH_OK;
}

MH_STATUS WINAPI MH_CreateHook(LPVOID pTarget, LPVOID pDetour, LPVOID* ppOriginal) {
  Guard g;
  if (!initialized) return MH_ERROR_NOT_INITIALIZED;
  if (!isExecutable(pTarget) || !isExecutable(pDetour)) return MH_ERROR_NOT_EXECUTABLE;
  if (find(pTarget)) return MH_ERROR_ALREADY_CREATED;

  auto* target = static_cast<uint8_t*>(pTarget);
  auto* slot = static_cast<uint8_t*>(nearmem::allocSlot(target));
  if (!slot) return MH_ERROR_MEMORY_ALLOC;

  reloc::Trampoline t;
  auto tramp = slot + kTrampOffset;
  if (reloc::build(target, readableFrom(target), reinterpret_cast<uintptr_t>(target),
                   reinterpret_cast<uintptr_t>(tramp), t) != reloc::Error::none) {
    nearmem::freeSlot(slot);
    return MH_ERROR_UNSUPPORTED_FUNCTION;
  }
  reloc::writeAbsJmp(slot, reinterpret_cast<uintptr_t>(pDetour));
  std::memcpy(tramp, t.code, t.codeSize);
  FlushInstructionCache(GetCurrentProcess(), slot, nearmem::kSlotSize);

  Hook h{};
  h.target = target;
  h.detour = pDetour;
  h.slot = slot;
  std::memcpy(h.backup, target, sizeof h.backup);
  h.patchSize = t.patchSize;
  h.codeSize = t.codeSize;
  h.count = t.count;
  std::memcpy(h.oldPos, t.oldPos, sizeof h.oldPos);
  std::memcpy(h.newPos, t.newPos, sizeof h.newPos);
  table.push_back(h);
  if (ppOriginal) *ppOriginal = tramp;
  return MH_OK;
}

MH_STATUS WINAPI MH_CreateHookApiEx(LPCWSTR pszModule, LPCSTR pszProcName, LPVOID pDetour,
                                    LPVOID* ppOriginal, LPVOID* ppTarget) {
  HMODULE mod = GetModuleHandleW(pszModule);
  if (!mod) return MH_ERROR_MODULE_NOT_FOUND;
  void* target = reinterpret_cast<void*>(GetProcAddress(mod, pszProcName));
  if (!target) return MH_ERROR_FUNCTION_NOT_FOUND;
  if (ppTarget) *ppTarget = target;
  return MH_CreateHook(target, pDetour, ppOriginal);
}

MH_STATUS WINAPI MH_CreateHookApi(LPCWSTR pszModule, LPCSTR pszProcName, LPVOID pDetour,
                                  LPVOID* ppOriginal) {
  return MH_CreateHookApiEx(pszModule, pszProcName, pDetour, ppOriginal, nullptr);
}

MH_STATUS WINAPI MH_RemoveHook(LPVOID pTarget) {
  Guard g;
  if (!initialized) return MH_ERROR_NOT_INITIALIZED;
  Hook* h = find(pTarget);
  if (!h) return MH_ERROR_NOT_CREATED;
  if (h->enabled) {
    std::vector<Change> changes{{h, false}};
    MH_STATUS st = apply(changes);
    if (st != MH_OK) return st;
  }
  nearmem::freeSlot(h->slot);
  table.erase(table.begin() + (h - table.data()));
  return MH_OK;
}

MH_STATUS WINAPI MH_EnableHook(LPVOID pTarget) { return setOne(pTarget, true); }
MH_STATUS WINAPI MH_DisableHook(LPVOID pTarget) { return setOne(pTarget, false); }
MH_STATUS WINAPI MH_QueueEnableHook(LPVOID pTarget) { return queue(pTarget, true); }
MH_STATUS WINAPI MH_QueueDisableHook(LPVOID pTarget) { return queue(pTarget, false); }

MH_STATUS WINAPI MH_ApplyQueued(VOID) {
  Guard g;
  if (!initialized) return MH_ERROR_NOT_INITIALIZED;
  std::vector<Change> changes;
  for (Hook& h : table)
    if (h.queued != h.enabled) changes.push_back({&h, h.queued});
  return apply(changes);
}
