// The archive-mod job table, queue and worker thread, and one tool run.
#include <windows.h>

#include <condition_variable>
#include <deque>

#include "core.h"
#include "rpfmod.h"

namespace rpfmod {
namespace {
// Runs the outside tool for queued jobs, one after another, on a worker thread that the first
// accepted job starts. queueJob files a job under a new id in the table and the queue; the worker
// takes it from the queue, and run finds the tool, adds the loader if needed, and collects output
// through a pipe until the tool ends or is stopped. jobsMutex guards the table, queue, ids and
// worker flag, while each job's text has its own lock and its state is atomic, so callers can poll
// during a run.
std::mutex jobsMutex;
std::condition_variable jobsReady;
// Holds jobs for lookup by id, finished ones included, while the queue holds only those waiting to
// run.
std::deque<std::shared_ptr<Job>> table;
std::deque<std::shared_ptr<Job>> queue;
int32_t nextId = 1;
bool workerStarted = false;
std::atomic<uint32_t> limitMs{kRunLimitMs};

DWORD WINAPI workerThread(void*) {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      // The lock ends with this block, before run, so that queueing and polling do not wait for a
      // tool run that can last minutes.
      std::unique_lock<std::mutex> lock(jobsMutex);
      jobsReady.wait(lock, [] { return !queue.empty(); });
      job = std::move(queue.front());
      queue.pop_front();
    }
    job->run();
  }
}

std::wstring folderOf(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// Whole minutes are named as such: 600000 gives "10 minutes", but 90000 gives "90000 ms".
std::string limitText(uint32_t ms) {
  if (ms >= 60000 && ms % 60000 == 0) return std::to_string(ms / 60000) + " minutes";
  return std::to_string(ms) + " ms";
}
}  // namespace

void setRunLimitMs(uint32_t ms) { limitMs = ms ? ms : kRunLimitMs; }
uint32_t runLimitMs() { return limitMs; }

int32_t queueJob(std::vector<std::wstring> args, bool needsLoader, const std::string& refusal) {
  auto job = std::make_shared<Job>();
  job->args = std::move(args);
  job->needsLoader = needsLoader;
  std::lock_guard<std::mutex> lock(jobsMutex);
  job->id = nextId++;
  table.push_back(job);
  // The oldest job goes, whatever its state. If it is still queued or running, the other shared
  // pointers keep it alive and it finishes, but its id is no longer found.
  if (table.size() > kMaxJobs) table.pop_front();
  if (!refusal.empty()) {
    // Takes outputLock while jobsMutex is held. Code holding outputLock must therefore not take
    // jobsMutex, or the two could deadlock.
    job->fail(refusal);
    return job->id;
  }
  queue.push_back(job);
  if (!workerStarted) {
    HANDLE t = CreateThread(nullptr, 0, workerThread, nullptr, 0, nullptr);
    if (!t) {
      // Still under the lock, so the last entry is this job. workerStarted stays false, and the
      // next call tries to start the thread again.
      queue.pop_back();
      job->fail("the archive-mod worker thread did not start (Windows error " + std::to_string(GetLastError()) +
                ")");
      return job->id;
    }
    CloseHandle(t);
    workerStarted = true;
  }
  jobsReady.notify_one();
  return job->id;
}

std::shared_ptr<Job> findJob(int32_t id) {
  std::lock_guard<std::mutex> lock(jobsMutex);
  for (const auto& job : table)
    if (job->id == id) return job;
  return nullptr;
}

void Job::appendOutput(const std::string& text) {
  std::lock_guard<std::mutex> lock(outputLock);
  output += text;
  keepTail(output, kOutputLimit);
}

std::string Job::outputCopy() {
  std::lock_guard<std::mutex> lock(outputLock);
  return output;
}

void Job::fail(const std::string& text) {
  appendOutput(text + "\n");
  core::log("torvrpf job %d failed: %s", id, text.c_str());
  // Set after the text is stored, so a caller that sees Failed can already read the reason.
  state.exchange(Failed);
}

void Job::run() {
  state.exchange(Running);
  const std::wstring tool = findTool();
  if (tool.empty()) {
    fail(iniValue(L"exe").empty()
             ? "torvrpf.exe not found: run install.bat from the Torvalen release zip, or name it in Torvalen.ini "
               "[torvrpf] exe="
             : "Torvalen.ini [torvrpf] exe= names no file");
    return;
  }
  const std::wstring target = core::hookDir() + L"\\torvrpf_mods.dll";
  if (needsLoader && !isFile(target)) {
    const std::wstring source = folderOf(tool) + L"\\torvrpf_mods.dll";
    const DWORD a = GetFileAttributesW(source.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) {
      fail("torvrpf_mods.dll is neither in the mods folder nor beside torvrpf.exe");
      return;
    }
    // TRUE makes the copy fail rather than overwrite a file that appeared since the check. The
    // isFile test below then accepts that file as good enough.
    if (CopyFileW(source.c_str(), target.c_str(), TRUE)) {
      appendOutput("torvrpf_mods.dll added to the mods folder (torvrpf's mod loader)\n");
      core::log("torvrpf_mods.dll copied into the mods folder from %s", core::toUtf8(source).c_str());
    } else {
      const DWORD error = GetLastError();
      if (!isFile(target)) {
        fail("torvrpf_mods.dll could not be copied into the mods folder (Windows error " + std::to_string(error) +
             ")");
        return;
      }
    }
  }
  std::string what;
  if (!args.empty()) what = core::toUtf8(args[0]) + " ";
  if (args.size() > 1) what += core::toUtf8(args[1]);
  core::log("torvrpf job %d: %s", id, what.c_str());

  bool stopped = false;
  const int code = runTool(tool, &stopped);
  if (stopped) {
    fail("torvrpf did not end within " + limitText(runLimitMs()) + " and was stopped");
  } else if (code != 0) {
    fail("torvrpf exited with " + std::to_string(code));
  } else {
    core::log("torvrpf job %d done", id);
    state.exchange(Done);
  }
}

int Job::runTool(const std::wstring& tool, bool* stopped) {
  *stopped = false;
  std::wstring line;
  appendArg(line, tool);
  for (const std::wstring& a : args) appendArg(line, a);

  // TRUE makes handles created with this inheritable, which the tool needs for its end of the pipe
  // and for NUL.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  DWORD error = 0;
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  const bool piped = CreatePipe(&readEnd, &writeEnd, &sa, 65536);
  if (piped)
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  else
    error = GetLastError();
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  if (nul == INVALID_HANDLE_VALUE && !error) error = GetLastError();

  // The tool inherits the two standard handles and nothing else.
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = nul;
  si.StartupInfo.hStdOutput = writeEnd;
  si.StartupInfo.hStdError = writeEnd;
  HANDLE inherited[2] = {nul, writeEnd};
  SIZE_T listSize = 0;
  // This call is expected to fail; it only reports how many bytes the list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<unsigned char> listBytes(listSize ? listSize : 1);
  auto* list = (LPPROC_THREAD_ATTRIBUTE_LIST)listBytes.data();
  bool listReady = false;
  if (listSize && InitializeProcThreadAttributeList(list, 1, 0, &listSize)) {
    listReady = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                          nullptr, nullptr);
    if (!listReady) {
      if (!error) error = GetLastError();
      DeleteProcThreadAttributeList(list);
    }
  } else if (!error) {
    error = GetLastError();
  }
  si.lpAttributeList = list;

  PROCESS_INFORMATION pi{};
  bool started = false;
  if (piped && nul != INVALID_HANDLE_VALUE && listReady) {
    const std::wstring dir = folderOf(tool);
    // The explicit program path prevents a search for the executable, and line must be a writable
    // buffer because CreateProcessW may change it.
    started = CreateProcessW(tool.c_str(), line.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, nullptr,
                             dir.empty() ? nullptr : dir.c_str(), &si.StartupInfo, &pi);
    if (!started) error = GetLastError();
  }
  if (listReady) DeleteProcThreadAttributeList(list);
  // The tool has its own copy by now. If this one stayed open, the pipe would never count as
  // closed and the read loop could not end that way.
  if (writeEnd) CloseHandle(writeEnd);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);

  if (!started) {
    if (readEnd) CloseHandle(readEnd);
    appendOutput("torvrpf.exe did not start (Windows error " + std::to_string(error) + ")\n");
    return -1;
  }

  // Reads what has arrived, and waits between reads, until every writer has
  // closed the pipe or the run limit has passed.
  const ULONGLONG deadline = GetTickCount64() + runLimitMs();
  char piece[4096];
  for (;;) {
    DWORD avail = 0;
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &avail, nullptr)) break;
    if (avail) {
      DWORD got = 0;
      // Asks for no more than has arrived, so the read does not block past the deadline check.
      if (!ReadFile(readEnd, piece, avail < sizeof piece ? avail : (DWORD)sizeof piece, &got, nullptr) || !got)
        break;
      appendOutput(std::string(piece, got));
      continue;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) {
      *stopped = true;
      break;
    }
    const DWORD wait = deadline - now < 10 ? (DWORD)(deadline - now) : 10;
    // A process started by the tool can hold the pipe open after the tool ends. Waiting on the
    // ended tool would return at once and spin, so this sleeps instead.
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
      Sleep(wait);
    else
      WaitForSingleObject(pi.hProcess, wait);
  }
  CloseHandle(readEnd);
  if (!*stopped) {
    const ULONGLONG now = GetTickCount64();
    // A closed pipe does not mean the tool has ended, so the rest of the same time limit goes to
    // waiting for its exit.
    if (WaitForSingleObject(pi.hProcess, now < deadline ? (DWORD)(deadline - now) : 0) != WAIT_OBJECT_0)
      *stopped = true;
  }
  DWORD code = 1;
  if (*stopped) {
    TerminateProcess(pi.hProcess, 1);
    // Termination is asynchronous; this gives it up to five seconds to complete.
    WaitForSingleObject(pi.hProcess, 5000);
  } else if (!GetExitCodeProcess(pi.hProcess, &code)) {
    // An unreadable exit code counts as failure, since run takes only 0 as success.
    code = 1;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return (int)(int32_t)code;
}
}  // namespace rpfmod
