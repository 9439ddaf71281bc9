// NEW tags and the seen list.
#include "ui/newtags.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "core/process.h"
#include "core/i18n.h"
#include "services/settings.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace ui {

namespace {
// Ordered, so the saved text lists the hashes in ascending order.
std::set<uint32_t> g_seen;
// Goes up when the seen set changes; both caches compare it to know when they are stale.
int32_t g_counter = 0;
bool g_dirty = false;
// Bit n is set once everything new in patch n (0 or 1) was marked seen at once; isNewVersion then
// refuses that patch.
unsigned g_patchMask = 0;

// The has-new cache: 0 not yet known, 1 no, 2 yes.
std::vector<uint8_t> g_hasNew;
int32_t g_hasNewCounter = -1, g_hasNewPages = -1;
double g_hasNewAt = 0.0;

int32_t g_count = 0, g_countCounter = -1, g_countPages = -1;
bool g_countTags = false;
double g_countAt = 0.0;
bool g_countValid = false;

int32_t g_restPage = -1, g_restRow = -1;
double g_restSince = 0.0;
// Far in the past, so the first save doesn't wait out the 5 seconds.
double g_lastSave = -1e9;

double steadyNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double (*g_clock)() = steadyNow;

// The release with its patch number set to 0, worked out once: 2.3.1, 2.3-beta and 2.3 all give
// 2.3.0.
const std::string& releaseText() {
  static const std::string r = [] {
    const std::string v = app::kVersion;
    const size_t first = v.find('.');
    const size_t second = first == std::string::npos ? std::string::npos : v.find('.', first + 1);
    if (second != std::string::npos) return v.substr(0, second) + ".0";
    if (first != std::string::npos) {
      const size_t dash = v.find('-');
      if (dash != std::string::npos) return v.substr(0, dash) + ".0";
    }
    return v + ".0";
  }();
  return r;
}

// Drops the final 0 but keeps the dot: 2.3.0 becomes "2.3.", so 2.30.1 can't match it.
std::string releaseStem() {
  const std::string& r = releaseText();
  return r.empty() ? r : r.substr(0, r.size() - 1);
}

bool inStore(int32_t p) { return p >= 0 && p < pageCount(); }

bool seen(uint32_t h) { return g_seen.count(h) != 0; }
}  // namespace

// These hashes are stored in the settings, so changing the function or the texts fed to it brings
// back tags already seen. Bytes are read unsigned, so those above 127 aren't sign-extended.
uint32_t fnv1a32(const std::string& text) {
  uint32_t h = 0x811C9DC5u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::string release() { return releaseText(); }

// New means this release's stem followed by one to three digits worth 0 or 1: with release 2.3.0,
// 2.3.1 counts and 2.3.2 doesn't. The length cap also keeps atoi in range.
bool isNewVersion(const char* since) {
  if (!since) return false;
  const std::string s = since, stem = releaseStem();
  if (s.size() <= stem.size() || s.compare(0, stem.size(), stem) != 0) return false;
  const std::string rest = s.substr(stem.size());
  for (char c : rest)
    if (c < '0' || c > '9') return false;
  if (rest.size() > 3) return false;
  const int n = atoi(rest.c_str());
  if (n < 0 || n > 1) return false;
  return (g_patchMask & (1u << n)) == 0;
}

void markSeen(uint32_t hash) {
  // Only a hash not yet in the set counts as a change, so marking twice neither drops the caches
  // nor asks for a save.
  if (g_seen.insert(hash).second) {
    ++g_counter;
    g_dirty = true;
  }
}

uint32_t pageNewHash(int32_t p) { return fnv1a32("page|" + pageKey(p)); }

uint32_t rowNewHash(int32_t p, int32_t r) {
  std::string text = pageKey(p) + "|";
  if (inStore(p) && r >= 0 && r < (int32_t)page(p).rows.size()) {
    const Row& row = page(p).rows[(size_t)r];
    // A row without a key is known by its label, so renaming it makes it count as unseen.
    text += row.key.empty() ? row.label : row.key;
  }
  return fnv1a32(text);
}

uint32_t patchSeenHash(int n) { return fnv1a32("all|" + releaseStem() + std::to_string(n)); }

void Row::markSeen(const Row& row) {
  if (!row.since) return;
  const auto& stack = navStack();
  if (stack.empty()) return;
  const int32_t p = stack.back().page;
  const auto& rows = page(p).rows;
  // Only a row stored in the current page's own vector has an index to hash; a copy or a row of
  // another page is ignored.
  if (rows.empty() || &row < rows.data() || &row >= rows.data() + rows.size()) return;
  if (!isNewVersion(row.since)) return;
  ui::markSeen(rowNewHash(p, (int32_t)(&row - rows.data())));
}

bool isRowNew(int32_t p, int32_t r) {
  if (!newTags || !inStore(p) || r < 0 || r >= (int32_t)page(p).rows.size()) return false;
  return isNewVersion(page(p).rows[(size_t)r].since) && !seen(rowNewHash(p, r));
}

bool isPageNew(int32_t p) {
  if (!newTags || !inStore(p)) return false;
  return isNewVersion(page(p).sinceVersion) && !seen(pageNewHash(p));
}

// True when the page has a new row, or links, at whatever depth, to a page that is new or has one.
// Answers last until the counter or page count changes, or for 2 seconds, which picks up rebuilt
// rows and a changed newTags.
bool pageHasNew(int32_t p) {
  if (!inStore(p)) return false;
  const double now = g_clock();
  if (g_hasNewCounter != g_counter || g_hasNewPages != pageCount() || now - g_hasNewAt > 2.0) {
    g_hasNew.assign((size_t)pageCount(), 0);
    g_hasNewCounter = g_counter;
    g_hasNewPages = pageCount();
    g_hasNewAt = now;
  }
  uint8_t& known = g_hasNew[(size_t)p];
  if (known) return known == 2;
  // Set to "no" before following links, which ends link loops: if page 3 links to 5 and 5 back to
  // 3, the inner call for 3 returns at once.
  known = 1;
  bool yes = false;
  const auto& rows = page(p).rows;
  for (size_t i = 0; i < rows.size() && !yes; ++i) {
    if (isRowNew(p, (int32_t)i)) yes = true;
    const int32_t t = rows[i].targetPage;
    if (!yes && rows[i].type == RowType::Link && inStore(t) && (isPageNew(t) || pageHasNew(t))) yes = true;
  }
  // The recursion may have reset the cache; the entry is looked up again.
  if (g_hasNew.size() > (size_t)p) g_hasNew[(size_t)p] = yes ? 2 : 1;
  return yes;
}

// Pages and rows count separately, so a new page with two new rows adds 3. The full scan runs at
// most once a second unless the counter, newTags or page count changes.
int32_t newCount() {
  const double now = g_clock();
  if (g_countValid && g_countCounter == g_counter && g_countTags == newTags && g_countPages == pageCount() &&
      now - g_countAt < 1.0)
    return g_count;
  int32_t n = 0;
  for (int32_t p = 0; p < pageCount(); ++p) {
    if (isPageNew(p)) ++n;
    for (int32_t r = 0; r < (int32_t)page(p).rows.size(); ++r)
      if (isRowNew(p, r)) ++n;
  }
  g_count = n;
  g_countCounter = g_counter;
  g_countTags = newTags;
  g_countPages = pageCount();
  g_countAt = now;
  g_countValid = true;
  return n;
}

void markAllSeen() {
  for (int32_t p = 0; p < pageCount(); ++p) {
    // Goes into the set directly, so the counter rises once at the end. The patch mask must be
    // updated after this loop, or isNewVersion would turn everything down and no single hash would
    // be stored.
    if (isNewVersion(page(p).sinceVersion)) g_seen.insert(pageNewHash(p));
    for (int32_t r = 0; r < (int32_t)page(p).rows.size(); ++r)
      if (isNewVersion(page(p).rows[(size_t)r].since)) g_seen.insert(rowNewHash(p, r));
  }
  g_seen.insert(patchSeenHash(0));
  g_seen.insert(patchSeenHash(1));
  updateSeenPatches();
  ++g_counter;
  g_dirty = true;
}

// Gives the release, a colon and eight-digit hex hashes split by commas, such as
// 2.3.0:0000001a,811c9dc5. loadSeenList reads the same form.
std::string seenListText() {
  std::string s = releaseText() + ":";
  bool first = true;
  for (uint32_t h : g_seen) {
    char b[12];
    snprintf(b, sizeof b, "%08x", h);
    if (!first) s += ",";
    s += b;
    first = false;
  }
  return s;
}

void loadSeenList(const std::string& text) {
  g_seen.clear();
  g_patchMask = 0;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return;
  // A list saved under another release is dropped whole, as its marks don't apply to this one.
  if (text.substr(0, colon) != releaseText()) return;
  size_t at = colon + 1;
  while (at <= text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    const std::string piece = text.substr(at, comma - at);
    if (!piece.empty()) {
      char* end = nullptr;
      const unsigned long v = strtoul(piece.c_str(), &end, 16);
      // A piece counts only if all of it parsed as hex; a damaged one is skipped and the rest
      // still load.
      if (end && *end == 0) g_seen.insert((uint32_t)v);
    }
    at = comma + 1;
  }
  updateSeenPatches();
  ++g_counter;
}

// Rebuilds the mask from the set, so it has to run after the set is loaded or filled in bulk.
void updateSeenPatches() {
  g_patchMask = 0;
  for (int n = 0; n < 2; ++n)
    if (seen(patchSeenHash(n))) g_patchMask |= 1u << n;
}

bool seenDirty() { return g_dirty; }
void clearSeenDirty() { g_dirty = false; }
int32_t seenCounter() { return g_counter; }

void newTagsTick(double now) {
  const auto& stack = navStack();
  if (isOpen() && !stack.empty()) {
    const NavEntry& e = stack.back();
    if (e.selected >= 0 && e.selected < (int32_t)page(e.page).rows.size()) {
      // Moving to another row restarts the wait; the selection must stay put for 0.6 seconds
      // before its tag is cleared.
      if (e.page != g_restPage || e.selected != g_restRow) {
        g_restPage = e.page;
        g_restRow = e.selected;
        g_restSince = now;
      } else if (now - g_restSince >= 0.6 && isRowNew(e.page, e.selected)) {
        ui::markSeen(rowNewHash(e.page, e.selected));
      }
    }
  }
  // With the menu closed a change is saved on the next tick; while it is open, saves are more than
  // 5 seconds apart, so browsing new rows doesn't write settings each time.
  if (g_dirty && (!isOpen() || now - g_lastSave > 5.0)) {
    g_lastSave = now;
    g_dirty = false;
    settings::save();
  }
}

void resetNewTags() {
  g_seen.clear();
  g_counter = 0;
  g_dirty = false;
  g_patchMask = 0;
  g_hasNew.clear();
  g_hasNewCounter = g_hasNewPages = -1;
  g_countValid = false;
  g_restPage = g_restRow = -1;
  g_restSince = 0.0;
  g_lastSave = -1e9;
  g_clock = steadyNow;
}

void setNewTagsClock(double (*now)()) { g_clock = now ? now : steadyNow; }

}  // namespace ui
