// A reload without plugin copies: a plugin whose hooks are all off is freed and
// loaded again from its file; one that keeps a hook on, or whose detour a
// thread is still in, keeps its module mapped, so the next pass finds its file
// already loaded.
#include <gtest/gtest.h>

#include <MinHook.h>
#include <string>
#include <thread>

#include "codewrite.h"
#include "harness.h"
#include "hooks.h"
#include "pluginlist.h"
#include "plugins.h"
#include "torvalen.h"

namespace {
struct Plugin {
  std::wstring file;
  HMODULE module = nullptr;
  int (*runs)() = nullptr;
  int (*loads)() = nullptr;
  int (*unloads)() = nullptr;
  int (*installed)() = nullptr;
  int (*call)(int) = nullptr;
  void (*holdNext)(HANDLE, HANDLE) = nullptr;

  void bind() {
    module = GetModuleHandleW((harness::folder() + L"\\" + file).c_str());
    ASSERT_NE(module, nullptr);
    runs = (int (*)())(void*)GetProcAddress(module, "rehookRuns");
    loads = (int (*)())(void*)GetProcAddress(module, "rehookLoads");
    unloads = (int (*)())(void*)GetProcAddress(module, "rehookUnloads");
    installed = (int (*)())(void*)GetProcAddress(module, "rehookInstalled");
    call = (int (*)(int))(void*)GetProcAddress(module, "rehookCall");
    holdNext = (void (*)(HANDLE, HANDLE))(void*)GetProcAddress(module, "rehookHoldNext");
    ASSERT_TRUE(runs && loads && unloads && installed && call && holdNext);
  }
};

// The row of a file in the last pass's list: its status, or -1 when it has none.
long long rowStatus(const std::wstring& file) {
  std::lock_guard<std::mutex> lock(plugins::listMutex);
  for (const plugins::PluginRow& r : plugins::rows)
    if (r.file == file) return r.status;
  return -1;
}
bool hasRecord(HMODULE m) {
  std::lock_guard<std::mutex> lock(plugins::listMutex);
  for (const plugins::PluginRecord* r : plugins::records)
    if (r->module == m) return true;
  return false;
}
void copyIn(const Plugin& p, const char* built) {
  ASSERT_TRUE(CopyFileW(harness::builtPath(built).c_str(), (harness::folder() + L"\\" + p.file).c_str(), FALSE));
}
void reloadNow() {
  plugins::requestReload();
  harness::runFrame();  // the scripts' pass, then the reload
}
// The files go (renamed: a loaded one cannot be deleted) and a reload frees
// their modules; then the files are deleted.
void takeAway(const std::vector<std::wstring>& files) {
  for (const std::wstring& f : files)
    MoveFileExW((harness::folder() + L"\\" + f).c_str(), (harness::folder() + L"\\" + f + L".gone").c_str(),
                MOVEFILE_REPLACE_EXISTING);
  reloadNow();
  for (const std::wstring& f : files) DeleteFileW((harness::folder() + L"\\" + f + L".gone").c_str());
}
// Frames until the script's run count passes from (false after 20 frames).
bool runsPast(const Plugin& p, int from) {
  for (int i = 0; i < 20; ++i) {
    harness::runFrame();
    if (p.runs() > from) return true;
  }
  return false;
}
}  // namespace

TEST(KeptModule, APluginWhoseHooksAreOffIsFreedAtAReloadAndLoadedAgainFromItsFile) {
  harness::setUp();
  MH_Initialize();  // the hook engine, as the init thread starts it
  harness::clearPlugins();
  ASSERT_TRUE(plugins::copyFolder().empty()) << "this case is a reload without copies";
  Plugin onLoad{L"rehook_onload.asi"}, inMain{L"rehook_dllmain.asi"};
  copyIn(onLoad, REHOOK_ONLOAD_DLL);
  copyIn(inMain, REHOOK_DLLMAIN_DLL);
  plugins::loadAll();
  onLoad.bind();
  inMain.bind();
  EXPECT_TRUE(runsPast(onLoad, 0));
  EXPECT_TRUE(runsPast(inMain, 0));
  EXPECT_EQ(onLoad.call(1), 1004) << "the hook is live";
  EXPECT_EQ(inMain.call(1), 1004);

  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("reload " + std::to_string(pass));
    const uint64_t m = harness::mark();
    reloadNow();
    EXPECT_EQ(harness::countLines(m, "plugins unloaded (2), loading them again"), 1);
    EXPECT_EQ(harness::countLines(m, "stays loaded"), 0) << "their hooks went off at the reload";
    EXPECT_EQ(harness::countLines(m, "started again from its module"), 0);
    EXPECT_EQ(harness::countLines(m, "plugin rehook_onload.asi loaded, calling its TorvalenOnLoad"), 1);
    EXPECT_EQ(harness::countLines(m, "plugin rehook_dllmain.asi loaded"), 1);
    // Fresh modules from the files: their counts start again, DllMain ran.
    onLoad.bind();
    inMain.bind();
    EXPECT_EQ(onLoad.loads(), 1);
    EXPECT_EQ(onLoad.unloads(), 0);
    EXPECT_EQ(inMain.unloads(), 0);
    EXPECT_TRUE(hasRecord(onLoad.module));
    EXPECT_TRUE(hasRecord(inMain.module));
    EXPECT_EQ(rowStatus(onLoad.file), 0);
    EXPECT_EQ(rowStatus(inMain.file), 0);
    EXPECT_TRUE(runsPast(onLoad, 0));
    EXPECT_TRUE(runsPast(inMain, 0)) << "its DllMain registered its script again";
    EXPECT_EQ(onLoad.call(1), 1004) << "hooked again by the new module";
    EXPECT_EQ(inMain.call(1), 1004);
  }
  takeAway({onLoad.file, inMain.file});
}

TEST(KeptModule, APluginWhoseDetourAThreadIsInStaysLoadedUntilTheThreadHasLeft) {
  harness::setUp();
  MH_Initialize();
  harness::clearPlugins();
  Plugin onLoad{L"rehook_onload.asi"};
  copyIn(onLoad, REHOOK_ONLOAD_DLL);
  plugins::loadAll();
  onLoad.bind();
  ASSERT_EQ(onLoad.call(1), 1004);
  HANDLE inside = CreateEventW(nullptr, TRUE, FALSE, nullptr), goOn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  onLoad.holdNext(inside, goOn);
  int got = 0;
  std::thread t([&] { got = onLoad.call(1); });
  ASSERT_EQ(WaitForSingleObject(inside, 10000), WAIT_OBJECT_0);

  // The thread waits inside the detour (its stack holds the way back into the
  // module): the module stays, and is started again from where it is.
  const HMODULE first = onLoad.module;
  uint64_t m = harness::mark();
  reloadNow();
  EXPECT_EQ(harness::countLines(m, "stays loaded: it hooked code that other threads may still be running in"), 1);
  EXPECT_EQ(harness::countLines(m, "plugin rehook_onload.asi started again from its module kept at the last reload"),
            1);
  EXPECT_EQ(GetModuleHandleW((harness::folder() + L"\\" + onLoad.file).c_str()), first);
  EXPECT_EQ(onLoad.loads(), 2);
  SetEvent(goOn);
  t.join();
  EXPECT_EQ(got, 1004) << "the thread left the detour through the game's code, the module still mapped";
  EXPECT_EQ(onLoad.call(1), 1004) << "hooked again";

  // Once it has left, the next reload frees the module.
  m = harness::mark();
  reloadNow();
  EXPECT_EQ(harness::countLines(m, "stays loaded"), 0);
  EXPECT_EQ(harness::countLines(m, "plugin rehook_onload.asi loaded, calling its TorvalenOnLoad"), 1);
  onLoad.bind();
  EXPECT_EQ(onLoad.loads(), 1);
  EXPECT_EQ(onLoad.call(1), 1004);
  CloseHandle(inside);
  CloseHandle(goOn);
  takeAway({onLoad.file});
}

// The hold refuses the reload's removals at every try: the hooks stay on, so
// the modules stay mapped.
TEST(KeptModule, APluginWhoseHookStaysOnIsStartedAgainOrToldToStayAfterAReloadWithoutCopies) {
  harness::setUp();
  MH_Initialize();  // the hook engine, as the init thread starts it
  harness::clearPlugins();
  ASSERT_TRUE(plugins::copyFolder().empty()) << "this case is a reload without copies";
  Plugin onLoad{L"rehook_onload.asi"}, inMain{L"rehook_dllmain.asi"};
  ASSERT_TRUE(
      CopyFileW(harness::builtPath(REHOOK_ONLOAD_DLL).c_str(), (harness::folder() + L"\\" + onLoad.file).c_str(), FALSE));
  ASSERT_TRUE(
      CopyFileW(harness::builtPath(REHOOK_DLLMAIN_DLL).c_str(), (harness::folder() + L"\\" + inMain.file).c_str(), FALSE));

  plugins::loadAll();
  onLoad.bind();
  inMain.bind();
  EXPECT_TRUE(runsPast(onLoad, 0));
  EXPECT_TRUE(runsPast(inMain, 0));
  EXPECT_GT(onLoad.installed(), 0);
  EXPECT_GT(inMain.installed(), 0);
  EXPECT_EQ(onLoad.call(1), 1004) << "the hook is live";
  EXPECT_EQ(inMain.call(1), 1004);
  ASSERT_TRUE(hooks::everHooked(onLoad.module) && hooks::everHooked(inMain.module));

  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("reload " + std::to_string(pass));
    const uint64_t m = harness::mark();
    codewrite::refuseForTests(-1);
    reloadNow();
    codewrite::refuseForTests(0);
    const int onLoadRuns = onLoad.runs(), inMainRuns = inMain.runs();
    EXPECT_EQ(harness::countLines(m, "plugins unloaded ("), 1);
    EXPECT_EQ(harness::countLines(m, "stays loaded: it hooked code that other threads may still be running in"),
              pass == 1 ? 2 : 1)
        << "the one stopped at the first reload is no plugin since";
    EXPECT_EQ(onLoad.unloads(), pass);
    EXPECT_EQ(inMain.unloads(), 1) << "stopped at the first reload, it has nothing to unload since";
    // Neither was freed: the same modules, at the same paths.
    EXPECT_EQ(GetModuleHandleW((harness::folder() + L"\\" + onLoad.file).c_str()), onLoad.module);
    EXPECT_EQ(GetModuleHandleW((harness::folder() + L"\\" + inMain.file).c_str()), inMain.module);
    EXPECT_EQ(harness::countLines(m, "plugin rehook_onload.asi is already loaded"), 0)
        << "a module the reload kept is not another loader's";
    EXPECT_EQ(harness::countLines(m, "plugin rehook_dllmain.asi is already loaded"), 0);

    // Started again from its module: a record, a loaded row, its entry point.
    EXPECT_TRUE(hasRecord(onLoad.module));
    EXPECT_EQ(rowStatus(onLoad.file), 0);
    EXPECT_EQ(onLoad.loads(), pass + 1);
    EXPECT_EQ(harness::countLines(m, "plugin rehook_onload.asi started again from its module kept at the last reload "
                                     "(it hooked code; its DllMain does not run again), calling its TorvalenOnLoad"),
              1);
    EXPECT_TRUE(runsPast(onLoad, onLoadRuns)) << "its script runs again";
    EXPECT_EQ(onLoad.call(1), 1004) << "its hook is live";

    // Nothing to start it with: the list and the log say it stays stopped.
    EXPECT_FALSE(hasRecord(inMain.module));
    EXPECT_EQ(rowStatus(inMain.file), (long long)plugins::kKeptStopped);
    EXPECT_EQ(harness::countLines(m, "plugin rehook_dllmain.asi stays stopped until the game restarts: the last "
                                     "reload kept its module (it hooked code), and it has no entry point to start "
                                     "it again without its DllMain"),
              1);
    EXPECT_FALSE(runsPast(inMain, inMainRuns));
    EXPECT_EQ(inMain.call(1), 1004) << "its hook's removal was refused";
    char name[64] = {};
    int status = 0;
    bool listed = false;
    for (int i = 0; i < getPluginCount(); ++i) {
      getPluginInfo(i, name, sizeof name, &status);
      if (std::string(name) == "rehook_dllmain.asi") listed = status == (int)plugins::kKeptStopped;
    }
    EXPECT_TRUE(listed) << "getPluginInfo gives its status";
  }
  // The next reload takes the hooks off: the plugin that was started again
  // goes with it; the stopped one stays mapped, its hook off.
  const uint64_t m = harness::mark();
  reloadNow();
  EXPECT_EQ(harness::countLines(m, "stays loaded"), 0);
  EXPECT_EQ(inMain.call(1), 4) << "its hook's removal was tried again";
  harness::clearPlugins();
  harness::runFrame();
}
