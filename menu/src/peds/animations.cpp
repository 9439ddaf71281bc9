/*
 * Turns a table of scenario records into menu pages and plays the picked one on the player, one
 * nearby ped or several. The group page, the search page, the favorites and the menu-wide search
 * all get their rows from addRows, so a row acts the same wherever it is shown. A picked row ends
 * in play, which asks performers who takes part and notes the peds other than the player in
 * g_playedOn, where stop finds them again. The choices, the open category and the last animation
 * sit in g_settings. registerPages has to run before any page is built, since it sets the ids they
 * link to.
 */
#include "peds/animations.h"

#include <algorithm>
#include <cstdlib>

#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/unlisted.h"
#include "services/favorites.h"
#include "services/search.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"

namespace animations {

using game::Entity;

namespace {
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull;       // CLEAR_PED_TASKS
constexpr uint64_t kScenarioInPlace = 0xEDD6EAB0ADB4ABC9ull;  // TASK_START_SCENARIO_IN_PLACE_HASH
constexpr uint64_t kIsPedHuman = 0x566D8862467FF9E2ull;       // IS_PED_HUMAN

// Record::category is an index into this list, so the order is fixed by the table's rows, and
// kAnimals (17) has to stay the position of "Animals". These English names also serve as row keys
// and as the source for translation.
const char* const kCategories[kCategoryCount] = {
    "Stand",         "Sit",          "Lean",   "Lying Down", "Dance",          "Smoke & Drink", "Phone & Camera",
    "Workout",       "Work & Chores", "Jason", "Lucia",      "Buddies",        "Kneel & Squat", "Cower",
    "Props & Items", "Vehicles",     "Swim",   "Animals",    "Other"};

Settings g_settings;
// The peds other than the player an animation was played on since the last
// Stop Animation.
std::vector<Entity> g_playedOn;
// Page ids, -1 until registerPages has run.
int32_t g_main = -1, g_group = -1, g_search = -1;

std::string lower(std::string text) { return util::foldCase(std::move(text)); }
std::string trCategory(int c) { return i18n::trName("category", kCategories[c], kCategories[c]); }
std::string trLabel(const Record& r) { return i18n::trNameHash("animation", r.hash, r.label); }

int countOf(int category) {
  size_t n = 0;
  const Record* rows = table(&n);
  int count = 0;
  for (size_t i = 0; i < n; ++i) count += rows[i].category == category;
  return count;
}

// The key given to thing is the hash as eight upper-case hex digits, for example 0x1A2B becomes
// "00001A2B". addFavoriteRow parses and compares that same form, so the two have to change
// together. The lambdas copy hash and label because the row outlives this call.
void addAnimationRow(ui::Menu& m, const Record& r) {
  const uint32_t hash = r.hash;
  const std::string label = trLabel(r);
  m.addAction(label, util::format("%s. Scenario 0x%08X.", trCategory(r.category).c_str(), hash),
              [hash, label] { play(hash, label); })
      .value([hash] { return g_settings.lastHash == hash ? i18n::tr("Playing") : std::string(); })
      .thing("animation", util::format("%08X", hash));
}

void beginSearch(int32_t page) {
  ui::beginTextEntry(i18n::tr("Search animations (e.g. dance, smoke, sit, phone):"), ui::page(page).filter,
                     [page](const std::string& text) { ui::setFilterRowAction(page, text); });
}

void buildPage(ui::Menu& m) {
  m.addAction("Stop Animation", "End the current animation (on whoever \"Play On\" points at).", stop);
  m.addList("Play On", &g_settings.playOn, {"You", "Nearest Ped", "Everyone Nearby"}, "Who plays the animation you pick.",
            nullptr);
  m.addList("Method", &g_settings.method, {"In Place", "At Your Position"},
            "In place plays where they stand; At Your Position anchors the scenario there.", nullptr);
  m.addToggle("Enter Animation", &g_settings.enter,
              "Play the scenario's intro (sitting down, lighting up...) instead of snapping into it.", nullptr);
  m.addAction("Replay Last", "Play the last animation again.", [] {
     if (!g_settings.lastHash) {
       util::notify("Nothing played yet");
       return;
     }
     play(g_settings.lastHash, g_settings.lastLabel);
   }).value([] { return g_settings.lastHash ? g_settings.lastLabel : std::string("-"); });
  m.addAction("Random Animation", "Something different every time (people animations only).", playRandom);
  m.addLink("Search All Animations", g_search, "Find an animation by name: dance, smoke, sit, lean, phone, workout...",
            nullptr);
  for (int c = 0; c < kCategoryCount; ++c) {
    const int count = countOf(c);
    // A category without rows in the table gets no link.
    if (!count) continue;
    m.addLink(trCategory(c), g_group, util::format(i18n::tr("%d animations.").c_str(), count),
              [c] {
                // All categories share one group page, so the link stores which one to show. The
                // filter is emptied too, or a search typed in the last category would still hide
                // rows in this one.
                g_settings.category = c;
                ui::page(g_group).filter.clear();
              })
        .rowKey(kCategories[c])
        .value([count] { return util::format("%d", count); });
  }
  size_t total = 0;
  table(&total);
  m.addInfo("Animations", "Scenario animation sets in the game's data (people and animals).",
            [total] { return util::format("%d", (int)total); });
}

void buildGroupPage(ui::Menu& m) {
  const int c = g_settings.category;
  // The category is -1 until a link on the main page has set one; the page then stays empty.
  if (c < 0 || c >= kCategoryCount) return;
  m.title = trCategory(c);
  m.addAction("Stop Animation", "End the current animation.", stop);
  const int32_t self = g_group;
  m.addAction(util::format(i18n::tr("Search in %s").c_str(), m.title.c_str()), "Filter by name.",
              [self] { beginSearch(self); })
      .rowKey(util::formatEnglish("Search in %s", kCategories[c]));
  if (!m.filter.empty()) m.addAction("Clear Search", "Show the whole group.", ui::clearFilterRowAction);
  addRows(m, c, m.filter);
}

void buildSearchPage(ui::Menu& m) {
  const int32_t self = g_search;
  // The value looks the filter up by page id each time it is asked, so it shows the present text
  // and holds no reference to m.
  m.addAction("Search...", "Type part of a name.", [self] { beginSearch(self); }).value([self] {
    const std::string& f = ui::page(self).filter;
    return f.empty() ? i18n::tr("(type)") : "\"" + f + "\"";
  });
  m.addAction("Stop Animation", "End the current animation.", stop);
  // Without a query nothing is listed, as an empty one would match the whole table.
  if (!m.filter.empty()) addRows(m, -1, m.filter);
}
}  // namespace

const char* categoryName(int index) { return index >= 0 && index < kCategoryCount ? kCategories[index] : ""; }
Settings& settings() { return g_settings; }

// q has to be lower-cased already, as only the record's side is folded here. A category hit brings
// in all its rows: "dan" finds everything under Dance, whatever the labels say. Both the English
// and the translated texts count, so either language works in the search.
bool matches(const Record& r, const std::string& q) {
  if (q.empty()) return true;
  return lower(r.label).find(q) != std::string::npos || lower(kCategories[r.category]).find(q) != std::string::npos ||
         lower(trLabel(r)).find(q) != std::string::npos || lower(trCategory(r.category)).find(q) != std::string::npos;
}

// A negative category means all of them. The query is folded once here, before the loop, as
// matches expects.
void addRows(ui::Menu& m, int category, const std::string& query) {
  const std::string q = lower(query);
  size_t n = 0;
  const Record* rows = table(&n);
  for (size_t i = 0; i < n; ++i) {
    if (category >= 0 && rows[i].category != category) continue;
    if (matches(rows[i], q)) addAnimationRow(m, rows[i]);
  }
}

// Picks who plays, from the Play On setting. You gives just the player; the other two go through
// the nearby peds and leave out the player, the spared ones and those that aren't human. The list
// can be empty, which the user is told here, so play needs no message of its own.
std::vector<Entity> performers() {
  const Entity player = game::playerPed();
  if (g_settings.playOn == 0) return {player};
  std::vector<Entity> out;
  const game::Spared spared = game::sparedNow();
  for (const Entity& e : game::nearbyPeds(25, 32)) {
    if (e == player || game::isSpared(e, spared) || !game::invokeNative(kIsPedHuman, e)) continue;
    out.push_back(e);
    // Nearest Ped takes the first ped that passes, so it relies on nearbyPeds listing the closest
    // first.
    if (g_settings.playOn == 1) break;
  }
  if (out.empty()) util::notify("No peds nearby");
  return out;
}

bool play(uint32_t hash, const std::string& label) {
  // Nothing to start without the at-position task: leave the performers be.
  if (g_settings.method == 1 && !unlisted::id(unlisted::kScenarioAtPosition)) {
    unlisted::noteSkipped(unlisted::kScenarioAtPosition);
    util::notify("%s: not available in this game build", i18n::tr("At Your Position").c_str());
    return false;
  }
  // Stored only after the check above, so a refused animation doesn't replace the one Replay Last
  // plays. label may be lastLabel itself, when Replay Last calls; assigning a string to itself
  // leaves it unchanged.
  g_settings.lastHash = hash;
  g_settings.lastLabel = label;
  // Peds that are gone are dropped before new ones are added, which keeps the list from growing
  // with dead handles.
  std::erase_if(g_playedOn, [](const Entity& e) { return !game::entityExists(e); });
  for (const Entity& ped : performers()) {
    if (!game::entityExists(ped)) continue;
    // The player is left out and a ped is noted once, however many animations it gets.
    if (ped != game::playerPed() &&
        std::find(g_playedOn.begin(), g_playedOn.end(), ped) == g_playedOn.end())
      g_playedOn.push_back(ped);
    game::invokeNative(kClearTasks, ped, true, false);
    // Enter Animation reaches only the in-place call. The other one passes constants, and anchors
    // the scenario at the performer's own coordinates and heading.
    if (g_settings.method == 1)
      unlisted::call(unlisted::kScenarioAtPosition, ped, hash, game::entityCoords(ped), game::entityHeading(ped), -1,
                     false, true, 0, -1.0f, false);
    else
      game::invokeNative(kScenarioInPlace, ped, hash, -1, g_settings.enter, 0, -1.0f, false);
  }
  return true;
}

void stop() {
  const Entity player = game::playerPed();
  // With You chosen only the player is stopped. g_playedOn keeps its peds, so a stop under another
  // Play On choice still reaches them.
  if (g_settings.playOn == 0) {
    game::invokeNative(kClearTasks, player, true, false);
    return;
  }
  // The peds the animations were played on, and nobody else near.
  for (const Entity& e : g_playedOn)
    if (e != player && game::entityExists(e)) game::invokeNative(kClearTasks, e, true, false);
  g_playedOn.clear();
}

// Needs a table with at least one row, since the draw is taken modulo n.
size_t randomRow() {
  size_t n = 0;
  const Record* rows = table(&n);
  int animalDraws = 0;
  for (;;) {
    const size_t i = (size_t)std::rand() % n;
    // The counter goes up only when the row is an Animals one, because || skips the right side
    // otherwise. Draws of categories 17, 17 and 4 count to 2 and return the third row. The limit
    // of 50 ends the loop even if the table held nothing but animals.
    if (rows[i].category != kAnimals || ++animalDraws >= 50) return i;
  }
}

void playRandom() {
  size_t n = 0;
  const Record& r = table(&n)[randomRow()];
  const std::string label = trLabel(r);
  if (play(r.hash, label)) util::notify("%s", label.c_str());
}

// Makes the row for one saved favorite, or returns false and leaves m as it was. It finds the
// record's category by hash, lets addRows append that whole category, then keeps just the row with
// the right key.
bool addFavoriteRow(ui::Menu& m, const std::string& key) {
  const uint32_t hash = (uint32_t)strtoul(key.c_str(), nullptr, 16);
  size_t n = 0;
  const Record* rows = table(&n);
  const Record* found = nullptr;
  for (size_t i = 0; i < n && !found; ++i)
    if (rows[i].hash == hash) found = &rows[i];
  if (!found) return false;
  const size_t before = m.rows.size();
  addRows(m, found->category, "");
  for (size_t i = before; i < m.rows.size(); ++i) {
    if (!m.rows[i].thing || m.rows[i].thing->key != key) continue;
    // The row is copied out first, because the resize destroys everything appended since before,
    // this row included.
    ui::Row row = m.rows[i];
    m.rows.resize(before);
    m.rows.push_back(std::move(row));
    return true;
  }
  m.rows.resize(before);
  return false;
}

int32_t registerPages() {
  g_main = ui::addPage("Animations", "animations");
  g_group = ui::addPage("Animations", "anim_group");
  g_search = ui::addPage("Search Animations", "anim_search");
  ui::page(g_main).builder = buildPage;
  ui::page(g_group).builder = buildGroupPage;
  ui::page(g_search).builder = buildSearchPage;
  favorites::registerKind("animation", "Animations", "Your favorite animations: Enter plays one.", addFavoriteRow);
  search::registerSource("Animations", [](ui::Menu& m, const std::string& query) { addRows(m, -1, query); },
                         [](const std::string& query) {
                           // Sets the filter before opening, so the search page comes up with the
                           // results for the query already listed.
                           ui::page(g_search).filter = query;
                           ui::openPage(g_search);
                         },
                         true);
  return g_main;
}

void resetForTests() {
  g_settings = Settings{};
  g_playedOn.clear();
  g_main = g_group = g_search = -1;
}

}  // namespace animations
