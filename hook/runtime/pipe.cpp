// Pipe console: a server thread moves request lines and replies; the
// commands run on the game's script thread in the tick.
#include "pipe.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "core.h"
#include "pipetext.h"
#include "scripts.h"

namespace pipe {
namespace {
// Shared by the pipe thread and the tick: a request given up by the pipe thread may still be
// in the tick's hands.
struct Request {
  std::string line;
  std::string reply;
  bool done = false;
};
using RequestPtr = std::shared_ptr<Request>;

struct Server {
  std::wstring name, sddl;
  DWORD replyWaitMs;
};
SRWLOCK queueLock = SRWLOCK_INIT;
CONDITION_VARIABLE answered = CONDITION_VARIABLE_INIT;
std::deque<RequestPtr> queue;

// Queues the line for the tick and waits for its reply, at most waitMs. A request still
// queued then is taken out and never runs; one the tick already took answers into nothing.
std::string answer(const std::string& line, DWORD waitMs) {
  RequestPtr r = std::make_shared<Request>();
  r->line = line;
  const ULONGLONG deadline = GetTickCount64() + waitMs;
  AcquireSRWLockExclusive(&queueLock);
  queue.push_back(r);
  for (ULONGLONG now = GetTickCount64(); !r->done && now < deadline; now = GetTickCount64())
    SleepConditionVariableSRW(&answered, &queueLock, (DWORD)(deadline - now), 0);
  const bool done = r->done;
  bool queued = false;
  if (!done) {
    auto it = std::find(queue.begin(), queue.end(), r);
    queued = it != queue.end();
    if (queued) queue.erase(it);
  }
  ReleaseSRWLockExclusive(&queueLock);
  if (done) return std::move(r->reply);
  const unsigned secs = (waitMs + 999) / 1000;
  char text[160];
  if (queued) {
    core::log("pipe: a request waited %u s for the game's script tick: not run, answered with ok false", secs);
    snprintf(text, sizeof text, "not run: the game ran no script tick for %u s (loading, paused or Torvalen off)",
             secs);
  } else {
    core::log("pipe: a request taken by the tick had no answer after %u s: answered with ok false", secs);
    snprintf(text, sizeof text, "no answer after %u s: the game took the command but did not finish it", secs);
  }
  return reply({text}, false);
}

bool writeAll(HANDLE h, const std::string& text) {
  DWORD n = 0;
  return WriteFile(h, text.data(), (DWORD)text.size(), &n, nullptr) && n == text.size();
}

void serveClient(HANDLE h, DWORD waitMs) {
  LineReader reader;
  std::vector<Line> lines;
  char buf[kMaxLine];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr) || got == 0) return;
    lines.clear();
    reader.feed(buf, got, lines);
    for (const Line& l : lines)
      if (!writeAll(h, (l.tooLong ? std::string(kTooLongReply) : answer(l.text, waitMs)) + "\n")) return;
  }
}

// The pipe's one instance. It must be the first of its name: another program (another
// account, too) that made the name first would own the pipe and see every command. Where
// the system does not refuse a second "first" instance, the instance count tells.
HANDLE makeInstance(const wchar_t* name, SECURITY_ATTRIBUTES* sa) {
  HANDLE h = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                              PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 65536,
                              65536, 0, sa);
  DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  DWORD instances = 0;
  if (h != INVALID_HANDLE_VALUE && GetNamedPipeHandleStateW(h, nullptr, &instances, nullptr, nullptr, nullptr, 0) &&
      instances > 1) {
    CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    error = ERROR_ACCESS_DENIED;
  }
  if (h != INVALID_HANDLE_VALUE) return h;
  if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY)
    core::log("pipe: %ls was already made by another program (%lu): no pipe console (end that program, then "
              "restart the game)",
              name, error);
  else
    core::log("pipe: %ls could not be made (%lu)", name, error);
  return INVALID_HANDLE_VALUE;
}

DWORD WINAPI serve(void* p) {
  const Server server = *(Server*)p;
  delete (Server*)p;
  const wchar_t* name = server.name.c_str();
  PSECURITY_DESCRIPTOR sd = nullptr;
  // Never the default security: without the owner-only descriptor there is no pipe.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(server.sddl.c_str(), SDDL_REVISION_1, &sd, nullptr)) {
    core::log("pipe: the owner-only security descriptor could not be made (%lu): no pipe is made",
              GetLastError());
    return 0;
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
  // One instance serves client after client, so the name is never free between them.
  HANDLE h = INVALID_HANDLE_VALUE;
  for (;;) {
    if (h == INVALID_HANDLE_VALUE && (h = makeInstance(name, &sa)) == INVALID_HANDLE_VALUE) break;
    const bool connected = ConnectNamedPipe(h, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    // A client gone before it was taken (ERROR_NO_DATA) leaves the instance as it was.
    const bool reusable = connected || GetLastError() == ERROR_NO_DATA;
    if (connected) serveClient(h, server.replyWaitMs);
    DisconnectNamedPipe(h);
    if (!reusable) {
      CloseHandle(h);
      h = INVALID_HANDLE_VALUE;
    }
  }
  LocalFree(sd);
  return 0;
}

struct Captured {
  const std::string* line;
  std::vector<console::CapturedLine> lines;
};
void runOne(void* p) {
  Captured* c = (Captured*)p;
  c->lines = console::runCaptured(*c->line);
}
}  // namespace

void start(const wchar_t* name) { startWith(name, L"D:P(A;;GA;;;OW)", kReplyWaitMs); }

void startWith(const wchar_t* name, const wchar_t* sddl, unsigned long replyWaitMs) {
  // The thread runs for the life of the process: it keeps the hook loaded.
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCWSTR)(void*)&serve, &self);
  Server* server = new Server{name, sddl, replyWaitMs};
  if (HANDLE t = CreateThread(nullptr, 0, serve, server, 0, nullptr))
    CloseHandle(t);
  else
    delete server;
  core::log("pipe: listening on %ls ([pipe] on = 1 in Torvalen.ini)", name);
}

void runRequests() {
  std::deque<RequestPtr> taken;
  AcquireSRWLockExclusive(&queueLock);
  taken.swap(queue);
  ReleaseSRWLockExclusive(&queueLock);
  if (taken.empty()) return;
  // The hook's own context, so that the natives a request calls really run.
  scripts::Context* before = scripts::current();
  scripts::setCurrent(scripts::hookContext());
  for (const RequestPtr& r : taken) {
    Captured c{&r->line, {}};
    const uint32_t code = core::callGuarded(runOne, &c);
    bool ok = code == 0;
    if (code) {
      console::setCapture(nullptr);
      core::log("pipe: a request faulted (0x%08X): answered with ok false", code);
    }
    std::vector<std::string> texts;
    for (const console::CapturedLine& l : c.lines) {
      texts.push_back(l.text);
      if (l.error) ok = false;
    }
    std::string text = reply(texts, ok);
    AcquireSRWLockExclusive(&queueLock);
    r->reply.swap(text);
    r->done = true;
    ReleaseSRWLockExclusive(&queueLock);
  }
  scripts::setCurrent(before);
  WakeAllConditionVariable(&answered);
}
}  // namespace pipe
