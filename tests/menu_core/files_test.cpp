// Data folder, line reader, file writer and locale loading, under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <random>
#include <regex>

#include "core/clock.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/notices.h"
#include "core/text.h"
#include "hook_double.h"

namespace fs = std::filesystem;

namespace {

std::wstring exeDir() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return util::folderOf(std::wstring(buf, n));
}

std::string readFile(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "<missing>";
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

void writeRaw(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void waitWriterIdle() {
  for (int i = 0; i < 20000 && util::writerRunning(); ++i) Sleep(1);
  ASSERT_FALSE(util::writerRunning());
}

bool waitFor(const std::wstring& path, int ms) {
  for (int i = 0; i < ms; ++i) {
    if (exists(path)) return true;
    Sleep(1);
  }
  return false;
}

// Temporary files of writes to path (its name plus ".<thread>-<n>.tmp").
int tmpCount(const std::wstring& path) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((path + L".*.tmp").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  do ++n;
  while (FindNextFileW(h, &fd));
  FindClose(h);
  return n;
}

bool waitForTmp(const std::wstring& path, int ms) {
  for (int i = 0; i < ms; ++i) {
    if (tmpCount(path)) return true;
    Sleep(1);
  }
  return false;
}

// Work folder of the writer tests, inside the data folder.
std::wstring work() {
  std::wstring dir = util::dataFolder() + L"work\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

class Env : public ::testing::Environment {
 public:
  void SetUp() override {
    // An older release's folder beside the program, and no data folder yet.
    std::error_code ec;
    fs::remove_all(fs::path(exeDir() + L"Lumicade"), ec);
    fs::remove_all(fs::path(exeDir() + L"Yorvex"), ec);
    fs::create_directories(fs::path(exeDir() + L"Yorvex"));
    writeRaw(exeDir() + L"Yorvex\\old.txt", "kept");
  }
  void TearDown() override {
    waitWriterIdle();
    std::error_code ec;
    fs::remove_all(fs::path(util::dataFolder() + L"work"), ec);  // some files are large
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Env);

}  // namespace

TEST(DataFolder, MovesTheOldFolderOnce) {
  EXPECT_EQ(util::dataFolder(), exeDir() + L"Lumicade\\");
  EXPECT_EQ(readFile(exeDir() + L"Lumicade\\old.txt"), "kept");
  EXPECT_FALSE(exists(exeDir() + L"Yorvex"));
  EXPECT_EQ(util::moduleFolder(), exeDir());
}

TEST(DataFolder, BothFoldersPresentMovesNothing) {
  std::wstring child = exeDir() + L"child\\";
  std::error_code ec;
  fs::remove_all(fs::path(child + L"Lumicade"), ec);
  fs::remove_all(fs::path(child + L"Yorvex"), ec);
  fs::create_directories(fs::path(child + L"Lumicade"));
  fs::create_directories(fs::path(child + L"Yorvex"));
  writeRaw(child + L"Yorvex\\old.txt", "old");
  std::wstring cmd = L"\"" + child + L"menu_core_child.exe\" datafolder";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(readFile(child + L"Yorvex\\old.txt"), "old");
  EXPECT_FALSE(exists(child + L"Lumicade\\old.txt"));
}

TEST(DataFolder, FolderOfFileNames) {
  EXPECT_EQ(util::folderOf(L"C:/games/mods/Lumicade.asi"), L"C:/games/mods/");
  EXPECT_EQ(util::folderOf(L"C:\\games/mods\\Lumicade.asi"), L"C:\\games/mods\\");
  EXPECT_EQ(util::folderOf(L"Lumicade.asi"), L"");
}

TEST(Misc, SessionIdAndClock) {
  // A locale that "translates" the id's format does not change the id.
  i18n::setTable("fr-FR", {{i18n::textKey("%08lX%08lX-%lu"), "session"}});
  ASSERT_EQ(i18n::tr("%08lX%08lX-%lu"), "session");
  std::string id = util::sessionId();
  i18n::setTable("en-US", {});
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{16}-[0-9]+"))) << id;
  EXPECT_EQ(id.substr(17), std::to_string(GetCurrentProcessId()));
  EXPECT_EQ(util::sessionId(), id);
  double t = util::now();
  for (int i = 0; i < 1000; ++i) {
    double u = util::now();
    ASSERT_GE(u, t);
    t = u;
  }
  EXPECT_EQ(util::toUtf8(L"\u00e4\u4e2d"), "\xC3\xA4\xE4\xB8\xAD");
  EXPECT_EQ(util::toWide("\xC3\xA4\xE4\xB8\xAD"), L"\u00e4\u4e2d");
  EXPECT_EQ(util::toWide(""), L"");
}

TEST(Files, ReadLinesAndReadIni) {
  std::wstring p = work() + L"read.ini";
  writeRaw(p, "\xEF\xBB\xBF# h\r\nk = v\r\n\r\nx=1");
  EXPECT_EQ(util::readLines(p), (std::vector<std::string>{"# h", "k = v", "", "x=1"}));
  util::Ini ini;
  ASSERT_TRUE(util::readIni(ini, p));
  EXPECT_EQ(ini.pairs, (std::vector<std::pair<std::string, std::string>>{{"k", "v"}, {"x", "1"}}));
  EXPECT_FALSE(util::readIni(ini, work() + L"missing.ini"));
  EXPECT_TRUE(ini.pairs.empty());
  EXPECT_FALSE(util::readIni(ini, util::dataFolder() + L"work"));  // a folder
  EXPECT_FALSE(util::fileExists(util::dataFolder() + L"work"));
  EXPECT_TRUE(util::readLines(work() + L"missing.ini").empty());
  writeRaw(p, "");
  EXPECT_TRUE(util::readIni(ini, p));
  EXPECT_TRUE(ini.pairs.empty());
}

// A file held open with no sharing (as a sync client holds it), let go after
// releaseMs (never when negative).
struct Held {
  HANDLE h = INVALID_HANDLE_VALUE;
  HANDLE thread = nullptr;
  int releaseMs = -1;
  explicit Held(const std::wstring& path, int ms = -1) : releaseMs(ms) {
    h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (ms >= 0)
      thread = CreateThread(
          nullptr, 0,
          [](LPVOID self) -> DWORD {
            Held* held = static_cast<Held*>(self);
            Sleep((DWORD)held->releaseMs);
            CloseHandle(held->h);
            return 0;
          },
          this, 0, nullptr);
  }
  ~Held() {
    if (thread) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    } else if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
    }
  }
};

int noticesWith(const std::string& part) {
  int n = 0;
  for (const ui::Notice& notice : ui::noticeList())
    if (notice.text.find(part) != std::string::npos) n += notice.count;
  return n;
}
int logsWith(const std::string& part) {
  int n = 0;
  for (const std::string& line : hookdouble::logLines()) n += line.find(part) != std::string::npos;
  return n;
}

TEST(Files, ReadTellsNoFileFromAFileItCouldNotRead) {
  util::forgetInMemoryPaths();
  const std::wstring missing = work() + L"none.ini", plain = work() + L"plain.ini";
  writeRaw(plain, "a=1\n");
  EXPECT_EQ(util::readFile(missing).state, util::ReadState::Missing);
  EXPECT_EQ(util::readFile(work() + L"no-folder\\x.ini").state, util::ReadState::Missing);
  const util::FileRead r = util::readFile(plain);
  EXPECT_EQ(r.state, util::ReadState::Read);
  EXPECT_EQ(r.text, "a=1\n");
  writeRaw(plain, "");
  EXPECT_EQ(util::readFile(plain).state, util::ReadState::Read);
  EXPECT_FALSE(util::inMemoryOnly(plain));
  EXPECT_FALSE(util::inMemoryOnly(missing));
}

TEST(Files, AFileThatCannotBeReadIsNeverWrittenOver) {
  util::forgetInMemoryPaths();
  ui::clearNotices();
  ui::warningNotifications = false;  // the default: the lost work is told all the same
  hookdouble::reset();
  util::setReadRetries(3, 10);
  const std::wstring p = work() + L"locked.ini";
  writeRaw(p, "kept=1\nother=2\n");
  {
    Held held(p);
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
    const util::FileRead r = util::readFile(p);
    EXPECT_EQ(r.state, util::ReadState::Unreadable);
    EXPECT_EQ(r.error, (DWORD)ERROR_SHARING_VIOLATION);
    // Later reads ask the file no more (no retries), and give the same error.
    const util::FileRead again = util::readFile(p);
    EXPECT_EQ(again.state, util::ReadState::Unreadable);
    EXPECT_EQ(again.error, (DWORD)ERROR_SHARING_VIOLATION);
    util::Ini ini;
    EXPECT_FALSE(util::readIni(ini, p));
    EXPECT_TRUE(util::readLines(p).empty());
    EXPECT_TRUE(util::inMemoryOnly(p));
    // Another spelling of the same path is the same file.
    std::wstring other = p;
    for (wchar_t& c : other) c = (wchar_t)towupper(c);
    EXPECT_TRUE(util::inMemoryOnly(other));
  }
  const std::string told = "Couldn't read locked.ini: changes won't be saved this session";
  EXPECT_EQ(noticesWith(told), 1) << "at the read";
  // Let go: the session still writes only into memory, and reads that back.
  EXPECT_FALSE(util::writeFileNow(p, "new=1\n"));
  EXPECT_EQ(noticesWith(told), 2) << "again at the first change kept in memory";
  EXPECT_EQ(readFile(p), "kept=1\nother=2\n");
  util::Ini ini;
  ASSERT_TRUE(util::readIni(ini, p));
  EXPECT_EQ(util::iniGet(ini, "new", ""), "1");
  util::writeFileAsync(p, "newer=1\n");
  EXPECT_FALSE(util::pendingText(p, nullptr));
  waitWriterIdle();
  EXPECT_EQ(readFile(p), "kept=1\nother=2\n");
  EXPECT_EQ(util::readLines(p), (std::vector<std::string>{"newer=1"}));
  EXPECT_EQ(logsWith("could not read " + util::toUtf8(p) + " (Windows error 32)"), 1);
  EXPECT_EQ(noticesWith(told), 2) << "only the first change tells it again";
  for (const ui::Notice& n : ui::noticeList()) {
    if (n.text == told) {
      EXPECT_TRUE(n.warning);
    }
  }
  util::setReadRetries(10, 100);
  util::forgetInMemoryPaths();
}

TEST(Files, ALockLetGoWithinTheRetriesIsRead) {
  util::forgetInMemoryPaths();
  ui::clearNotices();
  hookdouble::reset();
  const std::wstring p = work() + L"brief.ini";
  writeRaw(p, "kept=1\n");
  {
    Held held(p, 300);
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
    const util::FileRead r = util::readFile(p);
    EXPECT_EQ(r.state, util::ReadState::Read);
    EXPECT_EQ(r.text, "kept=1\n");
  }
  EXPECT_FALSE(util::inMemoryOnly(p));
  EXPECT_TRUE(util::writeFileNow(p, "kept=1\nnew=1\n"));
  EXPECT_EQ(readFile(p), "kept=1\nnew=1\n");
  EXPECT_EQ(noticesWith("Couldn't read"), 0);
}

namespace {
std::vector<std::string> g_calls;
BOOL WINAPI recordFlush(HANDLE h) {
  g_calls.push_back("flush");
  return FlushFileBuffers(h);
}
BOOL WINAPI failFlush(HANDLE) {
  g_calls.push_back("flush");
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}
BOOL WINAPI recordMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
  g_calls.push_back("move");
  return MoveFileExW(from, to, flags);
}
}  // namespace

TEST(Files, AtomicWriteFlushesBeforeItMoves) {
  const std::wstring p = work() + L"flushed.ini";
  const util::WriteCalls real = util::writeCalls();
  util::writeCalls().flush = recordFlush;
  util::writeCalls().move = recordMove;
  g_calls.clear();
  EXPECT_TRUE(util::writeFileNow(p, "a=1\n"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"flush", "move"}));
  EXPECT_EQ(readFile(p), "a=1\n");
  // A flush that fails is a failed write: the old file stays.
  util::writeCalls().flush = failFlush;
  g_calls.clear();
  EXPECT_FALSE(util::writeFileNow(p, "a=2\n"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"flush"}));
  EXPECT_EQ(readFile(p), "a=1\n");
  EXPECT_EQ(tmpCount(p), 0);
  util::writeCalls() = real;
}

TEST(Files, WriteNowGoesThroughTmpAndMove) {
  std::wstring p = work() + L"now.ini";
  util::Ini ini;
  util::iniSet(ini, "a", "1");
  ASSERT_TRUE(util::writeIni(ini, p, "# now.ini: key=value\n"));
  EXPECT_EQ(readFile(p), "# now.ini: key=value\na=1\n");
  EXPECT_EQ(tmpCount(p), 0);
  util::iniSet(ini, "a", "2");
  ASSERT_TRUE(util::writeIni(ini, p, nullptr));
  EXPECT_EQ(readFile(p), "a=2\n");

  // The old temporary name taken by a folder is no hindrance; a folder that
  // doesn't exist is.
  fs::create_directories(fs::path(p + L".tmp"));
  EXPECT_TRUE(util::writeFileNow(p, "x"));
  EXPECT_EQ(readFile(p), "x");
  fs::remove(fs::path(p + L".tmp"));
  EXPECT_FALSE(util::writeFileNow(work() + L"no-such-folder\\x.ini", "x"));
}

TEST(Writer, QueuedTextIsReadBackAndOnlyTheNewestLands) {
  std::wstring big = work() + L"a_big.ini", p = work() + L"b.ini";
  util::writeFileAsync(big, std::string(32 << 20, 'z'));
  waitForTmp(big, 5000);  // the writer is busy with the big file
  util::writeFileAsync(p, "k=first\n");
  util::writeFileAsync(p, "k=second\n");
  std::string pending;
  ASSERT_TRUE(util::pendingText(p, &pending));
  EXPECT_EQ(pending, "k=second\n");
  EXPECT_TRUE(util::fileExists(p));
  util::Ini ini;
  ASSERT_TRUE(util::readIni(ini, p));
  EXPECT_EQ(util::iniGet(ini, "k", ""), "second");
  waitWriterIdle();
  EXPECT_EQ(readFile(p), "k=second\n");
  EXPECT_EQ(readFile(big).size(), size_t(32) << 20);
  EXPECT_FALSE(util::pendingText(p, nullptr));
  EXPECT_EQ(tmpCount(p), 0);
  EXPECT_EQ(tmpCount(big), 0);
}

TEST(Writer, DirectWriteWaitsForTheWriterWriteOfThePath) {
  std::wstring p = work() + L"c.ini";
  std::string a(32 << 20, 'A'), b = "B-text\n";
  hookdouble::reset();
  util::writeFileAsync(p, a);
  bool midWrite = waitForTmp(p, 5000);
  ASSERT_TRUE(util::writeFileNow(p, b));
  EXPECT_EQ(readFile(p), b) << "mid-write: " << midWrite;
  waitWriterIdle();
  EXPECT_EQ(readFile(p), b);
  EXPECT_EQ(tmpCount(p), 0);
  // Neither write lost its temporary file to the other.
  EXPECT_TRUE(hookdouble::logLines().empty());
}

TEST(Writer, QueuedThenWrittenAtOnce) {
  std::wstring p = work() + L"d.ini";
  util::writeFileAsync(p, "first\n");
  ASSERT_TRUE(util::writeFileNow(p, "second\n"));
  EXPECT_FALSE(util::pendingText(p, nullptr));
  waitWriterIdle();
  EXPECT_EQ(readFile(p), "second\n");
}

TEST(Writer, HeldWritesAreSkipped) {
  std::wstring e = work() + L"held.ini", f = work() + L"short.ini", g = work() + L"queued.ini";
  util::holdWrites({e}, 120);
  util::Ini ini;
  util::iniSet(ini, "a", "1");
  EXPECT_TRUE(util::writeIni(ini, e, "# h\n"));
  util::writeIniAsync(ini, e, "# h\n");
  EXPECT_FALSE(util::pendingText(e, nullptr));
  waitWriterIdle();
  EXPECT_FALSE(exists(e));

  util::holdWrites({f}, 0.2);
  EXPECT_TRUE(util::writeFileNow(f, "x"));
  EXPECT_FALSE(exists(f));
  Sleep(300);
  EXPECT_TRUE(util::writeFileNow(f, "y"));
  EXPECT_EQ(readFile(f), "y");

  // Holding removes a queued text.
  util::writeFileAsync(work() + L"a_big2.ini", std::string(16 << 20, 'q'));
  util::writeFileAsync(g, "queued");
  util::holdWrites({g}, 120);
  EXPECT_FALSE(util::pendingText(g, nullptr));
  waitWriterIdle();
  EXPECT_FALSE(exists(g));
}

TEST(Writer, FailedMoveKeepsTheTargetAndLogs) {
  std::wstring p = work() + L"readonly.ini";
  writeRaw(p, "old");
  ASSERT_TRUE(SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY));
  // Held open without delete sharing as well: Wine lets a move replace a
  // read-only file.
  HANDLE held = CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(util::writeFileNow(p, "new"));
  EXPECT_EQ(readFile(p), "old");
  EXPECT_EQ(tmpCount(p), 0) << "no temporary file is left behind";
  hookdouble::reset();
  util::writeFileAsync(p, "newer");
  waitWriterIdle();
  EXPECT_EQ(readFile(p), "old");
  std::vector<std::string> log = hookdouble::logLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "[Lumicade] could not write " + util::toUtf8(p));
  EXPECT_TRUE(util::pendingText(p, nullptr)) << "kept as the file's text";
  CloseHandle(held);
  SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
  util::flushWrites();
  EXPECT_EQ(readFile(p), "newer");
}

// A refused queued text stays the file's text until a write of the path
// works; the writer does not keep trying it; the player is told once per
// file until then, whatever the warnings setting.
TEST(Writer, ARefusedQueuedTextIsKeptAndToldOnceUntilAWriteWorks) {
  ui::clearNotices();
  ui::warningNotifications = false;
  hookdouble::reset();
  const std::wstring p = work() + L"refused.ini", other = work() + L"other.ini";
  const std::string told = "Couldn't save refused.ini:";
  util::writeCalls().move = util::refusedMove;
  util::writeFileAsync(p, "a=1\n");
  waitWriterIdle();
  EXPECT_FALSE(exists(p));
  EXPECT_EQ(util::readLines(p), (std::vector<std::string>{"a=1"}));
  EXPECT_TRUE(util::fileExists(p));
  EXPECT_EQ(noticesWith(told), 1);
  EXPECT_EQ(logsWith("could not write " + util::toUtf8(p)), 1);
  // Still refused: the next texts (queued, then at once) take its place, untold.
  util::writeFileAsync(p, "a=1\nb=2\n");
  waitWriterIdle();
  EXPECT_FALSE(util::writeFileNow(p, "a=1\nb=2\nc=3\n"));
  EXPECT_EQ(util::readLines(p), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
  EXPECT_EQ(noticesWith(told), 1);
  // Another file refused is told of on its own.
  util::writeFileAsync(other, "x\n");
  waitWriterIdle();
  EXPECT_EQ(noticesWith("Couldn't save other.ini:"), 1);
  util::writeCalls() = util::WriteCalls{};
  util::flushWrites();
  EXPECT_EQ(readFile(p), "a=1\nb=2\nc=3\n");
  EXPECT_EQ(readFile(other), "x\n");
  EXPECT_FALSE(util::pendingText(p, nullptr));
  EXPECT_EQ(noticesWith("Couldn't save"), 2) << "nothing more once it works";
  // Once a write worked, a new refusal is told again.
  util::writeCalls().move = util::refusedMove;
  util::writeFileAsync(p, "d=4\n");
  waitWriterIdle();
  EXPECT_EQ(noticesWith(told), 2);
  util::writeCalls() = util::WriteCalls{};
  EXPECT_TRUE(util::writeFileNow(p, "e=5\n"));
  EXPECT_FALSE(util::pendingText(p, nullptr));
  util::writeFileAsync(p, "f=6\n");
  waitWriterIdle();
  EXPECT_EQ(readFile(p), "f=6\n");
  EXPECT_EQ(noticesWith("Couldn't save"), 3);
  for (const ui::Notice& n : ui::noticeList()) EXPECT_TRUE(n.warning) << n.text;
  ui::warningNotifications = true;
}

namespace {
// The move seam of the race rows: its first call (the writer's try) waits,
// holding the write lock, until the row lets it go; the first `refused`
// calls are refused, the later ones move.
struct Gate {
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  volatile LONG calls = 0;
  LONG refused = 0;
  ~Gate() {
    CloseHandle(entered);
    CloseHandle(release);
  }
};
Gate* g_gate = nullptr;
BOOL WINAPI gatedMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
  const LONG n = InterlockedIncrement(&g_gate->calls);
  if (n == 1) {
    SetEvent(g_gate->entered);
    WaitForSingleObject(g_gate->release, 20000);
  }
  return n <= g_gate->refused ? util::refusedMove(from, to, flags) : MoveFileExW(from, to, flags);
}

enum class Newer { Queued, Now, Saved };
struct Race {
  const char* what;
  bool behindOther;  // the queued text waits behind another file's write, not in the writer's hands
  Newer newer;       // how the newer text comes while the writer's try is under way
  LONG refused;      // moves refused, the writer's try first
  const char* onDisk;
  const char* kept;  // the path's text still queued after (null: none)
  int told;          // "Couldn't save race.ini:" notices
  bool returned;     // the at-once call's result
};
}  // namespace

// A newer text comes while the writer's try of the queued one is under way
// (or while the queued one waits behind another file): a refused try of a
// text already replaced is not told, and a newer text written at once and
// refused is kept whatever the replaced one's state was.
TEST(Writer, ATextReplacedWhileItsWriteFailsIsNeitherToldNorLost) {
  const char* const kOld = "v=0\n";
  const char* const kFirst = "v=1\n";
  const char* const kSecond = "v=1\nw=2\n";
  const Race races[] = {
      {"queued anew, the writer's try refused", false, Newer::Queued, 1, kSecond, nullptr, 0, true},
      {"queued anew, both refused", false, Newer::Queued, 2, kOld, kSecond, 1, true},
      {"written at once, the writer's try refused", false, Newer::Now, 1, kSecond, nullptr, 0, true},
      {"saved at once, the writer's try refused", false, Newer::Saved, 1, kSecond, nullptr, 0, true},
      {"written at once, both refused", false, Newer::Now, 2, kOld, kSecond, 0, false},
      {"saved at once, both refused", false, Newer::Saved, 2, kOld, kSecond, 1, false},
      {"behind another file, written at once, it lands", true, Newer::Now, 1, kSecond, nullptr, 0, true},
      {"behind another file, written at once, refused", true, Newer::Now, 2, kOld, kSecond, 0, false},
  };
  const std::wstring p = work() + L"race.ini", other = work() + L"race_other.ini";
  for (const Race& r : races) {
    SCOPED_TRACE(r.what);
    waitWriterIdle();
    util::writeCalls() = util::WriteCalls{};
    util::flushWrites();
    ASSERT_TRUE(util::writeFileNow(p, kOld));  // and no earlier refusal of it told
    DeleteFileW(other.c_str());
    ui::clearNotices();
    ui::warningNotifications = false;
    Gate gate;
    gate.refused = r.refused;
    g_gate = &gate;
    util::writeCalls().move = gatedMove;
    if (r.behindOther) {
      util::writeFileAsync(other, "x=1\n");
      ASSERT_EQ(WaitForSingleObject(gate.entered, 5000), WAIT_OBJECT_0);
      util::writeFileAsync(p, kFirst);
    } else {
      util::writeFileAsync(p, kFirst);
      ASSERT_EQ(WaitForSingleObject(gate.entered, 5000), WAIT_OBJECT_0);
    }
    struct AtOnce {
      const std::wstring* path;
      const char* text;
      bool keep;
      bool ok;
    } atOnce{&p, kSecond, r.newer == Newer::Saved, false};
    HANDLE t = nullptr;
    if (r.newer == Newer::Queued) {
      util::writeFileAsync(p, kSecond);
    } else {
      t = CreateThread(
          nullptr, 0,
          [](LPVOID v) -> DWORD {
            auto* a = static_cast<AtOnce*>(v);
            a->ok = a->keep ? util::saveFileNow(*a->path, a->text) : util::writeFileNow(*a->path, a->text);
            return 0;
          },
          &atOnce, 0, nullptr);
      ASSERT_NE(t, nullptr);
      // The at-once write has taken the queued text off and waits for the write lock.
      for (int i = 0; i < 5000 && util::pendingText(p, nullptr); ++i) Sleep(1);
      EXPECT_FALSE(util::pendingText(p, nullptr));
      Sleep(20);
    }
    SetEvent(gate.release);
    if (t) {
      EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
      CloseHandle(t);
      EXPECT_EQ(atOnce.ok, r.returned);
    }
    waitWriterIdle();
    EXPECT_EQ(readFile(p), r.onDisk);
    std::string kept;
    const bool queued = util::pendingText(p, &kept);
    EXPECT_EQ(queued, r.kept != nullptr) << kept;
    if (r.kept) {
      EXPECT_EQ(kept, r.kept);
      EXPECT_EQ(util::readLines(p), util::splitLines(r.kept)) << "the kept text is the file's text";
    }
    EXPECT_EQ(noticesWith("Couldn't save race.ini:"), r.told);
    // Once the disk works the kept text lands with the next flush.
    util::writeCalls() = util::WriteCalls{};
    util::flushWrites();
    EXPECT_EQ(readFile(p), r.kept ? r.kept : r.onDisk);
    g_gate = nullptr;
  }
  ui::warningNotifications = true;
}

// A refused text left at process end holds nothing up: the child queues one
// and returns from main.
namespace {
// Runs a child's command line for up to 30 s (ended at once after that):
// WAIT_OBJECT_0 when it ended by itself, WAIT_FAILED when it never started;
// its exit code goes to *code.
DWORD runChild(std::wstring line, DWORD* code) {
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    fprintf(stderr, "a copy of this program did not start: error %lu\n", GetLastError());
    return WAIT_FAILED;
  }
  const DWORD waited = WaitForSingleObject(pi.hProcess, 30000);
  GetExitCodeProcess(pi.hProcess, code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 9);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return waited;
}
}  // namespace

TEST(Writer, ARefusedTextDoesNotHoldTheExit) {
  const std::wstring p = work() + L"at_exit.ini";
  DWORD code = 99;
  const DWORD waited =
      runChild(L"\"" + exeDir() + L"child\\menu_core_child.exe\" refusedexit \"" + p + L"\"", &code);
  EXPECT_EQ(waited, (DWORD)WAIT_OBJECT_0) << "the exit waited on the refused text";
  EXPECT_EQ(code, 0u) << "1: the text was not kept; 3: the writer kept trying it";
  EXPECT_FALSE(exists(p));
}

namespace {
// One copy of the menu in this process: the probe library loaded, and at its
// reload the undo chain's last row, then freed until it is gone.
struct Copy {
  HMODULE m = nullptr;
  void (*queue)(const wchar_t*, const char*, size_t) = nullptr;
  void (*refuse)(int) = nullptr;
  int (*idle)() = nullptr;
  int (*read)(const wchar_t*, char*, int) = nullptr;
  void (*reloadRow)() = nullptr;
  void (*tell)() = nullptr;
  int (*notices)(const char*) = nullptr;
  void* proc(const char* name) { return reinterpret_cast<void*>(GetProcAddress(m, name)); }
  bool load() {
    m = LoadLibraryW((exeDir() + L"menu_core_probe.dll").c_str());
    if (!m) return false;
    queue = reinterpret_cast<decltype(queue)>(proc("probeQueue"));
    refuse = reinterpret_cast<decltype(refuse)>(proc("probeRefuse"));
    idle = reinterpret_cast<decltype(idle)>(proc("probeIdle"));
    read = reinterpret_cast<decltype(read)>(proc("probeRead"));
    reloadRow = reinterpret_cast<decltype(reloadRow)>(proc("probeReload"));
    tell = reinterpret_cast<decltype(tell)>(proc("probeTell"));
    notices = reinterpret_cast<decltype(notices)>(proc("probeNotices"));
    return queue && refuse && idle && read && reloadRow && tell && notices;
  }
  void save(const std::wstring& path, const std::string& text) {
    queue(path.c_str(), text.data(), text.size());
    for (int i = 0; i < 20000 && !idle(); ++i) Sleep(1);
  }
  std::string text(const std::wstring& path) {
    char buf[256];
    const int n = read(path.c_str(), buf, sizeof buf);
    return n < 0 ? "<not read>" : std::string(buf, (size_t)n);
  }
  bool reload() {
    reloadRow();
    FreeLibrary(m);
    for (int i = 0; i < 5000; ++i) {
      if (!GetModuleHandleW(L"menu_core_probe.dll")) return true;
      Sleep(1);
    }
    return false;
  }
};
}  // namespace

// A text the disk refused goes with a reload to the next copy in the process:
// it starts from it, tells the player again (once), keeps its own next change
// in its place, hands it on at a second reload, and the copy after writes it
// once the disk takes it; the copy after that reads the file, told nothing.
TEST(Writer, ARefusedTextGoesToTheNextCopyThroughReloads) {
  const std::wstring p = work() + L"kept.ini", fresh = work() + L"kept_new.ini";
  writeRaw(p, "old=1\n");
  DeleteFileW(fresh.c_str());
  // This program's own copy of the writer takes over no text of the probe's.
  util::fileExists(p);
  const char* const told = "Couldn't save kept.ini: the change is written with the next save, and is lost if the game "
                           "closes before one works (Torvalen.log)";
  Copy a;
  ASSERT_TRUE(a.load());
  a.refuse(1);
  a.save(p, "old=1\nnew=1\n");
  a.save(fresh, "made=1\n");
  EXPECT_EQ(a.notices(told), 1);
  ASSERT_TRUE(a.reload());
  EXPECT_EQ(readFile(p), "old=1\n");
  EXPECT_FALSE(exists(fresh));

  Copy b;  // the disk still refuses
  ASSERT_TRUE(b.load());
  EXPECT_EQ(b.text(p), "old=1\nnew=1\n") << "the next copy starts from the kept text";
  EXPECT_EQ(b.text(fresh), "made=1\n") << "a file not on disk yet";
  b.tell();
  b.tell();
  EXPECT_EQ(b.notices(told), 1) << "told again, once";
  EXPECT_EQ(b.notices("Couldn't save kept_new.ini:"), 1);
  b.refuse(1);
  b.save(p, b.text(p) + "more=1\n");
  EXPECT_EQ(b.notices("Couldn't save"), 2) << "its own refusal of a file told of is not told again";
  ASSERT_TRUE(b.reload());
  EXPECT_EQ(readFile(p), "old=1\n");

  Copy c;  // the disk takes it again
  ASSERT_TRUE(c.load());
  EXPECT_EQ(c.text(p), "old=1\nnew=1\nmore=1\n");
  c.tell();
  EXPECT_EQ(c.notices(told), 1);
  c.save(p, c.text(p) + "last=1\n");
  EXPECT_EQ(readFile(p), "old=1\nnew=1\nmore=1\nlast=1\n") << "written with the next save";
  EXPECT_EQ(readFile(fresh), "<missing>") << "written only with its own next write or flush";
  ASSERT_TRUE(c.reload());
  EXPECT_EQ(readFile(fresh), "made=1\n") << "the reload's flush";

  Copy d;  // after a copy that wrote everything
  ASSERT_TRUE(d.load());
  writeRaw(p, "edited=1\n");
  EXPECT_EQ(d.text(p), "edited=1\n") << "read from the disk";
  d.tell();
  EXPECT_EQ(d.notices("Couldn't save"), 0);
  ASSERT_TRUE(d.reload());
}

// At a clean process end every text still kept is tried once more, and
// nothing waits on a lock a thread the exit killed may hold: a child keeps a
// refused text in the probe (a copy of the menu) and returns from main.
TEST(Writer, AtAProcessEndAKeptTextIsTriedOnceMore) {
  struct AtExit {
    const char* how;
    const char* kept;   // the path after the exit
    const char* other;  // the other file (the stuck write's) after the exit
  };
  const AtExit rows[] = {
      {"works", "kept=1\n", "<missing>"},
      {"refused", "<missing>", "<missing>"},
      {"stuck", "kept=1\n", "stuck=1\n"},  // the write lock held by the killed writer
      {"queuelock", "<missing>", "<missing>"},  // the queue lock held by a killed thread: nothing is tried
  };
  for (const AtExit& r : rows) {
    SCOPED_TRACE(r.how);
    const std::wstring p = work() + L"exit_" + util::toWide(r.how) + L".ini", other = p + L"_other";
    DeleteFileW(p.c_str());
    DeleteFileW(other.c_str());
    DWORD code = 99;
    const DWORD waited = runChild(L"\"" + exeDir() + L"child\\menu_core_child.exe\" keptexit \"" + exeDir() +
                                      L"menu_core_probe.dll\" \"" + p + L"\" " + util::toWide(r.how),
                                  &code);
    EXPECT_EQ(waited, (DWORD)WAIT_OBJECT_0) << "the exit waited";
    EXPECT_EQ(code, 0u) << "1: not kept; 3: the writer kept trying; 4: no probe; 5: the lock not held";
    EXPECT_EQ(readFile(p), r.kept);
    EXPECT_EQ(readFile(other), r.other);
    EXPECT_EQ(tmpCount(p), 0);
  }
}

// A text handed on at a reload that the next copy never took (it read and
// wrote nothing) is tried at a clean process end by that copy.
TEST(Writer, AtAProcessEndATextHandedOnThatNoCopyTookIsTried) {
  const std::wstring p = work() + L"exit_handed.ini";
  DeleteFileW(p.c_str());
  DWORD code = 99;
  const DWORD waited = runChild(L"\"" + exeDir() + L"child\\menu_core_child.exe\" handedexit \"" + exeDir() +
                                    L"menu_core_probe.dll\" \"" + p + L"\"",
                                &code);
  EXPECT_EQ(waited, (DWORD)WAIT_OBJECT_0) << "the exit waited";
  EXPECT_EQ(code, 0u) << "1: not kept; 3: the writer kept trying; 4: no probe; 6: the probe stayed loaded";
  EXPECT_EQ(readFile(p), "kept=1\n");
  EXPECT_EQ(tmpCount(p), 0);
}

// The block of texts handed on is read only in the copy's own layout: one of
// the first layout (it had no version) or of a later version is not taken,
// and the file is read from the disk.
TEST(Writer, ACopyTakesOnlyTextsHandedOnInItsOwnLayout) {
  const std::wstring p = work() + L"layout.ini";
  const std::string text = "handed=1\n";
  struct Row {
    const char* what;
    bool versioned;
    uint32_t version;
    const char* seen;
  } rows[] = {
      {"this layout", true, 2, "handed=1\n"},
      {"the first layout, without a version", false, 0, "disk=1\n"},
      {"a later version", true, 3, "disk=1\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    writeRaw(p, "disk=1\n");
    std::string b;
    const auto put = [&b](const void* v, size_t n) { b.append(static_cast<const char*>(v), n); };
    const uint32_t magic = 0x5450454B, pid = GetCurrentProcessId(), zero = 0;
    const uint64_t count = 1, units = p.size(), bytesOfText = text.size();
    const uint64_t bytes = (r.versioned ? 32 : 24) + 16 + units * 2 + bytesOfText;
    put(&magic, 4);
    if (r.versioned) put(&r.version, 4);
    put(&pid, 4);
    if (r.versioned) put(&zero, 4);
    put(&bytes, 8);
    put(&count, 8);
    put(&units, 8);
    put(&bytesOfText, 8);
    put(p.data(), units * 2);
    put(text.data(), text.size());
    ASSERT_EQ(b.size(), bytes);
    void* block = VirtualAlloc(nullptr, b.size(), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    ASSERT_NE(block, nullptr);
    memcpy(block, b.data(), b.size());
    wchar_t value[40];
    swprintf(value, 40, L"%llx", (unsigned long long)(uintptr_t)block);
    const std::wstring name = L"LUMICADE_KEPT_TEXTS_" + std::to_wstring(pid);
    ASSERT_TRUE(SetEnvironmentVariableW(name.c_str(), value));
    Copy c;
    ASSERT_TRUE(c.load());
    EXPECT_EQ(c.text(p), r.seen);
    ASSERT_TRUE(c.reload());
    EXPECT_EQ(readFile(p), r.seen) << "the reload's flush writes a text taken";
    EXPECT_EQ(GetEnvironmentVariableW(name.c_str(), value, 40), 0u) << "looked at once";
  }
}

TEST(Writer, QueuedWriteLandsAfterThePluginIsFreed) {
  std::wstring dll = exeDir() + L"menu_core_probe.dll";
  std::wstring p = work() + L"unload.ini";
  std::string text(8 << 20, 'u');
  text += "\nend\n";
  HMODULE mod = LoadLibraryW(dll.c_str());
  ASSERT_NE(mod, nullptr);
  auto queue = reinterpret_cast<void (*)(const wchar_t*, const char*, size_t)>(
      reinterpret_cast<void*>(GetProcAddress(mod, "probeQueue")));
  ASSERT_NE(queue, nullptr);
  queue(p.c_str(), text.data(), text.size());
  FreeLibrary(mod);
  std::string got;
  for (int i = 0; i < 10000; ++i) {
    got = readFile(p);
    if (got == text) break;
    Sleep(1);
  }
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
  // The writer's reference was the last one: the library goes away.
  bool gone = false;
  for (int i = 0; i < 5000 && !gone; ++i) {
    gone = GetModuleHandleW(L"menu_core_probe.dll") == nullptr;
    if (!gone) Sleep(1);
  }
  EXPECT_TRUE(gone);
}

TEST(Writer, FlushWritesEverythingQueuedBeforeItReturns) {
  std::wstring big = work() + L"f_big.ini", p = work() + L"f.ini";
  std::string text(16 << 20, 'f');
  util::writeFileAsync(big, text);
  util::writeFileAsync(p, "k=flushed\n");
  util::flushWrites();
  EXPECT_FALSE(util::pendingText(big, nullptr));
  EXPECT_FALSE(util::pendingText(p, nullptr));
  EXPECT_EQ(readFile(p), "k=flushed\n");
  EXPECT_TRUE(readFile(big) == text);
  util::flushWrites();  // nothing queued: returns at once
  waitWriterIdle();
}

TEST(Writer, TwoCopiesWritingOnePathNeverShareATemporaryFile) {
  // The probe library is a second copy of the writer, with its own locks, as
  // an old and a new copy of the menu are across a reload.
  std::wstring dll = exeDir() + L"menu_core_probe.dll";
  HMODULE mod = LoadLibraryW(dll.c_str());
  ASSERT_NE(mod, nullptr);
  auto writeNow = reinterpret_cast<int (*)(const wchar_t*, const char*, size_t)>(
      reinterpret_cast<void*>(GetProcAddress(mod, "probeWriteNow")));
  ASSERT_NE(writeNow, nullptr);
  std::wstring p = work() + L"shared.ini";
  std::string a(8 << 20, 'A'), b(8 << 20, 'B');
  struct Other {
    decltype(writeNow) fn;
    const std::wstring* path;
    const std::string* text;
    int ok;
  } other{writeNow, &p, &a, 0};
  for (int round = 0; round < 4; ++round) {
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID v) -> DWORD {
          auto* o = static_cast<Other*>(v);
          for (int i = 0; i < 3; ++i) o->ok += o->fn(o->path->c_str(), o->text->data(), o->text->size());
          return 0;
        },
        &other, 0, nullptr);
    ASSERT_NE(t, nullptr);
    int ok = 0;
    for (int i = 0; i < 3; ++i) ok += util::writeFileNow(p, b);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_EQ(ok, 3) << round;
    EXPECT_EQ(other.ok, 3 * (round + 1)) << round;
    std::string got = readFile(p);
    EXPECT_TRUE(got == a || got == b) << "round " << round << ": " << got.size() << " bytes";
    EXPECT_EQ(tmpCount(p), 0);
  }
  FreeLibrary(mod);
}

TEST(Writer, KilledWriterNeverTearsTheFile) {
  std::wstring p = work() + L"settings.ini";
  std::string a(1 << 20, 'A'), b(1 << 20, 'B');
  a += "\nEND-A\n";
  b += "\nEND-B\n";
  ASSERT_TRUE(util::writeFileNow(p, a));
  std::wstring cmd = L"\"" + exeDir() + L"child\\menu_core_child.exe\" writeloop \"" + p + L"\"";
  std::mt19937 rng(7);
  for (int round = 0; round < 8; ++round) {
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    std::wstring line = cmd;
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    Sleep(100 + rng() % 300);
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string got = readFile(p);
    ASSERT_TRUE(got == a || got == b) << "round " << round << ": " << got.size() << " bytes";
  }
}

namespace {
std::wstring locales() { return util::dataFolder() + L"locales\\"; }

std::string line(const std::string& english, const std::string& text) {
  return i18n::textKey(english) + "=" + text + "\n";
}
}  // namespace

TEST(Locales, LoadChecksFormatsAndLogs) {
  fs::create_directories(fs::path(locales()));
  const char* forms[] = {"%s", "% d", "%*d", "%S", "%ls", "%p", "%n"};
  std::string ref = "# en-US\n", fr = "# fr-FR\n";
  ref += line("Hello", "Hello") + line("Saved %d items", "Saved %d items");
  fr += line("Hello", " Bonjour ") + line("Saved %d items", "%d enregistrés");
  for (int i = 0; i < 7; ++i) {
    std::string english = "Form " + std::to_string(i) + " %d";
    ref += line(english, english);
    fr += line(english, std::string("Forme ") + forms[i]);
  }
  writeRaw(locales() + L"en-US.ini", ref);
  writeRaw(locales() + L"fr-FR.ini", fr);
  hookdouble::reset();
  ASSERT_TRUE(i18n::loadLanguage("fr-FR"));
  EXPECT_EQ(i18n::language(), "fr-FR");
  EXPECT_EQ(i18n::tr("Hello"), " Bonjour ");
  EXPECT_EQ(i18n::tr("Saved %d items"), "%d enregistrés");
  for (int i = 0; i < 7; ++i) {
    std::string english = "Form " + std::to_string(i) + " %d";
    EXPECT_EQ(i18n::tr(english), english);
  }
  std::vector<std::string> log = hookdouble::logLines();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0].rfind("[Lumicade] i18n: fr-FR text.", 0), 0u) << log[0];
  EXPECT_NE(log[0].find(": its format doesn't match the English; English is shown"), std::string::npos);
  EXPECT_EQ(log[5], "[Lumicade] i18n: fr-FR loaded, 2 entries (7 dropped for a format mismatch)");

  // Without the reference every translation with a conversion is refused.
  fs::remove(fs::path(locales() + L"en-US.ini"));
  ASSERT_TRUE(i18n::loadLanguage("fr-FR"));
  EXPECT_EQ(i18n::tr("Saved %d items"), "Saved %d items");
  EXPECT_EQ(i18n::tr("Hello"), " Bonjour ");
  i18n::loadLanguage("en-US");
}

TEST(Locales, CodeIsCheckedBeforeItBecomesAPath) {
  writeRaw(util::dataFolder() + L"evil.ini", line("Hello", "Pwned"));
  writeRaw(locales() + L"fr-fr.ini", line("Hello", "Lower"));
  hookdouble::reset();
  for (const char* code : {"..\\evil", "../evil", "fr-fr", "FR-FR", "xx"}) {
    EXPECT_FALSE(i18n::loadLanguage(code)) << code;
    EXPECT_EQ(i18n::language(), "en-US");
    EXPECT_EQ(i18n::tr("Hello"), "Hello") << code;
  }
  EXPECT_TRUE(hookdouble::logLines().empty());
  EXPECT_TRUE(i18n::loadLanguage(""));
  EXPECT_EQ(i18n::language(), "en-US");
  // A listed language without a file: English everywhere.
  EXPECT_TRUE(i18n::loadLanguage("pl-PL"));
  EXPECT_EQ(hookdouble::logLines().back(), "[Lumicade] i18n: pl-PL loaded, 0 entries (0 dropped for a format mismatch)");
  i18n::loadLanguage("en-US");
}

TEST(Locales, UpperCaseByLanguage) {
  i18n::setTable("de-DE", {});
  EXPECT_EQ(i18n::trUpper("\xC3\xA4pfel"), "\xC3\x84PFEL");  // äpfel -> ÄPFEL
  i18n::setTable("zh-CN", {});
  EXPECT_EQ(i18n::trUpper("abc \xC3\xA4"), "ABC \xC3\xA4");
  i18n::setTable("en-US", {});
  EXPECT_EQ(i18n::trUpper("abc \xC3\xA4"), "ABC \xC3\xA4");
  EXPECT_EQ(i18n::trUpper(""), "");
  i18n::setTable("tr-TR", {});
  std::string turkish = i18n::trUpper("i");
  i18n::setTable("en-US", {});
  EXPECT_EQ(turkish, "\xC4\xB0");  // dotted capital I
}
