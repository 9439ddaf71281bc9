// The console end to end in the stand-in game: keys sent into its window
// and the command file, read back from TorvConsole.log.
#include <gtest/gtest.h>

#include "clipboard.h"
#include "e2e.h"

#include <tlhelp32.h>

#include <atomic>
#include <thread>

using e2e::count;
using e2e::find;

namespace {
std::vector<std::string> consoleLog(const e2e::Game& g) {
  auto lines = e2e::lines(g.mods() + L"\\TorvConsole.log", false);
  for (auto& l : lines)
    if (l.size() >= 22 && l[0] == '[') l = l.substr(22);
  return lines;
}

void writeFile(const std::wstring& path, const std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// Once the console's script runs in the game, sets the stand-in's input
// start event (Local\<name>-<pid>), so that its keys start then, with its
// window brought to the front.
void startInputWhenReady(const e2e::Game& g, std::atomic<bool>& stop, std::atomic<bool>& started) {
  while (!stop) {
    if (find(consoleLog(g), "Torvalen console: type help.") >= 0) {
      if (e2e::setProcessEvent(L"testgame.exe", L"Local\\TorvalenConsoleKeys-")) started = true;
      if (started) return;
    }
    Sleep(20);
  }
}

// Key events: each key held for 5 frames, then 2 frames of rest (Wine may
// report a key's state up to 50 ms late, and the stand-in's script threads
// miss a tick now and then).
struct Keys {
  std::string text;
  int frame;
  explicit Keys(int start) : frame(start) {}
  void at(int vk, bool down, int f) {
    text += "key-at " + std::to_string(f) + " " + std::to_string(vk) + (down ? " down\n" : " up\n");
  }
  void tap(int vk) {
    at(vk, true, frame);
    at(vk, false, frame + 5);
    frame += 7;
  }
  void with(int modifier, int vk) {
    at(modifier, true, frame);
    frame += 3;
    tap(vk);
    at(modifier, false, frame);
    frame += 3;
  }
  void type(const std::string& s) {
    for (char c : s) {
      if (c == '_')
        with(VK_SHIFT, VK_OEM_MINUS);
      else if (c == ' ')
        tap(VK_SPACE);
      else
        tap(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
  }
};
}  // namespace

TEST(ConsoleGame, KeysOpenTheConsoleAndCallANative) {
  e2e::Game g = e2e::makeGame("console-keys", {}, true);
  DeleteFileW((g.mods() + L"\\TorvConsole.log").c_str());
  DeleteFileW((g.mods() + L"\\TorvConsole.run").c_str());
  setClipboard(L"player_ped_id");
  Keys k(5);
  k.tap(VK_OEM_3);  // the console key, `
  k.frame += 30;    // the overlay window comes up with the console's first frame
  k.type("get_entity_coor");
  k.tap(VK_TAB);  // completes GET_ENTITY_COORDS
  k.type("me false");
  k.tap(VK_RETURN);
  k.tap(VK_UP);  // the same line from the history
  k.tap(VK_RETURN);
  k.with(VK_CONTROL, 'V');  // pastes player_ped_id
  k.tap(VK_RETURN);
  k.tap(VK_ESCAPE);
  k.type("help");  // the console is closed: these keys go elsewhere
  k.tap(VK_RETURN);
  writeFile(g.dir + L"\\keys.txt", k.text);
  std::atomic<bool> stop{false}, started{false};
  std::thread starter([&] { startInputWhenReady(g, stop, started); });
  e2e::Run r = e2e::run(g, L"testgame.exe",
                        L"--load-hook --fps 30 --frames 3000 --input-start-event TorvalenConsoleKeys --end-after " +
                            std::to_wstring(k.frame + 20) + L" --scenario keys.txt",
                        60000);
  stop = true;
  starter.join();
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(started);
  EXPECT_GE(find(e2e::dump(g), "foreground yes"), 0) << "the stand-in's window is not in front: keys are not read";
  auto log = consoleLog(g);
  EXPECT_EQ(find(log, "Torvalen console: type help. Calls and results also go to TorvConsole.log."), 0);
  EXPECT_EQ(count(log, "> GET_ENTITY_COORDS me false"), 2);
  const int first = find(log, "$1 = (100.00, -200.00, 30.00)");
  EXPECT_GT(first, find(log, "> GET_ENTITY_COORDS me false"));
  EXPECT_GT(find(log, "$2 = (100.00, -200.00, 30.00)"), first);
  const int paste = find(log, "> player_ped_id");
  EXPECT_GT(paste, first);
  EXPECT_GT(find(log, "$3 = entity 100000001:2"), paste);
  EXPECT_EQ(count(log, "> help"), 0);
  if (HasFailure()) {
    ADD_FAILURE() << "console log:\n" << e2e::joined(log);
    ADD_FAILURE() << "hook log:\n" << e2e::joined(e2e::hookLog(g));
  }
}

TEST(ConsoleGame, CommandFileRunsOncePerChangeAndTheLogKeepsEveryRun) {
  e2e::Game g = e2e::makeGame("console-run", {}, true);
  const std::wstring runFile = g.mods() + L"\\TorvConsole.run";
  DeleteFileW((g.mods() + L"\\TorvConsole.log").c_str());
  writeFile(runFile, "GET_ENTITY_COORDS me false\r\nwait 300\r\n# done");
  std::atomic<bool> stop{false}, changed{false};
  std::thread editor([&] {
    while (!stop) {
      if (find(consoleLog(g), "> # done") >= 0) {
        // A write time of its own, whatever the clock's resolution, set on a
        // file beside it that then takes its place: the console looks between
        // any two steps, and sees one change.
        const std::wstring next = runFile + L".new";
        writeFile(next, "# second\n");
        HANDLE h = CreateFileW(next.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        FILETIME t;
        GetSystemTimeAsFileTime(&t);
        ULARGE_INTEGER u{{t.dwLowDateTime, t.dwHighDateTime}};
        u.QuadPart += 50000000ull;
        t = {u.LowPart, u.HighPart};
        SetFileTime(h, nullptr, nullptr, &t);
        CloseHandle(h);
        changed = MoveFileExW(next.c_str(), runFile.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
        return;
      }
      Sleep(20);
    }
  });
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --fps 60 --frames 300");
  stop = true;
  editor.join();
  ASSERT_FALSE(r.timedOut);
  ASSERT_TRUE(changed);
  auto log = consoleLog(g);
  EXPECT_EQ(count(log, "TorvConsole.run changed: 3 lines"), 1);
  EXPECT_EQ(count(log, "> GET_ENTITY_COORDS me false"), 1);
  const int result = find(log, "$1 = (100.00, -200.00, 30.00)");
  const int wait = find(log, "> wait 300");
  const int done = find(log, "> # done");
  EXPECT_GT(wait, result);
  EXPECT_GT(done, wait);
  EXPECT_EQ(count(log, "TorvConsole.run changed: 1 lines"), 1);
  EXPECT_GT(find(log, "> # second"), done);
  EXPECT_EQ(count(log, "> # second"), 1);

  // A second start: the log goes on; the file, there at the start, runs once.
  r = e2e::run(g, L"testgame.exe", L"--load-hook --fps 60 --frames 150");
  ASSERT_FALSE(r.timedOut);
  auto again = consoleLog(g);
  ASSERT_GE(again.size(), log.size());
  EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + (long)log.size()), log);
  EXPECT_EQ(count(again, "Torvalen console: type help. Calls and results also go to TorvConsole.log."), 2);
  const int secondStart = find(again, "Torvalen console: type help.", (int)log.size());
  EXPECT_EQ(secondStart, (int)log.size());  // each run begins with the welcome line
  EXPECT_EQ(count(again, "> # second"), 2);
  EXPECT_EQ(count(again, "> # done"), 1);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(again);
}
