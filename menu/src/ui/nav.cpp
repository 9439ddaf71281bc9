// The navigation stack and what rows do on Enter, Left and Right.
#include "ui/nav.h"
#include "ui/theme.h"

#include <algorithm>
#include <cmath>

#include "core/i18n.h"
#include "core/log.h"
#include "ui/inputcontext.h"
#include "ui/newtags.h"

namespace ui {

namespace {
// Keeps the stack of opened pages and carries out what a row does when it is activated, adjusted
// or run by page and row number. Opening a page builds it and pushes an entry with its selection,
// scroll position and link path; going back pops that entry and rebuilds the page beneath. Value
// changes end in afterChange, which runs the row's action and then reports the change. Callbacks
// may rebuild pages and destroy rows, so what is needed later is copied before one runs. The stack
// survives closing, so the menu reopens where it was.
std::vector<NavEntry> g_stack;
bool g_open = false;
bool g_justClosed = false;
// Raised when the view jumps; takeSnap reads and clears it in one go.
bool g_snap = false;
// Set while the menu waits for a row to be picked; close cancels it and pickAt uses it up.
std::function<void(int32_t, int32_t)> g_pick;

int32_t rowCount(int32_t p) { return (int32_t)page(p).rows.size(); }

void notAvailable(const Row& row) { util::notify("%s: not available in this game build", row.label.c_str()); }

// An experimental switch that is on can always be switched off, whatever
// Experimental Options say.
bool switchingOff(const Row& row) {
  return row.availability == 1 && row.type == RowType::Toggle && row.boolTarget && *row.boolTarget;
}

// A float slider's value delta steps on: on the step grid counted from the
// minimum (k rounded half away from zero), in float while k is small, in
// double past that, and from the value itself where the grid cannot be
// counted exactly (more than 2^52 steps); then held to the range.
float steppedFloat(const Row& row, float old, int delta) {
  const float step = row.floatStep, min = row.floatMin, max = row.floatMax;
  double diff = (double)(old - min);
  // The float subtraction can overflow to infinity when the range is very wide, so it is repeated
  // in double.
  if (!std::isfinite(diff)) diff = (double)old - min;
  // With minimum 0 and step 0.1, a value of 0.34 has k = 3, and one step up gives 0.4. Counting
  // from the minimum keeps repeated steps from piling up rounding errors.
  const double k = std::round(diff / step);
  // A float holds every whole number up to 2^24, so the step count is still exact here.
  if (std::fabs(k) < 0x1p24) {
    float v = step * (float)(delta + (long long)k) + min;
    // Within a hundredth of a step counts as the end, so a rounding error cannot leave the slider
    // just short of it.
    if (v >= max - 0.01f * step) v = max;
    if (v <= min + 0.01f * step) v = min;
    return v;
  }
  const double d = std::fabs(k) < 0x1p52 ? (double)step * ((double)delta + k) + min : (double)old + (double)delta * step;
  if (d >= (double)max - 0.01 * step) return max;
  if (d <= (double)min + 0.01 * step) return min;
  return (float)d;
}

// After a value changed: the row's action (which may rebuild the page and
// free the row, so what it needs is read first), then the remembered options.
void afterChange(Row& row) {
  const bool remember = row.remember;
  if (row.action) {
    auto action = row.action;
    action();
  }
  if (remember && services().noteChange) services().noteChange();
}

// Sets an int or float slider to its minimum as a step would (Select past
// the maximum), whatever the range's width.
void wrapToMin(Row& row) {
  Row::markSeen(row);
  bool changed = false;
  if (row.type == RowType::Int && row.intTarget) {
    changed = *row.intTarget != row.intMin;
    *row.intTarget = row.intMin;
  } else if (row.type == RowType::Float && row.floatTarget) {
    changed = std::fabs(*row.floatTarget - row.floatMin) > 0.000001f;
    *row.floatTarget = row.floatMin;
  }
  // A slider already at its minimum neither runs its action nor reports a change.
  if (changed) afterChange(row);
}

// The link keys that lead from the main page to the target, or null when no such path is known.
// From a page with path {"A"}, a link with key "B" gives {"A", "B"}. With an empty stack only the
// main page has a path, the empty one.
std::shared_ptr<const std::vector<std::string>> linkPathFor(int32_t target) {
  if (g_stack.empty())
    return target == 0 ? std::make_shared<const std::vector<std::string>>() : nullptr;
  const NavEntry& e = g_stack.back();
  const auto& rows = page(e.page).rows;
  const Row* link = nullptr;
  // The selected link is preferred because several rows of the page may lead to the same target
  // under different keys.
  if (e.selected >= 0 && e.selected < (int32_t)rows.size() && rows[(size_t)e.selected].type == RowType::Link &&
      rows[(size_t)e.selected].targetPage == target)
    link = &rows[(size_t)e.selected];
  for (size_t i = 0; !link && i < rows.size(); ++i)
    if (rows[i].type == RowType::Link && rows[i].targetPage == target) link = &rows[i];
  if (!link) return nullptr;
  // This row stands for a row elsewhere, so the path comes from its reference and not from the
  // page that shows it. A reference by page key holds no path.
  if (link->ref) {
    if (!link->ref->byPath) return nullptr;
    auto p = std::make_shared<std::vector<std::string>>(link->ref->path);
    p->push_back(link->ref->rowKey);
    return p;
  }
  if (!e.path) return nullptr;
  auto p = std::make_shared<std::vector<std::string>>(*e.path);
  p->push_back(link->key);
  return p;
}

// The main page put at the bottom of the stack (built, as opening it would).
void putMainUnder() {
  if (pageCount() <= 0 || (!g_stack.empty() && g_stack.front().page == 0)) return;
  if (g_stack.empty()) {
    openPage(0);
    return;
  }
  // Only the bottom entry is added here; the pages above keep their order. The insert moves every
  // entry, so no NavEntry reference may be held across this call.
  buildPage(0);
  NavEntry e;
  e.page = 0;
  e.path = std::make_shared<const std::vector<std::string>>();
  g_stack.insert(g_stack.begin(), std::move(e));
}

// The shown page built again with its selection in view.
void rebuildShown() {
  NavEntry& e = g_stack.back();
  const int32_t p = e.page;
  buildPage(p);
  // The entry is fetched again because code run by the build may have moved the stack's storage.
  keepSelectionVisible(g_stack.back(), rowCount(p));
}
}  // namespace

int32_t rowsVisible = 11;

std::vector<NavEntry>& navStack() { return g_stack; }
bool isOpen() { return g_open; }
void setOpen(bool open) { g_open = open; }
bool justClosed() { return g_justClosed; }
void clearJustClosed() { g_justClosed = false; }
bool takeSnap() {
  const bool s = g_snap;
  g_snap = false;
  return s;
}
void setSnap() { g_snap = true; }

int32_t currentPage() { return g_stack.empty() ? -1 : g_stack.back().page; }

void keepSelectionVisible(NavEntry& e, int32_t n) {
  // An empty page rests at row 0, so a stored selection can point at no row; selectedRow reports
  // that as -1.
  if (n <= 0) {
    e.selected = 0;
    e.top = 0;
    return;
  }
  e.selected = std::clamp(e.selected, 0, n - 1);
  if (e.selected < e.top) e.top = e.selected;
  const int32_t v = std::min(rowsVisible, n);
  // With 11 visible rows and 30 in all, selecting row 14 from top 0 moves the top to 14 - 11 + 1 =
  // 4.
  if (e.selected >= e.top + v) e.top = e.selected - v + 1;
  // Pulls the top back when the list has shrunk: 30 rows with 11 visible allow a top of 19 at
  // most.
  e.top = std::clamp(e.top, 0, n - v);
}

void openPage(int32_t p) {
  if (p < 0 || p >= pageCount()) return;
  // Must come before the build and the push: it reads the rows of the page still on top, where the
  // link to this page is.
  auto path = linkPathFor(p);
  if (isNewVersion(page(p).sinceVersion)) markSeen(pageNewHash(p));
  buildPage(p);
  NavEntry e;
  e.page = p;
  e.path = std::move(path);
  g_stack.push_back(std::move(e));
  g_snap = true;
}

// The page left on top is rebuilt, since what it shows may have changed while the menu was closed.
void open() {
  scanThemes();
  if (g_stack.empty())
    openPage(0);
  else
    rebuildShown();
  g_open = true;
  g_snap = true;
}

void close() {
  g_open = false;
  // Stays set until clearJustClosed is called.
  g_justClosed = true;
  if (g_pick) {
    g_pick = nullptr;
    util::notify("Key binding cancelled");
  }
}

void back() {
  // The last page is not popped, so the next open finds it again.
  if (g_stack.size() < 2) {
    close();
    return;
  }
  g_stack.pop_back();
  rebuildShown();
  g_snap = true;
}

void refresh() {
  if (!g_stack.empty()) rebuildShown();
}

void rebuildPage(int32_t p) {
  if (p >= 0 && p < pageCount()) buildPage(p);
}

void selectRow(int32_t row) {
  if (g_stack.empty()) return;
  NavEntry& e = g_stack.back();
  const int32_t n = rowCount(e.page);
  if (n <= 0) return;
  e.selected = std::clamp(row, 0, n - 1);
  keepSelectionVisible(e, n);
  g_snap = true;
}

int32_t selectedRow() {
  if (g_stack.empty()) return -1;
  const NavEntry& e = g_stack.back();
  return e.selected >= 0 && e.selected < rowCount(e.page) ? e.selected : -1;
}

// Tells the user the reason itself when it returns false, so callers just stop.
bool Row::checkAvailable(const Row& row) {
  if (row.availability == 2) {
    notAvailable(row);
    return false;
  }
  if (row.availability == 1 && !experimentalOptions) {
    util::notify("Experimental options are off (Settings > Experimental Options)");
    return false;
  }
  return true;
}

// A row's callback may rebuild its page (ui::refresh) and so destroy the row
// and the callback itself: both are copied before they run.
void Row::activate(Row& row) {
  markSeen(row);
  switch (row.type) {
    case RowType::Action:
      if (checkAvailable(row) && row.action) {
        auto action = row.action;
        action();
      }
      break;
    case RowType::Toggle:
      // adjust makes the availability check, because it has the exception for switching an
      // experimental toggle off.
      adjust(row, +1);
      break;
    case RowType::List:
      if (row.enterAction && checkAvailable(row)) {
        auto action = row.enterAction;
        action();
      }
      break;
    case RowType::Link: {
      // Only availability 2 blocks a link: an experimental page still opens while Experimental
      // Options are off.
      if (row.availability == 2) {
        notAvailable(row);
        break;
      }
      // Read before the action, which may destroy the row.
      const int32_t target = row.targetPage;
      if (row.action) {
        auto action = row.action;
        action();
      }
      openPage(target);
      break;
    }
    case RowType::Info:
      if (row.availability == 2) notAvailable(row);
      break;
    default:
      break;
  }
}

void Row::adjust(Row& row, int delta) {
  markSeen(row);
  if (!switchingOff(row) && !checkAvailable(row)) return;
  bool changed = false;
  switch (row.type) {
    case RowType::Toggle:
      if (row.boolTarget) {
        *row.boolTarget = !*row.boolTarget;
        changed = true;
      }
      break;
    case RowType::Int:
      if (row.intTarget) {
        const int32_t old = *row.intTarget;
        // Summed in 64 bits, so a step from near the int32 limit cannot overflow before it is held
        // to the range.
        long long v = (long long)old + (long long)delta * row.intStep;
        v = std::min<long long>(v, row.intMax);
        v = std::max<long long>(v, row.intMin);
        *row.intTarget = (int32_t)v;
        changed = *row.intTarget != old;
      }
      break;
    case RowType::Float:
      if (row.floatTarget) {
        const float old = *row.floatTarget;
        *row.floatTarget = steppedFloat(row, old, delta);
        // A difference this small counts as no change, so pressing on at the end of the range does
        // not run the action again.
        changed = std::fabs(*row.floatTarget - old) > 0.000001f;
      }
      break;
    case RowType::List: {
      const int32_t n = (int32_t)row.options.size();
      if (n > 0 && row.intTarget) {
        const int32_t old = *row.intTarget;
        int32_t i = old + delta;
        // The added n handles negative remainders: with 5 options, one step left from 0 gives ((-1
        // % 5) + 5) % 5 = 4. Without wrap it stays at 0.
        i = row.wrap ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
        *row.intTarget = i;
        changed = i != old;
      }
      break;
    }
    default:
      break;
  }
  if (changed) afterChange(row);
}

bool Row::tryActivate(Row& row) {
  // An Info row does nothing on Enter unless it is missing from this build, when activate shows
  // the notice.
  if (row.type == RowType::Info && row.availability != 2) return false;
  activate(row);
  return true;
}

// Runs a row as Enter would, whether or not the menu is open, and announces the new value of
// toggles, sliders and lists. False means that there is no such row, that it is an Info row or
// that its link has no valid target; a row refused by the availability check still returns true.
bool runRow(int32_t p, int32_t r) {
  if (p < 0 || p >= pageCount() || r < 0 || r >= rowCount(p)) return false;
  Row& row = page(p).rows[(size_t)r];
  if (row.type == RowType::Info) return false;
  const std::string label = row.label;
  const std::string key = row.key;
  // These four are compared with the state after the run to see whether the row now needs the menu
  // on screen.
  const size_t stackBefore = g_stack.size();
  const bool pickBefore = (bool)g_pick;
  const bool typingBefore = isTyping();
  const bool capturingBefore = isCapturingKey();
  bool notice = false;
  switch (row.type) {
    case RowType::Toggle:
      if (switchingOff(row) || Row::checkAvailable(row)) {
        Row::adjust(row, +1);
        notice = true;
      }
      break;
    case RowType::Int:
      if (Row::checkAvailable(row) && row.intTarget) {
        const int32_t s = row.intStep > 1 ? row.intStep : 1;
        // A step that would pass the maximum goes to the minimum: in a range of 0 to 10 with step
        // 4, 8 is followed by 0, where adjust would stop at 10.
        if ((long long)*row.intTarget + s > row.intMax)
          wrapToMin(row);
        else
          Row::adjust(row, +1);
        notice = true;
      }
      break;
    case RowType::Float:
      if (Row::checkAvailable(row) && row.floatTarget) {
        const float s = row.floatStep > 0 ? row.floatStep : 1.0f;
        // Unlike the int case, the slider reaches the maximum before it wraps: in a range of 0 to
        // 1 with step 0.3, 0.9 goes to 1 and only then to 0.
        if ((double)*row.floatTarget >= (double)row.floatMax - 0.01 * s)
          wrapToMin(row);
        else
          Row::adjust(row, +1);
        notice = true;
      }
      break;
    case RowType::List:
      if (row.enterAction) {
        Row::activate(row);
      } else if (Row::checkAvailable(row) && !row.options.empty() && row.intTarget) {
        const int32_t n = (int32_t)row.options.size();
        // A list that does not wrap is taken back by 1 - n from its last option: with 3 options, 2
        // - 2 = 0.
        if (row.wrap || *row.intTarget < n - 1)
          Row::adjust(row, +1);
        else
          Row::adjust(row, 1 - n);
        notice = true;
      }
      break;
    case RowType::Action:
      Row::activate(row);
      break;
    case RowType::Link: {
      if (row.availability == 2) {
        notAvailable(row);
        break;
      }
      const int32_t target = row.targetPage;
      if (target < 0 || target >= pageCount()) return false;
      if (row.action) {
        auto action = row.action;
        action();
      }
      // Opened first, so that there is a page under the target for Back to return to.
      if (!g_open) open();
      // The action or the reopened menu may already show the target; a second push would make Back
      // land on the same page.
      if (currentPage() != target) openPage(target);
      break;
    }
    default:
      break;
  }
  if (notice && r < rowCount(p)) {
    const Row& now = page(p).rows[(size_t)r];
    // The action may have rebuilt the page, so the row at this index is announced only if it still
    // has the same key.
    if (now.key == key) {
      std::string text = now.type == RowType::Toggle
                             ? i18n::tr(now.boolTarget && *now.boolTarget ? "on" : "off")
                             : Row::valueText(now);
      if (!text.empty()) util::notify("%s: %s", label.c_str(), text.c_str());
    }
  }
  const bool pushed = g_stack.size() > stackBefore;
  const bool startedTyping = isTyping() && !typingBefore;
  const bool startedCapture = isCapturingKey() && !capturingBefore;
  // The menu was closed, but the row opened a page or began or ended a pick, or started typing or
  // a key capture, so the menu is brought up.
  if (!g_open && ((bool)g_pick != pickBefore || pushed || startedTyping || startedCapture)) {
    // Before the first open the main page goes under what is shown, so Back
    // and the next open reach the main menu.
    if (stackBefore == 0) putMainUnder();
    if (!pushed && currentPage() != p) openPage(p);
    if (g_stack.empty()) openPage(0);
    // Selects the row that was run, unless another page now lies on top.
    if (currentPage() == p && r < rowCount(p)) {
      g_stack.back().selected = r;
      keepSelectionVisible(g_stack.back(), rowCount(p));
    }
    g_open = true;
    g_snap = true;
  }
  return true;
}

void pickRow(std::function<void(int32_t, int32_t)> callback) { g_pick = std::move(callback); }
bool isPickingRow() { return (bool)g_pick; }

void pickAt(int32_t p, int32_t r) {
  // Taken out before it is called, so the callback can itself start a new pick without having it
  // cleared afterwards.
  auto callback = std::move(g_pick);
  g_pick = nullptr;
  if (!callback) return;
  // A position that is no row ends the pick without calling back.
  if (p < 0 || p >= pageCount() || r < 0 || r >= rowCount(p)) return;
  const Row& row = page(p).rows[(size_t)r];
  if (!row.ref) {
    callback(p, r);
    return;
  }
  // Copied so that the reference stays valid even if resolving it rebuilds the page that holds the
  // row.
  const RowRef ref = *row.ref;
  int32_t found = -1;
  const int32_t target = RowRef::resolve(ref, &found);
  if (found >= 0) {
    callback(target, found);
    return;
  }
  util::notify("Open that row's own page and pick it there");
  // The pick goes on, so the user can choose the row on its own page.
  g_pick = std::move(callback);
}

void clearFilterRowAction() {
  if (g_stack.empty()) return;
  page(g_stack.back().page).filter.clear();
  refresh();
}

void setFilterRowAction(int32_t p, const std::string& text) {
  if (p < 0 || p >= pageCount()) return;
  page(p).filter = text;
  // Rebuilds the page on top, which need not be p; on any other page the filter waits for that
  // page's next build.
  refresh();
}

void resetNavigation() {
  g_stack.clear();
  g_open = false;
  g_justClosed = false;
  g_snap = false;
  g_pick = nullptr;
  rowsVisible = 11;
}

}  // namespace ui
