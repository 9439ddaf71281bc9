// The import scan on this program's own imports and GameInput reached
// through small in-memory game images and a scripted IGameInput. The scan
// state lasts for the whole program, so the tests build on each other in the
// order written.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "hook_double.h"
#include "ui/hiddevices.h"
#include "ui/hotkeys.h"
#include "ui/keystubs.h"
#include "ui/padscan.h"
#include "ui/pads.h"
#include "ui/padtables.h"
#include "ui/xinputstubs.h"

// The linker's names for this program's own import table entries. Declared as plain pointers, they
// let a test read what an entry holds now and take the entry's address.
extern "C" void* __imp_GetAsyncKeyState;
extern "C" void* __imp_GetKeyState;
extern "C" void* __imp_GetKeyboardState;
extern "C" void* __imp_GetRawInputData;

namespace {

// Milliseconds, moved by hand, so the waits between scans pass without sleeping. Tests only add to
// it, because the scan's memory of its last run carries over from test to test.
std::atomic<ULONGLONG> g_now{100000};
ULONGLONG ticks() { return g_now.load(); }

// Counts over the log as it has grown across the tests, so a count of 1 after a second scan means
// that scan added no such line.
int countLines(const std::string& needle) {
  int n = 0;
  for (const std::string& l : hookdouble::logLines()) n += l.find(needle) != std::string::npos;
  return n;
}

// The first match, or an empty string, in which a later find of any text fails and so fails the
// test.
std::string lineWith(const std::string& needle) {
  for (const std::string& l : hookdouble::logLines())
    if (l.find(needle) != std::string::npos) return l;
  return "";
}

// --- a scripted GameInput -------------------------------------------------

struct KeyEntry {
  // Two 4-byte fields and four single bytes make 12 bytes with no hidden padding. Whoever calls
  // through the table supplies an array of these, so the layout has to match theirs.
  uint32_t scanCode, codePoint;
  uint8_t virtualKey, deadKey, pad[2];
};

int g_releases = 0;
// Counts the call and returns 0. The readings are globals, so nothing is freed.
ULONG __stdcall release(void*) { return ++g_releases, 0; }
uint32_t __stdcall keyCount(void*) { return 3; }
// Writes no more entries than the caller has room for: a count of 2 gives W and A and returns 2, a
// count of 10 gives all three and returns 3.
uint32_t __stdcall keyState(void*, uint32_t count, KeyEntry* out) {
  const uint8_t keys[3] = {'W', 'A', 'D'};
  uint32_t n = count < 3 ? count : 3;
  for (uint32_t i = 0; i < n; ++i) out[i] = KeyEntry{i, keys[i], keys[i], 0, {0, 0}};
  return n;
}
// The buttons come to 0x104, A together with a d-pad bit. The menu's filter would clear both, so a
// caller that sees 0x104 has read past it.
bool __stdcall gamepadState(void*, pads::GameInputGamepad* s) {
  *s = pads::GameInputGamepad{0x4 | 0x100, 0.5f, 0, 0, 0, 0, 0};
  return true;
}

// Sized for the highest entry used, 22. The suite's setup fills in a few entries and the rest stay
// null, so a call through any other entry faults. The tables are writable because hooking replaces
// entries in place.
void* g_keyboardTable[23];
void* g_padTable[23];
// A COM object begins with a pointer to its function table, so this one field is enough for
// callers to use it as an interface.
struct Reading {
  void** table;
} g_keyboardReading{g_keyboardTable}, g_padReading{g_padTable};

bool g_readingsOn = false;
int g_readingCalls = 0;
// Counts the call before it can fail, so a test can tell "not asked" from "asked, and no reading
// yet". Kind 0x10 yields the keyboard reading and 0x40000 the pad reading; other kinds fail with a
// null result.
HRESULT __stdcall currentReading(void*, uint32_t kind, void*, void** out) {
  ++g_readingCalls;
  *out = nullptr;
  if (!g_readingsOn) return E_FAIL;
  if (kind == 0x10) *out = &g_keyboardReading;
  if (kind == 0x40000) *out = &g_padReading;
  return *out ? S_OK : E_FAIL;
}
// Entry 2 is Release, as in every COM interface, and entry 4 gets the current reading.
void* g_gameInputTable[5] = {nullptr, nullptr, reinterpret_cast<void*>(release), nullptr,
                             reinterpret_cast<void*>(currentReading)};
struct {
  void** table;
} g_gameInput{g_gameInputTable};

int g_creates = 0;
// Hands out the same global object each time, so images built one after another share one
// GameInput.
HRESULT __stdcall createOk(void** out) {
  ++g_creates;
  *out = &g_gameInput;
  return S_OK;
}
// Stands for a create function that is found and called but gives no object.
HRESULT __stdcall createFails(void** out) {
  ++g_creates;
  *out = nullptr;
  return E_FAIL;
}

// --- small game images ----------------------------------------------------

enum class Import { ByName, ByOrdinal, NameOnly, None, Damaged };

// One read-only section at 0x1000 holding "GameInput.dll", a descriptor for
// it at 0x1040, its name table at 0x1200 and its address table at 0x1400.
struct Image {
  uint8_t* base = nullptr;
  explicit Image(Import how, void* create) {
    // Fresh pages are zeroed, and the image relies on it: the zeros after the descriptor and after
    // the single name table entry are what end those lists.
    base = static_cast<uint8_t*>(VirtualAlloc(nullptr, 0x3000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    dos->e_magic = IMAGE_DOS_SIGNATURE;
    // 0x40 is the size of the DOS header, so the NT headers follow it directly.
    dos->e_lfanew = 0x40;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + 0x40);
    nt->Signature = IMAGE_NT_SIGNATURE;
    nt->FileHeader.Machine = IMAGE_FILE_MACHINE_AMD64;
    nt->FileHeader.NumberOfSections = 1;
    nt->FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER64);
    nt->OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    nt->OptionalHeader.SizeOfImage = 0x3000;
    auto* sec = IMAGE_FIRST_SECTION(nt);
    std::memcpy(sec->Name, ".rdata", 6);
    sec->VirtualAddress = 0x1000;
    sec->Misc.VirtualSize = 0x1000;
    sec->Characteristics = IMAGE_SCN_MEM_READ | IMAGE_SCN_CNT_INITIALIZED_DATA;
    // With None the descriptor and the directory stay valid and only the DLL's name differs, so a
    // search has to walk the table and come back empty.
    std::strcpy(reinterpret_cast<char*>(base + 0x1000), how == Import::None ? "Other.dll" : "GameInput.dll");
    auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + 0x1040);
    desc->OriginalFirstThunk = 0x1200;
    desc->Name = 0x1000;
    desc->FirstThunk = 0x1400;
    // A 2-byte hint comes before the name, so the text starts at 0x1302 while the name table
    // points at 0x1300. ByOrdinal leaves this entry in place but puts the ordinal flag and 1 in
    // the name table instead.
    auto* hintName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + 0x1300);
    std::strcpy(reinterpret_cast<char*>(hintName->Name), "GameInputCreate");
    *reinterpret_cast<uint64_t*>(base + 0x1200) = how == Import::ByOrdinal ? (IMAGE_ORDINAL_FLAG64 | 1) : 0x1300;
    *reinterpret_cast<void**>(base + 0x1400) = create;
    auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // Two descriptors of 20 bytes, the real one and the zero one that ends the list, give the size
    // 0x28 seen in the expected details. NameOnly leaves the directory zero, so the descriptor can
    // be found only by searching for the DLL's name.
    if (how != Import::NameOnly) dir = IMAGE_DATA_DIRECTORY{0x1040, 2 * sizeof(IMAGE_IMPORT_DESCRIPTOR)};
    if (how == Import::Damaged) {  // inside SizeOfImage, but never committed
      // 0x20000000 lies below this size, so a check against SizeOfImage alone lets the directory
      // through and the fault comes on reading it.
      nt->OptionalHeader.SizeOfImage = 0x40000000;
      dir.VirtualAddress = 0x20000000;
    }
  }
  // g_image only borrows base, so it must be cleared or pointed at another image before anything
  // asks gameBase again.
  ~Image() { VirtualFree(base, 0, MEM_RELEASE); }
};

uint8_t* g_image = nullptr;
HMODULE g_layer = nullptr;
void* gameBase() { return g_image; }

class PadScan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because its address is handed over and used long after this function returns. Only
    // the clock is replaced; the other calls are the system's.
    static pads::HidDevices devices = pads::systemHidDevices();
    devices.ticks = ticks;
    pads::setHidDevices(&devices);
    pads::setGameBaseSource(gameBase);
    pads::readSettings();
    // Loaded before the first scan, which must find its imports, and kept loaded because later
    // tests read its slots.
    g_layer = LoadLibraryW(L"pads_scan_layer.dll");
    g_keyboardTable[2] = g_padTable[2] = reinterpret_cast<void*>(release);
    g_keyboardTable[14] = reinterpret_cast<void*>(keyCount);
    g_keyboardTable[15] = reinterpret_cast<void*>(keyState);
    g_padTable[22] = reinterpret_cast<void*>(gamepadState);
  }
};

// Keeps this program's keyboard imports in its import table.
volatile void* g_keepImports[] = {reinterpret_cast<void*>(&GetAsyncKeyState), reinterpret_cast<void*>(&GetKeyState),
                                  reinterpret_cast<void*>(&GetKeyboardState),
                                  reinterpret_cast<void*>(&GetRawInputData)};

TEST_F(PadScan, KeyboardImportsOfTheMainModuleGetStubsAndARescanAdopts) {
  ASSERT_NE(g_keepImports[0], nullptr);
  pads::scanLayerImports();
  // Read after the scan, so these are the entries' new contents, the stubs, and not the system's
  // functions.
  struct {
    void* slot;
    int kind;
  } const cases[] = {{__imp_GetAsyncKeyState, pads::kKeyState},
                     {__imp_GetKeyState, pads::kKeyState},
                     {__imp_GetKeyboardState, pads::kKeyboardState},
                     {__imp_GetRawInputData, pads::kRawInput}};
  for (const auto& c : cases) {
    pads::KeyboardRecord* r = pads::keyboardStubRecord(c.slot);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(int(r->kind), c.kind);
  }
  // The address of the import entry itself, not the function it holds.
  EXPECT_EQ(pads::mainKeyStateSlot(), &__imp_GetAsyncKeyState);
  EXPECT_GE(pads::keyboardImportsHooked(), 4);
  const std::string line = lineWith("keyboard: with the menu open only its keys");
  EXPECT_NE(line.find("(arrows, numpad, Enter, Backspace, " + ui::hotkeyKeyName(ui::hotkeyKey(0)) +
                      ") are kept from the game, WASD and the rest still reach it: "),
            std::string::npos)
      << line;
  EXPECT_NE(line.find(" keyboard import(s) of pads_scan_test.exe"), std::string::npos) << line;

  // Too early: no scan. Ten seconds later: the same stubs, adopted, not
  // wrapped again, and no new line for the same count.
  void* first = __imp_GetAsyncKeyState;
  const int before = pads::keyboardImportsHooked();
  // One millisecond short of the ten seconds; the 1 added below makes the next scan due.
  g_now += 9999;
  pads::scanLayerImports();
  g_now += 1;
  pads::scanLayerImports();
  EXPECT_EQ(__imp_GetAsyncKeyState, first);
  EXPECT_EQ(pads::keyboardImportsHooked(), before);
  EXPECT_EQ(countLines("keyboard: with the menu open only its keys"), 1);
  // This call goes through the import entry and so through the stub. Few keyboards have an F13, so
  // the key reads as up.
  EXPECT_EQ(GetAsyncKeyState(VK_F13) & 0x8000, 0);  // the stub passes through
}

// Makes no scan of its own: it looks at what the first test's scan did to the layer's module.
TEST_F(PadScan, XInputImportsByOrdinalInTheLayersFolder) {
  ASSERT_NE(g_layer, nullptr);
  auto slot = reinterpret_cast<void** (*)(int)>(reinterpret_cast<void*>(GetProcAddress(g_layer, "layerSlot")));
  ASSERT_NE(slot, nullptr);
  // Ordinals 2 and 100 both count as reading the state, and 5 gets no stub, which leaves the 4
  // imports named in the log line.
  struct {
    int ordinal;
    int kind;  // -1: left alone
  } const cases[] = {{2, pads::kXInputGetState}, {100, pads::kXInputGetState}, {3, pads::kXInputSetState},
                     {4, pads::kXInputGetCapabilities}, {5, -1}};
  for (const auto& c : cases) {
    pads::XInputRecord* r = pads::xinputStubRecord(*slot(c.ordinal));
    if (c.kind < 0) {
      EXPECT_EQ(r, nullptr) << c.ordinal;
    } else {
      ASSERT_NE(r, nullptr) << c.ordinal;
      EXPECT_EQ(int(r->kind), c.kind) << c.ordinal;
    }
  }
  EXPECT_EQ(countLines("pads: the layer's XInput (4 import(s)) passes through, ready to show a pad it doesn't read as "
                       "an Xbox pad"),
            1);
  // The XInput-named module sits in the same folder but keeps its imports.
  HMODULE xinput = GetModuleHandleW(L"xinput_scan.dll");
  ASSERT_NE(xinput, nullptr);
  auto keySlot = reinterpret_cast<void** (*)()>(reinterpret_cast<void*>(GetProcAddress(xinput, "xinputKeySlot")));
  ASSERT_NE(keySlot, nullptr);
  EXPECT_EQ(pads::keyboardStubRecord(*keySlot()), nullptr);
}

// The results seen here: 0 opened, 1 no GameInput import found, 2 the create function failed, 3 no
// game image to look in.
TEST_F(PadScan, GameInputCreateIsFoundByImportByOrdinalAndByName) {
  struct {
    Import how;
    int result;
    const char* detail;
  } const cases[] = {
      {Import::ByName, 0, "import directory rva 0x1040 size 0x28"},
      {Import::ByOrdinal, 0, "import directory rva 0x1040 size 0x28"},
      {Import::NameOnly, 0, "found by name: entry at rva 0x1040, IAT rva 0x1400"},
      {Import::None, 1,
       "import directory rva 0x1040 size 0x28; 1 descriptors, none named GameInput.dll; the name GameInput.dll was "
       "not found in the image either"},
  };
  for (const auto& c : cases) {
    Image image(c.how, reinterpret_cast<void*>(createOk));
    g_image = image.base;
    EXPECT_EQ(pads::openGameInput(), c.result) << int(c.how);
    EXPECT_STREQ(pads::gameInputDetail(), c.detail) << int(c.how);
  }
  g_image = nullptr;
  EXPECT_EQ(pads::openGameInput(), 3);
  Image failing(Import::NameOnly, reinterpret_cast<void*>(createFails));
  g_image = failing.base;
  EXPECT_EQ(pads::openGameInput(), 2);
  EXPECT_STREQ(pads::gameInputDetail(), "found by name: entry at rva 0x1040, IAT rva 0x1400");
  Image damaged(Import::Damaged, reinterpret_cast<void*>(createOk));
  g_image = damaged.base;
  const int r = pads::openGameInput();
  // A fault must give a code outside 0 to 3, so that it can't be taken for an ordinary outcome.
  // Which code it is doesn't matter here.
  EXPECT_TRUE(r < 0 || r > 3) << r;
  g_image = nullptr;
}

TEST_F(PadScan, UpkeepHooksBothReadingTablesOnceAReadingExists) {
  Image image(Import::ByName, reinterpret_cast<void*>(createOk));
  g_image = image.base;
  g_now += 10000;
  pads::gameInputUpkeep();  // menu_keys_only and keyboard_driving are on
  ASSERT_TRUE(pads::gameInputOpen());
  EXPECT_FALSE(pads::gameInputGivenUp());
  EXPECT_EQ(pads::hookedPadTables().size(), 0u);  // no reading yet: tried again later

  g_readingsOn = true;
  const int calls = g_readingCalls;
  // A failed try is repeated after three seconds: at 2999 ms no reading is asked for, at 3000 ms
  // both are.
  g_now += 2999;
  pads::gameInputUpkeep();
  EXPECT_EQ(g_readingCalls, calls);
  g_now += 1;
  pads::gameInputUpkeep();
  EXPECT_EQ(pads::gameKeyboardTables(), 1);
  ASSERT_EQ(pads::hookedPadTables().size(), 1u);
  EXPECT_NE(pads::keyboardStubRecord(g_keyboardTable[15]), nullptr);
  EXPECT_NE(pads::keyboardStubRecord(g_keyboardTable[14]), nullptr);
  // The count's record holds the game's own key state function, not the stub that now sits in
  // entry 15.
  EXPECT_EQ(pads::keyboardStubRecord(g_keyboardTable[14])->data, reinterpret_cast<void*>(keyState));
  EXPECT_NE(pads::padTableRecord(g_padTable[22]), nullptr);
  EXPECT_EQ(countLines("keyboard: the game's own keyboard input (GameInput) leaves out the keys Lumicade keeps"), 1);
  EXPECT_EQ(countLines("pads: the game's own pad input (GameInput): 1 reading table(s) hooked; keeps the d-pad, A "
                       "and B from the game while the menu is open, for every pad and every way the layer reads it; "
                       "W and S as the throttle and brake in the driver's seat when the layer leaves them out"),
            1);
  // Both readings taken for hooking have to be given back.
  EXPECT_GE(g_releases, 2);

  // Each table is hooked once.
  g_now += 3000;
  // Three seconds have passed again, yet with both tables hooked no further reading is asked for.
  const int readings = g_readingCalls;
  pads::gameInputUpkeep();
  EXPECT_EQ(g_readingCalls, readings);
  g_image = nullptr;
}

// Needs the pad table hooked by the test before it.
TEST_F(PadScan, TheLayersPadIsReadPastTheMenusFilter) {
  ASSERT_EQ(pads::hookedPadTables().size(), 1u);
  pads::PadTableRecord* r = pads::hookedPadTables()[0];
  // This deadline is set on the system's tick count, not on the test clock.
  r->menuHoldDeadline = GetTickCount64() + 100000;  // the stub would clear A and the d-pad
  pads::GameInputGamepad state{};
  EXPECT_EQ(pads::readLayerPad(state), 1);
  EXPECT_EQ(state.buttons, 0x104u);
  EXPECT_FLOAT_EQ(state.leftTrigger, 0.5f);
  r->menuHoldDeadline = 0;
  g_readingsOn = false;
  EXPECT_EQ(pads::readLayerPad(state), 0);
  g_readingsOn = true;
}

// Last: a fault ends the scans for the rest of the load.
TEST_F(PadScan, ADamagedImportTableStopsTheScans) {
  auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS64*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  DWORD old = 0;
  // The loader maps a program's headers read only, so they must be made writable before they are
  // changed.
  ASSERT_TRUE(VirtualProtect(nt, sizeof *nt, PAGE_READWRITE, &old));
  const IMAGE_NT_HEADERS64 saved = *nt;
  // As in the damaged image, the directory at 0x7F000000 stays below the claimed size but far
  // outside what is mapped for this program. The real headers are put back right after the scan,
  // since they belong to the running program.
  nt->OptionalHeader.SizeOfImage = 0x7FFF0000;
  nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress = 0x7F000000;
  g_now += 10000;
  pads::scanLayerImports();
  *nt = saved;
  VirtualProtect(nt, sizeof *nt, old, &old);
  EXPECT_EQ(countLines("pads: a fault while looking at the layer's imports: no Xbox pad emulation, and the menu "
                       "keeps the whole keyboard from the game"),
            1);
  g_now += 10000;
  pads::scanLayerImports();
  EXPECT_EQ(countLines("pads: a fault while looking at the layer's imports"), 1);
}

}  // namespace
