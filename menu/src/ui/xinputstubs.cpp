/*
 * Puts a generated stub in front of an XInput function pointer and recognises such stubs later.
 * hookXInputSlot adopts a stub already in the slot, or fills a record and swaps a new stub in as
 * its last step. New records share g_block, through which the emulated pad's state reaches the
 * stubs.
 */
#include "ui/xinputstubs.h"

#include <windows.h>

#include <cstring>

#include "ui/keystubs.h"
#include "ui/stubcode.h"

extern "C" const uint8_t padsXInputStub0[], padsXInputStub0End[], padsXInputStub1[], padsXInputStub1End[],
    padsXInputStub2[], padsXInputStub2End[];

namespace pads {
namespace {

// Indexed by kind, so the order must match XInputStubKind.
const StubTemplate kXInputTemplates[3] = {{padsXInputStub0, padsXInputStub0End},
                                          {padsXInputStub1, padsXInputStub1End},
                                          {padsXInputStub2, padsXInputStub2End}};

EmulationBlock* g_block = nullptr;

EmulationBlock* makeBlock() {
  auto* b = static_cast<EmulationBlock*>(allocateRecord(sizeof(EmulationBlock)));
  if (!b) return nullptr;
  b->user = -1;
  std::memcpy(b->tag, "MLEU", 4);
  // Clears the D-pad, A and B bits (0x300F) and keeps the other buttons.
  b->heldMask = 0xCFF0;
  // XINPUT_CAPABILITIES: gamepad, gamepad subtype, no flags, every button,
  // full triggers and sticks, no vibration.
  const uint8_t caps[20] = {1, 1, 0, 0, 0xFF, 0xF3, 0xFF, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0, 0, 0, 0};
  std::memcpy(b->capabilities, caps, sizeof caps);
  return b;
}

}  // namespace

// Returns null for foreign code. Each pointer is tested for readability before its tag is
// compared.
XInputRecord* xinputStubRecord(const void* code) {
  for (const StubTemplate& t : kXInputTemplates) {
    auto* r = static_cast<XInputRecord*>(matchTemplate(t, code));
    if (!r || !readable(r, sizeof *r) || std::memcmp(r->tag, "MLIX", 4) != 0) continue;
    if (!readable(r->block, sizeof *r->block) || std::memcmp(r->block->tag, "MLEU", 4) != 0) continue;
    return r;
  }
  return nullptr;
}

EmulationBlock* emulationBlock() { return g_block; }
EmulationBlock* makeEmulationBlock() {
  if (!g_block) g_block = makeBlock();
  return g_block;
}

bool hookXInputSlot(void** slot, int kind) {
  if (kind < 0 || kind > 2 || !readable(slot, sizeof *slot)) return false;
  void* current = *slot;
  if (XInputRecord* r = xinputStubRecord(current)) {
    // Taking the existing block keeps stubs made from here on in step with the adopted one.
    if (!g_block) g_block = r->block;
    return true;
  }
  if (!readable(current, 1)) return false;
  if (!g_block && !(g_block = makeBlock())) return false;
  auto ticks = tickFunction();
  if (!ticks) return false;
  auto* r = static_cast<XInputRecord*>(allocateRecord(sizeof(XInputRecord)));
  if (!r) return false;
  r->wrapped = current;
  r->block = g_block;
  r->ticks = ticks;
  std::memcpy(r->tag, "MLIX", 4);
  r->kind = uint32_t(kind);
  void* stub = makeStub(kXInputTemplates[kind], r);
  // Swapped last, since a call can arrive through the slot at once and needs a full record.
  return stub && swapPointer(slot, stub);
}

}  // namespace pads
