// Data files: line reader and file writer.
#include "core/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <set>

#include "common/guard/guard.h"
#include "core/clock.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"

namespace util {

namespace {

struct Pending {
  std::string text;
  uint64_t generation = 0;
  // Its write failed: it stays the file's text, written again at the next
  // write or flush of the path; the writer thread passes it by.
  bool failed = false;
  // Taken over from the copy before, not yet told in this one.
  bool adopted = false;
};

// Lock order: the write lock may be held while taking the queue lock, never
// the other way round.
SRWLOCK g_queueLock = SRWLOCK_INIT;
SRWLOCK g_writeLock = SRWLOCK_INIT;
std::map<std::wstring, Pending> g_pending;
std::map<std::wstring, double> g_holds;
uint64_t g_generation = 0;
bool g_writerRunning = false;
// Paths whose failed write the player was told of, until a write works.
std::set<std::wstring> g_told;
// Set while the write lock's holder holds the queue lock too.
bool g_queueUnderWrite = false;
// Paths that could not be read this session (by pathKey), with the text last
// written to each (none yet: absent from the map's value).
struct Kept {
  DWORD error = 0;  // of the read that failed
  bool written = false;
  std::string text;
};
std::map<std::wstring, Kept> g_inMemory;
// Files only read that could not be read, told once each (by pathKey).
std::set<std::wstring> g_unreadTold;
int g_readTries = 10;
DWORD g_readWaitMs = 100;
WriteCalls g_writeCalls;
// Whether this copy has looked for the texts the copy before handed on.
bool g_keptTakenOver = false;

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

std::string fileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return toUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}
// The player is told at the read and again at the first change that stays in
// memory, whatever the warnings setting: that work is gone at exit.
void tellNotKept(const std::wstring& path) {
  toastUnsaved("Couldn't read %s: changes won't be saved this session", fileName(path).c_str());
}
// Once per file until a write of it works; the log has the path.
void tellNotSaved(const std::wstring& path) {
  toastUnsaved("Couldn't save %s: the change is written with the next save, and is lost if the game closes before "
               "one works (Torvalen.log)",
               fileName(path).c_str());
}

// The texts a copy could not write, handed to the next copy in this process
// across a reload: a block of memory of its own (the module's memory goes
// with it), found through an environment variable named with the process id
// (a child process inherits the variable, not the block). The block: a
// header, then per text its path's length in units, its length in bytes, the
// path and the text. A copy takes only a block of its own layout version; the
// first layout had no version, and the process id (a multiple of 4) where the
// version now stands, so neither reads the other's block.
constexpr uint32_t kKeptMagic = 0x5450454B;  // "KEPT"
constexpr uint32_t kKeptVersion = 2;
struct KeptHeader {
  uint32_t magic;
  uint32_t version;
  uint32_t process;
  uint32_t reserved;
  uint64_t bytes;  // the whole block
  uint64_t count;
};
struct KeptEntry {
  uint64_t pathUnits;
  uint64_t textBytes;
};

std::wstring keptVariable() { return L"LUMICADE_KEPT_TEXTS_" + std::to_wstring(GetCurrentProcessId()); }

// Once per copy, before its first read or write: what the copy before handed
// on becomes this copy's texts of those files, kept (written with the next
// write or flush of each). A block that is not one the menu made is left
// alone; one of another layout version is freed unread (otherLayout). Queue
// lock held; the paths taken over are returned for the log.
void takeOverKept(std::vector<std::wstring>* taken, bool* otherLayout) {
  if (g_keptTakenOver) return;
  g_keptTakenOver = true;
  const std::wstring name = keptVariable();
  wchar_t value[40] = {};
  const DWORD n = GetEnvironmentVariableW(name.c_str(), value, 40);
  if (!n || n >= 40) return;
  SetEnvironmentVariableW(name.c_str(), nullptr);
  const uintptr_t at = (uintptr_t)wcstoull(value, nullptr, 16);
  MEMORY_BASIC_INFORMATION mbi{};
  if (!at || !VirtualQuery(reinterpret_cast<const void*>(at), &mbi, sizeof mbi) || mbi.BaseAddress != (void*)at ||
      mbi.State != MEM_COMMIT || mbi.Type != MEM_PRIVATE || mbi.Protect != PAGE_READWRITE ||
      mbi.RegionSize < sizeof(KeptHeader))
    return;
  const uint8_t* block = reinterpret_cast<const uint8_t*>(at);
  KeptHeader h;
  memcpy(&h, block, sizeof h);
  if (h.magic != kKeptMagic) return;
  if (h.version != kKeptVersion) {
    // The menu's, of another build: its texts cannot be read here.
    *otherLayout = true;
    VirtualFree(reinterpret_cast<void*>(at), 0, MEM_RELEASE);
    return;
  }
  if (h.process != GetCurrentProcessId() || h.bytes < sizeof h || h.bytes > mbi.RegionSize) return;
  size_t off = sizeof h;
  for (uint64_t i = 0; i < h.count && h.bytes - off >= sizeof(KeptEntry); ++i) {
    KeptEntry e;
    memcpy(&e, block + off, sizeof e);
    off += sizeof e;
    if (e.pathUnits == 0 || e.pathUnits > 32767 || e.textBytes > h.bytes - off ||
        e.pathUnits * sizeof(wchar_t) > h.bytes - off - e.textBytes)
      break;
    std::wstring path(e.pathUnits, L'\0');
    memcpy(&path[0], block + off, e.pathUnits * sizeof(wchar_t));
    off += e.pathUnits * sizeof(wchar_t);
    std::string text(reinterpret_cast<const char*>(block + off), (size_t)e.textBytes);
    off += (size_t)e.textBytes;
    if (g_pending.count(path) || g_inMemory.count(pathKey(path))) continue;
    g_pending[path] = Pending{std::move(text), ++g_generation, true, true};
    taken->push_back(path);
  }
  VirtualFree(reinterpret_cast<void*>(at), 0, MEM_RELEASE);
}

void logTakenOver(const std::vector<std::wstring>& taken, bool otherLayout) {
  if (otherLayout)
    log("the texts the copy before the reload could not write are of another build's layout: not taken");
  for (const std::wstring& path : taken)
    log("%s: its text the copy before the reload could not write is kept, written with the next save",
        toUtf8(path).c_str());
}

// Takes over the copy before's texts if this copy has not yet looked.
void takeOverKeptOnce() {
  std::vector<std::wstring> taken;
  bool otherLayout = false;
  {
    QueueLock lock;
    takeOverKept(&taken, &otherLayout);
  }
  logTakenOver(taken, otherLayout);
}

// Runs body with the write lock held. A fault inside lets go of the write
// lock, and of the queue lock when body holds it (g_queueUnderWrite), then
// goes on to the caller's guard: the frames in between run no destructors.
template <class Body>
void underWriteLock(Body& body) {
  AcquireSRWLockExclusive(&g_writeLock);
  guard::Fault fault;
  guard::callGuardedEx([](void* b) { (*static_cast<Body*>(b))(); }, &body, &fault);
  if (g_queueUnderWrite) {
    g_queueUnderWrite = false;
    ReleaseSRWLockExclusive(&g_queueLock);
  }
  ReleaseSRWLockExclusive(&g_writeLock);
  if (fault.code) RaiseException(fault.code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}
void takeQueueUnderWrite() {
  AcquireSRWLockExclusive(&g_queueLock);
  g_queueUnderWrite = true;
}
void letQueueUnderWrite() {
  g_queueUnderWrite = false;
  ReleaseSRWLockExclusive(&g_queueLock);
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

FileRead readFile(const std::wstring& path, const char* instead) {
  takeOverKeptOnce();
  int tries = g_readTries;
  {
    QueueLock lock;
    auto p = g_pending.find(path);
    if (p != g_pending.end()) return FileRead{ReadState::Read, p->second.text, 0};
    auto k = g_inMemory.find(pathKey(path));
    if (!instead && k != g_inMemory.end())
      return k->second.written ? FileRead{ReadState::Read, k->second.text, 0}
                               : FileRead{ReadState::Unreadable, std::string(), k->second.error};
    if (instead && g_unreadTold.count(pathKey(path))) tries = 1;
  }
  FileRead r = readOnce(path);
  // A sync client or a scanner holds a file for a moment: try again for
  // about a second before the session gives up on it.
  for (int n = 1; r.state == ReadState::Unreadable && n < tries; ++n) {
    Sleep(g_readWaitMs);
    r = readOnce(path);
  }
  if (r.state != ReadState::Unreadable) return r;
  bool first = false;
  if (instead) {
    // Read only: nothing to keep; the next read tries the file again.
    {
      QueueLock lock;
      first = g_unreadTold.insert(pathKey(path)).second;
    }
    if (first) {
      log("could not read %s (Windows error %lu): %s", toUtf8(path).c_str(), (unsigned long)r.error, instead);
      toastUnsaved("Couldn't read %s: %s", fileName(path).c_str(), i18n::tr(instead).c_str());
    }
    return r;
  }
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
  g_unreadTold.clear();
}

WriteCalls& writeCalls() { return g_writeCalls; }

BOOL WINAPI refusedMove(LPCWSTR, LPCWSTR, DWORD) {
  SetLastError(ERROR_WRITE_PROTECT);
  return FALSE;
}

bool pendingText(const std::wstring& path, std::string* out) {
  takeOverKeptOnce();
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

std::vector<std::string> readLines(const std::wstring& path, const char* instead) {
  return splitLines(readFile(path, instead).text);
}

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

namespace {
// An immediate write. keep: a failure is a queued write's (kept, told once,
// logged); else the caller reports it, and the text is kept only in the
// place of a queued one it replaced.
bool writeNow(const std::wstring& path, const std::string& text, bool keep) {
  takeOverKeptOnce();
  bool kept = false, first = false, replaces = false;
  {
    QueueLock lock;
    auto it = g_pending.find(path);
    if (it != g_pending.end()) {
      // Failed or not yet written (perhaps in the writer's hands now): this
      // newer text stands in for it, and is kept if it fails too.
      replaces = true;
      g_pending.erase(it);
    }
    if (writesHeld(path)) return true;
    kept = keepInMemory(path, text, &first);
  }
  if (kept) {
    if (first) tellNotKept(path);
    return false;
  }
  // The write lock also makes this wait for a writer-thread write in
  // progress, so this newer text lands last.
  bool ok = false;
  auto body = [&] { ok = writeFileAtomic(path, text); };
  underWriteLock(body);
  bool tell = false;
  {
    QueueLock lock;
    if (ok) {
      g_told.erase(path);
    } else if ((keep || replaces) && !g_pending.count(path)) {
      g_pending[path] = Pending{text, ++g_generation, true};
      tell = keep && g_told.insert(path).second;
    }
  }
  if (!ok && keep) log("could not write %s", toUtf8(path).c_str());
  if (tell) tellNotSaved(path);
  return ok;
}
}  // namespace

bool writeFileNow(const std::wstring& path, const std::string& text) { return writeNow(path, text, false); }
bool saveFileNow(const std::wstring& path, const std::string& text) { return writeNow(path, text, true); }

void flushWrite(const std::wstring& path, const std::string& text, uint64_t generation) {
  bool first = false, wrote = false, ok = false, tell = false;
  auto body = [&] {
    takeQueueUnderWrite();
    auto it = g_pending.find(path);
    if (it != g_pending.end() && it->second.generation == generation && keepInMemory(path, text, &first))
      it = g_pending.end();
    if (it != g_pending.end() && it->second.generation == generation) {
      letQueueUnderWrite();
      wrote = true;
      ok = writeFileAtomic(path, text);
      takeQueueUnderWrite();
      it = g_pending.find(path);
      const bool current = it != g_pending.end() && it->second.generation == generation;
      if (ok) {
        if (current) g_pending.erase(it);
        g_told.erase(path);
      } else if (current) {
        // Kept as the file's text. A text replaced meanwhile by a newer one is
        // not told: the newer one is written (and told if it fails).
        it->second.failed = true;
        tell = g_told.insert(path).second;
      }
    }
    letQueueUnderWrite();
  };
  underWriteLock(body);
  if (wrote && !ok) log("could not write %s", toUtf8(path).c_str());
  if (first) tellNotKept(path);
  if (tell) tellNotSaved(path);
}

namespace {
// The first queued text the writer has not failed on, or the end.
std::map<std::wstring, Pending>::iterator nextToWrite() {
  auto it = g_pending.begin();
  while (it != g_pending.end() && it->second.failed) ++it;
  return it;
}
}  // namespace

// Writes queued texts until none is left but failed ones; called and returns
// with the queue lock held.
void drainQueue() {
  for (auto next = nextToWrite(); next != g_pending.end(); next = nextToWrite()) {
    std::wstring path = next->first;
    std::string text = next->second.text;
    uint64_t generation = next->second.generation;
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
  takeOverKeptOnce();
  // Each failed text is tried once more, then everything else queued.
  std::vector<std::pair<std::wstring, Pending>> failed;
  {
    QueueLock lock;
    for (const auto& entry : g_pending)
      if (entry.second.failed) failed.push_back(entry);
  }
  for (const auto& [path, p] : failed) flushWrite(path, p.text, p.generation);
  AcquireSRWLockExclusive(&g_queueLock);
  drainQueue();
  ReleaseSRWLockExclusive(&g_queueLock);
  AcquireSRWLockExclusive(&g_writeLock);  // a write in progress ends first
  ReleaseSRWLockExclusive(&g_writeLock);
}

void writeFileAsync(const std::wstring& path, const std::string& text) {
  takeOverKeptOnce();
  AcquireSRWLockExclusive(&g_queueLock);
  bool first = false;
  if (writesHeld(path) || keepInMemory(path, text, &first)) {
    ReleaseSRWLockExclusive(&g_queueLock);
    if (first) tellNotKept(path);
    return;
  }
  uint64_t generation = ++g_generation;
  g_pending[path] = Pending{text, generation, false};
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
  takeOverKeptOnce();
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

void handKeptTexts() {
  std::vector<std::wstring> taken;
  std::vector<std::pair<std::wstring, std::string>> kept;
  uint64_t bytes = sizeof(KeptHeader);
  bool otherLayout = false;
  {
    QueueLock lock;
    takeOverKept(&taken, &otherLayout);
    for (const auto& [path, p] : g_pending)
      if (p.failed) {
        kept.emplace_back(path, p.text);
        bytes += sizeof(KeptEntry) + path.size() * sizeof(wchar_t) + p.text.size();
      }
  }
  logTakenOver(taken, otherLayout);
  if (kept.empty()) return;
  uint8_t* block = static_cast<uint8_t*>(VirtualAlloc(nullptr, (SIZE_T)bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!block) {
    log("could not keep %zu text(s) for the next copy (Windows error %lu): they are lost with this copy",
        kept.size(), (unsigned long)GetLastError());
    return;
  }
  const KeptHeader h{kKeptMagic, kKeptVersion, (uint32_t)GetCurrentProcessId(), 0, bytes, kept.size()};
  memcpy(block, &h, sizeof h);
  size_t off = sizeof h;
  for (const auto& [path, text] : kept) {
    const KeptEntry e{path.size(), text.size()};
    memcpy(block + off, &e, sizeof e);
    off += sizeof e;
    memcpy(block + off, path.data(), path.size() * sizeof(wchar_t));
    off += path.size() * sizeof(wchar_t);
    memcpy(block + off, text.data(), text.size());
    off += text.size();
  }
  wchar_t value[40];
  swprintf(value, 40, L"%llx", (unsigned long long)(uintptr_t)block);
  if (!SetEnvironmentVariableW(keptVariable().c_str(), value)) {
    log("could not keep %zu text(s) for the next copy (Windows error %lu): they are lost with this copy",
        kept.size(), (unsigned long)GetLastError());
    VirtualFree(block, 0, MEM_RELEASE);
    return;
  }
  for (const auto& entry : kept)
    log("%s: not written yet; its text goes to the next copy", toUtf8(entry.first).c_str());
}

void tellKeptTexts() {
  takeOverKeptOnce();
  std::vector<std::wstring> tell;
  {
    QueueLock lock;
    for (auto& [path, p] : g_pending) {
      if (!p.adopted) continue;
      p.adopted = false;
      if (p.failed && g_told.insert(path).second) tell.push_back(path);
    }
  }
  for (const std::wstring& path : tell) tellNotSaved(path);
}

void writeAtProcessEnd(DWORD budgetMs) {
  // The texts are whole only when no thread died inside the queue lock. The
  // write lock only orders the writes of live threads: without it the texts
  // are still tried (a write the exit cut off never moves its file now).
  const bool writeLock = TryAcquireSRWLockExclusive(&g_writeLock);
  if (!TryAcquireSRWLockExclusive(&g_queueLock)) {
    if (writeLock) ReleaseSRWLockExclusive(&g_writeLock);
    return;
  }
  // Texts the copy before handed on that this copy never took are tried too.
  std::vector<std::wstring> taken;
  bool otherLayout = false;
  takeOverKept(&taken, &otherLayout);
  const ULONGLONG end = GetTickCount64() + budgetMs;
  for (const auto& [path, p] : g_pending) {
    if (GetTickCount64() >= end) break;
    if (!writesHeld(path)) writeFileAtomic(path, p.text);
  }
  ReleaseSRWLockExclusive(&g_queueLock);
  if (writeLock) ReleaseSRWLockExclusive(&g_writeLock);
}

void newCopyForTests() {
  QueueLock lock;
  g_pending.clear();
  g_told.clear();
  g_holds.clear();
  g_inMemory.clear();
  g_unreadTold.clear();
  g_keptTakenOver = false;
}
void holdQueueLockForTests() { AcquireSRWLockExclusive(&g_queueLock); }

bool readIni(Ini& ini, const std::wstring& path, const char* instead) {
  ini.pairs.clear();
  const FileRead r = readFile(path, instead);
  if (r.state != ReadState::Read) return false;
  iniParseLines(ini, splitLines(r.text));
  return true;
}

bool writeIni(const Ini& ini, const std::wstring& path, const char* header) {
  return writeFileNow(path, iniText(ini, header));
}

bool saveIni(const Ini& ini, const std::wstring& path, const char* header) {
  return saveFileNow(path, iniText(ini, header));
}

void writeIniAsync(const Ini& ini, const std::wstring& path, const char* header) {
  writeFileAsync(path, iniText(ini, header));
}

}  // namespace util
