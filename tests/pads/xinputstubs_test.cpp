// XInput stubs on import-like slots: the emulated pad answers only for its
// disconnected user while alive; a real pad wins; the menu hold masks buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "ui/xinputstubs.h"

namespace {

int g_connectedUser = 0;
DWORD WINAPI fakeGetState(DWORD user, void* state) {
  if (user != DWORD(g_connectedUser)) return 1167;
  std::memset(state, 0, 16);
  static_cast<uint8_t*>(state)[4] = 0x01;  // d-pad up on the real pad
  return 0;
}
DWORD WINAPI fakeGetCapabilities(DWORD user, DWORD, void* caps) {
  if (user != DWORD(g_connectedUser)) return 1167;
  std::memset(caps, 0x11, 20);
  return 0;
}
int g_vibrations = 0;
DWORD WINAPI fakeSetState(DWORD user, void*) {
  if (user != DWORD(g_connectedUser)) return 1167;
  ++g_vibrations;
  return 0;
}
using GetStateFn = DWORD(WINAPI*)(DWORD, void*);
using GetCapsFn = DWORD(WINAPI*)(DWORD, DWORD, void*);
using SetStateFn = DWORD(WINAPI*)(DWORD, void*);

void* g_slots[3] = {reinterpret_cast<void*>(fakeGetState), reinterpret_cast<void*>(fakeGetCapabilities),
                    reinterpret_cast<void*>(fakeSetState)};

TEST(XInputStubs, TheEmulatedPadAnswersOnlyForItsDisconnectedUser) {
  for (int kind = 0; kind < 3; ++kind) ASSERT_TRUE(pads::hookXInputSlot(&g_slots[kind], kind));
  pads::EmulationBlock* b = pads::emulationBlock();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->user, -1);
  EXPECT_EQ(b->heldMask, 0xCFF0);
  auto getState = reinterpret_cast<GetStateFn>(g_slots[0]);
  auto getCaps = reinterpret_cast<GetCapsFn>(g_slots[1]);
  auto setState = reinterpret_cast<SetStateFn>(g_slots[2]);
  uint8_t state[16];
  EXPECT_EQ(getState(1, state), 1167u);  // off

  b->user = 1;
  b->packet = 7;
  const uint16_t buttons = 0x1000 | 0x4000 | 0x0002;  // A, X, d-pad down
  std::memcpy(b->gamepad, &buttons, 2);
  b->gamepad[2] = 200;
  b->aliveDeadline = GetTickCount64() + 60000;
  std::memset(state, 0xEE, sizeof state);
  ASSERT_EQ(getState(1, state), 0u);
  uint32_t packet;
  uint16_t got;
  std::memcpy(&packet, state, 4);
  std::memcpy(&got, state + 4, 2);
  EXPECT_EQ(packet, 7u);
  EXPECT_EQ(got, buttons);
  EXPECT_EQ(state[6], 200);
  EXPECT_EQ(getState(2, state), 1167u);     // another user
  EXPECT_EQ(getState(1, nullptr), 1167u);   // no state to fill

  // While the menu holds, the d-pad, A and B are masked; after it, they pass.
  b->menuHoldDeadline = GetTickCount64() + 60000;
  ASSERT_EQ(getState(1, state), 0u);
  std::memcpy(&got, state + 4, 2);
  EXPECT_EQ(got, 0x4000);
  b->menuHoldDeadline = GetTickCount64() - 1;
  ASSERT_EQ(getState(1, state), 0u);
  std::memcpy(&got, state + 4, 2);
  EXPECT_EQ(got, buttons);

  uint8_t caps[20];
  ASSERT_EQ(getCaps(1, 0, caps), 0u);
  EXPECT_EQ(caps[0], 1);
  EXPECT_EQ(caps[4], 0xFF);
  EXPECT_EQ(caps[5], 0xF3);
  EXPECT_EQ(caps[8], 0xC0);
  EXPECT_EQ(setState(1, nullptr), 0u);
  EXPECT_EQ(g_vibrations, 0);

  // A real pad in that slot wins.
  g_connectedUser = 1;
  ASSERT_EQ(getState(1, state), 0u);
  EXPECT_EQ(state[4], 0x01);
  ASSERT_EQ(getCaps(1, 0, caps), 0u);
  EXPECT_EQ(caps[0], 0x11);
  EXPECT_EQ(setState(1, nullptr), 0u);
  EXPECT_EQ(g_vibrations, 1);
  g_connectedUser = 0;

  // Past the alive deadline the slot is disconnected again.
  b->aliveDeadline = GetTickCount64() - 1;
  EXPECT_EQ(getState(1, state), 1167u);
  EXPECT_EQ(getCaps(1, 0, caps), 1167u);
  EXPECT_EQ(setState(1, nullptr), 1167u);
}

TEST(XInputStubs, HookingTwiceAdopts) {
  void* stub = g_slots[0];
  ASSERT_NE(pads::xinputStubRecord(stub), nullptr);
  EXPECT_EQ(pads::xinputStubRecord(stub)->wrapped, reinterpret_cast<void*>(fakeGetState));
  ASSERT_TRUE(pads::hookXInputSlot(&g_slots[0], 0));
  EXPECT_EQ(g_slots[0], stub);
  EXPECT_EQ(pads::xinputStubRecord(reinterpret_cast<void*>(fakeGetState)), nullptr);
}

}  // namespace
