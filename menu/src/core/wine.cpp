// Wine detection and what the menu does differently under it.
#include "core/wine.h"

#include <windows.h>

#include <cstring>

#include "core/clock.h"
#include "core/folders.h"
#include "core/hookapi.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"

namespace wine {

namespace {
// Detects Wine through an export that its ntdll has and Windows' own lacks, and keeps the version,
// host and session facts from that one look. report logs them and then deals with either
// Gamescope's keyboard focus or the Wayland tip, while tick and noteNotice share two timestamps
// that decide when an extra rectangle is drawn under Gamescope. The public functions that need the
// facts call detect themselves, so they can be called in any order.
const char kX11Key[] = "Software\\Wine\\X11 Driver";

void* ntdllExport(const char* name) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll ? reinterpret_cast<void*>(GetProcAddress(ntdll, name)) : nullptr;
}

// The export lookup can be replaced through seam(), which has an effect only before the first
// detect or after resetForTest.
Seam g_seam{ntdllExport};
bool g_detected = false, g_wine = false, g_gamescope = false, g_wayland = false;
std::string g_version, g_host;
// Far enough in the past that nothing counts as recent at the start.
double g_lastDrawn = -1e9, g_lastNotice = -1e9;

// The pointer belongs to s, so a temporary passed here lasts just until the end of the log call it
// is used in.
const char* orDash(const std::string& s) { return s.empty() ? "-" : s.c_str(); }

// Writes UseTakeFocus only when no value could be read; a value already there is logged and kept,
// whatever it says.
void takeFocusCheck() {
  const std::string key = kX11Key;
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kX11Key, 0, KEY_READ, &h) == ERROR_SUCCESS) {
    // A value longer than the buffer is the user's too: it is kept and shown cut.
    std::string value(32, '\0');
    DWORD size = (DWORD)value.size(), type = 0;
    LSTATUS got = RegQueryValueExA(h, "UseTakeFocus", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    if (got == ERROR_MORE_DATA) {
      // size now holds the length the value needs, so the second query can fit it.
      value.assign(size, '\0');
      got = RegQueryValueExA(h, "UseTakeFocus", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    }
    RegCloseKey(h);
    if (got == ERROR_SUCCESS) {
      // A registry string may lack its terminator, so the length is bounded by the stored size as
      // well as by the 31 characters shown.
      value.resize(strnlen(value.c_str(), size < 31 ? size : 31));
      util::log("Linux: Gamescope; Wine's UseTakeFocus is set (%s), left as it is (N lets the menu get your keys)",
                value.c_str());
      return;
    }
  }
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kX11Key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS) {
    util::log("Linux: Gamescope, but Wine's settings (HKCU\\%s) couldn't be opened to turn UseTakeFocus off: if the "
              "menu doesn't get your keys, set UseTakeFocus=N there yourself (INSTALL.txt, Linux)",
              key.c_str());
    return;
  }
  // The length of 2 counts the letter and its terminating zero.
  const LSTATUS set = RegSetValueExA(h, "UseTakeFocus", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
  RegCloseKey(h);
  if (set != ERROR_SUCCESS) {
    util::log("Linux: Gamescope, but UseTakeFocus=N couldn't be saved in HKCU\\%s (error %ld)", key.c_str(),
              (long)set);
    return;
  }
  util::log("Linux: Gamescope: set UseTakeFocus=N in HKCU\\%s (it wasn't set), so Wine hands the game the keyboard "
            "from the next start on (#38)",
            key.c_str());
  util::notify("Gamescope: Lumicade turned off Wine's UseTakeFocus so the menu gets your keys. Restart the game once");
}

void waylandTip() {
  util::log("Linux: Wayland through XWayland: if the menu is black, invisible or flickers, play borderless "
            "(Alt+Enter) or start the game with PROTON_ENABLE_WAYLAND=1 (#22, #87)");
  const std::wstring path = util::dataFolder() + L"settings.ini";
  util::Ini settings;
  util::readIni(settings, path);
  if (util::iniGetInt(settings, "linux_wayland_tip", 0) != 0) return;
  // Saved before the notice is shown, so later starts only write the log line.
  util::iniSetInt(settings, "linux_wayland_tip", 1);
  util::writeIni(settings, path, "");
  util::notify("Linux on Wayland: menu black or flickering? Play borderless (Alt+Enter), or add "
               "PROTON_ENABLE_WAYLAND=1 to the game's launch options");
}
}  // namespace

Seam& seam() { return g_seam; }

std::string getEnv(const char* name) {
  char buf[1024];
  const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  // For a value that doesn't fit, Windows returns the size needed: 1023 characters fit, 1024 give
  // 1025. Such a value counts as unset.
  if (n == 0 || n >= sizeof buf) return {};
  return std::string(buf, n);
}

void detect() {
  if (g_detected) return;
  // Set before the lookup, so a negative answer is remembered too.
  g_detected = true;
  auto getVersion = reinterpret_cast<const char* (*)()>(g_seam.ntdllExport("wine_get_version"));
  if (!getVersion) return;
  g_wine = true;
  char buf[64];
  const char* v = getVersion();
  snprintf(buf, sizeof buf, "%s", v ? v : "");
  g_version = buf;
  auto getHost = reinterpret_cast<void (*)(const char**, const char**)>(g_seam.ntdllExport("wine_get_host_version"));
  // Without this export the host stays empty and report shows a question mark.
  if (getHost) {
    const char* sys = nullptr;
    const char* release = nullptr;
    getHost(&sys, &release);
    g_host = sys ? sys : "?";
    if (release && *release) g_host += std::string(" ") + release;
  }
  g_gamescope = !getEnv("GAMESCOPE_WAYLAND_DISPLAY").empty() || util::toLower(getEnv("XDG_CURRENT_DESKTOP")) == "gamescope";
  g_wayland = util::toLower(getEnv("XDG_SESSION_TYPE")) == "wayland" || !getEnv("WAYLAND_DISPLAY").empty();
}

bool underWine() { return detect(), g_wine; }
bool gamescope() { return detect(), g_gamescope; }
bool wayland() { return detect(), g_wayland; }
const std::string& version() { return detect(), g_version; }
const std::string& host() { return detect(), g_host; }

void report() {
  detect();
  if (!g_wine) return;
  const bool driver = GetModuleHandleW(L"winewayland.drv") != nullptr || getEnv("PROTON_ENABLE_WAYLAND") == "1";
  util::log("Linux: Wine %s on %s; session %s (WAYLAND_DISPLAY %s, DISPLAY %s), desktop %s, Gamescope %s, Proton's "
            "Wayland driver %s",
            g_version.empty() ? "?" : g_version.c_str(), g_host.empty() ? "?" : g_host.c_str(),
            orDash(getEnv("XDG_SESSION_TYPE")), orDash(getEnv("WAYLAND_DISPLAY")), orDash(getEnv("DISPLAY")),
            orDash(getEnv("XDG_CURRENT_DESKTOP")), g_gamescope ? "yes" : "no", driver ? "on" : "off");
  // Gamescope goes first: in a session that is both, the Wayland tip is not given.
  if (g_gamescope)
    takeFocusCheck();
  else if (g_wayland && !driver)
    waylandTip();
}

void tick(double now, bool drew, float pixelW, float pixelH) {
  detect();
  if (!g_wine || !g_gamescope) return;
  if (drew) {
    g_lastDrawn = now;
    return;
  }
  // Drawn only in frames where the menu drew nothing, shortly after its last drawing or a notice.
  // With the last drawing at 10.0 and no recent notice, a frame at 10.3 gets the rectangle and one
  // at 10.5 doesn't. now must come from the same clock as util::now, which stamps the notices.
  if (now - g_lastDrawn < 0.4 || now - g_lastNotice < 5.3) hookapi::drawRect(0, 0, pixelW, pixelH, 0x00000001u);
}

// Returns 0 outside Wine, otherwise the time it noted.
double noteNotice() {
  detect();
  if (!g_wine) return 0;
  g_lastNotice = util::now();
  return g_lastNotice;
}

std::string adaptScriptNames(const std::string& text) {
  detect();
  if (!g_wine) return text;
  std::string out = text;
  for (const char* name : {"update.bat", "install.bat"}) {
    const std::string from = name;
    // Drops the last three letters and keeps the dot, so update.bat becomes update.sh.
    const std::string to = from.substr(0, from.size() - 3) + "sh";
    // The search goes on after the inserted name, so replaced text is not looked at again.
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
      out.replace(at, from.size(), to);
  }
  return out;
}

// The replaceable lookup in g_seam is left as it is.
void resetForTest() {
  g_detected = g_wine = g_gamescope = g_wayland = false;
  g_version.clear();
  g_host.clear();
  g_lastDrawn = g_lastNotice = -1e9;
}

}  // namespace wine
