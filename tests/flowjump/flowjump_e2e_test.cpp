// The flow jump end to end in the stand-in game under Wine: from the console's
// command file, through the pipe, and through flowRun from a plugin; the
// watch reports the jump's end some frames later.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "e2e.h"
#include "../pipe/pipeclient.h"

using e2e::count;
using e2e::find;

namespace {
// The leading space is needed: the tests append this straight after "--fps 60", and without it the
// two options would run together as one word.
const wchar_t* kFlowWorld = L" --story flow-world 1";

// Writes in binary mode, so the "\n" or "\r\n" in the text reaches the file as given. A failed
// open ends this helper only; the calling test goes on and fails later on what it misses.
void writeFile(const std::wstring& path, const char* text) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fputs(text, f);
  fclose(f);
}

// The frames from the Jump call to busy clearing, from the dump's jump line.
int jumpFrames(const std::vector<std::string>& dump, const std::string& ids) {
  // Gives -1 when the line is missing or does not hold both numbers, so the caller's check for
  // more than 0 frames also catches a jump that never ended. With "called 120 done 150" the result
  // is 30.
  const int at = find(dump, "flow jump ids " + ids + " ");
  if (at < 0) return -1;
  long long called = -1, done = -1;
  const size_t c = dump[at].find(" called ");
  if (c == std::string::npos || sscanf(dump[at].c_str() + c, " called %lld done %lld", &called, &done) != 2) return -1;
  return (int)(done - called);
}

// The jump's four ok lines in order, then its end.
void expectJump(const std::vector<std::string>& log, const std::vector<std::string>& dump, const std::string& ids,
                int nodes, const char* flagsRestart) {
  // The searches for the four lines chain: each starts at the index of the line found before it,
  // so the order is checked along with the presence.
  const int before = find(log, "flow jump: before: applier RequiresUpdate ");
  ASSERT_GE(before, 0) << e2e::joined(log);
  EXPECT_NE(log[before].find(" (1 appliers, 1 content services found; shown: applier 0x"), std::string::npos);
  const int stop = find(log, "flow jump: StopFlow", before);
  EXPECT_GT(stop, before);
  const int set = find(log, "flow jump: Jump: set 0x", stop);
  ASSERT_GT(set, stop);
  // The text is matched inside the line found, because the set's address stands before it and
  // differs from run to run.
  EXPECT_NE(log[set].find(" with " + std::to_string(nodes) + " ids, " + flagsRestart +
                          " (triggers real autosaves; jump from free roam)"),
            std::string::npos)
      << log[set];
  const int task = find(log, "flow jump: Jump returned task 0x", set);
  ASSERT_GT(task, set);
  // 18000 is the default timeout from the command's usage text, so a jump given another timeout
  // would fail here.
  EXPECT_NE(log[task].find(", busy 1: the outcome is reported when busy clears (watching up to 18000 frames)"),
            std::string::npos)
      << log[task];
  // The watch counts the frames it ran on (the elected thread may miss one),
  // at most the game frames from the call until busy cleared.
  const int frames = jumpFrames(dump, ids);
  ASSERT_GT(frames, 0) << e2e::joined(dump);
  // Searched from the top of the log, not from the task line, so an end reported too early is
  // found and fails the check that follows.
  const int done = find(log, "flow jump: done after ");
  ASSERT_GT(done, task) << e2e::joined(log);
  int n = -1;
  // The scan has to begin exactly at "done after", so whatever the log puts in front of it is
  // skipped first.
  ASSERT_EQ(sscanf(log[done].c_str() + log[done].find("done after "), "done after %d frames", &n), 1);
  EXPECT_GT(n, 0);
  EXPECT_LE(n, frames);
  // The parameter nodes serves twice, as the ids handed to Jump and as the nodes active
  // afterwards, so this helper fits only jumps where both counts agree. The world starts with 25
  // active nodes.
  EXPECT_NE(log[done].find(" frames: IsRunning true, active nodes 25 -> " + std::to_string(nodes) +
                           ", runner context unchanged 0x"),
            std::string::npos)
      << log[done];
  EXPECT_EQ(count(log, "flow jump: done after "), 1);
  // This line would mean that the watch found the flow stopped and had to call StartFlow itself;
  // here the jump has to leave it running.
  EXPECT_EQ(count(log, "flow jump: the flow was left stopped"), 0);
}
}  // namespace

TEST(FlowJumpE2e, FromTheConsoleCommandFile) {
  e2e::Game g = e2e::makeGame("flowjump-console", {});
  writeFile(g.mods() + L"\\TorvConsole.run", "wait 1000\nflow jump 8A13EAEB C0247E09\n");
  // 200 frames at 60 a second give a little over three seconds, which have to cover the wait in
  // the command file, the jump and the watch's report.
  e2e::Run r = e2e::run(g, L"testgame.exe", std::wstring(L"--load-hook --frames 200 --fps 60") + kFlowWorld);
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  expectJump(log, dump, "8A13EAEB C0247E09", 2, "flags 30, restart 1");
  EXPECT_GE(find(dump, "flow active 2 8A13EAEB C0247E09"), 0) << e2e::joined(dump);
  // The console shows the lines and the watch's report.
  auto console = e2e::lines(g.mods() + L"\\TorvConsole.log");
  EXPECT_GE(find(console, "Jump returned task 0x"), 0) << e2e::joined(console);
  EXPECT_GE(find(console, "flow jump: done after "), 0) << e2e::joined(console);
}

TEST(FlowJumpE2e, ThroughThePipe) {
  e2e::Game g = e2e::makeGame("flowjump-pipe", {}, true);
  writeFile(g.mods() + L"\\Torvalen.ini", "[pipe]\r\non=1\r\n");
  std::string reply;
  // The client needs its own thread because the pipe is there only while the game runs, and
  // e2e::run holds this thread meanwhile. The reply is read only after the join, so it needs no
  // lock.
  std::thread client([&] {
    pipeclient::Client c{pipeclient::connect(L"\\\\.\\pipe\\Torvalen", 20000, 20)};
    // A failed connect leaves the reply empty, and the check on its beginning then fails on the
    // test's own thread.
    if (c.h == INVALID_HANDLE_VALUE) return;
    c.send("flow jump 8A13EAEB restart=0\n");
    reply = c.reply();
    CloseHandle(c.h);
  });
  e2e::Run r = e2e::run(g, L"testgame.exe", std::wstring(L"--load-hook --frames 240 --fps 60") + kFlowWorld);
  // Joined before the first ASSERT: a return with the thread still joinable would end the whole
  // test process.
  client.join();
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  EXPECT_EQ(reply.rfind("{\"ok\":true,\"lines\":[\"program 0x", 0), 0u) << reply;
  // The quotes and commas are part of the match, so StopFlow and Jump must be neighbouring entries
  // of the reply.
  EXPECT_NE(reply.find("\",\"StopFlow\",\"Jump: set 0x"), std::string::npos) << reply;
  EXPECT_NE(reply.find("\"Jump returned task 0x"), std::string::npos) << reply;
  expectJump(log, e2e::dump(g), "8A13EAEB", 1, "flags 30, restart 0");
}

TEST(FlowJumpE2e, FlowExportsFromAPlugin) {
  e2e::Game g = e2e::makeGame("flowjump-plugin", {"flowjumper"});
  // This run is longer than the others because after the jump's end it still has to fit the stop,
  // the start, the held runner and the event that follows.
  e2e::Run r = e2e::run(g, L"testgame.exe", std::wstring(L"--load-hook --frames 420 --fps 60") + kFlowWorld);
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_GE(find(log, "flowjumper: status 1 program 0x"), 0);
  EXPECT_GE(find(log, "flowjumper: state 20 of 20 running 1 ticking 1 busy 0 active 25"), 0);
  EXPECT_GE(find(log, "flowjumper: nodes 25 first BE16EF50 3A0F4AB6"), 0);
  const int usage = find(log, "flowjumper: usage 0 ");
  ASSERT_GE(usage, 0);
  EXPECT_NE(log[usage].find("|flow jump NODE [NODE...] [flags=30] [restart=0|1] [timeout=18000]"), std::string::npos);
  EXPECT_GE(find(log, "flowjumper: small 0 len 0"), 0);
  // Status (2 lines), controller, the jump's four.
  EXPECT_GE(find(log, "flowjumper: jump 1 lines 7, the third controller"), 0) << e2e::joined(log);
  EXPECT_GE(find(log, "flowjumper: jump's last Jump returned task 0x"), 0);
  expectJump(log, dump, "8A13EAEB C0247E09", 2, "flags 30, restart 0");
  EXPECT_GE(find(log, "flowjumper: busy 1, start while busy 0"), 0);
  // Matches the "start while busy 0" above: the start tried during the jump is refused and logged
  // once.
  EXPECT_EQ(count(log, "setFlowRunning: a flow jump is running: refused"), 1);
  EXPECT_GE(find(log, "flowjumper: busy cleared 1 active 2"), 0);
  EXPECT_GE(find(log, "flowjumper: stop 1 start 1"), 0);
  EXPECT_EQ(count(log, "setFlowRunning: StopFlow done, IsRunning 0"), 1);
  EXPECT_EQ(count(log, "setFlowRunning: StartFlow done, IsRunning 1"), 1);
  // Off the script thread each export fails in its own way: the state gives 0 and a zeroed struct,
  // the node list gives -1, and setting gives 0.
  EXPECT_GE(find(log, "flowjumper: off thread state 0 zero 1 run 0 \"refused: flowRun is for the script thread\" "
                      "nodes -1 set 0"),
            0);
  // The events watcher polls getFlowState: a held runner is a mission.
  const int hold = find(log, "flowjumper: hold runner 1");
  // Must hold before going on, since the index is where the search for the event starts; an event
  // from before the hold does not count.
  ASSERT_GE(hold, 0) << e2e::joined(log);
  EXPECT_GT(find(log, "flowjumper: event mission_started", hold), hold) << e2e::joined(log);
  EXPECT_EQ(count(log, "faulted"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}
