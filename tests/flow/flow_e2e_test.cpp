// The story flow runner in the stand-in game under Wine: "flow" commands
// through the pipe and a plugin's flowRun, the node pass with its D247 one
// frame later, and the fault latch that leaves the game running.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "e2e.h"
#include "pipeclient.h"

using e2e::count;
using e2e::find;

namespace {
const wchar_t* kPipe = L"\\\\.\\pipe\\Torvalen";
// Frames to spare: under load the plugin may start well after frame 80.
const wchar_t* kArgs = L"--load-hook --frames 400 --fps 100 --story flow-world 1";

void writeIni(const e2e::Game& g, const char* text) {
  FILE* f = _wfopen((g.mods() + L"\\Torvalen.ini").c_str(), L"wb");
  fputs(text, f);
  fclose(f);
}
}  // namespace

TEST(FlowE2e, PipeAndFlowRunListAndPassNodes) {
  e2e::Game g = e2e::makeGame("flow", {"flowpilot"}, true);
  writeIni(g, "[pipe]\r\non=1\r\n");
  std::vector<std::string> replies;
  std::thread client([&] {
    pipeclient::Client c{pipeclient::connect(kPipe, 20000, 20)};
    if (c.h == INVALID_HANDLE_VALUE) return;
    c.send("flow active 3\n");
    replies.push_back(c.reply());
    c.send("flow pass 3A0F4AB6 4\n");
    replies.push_back(c.reply());
    CloseHandle(c.h);
  });
  e2e::Run r = e2e::run(g, L"testgame.exe", kArgs);
  client.join();
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);

  // The pipe: the status lines, three ids and the "(listed" line make ok false.
  ASSERT_EQ(replies.size(), 2u) << e2e::joined(log);
  EXPECT_EQ(replies[0].rfind("{\"ok\":false,\"lines\":[\"program 0x", 0), 0u) << replies[0];
  EXPECT_NE(replies[0].find("active nodes 25  (runners: 0x"), std::string::npos) << replies[0];
  EXPECT_NE(replies[0].find("\"BE16EF50 3A0F4AB6 00001A2B \",\"(listed 3 of 25: give a larger N)\"]}"),
            std::string::npos)
      << replies[0];
  EXPECT_EQ(replies[1].rfind("{\"ok\":true,", 0), 0u) << replies[1];
  EXPECT_NE(replies[1].find("calling the result handler 0x14823C with code 4 (port 0xF9C1A50C)"), std::string::npos)
      << replies[1];
  EXPECT_NE(replies[1].find("Discovery F704(0xC8513199, 7) sent; stats bus B348 sent, D247(0xC8513199, 1, 0) follows "
                            "next frame"),
            std::string::npos)
      << replies[1];

  // flowRun: every active node listed, in lines of 11.
  const int active = find(log, "flowpilot: active 1");
  ASSERT_GE(active, 0) << e2e::joined(log);
  EXPECT_NE(find(log, "flowpilot| program 0x", active), -1);
  // (the pipe's pass may have moved 3A0F4AB6 to the finished nodes already)
  EXPECT_NE(find(log, "flowpilot| BE16EF50 ", active), -1);
  EXPECT_NE(find(log, "51A70017 51A70018 ", active), -1);
  EXPECT_EQ(count(log, "flowpilot| runner 0x"), 3);  // the list, the pass and the post

  // The pass: the handler stored the result; F704 and B348 went out at once,
  // D247 on the next frame (after that frame's scripts, before the one after).
  EXPECT_GE(find(log, "flowpilot: pass 1"), 0) << e2e::joined(log);
  EXPECT_GE(find(dump, "flow result node BE16EF50 code 0 third 1 port 362E5B2F"), 0) << e2e::joined(dump);
  EXPECT_GE(find(dump, "flow result node 3A0F4AB6 code 4 third 1 port F9C1A50C"), 0) << e2e::joined(dump);
  const int f704 = find(dump, "flow native F704 words 5AE70594 7");
  const int b348 = find(dump, "flow native B348 words 5AE70594");
  const int d247 = find(dump, "flow native D247 words 5AE70594 1 0");
  EXPECT_GE(f704, 0) << e2e::joined(dump);
  EXPECT_GT(b348, f704);
  EXPECT_GT(d247, b348);
  EXPECT_GE(find(dump, "flow native D247 words C8513199 1 0"), 0);
  const int at = find(log, "flowpilot: pass at frame ");
  ASSERT_GE(at, 0);
  // The plugin's script logs each frame it runs in; the stand-in's elected
  // thread misses a tick now and then, so the next two such lines, whatever
  // their frame numbers, are the next two ticks.
  const int next = find(log, "flowpilot: frame ", at);
  const int sent = find(log, "flow pass: stats bus D247(0x5AE70594, 1, 0) sent", at);
  const int later = next < 0 ? -1 : find(log, "flowpilot: frame ", next + 1);
  EXPECT_GT(next, at);
  EXPECT_GT(sent, next) << e2e::joined(log);
  EXPECT_GT(later, sent);
  // The node moved to the finished nodes on the runner's next tick.
  const int finished = find(dump, "flow finished ");
  ASSERT_GE(finished, 0);
  EXPECT_NE(dump[finished].find("BE16EF50"), std::string::npos) << dump[finished];
  EXPECT_GE(find(dump, "flow post "), 0);
  EXPECT_GE(find(log, "flowpilot| posted {node 0x1A2B, kind 0, port 0x362E5B2F}: applies on the runner's next tick"), 0);
  // The console's log holds the pipe's lines.
  auto console = e2e::lines(g.mods() + L"\\TorvConsole.log");
  EXPECT_GE(find(console, "> flow active 3"), 0);
  EXPECT_GE(find(console, "flow pass: stats bus D247(0x5AE70594, 1, 0) sent"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(FlowE2e, AFaultingScriptCallSwitchesFlowWorkOff) {
  e2e::Game g = e2e::makeGame("flow-fault", {"flowpilot"}, true);
  e2e::Run r = e2e::run(g, L"testgame.exe", std::wstring(kArgs) + L" --story flow-handler fault");
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0u);
  auto log = e2e::hookLog(g);
  auto dump = e2e::dump(g);
  EXPECT_EQ(count(log, "flow: script_call faulted 0xC0000005: the script thread is suspect, every later flow call is "
                       "refused"),
            1)
      << e2e::joined(log);
  EXPECT_GE(find(log, "flowpilot| script function 0x14823C faulted 0xC0000005: how far it got is unknown; check with "
                      "flow guid / flow active (no extras sent)"),
            0);
  EXPECT_GE(find(log, "flowpilot: pass 0"), 0);
  // Later flow work is refused; the game and the plugin's script go on.
  EXPECT_GE(find(log, "flowpilot| refused: an earlier script call faulted, the script thread is suspect"), 0);
  EXPECT_GE(find(log, "flowpilot: done at frame "), 0);
  EXPECT_EQ(find(dump, "flow native "), -1) << e2e::joined(dump);
  EXPECT_EQ(find(dump, "flow post "), -1);
  EXPECT_GE(find(dump, "flow calls "), 0);
  EXPECT_NE(dump[find(dump, "flow calls ")].find(" result 1 "), std::string::npos);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(FlowE2e, RefusedSearchesGiveTheProgramLineAndWhy) {
  struct Case {
    const char* name;
    const wchar_t* exe;
    const wchar_t* args;
    const char* why;
  } cases[] = {
      {"flow-unknown", L"testgame-unknown.exe", L"", "flowpilot| flow does not know this game build's programs"},
      {"flow-nospace", L"testgame.exe", L" --drop-pattern old_space",
       "flowpilot| flow is off: engine pattern old_space, young_space not found in this game (see Torvalen.log)"},
  };
  for (const Case& c : cases) {
    e2e::Game g = e2e::makeGame(c.name, {"flowpilot"}, true);
    e2e::Run r = e2e::run(g, c.exe, std::wstring(kArgs) + c.args);
    ASSERT_FALSE(r.timedOut) << c.name;
    auto log = e2e::hookLog(g);
    const int active = find(log, "flowpilot: active 0");
    ASSERT_GE(active, 0) << c.name << e2e::joined(log);
    EXPECT_EQ(log[active + 1], "flowpilot| program 0x0  runner type rec 0x0 (hash 0x0)  state rec 0x0  provider rec 0x0")
        << c.name;
    EXPECT_EQ(log[active + 2], c.why) << c.name;
    EXPECT_EQ(find(e2e::dump(g), "flow result "), -1) << c.name;
  }
}
