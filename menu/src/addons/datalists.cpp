// Addon data lists: vehicles, peds, scenarios and places an addon adds from
// the files in its folder or through the table, handed to the menu's
// catalogues in their own line formats under categories of the addon's own.
#include <windows.h>

#include <cmath>
#include <cstring>

#include "addons/host.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/text.h"

namespace addons {

namespace {
// Indexed by list number, the same number that picks Addon::dataLines and the bit in linesChanged,
// so the order here must stay in step with both.
const wchar_t* const kFiles[4] = {L"vehicles.txt", L"peds.txt", L"scenarios.txt", L"locations.txt"};
constexpr int kScenarios = 2, kPlaces = 3;

// A name or category handed in: not empty (names), at most max bytes, no
// control byte, '|' or DEL.
bool cleanField(const char* s, size_t max) {
  // The limit counts bytes, not characters, so UTF-8 text reaches it sooner. An empty string
  // passes, which is why callers ask given() first.
  const size_t n = strlen(s);
  if (n > max) return false;
  for (size_t i = 0; i < n; ++i) {
    // Without the unsigned cast, bytes of 128 and up could be negative and fail the control byte
    // test, refusing UTF-8 text.
    const unsigned char c = (unsigned char)s[i];
    if (c < 32 || c == '|' || c == 127) return false;
  }
  return true;
}
bool given(const char* s) { return s && *s; }

// The display name as a field: a '|' in it would shift every field after it.
std::string fieldName(const Addon& a) {
  std::string n = a.name();
  for (char& c : n)
    if (c == '|') c = ' ';
  return n;
}

// File lines come first, then the lines added through the table, both under one count. With
// maxData 2000, 1500 file entries leave room for 500 from the table. Blank lines and '#' lines are
// not counted.
void addLinesOf(const Addon& a, int list, std::vector<std::string>& out) {
  const std::vector<std::string> fileLines =
      util::readLines(folderOf(a) + kFiles[list], "an addon's entries in it are left out");
  const std::string name = fieldName(a), id = a.id();
  int counted = 0;
  // One line of the file or the API into the list; false once the limit is passed.
  auto take = [&](const std::string& raw) {
    // The view and the fields split from it point into raw, so whatever is kept has to be copied
    // into a string of its own.
    const std::string_view line = util::trimView(raw);
    if (line.empty() || line[0] == '#') return true;
    // Counted before the line is checked, so a malformed place uses up room too. At a limit of
    // 2000 the 2000th line still passes and the 2001st logs once and ends the walk.
    if (++counted > options().maxData) {
      util::log("addon %s: more than %d lines of %ls, the rest is ignored", a.info.id, options().maxData, kFiles[list]);
      return false;
    }
    // Scenario lines go through trimmed but otherwise unchanged, without the addon's name in
    // front.
    if (list == kScenarios) {
      out.emplace_back(line);
      return true;
    }
    const std::vector<std::string_view> f = util::splitViews(line, '|');
    std::string entry;
    entry.reserve(line.size() + name.size() + id.size() + 16);
    if (list == kPlaces) {
      // A place with fewer than nine fields or an empty first field is skipped without a log line,
      // and the walk goes on.
      if (f.size() < 9 || util::trimView(f[0]).empty()) return true;
      const std::string_view category = util::trimView(f[6]);
      // Only two fields change: the first gets the addon's id in front, which keeps equal numbers
      // of two addons apart, and field 6 gets the display name. For id demo and name Demo, a first
      // field of 1 becomes "demo:1" and an empty category becomes "Demo: Other".
      for (size_t i = 0; i < f.size(); ++i) {
        if (i) entry += '|';
        if (i == 0)
          entry.append(id).append(1, ':').append(util::trimView(f[0]));
        else if (i == 6)
          entry.append(name).append(": ").append(category.empty() ? std::string_view("Other") : category);
        else
          entry.append(f[i]);
      }
      out.push_back(std::move(entry));
      return true;
    }
    // A line with a single field is a bare name. "Truck" becomes "Demo: Other|Truck", and
    // "Work|Truck|0x1" becomes "Demo: Work|Truck|0x1"; fields after the third are dropped.
    std::string_view category = f.size() >= 2 ? util::trimView(f[0]) : std::string_view();
    if (category.empty()) category = "Other";
    entry.append(name).append(": ").append(category).append(1, '|').append(f.size() >= 2 ? f[1] : f[0]);
    if (f.size() >= 3) entry.append(1, '|').append(f[2]);
    out.push_back(std::move(entry));
    return true;
  };
  // Returns from the whole method, so a file that passes the limit also keeps out the lines added
  // through the table.
  for (const std::string& raw : fileLines)
    if (!take(raw)) return;
  for (const std::string& raw : a.dataLines[list])
    if (!take(raw)) return;
}

// Appends an API line to the list, or says why not.
int addLine(Addon& a, int list, std::string line, const char* limit) {
  if ((int)a.dataLines[list].size() >= options().maxData) {
    limitReached(a, limit);
    return kLimitReached;
  }
  a.dataLines[list].push_back(std::move(line));
  a.hasData = true;
  // One bit per list: a scenario (list 2) sets the value 4, and bits already raised for other
  // lists stay.
  linesChanged |= 1 << list;
  return kOk;
}
}  // namespace

// The path ends in a backslash, which callers rely on when they append a file name. The cast
// through unsigned char keeps id bytes above 127 from being sign-extended.
std::wstring folderOf(const Addon& a) {
  std::wstring path = util::dataFolder() + L"addons\\";
  for (char c : a.id()) path += (wchar_t)(unsigned char)c;
  return path + L"\\";
}

bool hasDataFiles(const Addon& a) {
  const std::wstring dir = folderOf(a);
  for (const wchar_t* f : kFiles)
    if (util::fileExists(dir + f)) return true;
  const DWORD attr = GetFileAttributesW((dir + L"themes").c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would report a missing
  // folder as present.
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> dataLines(int list) {
  std::vector<std::string> out;
  // Guards the indexing of kFiles and Addon::dataLines, both of four entries.
  if (list < 0 || list > 3) return out;
  for (const auto& a : records())
    if (a->state == kActive) addLinesOf(*a, list, out);
  return out;
}

int getDataFolder(void* ctx, char* out, uint32_t size) {
  Addon* a = caller(ctx);
  if (!a) return kNotRunning;
  if (!out || size == 0) return kBadArgument;
  // CreateDirectoryW makes only the last part of a path, so the parent comes first. The results
  // are ignored because an existing folder also counts as a failure.
  CreateDirectoryW((util::dataFolder() + L"addons").c_str(), nullptr);
  const std::wstring dir = folderOf(*a);
  CreateDirectoryW(dir.substr(0, dir.size() - 1).c_str(), nullptr);
  const std::string path = util::toUtf8(dir);
  // The size must cover the closing null: a path of 40 bytes needs 41. A smaller buffer gets an
  // empty string, not a cut path.
  if (size < path.size() + 1) {
    out[0] = 0;
    return kLimitReached;
  }
  memcpy(out, path.c_str(), path.size() + 1);
  return kOk;
}

int addDataEntry(void* ctx, int list, const char* category, const char* name, uint64_t key) {
  Addon* a = caller(ctx);
  if (!a) return kNotRunning;
  if (list < 0 || list > 2 || !given(name) || !cleanField(name, 64) || (given(category) && !cleanField(category, 48)))
    return kBadArgument;
  std::string line;
  // A key of 0 means it is worked out from the name. Scenarios keep only the low 32 bits of a
  // given key, and their category is checked but not stored.
  if (list == kScenarios)
    line = util::format("%s|0x%X", name, key ? (unsigned)(uint32_t)key : (unsigned)util::joaat(name));
  else
    line = util::format("%s|%s|0x%016llX", given(category) ? category : "Other", name,
                        (unsigned long long)(key ? key : util::nameHash(name)));
  return addLine(*a, list, std::move(line), "vehicles, peds or scenarios added");
}

int addLocation(void* ctx, const char* name, float x, float y, float z, const char* region, const char* district,
                const char* category) {
  Addon* a = caller(ctx);
  if (!a) return kNotRunning;
  if (!given(name) || !cleanField(name, 64) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    return kBadArgument;
  for (const char* f : {region, district, category})
    if (given(f) && !cleanField(f, 48)) return kBadArgument;
  // Tested here as well as in addLine so that a refused place does not use up a number from
  // nextLocation.
  if ((int)a->dataLines[kPlaces].size() >= options().maxData) {
    limitReached(*a, "locations added");
    return kLimitReached;
  }
  const int n = a->nextLocation++;
  return addLine(*a, kPlaces,
                 util::format("%d|%.2f|%.2f|%.2f|%s|%s|%s||%s|", n, x, y, z, region ? region : "",
                              district ? district : "", category ? category : "", name),
                 "locations added");
}

}  // namespace addons
