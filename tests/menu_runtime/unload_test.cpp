// Entry and the undo chain.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "common/guard/guard.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/instance.h"
#include "core/made.h"
#include "harness.h"
#include "keys.h"
#include "menu_fixture.h"
#include "scripts.h"
#include "story_fixture.h"

namespace {
std::vector<std::string> g_ran;
void stepA(bool ending) { g_ran.push_back(ending ? "a ending" : "a"); }
void stepB(bool ending) { g_ran.push_back(ending ? "b ending" : "b"); }
void stepC(bool ending) { g_ran.push_back(ending ? "c ending" : "c"); }
const app::UndoStep kSteps[] = {{"a", stepA}, {"b", stepB}, {"c", stepC}};

// Real faults, as a row's call into the game or a plugin would raise them.
void writeNull(bool) {
  volatile int* volatile p = nullptr;
  *p = 1;
}
void divideByZero(bool) {
  volatile int seven = 7, zero = 0;
  g_ran.push_back(std::to_string(seven / zero));
}
void illegalInstruction(bool) { __asm__ volatile("ud2"); }
void throwsCxx(bool) { throw std::runtime_error("thrown by a row"); }

// The hook calls the unload handler behind its own guard: what that guard
// catches is a fault the chain let out.
uint32_t runGuarded(void (*entry)()) {
  return guard::callGuarded([](void* e) { ((void (*)())e)(); }, (void*)entry);
}
void detachEnding() { app::detach(true); }

struct Unload : ::testing::Test {
  static void SetUpTestSuite() { menufx::setUp(); }
  void SetUp() override {
    g_ran.clear();
    app::resetUndo();
  }
  void TearDown() override {
    app::useUndoSteps(nullptr, 0);
    app::setModule(nullptr);
  }
};

TEST_F(Unload, TheChainRunsOnceInOrderFromTheUnloadHandler) {
  app::useUndoSteps(kSteps, 3);
  app::onUnload();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"a", "b", "c"}));
  // The detach that follows later (a pinned module) runs nothing again.
  app::detach(false);
  app::onUnload();
  EXPECT_EQ(g_ran.size(), 3u);
  EXPECT_TRUE(app::undone());
}

TEST_F(Unload, DetachRunsTheChainWhenTheHandlerDidNot) {
  app::useUndoSteps(kSteps, 3);
  app::detach(true);
  EXPECT_EQ(g_ran, (std::vector<std::string>{"a ending", "b ending", "c ending"}));
  app::detach(true);
  EXPECT_EQ(g_ran.size(), 3u);
}

TEST_F(Unload, ARowThatFaultsIsLoggedByNameAndTheRowsAfterItStillRun) {
  struct Case {
    const char* name;
    void (*fault)(bool);
    const char* code;
    void (*entry)();
    bool ending;
  };
  const Case cases[] = {
      {"a null write", writeNull, "0xC0000005", app::onUnload, false},
      {"a division by zero", divideByZero, "0xC0000094", app::onUnload, false},
      {"an illegal instruction", illegalInstruction, "0xC000001D", app::onUnload, false},
      {"a C++ throw", throwsCxx, "0x20474343", app::onUnload, false},
      {"a null write at process end", writeNull, "0xC0000005", detachEnding, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_ran.clear();
    app::resetUndo();
    const app::UndoStep rows[] = {{"a", stepA}, {"faulty::shutdown", c.fault}, {"b", stepB}, {"c", stepC}};
    app::useUndoSteps(rows, 4);
    const uint64_t m = harness::mark();
    EXPECT_EQ(runGuarded(c.entry), 0u) << "the fault left the chain";
    const std::string a = c.ending ? "a ending" : "a", b = c.ending ? "b ending" : "b", cc = c.ending ? "c ending" : "c";
    EXPECT_EQ(g_ran, (std::vector<std::string>{a, b, cc}));
    // At process end the log's lock may be held by a thread the exit killed.
    EXPECT_EQ(menufx::countMenuLines(m, std::string("undo chain: faulty::shutdown faulted (") + c.code + ")"),
              c.ending ? 0 : 1);
    EXPECT_EQ(menufx::countMenuLines(m, "faulted"), c.ending ? 0 : 1);
    // Once run, neither path runs it again.
    app::detach(true);
    app::onUnload();
    EXPECT_EQ(g_ran.size(), 3u);
  }
}

namespace {
// A row whose write faults inside the file writer's write lock, as a fault in
// the disk's call would: the seam that moves the file writes through null.
BOOL WINAPI faultingMove(LPCWSTR, LPCWSTR, DWORD) {
  volatile int* volatile p = nullptr;
  *p = 1;
  return TRUE;
}
std::wstring dataFile(const wchar_t* name) { return util::dataFolder() + name; }
void faultyWrite(bool) {
  util::writeCalls().move = faultingMove;
  util::writeFileNow(dataFile(L"faulty_row.ini"), "a=1\n");
}
void seamBack(bool) { util::writeCalls() = util::WriteCalls{}; }
void queuedWrite(bool) { util::writeFileAsync(dataFile(L"queued_row.ini"), "b=2\n"); }
void madeSave(bool) { made::saveBeforeUnload(); }
void flushAll(bool) { util::flushWrites(); }
}  // namespace

// The rows after a fault inside the writer's lock still write: the lock was
// let go. The chain runs on a thread of its own, so a lock left held shows as
// a chain that never ends.
TEST_F(Unload, ARowThatFaultsInsideTheFileWritersLockLeavesTheLaterWritesToRun) {
  for (const wchar_t* f : {L"faulty_row.ini", L"queued_row.ini", L"made_state.ini"}) DeleteFileW(dataFile(f).c_str());
  const app::UndoStep rows[] = {{"a", stepA},
                                {"faulty::write", faultyWrite},
                                {"seam back", seamBack},
                                {"queued", queuedWrite},
                                {"made::saveBeforeUnload", madeSave},
                                {"util::flushWrites", flushAll},
                                {"c", stepC}};
  app::useUndoSteps(rows, sizeof rows / sizeof rows[0]);
  const uint64_t m = harness::mark();
  HANDLE t = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        app::onUnload();
        return 0;
      },
      nullptr, 0, nullptr);
  ASSERT_NE(t, nullptr);
  const DWORD waited = WaitForSingleObject(t, 20000);
  if (waited != WAIT_OBJECT_0) TerminateThread(t, 1);
  CloseHandle(t);
  util::writeCalls() = util::WriteCalls{};
  ASSERT_EQ(waited, (DWORD)WAIT_OBJECT_0) << "a later row waits on the lock the faulting row held";
  EXPECT_EQ(g_ran, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(menufx::countMenuLines(m, "undo chain: faulty::write faulted (0xC0000005)"), 1);
  EXPECT_EQ(harness::fileText(dataFile(L"queued_row.ini")), "b=2\n");
  EXPECT_NE(harness::fileText(dataFile(L"made_state.ini")), "");
  EXPECT_EQ(harness::fileText(dataFile(L"faulty_row.ini"), "<missing>"), "<missing>");
}

// At process end the exit may have killed a thread while it held one of the
// hook's locks: the menu's chain takes none of them then. Each lock in a
// child run of this program: it stays held for good.
TEST_F(Unload, DetachAtProcessEndReturnsWithAHookLockHeldByAKilledThread) {
  struct Lock {
    const char* name;
    void (*hold)();
  };
  const Lock locks[] = {{"keys", keys::holdLockForTests}, {"scripts", scripts::holdLockForTests}};
  char child[16] = {};
  if (GetEnvironmentVariableA("LUMICADE_HELD_LOCK", child, sizeof child) == 0) {
    for (const Lock& l : locks) {
      SCOPED_TRACE(l.name);
      DWORD code = 1;
      const bool ended = harness::runSelf(L"Unload.DetachAtProcessEndReturnsWithAHookLockHeldByAKilledThread",
                                          "LUMICADE_HELD_LOCK", l.name, 30000, &code);
      EXPECT_TRUE(ended) << "the detach waited on the held lock";
      EXPECT_EQ(code, 0u) << "a check in the child failed";
    }
    return;
  }
  const Lock* lock = nullptr;
  for (const Lock& l : locks)
    if (std::string(child) == l.name) lock = &l;
  ASSERT_NE(lock, nullptr);
  // The menu's own chain, with what attach registered.
  app::useUndoSteps(nullptr, 0);
  app::attach(GetModuleHandleW(nullptr));
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct Arg {
    void (*hold)();
    HANDLE held;
  } arg{lock->hold, held};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        Arg* a = (Arg*)p;
        a->hold();
        SetEvent(a->held);
        Sleep(INFINITE);
        return 0;
      },
      &arg, 0, nullptr);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
  TerminateThread(t, 1);
  ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  CloseHandle(t);
  CloseHandle(held);
  const ULONGLONG start = GetTickCount64();
  app::detach(true);
  const ULONGLONG took = GetTickCount64() - start;
  printf("detach at process end with the %s lock held: %llu ms\n", lock->name, (unsigned long long)took);
  EXPECT_LT(took, 1000u);
  EXPECT_TRUE(app::undone());
  fflush(nullptr);
  // The child ends here: its own exit would wait on the held lock.
  TerminateProcess(GetCurrentProcess(), HasFailure() ? 1 : 0);
}

TEST_F(Unload, LoadedAndFreedBeforeAFrameDoesAndLogsNothing) {
  instance::release();
  const uint64_t m = harness::mark();
  const HMODULE module = (HMODULE)0x7300000;
  app::attach(module);
  EXPECT_EQ(app::module(), (void*)module);
  app::detach(false);
  for (int i = 0; i < 3; ++i) fixture::frame();
  // Neither script ran (a UI script would log, a second worker would too).
  EXPECT_EQ(menufx::countMenuLines(m, ""), 0);
  if (HasFailure())
    for (const std::string& l : harness::linesSince(m)) ADD_FAILURE() << l;
  EXPECT_EQ(instance::statusText(), "no check");
}
}  // namespace
