/*
 * Polls keys and pads over and over through several imports, hands the result to GameInput.dll's
 * feed functions when they exist, and watches whether the import slots get redirected. start()
 * loads the companion modules, records the slots and then starts the thread whose loop() makes the
 * passes; passNow() adds a pass from another thread under the same lock. Changes go to larp.log as
 * they are seen, while totals gather in the globals until stop() writes them to larp-state.txt.
 */
#include "testgame/larp/larpinput.h"

#include <windows.h>
#include <xinput.h>

#include <cstdint>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
__declspec(dllimport) DWORD WINAPI larpXInputOrdinal2(DWORD user, XINPUT_STATE* state);
__declspec(dllimport) DWORD WINAPI larpXInputOrdinal3(DWORD user, XINPUT_VIBRATION* vibration);
__declspec(dllimport) DWORD WINAPI larpXInputOrdinal4(DWORD user, DWORD flags, XINPUT_CAPABILITIES* caps);
__declspec(dllimport) void WINAPI larpXInputOrdinal5(BOOL enable);
__declspec(dllimport) DWORD WINAPI larpXInputOrdinal100(DWORD user, XINPUT_STATE* state);
}

namespace larpinput {
namespace {

std::wstring g_dir;
Options g_options;
HANDLE g_thread = nullptr;
volatile LONG g_stop = 0;

// What the host saw, per import.
enum Route { kAsync, kKeyState, kKeyboardState, kRoutes };
// Counts passes in which the key was down, not presses: a key held for 50 passes adds 50.
int64_t g_keyFrames[kRoutes][256] = {};
bool g_keyWasDown[kRoutes][256] = {};
int64_t g_rawCalls = 0;
struct PadSeen {
  int64_t ok = 0, failed = 0;
  uint32_t buttons = 0;
};
enum PadRoute { kByName, kOrdinal2, kOrdinal100, kPadRoutes };
PadSeen g_pads[kPadRoutes];
int64_t g_capsOk = 0, g_setOk = 0, g_passes = 0;

// plain is the library's own export and last the value seen at the previous check; comparing the
// slot with both tells a first stub from a later one.
struct Slot {
  std::string label;
  void** slot;
  void* plain;
  void* last;
};
std::vector<Slot> g_slots;

// The modules beside the host, when they are there.
using Poll = int (*)(int);
Poll g_besidePoll = nullptr, g_xinputNamedPoll = nullptr;

// The scripted DualSense read by the host itself (--read-hid-pad).
using HidLatest = int (*)(int, uint8_t*, int);
HidLatest g_hidLatest = nullptr;
int64_t g_hidReads = 0;
uint16_t g_hidButtons = 0;  // ORed over every read, XInput bits
// What W and S added as triggers (--ws-triggers).
int64_t g_wsFrames[2] = {};

// A DualSense USB report (id 1): the hat and face buttons in byte 8, L1 and
// R1 in byte 9, in XInput bits.
uint16_t dualSenseButtons(const uint8_t* r, int n) {
  // Byte 9 is read below, so at least 10 bytes are needed; a shorter report or another id counts
  // as no buttons.
  if (n < 10 || r[0] != 0x01) return 0;
  // The hat runs clockwise from 0, up; 8 and above mean centred. A byte 8 of 0x21 is hat 1 (up and
  // right, 0x0009) with Cross (0x1000), giving 0x1009.
  static const uint16_t hat[8] = {0x0001, 0x0009, 0x0008, 0x000A, 0x0002, 0x0006, 0x0004, 0x0005};
  uint16_t b = (r[8] & 0x0F) < 8 ? hat[r[8] & 0x0F] : 0;
  if (r[8] & 0x10) b |= 0x4000;  // Square: X
  if (r[8] & 0x20) b |= 0x1000;  // Cross: A
  if (r[8] & 0x40) b |= 0x2000;  // Circle: B
  if (r[8] & 0x80) b |= 0x8000;  // Triangle: Y
  if (r[9] & 0x01) b |= 0x0100;  // L1
  if (r[9] & 0x02) b |= 0x0200;  // R1
  return b;
}

// The file is opened and closed for each line, so lines already noted do not wait in a buffer if
// the process ends early. A line is dropped when the file can't be opened.
void note(const char* line) {
  FILE* f = _wfopen((g_dir + L"\\larp.log").c_str(), L"ab");
  if (!f) return;
  fprintf(f, "%s\n", line);
  fclose(f);
}

bool interesting(const char* library, const char* name) {
  // Each import of an XInput library counts, also one by ordinal, where name is null; from other
  // libraries just the four functions below do.
  if (!_strnicmp(library, "xinput", 6)) return true;
  for (const char* k : {"GetAsyncKeyState", "GetKeyState", "GetKeyboardState", "GetRawInputData"})
    if (name && !strcmp(name, k)) return true;
  return false;
}

// The XInput and keyboard import slots of a module, with what each held at start.
void collectSlots(const char* moduleName) {
  // A module handle is the address the image is mapped at, so the headers can be walked in memory.
  // A module that isn't loaded adds no slots.
  auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleA(moduleName));
  if (!base) return;
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    const char* library = reinterpret_cast<const char*>(base + d->Name);
    HMODULE lib = GetModuleHandleA(library);
    std::string lower(library);  // labels name libraries in lower case
    for (char& c : lower) c = char(tolower(static_cast<unsigned char>(c)));
    // The loader overwrites the FirstThunk entries with addresses, while OriginalFirstThunk keeps
    // the names and ordinals; the same index in both is the same import.
    auto* names = reinterpret_cast<uint64_t*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<void**>(base + d->FirstThunk);
    for (int i = 0; slots[i]; ++i) {
      char label[160];
      const char* name = nullptr;
      void* plain = nullptr;
      // The top bit marks an import by ordinal, with the number in the low 16 bits; otherwise the
      // entry is the offset of a name.
      if (names[i] & IMAGE_ORDINAL_FLAG64) {
        snprintf(label, sizeof label, "%s %s#%u", moduleName, lower.c_str(), unsigned(names[i] & 0xFFFF));
        plain = lib ? reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(names[i] & 0xFFFF))) : nullptr;
      } else {
        name = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names[i])->Name;
        snprintf(label, sizeof label, "%s %s!%s", moduleName, lower.c_str(), name);
        plain = lib ? reinterpret_cast<void*>(GetProcAddress(lib, name)) : nullptr;
      }
      if (!interesting(library, name)) continue;
      // Both values start as the export's address, not the slot's content, so a slot redirected
      // before this point is noted at the first check. The slot's address is kept, so the module
      // has to stay mapped while checkSlots() runs.
      g_slots.push_back({label, &slots[i], plain, plain});
    }
  }
}

// A slot taking a stub notes "stubbed"; one whose stub is replaced by
// another (a stub stacked on a stub) notes "stubbed again".
void checkSlots() {
  for (Slot& s : g_slots) {
    void* now = *s.slot;
    if (now == s.last) continue;
    // For a slot going from A (plain) to B, to C and back to A, this gives "stubbed", "stubbed
    // again" and "plain". Changes between two checks show up as one.
    const char* what = now == s.plain ? "plain" : s.last == s.plain ? "stubbed" : "stubbed again";
    s.last = now;
    char line[200];
    snprintf(line, sizeof line, "larp: slot %s %s", s.label.c_str(), what);
    note(line);
  }
}

using FeedKeys = void (*)(const uint8_t*, int);
// Passed by pointer into another module, so the field order and sizes must match what that
// function reads.
struct Gamepad {
  uint32_t buttons;
  float lt, rt, lx, ly, rx, ry;
};
using FeedPad = void (*)(const Gamepad*);

// Entries at the same index in the two tables belong together, so they must be changed as pairs.
// 0x1010 matches entries 0 and 10 and gives 0x0004 | 0x0001 = 0x0005.
uint32_t gameInputButtons(uint16_t x) {
  static const uint16_t from[14] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0001, 0x0002, 0x0004,
                                    0x0008, 0x0100, 0x0200, 0x0010, 0x0020, 0x0040, 0x0080};
  static const uint32_t to[14] = {0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080, 0x0100,
                                  0x0200, 0x0400, 0x0800, 0x0001, 0x0002, 0x1000, 0x2000};
  uint32_t out = 0;
  for (int i = 0; i < 14; ++i)
    if (x & from[i]) out |= to[i];
  return out;
}

void readPad(PadRoute route, XINPUT_STATE& s) {
  DWORD rc = route == kByName ? XInputGetState(0, &s)
             : route == kOrdinal2 ? larpXInputOrdinal2(0, &s)
                                  : larpXInputOrdinal100(0, &s);
  PadSeen& p = g_pads[route];
  // One route does the logging, so a single change of the pad isn't written three times.
  if (route == kOrdinal2) {
    // Each change of user 0 (connected, its buttons) goes to larp.log.
    static bool wasOk = false;
    static WORD wasButtons = 0;
    const bool ok = rc == ERROR_SUCCESS;
    if (ok != wasOk || (ok && s.Gamepad.wButtons != wasButtons)) {
      char line[96];
      const unsigned long long at = GetTickCount64();
      if (ok)
        snprintf(line, sizeof line, "larp: xinput user 0 buttons 0x%04X at %llu ms", s.Gamepad.wButtons, at);
      else
        snprintf(line, sizeof line, "larp: xinput user 0 not connected at %llu ms", at);
      note(line);
    }
    wasOk = ok;
    wasButtons = ok ? s.Gamepad.wButtons : 0;
  }
  if (rc == ERROR_SUCCESS) {
    ++p.ok;
    p.buttons |= s.Gamepad.wButtons;
  } else {
    ++p.failed;
    // Leaves a neutral pad after a failed read, so pass() feeds no buttons and centred sticks from
    // it.
    s = XINPUT_STATE{};
  }
}

// Each change of a key as one of the host's imports reads it goes to
// larp.log, stamped on the clock of the unload line.
void keyRead(Route route, int vk, bool down) {
  // Counted before the early return, because a held key counts in each pass but is logged only
  // when it changes.
  if (down) ++g_keyFrames[route][vk];
  if (down == g_keyWasDown[route][vk]) return;
  g_keyWasDown[route][vk] = down;
  static const char* names[kRoutes] = {"GetAsyncKeyState", "GetKeyState", "GetKeyboardState"};
  char line[96];
  snprintf(line, sizeof line, "larp: key 0x%02X %s %s at %llu ms", vk, names[route], down ? "down" : "up",
           (unsigned long long)GetTickCount64());
  note(line);
}

void pass() {
  ++g_passes;
  // The menu's module going away (a plug-in reload that finds no copy to load).
  static bool menuLoaded = false;
  const bool menuNow = GetModuleHandleW(L"Lumicade.asi") != nullptr;
  if (menuLoaded && !menuNow) {
    char line[80];
    snprintf(line, sizeof line, "larp: Lumicade.asi unloaded at %llu ms", (unsigned long long)GetTickCount64());
    note(line);
  }
  menuLoaded = menuNow;
  uint8_t down[16];
  int n = 0;
  for (int vk = 1; vk <= 254; ++vk) {
    const bool async = GetAsyncKeyState(vk) & 0x8000;
    keyRead(kAsync, vk, async);
    // The feed takes at most 16 keys, lowest codes first; further keys are still counted and
    // logged.
    if (async && n < 16) down[n++] = uint8_t(vk);
    // GetKeyState and GetKeyboardState follow the calling thread's input state, GetAsyncKeyState
    // the key at this moment, so the three routes may disagree.
    keyRead(kKeyState, vk, GetKeyState(vk) & 0x8000);
  }
  BYTE board[256];
  if (GetKeyboardState(board))
    for (int vk = 1; vk <= 254; ++vk) keyRead(kKeyboardState, vk, board[vk] & 0x80);
  UINT size = 0;
  // With no buffer this merely asks for a size. The result is unused; the call itself is what
  // counts.
  GetRawInputData(nullptr, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER));
  ++g_rawCalls;
  XINPUT_STATE byName{}, ord2{}, ord100{};
  readPad(kByName, byName);
  readPad(kOrdinal2, ord2);
  readPad(kOrdinal100, ord100);
  XINPUT_CAPABILITIES caps{};
  // By name and by ordinal share one counter, so a connected pad can add 2 in each pass.
  if (XInputGetCapabilities(0, 0, &caps) == ERROR_SUCCESS) ++g_capsOk;
  if (larpXInputOrdinal4(0, 0, &caps) == ERROR_SUCCESS) ++g_capsOk;
  XINPUT_VIBRATION v{};
  if (XInputSetState(0, &v) == ERROR_SUCCESS) ++g_setOk;
  if (larpXInputOrdinal3(0, &v) == ERROR_SUCCESS) ++g_setOk;
  larpXInputOrdinal5(TRUE);
  // The answers are ignored; the calls make those modules read through their own imports.
  if (g_besidePoll) g_besidePoll('W');
  if (g_xinputNamedPoll) g_xinputNamedPoll('W');
  // Looked up again in each pass, so the module may be loaded after start().
  if (HMODULE gi = GetModuleHandleW(L"GameInput.dll")) {
    auto keys = reinterpret_cast<FeedKeys>(reinterpret_cast<void*>(GetProcAddress(gi, "tgGameInputFeedKeys")));
    auto pad = reinterpret_cast<FeedPad>(reinterpret_cast<void*>(GetProcAddress(gi, "tgGameInputFeedPad")));
    if (keys) keys(down, n);
    if (pad) {
      const XINPUT_GAMEPAD& x = ord2.Gamepad;
      uint16_t buttons = x.wButtons;
      if (g_hidLatest) {
        uint8_t report[128];
        const int len = g_hidLatest(0, report, int(sizeof report));
        const uint16_t own = dualSenseButtons(report, len);
        ++g_hidReads;
        g_hidButtons |= own;
        // The host's own reading is added to the XInput buttons, so either source can press a
        // button.
        buttons |= own;
      }
      // Scales triggers from 0..255 to 0..1 and sticks to about -1..1; a stick at -32768 lands
      // just below -1.
      Gamepad g{gameInputButtons(buttons), x.bLeftTrigger / 255.0f, x.bRightTrigger / 255.0f,
                x.sThumbLX / 32767.0f, x.sThumbLY / 32767.0f, x.sThumbRX / 32767.0f, x.sThumbRY / 32767.0f};
      if (g_options.wsTriggers) {
        // Replaces the pad's own trigger value with a full pull, so it has to come after g is
        // filled.
        if (GetAsyncKeyState('W') & 0x8000) g.rt = 1.0f, ++g_wsFrames[0];
        if (GetAsyncKeyState('S') & 0x8000) g.lt = 1.0f, ++g_wsFrames[1];
      }
      pad(&g);
    }
  }
  checkSlots();
}

// The loop thread and callers of passNow() share the counters, the statics and the log. The lock
// is not recursive, so nothing called from pass() may call passNow().
SRWLOCK g_passLock = SRWLOCK_INIT;

void lockedPass() {
  AcquireSRWLockExclusive(&g_passLock);
  pass();
  ReleaseSRWLockExclusive(&g_passLock);
}

DWORD WINAPI loop(LPVOID) {
  while (!g_stop) {
    lockedPass();
    Sleep(8);
  }
  return 0;
}

}  // namespace

void start(const std::wstring& dir, const Options& options) {
  g_dir = dir;
  g_options = options;
  DeleteFileW((dir + L"\\larp.log").c_str());
  // A missing module or export leaves the pointer null, and pass() then skips that call.
  if (HMODULE m = LoadLibraryW((dir + L"\\larp-input.dll").c_str()))
    g_besidePoll = reinterpret_cast<Poll>(reinterpret_cast<void*>(GetProcAddress(m, "larpInputPoll")));
  if (HMODULE m = LoadLibraryW((dir + L"\\xinput_larp.dll").c_str()))
    g_xinputNamedPoll = reinterpret_cast<Poll>(reinterpret_cast<void*>(GetProcAddress(m, "xinputLarpPoll")));
  if (options.readHidPad)
    if (HMODULE m = LoadLibraryW((dir + L"\\tghid.dll").c_str()))
      g_hidLatest = reinterpret_cast<HidLatest>(reinterpret_cast<void*>(GetProcAddress(m, "tghidLatest")));
  // Comes after the loads above, so those modules have slots to collect, and before the thread,
  // because checkSlots() walks g_slots while passes run.
  for (const char* m : {"larp.exe", "larp-stub.exe", "larp-psreader.exe", "larp-input.dll", "xinput_larp.dll", "Torvalen.dll"}) collectSlots(m);
  g_thread = CreateThread(nullptr, 0, loop, nullptr, 0, nullptr);
}

void passNow() {
  if (g_thread) lockedPass();
}

void stop() {
  if (!g_thread) return;
  InterlockedExchange(&g_stop, 1);
  // Lets the running pass finish before the totals are read, but waits no longer than 5 seconds.
  WaitForSingleObject(g_thread, 5000);
  FILE* f = _wfopen((g_dir + L"\\larp-state.txt").c_str(), L"wb");
  if (!f) return;
  static const char* routes[kRoutes] = {"GetAsyncKeyState", "GetKeyState", "GetKeyboardState"};
  fprintf(f, "larp passes %lld raw-input calls %lld\n", (long long)g_passes, (long long)g_rawCalls);
  for (int r = 0; r < kRoutes; ++r)
    for (int vk = 1; vk < 256; ++vk)
      if (g_keyFrames[r][vk]) fprintf(f, "larp-key %s 0x%02X frames %lld\n", routes[r], vk, (long long)g_keyFrames[r][vk]);
  static const char* padRoutes[kPadRoutes] = {"by-name", "ordinal-2", "ordinal-100"};
  for (int r = 0; r < kPadRoutes; ++r)
    fprintf(f, "larp-xinput %s user 0 ok %lld failed %lld buttons 0x%04X\n", padRoutes[r], (long long)g_pads[r].ok,
            (long long)g_pads[r].failed, g_pads[r].buttons);
  fprintf(f, "larp-xinput capabilities ok %lld set-state ok %lld\n", (long long)g_capsOk, (long long)g_setOk);
  if (g_options.readHidPad)
    fprintf(f, "larp-hid pad 0 %s reads %lld buttons 0x%04X\n", g_hidLatest ? "bound" : "missing", (long long)g_hidReads,
            g_hidButtons);
  if (g_options.wsTriggers)
    fprintf(f, "larp-ws-triggers rt-frames %lld lt-frames %lld\n", (long long)g_wsFrames[0], (long long)g_wsFrames[1]);
  // Reports what the last pass saw; the slots are not read again here.
  for (const Slot& s : g_slots) fprintf(f, "larp-slot %s %s\n", s.label.c_str(), s.last != s.plain ? "stubbed" : "plain");
  fprintf(f, "end\n");
  fclose(f);
}

}  // namespace larpinput
