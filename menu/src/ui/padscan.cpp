/*
 * Finds the places where keyboard and pad input enters this process and hands them to the stub
 * modules for hooking. scanLayerImports walks the loaded modules at intervals and patches their
 * keyboard and XInput import slots, while gameInputUpkeep finds GameInputCreate in the game image,
 * opens an interface and hooks the tables of the readings it returns. Both keep their progress in
 * the globals below, which the getters at the end pass on to the rest of the pad code. Work on
 * foreign images and objects runs inside guard::callGuarded, so a fault ends that feature and not
 * the game. The game base must be known before GameInput can be opened; until then the upkeep
 * tries again.
 */
#include "ui/padscan.h"

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>

#include "common/guard/guard.h"
#include "core/log.h"
#include "ui/hiddevices.h"
#include "ui/hotkeys.h"
#include "ui/keystubs.h"
#include "ui/pads.h"
#include "ui/padsemulation.h"
#include "ui/xinputstubs.h"

namespace pads {
namespace {

// With 10 s between scans the twelfth comes 110 s after the first at the earliest, which leaves
// time for modules that are loaded late.
constexpr int kMaxScans = 12;
constexpr uint64_t kScanEveryMs = 10000;
constexpr uint64_t kGameInputEveryMs = 3000;
constexpr uint32_t kKeyboardKind = 0x10;
constexpr uint32_t kGamepadKind = 0x40000;

// The highest counts a single scan has reached, not sums over scans: every scan counts from zero,
// and a log line comes only when the count rises.
int g_bestKeyboard = 0;
int g_bestXInput = 0;
int g_scans = 0;
uint64_t g_nextScan = 0;
bool g_scanFaulted = false;
// Filled once, from the first GetAsyncKeyState slot hooked in the main module; later scans leave
// it alone.
void** g_mainKeySlot = nullptr;
std::atomic<XInputGetStateFn> g_systemXInput{nullptr};

void* g_gameInput = nullptr;
// Set when opening fails for good and by closeGameInput; nothing here clears it again.
bool g_givenUp = false;
uint64_t g_nextGameInput = 0;
bool g_keyboardDone = false;
bool g_padDone = false;
int g_keyboardTables = 0;
char g_detail[257] = "";

// Set on the first lookup even when it finds nothing, so the hook module has to be loaded, or a
// source set, before gameBase is first called.
bool g_gameBaseBound = false;
GameBaseFn g_gameBase = nullptr;

void* gameBase() {
  if (!g_gameBaseBound) {
    g_gameBaseBound = true;
    if (HMODULE hook = GetModuleHandleW(L"Torvalen.dll"))
      g_gameBase = reinterpret_cast<GameBaseFn>(reinterpret_cast<void*>(GetProcAddress(hook, "getGameBase")));
  }
  return g_gameBase ? g_gameBase() : nullptr;
}

// The attribute needs a declaration of its own, as GCC doesn't accept it in this place on a
// definition. It makes the compiler check the arguments against the format.
void appendDetail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void appendDetail(const char* fmt, ...) {
  // The text is at most 256 characters plus its zero, so at least one byte is left for vsnprintf,
  // which cuts what doesn't fit and still ends the string.
  size_t used = std::strlen(g_detail);
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(g_detail + used, sizeof g_detail - used, fmt, args);
  va_end(args);
}

// A text shorter than the prefix fails at its own zero byte, so nothing past its end is read. The
// casts are needed because tolower is undefined for negative char values.
bool startsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix))) return false;
  return true;
}

// An empty prefix matches every text, which is why walkModules tests the folder for emptiness
// before it calls this.
bool startsWithNoCaseW(const wchar_t* text, const std::wstring& prefix) {
  for (wchar_t c : prefix) {
    if (!*text || std::towlower(*text) != std::towlower(c)) return false;
    ++text;
  }
  return true;
}

// The 64-bit PE headers of an image, null when it is not one.
const IMAGE_NT_HEADERS64* peHeaders(const uint8_t* base) {
  // Reads through base and e_lfanew without checking the memory, so callers have to run it inside
  // a guarded call.
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  return nt;
}

// Zero means "no such table" in PE headers and so counts as outside. With a size of 0x5000, 0x4FFF
// passes and 0x5000 doesn't. Only the start of an item is tested, not its length.
bool inside(uint64_t rva, uint64_t size) { return rva != 0 && rva < size; }

// GetAsyncKeyState and GetKeyState both take a virtual key and return a SHORT, so they share one
// kind. -1 tells the scan to leave the import alone.
int keyboardKindOf(const char* name) {
  if (!std::strcmp(name, "GetAsyncKeyState") || !std::strcmp(name, "GetKeyState")) return kKeyState;
  if (!std::strcmp(name, "GetKeyboardState")) return kKeyboardState;
  if (!std::strcmp(name, "GetRawInputData")) return kRawInput;
  return -1;
}

int xinputKindOfName(const char* name) {
  if (!std::strcmp(name, "XInputGetState") || !std::strcmp(name, "XInputGetStateEx")) return kXInputGetState;
  if (!std::strcmp(name, "XInputGetCapabilities")) return kXInputGetCapabilities;
  if (!std::strcmp(name, "XInputSetState")) return kXInputSetState;
  return -1;
}

// For imports that carry a number and no name. 100 is the unnamed export that xinputKindOfName
// knows as XInputGetStateEx.
int xinputKindOfOrdinal(uint64_t ordinal) {
  switch (ordinal) {
    case 2:
    case 100: return kXInputGetState;
    case 3: return kXInputSetState;
    case 4: return kXInputGetCapabilities;
    default: return -1;
  }
}

struct ScanCounts {
  int keyboard = 0;
  int xinput = 0;
};

// The name table and the address table of a library run in parallel: entry i of the first tells
// what slot i of the second calls. The loader has already filled the slots, so a hook replaces the
// pointer in the slot itself.
void scanModuleImports(uint8_t* base, bool isMain, ScanCounts& counts) {
  const IMAGE_NT_HEADERS64* nt = peHeaders(base);
  // The loops below step through 8-byte entries, which only the 64-bit image format has.
  if (!nt || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) return;
  const uint64_t size = nt->OptionalHeader.SizeOfImage;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!inside(dir.VirtualAddress, size)) return;
  const Settings& s = settings();
  auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
  // A descriptor with a zero name ends the table; the caps of 512 and 4096 end the loops when an
  // end mark is missing.
  for (int d = 0; d < 512 && desc[d].Name != 0; ++d) {
    if (!inside(desc[d].Name, size)) break;
    const char* library = reinterpret_cast<const char*>(base + desc[d].Name);
    const bool xinputLibrary = startsWithNoCase(library, "xinput");
    const uint32_t names = desc[d].OriginalFirstThunk;
    const uint32_t slots = desc[d].FirstThunk;
    // Without a name table the slots hold bare addresses that can't be told apart, so that library
    // is skipped and the walk goes on. A name outside the image, by contrast, ends the whole walk
    // above.
    if (!inside(names, size) || !inside(slots, size)) continue;
    auto* nameEntries = reinterpret_cast<const uint64_t*>(base + names);
    auto* slotEntries = reinterpret_cast<void**>(base + slots);
    for (int i = 0; i < 4096 && slotEntries[i] != nullptr; ++i) {
      const uint64_t entry = nameEntries[i];
      int kind = -1;
      bool keyboard = false;
      const char* name = nullptr;
      // The top bit marks an import by number, held in the low 16 bits: 0x8000000000000064 gives
      // 100, which becomes kXInputGetState. Keyboard functions are recognised by name only.
      if (entry & IMAGE_ORDINAL_FLAG64) {
        if (xinputLibrary && s.emulation) kind = xinputKindOfOrdinal(entry & 0xFFFF);
      } else {
        if (!inside(entry, size)) continue;
        name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + entry)->Name;
        if (xinputLibrary) {
          if (s.emulation) kind = xinputKindOfName(name);
        } else if (s.menuKeysOnly) {
          // The library isn't compared here, so the functions are found whether they are imported
          // from user32.dll or through an API set name.
          kind = keyboardKindOf(name);
          keyboard = true;
        }
      }
      if (kind < 0) continue;
      void** slot = &slotEntries[i];
      if (keyboard) {
        if (!hookKeyboardSlot(slot, kind, nullptr)) continue;
        ++counts.keyboard;
        // name can't be null here: keyboard is set only on the path that has read a name.
        if (isMain && !g_mainKeySlot && !std::strcmp(name, "GetAsyncKeyState")) g_mainKeySlot = slot;
      } else if (hookXInputSlot(slot, kind)) {
        ++counts.xinput;
      }
    }
  }
}

struct WalkArgs {
  HMODULE self;
  ScanCounts counts;
};

// Picks the modules to patch: the main program, the game image, and what was loaded from the
// program's folder or below it, except XInput libraries, the hook module, SDL3.dll and this module
// itself.
void walkModules(void* arg) {
  auto* args = static_cast<WalkArgs*>(arg);
  HMODULE mainModule = GetModuleHandleW(nullptr);
  void* game = gameBase();
  wchar_t mainPath[MAX_PATH] = L"";
  GetModuleFileNameW(mainModule, mainPath, MAX_PATH);
  std::wstring folder = mainPath;
  size_t cut = folder.find_last_of(L"\\/");
  folder = cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1);
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
  if (snap == INVALID_HANDLE_VALUE) return;
  MODULEENTRY32W me{};
  // Module32FirstW fails unless dwSize is set beforehand.
  me.dwSize = sizeof me;
  for (BOOL ok = Module32FirstW(snap, &me); ok; ok = Module32NextW(snap, &me)) {
    const bool isMain = me.hModule == mainModule;
    // While the game base is unknown, game is null and matches no module; a later scan can still
    // pick the image up.
    bool patched = isMain || me.modBaseAddr == game;
    if (!patched && !folder.empty() && startsWithNoCaseW(me.szExePath, folder)) {
      patched = !startsWithNoCaseW(me.szModule, L"xinput") && _wcsicmp(me.szModule, L"Torvalen.dll") != 0 &&
                _wcsicmp(me.szModule, L"SDL3.dll") != 0 && me.hModule != args->self;
    }
    if (patched) scanModuleImports(me.modBaseAddr, isMain, args->counts);
  }
  CloseHandle(snap);
}

std::string mainModuleName() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/') name = p + 1;
  // One UTF-16 unit becomes at most three UTF-8 bytes, so three times MAX_PATH holds any name the
  // path buffer can.
  char utf8[MAX_PATH * 3] = "";
  WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr);
  return utf8;
}

// A 32-bit import descriptor in read-only data naming GameInput.dll: the
// first address entry of it, or null.
void* findCreateByName(uint8_t* base, const IMAGE_NT_HEADERS64* nt) {
  const uint64_t size = nt->OptionalHeader.SizeOfImage;
  static const char kName[] = "GameInput.dll";  // 14 bytes with the zero
  auto* sec = IMAGE_FIRST_SECTION(nt);
  for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
    const DWORD c = sec[i].Characteristics;
    if (!(c & IMAGE_SCN_MEM_READ) || (c & IMAGE_SCN_MEM_EXECUTE)) continue;
    const uint64_t start = sec[i].VirtualAddress;
    const uint64_t length = sec[i].Misc.VirtualSize;
    if (start == 0 || start + length > size || length < sizeof kName) continue;
    MEMORY_BASIC_INFORMATION mbi{};
    // The whole section has to lie in one committed, readable region, as the search below touches
    // every byte of it. A section split into regions of differing protection is passed over.
    if (!VirtualQuery(base + start, &mbi, sizeof mbi) || mbi.State != MEM_COMMIT ||
        (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD)) ||
        reinterpret_cast<uint8_t*>(mbi.BaseAddress) + mbi.RegionSize < base + start + length)
      continue;
    const uint8_t* data = base + start;
    for (uint64_t at = 0; at + sizeof kName <= length; ++at) {
      if (std::memcmp(data + at, kName, sizeof kName) != 0) continue;
      const uint32_t nameRva = uint32_t(start + at);
      // A descriptor is five 32-bit fields with the name at +12 and the address table at +16, so a
      // hit at f puts its start at f - 12 and the table at f + 4. With the section at 0x2000 and
      // the name's RVA found at f = 0x10C, the entry lies at RVA 0x2100.
      for (uint64_t f = 12; f + 8 <= length; f += 4) {
        uint32_t value, table, names;
        std::memcpy(&value, data + f, 4);
        if (value != nameRva) continue;
        std::memcpy(&table, data + f + 4, 4);
        std::memcpy(&names, data + f - 12, 4);
        // The name table may be zero here, hence a plain comparison for it and not inside().
        if (!inside(table, size) || names >= size) continue;
        std::snprintf(g_detail, sizeof g_detail, "found by name: entry at rva 0x%X, IAT rva 0x%X",
                      unsigned(start + f - 12), table);
        void* fn = *reinterpret_cast<void**>(base + table);
        auto addr = reinterpret_cast<uintptr_t>(fn);
        // The slot must hold an address outside the image and in the lower half of the address
        // space, where user code lives; otherwise the search goes on with the next match.
        if (fn && !(addr >= uintptr_t(base) && addr < uintptr_t(base) + size) && intptr_t(addr) > 0) return fn;
      }
    }
  }
  return nullptr;
}

// Returns the address stored in the import slot, not the slot. The import directory is tried
// first, and the search by name runs whenever that gives nothing.
void* findCreate(uint8_t* base) {
  const IMAGE_NT_HEADERS64* nt = peHeaders(base);
  if (!nt) return nullptr;
  const uint64_t size = nt->OptionalHeader.SizeOfImage;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // Starts the detail text afresh, so repeated attempts don't pile up in it.
  std::snprintf(g_detail, sizeof g_detail, "import directory rva 0x%X size 0x%X", unsigned(dir.VirtualAddress),
                unsigned(dir.Size));
  if (inside(dir.VirtualAddress, size)) {
    auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    int walked = 0;
    bool named = false;
    for (; walked < 512 && desc[walked].Name != 0; ++walked) {
      if (!inside(desc[walked].Name, size)) break;
      if (_stricmp(reinterpret_cast<const char*>(base + desc[walked].Name), "gameinput.dll") != 0) continue;
      named = true;
      if (!inside(desc[walked].FirstThunk, size)) break;
      auto* slots = reinterpret_cast<void**>(base + desc[walked].FirstThunk);
      const uint32_t names = desc[walked].OriginalFirstThunk;
      // With no name table there is nothing to compare, so the first import of the library is
      // taken as GameInputCreate.
      if (names == 0) return slots[0];
      if (!inside(names, size)) break;
      auto* entries = reinterpret_cast<const uint64_t*>(base + names);
      for (int i = 0; slots[i] != nullptr; ++i) {
        const uint64_t e = entries[i];
        if (e & IMAGE_ORDINAL_FLAG64) {
          if ((e & 0xFFFF) == 1) return slots[i];
        } else if (inside(e, size) &&
                   !std::strcmp(reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + e)->Name, "GameInputCreate")) {
          return slots[i];
        }
      }
      break;
    }
    if (!named) appendDetail("; %d descriptors, none named GameInput.dll", walked);
  }
  if (void* fn = findCreateByName(base, nt)) return fn;
  // When the text already says "found by name", the name was there and only its slot was refused,
  // so this note would be untrue.
  if (!std::strstr(g_detail, "found by name")) appendDetail("; the name GameInput.dll was not found in the image either");
  return nullptr;
}

using CreateFn = HRESULT(__stdcall*)(void** out);
using ReleaseFn = ULONG(__stdcall*)(void* self);
using CurrentReadingFn = HRESULT(__stdcall*)(void* self, uint32_t kind, void* device, void** reading);
using GamepadStateFn = bool(__stdcall*)(void* reading, GameInputGamepad* state);

// A COM object begins with the pointer to its function table.
void** vtable(void* object) { return *static_cast<void***>(object); }

// IGameInput: IUnknown's three entries, GetCurrentTimestamp, GetCurrentReading.
void* currentReading(uint32_t kind) {
  // The caller owns a reading it gets from here and has to pass it to release.
  void* reading = nullptr;
  auto get = reinterpret_cast<CurrentReadingFn>(vtable(g_gameInput)[4]);
  if (get(g_gameInput, kind, nullptr, &reading) < 0) return nullptr;
  return reading;
}

// Entry 2 of every COM table is Release. closeGameInput uses this for the interface too, and its
// signature is the one callGuarded takes.
void release(void* reading) { reinterpret_cast<ReleaseFn>(vtable(reading)[2])(reading); }

// The n bytes must fit in one region: a range that crosses into a second one counts as unreadable
// even if both could be read.
bool readable(const void* p, size_t n) {
  MEMORY_BASIC_INFORMATION mbi{};
  if (!VirtualQuery(p, &mbi, sizeof mbi) || mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD)))
    return false;
  return static_cast<const uint8_t*>(p) + n <= static_cast<const uint8_t*>(mbi.BaseAddress) + mbi.RegionSize;
}

// callGuarded takes a function without a result; this carries the int result around it.
struct GuardedCall {
  int (*fn)(void*);
  void* arg;
  int result;
};

void runGuarded(void* arg) {
  auto* c = static_cast<GuardedCall*>(arg);
  c->result = c->fn(c->arg);
}

// The result is used only when the call went through. onFault must differ from the codes fn
// returns itself, hence 4 for opening and -1 for the readings.
int guarded(int (*fn)(void*), void* arg, int onFault) {
  GuardedCall c{fn, arg, 0};
  return guard::callGuarded(runGuarded, &c) ? onFault : c.result;
}

int openUnguarded(void*) {
  auto* base = static_cast<uint8_t*>(gameBase());
  if (!base) return 3;
  auto create = reinterpret_cast<CreateFn>(findCreate(base));
  if (!create) return 1;
  void* gi = nullptr;
  if (create(&gi) < 0 || !gi) return 2;
  g_gameInput = gi;
  return 0;
}

// The function table can be reached only through a live reading, so without one this returns 0 and
// the upkeep asks again later.
int hookTableUnguarded(void* arg) {
  const uint32_t kind = *static_cast<uint32_t*>(arg);
  void* reading = currentReading(kind);
  if (!reading) return 0;
  void** table = vtable(reading);
  if (kind == kKeyboardKind) {
    if (readable(&table[14], 2 * sizeof(void*))) {
      // Must be taken before entry 15 is hooked, or the count stub would be given the keyboard
      // stub in place of the real function. If the entry already holds a stub, its record still
      // has the real one.
      void* realKeyState = table[15];
      if (KeyboardRecord* r = keyboardStubRecord(realKeyState)) realKeyState = r->wrapped;
      if (hookKeyboardSlot(&table[15], kGameKeyState, nullptr) &&
          hookKeyboardSlot(&table[14], kGameKeyCount, realKeyState))
        ++g_keyboardTables;
    }
  } else if (kind == kGamepadKind) {
    hookGamepadState(&table[22]);
  }
  // The hooks sit in the table that readings of this class share, so they outlast this object.
  release(reading);
  return 1;
}

int readPadUnguarded(void* arg) {
  auto* state = static_cast<GameInputGamepad*>(arg);
  void* reading = currentReading(kGamepadKind);
  if (!reading) return 0;
  // Goes round the menu's filter: when the entry holds a stub, the function it wraps is called
  // directly.
  void* fn = vtable(reading)[22];
  if (PadTableRecord* r = padTableRecord(fn)) fn = r->wrapped;
  bool ok = reinterpret_cast<GamepadStateFn>(fn)(reading, state);
  release(reading);
  // A failed read leaves a zeroed state, not a half-filled one. With no reading at all the
  // caller's state isn't touched.
  if (!ok) *state = GameInputGamepad{};
  return ok ? 1 : 0;
}

}  // namespace

void setGameBaseSource(GameBaseFn fn) {
  g_gameBaseBound = true;
  g_gameBase = fn;
}

// The order matters: the system's XInputGetState is looked up before the walk hooks anything, and
// the checks after the walk rely on its counts.
void scanLayerImports() {
  const Settings& s = settings();
  if (!(s.emulation || s.menuKeysOnly) || g_scanFaulted || g_scans >= kMaxScans) return;
  const uint64_t now = hidDevices().ticks();
  if (g_scans > 0 && now < g_nextScan) return;
  g_nextScan = now + kScanEveryMs;
  ++g_scans;
  if (!g_systemXInput.load()) {
    // Takes the first of these that is already loaded; GetModuleHandleW loads nothing. A function
    // stored earlier, by a scan or a test, is kept.
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
      HMODULE m = GetModuleHandleW(name);
      if (!m) continue;
      if (auto fn = reinterpret_cast<XInputGetStateFn>(reinterpret_cast<void*>(GetProcAddress(m, "XInputGetState")))) {
        g_systemXInput.store(fn);
        break;
      }
    }
  }
  WalkArgs args{};
  // The address of this function identifies the module it lives in. The reference count stays
  // unchanged, so there is nothing to free.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&scanLayerImports), &args.self);
  if (guard::callGuarded(walkModules, &args) != 0) {
    g_scanFaulted = true;
    emulationGiveUp();
    util::log("pads: a fault while looking at the layer's imports: no Xbox pad emulation, and the menu keeps the "
              "whole keyboard from the game");
    return;
  }
  if (args.counts.keyboard > g_bestKeyboard) {
    g_bestKeyboard = args.counts.keyboard;
    util::log("keyboard: with the menu open only its keys (arrows, numpad, Enter, Backspace, %s) are kept from the "
              "game, WASD and the rest still reach it: %d keyboard import(s) of %s",
              ui::hotkeyKeyName(ui::hotkeyKey(0)).c_str(), g_bestKeyboard, mainModuleName().c_str());
  }
  if (args.counts.xinput > g_bestXInput) {
    g_bestXInput = args.counts.xinput;
    util::log("pads: the layer's XInput (%d import(s)) passes through, ready to show a pad it doesn't read as an "
              "Xbox pad",
              g_bestXInput);
  }
  if (g_scans == kMaxScans && s.menuKeysOnly && g_bestKeyboard == 0 && g_keyboardTables == 0)
    util::log("keyboard: none of the layer's keyboard imports found: the menu keeps the whole keyboard from the game");
  // The sixth scan comes at least 50 s after the first. State 0 means undecided, so an emulation
  // that already runs isn't stopped here.
  if (g_scans == 6 && s.emulation && g_bestXInput == 0 && emulationState() == 0) {
    emulationGiveUp();
    util::log("pads: the layer reads no pad through XInput: nothing to emulate (it reads them its own way)");
  }
  const EmulationBlock* block = emulationBlock();
  // A user other than -1 means that a pad was still being shown when the block was left. The state
  // test comes after the give-up above, so that decision isn't overturned.
  if (block && block->user != -1 && emulationState() == 0 && s.emulation) {
    emulationCarryOn();
    util::log("pads: carrying on the emulated Xbox pad of the copy before");
  }
}

int openGameInput() { return guarded(openUnguarded, nullptr, 4); }

int hookReadingTable(uint32_t kind) {
  if (!g_gameInput) return 0;
  return guarded(hookTableUnguarded, &kind, -1);
}

int readLayerPad(GameInputGamepad& state) {
  if (!g_gameInput) return 0;
  return guarded(readPadUnguarded, &state, -1);
}

void gameInputUpkeep() {
  const Settings& s = settings();
  if (g_givenUp || !(padInUse() || s.menuKeysOnly || s.keyboardDriving)) return;
  const uint64_t now = hidDevices().ticks();
  if (now < g_nextGameInput) return;
  g_nextGameInput = now + kGameInputEveryMs;
  if (!g_gameInput) {
    int r = openGameInput();
    // Only the missing game image is worth waiting for; the other failures are final and are
    // logged once.
    if (r == 3) return;
    if (r != 0) {
      g_givenUp = true;
      util::log("pads: the game's GameInput couldn't be reached (%s; %s): the d-pad of a pad the layer reads from HID "
                "may also move the game while the menu is open, and a pad the layer doesn't read isn't emulated",
                r == 1 ? "no gameinput.dll import" : r == 2 ? "GameInputCreate failed" : "a fault",
                g_detail[0] ? g_detail : "no detail");
      return;
    }
  }
  if (s.menuKeysOnly && !g_keyboardDone) {
    int r = hookReadingTable(kKeyboardKind);
    // 0 means no reading yet, so the next round tries again; an attempt or a fault ends the
    // matter.
    if (r != 0) g_keyboardDone = true;
    if (r > 0 && g_keyboardTables > 0)
      util::log("keyboard: the game's own keyboard input (GameInput) leaves out the keys Lumicade keeps from it");
    else if (r < 0)
      util::log("keyboard: a fault while filtering the game's GameInput keyboard: left alone");
  }
  // Driving with the keyboard needs the pad table even when no pad is in use, because W and S
  // reach the game as throttle and brake through it.
  if (!g_padDone && ((s.gameFilter && padInUse()) || s.keyboardDriving)) {
    int r = hookReadingTable(kGamepadKind);
    if (r != 0) {
      g_padDone = true;
      size_t hooked = hookedPadTables().size();
      if (hooked > 0)
        util::log("pads: the game's own pad input (GameInput): %zu reading table(s) hooked%s%s", hooked,
                  s.gameFilter ? "; keeps the d-pad, A and B from the game while the menu is open, for every pad and "
                                 "every way the layer reads it"
                               : "",
                  s.keyboardDriving ? "; W and S as the throttle and brake in the driver's seat when the layer leaves "
                                      "them out"
                                    : "");
      else if (r < 0)
        util::log("pads: a fault while filtering the game's GameInput: left alone");
    }
  }
}

void closeGameInput() {
  // Giving up comes first so that the upkeep can't open a new interface, and the pointer is
  // cleared before the release so that the getters no longer hand it out.
  g_givenUp = true;
  void* gi = g_gameInput;
  g_gameInput = nullptr;
  if (gi) guard::callGuarded(release, gi);
}

bool gameInputOpen() { return g_gameInput != nullptr; }
void* gameInputInterface() { return g_gameInput; }
bool gameInputGivenUp() { return g_givenUp; }
int gameKeyboardTables() { return g_keyboardTables; }
int keyboardImportsHooked() { return g_bestKeyboard; }
int xinputImportsHooked() { return g_bestXInput; }
void** mainKeyStateSlot() { return g_mainKeySlot; }
XInputGetStateFn systemXInputGetState() { return g_systemXInput.load(); }
void setSystemXInputGetState(XInputGetStateFn fn) { g_systemXInput.store(fn); }
const char* gameInputDetail() { return g_detail; }

}  // namespace pads
