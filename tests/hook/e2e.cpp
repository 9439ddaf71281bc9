/*
 * Lays out a game folder in the temp directory, starts a program in it and reads back the logs and
 * the state dump it leaves. makeGame and installMenu fill the folder; run blocks until the process
 * exits, a given log line shows up or the time is over. A running game is steered from a second
 * thread, which polls the hook log and then sets an event named after the process id or writes a
 * console file; runDriver puts such a thread and run together. The folders made are remembered,
 * and removed at the program's end when its tests passed.
 */
#include "e2e.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <windows.h>
#include <tlhelp32.h>

#include "../gamedir/testfiles.h"

namespace e2e {
void writeText(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) {
    ADD_FAILURE() << "can't write " << std::string(path.begin(), path.end());
    return;
  }
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// Puts Z: in front and turns the slashes round: /tmp/a becomes Z:\tmp\a. Each char becomes one
// wide character, so the path has to be plain ASCII.
std::wstring winPath(const char* unixPath) {
  std::wstring p = L"Z:";
  for (const char* c = unixPath; *c; ++c) p += *c == '/' ? L'\\' : (wchar_t)*c;
  return p;
}

void installMenu(const Game& g, const std::wstring& asi, const std::wstring& dataFrom,
                 std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* n : names) copyFile(asi, g.mods() + L"\\" + n + L".asi");
  const std::wstring data = g.mods() + L"\\Lumicade";
  CreateDirectoryW(data.c_str(), nullptr);
  // Goes before the copying, so that settings left in the folder by an earlier run don't carry
  // over.
  DeleteFileW((data + L"\\settings.ini").c_str());
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dataFrom + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    // The pattern also finds subfolders, with . and .. among them; only plain files are copied,
    // one level deep.
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      copyFile(dataFrom + L"\\" + fd.cFileName, data + L"\\" + fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

namespace {
std::wstring narrow2wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
}  // namespace

std::wstring testgameFile(const char* name) { return winPath(TG_DIR) + L"\\" + narrow2wide(name); }
std::wstring pluginFile(const char* name) { return winPath(PLUGIN_DIR) + L"\\" + narrow2wide(name) + L".asi"; }
std::wstring hookFile(bool seam) { return winPath(seam ? SEAM_DLL : HOOK_DLL); }

void copyFile(const std::wstring& from, const std::wstring& to) {
  // FALSE lets the copy replace a file that is already there, as in a folder used again. A failed
  // copy marks the test as failed but doesn't stop it.
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
    const DWORD error = GetLastError();
    fwprintf(stderr, L"e2e: cannot copy %ls to %ls (%lu)\n", from.c_str(), to.c_str(), error);
    ADD_FAILURE() << "e2e: a game folder's file could not be copied (error " << error << ")";
  }
}

namespace {
// Game folders hold copies of the menu and the hook (over 100 MB each); a
// program whose tests all pass removes the ones it made, a failing one keeps
// them for a look.
std::vector<std::wstring>& madeFolders() {
  // Made on the first call, so it doesn't depend on the order in which globals are set up.
  static std::vector<std::wstring> folders;
  return folders;
}

class FolderCleaner : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    if (!unit.Passed()) return;
    for (const std::wstring& dir : madeFolders()) testfiles::removeTree(dir);
  }
};

// The comma expression is there for its side effect: the listener is appended while globals are
// set up, before any test runs. Googletest owns the listener from then on and deletes it.
const bool kCleanerAdded = (::testing::UnitTest::GetInstance()->listeners().Append(new FolderCleaner), true);
}  // namespace

Game makeGame(const std::string& name, const std::vector<std::string>& plugins, bool seam, bool loader) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id keeps test programs running side by side apart. Within one program the same
  // name gives the same folder again, in which case CreateDirectoryW merely fails and the old
  // files are deleted or copied over below.
  Game g{std::wstring(temp) + L"tvgame-" + narrow2wide(name) + L"-" + std::to_wstring(GetCurrentProcessId())};
  CreateDirectoryW(g.dir.c_str(), nullptr);
  madeFolders().push_back(g.dir);
  CreateDirectoryW(g.mods().c_str(), nullptr);
  // Leftovers of an earlier run.
  for (const wchar_t* f : {L"\\Torvalen.log", L"\\Torvalen.asi.log", L"\\Torvalen.ini", L"\\TorvalenLoader.log"})
    DeleteFileW((g.mods() + f).c_str());
  DeleteFileW((g.dir + L"\\testgame-state.txt").c_str());
  for (const char* f : {"testgame.exe", "testgame-unknown.exe", "testgame-pdb.exe", "larp.exe", "larp-stub.exe",
                        "larp-image-game.exe", "BEClient_x64.dll", "SDL3.dll", "tgpads.dll", "GameInput.dll",
                        "larp-input.dll", "xinput_larp.dll", "tghid.dll"})
    copyFile(testgameFile(f), g.dir + L"\\" + narrow2wide(f));
  copyFile(hookFile(seam), g.mods() + L"\\Torvalen.dll");
  // Removed even when no loader is wanted: one left by an earlier run would otherwise still be
  // beside the game.
  DeleteFileW((g.dir + L"\\xinput1_4.dll").c_str());
#ifdef LOADER_DLL
  if (loader) copyFile(winPath(LOADER_DLL), g.dir + L"\\xinput1_4.dll");
#else
  if (loader) fwprintf(stderr, L"e2e: built without LOADER_DLL, no loader in %ls\n", g.dir.c_str());
#endif
  for (const std::string& p : plugins) copyFile(pluginFile(p.c_str()), g.mods() + L"\\" + narrow2wide(p) + L".asi");
  return g;
}

namespace {
// A run that hangs: its threads' stacks, from Wine's debugger, before it is
// killed. Nothing on Windows. The debugger runs from a shell, as the test
// runner switches it off for Windows programs (the tests make faults).
void printStacks(DWORD pid, const std::wstring& exe) {
  const std::string out = "/tmp/e2e-stacks-" + std::to_string(pid);
  std::wstring cmd = L"Z:\\bin\\sh -c \"WINEDLLOVERRIDES= /usr/lib/wine/wine64 winedbg --command 'bt all' " +
                     std::to_wstring(pid) + L" >" + narrow2wide(out) + L".txt 2>&1; touch " + narrow2wide(out) +
                     L".done\"";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
  // constant. Where there is no such shell the start fails and no stacks are printed.
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  const std::wstring text = winPath((out + ".txt").c_str()), done = winPath((out + ".done").c_str());
  // The shell makes the .done file only after the debugger has ended, so the text is complete once
  // it exists. The wait is at most 600 times 100 ms, a minute.
  for (int i = 0; i < 600 && GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  // The debugger walks every process: keep the sections of this one.
  char mine[32];
  // The debugger's headings give the process id in hex with at least four digits: 300 is looked
  // for as " in process 012c ".
  snprintf(mine, sizeof mine, " in process %04lx ", (unsigned long)pid);
  bool keep = false;
  fwprintf(stderr, L"e2e: %ls timed out; its threads:\n", exe.c_str());
  for (const std::string& l : lines(text, false)) {
    // A heading switches the printing on or off for the lines that follow it, up to the next
    // heading.
    if (l.rfind("Backtracing for thread ", 0) == 0) keep = l.find(mine) != std::string::npos;
    if (keep) fprintf(stderr, "%s\n", l.c_str());
  }
  DeleteFileW(text.c_str());
  DeleteFileW(done.c_str());
}
}  // namespace

Run run(const Game& g, const std::wstring& exe, const std::wstring& args, DWORD timeoutMs, const std::wstring& env,
        const char* stopAt, const std::wstring& log) {
  std::wstring cmd = L"\"" + g.dir + L"\\" + exe + L"\" " + args;
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  std::vector<wchar_t> envBlock;
  if (!env.empty()) {
    // The parent's environment with the given NAME=value lines (separated by '\n') in front.
    size_t start = 0;
    // Each line becomes a string with its own zero: A=1\nB=2 turns into A=1, 0, B=2, 0. An empty
    // line between two others would put two zeros in a row, which ends an environment block, so
    // env must not have one.
    while (start < env.size()) {
      size_t end = env.find(L'\n', start);
      if (end == std::wstring::npos) end = env.size();
      envBlock.insert(envBlock.end(), env.begin() + start, env.begin() + end);
      envBlock.push_back(0);
      start = end + 1;
    }
    wchar_t* parent = GetEnvironmentStringsW();
    // The parent's block is a row of zero-ended strings closed by an empty one; each is copied
    // with its zero, and the closing zero is added after the loop.
    for (wchar_t* p = parent; *p; p += wcslen(p) + 1) envBlock.insert(envBlock.end(), p, p + wcslen(p) + 1);
    FreeEnvironmentStringsW(parent);
    envBlock.push_back(0);
  }
  Run r;
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, env.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                      env.empty() ? nullptr : envBlock.data(), g.dir.c_str(), &si, &pi)) {
    fwprintf(stderr, L"e2e: %ls did not start: error %lu\n", exe.c_str(), GetLastError());
    // A process that never started is told by this exit code; timedOut stays false.
    r.exitCode = 0xDEAD;
    return r;
  }
  // Adds up the 50 ms waits only. Reading the log and the waits inside the branches aren't
  // counted, so the real limit is somewhat later than timeoutMs.
  DWORD waited = 0;
  for (;;) {
    if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
    waited += 50;
    // The log is read afresh on each round. This comes before the time check, so a line that
    // arrives in the last round still counts as a normal stop, with exit code 0 and timedOut
    // false.
    if (stopAt && find(lines(log.empty() ? g.mods() + L"\\Torvalen.log" : log), stopAt) >= 0) {
      Sleep(200);
      TerminateProcess(pi.hProcess, 0);
      // TerminateProcess returns before the process is gone. Without this wait GetExitCodeProcess
      // below could still report it as running.
      WaitForSingleObject(pi.hProcess, 5000);
      break;
    }
    if (waited >= timeoutMs) {
      r.timedOut = true;
      printStacks(pi.dwProcessId, exe);
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, 5000);
      break;
    }
  }
  GetExitCodeProcess(pi.hProcess, &r.exitCode);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return r;
}

std::vector<std::string> lines(const std::wstring& path, bool stamped) {
  std::vector<std::string> out;
  // The game may hold the file open while it is polled, so all kinds of sharing are allowed. A
  // file that isn't there yet gives no lines, which find answers with -1.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  std::string text;
  char buf[8192];
  DWORD n;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) text.append(buf, n);
  CloseHandle(h);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Text after the last line end counts as a line too, so a poll may see a line that is only
    // half written.
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // Drops the first 15 characters of any line that starts with [ and is long enough, without
    // looking at what they are. Files with brackets of their own need stamped = false.
    if (stamped && l.size() >= 15 && l[0] == '[') l = l.substr(15);
    out.push_back(l);
    start = end + 1;
  }
  return out;
}

std::vector<std::string> hookLog(const Game& g) { return lines(g.mods() + L"\\Torvalen.log"); }
std::vector<std::string> dump(const Game& g) {
  std::vector<std::string> ls = lines(g.dir + L"\\testgame-state.txt", false);
  if (find(ls, "hook failed ") >= 0) {
    // Which hook the game could not load, and how it compares with the build's.
    WIN32_FILE_ATTRIBUTE_DATA copied{}, built{};
    const BOOL haveCopy = GetFileAttributesExW((g.mods() + L"\\Torvalen.dll").c_str(), GetFileExInfoStandard, &copied);
    const BOOL haveBuilt = GetFileAttributesExW(hookFile().c_str(), GetFileExInfoStandard, &built);
    fwprintf(stderr, L"e2e: the game could not load its hook: mods\\Torvalen.dll %ls %lu bytes, the build's %ls %lu bytes\n",
             haveCopy ? L"has" : L"is missing,", copied.nFileSizeLow, haveBuilt ? L"has" : L"is missing,",
             built.nFileSizeLow);
  }
  return ls;
}

int find(const std::vector<std::string>& ls, const std::string& text, int from) {
  for (int i = from < 0 ? 0 : from; i < (int)ls.size(); ++i)
    if (ls[i].find(text) != std::string::npos) return i;
  return -1;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int count(const std::vector<std::string>& ls, const std::string& text) {
  int n = 0;
  for (const std::string& l : ls) n += l.find(text) != std::string::npos;
  return n;
}

// With "frames " as text, the line "frames 12 of 20" gives 12. std::stoll stops at the first
// character that isn't part of the number, and throws when no number follows the text.
long long after(const std::vector<std::string>& ls, const std::string& text, int from) {
  int i = find(ls, text, from);
  if (i < 0) return -1;
  return std::stoll(ls[i].substr(ls[i].find(text) + text.size()));
}

std::string joined(const std::vector<std::string>& ls) {
  std::string s;
  for (const std::string& l : ls) s += l + "\n";
  return s;
}
namespace {
bool runsFrom(DWORD pid, const std::wstring& dir) {
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!p) return false;
  wchar_t path[MAX_PATH * 2];
  DWORD n = MAX_PATH * 2;
  const bool got = QueryFullProcessImageNameW(p, 0, path, &n) != 0;
  CloseHandle(p);
  // The closing backslash keeps a folder ending in -12 from matching one ending in -123. The
  // comparison ignores case, as Windows paths do.
  const std::wstring want = dir + L"\\";
  return got && n > want.size() && _wcsnicmp(path, want.c_str(), want.size()) == 0;
}
}  // namespace

bool setProcessEvent(const wchar_t* exe, const std::wstring& prefix, const std::wstring& inDir) {
  bool set = false;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W pe{};
  // Process32FirstW fails unless the size is filled in first.
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
    if (_wcsicmp(pe.szExeFile, exe)) continue;
    if (!inDir.empty() && !runsFrom(pe.th32ProcessID, inDir)) continue;
    const std::wstring name = prefix + std::to_wstring(pe.th32ProcessID);
    // Opens an event but never creates one, so a process that hasn't made its event yet is passed
    // over. The search goes on after a hit, to reach the other processes of that name.
    if (HANDLE e = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str())) {
      SetEvent(e);
      CloseHandle(e);
      set = true;
    }
  }
  CloseHandle(snap);
  return set;
}

void setEventOnceLogged(const Game& g, const wchar_t* exe, const std::wstring& prefix,
                        std::initializer_list<const char*> texts, std::atomic<bool>& stop, std::atomic<bool>& done) {
  // The line and the event are both needed: if the text is logged but no event could be set, the
  // next round tries again 20 ms later. When stop comes first, done is left as it was.
  while (!stop) {
    const std::vector<std::string> log = hookLog(g);
    for (const char* t : texts)
      if (find(log, t) >= 0 && setProcessEvent(exe, prefix, g.dir)) {
        done = true;
        return;
      }
    Sleep(20);
  }
}

void shootOnceFaded(const Game& g, std::atomic<bool>& stop, std::atomic<bool>& asked) {
  while (!stop) {
    const std::vector<std::string> log = hookLog(g);
    // The two lines may come in either order, as the whole log is searched each time.
    if (find(log, "overlay: covering window") >= 0 && find(log, "[Lumicade] driver: wait-faded: page") >= 0) {
      writeText(g.mods() + L"\\TorvConsole.run", "overlayshot\n");
      asked = true;
      return;
    }
    Sleep(20);
  }
}

DriverRun runDriver(const Game& g, const wchar_t* exe, const std::wstring& args, DWORD timeoutMs, const char* endOn,
                    const std::wstring& env) {
  std::atomic<bool> stop{false}, done{false};
  // Started before run, which blocks this thread. It uses stop, done and the arguments by
  // reference, so it has to be joined before the function returns.
  std::thread ender([&] { setEventOnceLogged(g, exe, L"Local\\DriverDone-", {endOn}, stop, done); });
  DriverRun r;
  r.run = run(g, exe, args + L" --input-start-event DriverDone --end-after 3", timeoutMs, env);
  // Must come before the join: if endOn was never logged, the thread would otherwise poll forever.
  stop = true;
  ender.join();
  r.done = done;
  return r;
}

// With held = 41 the limit is 40 * 3 = 120: 30 frames seen down pass (30 * 4 = 120), 29 don't
// (116). One frame is taken off for the late first read, so a key held for a single frame passes
// whatever was seen. A dump without os-key lines gives true.
bool keysHeldAsSent(const std::vector<std::string>& dump) {
  for (const std::string& l : dump) {
    long long thread = 0, held = 0, async = 0;
    unsigned vk = 0;
    if (sscanf(l.c_str(), "os-key 0x%x frames %lld of %lld async %lld", &vk, &thread, &held, &async) != 4) continue;
    // The thread's state follows a frame late: its first read comes before the message.
    if (thread * 4 < (held - 1) * 3 || async * 4 < (held - 1) * 3) return false;
  }
  return true;
}
}  // namespace e2e
