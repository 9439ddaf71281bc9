// Two copies of the menu's input code one after the other, as a plug-in
// reload makes them: the DLL holding it is loaded under two file names, the
// first freed before the second comes. What the stubs left in place by the
// first copy do under the second, with nothing reset in between.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gameinput_image.h"

namespace {

// --- a game image with a scripted GameInput ---------------------------------

struct Gamepad {
  uint32_t buttons;
  float leftTrigger, rightTrigger, leftX, leftY, rightX, rightY;
};

int g_creates = 0;
int g_releases = 0;  // of the IGameInput, not of its readings
ULONG __stdcall releaseInterface(void*) { return ULONG(g_creates - ++g_releases); }
ULONG __stdcall releaseReading(void*) { return 0; }

// The layer hands the game these keys (virtual keys) and this pad.
std::vector<uint8_t> g_keys = {'W', 0x26};
Gamepad g_pad{};
uint32_t __stdcall keyCount(void*) { return uint32_t(g_keys.size()); }
uint32_t __stdcall keyState(void*, uint32_t count, uint8_t* out) {
  uint32_t n = 0;
  for (; n < count && n < g_keys.size(); ++n) {
    std::memset(out + 12 * n, 0, 12);
    out[12 * n + 8] = g_keys[n];
  }
  return n;
}
bool __stdcall gamepadState(void*, Gamepad* s) {
  *s = g_pad;
  return true;
}
void* g_keyboardTable[23];
void* g_padTable[23];
struct Reading {
  void** table;
} g_keyboardReading{g_keyboardTable}, g_padReading{g_padTable};
bool g_keyboardReadingOn = false;  // the layer makes its keyboard reading later
HRESULT __stdcall currentReading(void*, uint32_t kind, void*, void** out) {
  *out = kind == 0x40000 ? static_cast<void*>(&g_padReading)
         : kind == 0x10 && g_keyboardReadingOn ? &g_keyboardReading
                                               : nullptr;
  return *out ? S_OK : E_FAIL;
}
void* g_gameInputTable[5] = {nullptr, nullptr, reinterpret_cast<void*>(releaseInterface), nullptr,
                             reinterpret_cast<void*>(currentReading)};
struct {
  void** table;
} g_gameInput{g_gameInputTable};
HRESULT __stdcall create(void** out) {
  ++g_creates;
  *out = &g_gameInput;
  return S_OK;
}

uint8_t* makeImage() { return padsfx::makeGameInputImage(create); }

// The layer's GetAsyncKeyState: every key down.
SHORT WINAPI layerKey(int) { return SHORT(0x8000); }

std::vector<uint8_t> gameKeys() {
  uint8_t e[8 * 12] = {};
  const uint32_t n = reinterpret_cast<uint32_t(__stdcall*)(void*, uint32_t, uint8_t*)>(g_keyboardTable[15])(
      &g_keyboardReading, 8, e);
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < n && i < 8; ++i) out.push_back(e[12 * i + 8]);
  return out;
}
uint32_t gameButtons() {
  Gamepad s{};
  reinterpret_cast<bool(__stdcall*)(void*, Gamepad*)>(g_padTable[22])(&g_padReading, &s);
  return s.buttons;
}

// --- one copy ---------------------------------------------------------------

std::wstring beside(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.find_last_of(L"\\/") + 1) + name;
}

struct Copy {
  std::wstring file;
  HMODULE module = nullptr;
  template <class F>
  F fn(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }
  explicit Copy(const wchar_t* name) {
    file = beside(name);
    CopyFileW(beside(L"pads_copy.dll").c_str(), file.c_str(), FALSE);
    module = LoadLibraryW(file.c_str());
  }
  void free() {
    FreeLibrary(module);
    module = nullptr;
    DeleteFileW(file.c_str());
  }
  ~Copy() {
    if (module) free();
  }
  void setGameBase(void* image) { fn<void (*)(void*)>("copySetGameBase")(image); }
  void upkeep() { fn<void (*)()>("copyGameInputUpkeep")(); }
  bool hookKeySlot(void** slot) { return fn<int (*)(void**)>("copyHookKeySlot")(slot) != 0; }
  void modeFrame() { fn<void (*)()>("copyModeFrame")(); }
  void menuFrame() { fn<void (*)()>("copyMenuFrame")(); }
  void shutdown() { fn<void (*)()>("copyShutdown")(); }
  volatile uint32_t* heldMaskOf(void* code) { return fn<volatile uint32_t* (*)(void*)>("copyHeldMaskOf")(code); }
};

constexpr uint32_t kA = 0x0004, kX = 0x0010, kUp = 0x0040, kLB = 0x0400;
constexpr uint32_t kMenuHeldMask = 0xFFFFFC33;

// The first copy holds the pad for a mode (the held mask 0) and knows only
// the layer's keyboard import (the game's keyboard reading comes later);
// the second hooks the keyboard reading first, then meets the import's stub.
// Either the first copy's unload gave the mask back, or (a copy before this
// release, or an unload that never ran) the second finds it at 0.
TEST(PadCopies, TheNextCopyKeepsOnlyTheMenusKeysAndButtons) {
  struct Case {
    const char* what;
    bool maskLeftAtZero;
  } const cases[] = {{"after a clean unload", false}, {"the mask left at 0 by the copy before", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t* image = makeImage();
    g_keyboardTable[2] = g_padTable[2] = reinterpret_cast<void*>(releaseReading);
    g_keyboardTable[14] = reinterpret_cast<void*>(keyCount);
    g_keyboardTable[15] = reinterpret_cast<void*>(keyState);
    g_padTable[22] = reinterpret_cast<void*>(gamepadState);
    g_keyboardReadingOn = false;
    g_creates = g_releases = 0;
    g_pad = Gamepad{kA | kX | kUp | kLB, 0, 0, 0, 0, 0, 0};
    // The layer's import slot, on a read-only page.
    auto** slot = static_cast<void**>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    *slot = reinterpret_cast<void*>(layerKey);
    DWORD old;
    VirtualProtect(slot, 4096, PAGE_READONLY, &old);
    auto key = [&](int vk) { return reinterpret_cast<SHORT(WINAPI*)(int)>(*slot)(vk); };

    Copy first(L"pads_copy_first.dll");
    ASSERT_NE(first.module, nullptr);
    first.setGameBase(image);
    first.upkeep();
    ASSERT_TRUE(first.hookKeySlot(slot));
    void* keyStub = *slot;
    ASSERT_NE(g_padTable[22], reinterpret_cast<void*>(gamepadState));
    ASSERT_EQ(g_keyboardTable[15], reinterpret_cast<void*>(keyState));  // no keyboard reading yet
    first.modeFrame();
    EXPECT_EQ(gameButtons(), 0u);
    first.shutdown();
    EXPECT_EQ(g_releases, g_creates) << "the unload keeps its IGameInput";
    void* padStub = g_padTable[22];
    first.free();
    EXPECT_EQ(gameButtons(), kA | kX | kUp | kLB);
    EXPECT_EQ(key(0x26), SHORT(0x8000));

    g_keyboardReadingOn = true;
    Copy second(L"pads_copy_second.dll");
    ASSERT_NE(second.module, nullptr);
    volatile uint32_t* mask = second.heldMaskOf(padStub);
    ASSERT_NE(mask, nullptr);
    if (c.maskLeftAtZero)
      *mask = 0;
    else
      EXPECT_EQ(*mask, kMenuHeldMask) << "the unload left the held mask at 0x" << std::hex << *mask;
    second.setGameBase(image);
    second.upkeep();  // the frame's GameInput step comes before its import scan
    ASSERT_NE(g_keyboardTable[15], reinterpret_cast<void*>(keyState));
    ASSERT_TRUE(second.hookKeySlot(slot));
    EXPECT_EQ(*slot, keyStub);  // adopted, not wrapped again
    EXPECT_EQ(g_padTable[22], padStub);
    second.menuFrame();
    EXPECT_EQ(gameKeys(), std::vector<uint8_t>{'W'});
    EXPECT_EQ(key(0x26), 0) << "Up reaches the game through the layer's import";
    EXPECT_EQ(key('W'), SHORT(0x8000));
    EXPECT_EQ(gameButtons(), kX | kLB) << "only A, B and the d-pad are the menu's";
    second.shutdown();
    EXPECT_EQ(g_creates, 2);
    EXPECT_EQ(g_releases, 2);
    second.free();
    EXPECT_EQ(key(0x26), SHORT(0x8000));
    EXPECT_EQ(gameButtons(), kA | kX | kUp | kLB);
    VirtualFree(slot, 0, MEM_RELEASE);
    VirtualFree(image, 0, MEM_RELEASE);
  }
}

}  // namespace
