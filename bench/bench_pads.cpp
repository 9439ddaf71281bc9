// The input stubs on the layer's and the game's input paths, per call: a
// keyboard stub in front of GetAsyncKeyState against the plain import, and
// the GameInput key-state stub with 256 keys down against the plain
// reading; and the pads frame step beside the 16.7 ms frame of a 60 fps game.
#include <windows.h>

#include <cstring>
#include <initializer_list>

#include "bench/bench.h"
#include "ui/keys.h"
#include "ui/keystubs.h"
#include "ui/padcombos.h"
#include "ui/pads.h"
#include "ui/padsemulation.h"

namespace {
volatile int g_sink = 0;

struct KeyEntry {
  uint32_t scanCode, codePoint;
  uint8_t virtualKey, deadKey, pad[2];
};
uint32_t __stdcall allKeysDown(void*, uint32_t count, KeyEntry* states) {
  uint32_t n = count < 256 ? count : 256;
  for (uint32_t i = 0; i < n; ++i) states[i] = KeyEntry{i, i, uint8_t(i), 0, {0, 0}};
  return n;
}
using KeyFn = SHORT(WINAPI*)(int);
using GetKeyStateFn = uint32_t(__stdcall*)(void*, uint32_t, KeyEntry*);
void* g_slots[2];
}  // namespace

int main() {
  g_slots[0] = reinterpret_cast<void*>(GetAsyncKeyState);
  g_slots[1] = reinterpret_cast<void*>(allKeysDown);
  if (!pads::hookKeyboardSlot(&g_slots[0], pads::kKeyState, nullptr) ||
      !pads::hookKeyboardSlot(&g_slots[1], pads::kGameKeyState, nullptr)) {
    printf("pads: the stubs could not be made\n");
    return 1;
  }
  pads::KeyboardBlock* block = pads::keyboardBlock();
  for (int k : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_BACK, VK_F4}) block->keys[k / 8] |= uint8_t(1u << (k % 8));
  block->holdDeadline = GetTickCount64() + 3600 * 1000;

  KeyFn stub = reinterpret_cast<KeyFn>(g_slots[0]);
  bench::compare("keyboard stub in front of GetAsyncKeyState vs the plain import", 2.0, 200000,
                 [&](uint64_t n) {
                   for (uint64_t i = 0; i < n; ++i) g_sink += stub(int(i & 0xFF));
                 },
                 [](uint64_t n) {
                   for (uint64_t i = 0; i < n; ++i) g_sink += GetAsyncKeyState(int(i & 0xFF));
                 });

  static KeyEntry out[256];
  GetKeyStateFn keyStub = reinterpret_cast<GetKeyStateFn>(g_slots[1]);
  bench::compare("GameInput key-state stub, 256 keys down, vs the plain reading", 4.0, 20000,
                 [&](uint64_t n) {
                   for (uint64_t i = 0; i < n; ++i) g_sink += int(keyStub(nullptr, 256, out));
                 },
                 [](uint64_t n) {
                   for (uint64_t i = 0; i < n; ++i) g_sink += int(allKeysDown(nullptr, 256, out));
                 });

  pads::tick();  // the first call logs and reads the settings
  auto frame = [](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      pads::tick();
      pads::PadState s;
      g_sink += util::readPadState(s);
    }
  };
  const double ns = bench::bestNs(frame, 2000);
  bench::report("pads::tick and one readPadState vs the 16.7 ms frame", ns, 16.7e6, 0.001);

  // The combo step with RB and Left pressed and let go in turns (the hotkeys'
  // combos, the guard without a pad table), and the emulation decision for a
  // pad pressing A.
  uint64_t frameNo = 0;
  auto comboFrame = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i, ++frameNo) {
      ui::PadButtons& p = ui::padButtons();
      p.prevButtons = p.buttons;
      p.buttons = (frameNo & 8) ? 0x0204 : (frameNo & 4) ? 0x0200 : 0;
      ui::padComboStep(true, double(frameNo) / 60.0);
    }
  };
  bench::report("pad combo step vs the 16.7 ms frame", bench::bestNs(comboFrame, 2000), 16.7e6, 0.001);
  auto emulationFrame = [&](uint64_t n) {
    for (uint64_t i = 0; i < n; ++i, ++frameNo)
      pads::emulationDecide((frameNo & 16) ? 0x1000 : 0, 3, GetTickCount64());
  };
  bench::report("emulated pad decision vs the 16.7 ms frame", bench::bestNs(emulationFrame, 2000), 16.7e6, 0.001);
  pads::shutdown();
  return bench::finish();
}
