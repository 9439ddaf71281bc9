// The pipe console end to end: the stand-in game with the hook and [pipe]
// on, a client on \\.\pipe\Torvalen.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "e2e.h"
#include "pipeclient.h"

using e2e::count;
using e2e::find;

namespace {
const wchar_t* kPipe = L"\\\\.\\pipe\\Torvalen";

void writeIni(const e2e::Game& g, const char* text) {
  FILE* f = _wfopen((g.mods() + L"\\Torvalen.ini").c_str(), L"wb");
  fputs(text, f);
  fclose(f);
}

}  // namespace

TEST(PipeGame, RequestsRunNativesAndGetJsonReplies) {
  e2e::Game g = e2e::makeGame("pipe", {}, true);
  writeIni(g, "[pipe]\r\non=1\r\n");
  std::vector<std::string> replies;
  std::wstring security;
  std::atomic<bool> connected{false};
  std::thread client([&] {
    // The thread starts before the game does, so connecting is retried for up to 20 s until the
    // pipe exists.
    pipeclient::Client c{pipeclient::connect(kPipe, 20000, 20)};
    if (c.h == INVALID_HANDLE_VALUE) return;
    connected = true;
    security = pipeclient::dacl(c.h);
    c.send("GET_ENTITY_COORDS me false\n");
    replies.push_back(c.reply());
    // With the "#" this is 4097 bytes, one over the limit.
    c.send("#" + std::string(4096, 'x') + "\n");
    replies.push_back(c.reply());
    c.send(std::string("\x01\xFE\"\n", 4));
    replies.push_back(c.reply());
    // One write holds two lines, so two replies are read. $2 is the result of the first: the two
    // refused lines before it took no number.
    c.send("player_ped_id\r\nGET_ENTITY_COORDS $2 false\n");
    replies.push_back(c.reply());
    replies.push_back(c.reply());
    CloseHandle(c.h);
  });
  e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 360 --fps 60");
  client.join();
  ASSERT_FALSE(r.timedOut);
  auto log = e2e::hookLog(g);
  ASSERT_TRUE(connected) << e2e::joined(log);
  EXPECT_EQ(count(log, "pipe: listening on \\\\.\\pipe\\Torvalen ([pipe] on = 1 in Torvalen.ini)"), 1);
  ASSERT_EQ(replies.size(), 5u) << e2e::joined(log);
  EXPECT_EQ(replies[0], "{\"ok\":true,\"lines\":[\"$1 = (100.00, -200.00, 30.00)\"]}");
  EXPECT_EQ(replies[1], "{\"ok\":false,\"lines\":[\"a line is at most 4096 bytes\"]}");
  EXPECT_EQ(replies[2], "{\"ok\":false,\"lines\":[\"no native or command \\u0001\xFE\\\" (help lists the commands)\"]}");
  EXPECT_EQ(replies[3], "{\"ok\":true,\"lines\":[\"$2 = entity 100000001:2\"]}");
  EXPECT_EQ(replies[4], "{\"ok\":true,\"lines\":[\"$3 = (100.00, -200.00, 30.00)\"]}");
  EXPECT_TRUE(security == L"D:P(A;;GA;;;OW)" || security == L"D:P(A;;FA;;;OW)")
      << std::string(security.begin(), security.end());
  // The game's handler really ran, with the player's two words and false.
  auto dump = e2e::dump(g);
  // "times 2" holds because me and $2 resolve to the same two words.
  EXPECT_GE(find(dump, "call 0x6C660BB25792A0F9 GET_ENTITY_COORDS count 3 times 2 words 100000001 2 0"), 0)
      << e2e::joined(dump);
  // What came through the pipe is in the console's log too.
  auto console = e2e::lines(g.mods() + L"\\TorvConsole.log");
  EXPECT_GE(find(console, "> GET_ENTITY_COORDS me false"), 0);
  EXPECT_GE(find(console, "$1 = (100.00, -200.00, 30.00)"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(PipeGame, NoPipeUnlessTheSettingsAskForIt) {
  // The empty text stands for no settings file at all; the other case has the file with the pipe
  // turned off.
  for (const char* ini : {"", "[pipe]\r\non=0\r\n"}) {
    e2e::Game g = e2e::makeGame(*ini ? "pipe-off" : "pipe-none", {}, true);
    DeleteFileW((g.mods() + L"\\Torvalen.ini").c_str());
    if (*ini) writeIni(g, ini);
    std::atomic<int> seen{0};
    std::atomic<bool> stop{false};
    std::thread watch([&] {
      while (!stop) {
        // WaitNamedPipeW returns at once when no such pipe exists, so the Sleep below keeps this
        // loop from spinning.
        if (WaitNamedPipeW(kPipe, 50)) ++seen;
        Sleep(20);
      }
    });
    e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 180 --fps 60");
    stop = true;
    watch.join();
    EXPECT_FALSE(r.timedOut);
    auto log = e2e::hookLog(g);
    // Shows that the hook did start; without this, a hook that failed to load would pass as "no
    // pipe".
    EXPECT_GE(find(log, "ready: "), 0) << e2e::joined(log);
    EXPECT_EQ(count(log, "pipe: "), 0) << ini;
    EXPECT_EQ(seen, 0) << ini;
  }
}
