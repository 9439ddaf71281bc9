// End-to-end runs: a game folder laid out as a player installs it, the
// stand-in game started in it under Wine, its logs and state dump read back.
#pragma once
#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {
struct Game {
  std::wstring dir;  // the game folder; the hook is in dir\mods
  std::wstring mods() const { return dir + L"\\mods"; }
};

// A fresh game folder: the stand-in's files, mods\Torvalen.dll (the test
// variant with the short image poll when seam) and the named test plugins.
// With loader, the proxy loader's test variant (built with LOADER_DLL) sits
// at the top as xinput1_4.dll, so that a plain start brings the hook in.
Game makeGame(const std::string& name, const std::vector<std::string>& plugins, bool seam = false,
              bool loader = false);
void copyFile(const std::wstring& from, const std::wstring& to);
// Writes text as the file's bytes; a file that can't be made is a test failure.
void writeText(const std::wstring& path, const std::string& text);
// A path of the build machine (as CMake names it) as Wine sees it.
std::wstring winPath(const char* unixPath);
// The menu's plugin under each name in mods, and the files of dataFrom
// (without a settings.ini) in mods\Lumicade.
void installMenu(const Game& g, const std::wstring& asi, const std::wstring& dataFrom,
                 std::initializer_list<const wchar_t*> names = {L"Lumicade"});
std::wstring testgameFile(const char* name);
std::wstring pluginFile(const char* name);
std::wstring hookFile(bool seam = false);

struct Run {
  DWORD exitCode = 0;
  bool timedOut = false;
};
// Starts exe (in the game folder) with args and waits; with stopAt, ends the
// process once log holds a line containing it.
Run run(const Game& g, const std::wstring& exe, const std::wstring& args, DWORD timeoutMs = 60000,
        const std::wstring& env = L"", const char* stopAt = nullptr, const std::wstring& log = L"");

// The file's lines; log lines lose their time stamp.
std::vector<std::string> lines(const std::wstring& path, bool stamped = true);
std::vector<std::string> hookLog(const Game& g);
std::vector<std::string> dump(const Game& g);
// Index of the first line containing text at or after from, or -1.
int find(const std::vector<std::string>& lines, const std::string& text, int from = 0);
int count(const std::vector<std::string>& lines, const std::string& text);
// The number after text in the first line at or after from holding it, or -1.
long long after(const std::vector<std::string>& lines, const std::string& text, int from = 0);
std::string joined(const std::vector<std::string>& lines);

// Sets the event named prefix + pid (e.g. L"Local\\Keys-") of every running
// process named exe, such as a stand-in's input start event; true when one was
// set.
// With inDir, only a process whose file is in that folder (another test's game
// of the same name may run beside this one).
bool setProcessEvent(const wchar_t* exe, const std::wstring& prefix, const std::wstring& inDir = L"");
// Waits (polling the hook log, until stop) for a line holding one of texts,
// then sets exe's event prefix + pid and sets done. Run it on its own thread.
void setEventOnceLogged(const Game& g, const wchar_t* exe, const std::wstring& prefix,
                        std::initializer_list<const char*> texts, std::atomic<bool>& stop, std::atomic<bool>& done);

// Once the overlay covers the game window and the driver's closed menu has
// faded ("driver: wait-faded"), asks the hook's console for an overlay shot;
// asked tells whether it did before stop.
void shootOnceFaded(const Game& g, std::atomic<bool>& stop, std::atomic<bool>& asked);

// Runs exe in the game folder (args as for run) until the log holds endOn
// ("driver: done" of the menu driver), then 3 frames more, so the stand-in
// writes its dump: args gain --input-start-event DriverDone --end-after 3.
// done: whether the line came.
struct DriverRun {
  Run run;
  bool done = false;
};
DriverRun runDriver(const Game& g, const wchar_t* exe, const std::wstring& args, DWORD timeoutMs,
                    const char* endOn = "driver: done", const std::wstring& env = L"");

// Wine sets the keys it holds to X's view of the keyboard when the pointer
// enters one of its windows, and X never saw the keys sent with SendInput:
// they go up early (the stand-in parks the pointer, which keeps most runs
// clear of it). True when every key the stand-in held was down, in its window
// thread's key state and in the desktop's, for at least three quarters of its
// frames.
bool keysHeldAsSent(const std::vector<std::string>& dump);
// Runs once(attempt) (which returns something with a dump) up to three
// times, until a run in which the desktop kept the scripted keys held; the
// last run's result either way. Each attempt wants a fresh game folder.
template <class Once>
auto withSteadyKeys(Once once) -> decltype(once(0)) {
  auto r = once(0);
  for (int i = 1; i < 3 && !keysHeldAsSent(r.dump); ++i) r = once(i);
  return r;
}
}  // namespace e2e
