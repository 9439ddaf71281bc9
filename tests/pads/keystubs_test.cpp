// Keyboard stubs on import-like slots of this program: kept keys read as up
// while the hold deadline lasts, releases pass, a second hook adopts.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "common/guard/guard.h"
#include "ui/keystubs.h"

namespace {

SHORT WINAPI fakeKey(int) { return SHORT(0x8000); }
BOOL WINAPI fakeKeyboard(PBYTE buffer) {
  std::memset(buffer, 0x80, 256);
  return TRUE;
}
USHORT g_rawKey = 0;
USHORT g_rawFlags = 0;
UINT g_headerSize = 0;
UINT WINAPI fakeRaw(HRAWINPUT, UINT command, LPVOID data, PUINT size, UINT headerSize) {
  g_headerSize = headerSize;
  if (!data) {
    *size = sizeof(RAWINPUT);
    return 0;
  }
  auto* r = static_cast<RAWINPUT*>(data);
  std::memset(r, 0, 40);
  r->header.dwType = command == RID_INPUT ? RIM_TYPEKEYBOARD : RIM_TYPEMOUSE;
  r->header.dwSize = 40;
  r->data.keyboard.MakeCode = 0x1E;
  r->data.keyboard.Flags = g_rawFlags;
  r->data.keyboard.VKey = g_rawKey;
  r->data.keyboard.Message = WM_KEYDOWN;
  return 40;
}

struct KeyEntry {
  uint32_t scanCode;
  uint32_t codePoint;
  uint8_t virtualKey;
  uint8_t deadKey;
  uint8_t pad[2];
};
static_assert(sizeof(KeyEntry) == 12, "GameInput key entry");
const uint8_t kDown[3] = {'W', 'A', 'D'};
uint32_t __stdcall fakeGetKeyState(void*, uint32_t count, KeyEntry* states) {
  if (!states) return 0;
  uint32_t n = count < 3 ? count : 3;
  for (uint32_t i = 0; i < n; ++i) states[i] = KeyEntry{0x11u + i, kDown[i], kDown[i], 0, {0, 0}};
  return n;
}
uint32_t __stdcall fakeGetKeyCount(void*) { return 3; }

using KeyFn = SHORT(WINAPI*)(int);
using KeyboardFn = BOOL(WINAPI*)(PBYTE);
using RawFn = UINT(WINAPI*)(HRAWINPUT, UINT, LPVOID, PUINT, UINT);
using GetKeyStateFn = uint32_t(__stdcall*)(void*, uint32_t, KeyEntry*);
using GetKeyCountFn = uint32_t(__stdcall*)(void*);

// Import-like slots on a read-only page, as an import table is after loading.
void** g_slots = nullptr;
enum { kAsync, kState, kKeyboard, kRawSlot, kGameState, kGameCount };

class KeyStubs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_slots = static_cast<void**>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    g_slots[kAsync] = reinterpret_cast<void*>(fakeKey);
    g_slots[kState] = reinterpret_cast<void*>(fakeKey);
    g_slots[kKeyboard] = reinterpret_cast<void*>(fakeKeyboard);
    g_slots[kRawSlot] = reinterpret_cast<void*>(fakeRaw);
    g_slots[kGameState] = reinterpret_cast<void*>(fakeGetKeyState);
    g_slots[kGameCount] = reinterpret_cast<void*>(fakeGetKeyCount);
    DWORD old;
    VirtualProtect(g_slots, 4096, PAGE_READONLY, &old);
    ASSERT_TRUE(pads::hookKeyboardSlot(&g_slots[kAsync], pads::kKeyState, nullptr));
    ASSERT_TRUE(pads::hookKeyboardSlot(&g_slots[kState], pads::kKeyState, nullptr));
    ASSERT_TRUE(pads::hookKeyboardSlot(&g_slots[kKeyboard], pads::kKeyboardState, nullptr));
    ASSERT_TRUE(pads::hookKeyboardSlot(&g_slots[kRawSlot], pads::kRawInput, nullptr));
    ASSERT_TRUE(pads::hookKeyboardSlot(&g_slots[kGameState], pads::kGameKeyState, nullptr));
    ASSERT_TRUE(pads::hookKeyboardSlot(&g_slots[kGameCount], pads::kGameKeyCount,
                                       reinterpret_cast<void*>(fakeGetKeyState)));
  }
  void SetUp() override {
    pads::KeyboardBlock* b = pads::keyboardBlock();
    ASSERT_NE(b, nullptr);
    std::memset(b->keys, 0, sizeof b->keys);
    b->keys['A' / 8] |= uint8_t(1u << ('A' % 8));
    b->holdDeadline = GetTickCount64() + 60000;
  }
  static SHORT key(int slot, int vk) { return reinterpret_cast<KeyFn>(g_slots[slot])(vk); }
  static RAWINPUT raw(USHORT vk, USHORT flags, UINT* result) {
    g_rawKey = vk;
    g_rawFlags = flags;
    RAWINPUT r;
    UINT size = sizeof r;
    *result = reinterpret_cast<RawFn>(g_slots[kRawSlot])(reinterpret_cast<HRAWINPUT>(1), RID_INPUT, &r, &size,
                                                         sizeof(RAWINPUTHEADER));
    return r;
  }
  static std::vector<uint8_t> gameKeys(uint32_t room, uint32_t* result) {
    KeyEntry e[4] = {};
    *result = reinterpret_cast<GetKeyStateFn>(g_slots[kGameState])(nullptr, room, e);
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < *result && i < 4; ++i) out.push_back(e[i].virtualKey);
    return out;
  }
};

TEST_F(KeyStubs, KeptKeysReadUpThroughEveryKeyboardImport) {
  for (int slot : {kAsync, kState}) {
    EXPECT_EQ(key(slot, 'A'), 0) << slot;
    EXPECT_EQ(key(slot, 'W'), SHORT(0x8000)) << slot;
    EXPECT_EQ(key(slot, 'A' + 256), SHORT(0x8000)) << slot;  // outside 0..255: passes
  }
  BYTE state[256];
  EXPECT_TRUE(reinterpret_cast<KeyboardFn>(g_slots[kKeyboard])(state));
  EXPECT_EQ(state['A'], 0x00);
  EXPECT_EQ(state['W'], 0x80);
  EXPECT_EQ(state['B'], 0x80);

  UINT result = 0;
  RAWINPUT r = raw('A', RI_KEY_MAKE, &result);
  EXPECT_EQ(result, 40u);
  EXPECT_EQ(g_headerSize, sizeof(RAWINPUTHEADER));  // the fifth argument reaches the wrapped function
  EXPECT_EQ(r.data.keyboard.VKey, 0xFF);
  EXPECT_EQ(r.data.keyboard.MakeCode, 0);
  r = raw('A', RI_KEY_BREAK, &result);  // a release passes
  EXPECT_EQ(r.data.keyboard.VKey, 'A');
  EXPECT_EQ(r.data.keyboard.MakeCode, 0x1E);
  r = raw('W', RI_KEY_MAKE, &result);
  EXPECT_EQ(r.data.keyboard.VKey, 'W');
}

TEST_F(KeyStubs, GameInputKeysLeaveTheKeptOneOutInOrder) {
  uint32_t n = 0;
  EXPECT_EQ(gameKeys(2, &n), (std::vector<uint8_t>{'W', 'D'}));
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(gameKeys(1, &n), (std::vector<uint8_t>{'W'}));
  EXPECT_EQ(reinterpret_cast<GetKeyCountFn>(g_slots[kGameCount])(nullptr), 2u);
  EXPECT_EQ(reinterpret_cast<GetKeyStateFn>(g_slots[kGameState])(nullptr, 2, nullptr), 0u);  // no array: unchanged
}

TEST_F(KeyStubs, EffectsEndWhenTheDeadlineLapses) {
  pads::keyboardBlock()->holdDeadline = GetTickCount64() - 1;
  EXPECT_EQ(key(kAsync, 'A'), SHORT(0x8000));
  BYTE state[256];
  reinterpret_cast<KeyboardFn>(g_slots[kKeyboard])(state);
  EXPECT_EQ(state['A'], 0x80);
  UINT result = 0;
  EXPECT_EQ(raw('A', RI_KEY_MAKE, &result).data.keyboard.VKey, 'A');
  uint32_t n = 0;
  EXPECT_EQ(gameKeys(2, &n), (std::vector<uint8_t>{'W', 'A'}));
  EXPECT_EQ(reinterpret_cast<GetKeyCountFn>(g_slots[kGameCount])(nullptr), 3u);
  pads::keyboardBlock()->holdDeadline = 0;
  EXPECT_EQ(key(kState, 'A'), SHORT(0x8000));
}

TEST_F(KeyStubs, HookingASlotTwiceAdoptsTheStub) {
  void* stub = g_slots[kAsync];
  pads::KeyboardRecord* r = pads::keyboardStubRecord(stub);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->wrapped, reinterpret_cast<void*>(fakeKey));
  EXPECT_EQ(r->block, pads::keyboardBlock());
  ASSERT_TRUE(pads::hookKeyboardSlot(&g_slots[kAsync], pads::kKeyState, nullptr));
  EXPECT_EQ(g_slots[kAsync], stub);
  EXPECT_EQ(pads::keyboardStubRecord(reinterpret_cast<void*>(fakeKey)), nullptr);
  // The slot's page keeps its protection.
  MEMORY_BASIC_INFORMATION mbi;
  VirtualQuery(g_slots, &mbi, sizeof mbi);
  EXPECT_EQ(mbi.Protect, DWORD(PAGE_READONLY));
}

// --- a slot on a page that also holds running code ---------------------------

// mov rax, flag; spin: mov ecx, [rax]; test ecx, ecx; jz spin; ret
const uint8_t kSpin[] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0x8B, 0x08, 0x85, 0xC9, 0x74, 0xFA, 0xC3};

struct Spinner {
  void* code;
  volatile LONG started;
};
void spin(void* arg) {
  auto* s = static_cast<Spinner*>(arg);
  s->started = 1;
  reinterpret_cast<void (*)()>(s->code)();
}
DWORD WINAPI spinThread(LPVOID arg) { return guard::callGuarded(spin, arg); }

// Import tables may share a page with code (a layer's program merges them):
// swapping a slot there must leave the page executable for a thread running in it.
TEST(SwapPointer, ASlotBesideRunningCodeLeavesItsPageExecutable) {
  for (DWORD protect : {DWORD(PAGE_EXECUTE_READ), DWORD(PAGE_EXECUTE_READWRITE)}) {
    SCOPED_TRACE(protect);
    auto* page = static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(page, nullptr);
    static volatile LONG stop;
    stop = 0;
    std::memcpy(page, kSpin, sizeof kSpin);
    volatile LONG* flag = &stop;
    std::memcpy(page + 2, &flag, sizeof flag);
    void** slot = reinterpret_cast<void**>(page + 0x800);
    *slot = reinterpret_cast<void*>(fakeKey);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(page, 4096, protect, &old));
    FlushInstructionCache(GetCurrentProcess(), page, 4096);

    Spinner spinner{page, 0};
    HANDLE t = CreateThread(nullptr, 0, spinThread, &spinner, 0, nullptr);
    ASSERT_NE(t, nullptr);
    while (!spinner.started) Sleep(1);
    Sleep(20);
    ASSERT_TRUE(pads::hookKeyboardSlot(slot, pads::kKeyState, nullptr));
    void* stub = *slot;
    ASSERT_NE(pads::keyboardStubRecord(stub), nullptr);
    for (int i = 0; i < 2000; ++i) {
      ASSERT_TRUE(pads::swapPointer(slot, reinterpret_cast<void*>(fakeKey)));
      ASSERT_TRUE(pads::swapPointer(slot, stub));
    }
    stop = 1;
    ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    EXPECT_EQ(code, 0u) << "the thread running beside the slot faulted";
    EXPECT_EQ(*slot, stub);
    MEMORY_BASIC_INFORMATION mbi;
    VirtualQuery(page, &mbi, sizeof mbi);
    EXPECT_EQ(mbi.Protect, protect);
    EXPECT_EQ(reinterpret_cast<KeyFn>(*slot)('W'), SHORT(0x8000));
  }
}

}  // namespace
