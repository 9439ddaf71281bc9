// The GameInput gamepad stub on a function-table entry: each effect while
// its deadline lasts, in order; adoption clears the combo fields; the
// module's unload leaves it passing the readings through.
#include <gtest/gtest.h>

#include <windows.h>

#include "ui/padtables.h"
#include "ui/pads.h"

namespace {

bool g_answer = true;
bool __stdcall fakeGetGamepadState(void*, pads::GameInputGamepad* s) {
  if (!g_answer) return false;
  *s = pads::GameInputGamepad{0x0004 | 0x0008 | 0x0040 | 0x0010 | 0x0001, 0.25f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f};
  return true;
}
using GetGamepadStateFn = bool(__stdcall*)(void*, pads::GameInputGamepad*);

void* g_table[24];

pads::GameInputGamepad readState(bool* result = nullptr) {
  pads::GameInputGamepad s{};
  bool r = reinterpret_cast<GetGamepadStateFn>(g_table[22])(nullptr, &s);
  if (result) *result = r;
  return s;
}

TEST(PadTables, ButtonBitsCorrespondOneToOne) {
  EXPECT_EQ(pads::gameInputButtons(0x1000 | 0x0001 | 0x0010 | 0x0080), 0x0004u | 0x0040u | 0x0001u | 0x2000u);
  EXPECT_EQ(pads::gameInputButtons(0xFFFF), 0x3FFFu);
  EXPECT_EQ(pads::xinputButtons(0xFFFFFFFF), 0xF3FF);
  for (int bit = 0; bit < 16; ++bit) {
    uint16_t x = uint16_t(1u << bit);
    if (pads::gameInputButtons(x)) EXPECT_EQ(pads::xinputButtons(pads::gameInputButtons(x)), x);
  }
}

TEST(PadTables, EffectsWhileTheirDeadlinesLast) {
  g_table[22] = reinterpret_cast<void*>(fakeGetGamepadState);
  ASSERT_TRUE(pads::hookGamepadState(&g_table[22]));
  ASSERT_EQ(pads::hookedPadTables().size(), 1u);
  pads::PadTableRecord* r = pads::hookedPadTables()[0];
  EXPECT_EQ(r->heldMask, 0xFFFFFC33u);
  EXPECT_EQ(r->comboKeepMask, 0xFFFFFFFFu);
  pads::GameInputGamepad plain = readState();
  EXPECT_EQ(plain.buttons, 0x0004u | 0x0008u | 0x0040u | 0x0010u | 0x0001u);

  const uint64_t later = GetTickCount64() + 60000;
  r->menuHoldDeadline = later;
  EXPECT_EQ(readState().buttons, 0x0010u | 0x0001u);  // A, B and the d-pad kept
  r->comboFilterDeadline = later;
  r->comboKeepMask = ~0x0010u;
  r->comboPressBits = 0x0800;
  EXPECT_EQ(readState().buttons, 0x0001u);  // press deadline lapsed: no press
  r->comboPressDeadline = later;
  EXPECT_EQ(readState().buttons, 0x0001u | 0x0800u);
  r->drivingDeadline = later;
  r->leftTriggerFloor = 1.0f;
  r->rightTriggerFloor = 0.1f;
  pads::GameInputGamepad s = readState();
  EXPECT_EQ(s.leftTrigger, 1.0f);
  EXPECT_EQ(s.rightTrigger, 0.5f);
  r->rightHoldDeadline = later;
  s = readState();
  EXPECT_EQ(s.rightX, 0.0f);
  EXPECT_EQ(s.rightY, 0.0f);
  EXPECT_EQ(s.leftX, 0.1f);
  r->leftHoldDeadline = later;  // after the driving floor: the triggers end at 0
  s = readState();
  EXPECT_EQ(s.leftTrigger, 0.0f);
  EXPECT_EQ(s.rightTrigger, 0.0f);
  EXPECT_EQ(s.leftX, 0.0f);
  EXPECT_EQ(s.leftY, 0.0f);

  g_answer = false;
  bool result = true;
  s = readState(&result);
  EXPECT_FALSE(result);
  EXPECT_EQ(s.buttons, 0u);  // a failed reading is left alone
  g_answer = true;

  // Hooked again (a later copy): adopted, combo fields cleared, listed once.
  void* stub = g_table[22];
  ASSERT_TRUE(pads::hookGamepadState(&g_table[22]));
  EXPECT_EQ(g_table[22], stub);
  EXPECT_EQ(pads::hookedPadTables().size(), 1u);
  EXPECT_EQ(r->comboFilterDeadline, 0u);
  EXPECT_EQ(r->comboKeepMask, 0xFFFFFFFFu);
  EXPECT_EQ(r->comboPressDeadline, 0u);

  // The unload leaves every reading untouched.
  pads::shutdown();
  s = readState();
  EXPECT_EQ(s.buttons, plain.buttons);
  EXPECT_EQ(s.leftTrigger, 0.25f);
  EXPECT_EQ(s.rightY, 0.4f);
}

}  // namespace
