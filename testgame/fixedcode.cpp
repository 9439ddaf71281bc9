#include "testgame/fixedcode.h"

#include <windows.h>

#include <cstring>

#include "testgame/engine.h"

namespace fixedcode {
namespace {
// hold(buffer, task): the task's handle into the buffer's first u32 (0 for no task).
// release(buffer, 0): lets the task go.
const Entry kTable[] = {
    {0x381A110, "hold", (void*)&tgEnginePin},
    {0x205D410, "release", (void*)&tgEngineUnpin},
};
}  // namespace

const Entry* table(int* n) {
  *n = (int)(sizeof kTable / sizeof kTable[0]);
  return kTable;
}

bool place() {
  uint8_t* base = (uint8_t*)GetModuleHandleW(nullptr);
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  bool all = true;
  for (const Entry& e : kTable) {
    // movabs rax, target; jmp rax
    uint8_t code[12] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};
    const uint64_t to = (uint64_t)(uintptr_t)e.target;
    memcpy(code + 2, &to, 8);
    if (e.rva + sizeof code > nt->OptionalHeader.SizeOfImage) {
      all = false;
      continue;
    }
    DWORD old = 0;
    if (!VirtualProtect(base + e.rva, sizeof code, PAGE_EXECUTE_READWRITE, &old)) {
      all = false;
      continue;
    }
    memcpy(base + e.rva, code, sizeof code);
    FlushInstructionCache(GetCurrentProcess(), base + e.rva, sizeof code);
  }
  return all;
}
}  // namespace fixedcode
