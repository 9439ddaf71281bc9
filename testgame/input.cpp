#include "testgame/input.h"

#include <windows.h>
#include <xinput.h>

#include <string>
#include <vector>

#include "testgame/keymessages.h"
#include "testgame/window.h"

// The game imports XInputGetState by name and by ordinal 2 (see xinput_imports.def).
extern "C" __declspec(dllimport) DWORD WINAPI tgXInputGetStateOrdinal2(DWORD user, XINPUT_STATE* state);

namespace input {

namespace {

using inputscript::Kind;
using inputscript::MouseAction;

inputscript::Script script;
HANDLE startEvent = nullptr;
int64_t startFrame = -1;  // absolute frame of input frame 0; -1: not yet
HWND hwnd = nullptr;
WNDPROC baseProc = nullptr;
bool foreground = false;
std::vector<std::string> sent;

// What the game saw.
struct KeySeen {
  int64_t frames = 0, first = 0;
};
KeySeen keys[256];
struct PadSeen {
  int64_t ok = 0, failed = 0;
  uint32_t buttons = 0;  // ORed over every read
  int64_t bitFrames[16] = {};
  int16_t minAxis[6] = {}, maxAxis[6] = {};  // lt, rt, lx, ly, rx, ry
};
PadSeen pads[2][4];  // [by name, by ordinal][user]
struct SdlSeen {
  void* pad = nullptr;
  int64_t buttonFrames[16] = {};
  int16_t minAxis[6] = {}, maxAxis[6] = {};
};
SdlSeen sdl[4];
struct MouseSeen {
  int64_t down[3] = {}, up[3] = {}, wheel = 0, wheelSum = 0;
} mouse;
bool keyHeld[256] = {};
// Frames in which user32 itself (not the image's import, which a plugin may
// filter) had a key the script pressed down: a run whose desktop let a held
// key go early shows it here.
bool keyPressed[256] = {};
int64_t osHeldFrames[256] = {};
int64_t scriptHeldFrames[256] = {};  // frames the script had the key down
int64_t asyncHeldFrames[256] = {};
bool buttonHeld[3] = {};

using SdlOpen = void* (*)(uint32_t);
using SdlButton = bool (*)(void*, int);
using SdlAxis = int16_t (*)(void*, int);
using SdlSet = void (*)(uint32_t, int, uint32_t, const int16_t*);
using PadsSet = void(WINAPI*)(DWORD, const XINPUT_GAMEPAD*);

LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  keymessages::message(h, msg, wp, lp);
  switch (msg) {
    case WM_LBUTTONDOWN: ++mouse.down[0]; break;
    case WM_LBUTTONUP: ++mouse.up[0]; break;
    case WM_RBUTTONDOWN: ++mouse.down[1]; break;
    case WM_RBUTTONUP: ++mouse.up[1]; break;
    case WM_MBUTTONDOWN: ++mouse.down[2]; break;
    case WM_MBUTTONUP: ++mouse.up[2]; break;
    case WM_MOUSEWHEEL:
      ++mouse.wheel;
      mouse.wheelSum += (int16_t)HIWORD(wp);
      break;
    default: break;
  }
  return CallWindowProcW(baseProc, h, msg, wp, lp);
}

BOOL CALLBACK findOwn(HWND h, LPARAM out) {
  wchar_t cls[64];
  if (GetClassNameW(h, cls, 64) && !wcscmp(cls, window::kClass)) {
    *(HWND*)out = h;
    return FALSE;
  }
  return TRUE;
}

void note(int64_t r, const char* what, const char* result) {
  char line[160];
  snprintf(line, sizeof line, "input-sent %lld %s %s", (long long)r, what, result);
  sent.push_back(line);
}

void sendKey(int64_t r, int vk, bool down) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = (WORD)vk;
  in.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  UINT n = SendInput(1, &in, sizeof in);
  // A layer host reading input on a thread of its own reads it now, before this frame runs.
  using PassFn = void (*)();
  static const auto hostPass = (PassFn)(void*)GetProcAddress(GetModuleHandleW(nullptr), "larpInputPass");
  if (hostPass) hostPass();
  keyHeld[vk] = down;
  if (down) keyPressed[vk] = true;
  char what[48];
  snprintf(what, sizeof what, "key 0x%02X %s", vk, down ? "down" : "up");
  note(r, what, n == 1 ? "ok" : "failed");
}

void sendMouse(int64_t r, const inputscript::Event& e) {
  POINT p{e.x, e.y};
  if (hwnd) ClientToScreen(hwnd, &p);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = w > 1 ? (LONG)(((long long)p.x * 65535 + (w - 1) / 2) / (w - 1)) : 0;
  in.mi.dy = h > 1 ? (LONG)(((long long)p.y * 65535 + (h - 1) / 2) / (h - 1)) : 0;
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  static const char* names[] = {"move", "ldown", "lup", "rdown", "rup", "mdown", "mup", "wheel"};
  switch (e.action) {
    case MouseAction::Move: break;
    case MouseAction::LeftDown: in.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN, buttonHeld[0] = true; break;
    case MouseAction::LeftUp: in.mi.dwFlags |= MOUSEEVENTF_LEFTUP, buttonHeld[0] = false; break;
    case MouseAction::RightDown: in.mi.dwFlags |= MOUSEEVENTF_RIGHTDOWN, buttonHeld[1] = true; break;
    case MouseAction::RightUp: in.mi.dwFlags |= MOUSEEVENTF_RIGHTUP, buttonHeld[1] = false; break;
    case MouseAction::MiddleDown: in.mi.dwFlags |= MOUSEEVENTF_MIDDLEDOWN, buttonHeld[2] = true; break;
    case MouseAction::MiddleUp: in.mi.dwFlags |= MOUSEEVENTF_MIDDLEUP, buttonHeld[2] = false; break;
    case MouseAction::Wheel:
      in.mi.dwFlags |= MOUSEEVENTF_WHEEL;
      in.mi.mouseData = (DWORD)e.amount;
      break;
  }
  UINT n = SendInput(1, &in, sizeof in);
  char what[80];
  snprintf(what, sizeof what, "mouse %d %d %s", e.x, e.y, names[(int)e.action]);
  note(r, what, n == 1 ? "ok" : "failed");
}

void setPad(int64_t r, const inputscript::Event& e) {
  HMODULE m = GetModuleHandleW(L"tgpads.dll");
  auto set = m ? (PadsSet)(void*)GetProcAddress(m, "tgpadsSet") : nullptr;
  char what[64];
  snprintf(what, sizeof what, "pad %d 0x%04X", e.code, e.down ? e.buttons : 0);
  if (!set) return note(r, what, "no-pad-source");
  XINPUT_GAMEPAD g{};
  g.wButtons = (WORD)e.buttons;
  g.bLeftTrigger = (BYTE)e.axes[0];
  g.bRightTrigger = (BYTE)e.axes[1];
  g.sThumbLX = e.axes[2], g.sThumbLY = e.axes[3], g.sThumbRX = e.axes[4], g.sThumbRY = e.axes[5];
  set((DWORD)e.code, e.down ? &g : nullptr);
  note(r, what, "ok");
}

void setSdlPad(int64_t r, const inputscript::Event& e) {
  HMODULE m = GetModuleHandleW(L"SDL3.dll");
  auto set = m ? (SdlSet)(void*)GetProcAddress(m, "tgsdlSetPad") : nullptr;
  auto open = m ? (SdlOpen)(void*)GetProcAddress(m, "SDL_OpenGamepad") : nullptr;
  char what[64];
  snprintf(what, sizeof what, "sdl-pad %d 0x%X", e.code, e.buttons);
  if (!set || !open) return note(r, what, "no-sdl");
  set((uint32_t)e.code, e.type, e.buttons, e.axes);
  sdl[e.code].pad = open((uint32_t)e.code);
  note(r, what, "ok");
}

void readPad(int route, DWORD user) {
  XINPUT_STATE s{};
  DWORD rc = route == 0 ? XInputGetState(user, &s) : tgXInputGetStateOrdinal2(user, &s);
  PadSeen& p = pads[route][user];
  if (rc != ERROR_SUCCESS) {
    ++p.failed;
    return;
  }
  ++p.ok;
  p.buttons |= s.Gamepad.wButtons;
  for (int b = 0; b < 16; ++b)
    if (s.Gamepad.wButtons & (1u << b)) ++p.bitFrames[b];
  const int16_t v[6] = {s.Gamepad.bLeftTrigger, s.Gamepad.bRightTrigger, s.Gamepad.sThumbLX,
                        s.Gamepad.sThumbLY,     s.Gamepad.sThumbRX,      s.Gamepad.sThumbRY};
  for (int a = 0; a < 6; ++a) {
    if (v[a] < p.minAxis[a]) p.minAxis[a] = v[a];
    if (v[a] > p.maxAxis[a]) p.maxAxis[a] = v[a];
  }
}

void readSdl() {
  HMODULE m = GetModuleHandleW(L"SDL3.dll");
  if (!m) return;
  auto button = (SdlButton)(void*)GetProcAddress(m, "SDL_GetGamepadButton");
  auto axis = (SdlAxis)(void*)GetProcAddress(m, "SDL_GetGamepadAxis");
  for (SdlSeen& s : sdl) {
    if (!s.pad) continue;
    for (int b = 0; button && b < 16; ++b)
      if (button(s.pad, b)) ++s.buttonFrames[b];
    for (int a = 0; axis && a < 6; ++a) {
      const int16_t v = axis(s.pad, a);
      if (v < s.minAxis[a]) s.minAxis[a] = v;
      if (v > s.maxAxis[a]) s.maxAxis[a] = v;
    }
  }
}

// Keys left down on this desktop (a run that ended mid-press, by a plugin's
// SendInput or a script's) go up; asked of user32 itself, as the image's own
// import may be a plugin's filter. Their codes are added to out.
void releaseKeysLeftDown(std::vector<int>* out) {
  using AsyncKeyFn = SHORT(WINAPI*)(int);
  const auto asyncKey = (AsyncKeyFn)(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetAsyncKeyState");
  for (int vk = 8; asyncKey && vk < 256; ++vk)
    if (asyncKey(vk) & 0x8000) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = (WORD)vk;
      in.ki.wScan = (WORD)MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
      in.ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(1, &in, sizeof in);
      if (out) out->push_back(vk);
    }
}
std::vector<int> downAtStart;

}  // namespace

void start(const inputscript::Script& s) {
  releaseKeysLeftDown(&downAtStart);
  script = s;
  if (!script.startEvent.empty()) {
    // Local\<name>-<process id>: the plugin that starts the input opens it by the same name.
    const std::wstring name = L"Local\\" + script.startEvent + L"-" + std::to_wstring(GetCurrentProcessId());
    startEvent = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  } else {
    startFrame = 0;
  }
  EnumThreadWindows(GetCurrentThreadId(), findOwn, (LPARAM)&hwnd);
  if (hwnd) {
    baseProc = (WNDPROC)SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)proc);
    keymessages::start(hwnd);
    if (!script.events.empty()) SetForegroundWindow(hwnd);
  }
  // Wine sets the keys it holds to X's own view of the keyboard whenever the
  // pointer enters one of its windows (as an overlay shown over this one
  // does), and X never saw the keys sent here: scripted keys then go up early.
  // Without mouse input in the script the pointer waits in a corner outside
  // the window.
  bool mouse = false;
  for (const inputscript::Event& e : script.events) mouse = mouse || e.kind == Kind::Mouse;
  if (!script.events.empty() && !mouse)
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

bool frameBegin(int64_t f) {
  if (startFrame < 0 && startEvent && WaitForSingleObject(startEvent, 0) == WAIT_OBJECT_0) {
    startFrame = f;
    if (hwnd) {
      SetForegroundWindow(hwnd);
      foreground = GetForegroundWindow() == hwnd;
    }
  }
  if (startFrame < 0) return true;
  const int64_t r = f - startFrame;
  if (script.endAfter > 0 && r >= script.endAfter) return false;
  for (const inputscript::Event& e : script.events) {
    if (e.frame != r) continue;
    switch (e.kind) {
      case Kind::Key: sendKey(r, e.code, e.down); break;
      case Kind::Pad: setPad(r, e); break;
      case Kind::SdlPad: setSdlPad(r, e); break;
      case Kind::Mouse: sendMouse(r, e); break;
    }
  }
  return true;
}

void read(int64_t f) {
  // The window thread's own key state, from user32 itself: a hook may stand
  // in front of GetAsyncKeyState (Torvalen's does, blocking game input), but
  // the queue's state follows every key message this thread took, eaten by a
  // subclass or not.
  using KeyStateFn = SHORT(WINAPI*)(int);
  static const auto osKey = (KeyStateFn)(void*)GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetKeyState");
  // The desktop's async state under any hook on user32's GetAsyncKeyState.
  static const auto asyncKey = [] {
    HMODULE w32u = GetModuleHandleW(L"win32u.dll");
    FARPROC p = w32u ? GetProcAddress(w32u, "NtUserGetAsyncKeyState") : nullptr;
    return (KeyStateFn)(void*)(p ? p : GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetAsyncKeyState"));
  }();
  for (int vk = 1; osKey && vk <= 254; ++vk)
    if (keyHeld[vk]) {
      ++scriptHeldFrames[vk];
      if (osKey(vk) & 0x8000) ++osHeldFrames[vk];
      if (asyncKey && (asyncKey(vk) & 0x8000)) ++asyncHeldFrames[vk];
    }
  for (int vk = 1; vk <= 254; ++vk) {
    if (!(GetAsyncKeyState(vk) & 0x8000)) continue;
    if (keys[vk].frames++ == 0) keys[vk].first = startFrame >= 0 ? f - startFrame : -1;
  }
  for (int route = 0; route < 2; ++route)
    for (DWORD u = 0; u < 4; ++u) readPad(route, u);
  readSdl();
}

void finish() {
  for (int vk = 1; vk < 256; ++vk)
    if (keyHeld[vk]) sendKey(-1, vk, false);
  releaseKeysLeftDown(nullptr);
  static const MouseAction ups[3] = {MouseAction::LeftUp, MouseAction::RightUp, MouseAction::MiddleUp};
  for (int b = 0; b < 3; ++b)
    if (buttonHeld[b]) {
      inputscript::Event e;
      e.kind = Kind::Mouse;
      e.action = ups[b];
      sendMouse(-1, e);
    }
}

void dump(FILE* f) {
  if (startFrame < 0)
    fprintf(f, "input-start none\n");
  else
    fprintf(f, "input-start %lld foreground %s\n", (long long)startFrame, foreground ? "yes" : "no");
  for (int vk : downAtStart) fprintf(f, "input-down-at-start 0x%02X (let go)\n", vk);
  for (int vk = 1; vk < 256; ++vk)
    if (keyPressed[vk]) fprintf(f, "os-key 0x%02X frames %lld of %lld async %lld\n", vk, (long long)osHeldFrames[vk],
                                (long long)scriptHeldFrames[vk], (long long)asyncHeldFrames[vk]);
  for (const std::string& s : sent) fprintf(f, "%s\n", s.c_str());
  for (int vk = 1; vk < 256; ++vk)
    if (keys[vk].frames)
      fprintf(f, "key-seen 0x%02X frames %lld first %lld\n", vk, (long long)keys[vk].frames,
              (long long)keys[vk].first);
  static const char* routes[2] = {"by-name", "by-ordinal"};
  for (int route = 0; route < 2; ++route)
    for (int u = 0; u < 4; ++u) {
      const PadSeen& p = pads[route][u];
      fprintf(f, "xinput %s user %d ok %lld failed %lld buttons 0x%04X lt %d rt %d lx %d..%d ly %d..%d\n",
              routes[route], u, (long long)p.ok, (long long)p.failed, p.buttons, p.maxAxis[0], p.maxAxis[1],
              p.minAxis[2], p.maxAxis[2], p.minAxis[3], p.maxAxis[3]);
      for (int b = 0; b < 16; ++b)
        if (p.bitFrames[b])
          fprintf(f, "xinput-bit %s user %d 0x%04X frames %lld\n", routes[route], u, 1u << b,
                  (long long)p.bitFrames[b]);
    }
  for (int i = 0; i < 4; ++i) {
    const SdlSeen& s = sdl[i];
    if (!s.pad) continue;
    for (int b = 0; b < 16; ++b)
      if (s.buttonFrames[b]) fprintf(f, "sdl-button pad %d button %d frames %lld\n", i, b, (long long)s.buttonFrames[b]);
    for (int a = 0; a < 6; ++a)
      fprintf(f, "sdl-axis pad %d axis %d %d..%d\n", i, a, s.minAxis[a], s.maxAxis[a]);
  }
  fprintf(f, "mouse ldown %lld lup %lld rdown %lld rup %lld mdown %lld mup %lld wheel %lld wheel-sum %lld\n",
          (long long)mouse.down[0], (long long)mouse.up[0], (long long)mouse.down[1], (long long)mouse.up[1],
          (long long)mouse.down[2], (long long)mouse.up[2], (long long)mouse.wheel, (long long)mouse.wheelSum);
}

}  // namespace input
