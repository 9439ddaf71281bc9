// Data files: line reader and file writer.
#include "core/files.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>

#include "core/clock.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"

namespace util {

namespace {

struct Pending {
  std::string text;
  uint64_t generation = 0;
};

// Lock order: the write lock may be held while taking the queue lock, never
// the other way round.
SRWLOCK g_queueLock = SRWLOCK_INIT;
SRWLOCK g_writeLock = SRWLOCK_INIT;
std::map<std::wstring, Pending> g_pending;
std::map<std::wstring, double> g_holds;
uint64_t g_generation = 0;
bool g_writerRunning = false;
// Paths that could not be read this session (by pathKey), with the text last
// written to each (none yet: absent from the map's value).
struct Kept {
  DWORD error = 0;  // of the read that failed
  bool written = false;
  std::string text;
};
std::map<std::wstring, Kept> g_inMemory;
int g_readTries = 10;
DWORD g_readWaitMs = 100;
WriteCalls g_writeCalls;

struct QueueLock {
  QueueLock() { AcquireSRWLockExclusive(&g_queueLock); }
  ~QueueLock() { ReleaseSRWLockExclusive(&g_queueLock); }
};

// One spelling per file: case, slashes and doubled separators do not matter.
std::wstring pathKey(const std::wstring& path) {
  std::wstring key;
  key.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    wchar_t c = path[i] == L'/' ? L'\\' : (wchar_t)towlower(path[i]);
    if (c == L'\\' && i > 1 && !key.empty() && key.back() == L'\\') continue;
    key += c;
  }
  return key;
}

// Keeps a write to a path kept in memory there; false when the path is not.
// first: set when this is the path's first change since it could not be read.
// Queue lock held.
bool keepInMemory(const std::wstring& path, const std::string& text, bool* first) {
  auto it = g_inMemory.find(pathKey(path));
  if (it == g_inMemory.end()) return false;
  *first = !it->second.written;
  it->second.written = true;
  it->second.text = text;
  g_pending.erase(path);
  return true;
}

// The player is told at the read and again at the first change that stays in
// memory, whatever the warnings setting: that work is gone at exit.
void tellNotKept(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  toastUnsaved("Couldn't read %s: changes won't be saved this session", toUtf8(name).c_str());
}

bool missingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_PATHNAME || error == ERROR_INVALID_DRIVE;
}

// One try at the file itself.
FileRead readOnce(const std::wstring& path) {
  FileRead r;
  const DWORD attr = GetFileAttributesW(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) {
    r.error = GetLastError();
    r.state = missingError(r.error) ? ReadState::Missing : ReadState::Unreadable;
    return r;
  }
  if (attr & FILE_ATTRIBUTE_DIRECTORY) return r;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    r.error = GetLastError();
    r.state = missingError(r.error) ? ReadState::Missing : ReadState::Unreadable;
    return r;
  }
  char chunk[16384];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &n, nullptr)) {
      r.error = GetLastError();
      CloseHandle(h);
      r.state = ReadState::Unreadable;
      r.text.clear();
      return r;
    }
    if (n == 0) break;
    r.text.append(chunk, n);
  }
  CloseHandle(h);
  r.state = ReadState::Read;
  return r;
}

}  // namespace

FileRead readFile(const std::wstring& path) {
  {
    QueueLock lock;
    auto p = g_pending.find(path);
    if (p != g_pending.end()) return FileRead{ReadState::Read, p->second.text, 0};
    auto k = g_inMemory.find(pathKey(path));
    if (k != g_inMemory.end())
      return k->second.written ? FileRead{ReadState::Read, k->second.text, 0}
                               : FileRead{ReadState::Unreadable, std::string(), k->second.error};
  }
  FileRead r = readOnce(path);
  // A sync client or a scanner holds a file for a moment: try again for
  // about a second before the session gives up on it.
  for (int tries = 1; r.state == ReadState::Unreadable && tries < g_readTries; ++tries) {
    Sleep(g_readWaitMs);
    r = readOnce(path);
  }
  if (r.state != ReadState::Unreadable) return r;
  bool first = false;
  {
    QueueLock lock;
    first = g_inMemory.emplace(pathKey(path), Kept{r.error, false, std::string()}).second;
  }
  if (first) {
    log("could not read %s (Windows error %lu): its changes stay in memory this session",
        toUtf8(path).c_str(), (unsigned long)r.error);
    tellNotKept(path);
  }
  return r;
}

bool inMemoryOnly(const std::wstring& path) {
  QueueLock lock;
  return g_inMemory.count(pathKey(path)) != 0;
}

void setReadRetries(int tries, DWORD waitMs) {
  g_readTries = std::max(1, tries);
  g_readWaitMs = waitMs;
}

void forgetInMemoryPaths() {
  QueueLock lock;
  g_inMemory.clear();
}

WriteCalls& writeCalls() { return g_writeCalls; }

bool pendingText(const std::wstring& path, std::string* out) {
  QueueLock lock;
  auto it = g_pending.find(path);
  if (it == g_pending.end()) return false;
  if (out) *out = it->second.text;
  return true;
}

bool writesHeld(const std::wstring& path) {
  auto it = g_holds.find(path);
  return it != g_holds.end() && now() < it->second;
}

bool writerRunning() {
  QueueLock lock;
  return g_writerRunning;
}

std::vector<std::string> readLines(const std::wstring& path) { return splitLines(readFile(path).text); }

bool fileExists(const std::wstring& path) {
  if (pendingText(path, nullptr)) return true;
  DWORD attr = GetFileAttributesW(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool writeFileAtomic(const std::wstring& path, const std::string& text) {
  // Each write has a temporary file of its own, made exclusively, so that two
  // writers of the path (an old and a new copy of the menu across a reload
  // have a write lock each) never write into one.
  static uint32_t counter = 0;
  std::wstring tmp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int tries = 0; tries < 16 && h == INVALID_HANDLE_VALUE; ++tries) {
    wchar_t tag[40];
    swprintf(tag, 40, L".%lX-%lX.tmp", (unsigned long)GetCurrentThreadId(), (unsigned long)++counter);
    tmp = path + tag;
    h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  size_t done = 0;
  while (done < text.size()) {
    const DWORD part = (DWORD)std::min<size_t>(text.size() - done, 1u << 24);
    DWORD wrote = 0;
    if (!WriteFile(h, text.data() + done, part, &wrote, nullptr) || wrote != part) break;
    done += part;
  }
  // On disk before the move: a power cut after it never leaves an empty file
  // where the old one was.
  bool ok = done == text.size() && g_writeCalls.flush(h) != 0;
  ok = CloseHandle(h) != 0 && ok;
  // Another writer's move onto the same target can refuse this one for a
  // moment: a few more tries before it counts as failed.
  for (int tries = 0; ok; ++tries) {
    if (g_writeCalls.move(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD error = GetLastError();
    ok = tries < 8 && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION);
    if (ok) Sleep(2);
  }
  DeleteFileW(tmp.c_str());
  return false;
}

bool writeFileNow(const std::wstring& path, const std::string& text) {
  bool kept = false, first = false;
  {
    QueueLock lock;
    g_pending.erase(path);
    if (writesHeld(path)) return true;
    kept = keepInMemory(path, text, &first);
  }
  if (kept) {
    if (first) tellNotKept(path);
    return false;
  }
  // The write lock also makes this wait for a writer-thread write in
  // progress, so this newer text lands last.
  AcquireSRWLockExclusive(&g_writeLock);
  bool ok = writeFileAtomic(path, text);
  ReleaseSRWLockExclusive(&g_writeLock);
  return ok;
}

void flushWrite(const std::wstring& path, const std::string& text, uint64_t generation) {
  AcquireSRWLockExclusive(&g_writeLock);
  AcquireSRWLockExclusive(&g_queueLock);
  bool first = false;
  auto it = g_pending.find(path);
  if (it != g_pending.end() && it->second.generation == generation && keepInMemory(path, text, &first))
    it = g_pending.end();
  if (it != g_pending.end() && it->second.generation == generation) {
    ReleaseSRWLockExclusive(&g_queueLock);
    if (!writeFileAtomic(path, text)) log("could not write %s", toUtf8(path).c_str());
    AcquireSRWLockExclusive(&g_queueLock);
    it = g_pending.find(path);
    if (it != g_pending.end() && it->second.generation == generation) g_pending.erase(it);
  }
  ReleaseSRWLockExclusive(&g_queueLock);
  ReleaseSRWLockExclusive(&g_writeLock);
  if (first) tellNotKept(path);
}

// Writes queued texts until the queue is empty; called and returns with the
// queue lock held.
void drainQueue() {
  while (!g_pending.empty()) {
    auto first = g_pending.begin();
    std::wstring path = first->first;
    std::string text = first->second.text;
    uint64_t generation = first->second.generation;
    ReleaseSRWLockExclusive(&g_queueLock);
    flushWrite(path, text, generation);
    AcquireSRWLockExclusive(&g_queueLock);
  }
}

DWORD WINAPI writerThread(LPVOID module) {
  AcquireSRWLockExclusive(&g_queueLock);
  drainQueue();
  g_writerRunning = false;
  ReleaseSRWLockExclusive(&g_queueLock);
  FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
  return 0;
}

void flushWrites() {
  AcquireSRWLockExclusive(&g_queueLock);
  drainQueue();
  ReleaseSRWLockExclusive(&g_queueLock);
  AcquireSRWLockExclusive(&g_writeLock);  // a write in progress ends first
  ReleaseSRWLockExclusive(&g_writeLock);
}

void writeFileAsync(const std::wstring& path, const std::string& text) {
  AcquireSRWLockExclusive(&g_queueLock);
  bool first = false;
  if (writesHeld(path) || keepInMemory(path, text, &first)) {
    ReleaseSRWLockExclusive(&g_queueLock);
    if (first) tellNotKept(path);
    return;
  }
  uint64_t generation = ++g_generation;
  g_pending[path] = Pending{text, generation};
  if (!g_writerRunning) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&writerThread), &module)) {
      ReleaseSRWLockExclusive(&g_queueLock);
      flushWrite(path, text, generation);
      return;
    }
    HANDLE thread = CreateThread(nullptr, 65536, writerThread, module, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                 nullptr);
    if (!thread) {
      FreeLibrary(module);
      ReleaseSRWLockExclusive(&g_queueLock);
      flushWrite(path, text, generation);
      return;
    }
    g_writerRunning = true;
    CloseHandle(thread);
  }
  ReleaseSRWLockExclusive(&g_queueLock);
}

void holdWrites(const std::vector<std::wstring>& paths, double seconds) {
  {
    QueueLock lock;
    double t = now();
    for (const std::wstring& p : paths) {
      g_holds[p] = t + seconds;
      g_pending.erase(p);
    }
  }
  AcquireSRWLockExclusive(&g_writeLock);
  ReleaseSRWLockExclusive(&g_writeLock);
}

bool readIni(Ini& ini, const std::wstring& path) {
  ini.pairs.clear();
  const FileRead r = readFile(path);
  if (r.state != ReadState::Read) return false;
  iniParseLines(ini, splitLines(r.text));
  return true;
}

bool writeIni(const Ini& ini, const std::wstring& path, const char* header) {
  return writeFileNow(path, iniText(ini, header));
}

void writeIniAsync(const Ini& ini, const std::wstring& path, const char* header) {
  writeFileAsync(path, iniText(ini, header));
}

}  // namespace util
