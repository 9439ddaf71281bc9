// Plugin faults, a faulting native, the reload from fresh copies, a plugin
// that needs an export this hook lacks.
#include <gtest/gtest.h>

#include "e2e.h"

using e2e::count;
using e2e::find;

// One plugin with a faulting script and a faulting native runs beside a healthy one, which shows
// that the two kinds of fault are counted apart and that neither stops the game.
TEST(Plugins, FaultingPluginIsSwitchedOffAfterItsThirdFault) {
  e2e::Game g = e2e::makeGame("faults", {"faulty", "plain"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 400 --fps 200");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(dump, "exit ok"), 0);  // the game kept running
  EXPECT_GE(find(dump, "frames 400"), 0);

  int first = find(log, "its script faulted (1 of 3 before it is switched off)");
  int second = find(log, "its script faulted (2 of 3 before it is switched off)");
  int off = find(log, "plugin faulty.asi switched off: it faulted 3 times (the last in its script); reload plugins to "
                      "try it again");
  // The values are positions in the log, negative for a missing line, so this check and the two
  // after it prove both presence and order.
  EXPECT_GE(first, 0);
  EXPECT_GT(second, first);
  EXPECT_GT(off, second);
  // Exactly three: a fourth would mean that a script ran on after the switch-off.
  EXPECT_EQ(count(log, "faulted (0xC0000005) and was stopped"), 3);
  EXPECT_EQ(count(log, "faulty: the fourth script still runs"), 0);
  EXPECT_GE(find(log, "plain: row faulty.asi status 0x20545601"), 0);

  // The faulting native: three counted faults, then barred; the plugin is not blamed for it.
  EXPECT_EQ(count(log, "native 0x7E57FA1100000004: faulted (0xC0000005)"), 1);
  EXPECT_EQ(count(log, "native 0x7E57FA1100000004: faulted 3 calls in a row: not called again this session"), 1);
  EXPECT_EQ(count(log, "faulty: fault native call 5 gives 0"), 1);
  // The game's own counter stays at 3 although the script went on to call 5, so the barred calls
  // got their zero without entering the handler.
  EXPECT_GE(find(dump, "native 0x7E57FA1100000004 TEST_FAULT calls 3"), 0) << e2e::joined(dump);
  EXPECT_GT(count(log, "plain: frame "), 100);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

// An unreadable text handed to logLine costs the script one fault; the game's
// frames and the plugin's other script go on.
TEST(Plugins, UnreadableTextStopsOnlyTheScriptThatPassedIt) {
  e2e::Game g = e2e::makeGame("badtext", {"badtext"});
  // At 200 frames a second 100000 frames would take 500 seconds; the run is meant to end earlier,
  // when the text given last shows up in the log.
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 100000 --fps 200", 60000, L"",
                        "badtext: the second script still logs, 30 frames on");
  EXPECT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  const int handed = find(log, "badtext: handing logLine an unreadable text");
  // The search starts at the hand-over line, so a fault logged before it can't pass for this one;
  // a missing line (negative) falls back to the start of the log.
  const int stopped = find(log, "faulted (0xC0000005) and was stopped", handed < 0 ? 0 : handed);
  EXPECT_GE(handed, 0);
  EXPECT_GT(stopped, handed);
  EXPECT_EQ(count(log, "its script faulted (1 of 3 before it is switched off)"), 1);
  EXPECT_EQ(count(log, "its script faulted (2 of 3"), 0);
  EXPECT_EQ(count(log, "badtext: logLine came back"), 0);
  EXPECT_GT(find(log, "badtext: the second script still logs, 30 frames on"), stopped);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(Plugins, ReloadRunsTheSecondPassFromNewCopies) {
  e2e::Game g = e2e::makeGame("reload", {"reload", "plain"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 300 --fps 200");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  int asked = find(log, "plugin reload asked for by a plugin");
  int faulted = find(log, "unload handler of module ");
  int ran = find(log, "reload: unload handler ran");
  int unloaded = find(log, "plugins unloaded (2), loading them again");
  EXPECT_GE(asked, 0);
  EXPECT_GT(faulted, asked);
  // EXPECT doesn't end the test, so a missing line still gets here and must not be used as an
  // index.
  EXPECT_NE(log[faulted < 0 ? 0 : faulted].find("faulted (0xC0000005)"), std::string::npos);
  EXPECT_GT(ran, faulted);  // the next handler still runs
  EXPECT_GT(unloaded, ran);
  // Two loads are the first pass and one reload; a third would mean that the reloaded plugin had
  // asked again.
  EXPECT_EQ(count(log, "plugin reload.asi loaded"), 2);
  EXPECT_EQ(count(log, "plugin plain.asi loaded"), 2);
  EXPECT_EQ(count(log, "reload: asking, previous 0"), 1);
  EXPECT_GT(find(log, "plain: frame ", unloaded), unloaded);  // the plain script runs again

  // Both passes saw the plugin's own path; the second pass ran from pass folder 2.
  const std::wstring modsW = g.mods();
  // Narrows character by character, which keeps the path intact only while it is plain ASCII.
  const std::string mods(modsW.begin(), modsW.end());
  EXPECT_EQ(count(log, "path " + mods + "\\reload.asi"), 2);
  int loaded = find(log, "reload: loaded, pid ");
  ASSERT_GE(loaded, 0);
  // Pass folders carry the game's process id, known here only from the plugin's line: the 4 skips
  // "pid " and stoul stops at the first character that is no digit.
  unsigned long pid = std::stoul(log[loaded].substr(log[loaded].find("pid ") + 4));
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW ends its path with a backslash, so none is added before the name. For pid 1234
  // the passes use Torvalen\1234-1 and Torvalen\1234-2; the first must be gone after the reload,
  // the second still there after the run.
  std::wstring base = std::wstring(temp) + L"Torvalen\\" + std::to_wstring(pid);
  EXPECT_EQ(GetFileAttributesW((base + L"-1").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((base + L"-2\\reload.asi").c_str()), INVALID_FILE_ATTRIBUTES);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(Plugins, MissingImportGetsItsLineAndStatusRow) {
  e2e::Game g = e2e::makeGame("missing", {"missing", "plain"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 1000 --fps 200", 60000, L"",
                        "plain: row plain.asi status");
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_EQ(count(log, "plugin missing.asi did not load (Windows error 127): it needs torvalenFutureExport, which "
                       "this Torvalen doesn't have (it was built for another Torvalen build)"),
            1);
  // 0x7F is 127, the Windows error of the log line above: the row's status carries the load error,
  // while the plugin that did load shows 0.
  EXPECT_GE(find(log, "plain: row missing.asi status 0x7F"), 0);
  EXPECT_GE(find(log, "plain: row plain.asi status 0x0"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(Plugins, CleanUpKeepsThePassFoldersOfAnotherRunningGame) {
  // This test process stands for a second game that has copied a plugin and
  // not loaded it yet; a folder of a process that is gone is removed.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring copies = std::wstring(temp) + L"Torvalen";
  // Named after this test's own process, which is alive for the whole run, so the hook has to take
  // the folder for one in use.
  const std::wstring running = copies + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-7";
  // Windows process ids are multiples of 4 and this number is odd, so no running process has it.
  const std::wstring gone = copies + L"\\4000000001-1";
  for (const std::wstring& dir : {running, gone}) {
    // CreateDirectoryW makes one level at a time, so the parent comes first. Failures because a
    // folder exists are ignored; the file creation below shows whether the folder is usable.
    CreateDirectoryW(copies.c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    HANDLE f = CreateFileW((dir + L"\\other.asi").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // With the handle closed nothing locks the file, so the running folder can survive only
    // because its process is alive.
    CloseHandle(f);
  }
  e2e::Game g = e2e::makeGame("othergame", {"plain"});
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 400 --fps 200", 60000, L"", "plugin plain.asi loaded");
  ASSERT_FALSE(r.timedOut);
  EXPECT_GE(find(e2e::hookLog(g), "plugin plain.asi loaded"), 0);
  EXPECT_NE(GetFileAttributesW((running + L"\\other.asi").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(gone.c_str()), INVALID_FILE_ATTRIBUTES);
  // The hook is expected to leave this folder, so the test removes it itself, the file first
  // because RemoveDirectoryW takes only empty folders.
  DeleteFileW((running + L"\\other.asi").c_str());
  RemoveDirectoryW(running.c_str());
}
