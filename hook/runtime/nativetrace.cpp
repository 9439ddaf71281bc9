// Native tracing through the handler stubs: trace chosen natives, count
// every native for a time, or find calls that pass or return given values.
// Everything goes to TorvTrace.log beside the hook.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <MinHook.h>
#include "codewrite.h"
#include "console.h"
#include "core.h"
#include "mem.h"
#include "nativehooks.h"
#include "torvalen.h"
#include "tracetext.h"

namespace nativehooks {
namespace {
using FindList = std::vector<uint32_t>;

// Count state.
std::atomic<bool> counting{false};
// Milliseconds on the GetTickCount64 clock. traceTick ends the count at countEnd, while
// countReport divides by the real time since countStart, so a count stopped early still shows
// right rates.
std::atomic<uint64_t> countStart{0}, countEnd{0};

// Find state: the sorted list, read by stub handlers on any thread. A list
// once published is never freed (a handler may still be reading it).
std::atomic<const FindList*> findList{nullptr};
std::vector<const FindList*> retired;
std::atomic<int32_t> findLogged{0};

// The trace file.
std::mutex fileLock;
// Opened by the first traceLine and then kept open; read and changed only under fileLock.
HANDLE file = INVALID_HANDLE_VALUE;

// A record made from a bare id may have no table row, so its name is built in the same "_0x" form
// that unnamed rows use.
std::string nameOf(const NativeHook* rec) {
  if (rec->info) return rec->info->name;
  char b[24];
  snprintf(b, sizeof b, "_0x%016llX", (unsigned long long)rec->id);
  return b;
}

// Binary search needs a sorted list, which is why traceFind sorts the values before it publishes
// them.
bool inList(const FindList* list, uint32_t v) { return std::binary_search(list->begin(), list->end(), v); }

std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return s;
}

std::vector<NativeHook*> tracedRecords() {
  std::vector<NativeHook*> out;
  for (NativeHook* rec : records())
    if (rec->traced.load()) out.push_back(rec);
  return out;
}

// A hook the trace may switch off: no watcher, not a held-save native.
bool traceOnly(const NativeHook* rec) { return rec->watcherCount.load() == 0 && !saves::isSaveRecord(rec); }

void clearSeen(NativeHook* rec) {
  std::lock_guard<std::mutex> g(rec->lock);
  rec->seen.clear();
}

// True only for the first caller to bring this key; the lock makes the test and the insert one
// step when two threads make the same call at once.
bool insertSeen(NativeHook* rec, uint64_t key) {
  std::lock_guard<std::mutex> g(rec->lock);
  return rec->seen.insert(key).second;
}

// Null ends a find. The atomic swap covers readers of findList, but retired is a plain vector, so
// calls to this method must not overlap.
void setFindList(const FindList* list) {
  if (const FindList* old = findList.exchange(list)) retired.push_back(old);
}

// Undoes the traced flags of a start whose hooks could not be applied: a
// refused apply changed nothing, so what these disables leave is not told.
void untrace(const std::vector<NativeHook*>& recs) {
  for (NativeHook* rec : recs) {
    rec->traced = 0;
    // A record with a watcher, or one the saves use, loses only its traced flag; disabling its
    // hook would cut off that other user.
    if (traceOnly(rec)) MH_QueueDisableHook(rec->target);
  }
  applyOff(0);
}

// The address is often just an argument word that may be no pointer at all. The range check turns
// most of those away, and the guarded copy covers memory that goes away after the check.
bool readGuarded(uint64_t address, void* out, size_t n) {
  if (!mem::rangeOk((const void*)(uintptr_t)address, n, mem::kReadable)) return false;
  return mem::copyGuarded(out, (const void*)(uintptr_t)address, n) == 1;
}

// callGuarded passes on a single pointer, so the handler and its context travel together in this
// struct.
struct ThreadCall {
  NativeHandler fn;
  NativeCallContext* ctx;
};
void threadCallThunk(void* p) {
  auto* c = (ThreadCall*)p;
  c->fn(c->ctx);
}

// An unreadable file and an empty one both give "", and only ok tells them apart. Binary mode
// keeps the bytes as they are on disk.
std::string readFile(const std::wstring& path, bool* ok) {
  std::string text;
  *ok = false;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return text;
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, got);
  fclose(f);
  *ok = true;
  return text;
}
}  // namespace

bool readWords(uint64_t address, uint64_t out[4]) { return readGuarded(address, out, 32); }
bool readU32(uint64_t address, uint32_t* out) { return readGuarded(address, out, 4); }

// Follows two steps: the word points to q, and the type is the 8 bytes at q + 16. q is checked
// against the address limits before 16 is added; 0 means that some step could not be read.
uint64_t taskType(uint64_t word) {
  uint64_t q = 0, t = 0;
  if (!readGuarded(word, &q, 8) || q < mem::kLowest || q > mem::kHighest) return 0;
  return readGuarded(q + 16, &t, 8) ? t : 0;
}

// Calls the bound handler directly and returns -1 when there is none. logDistinctCall and
// findCheck use it for each line they write, so it runs inside the game's own native calls.
int32_t scriptThreadId() {
  void* handler = natives::handler(natives::kGetIdOfThisThread);
  if (!handler) return -1;
  // Zeroed because the outcome of the guarded call is not looked at: a handler that faults before
  // it writes a result gives thread 0.
  uint64_t result[4] = {};
  NativeCallContext ctx{nullptr, result, 0, 1};
  ThreadCall c{(NativeHandler)handler, &ctx};
  // The old value is put back afterwards, not 0, so that an outer call already marked as our own
  // stays marked.
  const uint8_t was = core::ownCall;
  core::ownCall = 1;  // our own call: the stub passes it through
  core::callGuarded(threadCallThunk, &c);
  core::ownCall = was;
  return (int32_t)result[0];
}

// The line is put together before the lock and written with one WriteFile, so lines from different
// threads do not mix. The time is taken before the lock too, so neighbouring stamps can be
// slightly out of order.
void traceLine(const std::string& text) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char stamp[24];
  snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d.%03d] ", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  const std::string line = stamp + text + "\n";
  std::lock_guard<std::mutex> g(fileLock);
  if (file == INVALID_HANDLE_VALUE) {
    const std::wstring path = core::hookDir() + L"\\TorvTrace.log";
    file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // lost; the next line tries again
  }
  DWORD written = 0;
  WriteFile(file, line.data(), (DWORD)line.size(), &written, nullptr);
}

// The acquire load pairs with the exchange in setFindList, so a thread that sees the list also
// sees its values.
bool findRunning() { return findList.load(std::memory_order_acquire) != nullptr; }
bool countRunning() { return counting.load(std::memory_order_relaxed); }

std::string traceStart(const std::string& word) {
  if (counting.load()) return "a count is running; untrace first";
  std::vector<uint64_t> ids;
  uint64_t id = 0;
  // A hex id is tried first and need not be in the table; other words are matched against the
  // table's upper-case names.
  if (tracetext::hexId(word, &id)) {
    ids.push_back(id);
  } else {
    std::string w = upperAscii(word);
    // A trailing star asks for a prefix match. "*" alone leaves an empty prefix, which strncmp
    // with length 0 matches to every row, so the kMaxTraced limit below decides how many are
    // taken.
    const bool prefix = !w.empty() && w.back() == '*';
    if (prefix) w.pop_back();
    size_t count = 0;
    const NativeInfo* rows = natives::table(&count);
    for (size_t i = 0; i < count; ++i)
      if (prefix ? strncmp(rows[i].name, w.c_str(), w.size()) == 0 : w == rows[i].name) ids.push_back(rows[i].id);
  }
  if (ids.empty()) return "no native matches " + word;

  const int32_t tracedNow = (int32_t)tracedRecords().size();
  int32_t added = 0, skipped = 0;
  std::vector<NativeHook*> fresh;
  for (uint64_t one : ids) {
    if (tracedNow + added >= kMaxTraced) {
      ++skipped;
      continue;
    }
    NativeHook* rec = hookFor(one);
    if (!rec) {
      ++skipped;
      continue;
    }
    if (rec->traced.load()) continue;
    // Totals and seen keys are reset before the traced flag goes up. A hook that is already live
    // for a watcher could otherwise add to old numbers.
    rec->logged = 0;
    rec->calls = 0;
    clearSeen(rec);
    MH_QueueEnableHook(rec->target);
    // Set before the queue is applied, so a hook is already marked when it goes live. If the apply
    // fails, untrace takes the flag back.
    rec->traced = 1;
    fresh.push_back(rec);
    ++added;
  }
  if (added > 0) {
    if (codewrite::retried(codewrite::applyQueuedArg, nullptr, codewrite::kRetryMs) != MH_OK) {
      // Only the records added by this call are undone; traces started earlier go on.
      untrace(fresh);
      return "hooking failed";
    }
    traceLine("trace on: " + word);
  }
  std::string text = "tracing " + std::to_string(tracedNow + added) + " natives (+" + std::to_string(added) +
                     ") into TorvTrace.log";
  if (skipped)
    text += "; " + std::to_string(skipped) + " skipped (not bound, the tick's own hook, or over " +
            std::to_string(kMaxTraced) + ")";
  return text;
}

std::string traceCount(int32_t seconds) {
  // Ends whatever runs first. A running count still writes its report to the log here, though the
  // returned text is dropped.
  if (findRunning() || !tracedRecords().empty()) traceStop();
  seconds = tracetext::clampSeconds(seconds);
  // Raised before any record is marked traced; traceStop lowers it only after the marks are gone.
  // No record of this count is thus marked while countRunning says false.
  counting = true;
  // A count starts every native from 0, also records made by earlier 0xID traces.
  for (NativeHook* rec : records()) rec->calls = 0;
  size_t count = 0;
  const NativeInfo* rows = natives::table(&count);
  std::vector<NativeHook*> recs;
  for (size_t i = 0; i < count; ++i) {
    NativeHook* rec = hookFor(rows[i].id);
    if (!rec) continue;
    // hookFor can make a record that the loop above did not see, and a record live for a watcher
    // may have counted since then.
    rec->calls = 0;
    MH_QueueEnableHook(rec->target);
    rec->traced = 1;
    recs.push_back(rec);
  }
  if (codewrite::retried(codewrite::applyQueuedArg, nullptr, codewrite::kRetryMs) != MH_OK) {
    counting = false;
    untrace(recs);
    return "hooking failed";
  }
  // The clock starts after the hooks are applied, so the time spent hooking does not lower the
  // rates. With 30 seconds, countEnd is 30000 ms after countStart.
  const uint64_t now = GetTickCount64();
  countStart = now;
  countEnd = now + (uint64_t)seconds * 1000;
  return "counting calls to " + std::to_string(recs.size()) + " natives for " + std::to_string(seconds) + " s";
}

std::string traceFind(const std::vector<std::string>& words) {
  // An @file names a plain file in the hook's folder; anything else is refused
  // before anything changes.
  for (const std::string& w : words) {
    if (w.empty() || w[0] != '@') continue;
    const std::string why = tracetext::refusedFileName(w.substr(1));
    if (!why.empty()) return "trace find: " + w + " refused (" + why + "); nothing was started";
  }
  // Whatever was running is stopped before the values are read, so a find that ends in the usage
  // text below has still ended the earlier trace.
  if (findRunning() || !tracedRecords().empty()) traceStop();

  FindList values;
  for (const std::string& w : words) {
    if (!w.empty() && w[0] == '@') {
      std::wstring path = core::hookDir() + L"\\";
      // The cast through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
      for (size_t i = 1; i < w.size(); ++i) path += (wchar_t)(unsigned char)w[i];
      bool ok = false;
      for (const std::string& t : tracetext::fileTokens(readFile(path, &ok))) values.push_back(tracetext::findValue(t));
    } else {
      values.push_back(tracetext::findValue(w));
    }
  }
  if (values.empty()) return "trace find VALUE...   (u32 ids to watch for)";

  size_t count = 0;
  const NativeInfo* rows = natives::table(&count);
  std::vector<NativeHook*> recs;
  for (size_t i = 0; i < count; ++i)
    if (NativeHook* rec = hookFor(rows[i].id)) {
      clearSeen(rec);
      recs.push_back(rec);
    }
  std::sort(values.begin(), values.end());
  // Taken now because the move into the FindList empties values.
  const size_t nValues = values.size();
  findLogged = 0;
  // Published before any hook is enabled for the find, since findCheck returns at once when there
  // is no list.
  setFindList(new FindList(std::move(values)));
  for (NativeHook* rec : recs) {
    MH_QueueEnableHook(rec->target);
    rec->traced = 1;
  }
  if (codewrite::retried(codewrite::applyQueuedArg, nullptr, codewrite::kRetryMs) != MH_OK) {
    // Withdrawn first, so findRunning is false again before the hooks are undone; the list itself
    // goes to retired.
    setFindList(nullptr);
    untrace(recs);
    return "hooking failed";
  }
  traceLine("trace find on: " + std::to_string(nValues) + " values over " + std::to_string(recs.size()) +
            " natives");
  return "watching " + std::to_string(recs.size()) + " natives for " + std::to_string(nValues) +
         " values into TorvTrace.log";
}

// Handles the three modes. A find returns just its number of lines, a count returns countReport's
// text, and a plain trace writes one total line for each native. Only hooks that nobody else uses
// are disabled.
std::string traceStop() {
  const std::vector<NativeHook*> recs = tracedRecords();
  int queued = 0;
  if (findRunning()) {
    for (NativeHook* rec : recs) {
      // Adds 1 only when MinHook accepted the disable, so applyOff learns how many are really
      // waiting.
      if (traceOnly(rec)) queued += MH_QueueDisableHook(rec->target) == MH_OK;
      rec->traced = 0;
    }
    applyOff(queued);
    // The list outlives the hooks' removal, so a handler still running in between finds a list or
    // a clean null, and never a freed one.
    setFindList(nullptr);
    return "find off: " + std::to_string(findLogged.load()) + " calls logged";
  }
  const bool wasCounting = counting.load();
  if (recs.empty() && !wasCounting) return "nothing is traced";
  for (NativeHook* rec : recs)
    if (traceOnly(rec)) queued += MH_QueueDisableHook(rec->target) == MH_OK;
  applyOff(queued);
  // The marks fall after applyOff, so calls made while the hooks are being removed can still
  // count.
  for (NativeHook* rec : recs) rec->traced = 0;
  if (wasCounting) {
    counting = false;
    return countReport();
  }
  for (NativeHook* rec : recs) {
    char line[200];
    // logDistinctCall raises logged past the limit without writing a line, so the smaller of the
    // two is the number of lines really written.
    snprintf(line, sizeof line, "trace off: %s called %lld times, %d distinct calls logged", nameOf(rec).c_str(),
             (long long)rec->calls.load(), std::min(rec->logged.load(), kDistinctLines));
    traceLine(line);
  }
  return "stopped tracing " + std::to_string(recs.size()) + " natives; totals are in TorvTrace.log";
}

std::string countReport() {
  const uint64_t now = GetTickCount64();
  const uint64_t start = countStart.load();
  // At least 1 ms, so the rates below never divide by zero.
  const uint64_t elapsed = std::max<uint64_t>(now > start ? now - start : 0, 1);
  const double seconds = (double)elapsed / 1000.0;
  struct Row {
    int64_t calls;
    const NativeHook* rec;
  };
  std::vector<Row> rows;
  long long total = 0;
  for (NativeHook* rec : records()) {
    const int64_t c = rec->calls.load();
    if (!c) continue;
    rows.push_back({c, rec});
    total += c;
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.calls > b.calls; });
  char first[200];
  snprintf(first, sizeof first, "count over %.1f s: %lld calls by game scripts to %zu natives (ours left out)",
           seconds, total, rows.size());
  traceLine(first);
  for (const Row& r : rows) {
    char line[200];
    // As an example, 1500 calls over 30.0 s print as 50.0/s. Rows come most called first.
    snprintf(line, sizeof line, "%12lld  %10.1f/s  %s", (long long)r.calls, (double)r.calls / seconds,
             nameOf(r.rec).c_str());
    traceLine(line);
  }
  return std::string(first) + "; the list is in TorvTrace.log";
}

std::string traceStatus() {
  if (counting.load()) {
    const uint64_t now = GetTickCount64(), end = countEnd.load();
    // Whole seconds, rounded down: 2900 ms left shows 2. Past the end it shows 0, because the
    // unsigned subtraction would wrap.
    return "counting every native, " + std::to_string(end > now ? (end - now) / 1000 : 0) + " s left";
  }
  const size_t n = tracedRecords().size();
  return n ? "tracing " + std::to_string(n) + " natives into TorvTrace.log" : "nothing is traced";
}

void traceTick() {
  // A count has no timer of its own: it ends on the first call of this method at or after
  // countEnd.
  if (!counting.load() || GetTickCount64() < countEnd.load()) return;
  const std::string text = traceStop();
  console::print(text);
  showNotification("Native count done: see TorvTrace.log");
}

// Logs a call only when its arguments, pointed-at data or results are new for this native. The key
// is made first, and the costly text only for a new key. n must not exceed kMaxArgs, the size of
// copied and pointed.
void logDistinctCall(NativeHook* rec, const uint64_t* args, int32_t n, const uint64_t* results) {
  const NativeInfo* info = rec->info;
  int resultWords = info ? natives::resultWords(info->returns) : 1;
  if (!results || resultWords < 0) resultWords = 0;
  resultWords = std::min(resultWords, kMaxArgs);
  const char* letters = info ? info->params : "";

  tracetext::Key key;
  uint64_t pointed[kMaxArgs][4];
  bool copied[kMaxArgs] = {};
  int32_t m = 0;
  // m is the word index of the current letter, and 'e' and 'v' take two words. For "iea", i is
  // word 0, e is words 1 and 2, and a is word 3.
  for (const char* l = letters; *l && m < n; ++l) {
    if (*l == 'a' && m < kMaxArgs && readWords(args[m], pointed[m])) {
      copied[m] = true;
      key.feed(pointed[m], 4);
    }
    m += (*l == 'e' || *l == 'v') ? 2 : 1;
  }
  // A pointer whose target was read is left out of the key: its contents already stand for it, so
  // the same data at another address is not a new call.
  for (int32_t i = 0; i < n; ++i)
    if (!copied[i]) key.feed(args[i]);
  key.feed(results, resultWords);
  if (!insertSeen(rec, key.h)) return;
  // Each thread gets its own number, so exactly one draws kDistinctLines - 1 and writes the
  // closing notice below.
  const int32_t before = rec->logged.fetch_add(1);
  if (before >= kDistinctLines) return;

  const std::string name = nameOf(rec);
  std::string line = "thread " + std::to_string(scriptThreadId()) + "  " + name + "(" +
                     console::formatValues(letters, args, n) + ")";
  if (resultWords > 0)
    line += " -> " + console::formatValues(info ? info->returns : "a", results, resultWords);
  for (int32_t i = 0; i < n; ++i)
    if (copied[i]) line += "  *arg" + std::to_string(i) + " = " + console::formatValues("c", pointed[i], 4);
  if (resultWords > 0 && name.find("_ASYNC") != std::string::npos) {
    if (const uint64_t t = taskType(results[0])) {
      char b[40];
      snprintf(b, sizeof b, "  task type 0x%016llX", (unsigned long long)t);
      line += b;
    }
  }
  if (before + 1 == kDistinctLines) line += "  [no more distinct calls logged for this native]";
  traceLine(line);
}

void findCheck(NativeHook* rec, const uint64_t* args, int32_t n, const uint64_t* results) {
  // Loaded once, so the whole check uses one list even if the find is stopped or replaced
  // meanwhile.
  const FindList* list = findList.load(std::memory_order_acquire);
  if (!list) return;
  std::string hits;
  char b[40];
  for (int32_t i = 0; i < n; ++i) {
    uint32_t v = 0;
    // Only the low 32 bits are compared, so 0xFFFFFFFF12345678 matches 0x12345678. Memory behind
    // the word is read only when the word itself does not match.
    if (inList(list, (uint32_t)args[i])) {
      snprintf(b, sizeof b, " arg%d", i);
      hits += b;
    } else if (readU32(args[i], &v) && inList(list, v)) {
      snprintf(b, sizeof b, " *arg%d=%08X", i, v);
      hits += b;
    }
  }
  if (results && inList(list, (uint32_t)results[0])) hits += " ret";
  if (hits.empty() || findLogged.load() >= kFindLines) return;
  tracetext::Key key;
  // Made from the argument words alone, unlike in logDistinctCall: a repeat with the same
  // arguments but another result is not logged again.
  key.feed(args, n);
  if (!insertSeen(rec, key.h)) return;
  findLogged.fetch_add(1);
  const NativeInfo* info = rec->info;
  std::string line = "find" + hits + "  thread " + std::to_string(scriptThreadId()) + "  " + nameOf(rec) + "(" +
                     console::formatValues(info ? info->params : "", args, n) + ")";
  if (results) line += " -> " + console::formatValues(info ? info->returns : "a", results, 1);
  traceLine(line);
}
}  // namespace nativehooks
