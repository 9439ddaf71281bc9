// An addon that hooked code, edited and reloaded while the game runs: the
// hook's reload with plugin copies, then the module scan of the menu's next
// copy, in-process. The addon's two builds are one file before and after an
// edit; each init logs its mark.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <MinHook.h>
#include <string>
#include <vector>

#include "addons/host.h"
#include "codewrite.h"
#include "core.h"
#include "core/folders.h"
#include "core/instance.h"
#include "core/listeners.h"
#include "harness.h"
#include "hooks.h"
#include "menu_fixture.h"
#include "plugins.h"

namespace {
std::wstring fixturePath(const char* name) {
  std::string p = std::string(ADDON_DIR) + "/" + name + ".asi";
  for (char& c : p)
    if (c == '/') c = '\\';
  return std::wstring(p.begin(), p.end());
}

// The loaded modules that show this path (a plugin's copies), in load order.
std::vector<HMODULE> copiesOf(const std::wstring& path) {
  std::vector<HMODULE> found;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
  if (snap == INVALID_HANDLE_VALUE) return found;
  MODULEENTRY32W e;
  e.dwSize = sizeof e;
  for (BOOL more = Module32FirstW(snap, &e); more; more = Module32NextW(snap, &e)) {
    wchar_t shown[1024];
    const DWORD n = GetModuleFileNameW(e.hModule, shown, 1024);
    if (n && _wcsicmp(shown, path.c_str()) == 0) found.push_back(e.hModule);
  }
  CloseHandle(snap);
  return found;
}

// The menu's next copy: no records, nothing seen, then its first scan.
void nextMenuCopyScans() {
  addons::resetHost();
  instance::forgetSeenForTests();
  instance::scanModulesNow();
}

void reloadNow() {
  plugins::requestReload();
  harness::runFrame();  // the scripts' pass, then the reload
}

addons::Addon* onlyRecord() { return addons::records().size() == 1 ? addons::records().front().get() : nullptr; }
}  // namespace

TEST(AddonReload, AnEditedAddonThatHookedCodeRunsItsNewInitAfterAReload) {
  menufx::setUp();
  const MH_STATUS st = MH_Initialize();
  ASSERT_TRUE(st == MH_OK || st == MH_ERROR_ALREADY_INITIALIZED);
  if (plugins::copyFolder().empty()) plugins::setupCopies();
  ASSERT_FALSE(plugins::copyFolder().empty()) << "plugins load from copies, so their files can be edited";
  // The plugins' folder is the menu's own, where the scan hands modules to
  // the addon host.
  const std::wstring before = core::hookDir();
  const std::wstring own = util::moduleFolder();
  ASSERT_GT(own.size(), 1u);
  const std::wstring dir = own.substr(0, own.size() - 1);
  core::adopt(GetModuleHandleW(nullptr), dir);
  const std::wstring file = dir + L"\\addon_rehook.asi";
  game::listeners().moduleFound.add(addons::probeModule);
  game::listeners().modulesScanned.add(addons::dropGoneModules);
  harness::clearPlugins();

  struct Case {
    const char* what;
    bool leftOn;   // its init leaves its hook on
    bool refused;  // the reload's removal of it is refused at every try
  } cases[] = {
      {"a hook removed in its init", false, false},
      {"a hook left on, removed at the reload", true, false},
      {"a hook left on whose removal the reload's hold refuses", true, true},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEnvironmentVariableA("ADDON_REHOOK_KEEP", c.leftOn ? "1" : nullptr);
    ASSERT_TRUE(CopyFileW(fixturePath("addon_rehook_1").c_str(), file.c_str(), FALSE));
    if (first)
      plugins::loadAll();
    else
      reloadNow();
    first = false;
    uint64_t m = harness::mark();
    nextMenuCopyScans();
    ASSERT_EQ(menufx::countMenuLines(m, "addon rehook: mark 1: hook "), 1) << testing::PrintToString(harness::linesSince(m));
    ASSERT_EQ(menufx::countMenuLines(m, c.leftOn ? ", detour ran, removed 0" : ", detour ran, removed 1"), 1);

    // The menu's unload, the edit, the reload.
    addons::shutdownAll();
    ASSERT_TRUE(CopyFileW(fixturePath("addon_rehook_2").c_str(), file.c_str(), FALSE));
    m = harness::mark();
    if (c.refused) codewrite::refuseForTests(-1);
    reloadNow();
    codewrite::refuseForTests(0);
    EXPECT_EQ(harness::countLines(m, "plugins unloaded (1), loading them again"), 1);
    const int keptLines = harness::countLines(m, "stays loaded: it hooked code that other threads may still be running in");
    const std::vector<HMODULE> copies = copiesOf(file);
    EXPECT_EQ(keptLines, c.refused ? 1 : 0) << "only a module whose hook is still on stays";
    EXPECT_EQ(copies.size(), c.refused ? 2u : 1u);

    m = harness::mark();
    nextMenuCopyScans();
    const std::vector<std::string> lines = harness::linesSince(m);
    EXPECT_EQ(menufx::countMenuLines(m, "addon rehook: mark 2: hook "), 1) << testing::PrintToString(lines);
    EXPECT_EQ(menufx::countMenuLines(m, "addon rehook: mark 1: "), 0) << "the old code's init ran again";
    EXPECT_EQ(menufx::countMenuLines(m, "already uses this id"), 0);
    EXPECT_EQ(menufx::countMenuLines(m, "is an older copy of a plugin the hook loaded again (at "), c.refused ? 1 : 0);
    addons::Addon* a = onlyRecord();
    ASSERT_NE(a, nullptr) << testing::PrintToString(lines);
    EXPECT_EQ(a->state, addons::kActive);
    ASSERT_FALSE(copies.empty());
    EXPECT_EQ(a->entry.module, (void*)copies.back()) << "the copy loaded last is the one admitted";
    EXPECT_EQ(a->entry.fileName, "addon_rehook.asi");
    addons::shutdownAll();
  }

  // The file goes: the next reload frees the last copy and loads nothing.
  SetEnvironmentVariableA("ADDON_REHOOK_KEEP", nullptr);
  DeleteFileW(file.c_str());
  reloadNow();
  EXPECT_EQ(hooks::count(), 0u) << "no hook of either copy is left";
  addons::resetHost();
  instance::forgetSeenForTests();
  core::adopt(GetModuleHandleW(nullptr), before);
}
