// Theme files: the scan of the themes folders, applying the chosen theme,
// theme pictures and their cache, reloading a changed file, the snapshot.
#include <windows.h>

#include <algorithm>
#include <map>

#include "core/clock.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/text.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/theme.h"

namespace ui {

namespace {
// The cap counts per addon folder; the main themes folder is scanned with no limit.
constexpr size_t kAddonThemes = 50;
// What stands in for a theme file that cannot be read.
const char* const kUnreadTheme = "the default look is used";

std::vector<ThemeEntry> g_list;
std::string g_waiting;   // a chosen theme file not found yet
int32_t g_applied = -1;  // -1: apply again on the next read
AddonList g_addons = nullptr;
// Empty while a built-in theme is applied, which is how reloadThemeIfChanged knows there is no
// file to watch.
std::string g_appliedId;
std::wstring g_appliedFolder;
uint64_t g_appliedWrite = 0;
util::Ini g_appliedIni;
// The file and write time last logged, so applying the same unchanged file again after a scan adds
// no second log line.
std::string g_loggedId;
uint64_t g_loggedWrite = 0;
bool g_logged = false;
// Full UTF-8 path to texture handle. Failures are kept too, as -1, so a missing picture is tried
// and logged once rather than on each lookup.
std::map<std::string, int32_t> g_pictures;
double g_nextLook = 0.0;
int32_t g_styleIndex = -2;
std::string g_styleId;
Style g_style{};

// Leaves out untouched when the file can't be queried, so callers set it to 0 first.
bool writeTime(const std::wstring& path, uint64_t& out) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &d)) return false;
  out = ((uint64_t)d.ftLastWriteTime.dwHighDateTime << 32) | d.ftLastWriteTime.dwLowDateTime;
  return true;
}

// File names matching *.ini in a folder, in the order the system lists them.
std::vector<std::wstring> iniFiles(const std::wstring& folder, size_t most) {
  std::vector<std::wstring> out;
  WIN32_FIND_DATAW f;
  HANDLE h = FindFirstFileW((folder + L"*.ini").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.emplace_back(f.cFileName);
  } while (out.size() < most && FindNextFileW(h, &f));
  FindClose(h);
  return out;
}

// The file's name key, or else the file name less its last four characters: "neon.ini" gives
// "neon".
std::string displayName(const std::wstring& path, const std::wstring& file) {
  util::Ini ini;
  util::readIni(ini, path, kUnreadTheme);
  std::string name = util::trim(util::iniGet(ini, "name", ""));
  if (name.empty()) {
    name = util::toUtf8(file);
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
  }
  return name;
}

// Ignores letter case. Under the stable sort, equal names keep their scan order, the main folder's
// before the addons'.
bool nameLess(const ThemeEntry& a, const ThemeEntry& b) {
  return util::toLower(a.name) < util::toLower(b.name);
}

// Turns a picture key's value into a texture handle, -1 for none. The value is relative to
// g_appliedFolder, so that must be set before any key is read.
int32_t picture(const char* key, const std::string& raw) {
  const std::string value = util::trim(raw);
  if (value.empty()) return -1;
  const std::wstring full = g_appliedFolder + util::toWide(value);
  // The logo's shape comes from the PNG header: width and height are big-endian words at bytes 16
  // and 20, so 24 bytes are enough. 512 by 128 gives 4. This runs before the cache lookup because
  // each apply resets logo_aspect, even when the texture is already loaded. It stays 0 when the
  // header can't be read.
  if (std::string(key) == "logo_image") {
    ThemeValues& v = themeValues();
    v.logo_aspect = 0.0f;
    if (HANDLE h = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        h != INVALID_HANDLE_VALUE) {
      unsigned char b[24];
      DWORD got = 0;
      if (ReadFile(h, b, sizeof b, &got, nullptr) && got == sizeof b) {
        auto be = [&](int at) { return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]; };
        const uint32_t w = be(16), ht = be(20);
        if (ht) v.logo_aspect = (float)w / (float)ht;
      }
      CloseHandle(h);
    }
  }
  const std::string path = util::toUtf8(full);
  auto it = g_pictures.find(path);
  if (it != g_pictures.end()) return it->second;
  int32_t tex = util::fileExists(full) ? hookapi::createTexture(path.c_str()) : -1;
  if (tex < 0) {
    tex = -1;
    util::log("theme: image %s not found or not a PNG", value.c_str());
  }
  g_pictures[path] = tex;
  return tex;
}

void ensureApplied() {
  if (g_applied != chosenTheme || g_applied < 0) applyTheme();
}
}  // namespace

std::wstring themesFolder() { return util::dataFolder() + L"themes\\"; }

// An id without a slash is a file in the main folder; "abc/neon.ini" lies in addons\abc\themes.
std::wstring themeFolder(const std::string& fileId) {
  const size_t slash = fileId.find('/');
  if (slash == std::string::npos) return themesFolder();
  return util::dataFolder() + L"addons\\" + util::toWide(fileId.substr(0, slash)) + L"\\themes\\";
}

std::wstring themeFilePath(const std::string& fileId) {
  const size_t slash = fileId.find('/');
  return themeFolder(fileId) + util::toWide(slash == std::string::npos ? fileId : fileId.substr(slash + 1));
}

void setAddonList(AddonList list) { g_addons = list; }

void waitForThemeFile(const std::string& fileId) { g_waiting = fileId; }
const std::string& waitingThemeFile() { return g_waiting; }
void themeChosen() { g_waiting.clear(); }

// Rebuilds the list and carries the choice over by file id, because an index can mean another file
// once the list is sorted anew. Returns the number of files, without the built-in themes.
int32_t scanThemes() {
  // Taken before g_list is replaced, while the index still fits the old list.
  const std::string chosenId = themeFileId(chosenTheme);
  std::vector<ThemeEntry> list;
  for (const std::wstring& f : iniFiles(themesFolder(), SIZE_MAX))
    list.push_back({util::toUtf8(f), displayName(themesFolder() + f, f)});
  for (const auto& [id, name] : g_addons ? g_addons() : std::vector<std::pair<std::string, std::string>>{}) {
    // The added slash makes themeFolder take its addon branch.
    const std::wstring folder = themeFolder(id + "/");
    for (const std::wstring& f : iniFiles(folder, kAddonThemes))
      list.push_back({id + "/" + util::toUtf8(f), name + ": " + displayName(folder + f, f)});
  }
  std::stable_sort(list.begin(), list.end(), nameLess);
  g_list = std::move(list);
  // A waiting file that has turned up wins over whatever is chosen now.
  const int32_t waited = g_waiting.empty() ? -1 : findThemeFile(g_waiting);
  if (waited >= 0) {
    chosenTheme = waited;
    g_waiting.clear();
  } else if (!chosenId.empty()) {
    // A chosen file gone from the list (its addon switched off) shows theme 0
    // and waits to be chosen again.
    const int32_t at = findThemeFile(chosenId);
    chosenTheme = at < 0 ? 0 : at;
    if (at < 0) g_waiting = chosenId;
  }
  chosenTheme = std::clamp(chosenTheme, 0, themeCount() - 1);
  // The same index may now stand for a different or edited file, so the next read applies again.
  g_applied = -1;
  const std::vector<std::string> names = themeNames();
  // Rows that pick the theme hold their own copy of the names, so each gets the new list.
  for (int32_t p = 0; p < pageCount(); ++p)
    for (Row& r : page(p).rows)
      if (r.intTarget == &chosenTheme) r.options = names;
  return (int32_t)g_list.size();
}

int32_t themeCount() { return kBuiltinThemes + (int32_t)g_list.size(); }

std::vector<std::string> themeNames() {
  std::vector<std::string> out;
  for (const BuiltinTheme& b : kBuiltinTheme) out.emplace_back(b.name);
  for (const ThemeEntry& e : g_list) out.push_back(e.name);
  return out;
}

std::vector<ThemeEntry> themeList() { return g_list; }

std::string themeFileId(int32_t index) {
  if (index < kBuiltinThemes || index >= themeCount()) return std::string();
  return g_list[(size_t)(index - kBuiltinThemes)].fileId;
}

// Compares without letter case, as Windows file names do, and returns a theme index, not a list
// position.
int32_t findThemeFile(const std::string& fileId) {
  const std::string want = util::toLower(fileId);
  for (size_t i = 0; i < g_list.size(); ++i)
    if (util::toLower(g_list[i].fileId) == want) return kBuiltinThemes + (int32_t)i;
  return -1;
}

// Starts from the defaults each time, so nothing but the accents carries over from the theme
// before. Those are saved across the reset because ThemeValues starts them at 0.
void applyTheme() {
  ThemeValues& v = themeValues();
  const ThemeValues fresh;
  const uint32_t a1 = v.accent, a2 = v.accent2;
  v = fresh;
  v.accent = a1;
  v.accent2 = a2;
  g_appliedId.clear();
  g_appliedIni = util::Ini{};
  g_applied = chosenTheme;
  if (chosenTheme < kBuiltinThemes) {
    const BuiltinTheme& b = kBuiltinTheme[std::max(chosenTheme, 0)];
    v.accent = b.accent;
    v.accent2 = b.accent2;
  } else if (chosenTheme >= themeCount()) {
    // An index past the list changes the choice itself to theme 0, not just the look.
    g_applied = chosenTheme = 0;
    v.accent = kBuiltinTheme[0].accent;
    v.accent2 = kBuiltinTheme[0].accent2;
  } else {
    const ThemeEntry& e = g_list[(size_t)(chosenTheme - kBuiltinThemes)];
    g_appliedId = e.fileId;
    // Set before readThemeKeys, whose picture callback resolves paths against it.
    g_appliedFolder = themeFolder(e.fileId);
    const std::wstring path = themeFilePath(e.fileId);
    util::readIni(g_appliedIni, path, kUnreadTheme);
    g_appliedWrite = 0;
    writeTime(path, g_appliedWrite);
    readThemeKeys(g_appliedIni, v, picture);
    if (!g_logged || g_loggedId != g_appliedId || g_loggedWrite != g_appliedWrite) {
      util::log("theme: %s (%s) applied", e.name.c_str(), e.fileId.c_str());
      g_logged = true;
      g_loggedId = g_appliedId;
      g_loggedWrite = g_appliedWrite;
    }
  }
  rowsVisible = v.rows_visible;
}

const ThemeValues& currentTheme() {
  ensureApplied();
  return themeValues();
}

uint32_t accentColor() { return currentTheme().accent; }
uint32_t accent2Color() { return currentTheme().accent2; }

Style style() {
  ensureApplied();
  if (g_styleIndex != g_applied || g_styleId != g_appliedId) {
    g_style = styleOf(themeValues());
    g_styleIndex = g_applied;
    g_styleId = g_appliedId;
  }
  return g_style;
}

// Looks in the keys of the file applied last. A built-in theme leaves them empty, so the answer is
// -1.
int32_t themeImage(const char* key) { return picture(key, util::iniGet(g_appliedIni, key, "")); }

// Looks at the file at most once a second. If its time can't be read, perhaps because it is gone,
// the values in use stay.
void reloadThemeIfChanged() {
  ensureApplied();
  if (g_appliedId.empty()) return;
  const double now = util::now();
  if (now < g_nextLook) return;
  g_nextLook = now + 1.0;
  uint64_t t = 0;
  if (!writeTime(themeFilePath(g_appliedId), t) || t == g_appliedWrite) return;
  // Lets pictures edited along with the file load again and failed ones be retried. Only the theme
  // file's own time is watched, so a new picture alone triggers nothing.
  g_pictures.clear();
  applyTheme();
}

void resetThemes() {
  g_list.clear();
  g_waiting.clear();
  g_applied = -1;
  g_appliedId.clear();
  g_appliedFolder.clear();
  g_appliedWrite = 0;
  g_appliedIni = util::Ini{};
  g_logged = false;
  g_loggedId.clear();
  g_loggedWrite = 0;
  g_pictures.clear();
  g_nextLook = 0.0;
  g_styleIndex = -2;
  g_styleId.clear();
  // The accents below are theme 0's, but g_applied is -1, so the first read applies the holiday
  // theme over them.
  chosenTheme = kHolidayTheme;
  themeValues() = ThemeValues{};
  themeValues().accent = kBuiltinTheme[0].accent;
  themeValues().accent2 = kBuiltinTheme[0].accent2;
  rowsVisible = 11;
}

}  // namespace ui
