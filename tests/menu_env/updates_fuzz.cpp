// Bounded fuzz run of the update check's tag readers, version reader and
// precedence (host build, AddressSanitizer and UBSan): no crash, and what
// they give keeps its bounds (tags of printable ASCII alone); the comparison is antisymmetric.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/updates.h"

namespace {
void require(bool ok) {
  if (!ok) abort();
}

bool printable(const std::string& tag) {
  for (char c : tag)
    if ((unsigned char)c < 0x20 || (unsigned char)c > 0x7E) return false;
  return true;
}

void checkVersion(std::string_view text) {
  updates::Version v;
  if (!updates::parseVersion(text, &v)) return;
  require(v.major >= 0 && v.major <= 100000 && v.minor >= 0 && v.minor <= 100000 && v.patch >= 0 &&
          v.patch <= 100000);
  for (char c : v.pre)
    require((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.');
  require(updates::compareVersions(v, v) == 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string tag;
  if (updates::tagFromJson(text, &tag)) {
    require(tag.size() <= 40 && text.find(tag) != std::string_view::npos && printable(tag));
    checkVersion(tag);
  }
  if (updates::tagFromLocation(text, &tag)) {
    require(tag.size() <= 40 && tag.find_first_of("?#/") == std::string::npos && printable(tag));
    checkVersion(tag);
  }
  checkVersion(text);
  // Two halves against each other.
  const std::string_view a = text.substr(0, size / 2), b = text.substr(size / 2);
  updates::Version va, vb;
  if (updates::parseVersion(a, &va) && updates::parseVersion(b, &vb)) {
    const int ab = updates::compareVersions(va, vb), ba = updates::compareVersions(vb, va);
    require((ab > 0) == (ba < 0) && (ab == 0) == (ba == 0));
  }
  return 0;
}
