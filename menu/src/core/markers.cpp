// Telling copies of the menu apart by the texts in their read-only data.
#include <windows.h>

#include <cstring>

#include "core/instance.h"

namespace instance {

// markerKind looks for this text in loaded modules. With another text here, a copy that carries
// the present one would be reported as kind 1 instead of 2.
const char kMarker[] = "Lumicade-SingleInstance/1";

namespace {
// 64 MiB, the most that is searched in one section.
constexpr size_t kMaxSearch = 0x4000000;

bool readable(const MEMORY_BASIC_INFORMATION& m) {
  // The first touch of a guard page raises an exception, so such pages count as unreadable
  // although they are committed.
  if (m.State != MEM_COMMIT || (m.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
  return (m.Protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                       PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Bytes from at that can be read without a fault, up to limit: the search
// ends at the first page that is not committed and readable.
size_t readableSpan(const unsigned char* at, size_t limit) {
  // Goes on region by region, as neighbouring pages may differ in protection. If at lies 0x800
  // into a page and the region from that page is 0x3000 long, span becomes 0x2800. The last region
  // may reach past limit, hence the cut at the end.
  size_t span = 0;
  while (span < limit) {
    MEMORY_BASIC_INFORMATION m;
    if (!VirtualQuery(at + span, &m, sizeof m) || !readable(m)) break;
    const unsigned char* end = static_cast<const unsigned char*>(m.BaseAddress) + m.RegionSize;
    span = size_t(end - at);
  }
  return span < limit ? span : limit;
}
}  // namespace

bool findBytes(const unsigned char* data, size_t size, const char* needle) {
  const size_t n = strlen(needle);
  // An empty needle is found in anything, and one longer than the data never is.
  if (n == 0 || size < n) return n == 0;
  const unsigned char first = static_cast<unsigned char>(needle[0]);
  for (size_t i = 0; i + n <= size; ++i)
    if (data[i] == first && memcmp(data + i, needle, n) == 0) return true;
  return false;
}

// 0 means not a copy of the menu, 1 a copy without kMarker, 2 a copy with it. Each header is
// checked to be readable before its fields are used, because the next address comes from them.
int markerKind(const void* moduleBase) {
  static const char* const kTexts[] = {"[Lumicade] ", "Despawn Previous", kMarker};
  const auto* base = static_cast<const unsigned char*>(moduleBase);
  if (!base || readableSpan(base, sizeof(IMAGE_DOS_HEADER)) < sizeof(IMAGE_DOS_HEADER)) return 0;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0) return 0;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  if (readableSpan(reinterpret_cast<const unsigned char*>(nt), sizeof *nt) < sizeof *nt) return 0;
  if (nt->Signature != IMAGE_NT_SIGNATURE) return 0;
  const IMAGE_SECTION_HEADER* sec = IMAGE_FIRST_SECTION(nt);
  const size_t sections = nt->FileHeader.NumberOfSections;
  if (readableSpan(reinterpret_cast<const unsigned char*>(sec), sections * sizeof *sec) < sections * sizeof *sec)
    return 0;
  bool found[3] = {false, false, false};
  for (size_t i = 0; i < sections; ++i) {
    // Asks for initialized data that is readable and not executable, so code sections are skipped.
    if ((sec[i].Characteristics & 0x60000040) != 0x40000040 || sec[i].Misc.VirtualSize == 0) continue;
    const unsigned char* start = base + sec[i].VirtualAddress;
    size_t limit = sec[i].Misc.VirtualSize < kMaxSearch ? sec[i].Misc.VirtualSize : kMaxSearch;
    const size_t span = readableSpan(start, limit);
    // found is kept across sections, so the texts need not lie in the same one.
    for (int t = 0; t < 3; ++t)
      if (!found[t]) found[t] = findBytes(start, span, kTexts[t]);
  }
  if (!found[0] || !found[1]) return 0;
  return found[2] ? 2 : 1;
}

}  // namespace instance
