/*
 * Translates button bits between two pad layouts and puts a stub in front of a gamepad-state
 * function. hookGamepadState looks for its own stub at the entry through padTableRecord; otherwise
 * it builds a record and a stub around the function found there. Either way the record ends up
 * once in g_tables.
 */
#include "ui/padtables.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "ui/keystubs.h"
#include "ui/stubcode.h"

extern "C" const uint8_t padsPadTableStub[], padsPadTableStubEnd[];

namespace pads {
namespace {

const StubTemplate kPadTableTemplate = {padsPadTableStub, padsPadTableStubEnd};
std::vector<PadTableRecord*> g_tables;

// XInput bit first, GameInput bit second: 0x1000 becomes 0x0004, and 0x1001 becomes 0x0044.
const uint16_t kPairs[14][2] = {{0x1000, 0x0004}, {0x2000, 0x0008}, {0x4000, 0x0010}, {0x8000, 0x0020},
                                {0x0001, 0x0040}, {0x0002, 0x0080}, {0x0004, 0x0100}, {0x0008, 0x0200},
                                {0x0100, 0x0400}, {0x0200, 0x0800}, {0x0010, 0x0001}, {0x0020, 0x0002},
                                {0x0040, 0x1000}, {0x0080, 0x2000}};

void clearCombo(PadTableRecord* r) {
  r->comboFilterDeadline = 0;
  r->comboKeepMask = 0xFFFFFFFF;
  r->comboPressDeadline = 0;
}

}  // namespace

uint32_t gameInputButtons(uint16_t xinput) {
  uint32_t out = 0;
  for (const auto& p : kPairs)
    if (xinput & p[0]) out |= p[1];
  return out;
}

uint16_t xinputButtons(uint32_t gameInput) {
  uint16_t out = 0;
  for (const auto& p : kPairs)
    if (gameInput & p[1]) out = uint16_t(out | p[0]);
  return out;
}

PadTableRecord* padTableRecord(const void* code) {
  auto* r = static_cast<PadTableRecord*>(matchTemplate(kPadTableTemplate, code));
  // The address comes out of code bytes, so it must prove readable before the tag is compared.
  if (!r || !readable(r, sizeof *r) || std::memcmp(r->tag, "LMCD", 4) != 0) return nullptr;
  return r;
}

const std::vector<PadTableRecord*>& hookedPadTables() { return g_tables; }

bool hookGamepadState(void** entry) {
  if (!readable(entry, sizeof *entry)) return false;
  void* current = *entry;
  // An entry already stubbed is adopted, not wrapped again, so stubs don't pile up over repeated
  // calls.
  if (PadTableRecord* r = padTableRecord(current)) {
    clearCombo(r);
    if (std::find(g_tables.begin(), g_tables.end(), r) == g_tables.end()) {
      // A copy before may have gone while a mode held every button.
      r->heldMask = kMenuHeldMask;
      g_tables.push_back(r);
    }
    return true;
  }
  if (!readable(current, 1)) return false;
  auto ticks = tickFunction();
  if (!ticks) return false;
  auto* r = static_cast<PadTableRecord*>(allocateRecord(sizeof(PadTableRecord)));
  if (!r) return false;
  r->wrapped = current;
  r->ticks = ticks;
  r->heldMask = kMenuHeldMask;
  std::memcpy(r->tag, "LMCD", 4);
  // The record starts zero-filled, and a zero mask would keep no button.
  r->comboKeepMask = 0xFFFFFFFF;
  void* stub = makeStub(kPadTableTemplate, r);
  // Swapped in last: the game may call the stub as soon as the entry points to it.
  if (!stub || !swapPointer(entry, stub)) return false;
  g_tables.push_back(r);
  return true;
}

}  // namespace pads
