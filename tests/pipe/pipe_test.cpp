// The pipe console in-process: a client thread on a pipe of its own name,
// the requests run by the harness's ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "console.h"
#include "harness.h"
#include "natives.h"
#include "pipe.h"
#include "pipeclient.h"

namespace {
std::atomic<int> coordsCalls{0};
std::atomic<int> coordsSleepMs{0};  // a native that keeps the tick busy
void playerPed(NativeCallContext* c) {
  c->results[0] = 0x100000001ull;
  c->results[1] = 2;
}
void coords(NativeCallContext* c) {
  ++coordsCalls;
  if (coordsSleepMs) Sleep(coordsSleepMs);
  const float xyz[3] = {1.5f, -2.25f, 30.5f};
  memcpy(c->results, xyz, 8);
  memcpy(c->results + 1, xyz + 2, 4);
}

std::wstring pipeName(const wchar_t* what) {
  return L"\\\\.\\pipe\\TorvalenTest-" + std::wstring(what) + L"-" + std::to_wstring(GetCurrentProcessId());
}
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Waits up to ms for a log line after mark that holds text; its count.
int awaitLine(uint64_t mark, const std::string& text, int ms = 3000) {
  for (int i = 0; i < ms / 10 && harness::countLines(mark, text) == 0; ++i) Sleep(10);
  return harness::countLines(mark, text);
}

// Another program's pipe of the same name: any number of instances, and the one made here
// taken by that program's own client.
struct OtherPipe {
  HANDLE server = INVALID_HANDLE_VALUE, client = INVALID_HANDLE_VALUE;
  explicit OtherPipe(const std::wstring& name) {
    server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                              4096, 4096, 0, nullptr);
    client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  ~OtherPipe() {
    if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    if (server != INVALID_HANDLE_VALUE) CloseHandle(server);
  }
};

using pipeclient::Client;

HANDLE connect(const std::wstring& name) { return pipeclient::connect(name, 2000, 10); }

// Runs client on a thread while the game ticks; returns when it is done.
void withClient(const std::function<void()>& client) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    client();
    done = true;
  });
  for (int i = 0; i < 2000 && !done; ++i) {
    harness::runFrame();
    Sleep(2);
  }
  t.join();
}

struct Pipe : ::testing::Test {
  static std::wstring name;
  static void SetUpTestSuite() {
    harness::setUp();
    natives::buildIndexes();
    natives::setHandler(natives::kPlayerPedId, (void*)&playerPed);
    natives::setHandler(natives::findByName("GET_ENTITY_COORDS")->id, (void*)&coords);
    natives::publish();
    name = pipeName(L"main");
    pipe::start(name.c_str());
  }
};
std::wstring Pipe::name;
}  // namespace

TEST_F(Pipe, RepliesInOrderForEachLine) {
  std::vector<std::string> replies;
  withClient([&] {
    Client c{connect(name), {}};
    ASSERT_NE(c.h, INVALID_HANDLE_VALUE);
    c.send("help\r\n");
    replies.push_back(c.reply());
    c.send("help\n");
    replies.push_back(c.reply());
    c.send("# one\nclear\n");  // two lines in one write
    replies.push_back(c.reply());
    replies.push_back(c.reply());
    c.send("\"q\\b\tc\"\n");
    replies.push_back(c.reply());
    c.send("info 12345\nnosuch\n");
    replies.push_back(c.reply());
    replies.push_back(c.reply());
    CloseHandle(c.h);
  });
  ASSERT_EQ(replies.size(), 7u);
  EXPECT_EQ(replies[0].rfind("{\"ok\":true,\"lines\":[\"NAME args...", 0), 0u) << replies[0];
  EXPECT_EQ(replies[0], replies[1]);
  EXPECT_EQ(std::count(replies[0].begin(), replies[0].end(), '"'), 29 * 2 + 4 + 2 * 2);  // 29 strings, 2 keys, 2 quoted quotes in them
  EXPECT_EQ(replies[2], "{\"ok\":true,\"lines\":[\"noted in TorvConsole.log\"]}");
  EXPECT_EQ(replies[3], "{\"ok\":true,\"lines\":[]}");
  EXPECT_EQ(replies[4],
            "{\"ok\":false,\"lines\":[\"no native or command \\\"q\\\\b\\u0009c\\\" (help lists the commands)\"]}");
  EXPECT_EQ(replies[5], "{\"ok\":true,\"lines\":[\"not in the NativeDB\",\"id 0x0000000000003039, not in this game build\"]}");
  EXPECT_EQ(replies[6], "{\"ok\":false,\"lines\":[\"no native or command nosuch (help lists the commands)\"]}");
}

TEST_F(Pipe, NativesCalledThroughThePipeReallyRun) {
  const int before = coordsCalls;
  std::string reply;
  withClient([&] {
    Client c{connect(name), {}};
    c.send("GET_ENTITY_COORDS me false\n");
    reply = c.reply();
    CloseHandle(c.h);
  });
  EXPECT_EQ(coordsCalls, before + 1);
  const size_t n = console::results().size();
  EXPECT_EQ(reply, "{\"ok\":true,\"lines\":[\"$" + std::to_string(n) + " = (1.50, -2.25, 30.50)\"]}");
}

TEST_F(Pipe, LongAndBinaryLines) {
  std::vector<std::string> replies;
  const std::string tooLong = "{\"ok\":false,\"lines\":[\"a line is at most 4096 bytes\"]}";
  withClient([&] {
    Client c{connect(name), {}};
    c.send("#" + std::string(4095, 'x') + "\n");  // exactly 4096 bytes: runs
    replies.push_back(c.reply());
    c.send("#" + std::string(4096, 'x') + "\r\n");  // 4097: refused
    replies.push_back(c.reply());
    // 12 KiB of blanks, then help: far over the limit, and its tail never runs.
    for (int i = 0; i < 3; ++i) c.send(std::string(4096, ' '));
    c.send("help\n");
    replies.push_back(c.reply());
    c.send(std::string("\x01\x02\xFF\x00zz\n", 7));
    replies.push_back(c.reply());
    c.send("# still here\n");
    replies.push_back(c.reply());
    CloseHandle(c.h);
  });
  ASSERT_EQ(replies.size(), 5u);
  EXPECT_EQ(replies[0], "{\"ok\":true,\"lines\":[\"noted in TorvConsole.log\"]}");
  EXPECT_EQ(replies[1], tooLong);
  EXPECT_EQ(replies[2], tooLong);
  EXPECT_EQ(replies[3],
            "{\"ok\":false,\"lines\":[\"no native or command \\u0001\\u0002\xFF\\u0000zz (help lists the commands)\"]}");
  EXPECT_EQ(replies[4], "{\"ok\":true,\"lines\":[\"noted in TorvConsole.log\"]}");
}

TEST_F(Pipe, ANewClientAfterADisconnect) {
  for (int round = 0; round < 2; ++round) {
    std::string reply;
    withClient([&] {
      Client c{connect(name), {}};
      c.send("# round\n");
      reply = c.reply();
      CloseHandle(c.h);
    });
    EXPECT_EQ(reply, "{\"ok\":true,\"lines\":[\"noted in TorvConsole.log\"]}") << round;
  }
}

TEST_F(Pipe, OnlyTheOwnerHasAccess) {
  std::wstring dacl;
  int aces = 0;
  withClient([&] {
    HANDLE h = connect(name);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    dacl = pipeclient::dacl(h, &aces);
    CloseHandle(h);
  });
  EXPECT_EQ(aces, 1);
  // A protected DACL with one allow entry for the owner; generic-all may be shown mapped to the pipe's full access.
  EXPECT_TRUE(dacl == L"D:P(A;;GA;;;OW)" || dacl == L"D:P(A;;FA;;;OW)") << std::string(dacl.begin(), dacl.end());
}

TEST_F(Pipe, NoDescriptorNoPipe) {
  const uint64_t mark = harness::mark();
  const std::wstring other = pipeName(L"nosd");
  pipe::startWith(other.c_str(), L"D:P(Q;;;;;nonsense)", pipe::kReplyWaitMs);
  for (int i = 0; i < 50 && harness::countLines(mark, "pipe: the owner-only security descriptor could not be made") == 0;
       ++i)
    Sleep(10);
  EXPECT_EQ(harness::countLines(mark, "pipe: the owner-only security descriptor could not be made ("), 1);
  EXPECT_EQ(harness::countLines(mark, "): no pipe is made"), 1);
  EXPECT_FALSE(WaitNamedPipeW(other.c_str(), 200));
  EXPECT_EQ(CreateFileW(other.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(Pipe, ANameAnotherProgramMadeFirstIsRefused) {
  const std::wstring name = pipeName(L"squat");
  {
    OtherPipe theirs(name);
    ASSERT_NE(theirs.server, INVALID_HANDLE_VALUE);
    ASSERT_NE(theirs.client, INVALID_HANDLE_VALUE);
    const uint64_t mark = harness::mark();
    pipe::startWith(name.c_str(), L"D:P(A;;GA;;;OW)", pipe::kReplyWaitMs);
    EXPECT_EQ(awaitLine(mark, "pipe: " + narrow(name) + " was already made by another program ("), 1);
    EXPECT_EQ(harness::countLines(mark, "): no pipe console (end that program, then restart the game)"), 1);
    // No instance of the hook's joined theirs: with theirs taken, no client gets in.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  EXPECT_FALSE(WaitNamedPipeW(name.c_str(), 200)) << "the hook made an instance of the name";
}

TEST_F(Pipe, TheNameIsNeverFreeBetweenClients) {
  const std::wstring name = pipeName(L"rounds");
  const uint64_t mark = harness::mark();
  pipe::startWith(name.c_str(), L"D:P(A;;GA;;;OW)", pipe::kReplyWaitMs);
  bool listening = false;
  for (int i = 0; i < 200 && !(listening = WaitNamedPipeW(name.c_str(), 10)); ++i) Sleep(10);
  ASSERT_TRUE(listening);
  // Another program tries all the time to make an instance of the name.
  std::atomic<bool> stop{false};
  std::atomic<int> attempts{0}, made{0};
  std::thread squatter([&] {
    while (!stop) {
      HANDLE h = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                  PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
      ++attempts;
      if (h != INVALID_HANDLE_VALUE) {
        ++made;
        CloseHandle(h);
      }
    }
  });
  std::vector<std::string> replies;
  for (int round = 0; round < 20; ++round)
    withClient([&] {
      Client c{connect(name), {}};
      c.send("# round\n");
      replies.push_back(c.reply());
      CloseHandle(c.h);
    });
  stop = true;
  squatter.join();
  EXPECT_GT(attempts, 20);
  EXPECT_EQ(made, 0) << "the name was free between two clients";
  EXPECT_EQ(replies, std::vector<std::string>(20, "{\"ok\":true,\"lines\":[\"noted in TorvConsole.log\"]}"));
  EXPECT_EQ(harness::countLines(mark, "pipe: " + narrow(name)), 0) << "the hook had to make its pipe again";
}

TEST_F(Pipe, ARequestTheTickDoesNotAnswerIsGivenUpAfterTheWait) {
  const std::wstring name = pipeName(L"wait");
  pipe::startWith(name.c_str(), L"D:P(A;;GA;;;OW)", 1000);
  Client c{connect(name), {}};
  ASSERT_NE(c.h, INVALID_HANDLE_VALUE);
  // Sends a line on a thread; whether its reply came within ms with no frame run. Then
  // frames run until the reply comes (they free a pipe thread that would wait for ever).
  auto ask = [&](const std::string& line, int ms, std::string& reply) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      c.send(line);
      reply = c.reply();
      done = true;
    });
    for (int i = 0; i < ms / 10 && !done; ++i) Sleep(10);
    const bool inTime = done;
    for (int i = 0; i < 2000 && !done; ++i) {
      harness::runFrame();
      Sleep(2);
    }
    t.join();
    return inTime;
  };
  const uint64_t mark = harness::mark();
  const int calls = coordsCalls;
  std::string reply;

  // No tick at all (stand-down, no game image yet, loading): still queued, never run.
  EXPECT_TRUE(ask("GET_ENTITY_COORDS me false\n", 5000, reply)) << "the reply waited for a tick";
  EXPECT_EQ(reply,
            "{\"ok\":false,\"lines\":[\"not run: the game ran no script tick for 1 s (loading, paused or Torvalen "
            "off)\"]}");
  for (int i = 0; i < 5; ++i) harness::runFrame();
  EXPECT_EQ(coordsCalls, calls) << "a request given up still ran";
  EXPECT_EQ(harness::countLines(
                mark, "pipe: a request waited 1 s for the game's script tick: not run, answered with ok false"),
            1);

  // Taken by the tick, which is held up past the wait inside the command.
  coordsSleepMs = 2500;
  ask("GET_ENTITY_COORDS me false\n", 0, reply);
  coordsSleepMs = 0;
  EXPECT_EQ(coordsCalls, calls + 1);
  EXPECT_EQ(reply,
            "{\"ok\":false,\"lines\":[\"no answer after 1 s: the game took the command but did not finish it\"]}");
  EXPECT_EQ(harness::countLines(
                mark, "pipe: a request taken by the tick had no answer after 1 s: answered with ok false"),
            1);

  // The connection stays in step: the next line gets its own reply.
  ask("# next\n", 0, reply);
  EXPECT_EQ(reply, "{\"ok\":true,\"lines\":[\"noted in TorvConsole.log\"]}");
  CloseHandle(c.h);
}
