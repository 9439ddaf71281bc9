/*
 * Works out whether the layer reads the connected pad itself and, when it doesn't, shows that pad
 * to it as an Xbox pad through the emulation block. detectLayerReaders gathers hints from loaded
 * modules, marker texts and switches; emulationDecide then compares held buttons with what the
 * game really receives. Its verdict is kept in g_state: 0 undecided, 1 emulating, 2 given up.
 * g_active tells the reader thread the same, and feedEmulatedPad there publishes the merged pad
 * for the XInput stubs under a deadline it has to keep renewing. checkSdl3Copy stands apart and
 * only reports one particular SDL3.dll.
 */
#include "ui/padsemulation.h"

#include <windows.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/guard/guard.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/wine.h"
#include "ui/hiddevices.h"
#include "ui/inputkeep.h"
#include "ui/padreader.h"
#include "ui/pads.h"
#include "ui/padscan.h"
#include "ui/padtables.h"
#include "ui/xinputstubs.h"

namespace pads {
namespace {

// Bit n of kinds stands for pad kind n: 0x6 is kinds 1 and 2, 0x8 is kind 3. A marker found in the
// layer's program means it can read those kinds, unless one of the switches is off.
struct ReaderRow {
  const char* marker;
  unsigned kinds;
  const char* switches[3];
  const char* description;
};
// A row's index is also its bit in g_markers, and checkSdl3Copy relies on row 0 being the first
// one here, so the order can't change freely.
const ReaderRow kRows[3] = {
    {"PlayStation pad connected", 0x6, {"LARP_DUALSENSE", "DARNER_DUALSENSE", "VICTORY_DUALSENSE"},
     "a PlayStation reader of its own (larp's, as in LarpCity, larp-amd, MiniXS, Vodka, larp-pelvorn and darner)"},
    {"a Sony pad on raw HID", 0x6, {"VICTORY_HID_PADS", nullptr, nullptr},
     "a PlayStation reader of its own (ossendrel's)"},
    {"generic pad disconnected", 0x8, {"DARNER_GENERIC_PADS", "VICTORY_GENERIC_PADS", nullptr},
     "a generic pad reader of its own (darner's), which reads Switch Pro pads"},
};

// The earlier installer's SDL3.dll: its size and the FNV-1a digest of its
// content. The digest of that file is not known here (kept at 0, which no
// file of that size gives in practice); tests put a synthetic file's there.
constexpr uint64_t kSdl3CopySize = 2876416;
uint64_t g_sdl3CopyDigest = 0;

// -1 until the program has been searched, then one bit per row found. The search runs once.
int g_markers = -1;
// Two sets of kind bits: detection overwrites the first whenever its result changes, while what
// was learned from play stays in the second. The reader thread reads both through kindReadByLayer,
// hence the atomics.
std::atomic<unsigned> g_layerReads{0};
std::atomic<unsigned> g_learned{0};
int g_state = 0;
std::atomic<bool> g_active{false};
// The evidence on the current pad: checks in which the game got a held button, checks in which it
// didn't, and new presses among the latter.
int g_reached = 0, g_tries = 0, g_presses = 0;
uint64_t g_triesStart = 0;
uint16_t g_prevMenu = 0, g_watched = 0;
uint64_t g_watchDeadline = 0;
bool g_seenFlag = false;
int g_watchedKind = 0, g_leaks = 0;
uint16_t g_prevCandidates = 0;
bool g_detectRan = false;
uint64_t g_lastDetect = 0;

// Feeding (reader thread).
PadState g_lastPublished{};
// Forces the first write: a pad at rest equals the zeroed g_lastPublished and would otherwise
// count as unchanged.
bool g_published = false;
uint32_t g_packet = 0;
// Tells whether this copy has set the deadline, so that an inactive feeder clears it once and then
// leaves the block alone.
bool g_fed = false;
std::atomic<bool> g_awayLogged{false};

uint64_t g_nextSdl3Check = 0;
bool g_sdl3Done = false;

bool g_darnerRead = false;
std::string g_darner;

bool (*g_foreground)() = nullptr;
HMODULE g_markerModule = nullptr;

uint64_t nowMs() { return hidDevices().ticks(); }

const char* kindName(int kind) {
  switch (kind) {
    case 1: return "DualShock 4";
    case 2: return "DualSense";
    case 3: return "Switch Pro controller";
    default: return "pad";
  }
}

std::string trimLower(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  std::string out = s.substr(a, b - a);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void readDarnerSettings() {
  if (g_darnerRead) return;
  // Set before anything can fail, so a missing file isn't looked for again.
  g_darnerRead = true;
  wchar_t dir[300];
  std::wstring path;
  DWORD n = GetEnvironmentVariableW(L"DARNER_HOME", dir, 300);
  // For a value too long for the buffer the call returns the size it needs, which this range
  // refuses as well. A missing or overlong DARNER_HOME falls back to LOCALAPPDATA.
  if (n > 0 && n < 260) {
    path = std::wstring(dir, n) + L"\\darner-settings.txt";
  } else {
    n = GetEnvironmentVariableW(L"LOCALAPPDATA", dir, 300);
    if (n > 0 && n < 260) path = std::wstring(dir, n) + L"\\darner\\darner-settings.txt";
  }
  if (path.empty()) return;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  char buf[4096];
  DWORD got = 0;
  while (g_darner.size() < 65536 && ReadFile(h, buf, sizeof buf, &got, nullptr) && got) g_darner.append(buf, got);
  CloseHandle(h);
}

// The search goes on after a match, so the last line for a name wins: "X=0" followed by "x = 1"
// gives " 1". The value comes back untrimmed, and layerSwitchOff trims it.
bool darnerValue(const char* name, std::string& value) {
  readDarnerSettings();
  const std::string want = trimLower(name);
  bool found = false;
  size_t start = 0;
  while (start < g_darner.size()) {
    size_t end = g_darner.find('\n', start);
    // The last line may lack its newline.
    if (end == std::string::npos) end = g_darner.size();
    const std::string line = g_darner.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && trimLower(line.substr(0, eq)) == want) {
      value = line.substr(eq + 1);
      found = true;
    }
    start = end + 1;
  }
  return found;
}

struct MarkerSearch {
  int found;
};

// Has to run guarded, as it reads the headers unchecked. Bits are added to found as they turn up,
// so the caller keeps those from before a fault.
void searchMarkers(void* arg) {
  auto* m = static_cast<MarkerSearch*>(arg);
  auto* base = reinterpret_cast<const uint8_t*>(g_markerModule ? g_markerModule : GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* sec = IMAGE_FIRST_SECTION(nt);
  for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
    const DWORD c = sec[i].Characteristics;
    // Marker texts are constant data, so code is left out; discardable sections may no longer be
    // in memory.
    if (!(c & IMAGE_SCN_MEM_READ) || (c & (IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_DISCARDABLE))) continue;
    const uint8_t* data = base + sec[i].VirtualAddress;
    const size_t size = sec[i].Misc.VirtualSize;
    MEMORY_BASIC_INFORMATION mbi{};
    if (!size || !VirtualQuery(data, &mbi, sizeof mbi) || mbi.State != MEM_COMMIT ||
        (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD)) ||
        static_cast<const uint8_t*>(mbi.BaseAddress) + mbi.RegionSize < data + size)
      continue;
    for (int r = 0; r < 3; ++r) {
      // The closing zero isn't compared, so a marker is also found inside a longer text.
      const size_t len = std::strlen(kRows[r].marker);
      for (size_t at = 0; at + len <= size; ++at)
        if (data[at] == uint8_t(kRows[r].marker[0]) && !std::memcmp(data + at, kRows[r].marker, len)) {
          m->found |= 1 << r;
          break;
        }
    }
  }
}

// One switch that is off is enough. If several are, the last one is named in the log.
bool rowSwitchedOff(int row, const char** which) {
  const char* off = nullptr;
  for (const char* sw : kRows[row].switches)
    if (sw && layerSwitchOff(sw)) off = sw;
  if (which) *which = off;
  return off != nullptr;
}

bool foreground() {
  if (g_foreground) return g_foreground();
  HWND fg = GetForegroundWindow();
  DWORD pid = 0;
  if (fg) GetWindowThreadProcessId(fg, &pid);
  return fg && pid == GetCurrentProcessId();
}

// Clears the evidence too, so that the next pad is judged from the start.
void learn(int kind, const char* reason) {
  markLayerReads(kind, reason);
  g_reached = g_tries = g_presses = 0;
  g_triesStart = 0;
}

}  // namespace

// A variable that is set decides alone, whatever it holds; the settings file is asked only when
// the variable doesn't exist, and only for DARNER_ names.
bool layerSwitchOff(const char* name) {
  char buf[16];
  // An empty variable and a missing one both return 0, and only the error code tells them apart.
  // It is cleared first so that an old error can't be mistaken for this call's.
  SetLastError(0);
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  std::string value;
  // Up to 15 characters fit beside the closing zero. Anything longer can't be one of the four
  // words for off and counts as not off.
  if (n >= 1 && n <= 15) {
    value.assign(buf, n);
  } else if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
    if (std::strncmp(name, "DARNER_", 7) != 0 || !darnerValue(name, value)) return false;
  } else {
    return false;
  }
  const std::string v = trimLower(value);
  return v == "0" || v == "off" || v == "false" || v == "no";
}

void detectLayerReaders(uint64_t now) {
  // Callers may ask at every step; the work is done at most every 2 s, apart from the first time.
  if (g_detectRan && now - g_lastDetect < 2000) return;
  g_lastDetect = now;
  if (g_markers < 0) {
    MarkerSearch m{0};
    if (guard::callGuarded(searchMarkers, &m) != 0)
      util::log("pads: a fault reading the layer's program: Lumicade decides from what the game gets alone");
    // Stored even after a fault, so the program isn't searched again.
    g_markers = m.found;
  }
  unsigned set = 0;
  std::string text;
  if (GetModuleHandleW(L"SDL3.dll")) {
    text = "the layer loaded SDL3.dll, which reads DualShock 4, DualSense and Switch Pro pads";
    // 0xE is bits 1 to 3, all the kinds known here. With SDL3.dll loaded the markers and their
    // switches no longer count.
    set = 0xE;
  } else {
    std::string parts;
    for (int r = 0; r < 3; ++r) {
      if (!(g_markers & (1 << r))) continue;
      const char* off = nullptr;
      if (!parts.empty()) parts += "; ";
      if (rowSwitchedOff(r, &off)) {
        parts += std::string("its program has ") + kRows[r].description + ", but " + off + " turns it off";
      } else {
        set |= kRows[r].kinds;
        parts += std::string("its program has ") + kRows[r].description;
      }
    }
    text = parts.empty() ? "the layer reads pads through XInput (no SDL3.dll, no pad reader of its own found)"
                         : "the layer: " + parts;
  }
  // Stores and logs only on the first run or when the set changes, which is why g_detectRan is set
  // at the very end.
  if (!g_detectRan || set != g_layerReads.load()) {
    g_layerReads.store(set);
    std::string list;
    for (int k = 1; k <= 3; ++k)
      if (set & (1u << k)) list += std::string(list.empty() ? "" : ", ") + kindName(k);
    if (!list.empty())
      util::log("pads: %s. It reads these itself, so Lumicade never shows them to it as an Xbox pad: %s%s", text.c_str(),
                list.c_str(), settings().emulationForced ? " (pad_emulation=2 shows them anyway)" : "");
    if (set != 0xE)
      util::log("pads: %s pads the layer doesn't read are shown to it as an Xbox pad",
                list.empty() ? "PlayStation and Switch Pro" : "the other");
  }
  g_detectRan = true;
}

bool kindReadByLayer(int kind) {
  // Forced emulation treats no kind as read by the layer. The range keeps the shift below valid:
  // with 0x6 set, kind 2 gives 1 and kind 3 gives 0.
  if (settings().emulationForced || kind <= 0 || kind > 31) return false;
  return ((g_layerReads.load() | g_learned.load()) >> kind) & 1;
}

void markLayerReads(int kind, const char* reason) {
  if (kind > 0 && kind < 32) g_learned.fetch_or(1u << kind);
  g_leaks = 0;
  util::log("pads: the layer reads your %s itself (%s): it isn't shown to it as an Xbox pad", kindName(kind), reason);
}

// g_active goes first so that the reader thread stops publishing, then user -1 marks the block as
// showing no pad. The state returns to 0 and not 2, so the emulation can start again on new
// evidence.
void emulationOff(const char* reason) {
  g_active.store(false);
  if (EmulationBlock* b = emulationBlock()) b->user = -1;
  g_state = 0;
  g_reached = g_tries = g_presses = 0;
  g_triesStart = 0;
  util::log("pads: the emulated Xbox pad is off: %s", reason);
}

// Called over and over with the buttons held at that moment. While emulating it looks only for
// reasons to stop; while undecided it collects evidence until one side is clear.
void emulationDecide(uint16_t candidates, int kind, uint64_t now) {
  const Settings& s = settings();
  if (!s.emulation || g_state == 2) return;
  detectLayerReaders(now);
  // Buttons down now that weren't at the last call: 0x1001 after 0x1000 leaves 0x0001. Holding a
  // button therefore counts as one press.
  const uint16_t newPresses = uint16_t(candidates & ~g_prevCandidates);
  g_prevCandidates = candidates;
  const uint64_t hold = lastMenuPadHold();
  bool seen = false;
  if (!s.emulationForced) {
    // 0x300F picks the d-pad (0x000F), A (0x1000) and B (0x2000) in XInput's layout, the buttons
    // the menu keeps from the game.
    const uint16_t menuButtons = uint16_t(candidates & 0x300F);
    const uint16_t newMenu = uint16_t(menuButtons & ~g_prevMenu);
    g_prevMenu = menuButtons;
    // Without a menu hold in the last 100 ms there is nothing to watch, and a running watch is
    // dropped.
    if (hold == 0 || now - hold > 100) {
      g_watchDeadline = 0;
    } else {
      // A new menu press opens a 300 ms watch. Presses made during it don't extend it, and a
      // different pad kind starts the leak count over.
      if (newMenu && now >= g_watchDeadline) {
        g_watchDeadline = now + 300;
        g_watched = newMenu;
        g_seenFlag = false;
        if (kind != g_watchedKind) g_leaks = 0;
        g_watchedKind = kind;
      }
      // While the menu holds these buttons back, seeing one in the layer's own pad state means the
      // layer got it from the pad directly. Each watch counts once, and two are needed, so a
      // single chance match decides nothing.
      if (now < g_watchDeadline && !g_seenFlag && (g_watched & menuButtons) && gameInputOpen()) {
        GameInputGamepad g{};
        if (readLayerPad(g) > 0 && (g.buttons & gameInputButtons(g_watched))) {
          g_seenFlag = true;
          ++g_leaks;
        }
        seen = g_leaks >= 2;
      }
    }
  }
  if (g_state == 1) {
    if (xinputPadConnected()) {
      emulationOff("an XInput pad (Xbox, DS4Windows or Steam Input) is connected");
    } else if (seen) {
      // The kind is marked before the emulation goes off: the state falls back to 0, and without
      // the mark the same pad could be shown again.
      markLayerReads(g_watchedKind, "it handed the game a press the emulated pad held back, with the menu open");
      char reason[96];
      std::snprintf(reason, sizeof reason, "the layer reads your %s itself", kindName(g_watchedKind));
      emulationOff(reason);
    }
    return;
  }
  // No judgement is possible without an XInput import to feed, a held button and a known kind.
  if (xinputImportsHooked() == 0 || candidates == 0 || kind == 0) return;
  if (kindReadByLayer(kind) || xinputPadConnected()) return;
  if (seen) return learn(g_watchedKind, "seen with the menu open");
  // Presses within 600 ms of a menu hold count neither for nor against.
  if (hold != 0 && now - hold < 600) return;
  // A game in the background may take no input, so a missing press would prove nothing.
  if (!foreground()) return;
  if (!gameInputOpen()) {
    // While the interface may still open, this just waits for a later call; only a final failure
    // ends the emulation for good.
    if (gameInputGivenUp()) {
      g_state = 2;
      util::log("pads: without the game's GameInput Lumicade can't tell whether the layer reads your %s: no Xbox pad "
                "emulation (DS4Windows or Steam Input for the game)",
                kindName(kind));
    }
    return;
  }
  GameInputGamepad g{};
  const int r = readLayerPad(g);
  if (r < 0) {
    g_state = 2;
    util::log("pads: a fault asking the layer for its pad: no Xbox pad emulation");
    return;
  }
  // One shared button is enough. No reading at all (0) counts as a press that didn't arrive.
  if (r > 0 && (g.buttons & gameInputButtons(candidates))) {
    ++g_reached;
  } else {
    ++g_tries;
    if (g_triesStart == 0) g_triesStart = now;
    if (newPresses) ++g_presses;
  }
  if (g_reached >= 3) return learn(kind, "the game gets its presses");
  // Emulation needs all four: no press that arrived, 45 checks, three separate presses and 2 s.
  // One button held for 3 s gives a single press and isn't enough, and one press that arrived
  // blocks the start until the counters are cleared.
  if (!(g_reached == 0 && g_tries >= 45 && g_presses >= 3 && now - g_triesStart >= 2000)) return;
  EmulationBlock* b = makeEmulationBlock();
  if (!b) return;
  // The block is marked as user 0, the first XInput slot, before g_active lets the reader thread
  // feed it.
  b->user = 0;
  g_active.store(true);
  g_state = 1;
  char what[128];
  std::snprintf(what, sizeof what, "the layer doesn't read your %s (none of %d presses reached the game)",
                kindName(kind), g_presses);
  util::log("pads: %s: shown to the layer as an Xbox pad (XInput slot 1), inside the game, nothing installed", what);
}

void emulationStep() { emulationDecide(candidateButtons(), candidateKind(), nowMs()); }

// Runs on the reader thread, so it goes by g_active and not by g_state.
void feedEmulatedPad(uint64_t now) {
  EmulationBlock* b = emulationBlock();
  if (!b) return;
  if (!g_active.load()) {
    if (g_fed) b->aliveDeadline = 0;
    g_fed = false;
    return;
  }
  PadState merged{};
  bool any = false, skipped = false;
  {
    std::lock_guard<std::mutex> lock(readerLock());
    for (const SeenPad& p : seenPads()) {
      if (p.kind == 0 || kindReadByLayer(p.kind)) {
        skipped = true;
        continue;
      }
      mergePad(merged, p.state);
      any = true;
    }
  }
  if (!any) {
    // With no pad left the deadline is dropped at once, but the emulation stays active and feeding
    // resumes when a pad returns.
    b->aliveDeadline = 0;
    return;
  }
  // During a menu hold the emulated pad looks released: buttons, triggers and left stick are
  // zeroed, the right stick only if the hold asks for it.
  if (now < emulatedHoldDeadline()) {
    merged.buttons = 0;
    merged.leftTrigger = merged.rightTrigger = 0;
    merged.leftX = merged.leftY = 0;
    if (emulatedHoldRightStick()) merged.rightX = merged.rightY = 0;
  }
  // A single pad that the layer reads itself, or one of unknown kind, takes the emulated pad away
  // even if others could be shown.
  if (skipped) {
    if (!g_awayLogged.exchange(true))
      queueMessage("pads: the emulated Xbox pad is away while a pad the layer reads itself is connected (the layer "
                   "would drop its own reading of that pad for it)");
    b->aliveDeadline = 0;
    return;
  }
  // The packet number rises only when the state differs, as XInput callers use it to tell whether
  // anything changed.
  if (!g_published || std::memcmp(&merged, &g_lastPublished, sizeof merged) != 0) {
    ++g_packet;
    // The stubs read the state as two words, +16 (packet number, buttons,
    // triggers) then +24 (sticks): the sticks go first, then the packet
    // number with the buttons in one store, so a read never finds an older
    // state under a newer number.
    uint8_t state[16];
    std::memcpy(state, &g_packet, 4);
    // PadState has to fit the 12 bytes left after the packet number; the two 8-byte words stored
    // below are cut from this buffer.
    std::memcpy(state + 4, &merged, sizeof merged);
    uint64_t head, sticks;
    std::memcpy(&head, state, 8);
    std::memcpy(&sticks, state + 8, 8);
    auto* words = reinterpret_cast<uint64_t*>(&b->packet);
    __atomic_store_n(&words[1], sticks, __ATOMIC_RELEASE);
    __atomic_store_n(&words[0], head, __ATOMIC_RELEASE);
    g_lastPublished = merged;
    g_published = true;
  }
  // Renewed on every pass, changed state or not, so it runs out a second after feeding stops.
  b->aliveDeadline = now + 1000;
  g_fed = true;
}

// Hashes the file in 64 KB pieces, so its size doesn't matter for memory. digest is also written
// after a failed read, so only the return value tells whether it covers the whole file.
bool fileDigest(const std::wstring& path, uint64_t& digest) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  uint64_t d = 0xCBF29CE484222325ull;
  uint8_t buf[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr)) && got)
    for (DWORD i = 0; i < got; ++i) d = (d ^ buf[i]) * 0x100000001B3ull;
  CloseHandle(h);
  digest = d;
  return ok;
}

void checkSdl3Copy() {
  if (g_sdl3Done) return;
  const uint64_t now = nowMs();
  if (now < g_nextSdl3Check) return;
  g_nextSdl3Check = now + 5000;
  HMODULE sdl = GetModuleHandleW(L"SDL3.dll");
  // Returns without marking the check as done, because the library or the pad may turn up later.
  // Once both are there, the check runs a single time whatever it finds.
  if (!sdl || hidPadKind() != 1) return;
  g_sdl3Done = true;
  // Bit 0 is the first row of kRows. If the program lacks that reader, or a switch has it off,
  // SDL3.dll takes nothing away and there is nothing to report.
  if (g_markers < 0 || !(g_markers & 1) || rowSwitchedOff(0, nullptr)) return;
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(sdl, path, MAX_PATH);
  if (!n || n >= MAX_PATH) return;
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &a)) return;
  const uint64_t size = (uint64_t(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  uint64_t digest = 0;
  // The size is compared first, so a file of any other size is never read through.
  if (size != kSdl3CopySize || !fileDigest(path, digest) || digest != g_sdl3CopyDigest) return;
  char utf8[MAX_PATH * 3] = "";
  WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, sizeof utf8, nullptr, nullptr);
  util::log("pads: %s is the copy an earlier Lumicade installer put in, so the layer reads its pads through SDL and "
            "its own PlayStation reader is off: a DualSense's adaptive triggers, light bar and PS5 rumble get nothing "
            "(#108). update.bat or install.bat takes it out (an empty SDL3.keep beside it keeps it)",
            utf8);
  const std::wstring file = util::dataFolder() + L"settings.ini";
  util::Ini ini;
  util::readIni(ini, file);
  // The key in settings.ini keeps the on-screen note to one showing across sessions; the log line
  // above is written regardless.
  if (util::iniGetInt(ini, "sdl3_note", 0) != 0) return;
  util::iniSetInt(ini, "sdl3_note", 1);
  util::writeIni(ini, file, nullptr);
  const std::string note = wine::adaptScriptNames(
      i18n::tr("Your PlayStation pad's adaptive triggers and light bar are off: SDL3.dll in the layer's folder makes "
               "it read pads through SDL. Run update.bat, or delete that SDL3.dll (Torvalen.log says where)"));
  util::notify("%s", note.c_str());
}

bool emulationActive() { return g_active.load(); }
int emulationState() { return g_state; }
// Acts only while undecided, so an emulation that is running goes on.
void emulationGiveUp() {
  if (g_state == 0) g_state = 2;
}
// Skips the evidence: the block still carries its user from before, so only the state and the
// reader thread's flag need setting.
void emulationCarryOn() {
  g_state = 1;
  g_active.store(true);
}

void setForegroundSource(bool (*fg)()) { g_foreground = fg; }
void setSdl3CopyDigest(uint64_t digest) { g_sdl3CopyDigest = digest; }
void setMarkerModule(HMODULE module) { g_markerModule = module; }

// Returns the decision, the feeding and the cached settings to their starting values. The sources
// set through the three setters above stay, and the emulation block itself isn't touched.
void resetEmulation() {
  g_markers = -1;
  g_layerReads.store(0);
  g_learned.store(0);
  g_state = 0;
  g_active.store(false);
  g_reached = g_tries = g_presses = 0;
  g_triesStart = 0;
  g_prevMenu = g_watched = 0;
  g_watchDeadline = 0;
  g_seenFlag = false;
  g_watchedKind = g_leaks = 0;
  g_prevCandidates = 0;
  g_detectRan = false;
  g_lastDetect = 0;
  g_lastPublished = PadState{};
  g_published = false;
  g_packet = 0;
  g_fed = false;
  g_awayLogged.store(false);
  g_nextSdl3Check = 0;
  g_sdl3Done = false;
  g_darnerRead = false;
  g_darner.clear();
}

}  // namespace pads
