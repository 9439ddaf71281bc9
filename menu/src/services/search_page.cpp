// The Search All page: its rows, live typing, recent searches, the hotkey
// and the per-frame step.
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/text.h"
#include "services/search.h"
#include "services/settings.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/nav.h"
#include "ui/textentry.h"

namespace search {

namespace {
// Turns a typed query into menu rows. Each change of the text goes through onChange, which stores
// it in g_query, refreshes the page that build fills, and selects g_first, the first usable
// result. tick handles the hotkey, builds the index and starts the typing that open asked for
// through g_typingRequest. registerPage has to run first, because open, beginTyping and tick do
// nothing while g_page is negative. Recent searches live in g_recent, newest first, and are
// written to settings.ini whenever one is remembered.
int32_t g_page = -1;
std::string g_query;
int32_t g_lookIn = 0;
int32_t g_first = -1;
std::vector<std::string> g_recent;
bool g_typingRequest = false;
bool g_onPage = false;

// The index is stale when it has no build time, is more than 30 seconds old, or was built for
// another number of pages.
bool needsBuild() {
  return builtAt() < 0.0 || clockNow() - builtAt() > 30.0 || ui::pageCount() != builtPageCount();
}

// Recent searches share one ini line with | between them, so a|b is written as "a b"; left alone
// it would come back as two searches.
std::string stored(std::string text) {
  for (char& c : text)
    if (c == '|' || c == '\r' || c == '\n' || c == '=') c = ' ';
  return text;
}

void build(ui::Menu& m) {
  m.addAction("Type to Search",
              "Type an option, page, vehicle, ped, animation or place. Up / Down move through results, Enter uses one, "
              "Esc stops typing. / starts a search anywhere.",
              beginTyping)
      .value([] { return ui::isLiveTyping() ? i18n::tr("typing") : std::string("/"); });
  // 0 is Everything, 1 is Menu Options and 2 onward is an index into sources(). With three sources
  // 4 is the last valid choice, and 5 falls back to 0.
  if (g_lookIn < 0 || g_lookIn >= 2 + (int32_t)sources().size()) g_lookIn = 0;
  std::vector<std::string> options{"Everything", "Menu Options"};
  for (const Source& s : sources()) options.push_back(s.name);
  m.addList("Look In", &g_lookIn, std::move(options),
            "Everything, only the menu's own options and pages, or one kind of thing.", [] { ui::refresh(); });
  // Rows above this index are the page's controls; onEnter refuses to activate them.
  g_first = (int32_t)m.rows.size();
  const std::string t = util::trim(g_query);
  if (t.empty()) {
    for (const std::string& r : g_recent) {
      m.addAction(r, "A search you made. Enter searches it again.", [r] {
         g_query = r;
         ui::refresh();
         ui::selectRow(g_first);
       }).value([] { return i18n::tr("Recent"); });
      m.rows.back().label = r;
    }
    m.addInfo("Tip",
              "Try god, teleport, weather, infernus, shark, dance or airport. = on a result adds it to Favorites.",
              nullptr);
    return;
  }
  // A stale index still gives results. This row shows only while there are no entries, until tick
  // builds the index and refreshes the page.
  if (needsBuild() && entries().empty()) {
    m.addInfo("Indexing the menu...", "A moment: every page of the menu is being read.", nullptr);
    return;
  }
  const std::vector<std::string> words = queryWords(t);
  const std::string whole = lower(t);
  if (g_lookIn == 0 || g_lookIn == 1) fillMenuResults(m, words, whole);
  // Under Everything a query of one byte searches the menu's own entries alone; a single chosen
  // source accepts it too.
  if (t.size() > 1 || g_lookIn > 1) {
    if (g_lookIn == 0) {
      for (size_t i = 0; i < sources().size(); ++i)
        if (sources()[i].inEverything) addSourceResults(m, (int)i, t, false);
    } else if (g_lookIn >= 2) {
      addSourceResults(m, g_lookIn - 2, t, true);
    }
  }
  if ((int32_t)m.rows.size() == g_first)
    m.addInfo("No matches",
              "Nothing has that name. Fewer letters, or another word? Look In: Everything searches the most.", nullptr);
  // Info rows are no results, so g_first moves to the first row of another type. If there is none
  // it stays where it was.
  for (int32_t r = g_first; r < (int32_t)m.rows.size(); ++r)
    if (m.rows[(size_t)r].type != ui::RowType::Info) {
      g_first = r;
      break;
    }
}

void onChange(const std::string& text) {
  g_query = text;
  if (ui::currentPage() != g_page) return;
  // build sets g_first, so the refresh comes before the selection.
  ui::refresh();
  ui::selectRow(g_first);
}

void onEnter() {
  if (ui::currentPage() != g_page) return;
  const int32_t sel = ui::selectedRow();
  ui::Menu& m = ui::page(g_page);
  if (sel < g_first || sel < 0 || sel >= (int32_t)m.rows.size()) return;
  if (!util::trim(g_query).empty()) rememberQuery(g_query);
  ui::Row::tryActivate(m.rows[(size_t)sel]);
}

void onCancel() { rememberQuery(g_query); }

}  // namespace

int32_t searchPage() { return g_page; }
std::string& query() { return g_query; }
int32_t& lookIn() { return g_lookIn; }
const std::vector<std::string>& recent() { return g_recent; }
int32_t firstResultRow() { return g_first; }

int32_t registerPage() {
  // g_lookIn stores a position in sources(), so the order is settled before a choice is made.
  sortSources();
  g_page = ui::addPage("Search All", "search_all");
  ui::Menu& m = ui::page(g_page);
  m.remember = false;
  m.generated = true;
  m.searchText = &g_query;
  m.builder = build;
  util::Ini ini;
  util::readIni(ini, settings::iniPath());
  g_recent.clear();
  for (const std::string& part : util::split(util::iniGet(ini, "search_recent", ""), '|')) {
    const std::string t = util::trim(part);
    if (!t.empty() && (int)g_recent.size() < kRecentLimit) g_recent.push_back(t);
  }
  ui::services().openSearch = open;
  return g_page;
}

void open(bool startTyping) {
  if (g_page < 0) return;
  if (!ui::isOpen()) ui::open();
  if (ui::currentPage() != g_page) {
    ui::stopTyping();
    ui::openPage(g_page);
  }
  // This is only a request: tick starts the typing once the page is in front and no other text
  // entry is running.
  if (startTyping) g_typingRequest = true;
}

void openIn(const std::string& name) {
  for (size_t i = 0; i < sources().size(); ++i)
    if (sources()[i].name == name) g_lookIn = 2 + (int32_t)i;
  g_query.clear();
  open(true);
  ui::refresh();
}

void beginTyping() {
  if (g_page < 0 || ui::currentPage() != g_page) return;
  ui::beginLiveTextEntry(g_query, onChange, onEnter, onCancel);
}

void rememberQuery(const std::string& q) {
  const std::string t = util::trim(q);
  if (t.empty()) return;
  // Going backwards keeps the remaining indexes valid after an erase. A repeated search moves to
  // the front this way and is not listed twice.
  for (size_t i = g_recent.size(); i-- > 0;)
    if (g_recent[i] == t) g_recent.erase(g_recent.begin() + (long)i);
  g_recent.insert(g_recent.begin(), t);
  if ((int)g_recent.size() > kRecentLimit) g_recent.resize(kRecentLimit);
  std::string joined;
  for (size_t i = 0; i < g_recent.size(); ++i) joined += (i ? "|" : "") + stored(g_recent[i]);
  util::Ini ini;
  const std::wstring path = settings::iniPath();
  util::readIni(ini, path);
  util::iniSet(ini, "search_recent", joined);
  util::writeIniAsync(ini, path, settings::kShortHeader);
  settings::save();
}

void startTypingOnArrival() { g_typingRequest = true; }

void tick() {
  if (g_page < 0) return;
  if (ui::hotkeyPressed(12)) {
    if (ui::isOpen() && ui::currentPage() == g_page && !ui::isTyping()) {
      ui::close();
    } else {
      open(true);
    }
  }
  if (!ui::isOpen() || ui::currentPage() != g_page) {
    g_typingRequest = false;
    g_onPage = false;
    return;
  }
  const bool arriving = !g_onPage;
  g_onPage = true;
  // Staleness counts only on arrival, so someone who stays longer than 30 seconds keeps the same
  // index.
  if ((arriving && needsBuild()) || entries().empty()) {
    buildIndex();
    if (!util::trim(g_query).empty()) {
      const int32_t sel = ui::selectedRow();
      ui::refresh();
      if (sel >= 0) ui::selectRow(sel);
    }
  }
  if (g_typingRequest && !ui::isTyping()) {
    g_typingRequest = false;
    beginTyping();
    if (!util::trim(g_query).empty()) ui::selectRow(g_first);
  }
}

void tickStep(double, float) { tick(); }

// The sources go too, so they must be added again before registerPage is called.
void resetSearch() {
  sources().clear();
  resetIndex();
  g_page = -1;
  g_query.clear();
  g_lookIn = 0;
  g_first = -1;
  g_recent.clear();
  g_typingRequest = false;
  g_onPage = false;
}

}  // namespace search
