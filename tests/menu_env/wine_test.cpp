// The Linux and Wine environment in-process under Wine, its signs set per
// case: the environment line, Gamescope's UseTakeFocus (HKCU redirected to a
// test key), the Wayland tip, the keep-alive pixel, the script names; the
// Windows case through the seam for ntdll's exports; and the lab step.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/notices.h"
#include "core/text.h"
#include "core/wine.h"
#include "hook_double.h"
#include "ui/draw.h"

namespace {
// The variables the detection is tested with. They are cleared before each test so that the
// desktop running the tests doesn't leak into the results.
const char* const kSigns[] = {"GAMESCOPE_WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                              "WAYLAND_DISPLAY", "PROTON_ENABLE_WAYLAND", "DISPLAY"};
const char kTestRoot[] = "Software\\LumicadeTests\\EnvHKCU";
// Relative to HKCU, so after the redirection it lies below kTestRoot, both for these helpers and
// for the code under test.
const char kX11[] = "Software\\Wine\\X11 Driver";

// Stands for a Windows ntdll, which has none of Wine's own exports.
void* noExports(const char*) { return nullptr; }

// The 11 characters cut off are "[Lumicade] " with its space; "Linux: " stays in the text.
std::vector<std::string> linuxLines() {
  std::vector<std::string> out;
  for (const std::string& l : hookdouble::logLines())
    if (l.rfind("[Lumicade] Linux: ", 0) == 0) out.push_back(l.substr(11));
  return out;
}

// A missing key and a missing value give different texts, so a test can tell "nothing touched"
// from "key made, value not set".
std::string takeFocus() {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kX11, 0, KEY_READ, &h) != ERROR_SUCCESS) return "(no key)";
  char v[64] = {};
  // One byte is held back: the registry doesn't promise a closing zero, and the zeroed last byte
  // supplies it. Up to 63 bytes fit, enough for the 40 letters of the long value and their zero.
  DWORD size = sizeof v - 1;
  const LSTATUS r = RegQueryValueExA(h, "UseTakeFocus", nullptr, nullptr, reinterpret_cast<BYTE*>(v), &size);
  RegCloseKey(h);
  return r == ERROR_SUCCESS ? std::string(v) : "(no value)";
}

// Creates the key or opens the one that is there. The size includes the closing zero, as REG_SZ
// data should.
void setTakeFocus(const char* value) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kX11, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr), ERROR_SUCCESS);
  RegSetValueExA(h, "UseTakeFocus", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1));
  RegCloseKey(h);
}

class WineEnvTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // HKCU of this process is a test key, so the prefix's own X11 settings
    // (read by every other Wine program of the run) stay as they are.
    RegDeleteTreeA(HKEY_CURRENT_USER, kTestRoot);
    HKEY root = nullptr;
    // Created while HKCU is still the real one; the override then makes this key the root of every
    // HKCU path in this process.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, root), ERROR_SUCCESS);
    // The system keeps its own reference to the key, so the override outlives this handle.
    RegCloseKey(root);
  }
  // The override must go first. While it is on, the path to delete would be looked up inside the
  // test key and the real one would stay behind.
  static void TearDownTestSuite() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\LumicadeTests");
  }
  // Registry and settings file outlast a test, so both are cleared here along with the state in
  // memory. The Software\Wine removed is the one in the test key, thanks to the override.
  void SetUp() override {
    wine::seam().ntdllExport = realLookup;
    for (const char* s : kSigns) SetEnvironmentVariableA(s, nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Wine");
    DeleteFileW(settingsPath().c_str());
    wine::resetForTest();
    hookdouble::reset();
    ui::clearNotices();
  }
  // A test may leave noExports in the seam; tests outside this fixture, such as LabStep, never run
  // SetUp and would inherit it.
  void TearDown() override { wine::seam().ntdllExport = realLookup; }
  static std::wstring settingsPath() { return util::dataFolder() + L"settings.ini"; }
  static void* (*realLookup)(const char*);
  // A fresh copy of the menu in the same process.
  void nextStart() {
    // Forgets only what lives in memory. Registry, settings file and environment stay, as they
    // would over a real restart, and that is what the "once" tests rely on.
    wine::resetForTest();
    hookdouble::reset();
    ui::clearNotices();
  }
};
// Taken during static initialization, before a test can swap the function, so it holds the real
// lookup.
void* (*WineEnvTest::realLookup)(const char*) = wine::seam().ntdllExport;
}  // namespace

TEST_F(WineEnvTest, EnvironmentLine) {
  SetEnvironmentVariableA("XDG_SESSION_TYPE", "x11");
  SetEnvironmentVariableA("DISPLAY", ":5");
  SetEnvironmentVariableA("XDG_CURRENT_DESKTOP", "KDE");
  ASSERT_TRUE(wine::underWine());
  // The expected line is built from these two values, so empty ones would match unnoticed.
  EXPECT_FALSE(wine::version().empty());
  EXPECT_FALSE(wine::host().empty());
  wine::report();
  // An unset variable is shown as "-", here WAYLAND_DISPLAY.
  const std::string expected = "Linux: Wine " + wine::version() + " on " + wine::host() +
                               "; session x11 (WAYLAND_DISPLAY -, DISPLAY :5), desktop KDE, Gamescope no, Proton's "
                               "Wayland driver off";
  EXPECT_EQ(linuxLines(), std::vector<std::string>{expected});
  EXPECT_TRUE(ui::noticeList().empty());
  // Outside Gamescope not even the key may be created.
  EXPECT_EQ(takeFocus(), "(no key)");
}

TEST_F(WineEnvTest, SignsOfGamescopeAndWayland) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> env;
    bool gamescope, wayland;
  };
  // Static, because the cases keep only a pointer to its characters.
  static const std::string tooLong(1024, 'w');
  // The desktop name is compared whole and without regard to case: "GameScope" counts,
  // "gamescope:KDE" doesn't. WAYLAND_DISPLAY is enough without a session type, but a value of 1024
  // characters is treated as if it weren't set.
  const Case cases[] = {
      {{}, false, false},
      {{{"GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0"}}, true, false},
      {{{"XDG_CURRENT_DESKTOP", "GameScope"}}, true, false},
      {{{"XDG_CURRENT_DESKTOP", "gamescope:KDE"}}, false, false},
      {{{"XDG_SESSION_TYPE", "Wayland"}}, false, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, false, true},
      {{{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", tooLong.c_str()}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.empty() ? "none" : c.env[0].first);
    // Signs of the case before would otherwise add up: the Gamescope display of the second would
    // still be set in the fourth.
    for (const char* s : kSigns) SetEnvironmentVariableA(s, nullptr);
    for (auto& [k, v] : c.env) SetEnvironmentVariableA(k, v);
    wine::resetForTest();
    EXPECT_EQ(wine::gamescope(), c.gamescope);
    EXPECT_EQ(wine::wayland(), c.wayland);
  }
}

TEST_F(WineEnvTest, GamescopeLeavesTheUsersValue) {
  SetEnvironmentVariableA("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  // Y is the value that keeps the keys from the menu. Even so the user's choice wins: it is
  // logged, not changed, and no notice appears.
  setTakeFocus("Y");
  wine::report();
  const auto lines = linuxLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Gamescope yes"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1],
            "Linux: Gamescope; Wine's UseTakeFocus is set (Y), left as it is (N lets the menu get your keys)");
  EXPECT_EQ(takeFocus(), "Y");
  EXPECT_TRUE(ui::noticeList().empty());
}

TEST_F(WineEnvTest, GamescopeSetsTakeFocusOnceThenOnlyLogs) {
  SetEnvironmentVariableA("XDG_CURRENT_DESKTOP", "gamescope");
  wine::report();
  auto lines = linuxLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            "Linux: Gamescope: set UseTakeFocus=N in HKCU\\Software\\Wine\\X11 Driver (it wasn't set), so Wine hands "
            "the game the keyboard from the next start on (#38)");
  EXPECT_EQ(takeFocus(), "N");
  auto notices = ui::noticeList();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text,
            "Gamescope: Lumicade turned off Wine's UseTakeFocus so the menu gets your keys. Restart the game once");

  // The second start finds the N written by the first and treats it like a value of the user's:
  // one log line, no write, no request to restart.
  nextStart();
  wine::report();
  lines = linuxLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            "Linux: Gamescope; Wine's UseTakeFocus is set (N), left as it is (N lets the menu get your keys)");
  EXPECT_TRUE(ui::noticeList().empty());
}

TEST_F(WineEnvTest, GamescopeKeepsALongValueAndShowsItCut) {
  SetEnvironmentVariableA("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  const std::string longValue(40, 'Q');
  setTakeFocus(longValue.c_str());
  wine::report();
  const auto lines = linuxLines();
  ASSERT_EQ(lines.size(), 2u);
  // The closing bracket in the searched text pins the cut at exactly 31 of the 40 letters; a
  // longer piece would not match.
  EXPECT_NE(lines[1].find("is set (" + std::string(31, 'Q') + ")"), std::string::npos) << lines[1];
  // Only the log text is shortened, the registry keeps all 40.
  EXPECT_EQ(takeFocus(), longValue);
}

TEST_F(WineEnvTest, WaylandTipOncePerDataFolder) {
  SetEnvironmentVariableA("XDG_SESSION_TYPE", "wayland");
  // Other keys stand on both sides of the tip's, so a rewrite that drops or moves a neighbour's
  // value fails below.
  ASSERT_TRUE(util::writeFileNow(settingsPath(), "# settings\nmenu_key=115\nlinux_wayland_tip=0\naccent=3\n"));
  wine::report();
  const std::string tipLine =
      "Linux: Wayland through XWayland: if the menu is black, invisible or flickers, play borderless (Alt+Enter) or "
      "start the game with PROTON_ENABLE_WAYLAND=1 (#22, #87)";
  auto lines = linuxLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], tipLine);
  auto notices = ui::noticeList();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text,
            "Linux on Wayland: menu black or flickering? Play borderless (Alt+Enter), or add PROTON_ENABLE_WAYLAND=1 "
            "to the game's launch options");
  // Read back from disk, since the next start knows only the file: the tip is marked as shown and
  // the user's other settings are unchanged.
  util::Ini ini;
  ASSERT_TRUE(util::readIni(ini, settingsPath()));
  EXPECT_EQ(util::iniGet(ini, "linux_wayland_tip", ""), "1");
  EXPECT_EQ(util::iniGet(ini, "menu_key", ""), "115");
  EXPECT_EQ(util::iniGet(ini, "accent", ""), "3");

  nextStart();
  wine::report();
  lines = linuxLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], tipLine);  // the line at every start, the tip once
  EXPECT_TRUE(ui::noticeList().empty());
}

TEST_F(WineEnvTest, WaylandTipWithoutSettingsCreatesTheFile) {
  SetEnvironmentVariableA("WAYLAND_DISPLAY", "wayland-0");
  wine::report();
  EXPECT_EQ(ui::noticeList().size(), 1u);
  // The whole file is compared: it holds the mark and no defaults for other settings.
  EXPECT_EQ(util::readLines(settingsPath()), std::vector<std::string>{"linux_wayland_tip=1"});
}

TEST_F(WineEnvTest, WaylandWithProtonsDriverHasNoTip) {
  SetEnvironmentVariableA("XDG_SESSION_TYPE", "wayland");
  SetEnvironmentVariableA("PROTON_ENABLE_WAYLAND", "1");
  wine::report();
  auto lines = linuxLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Proton's Wayland driver on"), std::string::npos) << lines[0];
  EXPECT_TRUE(ui::noticeList().empty());
  // No tip was shown, so nothing had to be remembered and no file was made.
  EXPECT_FALSE(util::fileExists(settingsPath()));

  // "2" is not "1"; the loaded driver module counts as well.
  nextStart();
  SetEnvironmentVariableA("PROTON_ENABLE_WAYLAND", "2");
  // WAYLAND_DRIVER is a Unix path, while LoadLibraryW needs it as a Windows one: drive Z: and
  // backslashes.
  std::wstring path = L"Z:" + util::toWide(WAYLAND_DRIVER);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  HMODULE driver = LoadLibraryW(path.c_str());
  ASSERT_NE(driver, nullptr);
  wine::report();
  lines = linuxLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Proton's Wayland driver on"), std::string::npos) << lines[0];
  EXPECT_TRUE(ui::noticeList().empty());
  // Must come before the next start, or the loaded module would still count as the driver.
  FreeLibrary(driver);

  nextStart();
  wine::report();
  // The variable is still "2" and the module is gone, so the second line is the tip.
  EXPECT_EQ(linuxLines().size(), 2u);  // without either: the tip
}

TEST_F(WineEnvTest, KeepAlivePixelOnlyInFramesThatDrewNothing) {
  SetEnvironmentVariableA("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  const hookdouble::Rect pixel{0, 0, ui::pxToX(1), ui::pxToY(1), 0x00000001u};
  struct Frame {
    double now;
    bool drew;
    bool pixel;
  };
  // The drawing at 100.1 is the stamp: 100.49 is 0.39 s later and still gets the pixel, 100.51 is
  // 0.41 s later and doesn't. A frame that drew something needs none, and the last row shows a new
  // stamp working at once.
  const Frame frames[] = {
      {100.0, false, false},  // nothing drawn yet
      {100.1, true, false},   {100.2, false, true}, {100.49, false, true},
      {100.51, false, false}, {101.0, true, false}, {101.0, false, true},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.now);
    // Clears the recorded rectangles, so each row sees its own tick only; the menu's stamp carries
    // over from row to row.
    hookdouble::reset();
    wine::tick(f.now, f.drew, ui::pxToX(1), ui::pxToY(1));
    const auto rects = hookdouble::rects();
    if (!f.pixel) {
      EXPECT_TRUE(rects.empty());
      continue;
    }
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].x, pixel.x);
    EXPECT_EQ(rects[0].y, pixel.y);
    EXPECT_EQ(rects[0].w, pixel.w);
    EXPECT_EQ(rects[0].h, pixel.h);
    EXPECT_EQ(rects[0].rgba, pixel.rgba);
  }

  // A notice keeps it for 5.3 s: stamped by the notice functions themselves.
  wine::resetForTest();
  util::notify("Saved the thing");
  // Read just after the notice was stamped, so the ages are at least 1.0, 5.2 and 5.4 s. The last
  // two lie on either side of 5.3.
  const double t = util::now();
  for (auto [dt, drawn] : {std::pair{1.0, true}, {5.2, true}, {5.4, false}}) {
    hookdouble::reset();
    wine::tick(t + dt, false, ui::pxToX(1), ui::pxToY(1));
    EXPECT_EQ(hookdouble::rects().size(), drawn ? 1u : 0u) << dt;
  }
  // A warning that is not shown stamps nothing.
  ui::warningNotifications = false;
  // Drops the stamp of the notice above, which could otherwise still bring the pixel and hide a
  // wrong one.
  wine::resetForTest();
  util::notify("Saving failed");
  hookdouble::reset();
  wine::tick(util::now(), false, ui::pxToX(1), ui::pxToY(1));
  EXPECT_TRUE(hookdouble::rects().empty());
}

TEST_F(WineEnvTest, NoPixelOutsideGamescope) {
  SetEnvironmentVariableA("XDG_SESSION_TYPE", "wayland");
  wine::tick(10.0, true, ui::pxToX(1), ui::pxToY(1));
  wine::tick(10.1, false, ui::pxToX(1), ui::pxToY(1));
  // The stamp is given under Wine with or without Gamescope; it is the tick that must then draw
  // nothing.
  EXPECT_GT(wine::noteNotice(), 0.0);
  wine::tick(util::now(), false, ui::pxToX(1), ui::pxToY(1));
  EXPECT_TRUE(hookdouble::rects().empty());
}

TEST_F(WineEnvTest, ScriptNamesUnderWine) {
  // Plain text replacement at every place, even inside a longer name: "install.bat.bak" becomes
  // "install.sh.bak".
  EXPECT_EQ(wine::adaptScriptNames("update.bat, or update.bat (install.bat, install.bat.bak)"),
            "update.sh, or update.sh (install.sh, install.sh.bak)");
  // Upper and lower case must match, so "update.BAT" stays.
  EXPECT_EQ(wine::adaptScriptNames("nothing to change: update.BAT"), "nothing to change: update.BAT");
}

TEST_F(WineEnvTest, WindowsCaseDoesNothing) {
  // Both signs are set below on purpose: only the missing exports may keep the Linux code quiet,
  // not a lack of signs.
  wine::seam().ntdllExport = noExports;
  SetEnvironmentVariableA("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  SetEnvironmentVariableA("XDG_SESSION_TYPE", "wayland");
  EXPECT_FALSE(wine::underWine());
  wine::report();
  wine::tick(10.0, true, ui::pxToX(1), ui::pxToY(1));
  wine::tick(10.1, false, ui::pxToX(1), ui::pxToY(1));
  // Zero means that no stamp was taken; under Wine the same call gives a time above zero.
  EXPECT_EQ(wine::noteNotice(), 0.0);
  wine::tick(10.2, false, ui::pxToX(1), ui::pxToY(1));
  util::notify("Saved the thing");
  wine::tick(10.3, false, ui::pxToX(1), ui::pxToY(1));
  EXPECT_EQ(wine::adaptScriptNames("run update.bat"), "run update.bat");
  EXPECT_TRUE(linuxLines().empty());
  EXPECT_TRUE(hookdouble::rects().empty());
  EXPECT_EQ(takeFocus(), "(no key)");
  EXPECT_FALSE(util::fileExists(settingsPath()));
  EXPECT_EQ(ui::noticeList().size(), 1u);  // only the one notified here
}

TEST(LabStep, OneLinePerCopyWhenTheFileIsThere) {
  const std::wstring file = util::dataFolder() + L"lab.run";
  DeleteFileW(file.c_str());
  // Adds one for each log line that equals the whole text, so a changed wording counts as none.
  auto labLines = [] {
    int n = 0;
    for (const std::string& l : hookdouble::logLines())
      n += l == "[Lumicade] lab: the command file is ignored: this build has no lab (build it with build.bat lab)";
    return n;
  };
  lab::resetForTest();
  hookdouble::reset();
  // This first tick looks for the file, finds none and settles the matter; the file written next
  // is not noticed until a reset.
  lab::tick();
  ASSERT_TRUE(util::writeFileNow(file, "go\n"));
  lab::tick();  // the first run decided: nothing later
  EXPECT_EQ(labLines(), 0);
  EXPECT_TRUE(hookdouble::logLines().empty());

  lab::resetForTest();
  // Five ticks with the file in place give one line, so the message can't fill the log frame by
  // frame.
  for (int i = 0; i < 5; ++i) lab::tick();
  EXPECT_EQ(labLines(), 1);
  DeleteFileW(file.c_str());
}
