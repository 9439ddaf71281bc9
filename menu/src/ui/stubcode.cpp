/*
 * Builds small code stubs from templates and finds the record behind an existing one. makeStub
 * copies the template and writes the record's address into its tail; matchTemplate compares the
 * bytes before that tail and reads the address back.
 */
#include "ui/stubcode.h"

#include <windows.h>

#include <cstring>

namespace pads {

bool readable(const void* p, size_t size) {
  MEMORY_BASIC_INFORMATION mbi;
  if (!p || VirtualQuery(p, &mbi, sizeof mbi) != sizeof mbi) return false;
  if (mbi.State != MEM_COMMIT || mbi.Protect == 0 || (mbi.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
  // The range must end within the one region queried, so a block reaching into the next region
  // counts as unreadable.
  return uintptr_t(p) + size <= uintptr_t(mbi.BaseAddress) + mbi.RegionSize;
}

void* makeStub(const StubTemplate& t, void* record) {
  uint8_t* code = static_cast<uint8_t*>(VirtualAlloc(nullptr, t.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!code) return nullptr;
  std::memcpy(code, t.begin, t.size());
  std::memcpy(code + t.recordAt(), &record, sizeof record);
  DWORD old;
  // Written first, then made executable: the page is not writable and executable at once.
  if (!VirtualProtect(code, t.size(), PAGE_EXECUTE_READ, &old)) {
    VirtualFree(code, 0, MEM_RELEASE);
    return nullptr;
  }
  FlushInstructionCache(GetCurrentProcess(), code, t.size());
  return code;
}

void* matchTemplate(const StubTemplate& t, const void* code) {
  if (!readable(code, t.size())) return nullptr;
  const uint8_t* c = static_cast<const uint8_t*>(code);
  // The last 8 bytes differ from stub to stub, so they are left out of the comparison.
  if (std::memcmp(c, t.begin, t.recordAt()) != 0) return nullptr;
  void* record;
  std::memcpy(&record, c + t.recordAt(), sizeof record);
  return record;
}

void* allocateRecord(size_t size) { return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE); }

TickFn tickFunction() {
  HMODULE k = GetModuleHandleW(L"kernel32.dll");
  return k ? reinterpret_cast<TickFn>(reinterpret_cast<void*>(GetProcAddress(k, "GetTickCount64"))) : nullptr;
}

}  // namespace pads
