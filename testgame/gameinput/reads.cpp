/*
 * Reads keyboard and gamepad state through raw GameInput function tables, without the platform's
 * header. An image variant hands in a resolver through bind; until then frame and dump do nothing.
 * The first frame call creates the interface, and later calls take one reading of each kind, add
 * it to file-wide counters and release it. Key changes go to the log as they happen, while the
 * totals wait for dump.
 */
#include "testgame/gameinput/reads.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace gireads {
namespace {

// Must keep the 12-byte layout GetKeyState fills, since the callee writes whole entries into the
// array.
struct KeyEntry {
  uint32_t scanCode, codePoint;
  uint8_t virtualKey, isDeadKey, pad[2];
};
struct Gamepad {
  uint32_t buttons;
  float leftTrigger, rightTrigger, leftX, leftY, rightX, rightY;
};

using ReleaseFn = unsigned long(__stdcall*)(void*);
using CurrentReadingFn = long(__stdcall*)(void*, uint32_t, void*, void**);
using KeyCountFn = uint32_t(__stdcall*)(void*);
using KeyStateFn = uint32_t(__stdcall*)(void*, uint32_t, KeyEntry*);
using GamepadFn = bool(__stdcall*)(void*, Gamepad*);

// Set before any dynamic initialization runs, so a bind made from another file's static
// constructor isn't overwritten.
ResolveFn g_resolve = nullptr;
// Creation is tried once; a failure stays for the run and later frames return early.
bool g_tried = false;
long g_createResult = 0;
void* g_gameInput = nullptr;

int64_t g_keyFrames[256] = {};
int64_t g_keyboardReads = 0, g_countMismatch = 0;
int64_t g_padReads = 0, g_padMissing = 0;
int64_t g_bitFrames[32] = {};
float g_maxLT = 0, g_maxRT = 0;
int64_t g_lastPadFrame = -1, g_lastBits = 0;
// The frames at which the pad reading's buttons changed (the first 256).
struct Change {
  int64_t frame;
  uint32_t buttons;
};
Change g_changes[256];
int g_changeCount = 0;

// gameinput.log beside the image: each change of a key in the keyboard
// reading, stamped with GetTickCount64 (the layer host's clock for its own
// lines).
std::wstring g_logPath;
bool g_keyWasDown[256] = {};

// Compares with the state kept from the last keyboard reading, so a held key gives one line down
// and one up. The kept state moves on even without a log path.
void noteKeyChanges(const bool* down) {
  for (int vk = 0; vk < 256; ++vk) {
    if (down[vk] == g_keyWasDown[vk]) continue;
    g_keyWasDown[vk] = down[vk];
    if (g_logPath.empty()) continue;
    if (FILE* f = _wfopen(g_logPath.c_str(), L"ab")) {
      fprintf(f, "gameinput: key 0x%02X %s at %llu ms\n", vk, down[vk] ? "down" : "up",
              (unsigned long long)GetTickCount64());
      fclose(f);
    }
  }
}

std::wstring logBesideImage() {
  HMODULE self = nullptr;
  wchar_t path[MAX_PATH];
  // An address inside this module finds the module holding this code, which may be a DLL rather
  // than the process's exe. The reference count is untouched, so nothing needs freeing.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&g_logPath), &self))
    return L"";
  const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut short.
  if (!n || n >= MAX_PATH) return L"";
  std::wstring p(path, n);
  const size_t cut = p.find_last_of(L"\\/");
  return cut == std::wstring::npos ? L"" : p.substr(0, cut + 1) + L"gameinput.log";
}

void** table(void* object) { return *static_cast<void***>(object); }

// The caller owns the reading returned and must release it through table entry 2.
void* reading(uint32_t kind) {
  void* r = nullptr;
  auto get = reinterpret_cast<CurrentReadingFn>(table(g_gameInput)[4]);
  return get(g_gameInput, kind, nullptr, &r) < 0 ? nullptr : r;
}

}  // namespace

void bind(ResolveFn resolve) { g_resolve = resolve; }

void frame(int64_t f) {
  if (!g_resolve) return;
  if (!g_tried) {
    g_tried = true;
    g_logPath = logBesideImage();
    // Lines are appended, so an earlier run's log has to go first.
    if (!g_logPath.empty()) DeleteFileW(g_logPath.c_str());
    CreateFn create = g_resolve();
    g_createResult = create ? create(&g_gameInput) : long(0x80004005);
    if (g_createResult < 0) g_gameInput = nullptr;
  }
  if (!g_gameInput) return;
  if (void* k = reading(0x10)) {
    ++g_keyboardReads;
    void** t = table(k);
    KeyEntry keys[16] = {};
    const uint32_t count = reinterpret_cast<KeyCountFn>(t[14])(k);
    const uint32_t n = reinterpret_cast<KeyStateFn>(t[15])(k, 16, keys);
    // At most 16 entries fit: a count of 20 should fill 16, a count of 3 should fill 3.
    if (n != (count < 16 ? count : 16)) ++g_countMismatch;
    bool down[256] = {};
    for (uint32_t i = 0; i < n && i < 16; ++i) {
      ++g_keyFrames[keys[i].virtualKey];
      down[keys[i].virtualKey] = true;
    }
    noteKeyChanges(down);
    reinterpret_cast<ReleaseFn>(t[2])(k);
  }
  if (void* p = reading(0x40000)) {
    void** t = table(p);
    Gamepad g{};
    if (reinterpret_cast<GamepadFn>(t[22])(p, &g)) {
      ++g_padReads;
      for (int b = 0; b < 32; ++b)
        if (g.buttons & (1u << b)) ++g_bitFrames[b];
      if (g.leftTrigger > g_maxLT) g_maxLT = g.leftTrigger;
      if (g.rightTrigger > g_maxRT) g_maxRT = g.rightTrigger;
      // The first reading is compared with no buttons: 0x1000 is recorded as a change, 0 isn't.
      // Missing frames keep the last bits, so a pad coming back with the same buttons adds no
      // entry.
      if ((g_lastPadFrame < 0 ? 0 : uint32_t(g_lastBits)) != g.buttons && g_changeCount < 256)
        g_changes[g_changeCount++] = Change{f, g.buttons};
      g_lastPadFrame = f;
      g_lastBits = g.buttons;
    }
    reinterpret_cast<ReleaseFn>(t[2])(p);
  } else {
    // Counts frames without a reading; one whose state call returns false adds to neither pad
    // counter.
    ++g_padMissing;
  }
}

void dump(FILE* f) {
  if (!g_resolve) return;
  fprintf(f, "gameinput create 0x%08lX\n", static_cast<unsigned long>(g_createResult));
  fprintf(f, "gameinput keyboard reads %lld count-mismatch %lld\n", (long long)g_keyboardReads,
          (long long)g_countMismatch);
  for (int vk = 0; vk < 256; ++vk)
    if (g_keyFrames[vk]) fprintf(f, "gameinput-key 0x%02X frames %lld\n", vk, (long long)g_keyFrames[vk]);
  fprintf(f, "gameinput pad reads %lld missing %lld lt %.2f rt %.2f\n", (long long)g_padReads,
          (long long)g_padMissing, g_maxLT, g_maxRT);
  for (int b = 0; b < 32; ++b)
    if (g_bitFrames[b]) fprintf(f, "gameinput-bit 0x%04X frames %lld\n", 1u << b, (long long)g_bitFrames[b]);
  for (int i = 0; i < g_changeCount; ++i)
    fprintf(f, "gameinput-pad-change %lld buttons 0x%04X\n", (long long)g_changes[i].frame, g_changes[i].buttons);
}

}  // namespace gireads
