// A stand-in for the platform's GameInput.dll: GameInputCreate gives an
// IGameInput whose current readings of the keyboard (0x10) and the gamepad
// (0x40000) hold what the layer host last fed in (tgGameInputFeed*). Every
// reading shares one function table in read-only data, as the platform's do.
// Each GameInputCreate makes a new interface; tgGameInputCounts tells how many
// were made, how many are alive and the most alive at once.
//   TG_GAMEINPUT=fail  GameInputCreate fails (E_FAIL).
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kKeyboard = 0x10;
constexpr uint32_t kGamepad = 0x40000;
constexpr HRESULT kNotFound = HRESULT(0x838A0003);  // no reading of that kind
constexpr int kMaxKeys = 16;

struct KeyEntry {  // the platform's 12-byte key state
  uint32_t scanCode;
  uint32_t codePoint;
  uint8_t virtualKey;
  uint8_t isDeadKey;
  uint8_t pad[2];
};
static_assert(sizeof(KeyEntry) == 12, "key entry");

struct Gamepad {  // the platform's 28-byte gamepad state
  uint32_t buttons;
  float leftTrigger, rightTrigger, leftX, leftY, rightX, rightY;
};
static_assert(sizeof(Gamepad) == 28, "gamepad state");

struct Reading {
  void* const* table;
  LONG refs;
  uint32_t kind;
  int keyCount;
  KeyEntry keys[kMaxKeys];
  Gamepad pad;
};

struct Interface {
  void* const* table;
  LONG refs;
};

SRWLOCK g_lock = SRWLOCK_INIT;
LONG g_created = 0, g_live = 0, g_peak = 0;
KeyEntry g_keys[kMaxKeys];
int g_keyCount = 0;
Gamepad g_pad{};
bool g_padFed = false;

HRESULT __stdcall queryInterface(void*, const void*, void** out) {
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}
ULONG __stdcall addRef(void* self) { return ULONG(InterlockedIncrement(&static_cast<Interface*>(self)->refs)); }
ULONG __stdcall releaseInterface(void* self) {
  auto* gi = static_cast<Interface*>(self);
  LONG left = InterlockedDecrement(&gi->refs);
  if (left == 0) {
    HeapFree(GetProcessHeap(), 0, gi);
    AcquireSRWLockExclusive(&g_lock);
    --g_live;
    ReleaseSRWLockExclusive(&g_lock);
  }
  return ULONG(left);
}
ULONG __stdcall releaseReading(void* self) {
  auto* r = static_cast<Reading*>(self);
  LONG left = InterlockedDecrement(&r->refs);
  if (left == 0) HeapFree(GetProcessHeap(), 0, r);
  return ULONG(left);
}
HRESULT __stdcall notImplemented() { return E_NOTIMPL; }
uint64_t __stdcall currentTimestamp(void*) { return GetTickCount64() * 1000; }

uint32_t __stdcall getKeyCount(void* self) {
  auto* r = static_cast<Reading*>(self);
  return r->kind == kKeyboard ? uint32_t(r->keyCount) : 0;
}
uint32_t __stdcall getKeyState(void* self, uint32_t count, KeyEntry* states) {
  auto* r = static_cast<Reading*>(self);
  if (r->kind != kKeyboard || !states) return 0;
  uint32_t n = count < uint32_t(r->keyCount) ? count : uint32_t(r->keyCount);
  std::memcpy(states, r->keys, n * sizeof(KeyEntry));
  return n;
}
bool __stdcall getGamepadState(void* self, Gamepad* state) {
  auto* r = static_cast<Reading*>(self);
  if (r->kind != kGamepad || !state) return false;
  *state = r->pad;
  return true;
}

#define NI reinterpret_cast<void*>(&notImplemented)
#define FN(f) reinterpret_cast<void*>(&f)
// IGameInputReading: IUnknown, then the reading's own entries; 14 GetKeyCount,
// 15 GetKeyState, 22 GetGamepadState.
void* const kReadingTable[32] = {FN(queryInterface), FN(addRef), FN(releaseReading), NI, NI, NI, NI, NI,
                                 NI, NI, NI, NI, NI, NI, FN(getKeyCount), FN(getKeyState),
                                 NI, NI, NI, NI, NI, NI, FN(getGamepadState), NI,
                                 NI, NI, NI, NI, NI, NI, NI, NI};

HRESULT __stdcall getCurrentReading(void*, uint32_t kind, void*, Reading** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (kind != kKeyboard && kind != kGamepad) return kNotFound;
  AcquireSRWLockShared(&g_lock);
  const bool have = kind == kKeyboard || g_padFed;
  Reading snapshot{kReadingTable, 1, kind, g_keyCount, {}, g_pad};
  std::memcpy(snapshot.keys, g_keys, sizeof g_keys);
  ReleaseSRWLockShared(&g_lock);
  if (!have) return kNotFound;
  auto* r = static_cast<Reading*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Reading)));
  if (!r) return E_OUTOFMEMORY;
  *r = snapshot;
  *out = r;
  return S_OK;
}

// IGameInput: IUnknown, GetCurrentTimestamp, GetCurrentReading, the rest unused.
void* const kGameInputTable[24] = {FN(queryInterface), FN(addRef), FN(releaseInterface), FN(currentTimestamp),
                                   FN(getCurrentReading), NI, NI, NI, NI, NI, NI, NI,
                                   NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI, NI};
#undef NI
#undef FN

bool createFails() {
  char v[16] = "";
  DWORD n = GetEnvironmentVariableA("TG_GAMEINPUT", v, sizeof v);
  return n > 0 && n < sizeof v && !lstrcmpiA(v, "fail");
}

}  // namespace

extern "C" {
__declspec(dllexport) HRESULT __stdcall GameInputCreate(void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (createFails()) return E_FAIL;
  auto* gi = static_cast<Interface*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Interface)));
  if (!gi) return E_OUTOFMEMORY;
  gi->table = kGameInputTable;
  gi->refs = 1;
  *out = gi;
  AcquireSRWLockExclusive(&g_lock);
  ++g_created;
  if (++g_live > g_peak) g_peak = g_live;
  ReleaseSRWLockExclusive(&g_lock);
  return S_OK;
}

// The interfaces made, alive now, and the most alive at once.
__declspec(dllexport) void tgGameInputCounts(long* created, long* live, long* peak) {
  AcquireSRWLockShared(&g_lock);
  *created = g_created;
  *live = g_live;
  *peak = g_peak;
  ReleaseSRWLockShared(&g_lock);
}

// The layer host's keys down (virtual keys, in order; at most 16 kept).
__declspec(dllexport) void tgGameInputFeedKeys(const uint8_t* keys, int count) {
  AcquireSRWLockExclusive(&g_lock);
  g_keyCount = 0;
  for (int i = 0; i < count && g_keyCount < kMaxKeys; ++i) {
    KeyEntry& e = g_keys[g_keyCount++];
    e = KeyEntry{};
    e.virtualKey = keys[i];
    e.scanCode = MapVirtualKeyW(keys[i], MAPVK_VK_TO_VSC);
    e.codePoint = (keys[i] >= 'A' && keys[i] <= 'Z') ? uint32_t(keys[i] + 32) : 0;
  }
  ReleaseSRWLockExclusive(&g_lock);
}

// The layer host's pad in GameInput form (null: no pad reading).
__declspec(dllexport) void tgGameInputFeedPad(const Gamepad* pad) {
  AcquireSRWLockExclusive(&g_lock);
  g_padFed = pad != nullptr;
  if (pad) g_pad = *pad;
  ReleaseSRWLockExclusive(&g_lock);
}
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
