// The pipe console end to end: the stand-in game with the hook and [pipe]
// on, a client on \\.\pipe\Torvalen.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;

namespace {
const wchar_t* kPipe = L"\\\\.\\pipe\\Torvalen";

void writeIni(const e2e::Game& g, const char* text) {
  FILE* f = _wfopen((g.mods() + L"\\Torvalen.ini").c_str(), L"wb");
  fputs(text, f);
  fclose(f);
}

struct Client {
  HANDLE h = INVALID_HANDLE_VALUE;
  std::string got;
  bool open(DWORD ms) {
    const uint64_t t0 = GetTickCount64();
    while (GetTickCount64() - t0 < ms) {
      h = CreateFileW(kPipe, GENERIC_READ | GENERIC_WRITE | READ_CONTROL, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) return true;
      Sleep(20);
    }
    return false;
  }
  void send(const std::string& bytes) {
    DWORD n = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
  }
  std::string reply() {
    for (;;) {
      const size_t lf = got.find('\n');
      if (lf != std::string::npos) {
        std::string line = got.substr(0, lf);
        got.erase(0, lf + 1);
        return line;
      }
      char buf[65536];
      DWORD n = 0;
      if (!ReadFile(h, buf, sizeof buf, &n, nullptr) || n == 0) return "<closed>";
      got.append(buf, n);
    }
  }
};

std::wstring dacl(HANDLE h) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr, &sd))
    return L"<no security info>";
  wchar_t* text = nullptr;
  std::wstring out = L"<no text>";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                           nullptr)) {
    out = text;
    LocalFree(text);
  }
  LocalFree(sd);
  return out;
}
}  // namespace

TEST(PipeGame, RequestsRunNativesAndGetJsonReplies) {
  e2e::Game g = e2e::makeGame("pipe", {}, true);
  writeIni(g, "[pipe]\r\non=1\r\n");
  std::vector<std::string> replies;
  std::wstring security;
  std::atomic<bool> connected{false};
  std::thread client([&] {
    Client c;
    if (!c.open(20000)) return;
    connected = true;
    security = dacl(c.h);
    c.send("GET_ENTITY_COORDS me false\n");
    replies.push_back(c.reply());
    c.send("#" + std::string(4096, 'x') + "\n");
    replies.push_back(c.reply());
    c.send(std::string("\x01\xFE\"\n", 4));
    replies.push_back(c.reply());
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
  EXPECT_GE(find(dump, "call 0x6C660BB25792A0F9 GET_ENTITY_COORDS count 3 times 2 words 100000001 2 0"), 0)
      << e2e::joined(dump);
  // What came through the pipe is in the console's log too.
  auto console = e2e::lines(g.mods() + L"\\TorvConsole.log");
  EXPECT_GE(find(console, "> GET_ENTITY_COORDS me false"), 0);
  EXPECT_GE(find(console, "$1 = (100.00, -200.00, 30.00)"), 0);
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log);
}

TEST(PipeGame, NoPipeUnlessTheSettingsAskForIt) {
  for (const char* ini : {"", "[pipe]\r\non=0\r\n"}) {
    e2e::Game g = e2e::makeGame(*ini ? "pipe-off" : "pipe-none", {}, true);
    DeleteFileW((g.mods() + L"\\Torvalen.ini").c_str());
    if (*ini) writeIni(g, ini);
    std::atomic<int> seen{0};
    std::atomic<bool> stop{false};
    std::thread watch([&] {
      while (!stop) {
        if (WaitNamedPipeW(kPipe, 50)) ++seen;
        Sleep(20);
      }
    });
    e2e::Run r = e2e::run(g, L"testgame.exe", L"--load-hook --frames 180 --fps 60");
    stop = true;
    watch.join();
    EXPECT_FALSE(r.timedOut);
    auto log = e2e::hookLog(g);
    EXPECT_GE(find(log, "ready: "), 0) << e2e::joined(log);
    EXPECT_EQ(count(log, "pipe: "), 0) << ini;
    EXPECT_EQ(seen, 0) << ini;
  }
}
