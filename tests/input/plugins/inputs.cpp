// Logs every key event, pad and mouse change it sees; blocks what TG_INPUTS
// asks for. Sets the stand-in's input start event once its script runs.
//   TG_INPUTS="wait=N blockkey=VK block=KINDS blockfrom=A blockto=B blockkinds=K faultkey=VK"
// Frames of the block window count from the frame the start event was set.
#include <cstdlib>
#include <cstring>

#include "plugin.h"

namespace {
// Zero turns a key or kind setting off. The frame counter starts at 0, so the -1 defaults match no
// frame.
int waitFrames = 5, blockKey = 0, blockAlways = 0, blockFrom = -1, blockTo = -1, blockKinds = 0, faultKey = 0;

void readConfig() {
  char text[512] = {};
  if (!GetEnvironmentVariableA("TG_INPUTS", text, sizeof text)) return;
  // Each word is cut in place at its '=', leaving the name in w and the value behind eq. Base 0
  // lets strtol take decimal or hex, so "blockkey=0x41" and "blockkey=65" both give 65. Words
  // without '=' and unknown names are skipped.
  for (char* w = strtok(text, " "); w; w = strtok(nullptr, " ")) {
    char* eq = strchr(w, '=');
    if (!eq) continue;
    *eq = 0;
    const int v = (int)strtol(eq + 1, nullptr, 0);
    if (!strcmp(w, "wait")) waitFrames = v;
    else if (!strcmp(w, "blockkey")) blockKey = v;
    else if (!strcmp(w, "block")) blockAlways = v;
    else if (!strcmp(w, "blockfrom")) blockFrom = v;
    else if (!strcmp(w, "blockto")) blockTo = v;
    else if (!strcmp(w, "blockkinds")) blockKinds = v;
    else if (!strcmp(w, "faultkey")) faultKey = v;
  }
}

void onKey(uint32_t vk, uint16_t repeats, uint8_t scan, int32_t ext, int32_t alt, int32_t was, int32_t up) {
  say("inputs: key 0x%02X rep %u scan %u ext %d alt %d was %d up %d", vk, repeats, scan, ext, alt, was, up);
}

void faulty(uint32_t vk, uint16_t, uint8_t, int32_t, int32_t, int32_t, int32_t up) {
  // Only the press faults, not the release; volatile keeps the compiler from dropping the write.
  if ((int)vk == faultKey && !up) *(volatile int*)nullptr = 1;
}

DWORD WINAPI ownThread(void*) {
  GamepadState s;
  // The filler bytes make a zeroed result proof that the call itself cleared the struct.
  memset(&s, 0x5A, sizeof s);
  const int r = getPadState(&s);
  bool zero = true;
  for (size_t i = 0; i < sizeof s; ++i) zero = zero && ((unsigned char*)&s)[i] == 0;
  say("inputs: own thread pad %d zeroed %d kind %d", r, zero ? 1 : 0, getPadKind());
  return 0;
}

void script() {
  for (int n = 0; n < waitFrames; ++n) scriptWait(0);
  wchar_t name[64];
  // The process id in the name gives each running process its own event, so the creator must build
  // the same name.
  swprintf(name, 64, L"Local\\TorvalenStandInInput-%lu", GetCurrentProcessId());
  HANDLE ev = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
  say("inputs: start event %s", ev && SetEvent(ev) ? "set" : "missing");
  if (ev) CloseHandle(ev);
  GamepadState last{};
  int lastOk = -1, lastKind = -1;
  MouseState lastMouse{};
  int lastMouseOk = -1;
  for (int k = 0;; ++k) {
    // The blocks are asked for again on every pass, before the pad and mouse are read.
    if (blockKey) blockGameKey(blockKey);
    if (blockAlways) blockGameInput(blockAlways);
    // The window is half open: blockfrom=10 and blockto=20 block passes 10 to 19, and the end is
    // logged at 20.
    if (blockKinds && k >= blockFrom && k < blockTo) blockGameInput(blockKinds);
    if (k == blockFrom) say("inputs: block %d from %d", blockKinds, k);
    if (k == blockTo) say("inputs: block %d ends at %d", blockKinds, k);
    GamepadState s{};
    const int ok = getPadState(&s);
    const int kind = getPadKind();
    // s is zeroed on each pass, so fields a call leaves unwritten compare as zero and not as stack
    // remains.
    if (ok != lastOk || kind != lastKind || memcmp(&s, &last, sizeof s)) {
      say("inputs: frame %d pad %d buttons 0x%04X lt %u rt %u lx %d ly %d rx %d ry %d kind %d", k, ok, s.buttons,
          s.leftTrigger, s.rightTrigger, s.leftX, s.leftY, s.rightX, s.rightY, kind);
      last = s, lastOk = ok, lastKind = kind;
    }
    MouseState m{};
    m.size = sizeof m;
    const int mok = getMouseState(&m);
    // The position isn't compared, so movement alone logs nothing; x and y show where the pointer
    // was when something else changed.
    if (mok != lastMouseOk || m.buttons != lastMouse.buttons || m.wheel != lastMouse.wheel ||
        m.inside != lastMouse.inside) {
      say("inputs: frame %d mouse %d x %.3f y %.3f inside %d buttons %u wheel %d", k, mok, m.x, m.y, m.inside,
          m.buttons, m.wheel);
      lastMouse = m, lastMouseOk = mok;
    }
    scriptWait(0);
  }
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // The settings must be read first: faultKey decides the second registration below, and the
    // script uses the rest.
    readConfig();
    say("inputs: loaded");
    keyboardHandlerRegister(onKey);
    // Handlers run in registration order, so onKey logs the press before this one faults.
    if (faultKey) keyboardHandlerRegister(faulty);
    scriptRegister(h, script);
    if (HANDLE t = CreateThread(nullptr, 0, ownThread, nullptr, 0, nullptr)) CloseHandle(t);
  }
  return TRUE;
}
