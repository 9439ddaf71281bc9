/*
 * Decides whether the running image is the build the binders have offsets for, and whether given
 * stretches of its code hold the expected bytes. A binder calls known first and then rowMatches
 * for each of its rows, as carry::bind does. Image reads go through readAt, and the two test
 * pointers can replace the real base and header.
 */
#include "weapons/gameimage.h"

#include <cstring>

#include "core/format.h"
#include "core/hookapi.h"
#include "core/readable.h"
#include "weapons/ammo.h"

namespace gameimage {
namespace {
void* g_testBase = nullptr;
const void* g_testHeader = nullptr;

bool readAt(uintptr_t address, void* out, size_t n) {
  return carry::isReadable((const void*)address, n) && ammo::guardedCopy((const void*)address, out, n);
}
}  // namespace

uintptr_t base() { return (uintptr_t)(g_testBase ? g_testBase : hookapi::getGameBase()); }
uintptr_t header() { return g_testHeader ? (uintptr_t)g_testHeader : base(); }

Check check(uint32_t* stamp) {
  const uintptr_t b = base(), h = header();
  int32_t lfanew = 0;
  uint32_t time = 0, size = 0;
  // The header offset must lie in 0x40 to 0x1000 before it is added to h. On kUnreadable the
  // caller's stamp stays untouched.
  if (!b || !readAt(h + 0x3C, &lfanew, 4) || lfanew < 0x40 || lfanew > 0x1000 || !readAt(h + lfanew + 8, &time, 4) ||
      !readAt(h + lfanew + 0x50, &size, 4))
    return kUnreadable;
  if (stamp) *stamp = time;
  return time == builds::kStamp1021 && size == builds::kImageSize1021 ? kKnown : kOtherBuild;
}

std::string checkText(Check c, uint32_t stamp) {
  if (c == kUnreadable) return "the game image can't be read";
  if (c == kOtherBuild) return util::format("needs game build 1.0.2.1 (this one is %08X)", (unsigned)stamp);
  return "";
}

bool known(std::string* status) {
  uint32_t stamp = 0;
  const Check c = check(&stamp);
  if (c == kKnown) return true;
  *status = checkText(c, stamp);
  return false;
}

bool rowMatches(uintptr_t b, const builds::CodeRow& row) {
  uint8_t got[sizeof row.bytes];
  // The length is tested first because it bounds both the copy into got and the comparison.
  return row.length <= sizeof got && readAt(b + row.rva, got, row.length) && memcmp(got, row.bytes, row.length) == 0;
}

void setImageForTests(void* b, const void* header) {
  g_testBase = b;
  g_testHeader = header;
}

}  // namespace gameimage
