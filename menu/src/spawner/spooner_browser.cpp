// Spooner Mode's object browser: its tabs, the flat list and its filter,
// keyboard, wheel and pad input, and what Enter does.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/world.h"
#include "spawner/spooner.h"
#include "ui/keys.h"

namespace spooner {

namespace {
// Turns the recent models, three catalogues or the tracked entities into one flat list of rows,
// and moves a selection through it. browserInput() runs each frame: it refreshes stale rows,
// gathers keyboard, pad and wheel input into one step and a few flags, then moves and acts.
// Changes to the tab, filter or open category set a dirty flag, and browserRebuild() remakes the
// rows from it. Rows hold indices or ids instead of pointers, so acting on one looks its target up
// again.
constexpr int kTabs = 5;
constexpr int kMostFilter = 40;
// A step this large means Home or End to move(), which then goes straight to the first or last
// row.
constexpr int kFar = 100000;
constexpr uint16_t kDpadUp = 0x0001, kDpadDown = 0x0002, kDpadLeft = 0x0004, kDpadRight = 0x0008;
constexpr uint16_t kLB = 0x0100, kRB = 0x0200, kA = 0x1000, kB = 0x2000, kX = 0x4000, kY = 0x8000;

BrowserState g_browser;
ModeState& g = mode();
// Set by browserInput(), so that browserRebuild() can stamp its time without a parameter.
double g_now = 0;

std::string lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which a plain char can hold.
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Held: a step at the press, then after `first` one every `every`.
int repeatKey(KeyRepeat& r, bool down, double now, double first, double every) {
  if (!down) {
    r.held = false;
    return 0;
  }
  if (!r.held) {
    r.held = true;
    r.next = now + first;
    return 1;
  }
  // The next step is timed from now, so a slow frame gives one step and no burst. With 0.35 and
  // 0.08, a key pressed at 10.00 steps again at 10.35 and 10.43.
  if (now >= r.next) {
    r.next = now + every;
    return 1;
  }
  return 0;
}

// True only in the frame the button goes down, and not if that press was already consumed.
bool padPressed(uint16_t mask) {
  return (g.buttons & mask) && !(g.consumed & mask) && !(g.lastButtons & mask);
}

// The typed character of this frame, 0 when none.
char typedChar() {
  for (int vk = 'A'; vk <= 'Z'; ++vk)
    if (ui::keyPressed(vk)) return (char)(vk - 'A' + 'a');
  for (int vk = '0'; vk <= '9'; ++vk)
    if (ui::keyPressed(vk)) return (char)vk;
  // The numeric keypad: code 101 gives '0' + 5, which is '5'.
  for (int vk = 96; vk <= 105; ++vk)
    if (ui::keyPressed(vk)) return (char)('0' + vk - 96);
  if (ui::keyPressed(32)) return ' ';
  if (ui::keyPressed(189)) return ui::keyDown(16) || ui::keyDown(160) || ui::keyDown(161) ? '_' : '-';
  if (ui::keyPressed(190)) return '.';
  return 0;
}

void closeBrowser() { setBrowserOpen(false); }

// Undoes one thing per call: the last filter character, then the open category, then the browser
// itself.
void back() {
  BrowserState& b = g_browser;
  if (!b.filter.empty()) {
    b.filter.pop_back();
    b.dirty = true;
  } else if (b.tab >= 1 && b.tab <= 3 && b.openCategory >= 0) {
    b.selectedRow = b.rememberedRow[b.tab];
    b.openCategory = -1;
    b.dirty = true;
  } else {
    closeBrowser();
  }
}

// Only tab 4's rows carry a tracked id in their second value, so other tabs are left alone.
void deleteRow() {
  BrowserState& b = g_browser;
  if (b.tab != 4 || b.selectedRow < 0 || b.selectedRow >= (int)b.rows.size()) return;
  const int32_t id = b.rows[(size_t)b.selectedRow].second;
  for (const Tracked& t : tracked())
    if (t.id == id) {
      // deleteSelected() works on the selection, so the row's entity is selected first. The loop
      // ends straight after, because deleting can change the list being walked.
      select(t.entity);
      deleteSelected();
      break;
    }
  b.dirty = true;
}

void move(int s) {
  BrowserState& b = g_browser;
  const int n = (int)b.rows.size();
  if (s == 0 || n == 0) return;
  if (s <= -kFar)
    b.selectedRow = 0;
  else if (s >= kFar)
    b.selectedRow = n - 1;
  else if (std::abs(s) == 1)
    b.selectedRow = (n + b.selectedRow + s) % n;
  else
    b.selectedRow = std::clamp(b.selectedRow + s, 0, n - 1);
}
}  // namespace

BrowserState& browser() { return g_browser; }
bool browserOpen() { return g_browser.open; }

// Expects a name already in lower case. Each filter word must occur somewhere in it, in any order;
// with no words everything matches.
bool matchesFilter(const std::string& name) {
  for (const std::string& w : g_browser.words)
    if (name.find(w) == std::string::npos) return false;
  return true;
}

void setBrowserOpen(bool open) {
  BrowserState& b = g_browser;
  if (b.open == open) return;
  b.open = open;
  if (open) {
    if (catalogue(0).empty() && catalogue(1).empty()) loadCatalogue();
    b.lb = b.rb = PadRepeat{};
    b.padUp = b.padDown = KeyRepeat{};
    // The press that opened the browser must not also act inside it. The loop below does the same
    // for action keys that are still down.
    consumePad();
    b.wheelRows = 0;
    for (int i = 0; i < kActionCount; ++i) markActionHeld(i);
  } else {
    // Only the filter is dropped on closing. The tab, open category and row are still there next
    // time.
    b.filter.clear();
    consumePad();
  }
  b.dirty = true;
}

void browserRebuild() {
  BrowserState& b = g_browser;
  b.rows.clear();
  // Both revisions are noted here, so browserInput() can tell when the lists have changed since.
  b.catalogueGenerationSeen = catalogueGeneration();
  b.recentGenerationSeen = recentRevision();
  const std::string filter = trimmed(b.filter);
  b.words.clear();
  std::string spaced = lower(filter);
  // Underscores separate words too: "P_Chair" becomes "p" and "chair".
  std::replace(spaced.begin(), spaced.end(), '_', ' ');
  size_t at = 0;
  while (at < spaced.size()) {
    // With no further space, find gives npos and min brings it down to the end of the text. Double
    // spaces give empty pieces, which are skipped.
    const size_t end = std::min(spaced.find(' ', at), spaced.size());
    if (end > at) b.words.push_back(spaced.substr(at, end - at));
    at = end + 1;
  }
  if (b.tab == 0) {
    const std::vector<RecentEntry>& list = recent();
    for (size_t i = 0; i < list.size(); ++i)
      if (matchesFilter(lower(list[i].name))) b.rows.push_back({2, 0, 0, (int32_t)i});
  } else if (b.tab == 4) {
    b.lastRebuild = g_now;
    for (const Tracked& t : tracked())
      if (matchesFilter(lower(t.name))) b.rows.push_back({3, 0, 0, t.id});
  } else {
    const int c = b.tab - 1;
    const std::vector<Category>& cats = catalogue(c);
    if (!filter.empty()) {
      // The lower-case names are kept between searches. A new catalogue generation empties the
      // index of every tab, and each is refilled at its next search.
      if (catalogueGeneration() != b.indexGeneration) {
        for (std::vector<SearchItem>& index : b.searchIndex) index.clear();
        b.indexGeneration = catalogueGeneration();
      }
      std::vector<SearchItem>& index = b.searchIndex[b.tab];
      if (index.empty())
        for (size_t i = 0; i < cats.size(); ++i)
          for (size_t k = 0; k < cats[i].entries.size(); ++k)
            index.push_back({(int32_t)i, (int32_t)k, lower(cats[i].entries[k].name)});
      // A search covers all categories and leaves openCategory alone, so emptying the filter
      // returns to the category that was open.
      for (const SearchItem& item : index)
        if (matchesFilter(item.name)) b.rows.push_back({1, c, item.category, item.entry});
    } else if (b.openCategory < 0 || b.openCategory >= (int)cats.size()) {
      // Also reached when a reloaded catalogue has fewer categories than the open one's index.
      b.openCategory = -1;
      for (size_t i = 0; i < cats.size(); ++i) b.rows.push_back({0, c, (int32_t)i, 0});
    } else {
      for (size_t k = 0; k < cats[(size_t)b.openCategory].entries.size(); ++k)
        b.rows.push_back({1, c, b.openCategory, (int32_t)k});
    }
  }
  // The list may have become shorter. An empty list still gives row 0, so users of selectedRow
  // check it against rows.size().
  b.selectedRow = b.rows.empty() ? 0 : std::clamp(b.selectedRow, 0, (int32_t)b.rows.size() - 1);
  b.dirty = false;
}

void browserSetTab(int tab) {
  BrowserState& b = g_browser;
  // Wraps both ways: -1 gives (-1 + 5) % 5 = 4, and 5 gives 0.
  tab = ((tab % kTabs) + kTabs) % kTabs;
  if (tab == b.tab) return;
  b.tab = tab;
  b.selectedRow = b.topRow = 0;
  b.openCategory = -1;
  if (tab >= 1 && tab <= 3) b.selectedRow = b.rememberedRow[tab];
  b.dirty = true;
}

void browserActivate() {
  BrowserState& b = g_browser;
  if (b.selectedRow < 0 || b.selectedRow >= (int)b.rows.size()) return;
  // A copy, so the entry stays valid whatever happens to the rows below.
  const BrowserEntry e = b.rows[(size_t)b.selectedRow];
  if (e.kind == 0) {
    // Catalogue c is shown on tab c + 1, and back() returns to this row.
    b.rememberedRow[e.catalogue + 1] = b.selectedRow;
    b.openCategory = e.first;
    b.selectedRow = b.topRow = 0;
    b.dirty = true;
  } else if (e.kind == 1) {
    const std::vector<Category>& cats = catalogue(e.catalogue);
    if (e.first < (int)cats.size() && e.second < (int)cats[(size_t)e.first].entries.size()) {
      // Copied out of the catalogue, so the key and name don't depend on it while spawnModel()
      // runs.
      const CatalogueEntry entry = cats[(size_t)e.first].entries[(size_t)e.second];
      spawnModel(entry.key, entry.name);
    }
  } else if (e.kind == 2) {
    if (e.second < (int)recent().size()) {
      const RecentEntry entry = recent()[(size_t)e.second];
      spawnModel(entry.key, entry.name);
      b.selectedRow = 0;
    }
  } else {
    const Tracked* r = nullptr;
    for (const Tracked& t : tracked())
      if (t.id == e.second) r = &t;
    if (!r) return;
    select(r->entity);
    const Vector3 p = game::entityCoords(r->entity);
    Vector3 d = game::makeVector3(p.x - g.cameraPosition.x, p.y - g.cameraPosition.y, p.z - g.cameraPosition.z);
    float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 40.0f) {
      // Moves the camera along the line to the entity until 12 units remain. From 100 away k is
      // 0.88, so it travels 88. The direction is then measured again for the aim.
      const float k = (len - 12.0f) / len;
      g.cameraPosition.x += d.x * k;
      g.cameraPosition.y += d.y * k;
      g.cameraPosition.z += d.z * k;
      d = game::makeVector3(p.x - g.cameraPosition.x, p.y - g.cameraPosition.y, p.z - g.cameraPosition.z);
      len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    // Closer than this there is no usable direction, and dividing by len could fail.
    if (len >= 0.01f) {
      // Yaw 0 looks along +Y and grows to the left: an entity straight along -X gives atan2(1, 0),
      // a quarter turn.
      g.yaw = std::atan2(-d.x, d.y);
      g.pitch = std::clamp(std::asin(std::clamp(d.z / len, -1.0f, 1.0f)), -1.55f, 1.55f);
    }
  }
}

void browserInput(double now) {
  BrowserState& b = g_browser;
  g_now = now;
  if (!b.open) return;
  // The tracked list has no revision to compare here, so its tab is rebuilt about four times a
  // second instead.
  if (catalogueGeneration() != b.catalogueGenerationSeen || (b.tab == 0 && recentRevision() != b.recentGenerationSeen) ||
      (b.tab == 4 && now - b.lastRebuild > 0.25))
    b.dirty = true;
  if (b.dirty) browserRebuild();
  int s = 0;
  bool activate = false, remove = false, goBack = false;
  if (!g.typing) {
    if (const char c = typedChar()) {
      if ((int)b.filter.size() < kMostFilter) {
        b.filter += c;
        b.dirty = true;
        b.selectedRow = 0;
      }
    }
    const int up = repeatKey(b.up, ui::keyDown(38), now, 0.35, 0.08);
    const int down = repeatKey(b.down, ui::keyDown(40), now, 0.35, 0.08);
    const int pageUp = repeatKey(b.pageUp, ui::keyDown(33), now, 0.35, 0.15);
    const int pageDown = repeatKey(b.pageDown, ui::keyDown(34), now, 0.35, 0.15);
    // Opposite keys held together cancel out. Home and End come after this and replace the sum.
    s = down - up + kBrowserRows * (pageDown - pageUp);
    if (ui::keyPressed(36)) s = -kFar;
    if (ui::keyPressed(35)) s = kFar;
    if (ui::keyPressed(37)) browserSetTab(b.tab - 1);
    if (ui::keyPressed(39)) browserSetTab(b.tab + 1);
    activate = ui::keyPressed(13);
    remove = ui::keyPressed(46);
    goBack = repeatKey(b.backspace, ui::keyDown(8), now, 0.35, 0.05) != 0;
    if (ui::keyPressed(27)) {
      closeBrowser();
      return;
    }
  }
  if (g.padPresent) {
    if (padComboHeld()) {
      // While a pad combo is held the shoulder buttons belong to it, so their repeat state starts
      // afresh afterwards.
      b.lb = b.rb = PadRepeat{};
    } else {
      const auto held = [](uint16_t m) { return (g.buttons & m) && !(g.consumed & m); };
      s += repeatKey(b.padDown, held(kDpadDown), now, 0.35, 0.08) - repeatKey(b.padUp, held(kDpadUp), now, 0.35, 0.08);
      if (padRepeatStep(b.lb, kLB, now)) browserSetTab(b.tab - 1);
      if (padRepeatStep(b.rb, kRB, now)) browserSetTab(b.tab + 1);
      if (padPressed(kDpadLeft)) s -= kBrowserRows;
      if (padPressed(kDpadRight)) s += kBrowserRows;
      activate = activate || padPressed(kA);
      remove = remove || padPressed(kX);
      if (padPressed(kB)) {
        // B clears the whole filter at once, where Backspace takes one character. Only with an
        // empty filter does it go back.
        if (!b.filter.empty()) {
          b.filter.clear();
          b.dirty = true;
        } else {
          goBack = true;
        }
      }
      if (padPressed(kY)) {
        closeBrowser();
        return;
      }
    }
  }
  s -= b.wheelRows;
  b.wheelRows = 0;
  // Typing or a tab change may have made the rows stale. Moving and Enter must work on the new
  // list, not the one before it.
  if (b.dirty) browserRebuild();
  move(s);
  if (activate) browserActivate();
  if (remove) deleteRow();
  if (goBack) back();
  if (!b.open) return;
  if (b.dirty) browserRebuild();
  const int n = (int)b.rows.size();
  // Scrolls just far enough to keep the selected row in view, then limits topRow so that a short
  // list starts at 0.
  if (b.selectedRow < b.topRow) b.topRow = b.selectedRow;
  if (b.selectedRow >= b.topRow + kBrowserRows) b.topRow = b.selectedRow - (kBrowserRows - 1);
  b.topRow = std::clamp(b.topRow, 0, std::max(0, n - kBrowserRows));
}

void resetBrowserForTests() { g_browser = BrowserState{}; }

}  // namespace spooner
