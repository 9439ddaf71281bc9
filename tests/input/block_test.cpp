// The input detours in this process: keys sent with SendInput, a scripted pad
// source as xinput1_4.dll, the stand-in's SDL3.dll; the block timing; the pad
// and mouse exports.
#include <gtest/gtest.h>

#include <windows.h>
#include <xinput.h>

#include <MinHook.h>
#include "harness.h"
#include "input.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
std::wstring winPath(const char* unixPath) {
  std::wstring p = L"Z:";
  for (const char* c = unixPath; *c; ++c) p += *c == '/' ? L'\\' : (wchar_t)*c;
  return p;
}

using PadsSet = void(WINAPI*)(DWORD, const XINPUT_GAMEPAD*);
using GetState = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
using SdlOpen = void* (*)(uint32_t);
using SdlButton = bool (*)(void*, int);
using SdlAxis = int16_t (*)(void*, int);
using SdlSet = void (*)(uint32_t, int, uint32_t, const int16_t*);

HMODULE pads = nullptr, sdl = nullptr;
uint64_t installMark = 0;

void sendKey(WORD vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
}

// Runs fn once as a script on the game thread.
void (*scriptFn)() = nullptr;
void scriptBody() { scriptFn(); }
void onGameThread(void (*fn)()) {
  scriptFn = fn;
  scriptRegister((HMODULE)0x9200000, scriptBody);
  harness::runFrame();
}

struct Input : ::testing::Test {
  static void SetUpTestSuite() {
    harness::setUp();
    // The pad source in xinput1_4.dll's place, and a layer's SDL3.dll, before the hooks go in.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + L"tvinput-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    CopyFileW(winPath(PADS_DLL).c_str(), (dir + L"\\xinput1_4.dll").c_str(), FALSE);
    pads = LoadLibraryW((dir + L"\\xinput1_4.dll").c_str());
    sdl = LoadLibraryW(winPath(SDL3_DLL).c_str());
    MH_Initialize();
    installMark = harness::mark();
    input::install();
  }
  void TearDown() override {
    input::update();  // nothing pending: every block ends
    input::update();
  }
};

TEST_F(Input, InstallHooksEveryInputWithoutComplaint) {
  ASSERT_NE(pads, nullptr);
  ASSERT_NE(sdl, nullptr);
  ASSERT_EQ(GetModuleHandleW(L"xinput1_4.dll"), pads);
  const auto lines = harness::linesSince(installMark);
  int input = 0, sdlLine = 0;
  for (const auto& l : lines) {
    input += l.rfind("input: ", 0) == 0;
    sdlLine += l == "input: SDL 3 loaded by the layer: the pads it reads are read too, from its own reads";
  }
  EXPECT_EQ(input, 1);
  EXPECT_EQ(sdlLine, 1);
}

TEST_F(Input, KeyboardBlockHidesKeysFromTheGameButNotFromRealKeyDown) {
  sendKey(VK_F13, true);
  sendKey(VK_F14, true);
  if (!(GetAsyncKeyState(VK_F13) & 0x8000)) {
    sendKey(VK_F13, false);
    sendKey(VK_F14, false);
    GTEST_SKIP() << "Wine did not deliver the keys sent to this window-less process";
  }
  blockGameKey(0);
  blockGameKey(256);
  input::update();
  EXPECT_NE(GetAsyncKeyState(VK_F13) & 0x8000, 0) << "0 and 256 block nothing";
  blockGameKey(VK_F13);
  EXPECT_NE(GetAsyncKeyState(VK_F13) & 0x8000, 0) << "asked, not yet taken";
  input::update();
  EXPECT_EQ(GetAsyncKeyState(VK_F13), 0);
  EXPECT_NE(GetAsyncKeyState(VK_F14) & 0x8000, 0);
  EXPECT_EQ(input::realKeyDown(VK_F13), 1);
  EXPECT_FALSE(input::isBlocked(1));
  blockGameInput(1);
  input::update();
  EXPECT_TRUE(input::isBlocked(1));
  EXPECT_FALSE(input::isBlocked(2 | 4));
  EXPECT_EQ(GetAsyncKeyState(VK_F14), 0);
  EXPECT_EQ(input::realKeyDown(VK_F14), 1);
  input::update();  // not asked again: over
  EXPECT_NE(GetAsyncKeyState(VK_F14) & 0x8000, 0);
  // A block lapses 500 ms after the last update even without one.
  blockGameInput(1);
  input::update();
  Sleep(520);
  EXPECT_FALSE(input::isBlocked(1));
  EXPECT_NE(GetAsyncKeyState(VK_F14) & 0x8000, 0);
  sendKey(VK_F13, false);
  sendKey(VK_F14, false);
  EXPECT_EQ(input::realKeyDown(VK_F13), 0);
}

XINPUT_STATE read(DWORD user, DWORD* rc) {
  XINPUT_STATE s{};
  *rc = ((GetState)(void*)GetProcAddress(pads, "XInputGetState"))(user, &s);
  return s;
}

GamepadState padSeen;
int padOk = -1, padKind = -1;
void readPads() {
  padOk = getPadState(&padSeen);
  padKind = getPadKind();
}

TEST_F(Input, PadBlockKeepsDpadAAndBFromTheGameWhilePluginsReadThemAll) {
  auto set = (PadsSet)(void*)GetProcAddress(pads, "tgpadsSet");
  XINPUT_GAMEPAD g{};
  g.wButtons = 0x5000 | 0x0004;  // A, X, D-pad left
  g.sThumbLX = 12000;
  g.bRightTrigger = 200;
  set(0, &g);
  DWORD rc;
  blockGameInput(2);
  input::update();
  XINPUT_STATE s = read(0, &rc);
  EXPECT_EQ(rc, (DWORD)ERROR_SUCCESS);
  EXPECT_EQ(s.Gamepad.wButtons, 0x4000);
  EXPECT_EQ(s.Gamepad.sThumbLX, 12000);
  EXPECT_EQ(s.Gamepad.bRightTrigger, 200);
  read(1, &rc);
  EXPECT_EQ(rc, (DWORD)ERROR_DEVICE_NOT_CONNECTED);  // passed on unchanged

  // Plugins: only on the game thread, unmasked.
  GamepadState off;
  memset(&off, 0x77, sizeof off);
  EXPECT_EQ(getPadState(&off), 0);
  EXPECT_EQ(off.buttons, 0);
  EXPECT_EQ(off.leftX, 0);
  EXPECT_EQ(getPadKind(), 0);
  Sleep(20);  // a new tick count: a fresh refresh
  onGameThread(readPads);
  EXPECT_EQ(padOk, 1);
  EXPECT_EQ(padSeen.buttons, 0x5004);
  EXPECT_EQ(padSeen.leftX, 12000);
  EXPECT_EQ(padSeen.rightTrigger, 200);
  EXPECT_EQ(padKind, 1);
  set(0, nullptr);
}

TEST_F(Input, SdlPadsAreReadFromTheLayersReadsAndBlockedOnSouthEastAndDpad) {
  auto open = (SdlOpen)(void*)GetProcAddress(sdl, "SDL_OpenGamepad");
  auto button = (SdlButton)(void*)GetProcAddress(sdl, "SDL_GetGamepadButton");
  auto axis = (SdlAxis)(void*)GetProcAddress(sdl, "SDL_GetGamepadAxis");
  auto set = (SdlSet)(void*)GetProcAddress(sdl, "tgsdlSetPad");
  void* pad = open(0);
  const int16_t axes[6] = {0, -32768, 0, 0, 32767, 0};
  set(0, 5, (1u << 0) | (1u << 2), axes);  // a PS4 pad: south and west held
  blockGameInput(2);
  input::update();
  EXPECT_FALSE(button(pad, 0));  // south: blocked
  EXPECT_TRUE(button(pad, 2));   // west: passes
  EXPECT_FALSE(button(pad, 1));
  for (int a = 0; a < 6; ++a) EXPECT_EQ(axis(pad, a), axes[a]);  // axes pass
  const uint64_t mark = harness::mark();
  Sleep(20);
  onGameThread(readPads);
  EXPECT_EQ(padOk, 1);
  EXPECT_EQ(padSeen.buttons & 0xF000, 0x5000);
  EXPECT_EQ(padSeen.leftY, 32767);
  EXPECT_EQ(padSeen.leftTrigger, 255);
  EXPECT_EQ(padKind, 2);
  EXPECT_EQ(harness::countLines(mark, "input: SDL pad 1: the layer reads it"), 1);
  // The layer stops reading: after a second the slot no longer counts.
  Sleep(1050);
  onGameThread(readPads);
  EXPECT_EQ(padSeen.buttons & 0x5000, 0);
  EXPECT_EQ(harness::countLines(mark, "input: SDL pad 1: the layer stopped reading it"), 1);
  EXPECT_EQ(padKind, 2);  // the last kind stays
}

TEST_F(Input, MouseStateRefusesSmallRecordsAndNeedsTheGameInFront) {
  MouseState m;
  memset(&m, 0x33, sizeof m);
  m.size = 16;
  EXPECT_EQ(getMouseState(&m), 0);
  EXPECT_EQ(m.inside, 0x33333333);  // nothing written
  EXPECT_EQ(getMouseState(nullptr), 0);
  m.size = sizeof m;
  EXPECT_EQ(getMouseState(&m), 0);  // no window of this process is in front
  EXPECT_EQ(m.size, sizeof m);
  EXPECT_EQ(m.x, 0.0f);
  EXPECT_EQ(m.inside, 0);
  EXPECT_EQ(m.buttons, 0u);
}

TEST_F(Input, PadRefreshTimesAreKeptOnlyWithThePerfLine) {
  input::takeStats();
  Sleep(20);
  input::refreshPads();
  EXPECT_EQ(input::takeStats().count, 0);
  setPerfLog(1);
  Sleep(20);
  input::refreshPads();
  input::refreshPads();  // the same tick count: no second refresh
  setPerfLog(0);
  input::Stats s = input::takeStats();
  EXPECT_EQ(s.count, 1);
  EXPECT_GE(s.maxMs, 0.0);
  EXPECT_EQ(input::takeStats().count, 0);
}
}  // namespace
