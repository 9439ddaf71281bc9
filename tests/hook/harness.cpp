/*
 * Runs the hook's tick in the test process with no game: setUp installs the fake handlers and
 * elects thread 1, and runFrame then calls the detour, which can read frame and thread back
 * through those handlers. This state is global and lives as long as the process, so tests take
 * mark() and look only at later log lines. A function reaches script context in two ways: inScript
 * registers a script that runs it once, while postJob leaves it in a slot that the looping script
 * from startJobs empties. runSelf shares none of this and starts a new process.
 */
#include "harness.h"

#include <cstdio>
#include <cstring>

#include "election.h"
#include "pluginlist.h"
#include "scripts.h"
#include "torvalen.h"

namespace harness {
int64_t frame = 1000;
int64_t thread = 1;
int trampolineCalls = 0;
namespace {
std::wstring dir;
bool ready = false;
std::function<void()> body;
std::function<void()> pending;
bool done = false;

void scriptOnce() {
  // Cleared only after the call returns, because inScript takes an empty body as the sign that the
  // function ran to its end.
  body();
  body = nullptr;
}

void jobScript() {
  for (;;) {
    if (pending) {
      // The slot is cleared by hand because a moved-from std::function has no specified state.
      // done turns true only after the job returns, even if the job itself waits for some frames.
      auto job = std::move(pending);
      pending = nullptr;
      job();
      done = true;
    }
    scriptWait(0);
  }
}
}  // namespace

void frameCount(NativeCallContext* c) { c->results[0] = (uint64_t)frame; }
void threadId(NativeCallContext* c) { c->results[0] = (uint64_t)thread; }
void trampoline(NativeCallContext*) { ++trampolineCalls; }

void setUp() {
  // Each test or suite may call this; the folder, the handlers and the election are set up once
  // per process.
  if (ready) return;
  ready = true;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  dir = std::wstring(temp) + L"torvalen-test-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  core::adopt(GetModuleHandleW(nullptr), dir);
  core::setTickHandlers((void*)&frameCount, (void*)&threadId, (void*)&trampoline);
  // Comes last, since the election runs frames and those need the handlers.
  elect();
}

void callDetour() {
  uint64_t args[1] = {};
  uint64_t res[4] = {};
  NativeCallContext ctx{args, res, 0, 4};
  core::tickDetour(&ctx);
}

void runFrame(int64_t fromThread, int calls) {
  thread = fromThread;
  // All calls of one runFrame see the same frame number; it goes up only after the last of them.
  for (int i = 0; i < calls; ++i) callDetour();
  ++frame;
}

uint64_t floats(float lo, float hi) {
  uint32_t a, b;
  memcpy(&a, &lo, 4);
  memcpy(&b, &hi, 4);
  // b is widened before the shift, as shifting a 32-bit value by 32 is undefined. floats(1.0f,
  // 2.0f) gives 0x400000003F800000.
  return a | ((uint64_t)b << 32);
}

void elect() {
  while (core::electedThread() != 1) runFrame(1);
  runFrame(1);
}

const std::wstring& folder() { return dir; }

std::wstring builtPath(const char* built) {
  std::wstring from;
  // "/tmp/a.dll" becomes "Z:\tmp\a.dll"; a path with a drive letter only has its slashes turned.
  for (const char* c = built; *c; ++c) from += *c == '/' ? L'\\' : (wchar_t)*c;
  if (from[0] == L'\\') from = L"Z:" + from;
  return from;
}

std::string fileText(const std::wstring& path, const std::string& missing) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return missing;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

uint64_t mark() {
  std::vector<logtext::Line> none;
  // No line is newer than the highest possible counter, so none is collected and only the returned
  // counter matters.
  return core::logSince(~0ull, none);
}

std::vector<std::string> linesSince(uint64_t m) {
  std::vector<logtext::Line> got;
  core::logSince(m, got);
  std::vector<std::string> out;
  for (auto& l : got) out.push_back(l.text);
  return out;
}

HMODULE addPlugin(const wchar_t* file, uint32_t status) {
  static uintptr_t next = 0x6000000;
  HMODULE m = (HMODULE)next;
  next += 0x100000;
  std::lock_guard<std::mutex> lock(plugins::listMutex);
  if (status == 0)
    plugins::records.push_back(
        new plugins::PluginRecord{m, (uintptr_t)m, (uintptr_t)m + 0x1000, plugins::rows.size(), 0, 0, {}});
  plugins::rows.push_back({file, status, -1.0f, -1.0f});
  return m;
}

void clearPlugins() {
  std::lock_guard<std::mutex> lock(plugins::listMutex);
  for (auto* r : plugins::records) scriptUnregister(r->module);
  for (auto* r : plugins::records) delete r;
  plugins::records.clear();
  plugins::rows.clear();
}

int countLines(uint64_t m, const std::string& text) {
  int n = 0;
  // Counts lines, not matches: a line holding the text twice adds 1.
  for (const std::string& l : linesSince(m)) n += l.find(text) != std::string::npos;
  return n;
}

bool inScript(HMODULE plugin, std::function<void()> fn) {
  body = std::move(fn);
  scriptRegister(plugin, scriptOnce);
  runFrame();
  runFrame();
  return !body;
}

void startJobs(HMODULE plugin) { scriptRegister(plugin, jobScript); }

void postJob(std::function<void()> job) {
  // Reset before the job is handed over, so an earlier job's result can't be taken for this one's.
  // There is a single slot: posting again before a frame has taken the job replaces it.
  done = false;
  pending = std::move(job);
}

bool jobDone() { return done; }
bool runSelf(const wchar_t* filter, const char* env, const char* value, DWORD ms, DWORD* code) {
  *code = 1;
  wchar_t self[MAX_PATH];
  if (!GetModuleFileNameW(nullptr, self, MAX_PATH)) return false;
  std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + filter;
  SetEnvironmentVariableA(env, value);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write to its command line, hence the mutable line.data(). The child gets
  // its copy of the environment here, so the variable can be removed right afterwards.
  const BOOL made = CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  // Read at once, before SetEnvironmentVariableA can change the last error.
  const DWORD error = GetLastError();
  SetEnvironmentVariableA(env, nullptr);
  if (!made) {
    fprintf(stderr, "harness: a copy of this program did not start: error %lu\n", error);
    return false;
  }
  const DWORD waited = WaitForSingleObject(pi.hProcess, ms);
  if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  // TerminateProcess returns before the process is gone; without this wait the exit code could
  // still read as that of a running process.
  WaitForSingleObject(pi.hProcess, 5000);
  GetExitCodeProcess(pi.hProcess, code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return waited == WAIT_OBJECT_0;
}
}  // namespace harness
