// Search All's index of the menu's rows, its scoring, the menu and source
// result rows, and the source registry.
#include "services/search.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "ui/nav.h"

namespace search {

namespace {
std::vector<Source> g_sources;
std::vector<Entry> g_entries;
// The three path vectors run in parallel: Entry::path indexes all of them. Slot 0 is the main
// page, with no keys and an empty text, and must exist even before the first build.
std::vector<std::vector<std::string>> g_keyPaths{{}};
std::vector<std::string> g_shownPaths{""};
std::vector<std::string> g_lowerPaths{""};
double g_builtAt = -1.0;
int32_t g_builtPages = -1;
int32_t g_pagesRead = 0;
double (*g_clock)() = util::now;

const char kGone[] = "Couldn't find it in the menu: it may not be there now";

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// Tries the places from best to weakest and returns at the first that holds the word. For "car",
// the label "car colours" gives 100, "my car" 80 and "oscar" 45; then come the key, the path and
// the help text. Help needs at least 3 letters, as shorter words turn up in almost any sentence.
int wordScore(const Entry& e, const std::string& w) {
  const size_t at = e.labelLower.find(w);
  if (at != std::string::npos) return at == 0 ? 100 : !isAlnum(e.labelLower[at - 1]) ? 80 : 45;
  if (e.keyLower.find(w) != std::string::npos) return startsWith(e.keyLower, w) ? 40 : 30;
  if (g_lowerPaths[(size_t)e.path].find(w) != std::string::npos) return 35;
  if (w.size() >= 3 && e.helpLower.find(w) != std::string::npos) return 3;
  return 0;
}

void goTo(const ui::RowRef& ref) {
  if (!ui::RowRef::goTo(ref, false)) util::notify(kGone);
}
}  // namespace

std::string lower(std::string text) { return util::foldCase(std::move(text)); }

std::vector<Source>& sources() { return g_sources; }
const std::vector<Entry>& entries() { return g_entries; }
const std::vector<std::string>& keyPath(int32_t path) { return g_keyPaths[(size_t)path]; }
const std::string& shownPath(int32_t path) { return g_shownPaths[(size_t)path]; }
double builtAt() { return g_builtAt; }
int32_t builtPageCount() { return g_builtPages; }
int32_t pagesRead() { return g_pagesRead; }
void useClock(double (*clock)()) { g_clock = clock ? clock : util::now; }
double clockNow() { return g_clock(); }

void registerSource(const std::string& name, std::function<void(ui::Menu&, const std::string&)> fill,
                    std::function<void(const std::string&)> openOwnSearch, bool inEverything) {
  g_sources.push_back(Source{name, std::move(fill), std::move(openOwnSearch), inEverything});
}

// Known names sort in the order of the list, 0 to 4; every other source shares group 5 after them.
int sourceGroup(const Source& s) {
  static const char* const kOrder[] = {"Vehicles", "Peds", "Weapons", "Locations", "Animations"};
  for (int i = 0; i < 5; ++i)
    if (s.name == kOrder[i]) return i;
  return 5;
}

void sortSources() {
  // The stable sort keeps the order of registration within a group. It moves sources, so an index
  // taken before for addSourceResults may name another source afterwards.
  std::stable_sort(g_sources.begin(), g_sources.end(),
                   [](const Source& a, const Source& b) { return sourceGroup(a) < sourceGroup(b); });
}

std::vector<std::string> queryWords(const std::string& text) {
  std::vector<std::string> out;
  std::string w;
  for (char c : lower(text)) {
    if (c == ' ' || c == '\t') {
      // Runs of blanks give no empty words; find would place an empty word at the start of every
      // label and score it 100.
      if (!w.empty()) out.push_back(std::move(w));
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(std::move(w));
  return out;
}

// Words and whole must already be lower case, as they are compared with the lowered fields. Each
// word has to match somewhere, or the row is out. For "god mode" on a plain toggle with that
// label: 100 + 80 for the words, + 160 for the exact label, 340 in all.
int Entry::score(const std::vector<std::string>& words, const std::string& whole) const {
  int total = 0;
  for (const std::string& w : words) {
    const int s = wordScore(*this, w);
    if (s == 0) return 0;
    total += s;
  }
  if (words.empty()) return 0;
  if (whole == labelLower || whole == keyLower)
    total += 160;
  else if (startsWith(labelLower, whole) || startsWith(keyLower, whole))
    total += 60;
  if (kind == (uint8_t)ui::RowType::Link) total += 3;
  if (kind == (uint8_t)ui::RowType::Info) total -= 20;
  if (!plain) total -= 4;
  // A match must stay above 0, which fillMenuResults reads as no match: an Info row found only by
  // one word in its help has 3 - 20 = -17 and becomes 1.
  return total < 1 ? 1 : total;
}

// Entries and paths go together, since an entry's path number means nothing without its path
// vectors.
void resetIndex() {
  g_entries.clear();
  g_keyPaths.assign(1, {});
  g_shownPaths.assign(1, "");
  g_lowerPaths.assign(1, "");
  g_builtAt = -1.0;
  g_builtPages = -1;
  g_pagesRead = 0;
}

// Walks the menu breadth first from page 0, so each page is indexed once, under the first path
// that reaches it, with fewer steps ahead of more. Pages marked generated or notSearched are
// neither read nor followed. Pages with a builder are rebuilt first, so that their current rows
// are read.
void buildIndex() {
  const auto started = std::chrono::steady_clock::now();
  resetIndex();
  const int32_t n = ui::pageCount();
  const int32_t self = searchPage();
  std::vector<char> visited((size_t)std::max(n, 0), 0);
  struct Item {
    int32_t page, path;
    // True for a page reached through a Link that also has an action, and for all pages below it.
    // Its entries are stored as not plain, and results then lead to the row instead of copying it.
    bool carried;
  };
  std::deque<Item> queue;
  if (n > 0) {
    visited[0] = 1;
    queue.push_back(Item{0, 0, false});
  }
  int32_t read = 0;
  while (!queue.empty()) {
    // Checked between pages, so the last page read may take the index past the limit.
    if (g_entries.size() >= kMaxEntries) break;
    const Item it = queue.front();
    queue.pop_front();
    ui::Menu& m = ui::page(it.page);
    if (m.generated || m.notSearched) continue;
    if (m.builder) {
      if (it.carried) continue;
      ui::rebuildPage(it.page);
    }
    ++read;
    for (const ui::Row& row : m.rows) {
      const bool isLink = row.type == ui::RowType::Link;
      // Rows without a label or key can't be shown or found again. The link to the search page
      // itself is left out of the results.
      if (!row.label.empty() && !row.key.empty() && !(isLink && self >= 0 && row.targetPage == self)) {
        Entry e;
        e.page = it.page;
        e.path = it.path;
        e.key = row.key;
        e.label = row.label;
        e.labelLower = lower(row.label);
        e.keyLower = lower(row.key);
        e.helpLower = lower(row.help);
        e.kind = (uint8_t)row.type;
        e.plain = !it.carried;
        g_entries.push_back(std::move(e));
      }
      const int32_t t = row.targetPage;
      // visited has n slots, so a target numbered n or higher, such as a page added during the
      // walk, is not followed.
      if (!isLink || t < 0 || t >= n || visited[(size_t)t]) continue;
      bool carried = false;
      if (it.carried || row.action) {
        // Left before the page is marked visited, so a plain link found later can still bring it
        // in.
        if (ui::page(t).builder) continue;
        carried = true;
      }
      visited[(size_t)t] = 1;
      // A copy, as the new path is pushed into the same vector. The parent text below is a
      // reference, used up before g_shownPaths grows.
      std::vector<std::string> keys = g_keyPaths[(size_t)it.path];
      keys.push_back(row.key);
      const std::string& parent = g_shownPaths[(size_t)it.path];
      std::string shown = parent.empty() ? row.label : parent + " > " + row.label;
      g_keyPaths.push_back(std::move(keys));
      // Lowered before shown is moved away on the next line.
      g_lowerPaths.push_back(lower(shown));
      g_shownPaths.push_back(std::move(shown));
      queue.push_back(Item{t, (int32_t)g_shownPaths.size() - 1, carried});
    }
  }
  g_builtAt = g_clock();
  g_builtPages = n;
  g_pagesRead = read;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  util::log("search: %d rows on %d pages indexed in %.1f ms", (int)g_entries.size(), read, ms);
}

void fillMenuResults(ui::Menu& page, const std::vector<std::string>& words, const std::string& whole) {
  std::vector<std::pair<int, size_t>> hits;
  for (size_t i = 0; i < g_entries.size(); ++i) {
    const int s = g_entries[i].score(words, whole);
    if (s > 0) hits.emplace_back(s, i);
  }
  // Higher scores first, then shorter labels; remaining ties keep index order, so rows nearer the
  // main menu lead.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return g_entries[a.second].label.size() < g_entries[b.second].label.size();
  });
  if (lookIn() == 1 && hits.empty()) {
    page.addInfo("No matches", "Nothing in the menu has that name. Fewer letters, or another word?", nullptr);
    return;
  }
  int added = 0;
  size_t k = 0;
  // k counts the hits looked at and added the rows made, so hits skipped below don't use up the
  // limit.
  for (; k < hits.size() && added < kMenuLimit; ++k) {
    const Entry& e = g_entries[hits[k].second];
    const std::string& shown = g_shownPaths[(size_t)e.path];
    const std::string where = shown.empty() ? i18n::tr("On the Main Menu.") : util::format("In %s.", shown.c_str());
    auto ref = std::make_shared<ui::RowRef>();
    ref->path = g_keyPaths[(size_t)e.path];
    ref->pageKey = ui::pageKey(e.page);
    ref->rowKey = e.key;
    ref->byPath = true;
    if (e.plain) {
      int32_t row = -1;
      bool plain = false;
      // The index may be older than the menu, so a plain entry is looked up afresh by its keys and
      // skipped when its row is gone or no longer plain. The result is a copy of the live row as
      // it is now, not as it was indexed.
      const int32_t p = ui::RowRef::resolve(*ref, &row, &plain);
      if (p < 0 || row < 0 || !plain) continue;
      ui::Row copy = ui::page(p).rows[(size_t)row];
      copy.help = copy.help.empty() ? where : where + " " + copy.help;
      // These types show their path as the value and take Right as Go To, unless the row has its
      // own. Other types keep value and Right as they are.
      if (copy.type == ui::RowType::Action || copy.type == ui::RowType::Link || copy.type == ui::RowType::Info) {
        if (!copy.valueProvider && !shown.empty()) copy.valueProvider = [shown] { return shown; };
        if (!copy.rightAction) {
          copy.rightAction = [ref] { goTo(*ref); };
          copy.rightLabel = i18n::tr("Go To");
        }
      }
      page.rows.push_back(std::move(copy));
    } else {
      // An entry that isn't plain gets a stand-alone action row, which goes to the real row on
      // Enter or Right. It is added under its key and then takes the label stored in the index.
      page.addAction(e.key, "", [ref] { goTo(*ref); }).onRight([ref] { goTo(*ref); }, "Go To").value([shown] {
        return shown;
      });
      page.rows.back().label = e.label;
      page.rows.back().help = where + " " + i18n::tr("Enter goes there (Right too).");
    }
    ui::Row& r = page.rows.back();
    r.ref = ref;
    r.remember = false;
    r.since = nullptr;
    ++added;
  }
  // Needs both a full list and hits left over: 75 hits with none skipped show 60 rows and "+15",
  // while exactly 60 hits show no such row.
  if (added == kMenuLimit && k < hits.size()) {
    const int more = (int)(hits.size() - k);
    page.addInfo("More", "Type more of the name to narrow it down.", [more] { return util::format("+%d", more); });
  }
}

// The source fills a scratch menu first, so the header can give the full count before any row is
// added. An index out of range adds nothing; no results add a row only when single is set.
void addSourceResults(ui::Menu& page, int i, const std::string& query, bool single) {
  if (i < 0 || i >= (int)g_sources.size()) return;
  const Source& src = g_sources[(size_t)i];
  const std::string name = i18n::tr(src.name);
  ui::Menu scratch;
  if (src.fill) src.fill(scratch, query);
  const int n = (int)scratch.rows.size();
  if (n == 0) {
    if (single) {
      page.addInfo("No matches", "", nullptr);
      page.rows.back().help = util::format("No %s by that name.", name.c_str());
    }
    return;
  }
  page.addInfo(src.name, "", [n] { return util::format("%d", n); });
  page.rows.back().help = util::format("%s found by that name.", name.c_str());
  // With 40 results and single off, the header says 40, 15 rows follow, and the last row offers
  // all 40 in the source's own search, if it has one.
  const int limit = single ? 60 : 15;
  for (int j = 0; j < n && j < limit; ++j) {
    ui::Row r = std::move(scratch.rows[(size_t)j]);
    r.help = name + ". " + r.help;
    r.remember = false;
    r.since = nullptr;
    page.rows.push_back(std::move(r));
  }
  if (n > limit && src.openOwnSearch) {
    // The function is copied into the row, as src refers into g_sources, which may be sorted or
    // grow while the row is still on the page.
    auto own = src.openOwnSearch;
    page.addAction(util::format("All %d %s...", n, name.c_str()), "Opens its own search with this text.",
                   [own, query] { own(query); });
  }
}

}  // namespace search
