// The running script thread's program, the task-type tokens it imports, and
// lending another program to the thread for one native call.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/guard/guard.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/vspawn.h"
#include "core/vspawn_memory.h"

namespace vspawn {

namespace {
// Finds the program the running script thread belongs to, looks up a task type's token in that
// program's import table and, where it has none, finds another program that does and writes it
// into the thread for a call. currentProgram has to succeed first, because it fills in the image
// range and the TLS slot that lendProgram and the pointer checks depend on. chooseProgram then
// settles on a token and perhaps a lender; a lender goes to lendProgram, and restore puts the
// thread's own program back. What was learned stays in file-level caches shared by these steps.
uint64_t imageStart = 0, imageEnd = 0;
int slot = -1;
// Where the last successful loan found the program. With innerOffset at -1 it lies directly at
// thread + programOffset; otherwise that place holds a pointer and the program lies innerOffset
// bytes behind it. A programOffset of -1 means nothing is known yet.
int programOffset = -1, innerOffset = -1;

struct TokenRecord {
  uint64_t program, type;
  uint32_t token;
};
std::vector<TokenRecord> tokens;
TokenRecord memo{0, 0, 0};
bool memoSet = false;
struct LenderRecord {
  uint64_t program, type, lender;
};
// A lender of 0 records a search that found none, so the import walk isn't repeated for that pair.
std::vector<LenderRecord> lenders;
// Program and type pairs already logged, so a create repeated many times writes its explanation
// once.
std::vector<std::pair<uint64_t, uint64_t>> reported;
bool settingsRead = false, borrow = false, failureReported = false;

constexpr uint64_t kTlsPool = 0x1470, kTlsThread = 0x1478;
constexpr uint64_t kId = 0x10, kTypes = 0x30, kImportCount = 0x144, kImports = 0x148;
constexpr uint64_t kImportSize = 24, kRecordSize = 136, kRecordType = 16;
// Tried last by findLender, after the import walk, and only if memory there has the shape of a
// program.
constexpr uint64_t kFixedPrograms[] = {0x550000000ull, 0x548000000ull};

struct Call {
  uint64_t fn, a, b, result;
};
// The guard passes a single pointer, so the function, its arguments and its result travel together
// in a Call.
void callTwo(void* p) {
  Call* c = (Call*)p;
  c->result = ((uint64_t(*)(uint64_t, uint64_t))(uintptr_t)c->fn)(c->a, c->b);
}

// On 64-bit Windows GS leads to the thread's own environment block, whose field at 0x58 is the
// array of TLS blocks. The answer therefore holds only for the calling thread.
uint64_t tlsArray() {
  uint64_t v;
  asm volatile("movq %%gs:0x58, %0" : "=r"(v));
  return v;
}

uint32_t programId(uint64_t program) {
  uint32_t id = 0;
  read(program + kId, &id);
  return id;
}

// The thread object and its accessor behind a TLS slot, checked.
bool threadOf(int s, uint64_t* thread, uint64_t* accessor) {
  const uint64_t array = tlsArray();
  if (!array || s < 0) return false;
  const uint64_t block = readWord(array + (uint64_t)s * 8);
  if (!block) return false;
  const uint64_t t = readWord(block + kTlsThread);
  if (!t) return false;
  // The object's first word is taken as its function table. Both the table and the entry must lie
  // inside the game's image before anything is called through them; 0x20 is entry 4, at eight
  // bytes each.
  const uint64_t table = readWord(t);
  if (!table || !inImage(table)) return false;
  const uint64_t fn = readWord(table + 0x20);
  if (!fn || !inImage(fn)) return false;
  *thread = t;
  *accessor = fn;
  return true;
}

// A fault and a thread without a program both come back as 0.
uint64_t accessorProgram(uint64_t accessor, uint64_t thread) {
  uint64_t program = 0;
  return callGame(accessor, thread, 0, &program) ? program : 0;
}

// A test of shape only: a plausible import count and a readable first import entry.
bool isProgram(uint64_t program) {
  uint32_t count = 0;
  if (!program || !read(program + kImportCount, &count) || count < 1 || count > 64) return false;
  const uint64_t imports = readWord(program + kImports);
  return imports && readable(imports, kImportSize);
}

uint64_t probe(int s) {
  uint64_t thread = 0, accessor = 0;
  if (!threadOf(s, &thread, &accessor)) return 0;
  const uint64_t program = accessorProgram(accessor, thread);
  return isProgram(program) ? program : 0;
}

// Looser than isProgram in the count, up to 512. The 0x150 bytes checked reach just past the
// import pointer, which is eight bytes at 0x148.
bool validCandidate(uint64_t program) {
  if (!readable(program, 0x150)) return false;
  uint32_t count = 0;
  read(program + kImportCount, &count);
  if (count < 1 || count > 512) return false;
  const uint64_t imports = readWord(program + kImports);
  return imports && readable(imports, kImportSize);
}

// An import entry gives the imported program and the token range [first, end) its types take in
// this program; the record at index i has token first + i. With first 100 and end 2000 the first
// batch covers tokens 100 to 1123, and a match at k = 5 in the second gives 1124 + 5 = 1129.
// Returns 0 when no record matches.
uint32_t scan(uint64_t program, uint64_t type) {
  uint32_t count = 0;
  read(program + kImportCount, &count);
  const uint64_t imports = readWord(program + kImports);
  // Kept between calls to save allocating it for each scan, so two scans must not run at once.
  static std::vector<uint8_t> block(1024 * kRecordSize);
  for (uint32_t i = 0; i < count && i < 64; ++i) {
    uint8_t entry[kImportSize];
    if (!imports || !readBytes(imports + i * kImportSize, entry, kImportSize)) break;
    uint64_t imported;
    uint32_t first, end;
    memcpy(&imported, entry, 8);
    memcpy(&first, entry + 16, 4);
    memcpy(&end, entry + 20, 4);
    const uint64_t table = imported ? readWord(imported + kTypes) : 0;
    // An empty, reversed or implausibly long range skips this import, not the whole search.
    if (!table || end <= first || end - first > 200000) continue;
    for (uint32_t t = first; t < end;) {
      const uint32_t n = end - t < 1024 ? end - t : 1024;
      const uint64_t at = table + (uint64_t)(t - first) * kRecordSize;
      // An unreadable batch gives up on this import only; the next one is still tried.
      if (!readBytes(at, block.data(), n * kRecordSize)) break;
      for (uint32_t k = 0; k < n; ++k) {
        uint64_t id;
        memcpy(&id, block.data() + k * kRecordSize + kRecordType, 8);
        if (id == type) return t + k;
      }
      t += n;
    }
  }
  return 0;
}

// Writes lender at s and asks the accessor; undone unless it reports the lender.
bool swapTest(uint64_t s, uint64_t own, uint64_t lender, uint64_t accessor, uint64_t thread, LendRecord& record) {
  uint64_t held = 0;
  if (!read(s, &held) || held != own) return false;
  // The write below is not behind the fault guard, so the page has to be committed and writable,
  // with no guard flag, before it is touched.
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery((const void*)(uintptr_t)s, &info, sizeof info) || info.State != MEM_COMMIT) return false;
  const DWORD writable = PAGE_READWRITE | PAGE_EXECUTE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_WRITECOPY;
  if (!(info.Protect & writable) || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
  uint64_t* slotAt = (uint64_t*)(uintptr_t)s;
  *slotAt = lender;
  // A word that only happens to equal the thread's program leaves the accessor's answer unchanged,
  // which is how the real slot is told from a copy.
  if (accessorProgram(accessor, thread) == lender) {
    record.slot = slotAt;
    record.own = own;
    return true;
  }
  *slotAt = own;
  return false;
}

// Rules out pointers that can't lead to the thread's slot: the thread itself, its program, the
// game's image and anything shaped like a program. The 256 bytes cover lendProgram's last word, at
// 248 to 255.
bool holderUsable(uint64_t h, uint64_t thread, uint64_t own) {
  if (!h || h == thread || h == own || inImage(h) || !readable(h, 256)) return false;
  return !validCandidate(h);
}

void readSettings() {
  if (settingsRead) return;
  settingsRead = true;
  util::Ini ini;
  util::readIni(ini, util::dataFolder() + L"settings.ini");
  borrow = util::iniGetInt(ini, "spawn_borrow", 0) != 0;
  if (borrow) util::log("spawn: spawn_borrow=1: every create lends another program (a test)");
}
}  // namespace

// On a fault the caller's result is left untouched.
bool callGame(uint64_t fn, uint64_t a, uint64_t b, uint64_t* result) {
  Call c{fn, a, b, 0};
  if (guard::callGuarded(callTwo, &c)) return false;
  if (result) *result = c.result;
  return true;
}

// False for every address until findGameImage has succeeded, so no thread is accepted before that.
bool inImage(uint64_t address) { return imageEnd && address >= imageStart && address < imageEnd; }

bool findGameImage() {
  if (imageEnd) return true;
  const uint64_t start = (uint64_t)(uintptr_t)hookapi::getGameBase();
  if (!readable(start, 1024)) return false;
  uint32_t e = 0, size = 0;
  // These are PE header fields: offset 60 holds where the NT headers start, and 80 bytes into
  // those is the image size. The limit on e keeps that field inside the 1024 checked bytes, as 940
  // + 80 + 4 = 1024.
  read(start + 60, &e);
  if (e > 1024 - 84) return false;
  read(start + e + 80, &size);
  if (!size) return false;
  imageStart = start;
  imageEnd = start + size;
  return true;
}

uint64_t imageBase() { return imageStart; }
uint64_t taskPoolOfSlot() {
  const uint64_t array = tlsArray();
  const uint64_t block = array && slot >= 0 ? readWord(array + (uint64_t)slot * 8) : 0;
  return block ? readWord(block + kTlsPool) : 0;
}

// Tries the remembered slot first and searches all 128 again when that one yields no program. A
// result of 0 leaves the remembered slot as it was.
uint64_t currentProgram() {
  if (!findGameImage()) return 0;
  if (slot >= 0)
    if (uint64_t p = probe(slot)) return p;
  for (int s = 0; s < 128; ++s) {
    const uint64_t p = probe(s);
    if (!p) continue;
    if (s != slot) util::log("spawn: the game's TLS slot is %d (Torvalen assumes 16)", s);
    slot = s;
    return p;
  }
  return 0;
}

int tlsSlot() { return slot; }

uint32_t taskTypeToken(uint64_t program, uint64_t type) {
  for (const TokenRecord& r : tokens)
    if (r.program == program && r.type == type) return r.token;
  uint32_t token;
  // The last token a scan found outlives the clearing of the list below, so that pair needs no new
  // scan afterwards.
  if (memoSet && memo.program == program && memo.type == type) {
    token = memo.token;
  } else {
    token = scan(program, type);
    if (token) {
      memo = {program, type, token};
      memoSet = true;
    }
  }
  if (tokens.size() > 256) tokens.clear();
  tokens.push_back({program, type, token});
  return token;
}

// Walks the imports breadth first, so a direct import with the type wins over an import's import.
// The seen list stops programs that import each other from being queued twice, and at most 64
// programs are expanded.
uint64_t findLender(uint64_t program, uint64_t type) {
  for (const LenderRecord& r : lenders)
    if (r.program == program && r.type == type) return r.lender;
  std::vector<uint64_t> queue{program}, seen{program};
  uint64_t lender = 0;
  for (size_t q = 0; q < queue.size() && q < 64 && !lender; ++q) {
    uint32_t count = 0;
    read(queue[q] + kImportCount, &count);
    if (count > 512) count = 512;
    const uint64_t imports = readWord(queue[q] + kImports);
    for (uint32_t i = 0; i < count && !lender; ++i) {
      const uint64_t at = imports + i * kImportSize;
      if (!imports || !readable(at, kImportSize)) break;
      const uint64_t candidate = readWord(at);
      bool known = false;
      for (uint64_t s : seen) known = known || s == candidate;
      if (!candidate || known || !validCandidate(candidate)) continue;
      seen.push_back(candidate);
      if (taskTypeToken(candidate, type))
        lender = candidate;
      else
        queue.push_back(candidate);
    }
  }
  for (uint64_t fixed : kFixedPrograms)
    if (!lender && fixed != program && validCandidate(fixed) && taskTypeToken(fixed, type)) lender = fixed;
  if (lenders.size() > 64) lenders.clear();
  lenders.push_back({program, type, lender});
  return lender;
}

// On success a lender of 0 means the token belongs to the program itself; otherwise the caller has
// to lend that program for the call. program may be changed to the one current after a wait.
bool chooseProgram(uint64_t& program, uint64_t type, const char* label, uint32_t* token, uint64_t* lender,
                   std::string* error) {
  readSettings();
  *lender = 0;
  *token = borrow ? 0 : taskTypeToken(program, type);
  for (int i = 0; i < 5; ++i) {
    if (*token) return true;
    if (borrow) break;
    hookapi::scriptWait(0);
    // The program is read again after the wait and handed back, so that program and token stay a
    // pair.
    if (uint64_t p = currentProgram()) {
      program = p;
      *token = taskTypeToken(program, type);
    }
  }
  // From here on the token comes from the lender's import ranges, so it is only meaningful while
  // the lender sits in the thread.
  if (*token) return true;
  *lender = findLender(program, type);
  *token = *lender ? taskTypeToken(*lender, type) : 0;
  bool seenPair = false;
  for (const auto& r : reported) seenPair = seenPair || (r.first == program && r.second == type);
  if (!seenPair) {
    reported.push_back({program, type});
    const std::string tail = *lender ? util::format("program %08X lends its (token %u) for the create",
                                                    programId(*lender), *token)
                                     : std::string("no program it imports has one either");
    util::log("spawn: this script program (%08X) has no %s task type%s; %s", programId(program), label,
              borrow ? " asked for (spawn_borrow)" : "", tail.c_str());
  }
  if (!*token) {
    if (error) *error = util::format("this script program has no %s task type, and none it imports has", label);
    return false;
  }
  return true;
}

// The image range and the TLS slot are kept.
void forgetLearned() {
  tokens.clear();
  memoSet = false;
  lenders.clear();
  reported.clear();
  settingsRead = borrow = failureReported = false;
  programOffset = innerOffset = -1;
}

// Clearing the slot makes a second call do nothing. The slot is a raw pointer into the game's
// memory, so a record must not be kept beyond its call.
void restore(LendRecord& record) {
  if (record.slot) *record.slot = record.own;
  record.slot = nullptr;
}

// Looks for words equal to the thread's program and tries each with swapTest: the remembered place
// first, then behind the pointers the thread holds, then in the thread itself. On success the
// lender stays in place until restore is called.
bool lendProgram(LendRecord& record, uint64_t lender, std::string* error) {
  // Emptied first, so restore after a failed loan writes nothing.
  record = {};
  uint64_t thread = 0, accessor = 0;
  if (!threadOf(slot, &thread, &accessor)) {
    if (error) *error = "the script thread can't be read";
    return false;
  }
  const uint64_t own = accessorProgram(accessor, thread);
  if (!own) {
    if (error) *error = "the script thread has no program now";
    return false;
  }
  if (programOffset >= 0) {
    if (innerOffset < 0) {
      if (swapTest(thread + programOffset, own, lender, accessor, thread, record)) return true;
    } else {
      const uint64_t h = readWord(thread + programOffset);
      if (holderUsable(h, thread, own) && swapTest(h + innerOffset, own, lender, accessor, thread, record))
        return true;
    }
  }
  for (int n = 0; n < 31; ++n) {
    // Tries offset 72 first and then the others without repeating it: n = 1 to 8 gives 8 to 64,
    // and n = 9 to 30 gives 80 to 248.
    const int h = n == 0 ? 72 : (n <= 8 ? n * 8 : (n + 1) * 8);
    const uint64_t holder = readWord(thread + h);
    if (!holderUsable(holder, thread, own)) continue;
    for (int k = 0; k <= 248; k += 8) {
      if (readWord(holder + k) != own) continue;
      if (!swapTest(holder + k, own, lender, accessor, thread, record)) continue;
      if (h != programOffset || k != innerOffset)
        util::log("spawn: the script thread's program is at [thread +0x%X] +0x%X", h, k);
      programOffset = h;
      innerOffset = k;
      return true;
    }
  }
  for (int d = 8; d <= 1016; d += 8) {
    if (readWord(thread + d) != own) continue;
    if (!swapTest(thread + d, own, lender, accessor, thread, record)) continue;
    if (d != programOffset || innerOffset != -1) util::log("spawn: the script thread keeps its program at +0x%X", d);
    programOffset = d;
    innerOffset = -1;
    return true;
  }
  // Logged once: the accessor's first bytes and the thread's first words, enough to work out where
  // the program is kept. Unreadable places show as zeros.
  if (!failureReported) {
    failureReported = true;
    std::string code;
    for (int i = 0; i < 48; ++i) {
      uint8_t b = 0;
      read(accessor + i, &b);
      char two[3];
      snprintf(two, sizeof two, "%02X", b);
      code += two;
    }
    std::string words;
    for (int off = 8; off <= 152; off += 8) {
      char w[40];
      snprintf(w, sizeof w, " +%02X=%llX", off, (unsigned long long)readWord(thread + off));
      words += w;
    }
    util::log("spawn: lending: fn[4] at game+0x%llX (%s), program %llX, thread%s",
              (unsigned long long)(accessor - imageStart), code.c_str(), (unsigned long long)own, words.c_str());
  }
  if (error) *error = "the script thread's program couldn't be lent";
  return false;
}

}  // namespace vspawn
