// Release tags out of an API answer or a redirect, the version reader and
// Semantic Versioning 2.0.0 precedence. No windows.h: these build on the host
// too, for the precedence table and the fuzz run.
#include <cstring>

#include "core/updates.h"

namespace updates {

namespace {
// Turns a server's answer into a version that can be ordered. tagFromJson or tagFromLocation cuts
// out a short printable tag, parseVersion splits it into three numbers and a pre-release part, and
// compareVersions ranks two such results, walking the pre-release parts one dotted identifier at a
// time. The readers return false on input they can't use and leave the output untouched.
constexpr size_t kMaxTag = 40;
constexpr int32_t kMaxNumber = 100000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A run of digits at text[at]; false when none starts there or its value is
// above the limit.
bool readNumber(std::string_view text, size_t& at, int32_t* value) {
  if (at >= text.size() || !isDigit(text[at])) return false;
  int32_t v = 0;
  while (at < text.size() && isDigit(text[at])) {
    v = v * 10 + (text[at] - '0');
    // Tested after each digit, so v is at most 100000 before the next step and v * 10 + 9 fits in
    // 32 bits.
    if (v > kMaxNumber) return false;
    ++at;
  }
  *value = v;
  return true;
}

bool numericIdentifier(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!isDigit(c)) return false;
  return true;
}

// Two digit runs by value, whatever their length.
int compareNumeric(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a[0] == '0') a.remove_prefix(1);
  while (b.size() > 1 && b[0] == '0') b.remove_prefix(1);
  // With leading zeros gone the longer run is the larger number, so nothing is converted and no
  // length can overflow: 10 beats 9 by size, and equal sizes compare digit by digit.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int compareIdentifiers(std::string_view a, std::string_view b) {
  const bool na = numericIdentifier(a), nb = numericIdentifier(b);
  if (na && nb) return compareNumeric(a, b);
  // A numeric identifier ranks below one with letters or hyphens: 1.0.0-1 comes before
  // 1.0.0-alpha.
  if (na != nb) return na ? -1 : 1;
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return (unsigned char)a[i] < (unsigned char)b[i] ? -1 : 1;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

// Only printable ASCII reaches the log line and the notice.
bool printable(std::string_view tag) {
  for (char c : tag)
    if ((unsigned char)c < 0x20 || (unsigned char)c > 0x7E) return false;
  return true;
}

// Cuts the first identifier off rest. "beta.2" gives "beta" with more true and leaves "2"; the
// next call gives "2" with more false.
std::string_view nextIdentifier(std::string_view& rest, bool& more) {
  const size_t dot = rest.find('.');
  std::string_view id = rest.substr(0, dot);
  more = dot != std::string_view::npos;
  rest = more ? rest.substr(dot + 1) : std::string_view();
  return id;
}
}  // namespace

bool tagFromJson(std::string_view body, std::string* tag) {
  const size_t key = body.find("\"tag_name\"");
  if (key == std::string_view::npos) return false;
  // The key with its quotes is 10 characters, so the search starts just past it. From "tag_name":
  // "v1.4.0" the text between the next two quotes is v1.4.0.
  const size_t colon = body.find(':', key + 10);
  if (colon == std::string_view::npos) return false;
  const size_t open = body.find('"', colon + 1);
  if (open == std::string_view::npos) return false;
  const size_t close = body.find('"', open + 1);
  // A body cut off inside the value ends up here, so half a tag is not taken.
  if (close == std::string_view::npos) return false;
  const std::string_view found = body.substr(open + 1, close - open - 1);
  if (found.size() > kMaxTag || !printable(found)) return false;
  *tag = std::string(found);
  return true;
}

bool tagFromLocation(std::string_view location, std::string* tag) {
  static constexpr std::string_view kMark = "/releases/tag/";
  const size_t at = location.find(kMark);
  if (at == std::string_view::npos) return false;
  std::string_view rest = location.substr(at + kMark.size());
  // Ends the tag at a query, fragment or further path part: v1.4.0?x=1 gives v1.4.0. An empty tag
  // passes here and is turned down by parseVersion.
  rest = rest.substr(0, rest.find_first_of("?#/"));
  if (rest.size() > kMaxTag || !printable(rest)) return false;
  *tag = std::string(rest);
  return true;
}

bool parseVersion(std::string_view text, Version* out) {
  static constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  if (text[0] == 'v' || text[0] == 'V') text.remove_prefix(1);
  if (text.empty() || !isDigit(text[0])) return false;
  // Build metadata goes before the dash is looked for; otherwise 1.2.0+a-b would read as a
  // pre-release named b.
  text = text.substr(0, text.find('+'));
  const size_t dash = text.find('-');
  std::string_view core = text.substr(0, dash);
  std::string_view pre = dash == std::string_view::npos ? std::string_view() : text.substr(dash + 1);

  Version v;
  size_t at = 0;
  if (!readNumber(core, at, &v.major)) return false;
  if (at >= core.size() || core[at] != '.') return false;  // one number alone
  ++at;
  if (!readNumber(core, at, &v.minor)) return false;
  // The patch number may be left out: 1.4 reads as 1.4.0.
  if (at < core.size() && core[at] == '.') {
    ++at;
    if (at < core.size() && !readNumber(core, at, &v.patch)) return false;
  }
  if (at != core.size()) return false;
  for (char c : pre)
    if (!isLetter(c) && !isDigit(c) && c != '-' && c != '.') return false;
  v.pre = std::string(pre);
  *out = std::move(v);
  return true;
}

int compareVersions(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre == b.pre) return 0;
  // With equal numbers the normal release is above its pre-releases: 1.2.0 beats 1.2.0-rc.1.
  if (a.pre.empty()) return 1;
  if (b.pre.empty()) return -1;
  std::string_view ra = a.pre, rb = b.pre;
  for (;;) {
    bool moreA = false, moreB = false;
    std::string_view ia = nextIdentifier(ra, moreA), ib = nextIdentifier(rb, moreB);
    if (int c = compareIdentifiers(ia, ib)) return c;
    // All identifiers so far were equal, so the side with more of them is higher: 1.0.0-alpha.1
    // beats 1.0.0-alpha.
    if (moreA != moreB) return moreA ? 1 : -1;
    // Reached with differing text of equal rank, such as rc.01 and rc.1.
    if (!moreA) return 0;
  }
}

std::string displayTagOf(std::string_view tag) {
  if (tag.empty()) return {};
  if (tag[0] == 'v' || tag[0] == 'V') return std::string(tag);
  return "v" + std::string(tag);
}

}  // namespace updates
