// Emulation-layer detection and the Brovinmark note.
#include "ui/layer.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <vector>

#include "core/folders.h"
#include "core/ini.h"
#include "core/log.h"
#include "ui/hotkeys.h"

namespace ui {

namespace {
// Works out which emulation layer hosts the process from the executable's file name, probes for
// neighbouring files and the first bytes of text files, then serves the answer through small
// getters. The getters all go through layer(), which gives the test value while useLayer has set
// one and otherwise the result detected once. The rules sit in detectLayer, which takes the folder
// and file as arguments and so can run on any path. brovinmarkNote keeps state of its own: it is
// polled with the caller's clock and uses layerKind only to choose its wording.
LayerInfo g_test;
bool g_useTest = false;
unsigned g_generation = 1;

// Case is ignored and a name shorter than the prefix never matches: "LARP.EXE" starts with "larp",
// "lar" does not.
bool startsWith(const std::wstring& s, const wchar_t* prefix) {
  const size_t n = wcslen(prefix);
  return s.size() >= n && _wcsnicmp(s.c_str(), prefix, n) == 0;
}

bool isFile(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Up to max bytes from the start of a file; empty when it cannot be opened.
std::string readStart(const std::wstring& path, size_t max) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "";
  std::string s(max, '\0');
  // Cut to the count fread returned, so a short file gives a short string and callers must check
  // the size before they compare.
  s.resize(fread(&s[0], 1, max, f));
  fclose(f);
  return s;
}

bool startsLarpMoreBetter(const std::wstring& path) {
  const std::string s = readStart(path, 23);
  // A leading "# " is stepped over, so the name matches at offset 0 or, in a heading, at offset 2,
  // where 18 bytes are needed. Case matters here, unlike in startsWith.
  const size_t at = s.size() >= 2 && s[0] == '#' && s[1] == ' ' ? 2 : 0;
  return s.size() >= at + 16 && s.compare(at, 16, "larp-more-better") == 0;
}

LayerInfo detected() {
  std::vector<wchar_t> buf(32768);
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
  std::wstring folder, file;
  // GetModuleFileNameW returns 0 on failure and the buffer size when the path was cut. Both leave
  // the names empty, which detectLayer answers with kind 0.
  if (n > 0 && n < buf.size()) {
    const std::wstring path(buf.data(), n);
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) {
      file = path;
    } else {
      // The separator stays on the folder because detectLayer appends file names to it directly.
      folder = path.substr(0, cut + 1);
      file = path.substr(cut + 1);
    }
  }
  return detectLayer(folder, file);
}

const LayerInfo& detectedOnce() {
  static std::once_flag once;
  static LayerInfo info;
  // Callers that arrive together wait for one detection, and the file probes are not repeated.
  std::call_once(once, [] { info = detected(); });
  return info;
}

bool g_noteDone = false;
double g_noteNext = 0.0;
}  // namespace

LayerInfo detectLayer(const std::wstring& folder, const std::wstring& file) {
  LayerInfo l;
  if (file.empty()) return l;
  // A name that starts with "larp" is not enough by itself: vodka-launcher.exe beside it makes the
  // kind 3, its absence 2. A name that matches no prefix keeps kind 0.
  if (startsWith(file, L"vodka"))
    l.kind = 3;
  else if (startsWith(file, L"shadder"))
    l.kind = 4;
  else if (startsWith(file, L"darner"))
    l.kind = 1;
  else if (startsWith(file, L"minixs") || startsWith(file, L"bandaid"))
    l.kind = 2;
  else if (startsWith(file, L"larp"))
    l.kind = isFile(folder + L"vodka-launcher.exe") ? 3 : 2;
  l.miniXs = startsWith(file, L"minixs");
  l.bandaid = startsWith(file, L"bandaid");
  // Without a folder the paths below would be looked up from the current directory, so a bare file
  // name skips them.
  const bool larpName = startsWith(file, L"larp") && !folder.empty();
  l.vrel = larpName && isFile(folder + L"..\\..\\Vrel Launcher.exe");
  if (larpName) {
    const std::wstring files[2] = {folder + L"..\\BUILD.txt", folder + L"..\\README.md"};
    for (const std::wstring& f : files)
      if (startsLarpMoreBetter(f)) {
        l.larpMoreBetter = true;
        break;
      }
  }
  if (l.kind == 3) {
    const std::string s = readStart(folder + L"README.md", 15);
    l.vodkaRdna = s.size() >= 12 && s.compare(0, 12, "# vodka-rdna") == 0;
  }
  return l;
}

std::string layerNameOf(const LayerInfo& l) {
  switch (l.kind) {
    case 1: return "darner";
    case 2:
      // The order decides when several flags are set: vrel and larpMoreBetter can both be true for
      // one folder, and Vrel is then the name given.
      return l.miniXs ? "MiniXS (larp)"
             : l.bandaid ? "bandaid (larp)"
             : l.vrel ? "Vrel (larp)"
             : l.larpMoreBetter ? "larp-more-better (larp)"
                                : "larp (CNF)";
    case 3: return l.vodkaRdna ? "vodka-rdna (Vodka)" : "Vodka";
    case 4: return "SHADDER (larp)";
    default: return "VIctory";
  }
}

const LayerInfo& layer() { return g_useTest ? g_test : detectedOnce(); }
int layerKind() { return layer().kind; }
std::string layerName() { return layerNameOf(layer()); }
bool isMiniXsLarp() { return layer().miniXs; }
bool isBandaidLarp() { return layer().bandaid; }
bool isVrelLarp() { return layer().vrel; }
bool isLarpMoreBetter() { return layer().larpMoreBetter; }
bool isVodkaRdna() { return layer().vodkaRdna; }

void useLayer(const LayerInfo* info) {
  g_useTest = info != nullptr;
  // Copied, so the caller's struct need not outlive the call. The generation also moves on the way
  // back to the detected layer.
  if (info) g_test = *info;
  ++g_generation;
}
unsigned layerGeneration() { return g_generation; }

void resetBrovinmarkNote() {
  g_noteDone = false;
  g_noteNext = 0.0;
}

void brovinmarkNote(double now) {
  if (g_noteDone || now < g_noteNext) return;
  // Set before the module test, so a miss waits too: a look at 12.0 allows the next at 17.0.
  g_noteNext = now + 5.0;
  if (!GetModuleHandleW(L"Brovinmark.dll")) return;
  g_noteDone = true;
  // A two-button menu combo other than RB + d-pad Left: already moved off.
  const int pad = hotkeyPadCombos[0];
  if (pad != 0x0204 && hotkeyPadCombo(0) == pad) return;
  const bool shadder = layerKind() == 4;
  util::log(
      "Brovinmark.dll is loaded: it opens its menu on RB + d-pad left too (and F8). Lumicade's pad combo can be "
      "changed in Settings > Hotkeys%s",
      shadder ? "; SHADDER: Launcher > Mods > Trainer Mod Menu switches Brovinmark off" : "");
  const std::wstring path = util::dataFolder() + L"settings.ini";
  util::Ini ini;
  util::readIni(ini, path);
  // The log line above is written before this test, while the notification appears only if
  // settings.ini does not yet hold the key.
  if (util::iniGetInt(ini, "Brovinmark_note", 0) != 0) return;
  util::iniSetInt(ini, "Brovinmark_note", 1);
  util::writeIni(ini, path, nullptr);
  if (shadder)
    util::notify(
        "SHADDER's built-in trainer (Brovinmark) also opens on RB + d-pad left. Switch it off in SHADDER's Launcher "
        "> Mods > Trainer Mod Menu, or give Lumicade another combo in Settings > Hotkeys.");
  else
    util::notify(
        "Brovinmark is loaded too and also opens on RB + d-pad left. Give Lumicade another combo in Settings > "
        "Hotkeys, or Brovinmark another in its own settings.");
}

}  // namespace ui
