#include "ui/keystubs.h"

#include "ui/stubcode.h"

#include <windows.h>

#include <cstring>

extern "C" const uint8_t padsKeyStub0[], padsKeyStub0End[], padsKeyStub1[], padsKeyStub1End[], padsKeyStub2[],
    padsKeyStub2End[], padsKeyStub3[], padsKeyStub3End[], padsKeyStub4[], padsKeyStub4End[];

namespace pads {
namespace {

const StubTemplate kKeyTemplates[5] = {{padsKeyStub0, padsKeyStub0End}, {padsKeyStub1, padsKeyStub1End},
                                       {padsKeyStub2, padsKeyStub2End}, {padsKeyStub3, padsKeyStub3End},
                                       {padsKeyStub4, padsKeyStub4End}};

KeyboardBlock* g_block = nullptr;

}  // namespace

// The slot's page may also hold code that runs while it is swapped: the
// write access is added to the page's execute right, never put in its place.
bool swapPointer(void** slot, void* value) {
  MEMORY_BASIC_INFORMATION mbi;
  if (VirtualQuery(slot, &mbi, sizeof mbi) != sizeof mbi) return false;
  const DWORD kExecute = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  const DWORD writable = (mbi.Protect & kExecute) ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
  DWORD old;
  if (!VirtualProtect(slot, sizeof(void*), writable, &old)) return false;
  InterlockedExchangePointer(slot, value);
  DWORD ignored;
  VirtualProtect(slot, sizeof(void*), old, &ignored);
  return true;
}

KeyboardRecord* keyboardStubRecord(const void* code) {
  for (const StubTemplate& t : kKeyTemplates) {
    auto* r = static_cast<KeyboardRecord*>(matchTemplate(t, code));
    if (!r || !readable(r, sizeof *r) || std::memcmp(r->tag, "MLKD", 4) != 0) continue;
    if (!readable(r->block, sizeof *r->block) || std::memcmp(r->block->tag, "MLKB", 4) != 0) continue;
    return r;
  }
  return nullptr;
}

KeyboardBlock* keyboardBlock() { return g_block; }

bool hookKeyboardSlot(void** slot, int kind, void* data) {
  if (kind < 0 || kind > 4 || !readable(slot, sizeof *slot)) return false;
  void* current = *slot;
  if (KeyboardRecord* r = keyboardStubRecord(current)) {
    // A stub of a copy before: it reads this copy's block from now on, also
    // when this copy made its own before meeting it.
    if (!g_block)
      g_block = r->block;
    else if (r->block != g_block)
      InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&r->block), g_block);
    return true;
  }
  if (!readable(current, 1)) return false;
  auto ticks = tickFunction();
  if (!ticks) return false;
  if (!g_block) {
    auto* b = static_cast<KeyboardBlock*>(allocateRecord(sizeof(KeyboardBlock)));
    if (!b) return false;
    std::memcpy(b->tag, "MLKB", 4);
    g_block = b;
  }
  auto* r = static_cast<KeyboardRecord*>(allocateRecord(sizeof(KeyboardRecord)));
  if (!r) return false;
  r->wrapped = current;
  r->block = g_block;
  r->ticks = ticks;
  std::memcpy(r->tag, "MLKD", 4);
  r->kind = uint32_t(kind);
  r->data = data;
  void* stub = makeStub(kKeyTemplates[kind], r);
  if (!stub) return false;  // the record stays: a few bytes, never reached
  return swapPointer(slot, stub);
}

}  // namespace pads
