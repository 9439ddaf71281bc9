// Engine byte patterns of the known build, their start-up resolution and
// the patternFind / getPatterns exports.
#include "patterns.h"

#include <windows.h>

#include <cstring>

#include "core.h"
#include "image.h"
#include "patterntext.h"
#include "pe.h"
#include "plugmem.h"
#include "torvalen.h"

namespace patterns {
namespace {
// Shared by the two space rows, which differ only in their operand offset. resolveAll recognises
// it by its address, so both rows must use this array and not a copy of the text.
const char kSpaceText[] =
    "48 8B 05 ? ? ? ? 48 89 1E 48 8D 88 FF FF 1F 00 48 39 D8 0F 96 C0 48 39 D9 0F 93 C1 20 C1 80 F9 01 75 ? 48 2B 35 "
    "? ? ? ?";
const char kFlowNeed[] = "flow commands, story cash";

// Row order must follow the index constants in patterns.h, such as kPin for row 0. An operand of 0
// or more is the byte offset, from the start of the match, of a 32-bit relative address to follow.
const PatternDef kTable[kCount] = {
    {"pin", "41 57 41 56 41 54 56 57 53 48 83 EC 38 48 89 D7 8B 05 ? ? ? ?", -1, "spawning, console pin"},
    {"unpin", "41 57 41 56 41 54 56 57 53 48 83 EC 28 83 39 00 48 89 CE", -1, "spawning, console unpin"},
    {"script_call",
     "41 57 41 56 41 54 56 57 55 53 48 83 EC 30 48 8B 41 08 48 89 CE ? ? ? ? ? ? ? ? ? 4C 89 CB 44 89 C5 49 89 D6 44 "
     "8B B8 48 03 00 00",
     -1, kFlowNeed},
    {"newobj", "56 57 53 48 83 EC 30 48 8D 5C 24 28 48 89 CE 48 89 D7 48 89 D1 4C 8D 44 24 20", -1, "flow jump"},
    {"young_space", kSpaceText, 3, kFlowNeed},
    {"old_space", kSpaceText, 39, kFlowNeed},
    {"autosave_job", "80 3D ? ? ? ? 00 74 03 31 C0 C3 48 8B 0D ? ? ? ? B0 01 83 79 08 01 74 EE C3", 15,
     "the save guard's check for an autosave being taken (Change model waits for it)"},
};

PatternEntry entries[kCount] = {};
const PatternEntry kNone{"", nullptr, 0};

// A section can span several regions with different protection, so each one is asked about in turn
// until the end is reached.
bool regionsReadable(uintptr_t from, size_t size) {
  const uintptr_t end = from + size;
  for (uintptr_t at = from; at < end;) {
    MEMORY_BASIC_INFORMATION mbi;
    if (!VirtualQuery((const void*)at, &mbi, sizeof mbi)) return false;
    if (mbi.State != MEM_COMMIT || (mbi.Protect & (PAGE_NOACCESS | PAGE_GUARD))) return false;
    const uintptr_t next = (uintptr_t)mbi.BaseAddress + mbi.RegionSize;
    // The end of a region at the top of the address space could wrap, and the loop would then
    // never finish.
    if (next <= at) return false;
    at = next;
  }
  return true;
}

struct Search {
  const uint8_t* data;
  size_t size;
  const patterntext::Pattern* pattern;
  patterntext::Run run;
  size_t max;
  std::vector<size_t> found;
};
void searchThunk(void* p) {
  Search* s = (Search*)p;
  patterntext::search(s->data, s->size, *s->pattern, s->run, s->max, &s->found);
}

std::string missingOf(const int* rows, size_t n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n; ++i) {
    const int r = rows[i];
    if (r < 0 || r >= kCount) continue;
    if (!entries[r].address) names.push_back(kTable[r].name);
  }
  return patterntext::missingText(names);
}
}  // namespace

// A bad index gives row 0, whereas entry gives an empty entry.
const PatternDef& def(int index) { return kTable[index < 0 || index >= kCount ? 0 : index]; }

// A null base, a text that does not parse and unreadable headers all give an empty list, the same
// as no match.
std::vector<void*> scan(const void* base, const char* text) {
  std::vector<void*> out;
  patterntext::Pattern pattern;
  pe::Image img;
  if (!base || !patterntext::parse(text, &pattern) ||
      !pe::read(image::guardedRead, nullptr, (uint64_t)(uintptr_t)base, &img))
    return out;
  const patterntext::Run run = patterntext::longestRun(pattern);
  for (const pe::Section& sec : img.sections) {
    if (!(sec.characteristics & IMAGE_SCN_MEM_EXECUTE) || sec.virtualSize == 0) continue;
    const uintptr_t start = (uintptr_t)base + sec.virtualAddress;
    if (!regionsReadable(start, sec.virtualSize)) {
      core::log("patterns: section %.8s is not readable, not searched", sec.name.c_str());
      continue;
    }
    // The limit covers all sections together: after 5 matches in earlier sections, this one may
    // add 11 of the 16.
    Search s{(const uint8_t*)start, sec.virtualSize, &pattern, run, patterntext::kMaxMatches - out.size(), {}};
    // Room is taken before the guarded call, so adding up to s.max matches needs no allocation
    // inside it.
    s.found.reserve(s.max);
    // A region can go away between the check and the search: the guard keeps
    // what was found before the fault.
    if (uint32_t code = core::callGuarded(searchThunk, &s))
      core::log("patterns: section %.8s faulted (0x%08X) while searched, not searched further", sec.name.c_str(),
                code);
    for (size_t off : s.found) out.push_back((void*)(start + off));
    if (out.size() >= patterntext::kMaxMatches) break;
  }
  return out;
}

// Starts each row afresh, so it can be run again. With a null base, size is 0, scan finds nothing
// and each row is logged as off.
void resolveAll(const void* base) {
  const uintptr_t b = (uintptr_t)base;
  const uint64_t size = base ? image::sizeOfImage(base) : 0;
  std::vector<void*> spaceMatches;
  bool spaceScanned = false;
  for (int i = 0; i < kCount; ++i) {
    const PatternDef& d = kTable[i];
    PatternEntry& e = entries[i];
    e.name = d.name;
    e.address = nullptr;
    e.count = 0;
    std::vector<void*> matches;
    if (d.text == kSpaceText) {
      if (!spaceScanned) spaceMatches = scan(base, d.text);
      spaceScanned = true;
      matches = spaceMatches;
    } else {
      matches = scan(base, d.text);
    }
    e.count = (int32_t)matches.size();
    bool outside = false;
    // Two or more matches leave the row unresolved, since nothing tells which one is meant; the
    // count is kept for the log line.
    if (matches.size() == 1) {
      uintptr_t at = (uintptr_t)matches[0];
      if (d.operand >= 0) {
        // The offset counts from the end of its own 4 bytes. A match at 0x1000 with operand 3 and
        // rel 0x200 gives 0x1000 + 3 + 4 + 0x200 = 0x1207.
        int32_t rel = 0;
        if (image::guardedRead(nullptr, at + d.operand, &rel, sizeof rel))
          at = at + d.operand + 4 + (intptr_t)rel;
        else
          at = 0;
      }
      // An operand that could not be read left at as 0, which fails this test as well and is
      // logged as outside.
      if (at >= b && at < b + size)
        e.address = (void*)at;
      else
        outside = true;
    }
    if (e.address)
      core::log("pattern %s: game+0x%llX", d.name, (unsigned long long)((uintptr_t)e.address - b));
    else
      core::log("pattern %s: %s; off: %s", d.name, patterntext::reason(e.count, outside).c_str(), d.need);
  }
}

void resolveAll() { resolveAll(image::base()); }

const PatternEntry& entry(int index) { return index < 0 || index >= kCount ? kNone : entries[index]; }

std::string missingText(std::initializer_list<int> rows) { return missingOf(rows.begin(), rows.size()); }
std::string missingText(const std::vector<int>& rows) { return missingOf(rows.data(), rows.size()); }
}  // namespace patterns

// Returns the full text length even when the buffer is too small or null, so a caller can ask for
// the length first.
TORVALEN_API int getPatterns(char* buffer, int size) {
  int resolved = 0;
  std::vector<std::string> missing;
  for (int i = 0; i < patterns::kCount; ++i) {
    if (patterns::entry(i).address)
      ++resolved;
    else
      missing.push_back(patterns::def(i).name);
  }
  const std::string text = patterntext::report(resolved, patterns::kCount, missing);
  if (buffer && size > 0) {
    // One byte is kept for the ending zero: a size of 10 takes at most 9 characters.
    const size_t n = text.size() < (size_t)(size - 1) ? text.size() : (size_t)(size - 1);
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  return (int)text.size();
}

TORVALEN_API void* patternFind(const char* pattern, int* count) {
  int n = 0;
  // Written before any check, so the early returns below leave a count of 0.
  if (count) plugmem::out(count, &n, sizeof n);
  void* base = getGameBase();
  if (!pattern) return nullptr;
  void* first = nullptr;
  {
    const std::string given = plugmem::textIn(pattern);
    if (!base) return nullptr;
    std::string text;
    if (!patterntext::findText(given.c_str(), &text)) return nullptr;
    const std::vector<void*> found = patterns::scan(base, text.c_str());
    n = (int)found.size();
    if (!found.empty()) first = found[0];
  }
  // The count can be up to 16 while only the first match is returned, so a caller that needs a
  // unique match must check for 1.
  if (count) plugmem::out(count, &n, sizeof n);
  return first;
}
