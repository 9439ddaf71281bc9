// The page store, row builders and modifiers, value text and lookups.
#include "ui/menu.h"

#include <deque>

#include "core/format.h"
#include "core/i18n.h"

namespace ui {

namespace {
// Holds all pages in one store addressed by index and fills them through chained calls: an add
// call appends a row, and the modifiers after it change that last row. A page with a builder is
// rebuilt by clearing its rows and running the builder again, so a reference to a row lasts only
// until its page gains a row or is rebuilt. buildPageOnce limits this to one build per UI frame
// and relies on countUiFrame to move the frame number. The lookups go by key first and fall back
// to the shown text.
std::deque<Menu> g_pages;  // a deque keeps every page in place while pages are added
// The pages under construction, innermost last; a builder may cause other pages to be built.
std::vector<int32_t> g_buildStack;
// By page index, the UI frame in which buildPageOnce last built the page.
std::vector<uint32_t> g_buildStamps;
uint32_t g_uiFrame = 0;
Services g_services;

Row* lastRow(Menu& m) { return m.rows.empty() ? nullptr : &m.rows.back(); }

// A space matches '|', '=' and line breaks in either direction, but those do not match each other:
// "a b" equals both "a|b" and "a=b", which differ. The relation therefore cannot serve as a sort
// order or hash key.
bool keyByteEqual(char a, char b) {
  if (a == b) return true;
  auto special = [](char c) { return c == '|' || c == '=' || c == '\r' || c == '\n'; };
  return (special(a) && b == ' ') || (special(b) && a == ' ');
}
}  // namespace

bool experimentalOptions = true;

int experimentalTurned(bool& seenOff) {
  // The record already agrees with the switch, so there is no turn to report. Each feature needs a
  // record of its own, since the first call after a change updates it.
  if (seenOff == !experimentalOptions) return 0;
  seenOff = !experimentalOptions;
  return seenOff ? -1 : 1;
}

Services& services() { return g_services; }
uint32_t uiFrame() { return g_uiFrame; }
void countUiFrame() { ++g_uiFrame; }

Row& Menu::addRow(RowType type, const std::string& label, const std::string& help) {
  rows.emplace_back();
  Row& r = rows.back();
  r.type = type;
  // The key keeps the untranslated label, so lookups by key do not depend on the language. The
  // returned reference is good until the next row is added.
  r.key = label;
  r.label = i18n::tr(label);
  r.help = help.empty() ? std::string() : i18n::tr(help);
  return r;
}

Menu& Menu::addAction(const std::string& label, const std::string& help, std::function<void()> action) {
  addRow(RowType::Action, label, help).action = std::move(action);
  return *this;
}

Menu& Menu::addToggle(const std::string& label, bool* target, const std::string& help,
                      std::function<void()> onChange) {
  Row& r = addRow(RowType::Toggle, label, help);
  // Only the pointer is kept, here and in the other value rows, so the variable must outlive the
  // row.
  r.boolTarget = target;
  r.action = std::move(onChange);
  return *this;
}

Menu& Menu::addInt(const std::string& label, int32_t* target, int32_t min, int32_t max, int32_t step,
                   const char* fmt, const std::string& help, std::function<void()> onChange) {
  Row& r = addRow(RowType::Int, label, help);
  r.intTarget = target;
  r.intMin = min;
  r.intMax = max;
  r.intStep = step;
  // The pointer is stored without copying the text, and valueText passes exactly one int to it;
  // null falls back to "%d".
  r.format = fmt;
  r.action = std::move(onChange);
  return *this;
}

Menu& Menu::addFloat(const std::string& label, float* target, float min, float max, float step, const char* fmt,
                     const std::string& help, std::function<void()> onChange) {
  Row& r = addRow(RowType::Float, label, help);
  r.floatTarget = target;
  r.floatMin = min;
  r.floatMax = max;
  r.floatStep = step;
  // Must take one double, as valueText widens the float; null falls back to "%.2f".
  r.format = fmt;
  r.action = std::move(onChange);
  return *this;
}

Menu& Menu::addList(const std::string& label, int32_t* target, std::vector<std::string> opts,
                    const std::string& help, std::function<void()> onChange) {
  Row& r = addRow(RowType::List, label, help);
  r.intTarget = target;
  r.options = std::move(opts);
  r.action = std::move(onChange);
  return *this;
}

Menu& Menu::addLink(const std::string& label, int32_t target, const std::string& help,
                    std::function<void()> beforeOpen) {
  Row& r = addRow(RowType::Link, label, help);
  r.targetPage = target;
  r.action = std::move(beforeOpen);
  return *this;
}

Menu& Menu::addInfo(const std::string& label, const std::string& help, std::function<std::string()> provider) {
  addRow(RowType::Info, label, help).valueProvider = std::move(provider);
  return *this;
}

// Like the other modifiers, does nothing on a page without rows. It shares its field with
// notInThisBuild, so the later of the two calls wins.
Menu& Menu::experimental() {
  if (Row* r = lastRow(*this)) r->availability = 1;
  return *this;
}
Menu& Menu::notInThisBuild() {
  if (Row* r = lastRow(*this)) r->availability = 2;
  return *this;
}
Menu& Menu::since(const char* version) {
  // Keeps the pointer only, as rememberAs does, so the string must live as long as the row.
  if (Row* r = lastRow(*this)) r->since = version;
  return *this;
}
Menu& Menu::noRemember() {
  if (Row* r = lastRow(*this)) r->remember = false;
  return *this;
}
Menu& Menu::noWrap() {
  if (Row* r = lastRow(*this)) r->wrap = false;
  return *this;
}
Menu& Menu::onEnter(std::function<void()> a) {
  if (Row* r = lastRow(*this)) r->enterAction = std::move(a);
  return *this;
}
Menu& Menu::onRight(std::function<void()> a, const std::string& label) {
  if (Row* r = lastRow(*this)) {
    r->rightAction = std::move(a);
    r->rightLabel = label;
  }
  return *this;
}
Menu& Menu::rememberAs(const char* pageId) {
  if (Row* r = lastRow(*this)) r->rememberGroup = pageId;
  return *this;
}
Menu& Menu::quietRestore() {
  if (Row* r = lastRow(*this)) r->quietRestore = true;
  return *this;
}
Menu& Menu::rawOptions() {
  if (Row* r = lastRow(*this)) r->rawOptions = true;
  return *this;
}
Menu& Menu::rowKey(const std::string& k) {
  // Replaces the key taken from the label; findRow then meets this key in its first pass and the
  // label only in its second.
  if (Row* r = lastRow(*this)) r->key = k;
  return *this;
}
Menu& Menu::value(std::function<std::string()> provider) {
  // Has no visible effect on Int, Float and List rows, whose text valueText takes from the target.
  if (Row* r = lastRow(*this)) r->valueProvider = std::move(provider);
  return *this;
}
Menu& Menu::thing(const std::string& kind, const std::string& k) {
  // Copies of the row share this one constant object.
  if (Row* r = lastRow(*this)) r->thing = std::make_shared<const Thing>(Thing{kind, k});
  return *this;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
std::string Row::valueText(const Row& row) {
  switch (row.type) {
    case RowType::Int:
      return util::format(row.format ? row.format : "%d", row.intTarget ? *row.intTarget : 0);
    case RowType::Float:
      return util::format(row.format ? row.format : "%.2f", row.floatTarget ? (double)*row.floatTarget : 0.0);
    case RowType::List: {
      if (row.options.empty()) return "-";
      // Widened and made unsigned so that any stored index lands inside the list: with 3 options,
      // 4 shows option 1, and -1 becomes 2^64 - 1, which shows option 0. The target itself is not
      // changed.
      const uint64_t index = (uint64_t)(int64_t)(row.intTarget ? *row.intTarget : 0);
      const std::string& option = row.options[index % row.options.size()];
      // "None" is still translated in a list whose options are otherwise shown as they are.
      if (row.rawOptions && option != "None") return option;
      return i18n::tr(option);
    }
    default:
      return row.valueProvider ? row.valueProvider() : std::string();
  }
}
#pragma GCC diagnostic pop

std::string intValueText(int32_t value) { return util::format("%d", value); }

int32_t addPage(const std::string& title, const std::string& id) {
  g_pages.emplace_back();
  g_pages.back().title = title;
  g_pages.back().id = id;
  return (int32_t)g_pages.size() - 1;
}

// No range check: the caller must hold an index below pageCount(). The reference survives later
// addPage calls but not resetPages.
Menu& page(int32_t index) { return g_pages[(size_t)index]; }
int32_t pageCount() { return (int32_t)g_pages.size(); }

std::string pageKey(int32_t index) {
  if (index < 0 || index >= pageCount()) return std::string();
  const Menu& m = g_pages[(size_t)index];
  return m.id.empty() ? m.title : m.id;
}

bool keyEquals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!keyByteEqual(a[i], b[i])) return false;
  return true;
}

std::string pageItem(int32_t index) {
  if (index < 0 || index >= pageCount()) return std::string();
  const Menu& m = g_pages[(size_t)index];
  // Both callbacks must be set for the page to count as a page of one item.
  return m.itemKey && m.showItem ? m.itemKey() : std::string();
}

int32_t findPage(const std::string& key) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < pageCount(); ++i) {
      const Menu& m = g_pages[(size_t)i];
      // The first pass takes pages without a builder and the second those with one, so a fixed
      // page wins over a built page of the same key whatever their indexes.
      if ((bool)m.builder != (pass == 1)) continue;
      if (keyEquals(pageKey(i), key) || keyEquals(m.title, key)) return i;
    }
  }
  return -1;
}

// By key; failing that by the label shown (a key saved when a row's key was
// its translated text, read back in that language).
int32_t findLinkRow(int32_t p, const std::string& key) {
  if (p < 0 || p >= pageCount()) return -1;
  const auto& rows = g_pages[(size_t)p].rows;
  // All keys are tried before any label, so a later row with the right key beats an earlier row
  // whose label happens to match.
  for (int byLabel = 0; byLabel < 2; ++byLabel)
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].type == RowType::Link && keyEquals(byLabel ? rows[i].label : rows[i].key, key)) return (int32_t)i;
  return -1;
}

int32_t findRow(int32_t p, const std::string& key) {
  if (p < 0 || p >= pageCount()) return -1;
  const auto& rows = g_pages[(size_t)p].rows;
  for (int byLabel = 0; byLabel < 2; ++byLabel)
    for (size_t i = 0; i < rows.size(); ++i)
      if (keyEquals(byLabel ? rows[i].label : rows[i].key, key)) return (int32_t)i;
  return -1;
}

void buildPage(int32_t index) {
  if (index < 0 || index >= pageCount()) return;
  Menu& m = g_pages[(size_t)index];
  if (!m.builder) return;
  // On the stack while the builder runs, so that a buildPageOnce for this page from inside it
  // returns instead of clearing the rows again. A direct buildPage has no such check.
  g_buildStack.push_back(index);
  m.rows.clear();
  // The builder is copied: it may replace the page's builder while it runs.
  auto builder = m.builder;
  builder(m);
  g_buildStack.pop_back();
  // Called once the rows are complete and the page has left the build stack.
  if (g_services.walkPage) g_services.walkPage(index);
}

void buildPageOnce(int32_t index) {
  if (index < 0 || index >= pageCount()) return;
  if (!g_pages[(size_t)index].builder) return;
  for (int32_t b : g_buildStack)
    if (b == index) return;
  // Pages may have been added since the last call; new slots start at 0.
  if (g_buildStamps.size() < g_pages.size()) g_buildStamps.resize(g_pages.size(), 0);
  if (g_buildStamps[(size_t)index] == g_uiFrame) return;
  // Stamped before the build, so a request from walkPage, when the page is already off the stack,
  // does not build it a second time.
  g_buildStamps[(size_t)index] = g_uiFrame;
  buildPage(index);
}

void resetPages() {
  // Every reference obtained from page() is invalid after this.
  g_pages.clear();
  g_buildStack.clear();
  g_buildStamps.clear();
  g_uiFrame = 0;
  g_services = Services{};
  experimentalOptions = true;
}

}  // namespace ui
