// The crash report in-process: its text for faked exceptions, the info
// part (plugin rows, a busy list, the native ring), the filter's chaining
// and its one report per process.
#include <gtest/gtest.h>

#include <MinHook.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "crash.h"
#include "harness.h"
#include "natives.h"
#include "pluginlist.h"
#include "plugins.h"
#include "scripts.h"
#include "torvalen.h"

// Allocations made on a thread while it counts them (the filter must make none).
namespace {
thread_local bool countingNews = false;
std::atomic<int> countedNews{0};
}  // namespace
void* operator new(size_t n) {
  if (countingNews) ++countedNews;
  if (void* p = malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {
std::string report(DWORD code, void* at, std::initializer_list<ULONG_PTR> params, crash::InfoFn info = nullptr) {
  EXCEPTION_RECORD rec{};
  rec.ExceptionCode = code;
  rec.ExceptionAddress = at;
  rec.NumberParameters = (DWORD)params.size();
  int i = 0;
  for (ULONG_PTR p : params) rec.ExceptionInformation[i++] = p;
  static char buf[65536];
  size_t n = crash::reportText(&rec, info, buf, sizeof buf);
  return std::string(buf, n);
}
std::string lineOf(const std::string& text, int index) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}
std::string info() {
  static char buf[65536];
  return std::string(buf, crash::hookInfo(buf, sizeof buf));
}
std::string exeName() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring w = path;
  w = w.substr(w.find_last_of(L'\\') + 1);
  return std::string(w.begin(), w.end());
}
}  // namespace

TEST(CrashText, AccessKindsAndAddressNames) {
  void* here = (void*)&report;
  const uintptr_t base = (uintptr_t)GetModuleHandleW(nullptr);
  char off[32];
  snprintf(off, sizeof off, "+0x%llX", (unsigned long long)((uintptr_t)here - base));
  struct Case {
    DWORD code;
    void* at;
    std::initializer_list<ULONG_PTR> params;
    std::string module, access;
  } cases[] = {
      {0xC0000005, here, {1, 0}, exeName() + off, "It wrote to address 0x0"},
      {0xC0000005, (void*)0x10, {8, 0x10}, "no module (code outside any DLL or EXE)", "It ran code at address 0x10"},
      {0xC0000005, here, {0, 0xDEADBEEF}, exeName() + off, "It read from address 0xDEADBEEF"},
      {0xC0000005, here, {1}, exeName() + off, ""},  // too few parameters
      {0xC000001D, here, {1, 0}, exeName() + off, ""},  // not an access violation
  };
  for (const Case& c : cases) {
    std::string t = report(c.code, c.at, c.params);
    EXPECT_EQ(lineOf(t, 0), "Torvalen crash report: the game stopped on an exception nothing handled.");
    char ex[64];
    snprintf(ex, sizeof ex, "Exception: 0x%08lX at %p", (unsigned long)c.code, c.at);
    EXPECT_EQ(lineOf(t, 2), ex);
    EXPECT_EQ(lineOf(t, 3), "In module: " + c.module);
    const std::string closing =
        "\nPlease attach this file and Torvalen.log to a bug report. The module named above is usually the one to "
        "report it to.\n";
    if (c.access.empty()) {
      EXPECT_EQ(t.substr(t.find('\n', t.find("In module: ")) + 1), closing);
    } else {
      EXPECT_EQ(lineOf(t, 4), c.access);
    }
    EXPECT_EQ(t.substr(t.size() - closing.size()), closing);
  }
}

namespace {
int calls = 0;
void fakeFrameCount(NativeCallContext* c) { c->results[0] = 5; }
void callingScript() {
  for (int i = 0; i < calls; ++i) {
    nativeInit(i % 2 ? 0x030EFF3E882056A7ull : 0x7E57EC4000000001ull);
    nativeCall();
  }
  for (;;) scriptWait(0);
}
}  // namespace

TEST(CrashInfo, PluginRowsTheBusyListAndTheNativeRing) {
  harness::setUp();
  natives::buildIndexes();
  HMODULE a = harness::addPlugin(L"alpha.asi");
  harness::addPlugin(L"broken.asi", 126);
  HMODULE b = harness::addPlugin(L"beta.asi");
  for (int i = 0; i < 3; ++i) plugins::fault(b, "its script");
  std::string t = info();
  EXPECT_EQ(lineOf(t, 0), "Torvalen: 0.13.0; game build 0");
  EXPECT_EQ(lineOf(t, 1), "Plugins loaded: alpha.asi beta.asi (switched off)");
  EXPECT_EQ(t.substr(t.find('\n', t.find("Plugins")) + 1), "The last natives plugins called, newest last:\n");

  // The list held elsewhere: tried, not waited for.
  {
    std::mutex ready;
    ready.lock();
    std::thread holder([&] {
      std::lock_guard<std::mutex> lock(plugins::listMutex);
      ready.unlock();
      Sleep(300);
    });
    ready.lock();
    EXPECT_EQ(lineOf(info(), 1), "Plugins loaded: (the list was busy)");
    holder.join();
    ready.unlock();
  }

  // Natives called by a plugin's script: fewer than 16, then more.
  natives::setHandler(0x030EFF3E882056A7ull, (void*)&fakeFrameCount);
  natives::setHandler(0x7E57EC4000000001ull, (void*)&fakeFrameCount);
  calls = 3;
  scriptRegister(a, callingScript);
  harness::runFrame();
  scriptUnregister(a);
  harness::runFrame();
  // The module's file name is read from the module itself; a made-up one has none.
  t = info();
  std::string ring = t.substr(t.find("newest last:\n") + 13);
  EXPECT_EQ(ring,
            "  7E57EC4000000001 , from \n  030EFF3E882056A7 GET_FRAME_COUNT, from \n  7E57EC4000000001 , from \n");
  calls = 21;
  // Calls under the hook's own module are not kept; another real module's are.
  HMODULE k32 = GetModuleHandleW(L"kernel32.dll");
  scriptRegister(k32, callingScript);
  harness::runFrame();
  scriptUnregister(k32);
  harness::runFrame();
  t = info();
  ring = t.substr(t.find("newest last:\n") + 13);
  // 24 calls in all: the last 16 are 8..23 of this run's 0..20, ending with an echo.
  std::string want;
  for (int i = 5; i < 21; ++i)
    want += std::string(i % 2 ? "  030EFF3E882056A7 GET_FRAME_COUNT" : "  7E57EC4000000001 ") + ", from kernel32.dll\n";
  EXPECT_EQ(ring, want);
  harness::clearPlugins();
}

namespace {
int gameCalls = 0, previousCalls = 0;
LONG WINAPI previous(EXCEPTION_POINTERS*) {
  ++previousCalls;
  return EXCEPTION_EXECUTE_HANDLER;
}
// A filter that chains back into the hook's, as a game's might.
LONG WINAPI gameFilter(EXCEPTION_POINTERS* ep) {
  ++gameCalls;
  return crash::filter(ep) == 0 ? 7 : -7;
}
size_t shortInfo(char* out, size_t size) { return (size_t)snprintf(out, size, "INFO"); }
std::string slurp(const std::wstring& path) { return harness::fileText(path, "<none>"); }
}  // namespace

TEST(CrashFilter, WritesOnceChainsAndComesBackInFront) {
  harness::setUp();
  const std::wstring path = harness::folder() + L"\\Torvalen-crash.txt";
  DeleteFileW(path.c_str());
  SetUnhandledExceptionFilter(previous);
  crash::install(path, shortInfo);
  EXPECT_FALSE(crash::reinstall());  // already in front

  EXCEPTION_RECORD rec{};
  rec.ExceptionCode = 0xC0000005;
  rec.ExceptionAddress = (void*)0x10;
  rec.NumberParameters = 2;
  rec.ExceptionInformation[0] = 8;
  rec.ExceptionInformation[1] = 0x10;
  EXCEPTION_POINTERS ep{&rec, nullptr};
  // A record-less call writes nothing but chains.
  EXCEPTION_POINTERS empty{nullptr, nullptr};
  EXPECT_EQ(crash::filter(&empty), EXCEPTION_EXECUTE_HANDLER);
  EXPECT_EQ(slurp(path), "<none>");
  EXPECT_EQ(crash::filter(&ep), EXCEPTION_EXECUTE_HANDLER);  // the chained filter's result
  EXPECT_EQ(previousCalls, 2);
  const std::string first = slurp(path);
  EXPECT_NE(first.find("It ran code at address 0x10\nINFO\nPlease attach"), std::string::npos) << first;
  EXPECT_EQ(first.find('\r'), std::string::npos);

  // The game puts its own in front; the hook's comes back and chains to it.
  SetUnhandledExceptionFilter(gameFilter);
  EXPECT_TRUE(crash::reinstall());
  EXPECT_FALSE(crash::reinstall());
  rec.ExceptionCode = 0xC000001D;
  EXPECT_EQ(crash::filter(&ep), 7);  // the re-entered call returned 0 at once
  EXPECT_EQ(gameCalls, 1);
  EXPECT_EQ(slurp(path), first);  // a second exception writes nothing
  // Replaced by nothing: back in front, nothing to chain to.
  SetUnhandledExceptionFilter(nullptr);
  EXPECT_FALSE(crash::reinstall());
  EXPECT_EQ(crash::filter(&ep), 0);
}

TEST(CrashText, AModuleLoadedFromAPluginCopyIsNamedWithoutAllocating) {
  // The module-path detours in place, and a module under the copy folder:
  // the detour would build its shown path on the heap.
  harness::setUp();
  const MH_STATUS st = MH_Initialize();
  ASSERT_TRUE(st == MH_OK || st == MH_ERROR_ALREADY_INITIALIZED);
  plugins::setupCopies();
  ASSERT_FALSE(plugins::copyFolder().empty());
  const std::wstring pass = plugins::copyFolder() + L"\\crashtest-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(plugins::copyFolder().c_str(), nullptr);
  CreateDirectoryW(pass.c_str(), nullptr);
  std::wstring from;
  for (const char* c = CRASH_PROBE_DLL; *c; ++c) from += *c == '/' ? L'\\' : (wchar_t)*c;
  if (from[0] == L'\\') from = L"Z:" + from;
  const std::wstring copy = pass + L"\\crash_probe.dll";
  ASSERT_TRUE(CopyFileW(from.c_str(), copy.c_str(), FALSE));
  HMODULE m = LoadLibraryW(copy.c_str());
  ASSERT_NE(m, nullptr);
  ASSERT_FALSE(plugins::shownPath(m).empty()) << "the detour shows it another path";

  char name[1024];
  countedNews = 0;
  countingNews = true;
  crash::nameAddress((const char*)m + 0x1000, name, sizeof name);
  countingNews = false;
  EXPECT_EQ(countedNews.load(), 0);
  EXPECT_STREQ(name, "crash_probe.dll+0x1000");
  FreeLibrary(m);
  DeleteFileW(copy.c_str());
  RemoveDirectoryW(pass.c_str());
}
