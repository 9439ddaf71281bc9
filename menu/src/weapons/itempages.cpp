// The Item Spawner: its four pages, the item row (also in favorites and
// Search All), the give job through the game's transaction with the give
// task behind it, and Register What I Have.
#include <algorithm>

#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/native.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "services/favorites.h"
#include "services/search.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "wardrobe/wardrobe.h"
#include "weapons/inventory.h"
#include "weapons/items.h"
#include "weapons/wallet.h"
#include "weapons/weapons.h"

namespace items {
// Defined in itemcounts.cpp and declared here for resetForTests. It has to stay outside the
// unnamed namespace below, or it would name a different function.
void resetCountsForTests();

namespace {
constexpr size_t kMostResults = 200, kMostSearchAll = 60;
// Bounds the array handed to the transaction. The page's Amount stops at 20, but giveNow takes the
// amount its caller passes.
constexpr int kMostCopies = 25;

// The pages share this: links and searches store category, group or results here, and the builder
// of the page they open reads them back. results points into the catalogue in force, so it must be
// filled again after the catalogue changes. The page numbers stay -1 until registerPages.
struct State {
  std::string search;
  std::vector<const ItemRow*> results;
  bool missingOnly = false;
  int amount = 1;
  bool markFound = true;
  int category = 0, group = 0;
  int32_t spawner = -1, categoryPage = -1, groupPage = -1, resultsPage = -1;
};
State g;

std::string tr(const char* english) { return i18n::tr(english); }
std::string hashName(uint32_t hash) {
  const std::string n = displayName(hash);
  return n.empty() ? util::format("0x%08X", (unsigned)hash) : n;
}
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
void rebuildShown() { ui::rebuildPage(ui::currentPage()); }

// Amount and mark are copied when the give is queued, so changing the page's settings while it
// waits doesn't alter it. giveNow waits for the game, which is why it runs as a job; the rebuild
// afterwards shows the new counts.
void queueGive(uint32_t hash, const std::string& name) {
  const int amount = g.amount;
  // An experimental row: with Experimental Options off nothing is marked.
  const bool mark = g.markFound && ui::experimentalOptions;
  jobs::enqueue(util::format("Giving %s", name.c_str()).c_str(), [hash, amount, mark] {
    const std::string text = giveNow(hash, amount, mark);
    util::notify("%s", text.c_str());
    rebuildShown();
  });
}

// The value callback keeps the row's address and reads the counts when called, so the row must be
// an element of the catalogue and not a local copy. The key is the hash as eight hex digits, which
// addFavorite parses back.
void addItemRow(ui::Menu& m, const ItemRow& row) {
  const uint32_t hash = row.hash;
  const std::string label = displayName(hash);
  m.addAction(label, helpText(row), [hash, label] { queueGive(hash, label); })
      .value([p = &row] { return rowValue(*p); })
      .thing("item", util::format("%08X", (unsigned)hash));
  if (isSpecialCategory(row.category)) m.experimental();
}
void addIfShown(ui::Menu& m, const ItemRow& row) {
  if (!g.missingOnly || isMissing(row)) addItemRow(m, row);
}
// Held or found, of all.
std::string haveOf(const ItemRow* first, const ItemRow* end) {
  int have = 0, all = 0;
  for (const ItemRow* r = first; r != end; ++r, ++all) have += !isMissing(*r);
  return util::format("%d / %d", have, all);
}

// Stops at kMostResults hits, before Missing Only is applied; the results page filters them as it
// is built, so switching the toggle needs no new search.
void runSearch() {
  g.results.clear();
  const std::vector<std::string> words = splitQuery(g.search);
  for (const ItemRow& r : catalogue()) {
    if (g.results.size() >= kMostResults) break;
    if (matches(r, words)) g.results.push_back(&r);
  }
}

void buildSpawner(ui::Menu& m) {
  refreshCounts(false);
  m.addAction("Search Items", "Find any item as you type; part of a name is enough (\"doubloon\", \"issue\").", [] {
     ui::beginTextEntry(tr("Item name:"), g.search, [](const std::string& text) {
       g.search = trim(text);
       // Blank text opens nothing and leaves the earlier results in place.
       if (g.search.empty()) return;
       runSearch();
       ui::openPage(g.resultsPage);
     });
   }).value([] { return g.search; });
  m.addToggle("Missing Only", &g.missingOnly,
              "Show only what you don't have and the game hasn't counted as found: what you missed.", rebuildShown);
  m.addInt("Amount", &g.amount, 1, 20, 1, "%d", "How many of each to give (food, drinks and other things that stack).",
           nullptr);
  m.addToggle("Mark Found in Collection", &g.markFound,
              "Also marks what you get as found in the game's collection, once, as picking it up would. Unlocks nothing "
              "else.",
              nullptr)
      .experimental();
  for (size_t c = 0; c < kCategoryCount; ++c) {
    // first and end enclose the category's rows from the first to one past the last. haveOf counts
    // all that lies between, so the catalogue must keep a category's rows together.
    const ItemRow* first = nullptr;
    const ItemRow* end = nullptr;
    for (const ItemRow& r : catalogue())
      if (r.category == c) {
        if (!first) first = &r;
        end = &r + 1;
      }
    const int index = (int)c;
    // buildCategory takes its category from g.category, so the callback has to store it before
    // that page is built.
    m.addLink(categoryName(index), g.categoryPage, i18n::tr(kCategories[c].description),
              [index] { g.category = index; })
        .value([first, end] { return first ? haveOf(first, end) : std::string("0 / 0"); });
    if (isSpecialCategory(index)) m.experimental();
  }
  // A negative number means there is no variants page to link to.
  const int32_t variants = weapons::variantsPage();
  if (variants >= 0)
    m.addLink("Unique Weapon Variants", variants,
              "The 130 one-of-a-kind weapons: shop exclusives, story signatures and ones named for who carries them.",
              nullptr);
  m.addAction("Register What I Have",
              "Marks everything you carry that the collection hasn't counted yet as found. Gives and unlocks nothing.",
              registerWhatIHave)
      .experimental();
  m.addInfo("Items",
            "Every kind of item Jason and Lucia can keep, from the game's catalog. Have: how many you carry now.",
            [] { return util::format("%d", (int)catalogue().size); });
  if (!countsReadable())
    m.addInfo("Your Inventory", "Can't be read: only Jason and Lucia keep items.", [] { return tr("none"); });
}

// Walks the category in catalogue order. A row without a group is shown by itself, while
// neighbours sharing a group fold into one link to the group page.
void buildCategory(ui::Menu& m) {
  refreshCounts(false);
  if (g.category < 0 || g.category >= (int)kCategoryCount) return;
  m.title = categoryName(g.category);
  const bool special = isSpecialCategory(g.category);
  // No step in the loop head: each branch moves i itself, by one row or past a whole group.
  for (size_t i = 0; i < catalogue().size;) {
    const ItemRow& r = catalogue()[i];
    if (r.category != g.category) {
      ++i;
      continue;
    }
    if (!r.group) {
      addIfShown(m, r);
      ++i;
      continue;
    }
    // Finds one past the last neighbour of the same group and category. A group starting at row 10
    // with 5 rows ends at 15, where the walk goes on. Rows of a group that lie apart would give a
    // link for each stretch.
    size_t end = i;
    while (end < catalogue().size && catalogue()[end].group == r.group && catalogue()[end].category == r.category) ++end;
    // A group of one gets its item row directly, sparing the player a page with a single entry.
    if (end - i == 1) {
      addIfShown(m, r);
    } else {
      // With Missing Only on, the group shows if at least one of its items is missing; with it
      // off, the scan is skipped.
      bool any = !g.missingOnly;
      for (size_t k = i; k < end && !any; ++k) any = isMissing(catalogue()[k]);
      if (any) {
        std::string help;
        // The help names the first four items and counts the others: a group of 7 ends in "and 3
        // more". A translation of that text has to keep its %d.
        for (size_t k = i; k < end && k < i + 4; ++k) help += (help.empty() ? "" : ", ") + displayName(catalogue()[k].hash);
        if (end - i > 4) help += util::format(tr(" and %d more").c_str(), (int)(end - i - 4));
        const int group = r.group;
        const ItemRow* first = &catalogue()[i];
        // Built from the first row's address because end may equal the catalogue's size, where
        // there is no element to index.
        const ItemRow* last = &catalogue()[0] + end;
        m.addLink(groupText(group), g.groupPage, help, [group] { g.group = group; })
            .value([first, last] { return haveOf(first, last); });
        if (special) m.experimental();
      }
    }
    i = end;
  }
  if (m.rows.empty()) {
    if (g.missingOnly)
      m.addInfo("Nothing Missing", "You have everything here (Missing Only is on).", nullptr);
    else
      m.addInfo("Nothing Missing", "", nullptr);
  }
}

void buildGroup(ui::Menu& m) {
  refreshCounts(false);
  m.title = groupText(g.group);
  // Group and category are both compared, as in buildCategory, so a group number used in two
  // categories shows just the rows of the one opened.
  for (const ItemRow& r : catalogue())
    if (r.group == g.group && r.category == g.category) addIfShown(m, r);
  if (m.rows.empty()) m.addInfo("Nothing Missing", "You have every one of these (Missing Only is on).", nullptr);
}

void buildResults(ui::Menu& m) {
  refreshCounts(false);
  m.title = g.search.empty() ? tr("Search Results") : g.search;
  // Filtered on each build, so an item given from this page drops out once it counts as had and
  // Missing Only is on.
  for (const ItemRow* r : g.results) addIfShown(m, *r);
  if (m.rows.empty())
    m.addInfo("No results",
              g.results.empty() ? "Nothing by that name: try part of it (\"gold\", \"issue\", \"doubloon\")."
                                : "You have all of them (Missing Only is on).",
              nullptr);
}

// Adds rows without asking Missing Only, which belongs to the spawner's pages. The limit is on
// rows added, not on rows looked at.
void fillSearchAll(ui::Menu& m, const std::string& query) {
  refreshCounts(false);
  const std::vector<std::string> words = splitQuery(query);
  size_t n = 0;
  for (const ItemRow& r : catalogue()) {
    if (n >= kMostSearchAll) break;
    if (matches(r, words)) addItemRow(m, r), ++n;
  }
}

// The key must be hex to its last character and name a catalogue item; otherwise no row is added
// and false is returned.
bool addFavorite(ui::Menu& m, const std::string& key) {
  char* end = nullptr;
  const unsigned long hash = strtoul(key.c_str(), &end, 16);
  if (key.empty() || *end) return false;
  const ItemRow* r = findRow((uint32_t)hash);
  if (!r) return false;
  addItemRow(m, *r);
  return true;
}

// The native count, else the matches under the root, else 0.
int holdCount(uint32_t inventory, const inventory::ItemGuid* root, uint32_t hash) {
  if (inventory != 0xFFFFFFFFu && game::hasNative(0x0368842118780FA2ull))
    return (int)(int32_t)game::invokeNative(0x0368842118780FA2ull, inventory, hash, false);
  int count = 0;
  inventory::FoundItem f;
  if (root && inventory::findItem(inventory, *root, hash, &f, 0, &count)) return count;
  return 0;
}
// Looks up to 9 times with 5 script waits before each look, so it gives up after 45. last keeps
// the final reading on failure too. It must run where scriptWait may be called.
bool waitForMore(uint32_t inventory, const inventory::ItemGuid* root, uint32_t hash, int before, int* last) {
  for (int check = 0; check < 9; ++check) {
    for (int f = 0; f < 5; ++f) hookapi::scriptWait(0);
    *last = holdCount(inventory, root, hash);
    if (*last > before) return true;
  }
  return false;
}
}  // namespace

// Names the results of wallet::addItems for the log. giveNow also uses the text as its reason for
// failure, except for 0, which is success, and -1, which merely leads on to the give task.
std::string addResultText(int code) {
  switch (code) {
    case 0: return "committed";
    case 1: return "inventory not ready";
    case 2: return "no transaction";
    case 3: return "nothing to commit (no slot for it)";
    case 4: return "fault";
    case -2: return "no inventory query";
    case -1: return "not usable on this build";
    default: return "?";
  }
}

// Joins the two marks: three held and found gives "Have x3, Found", and neither gives an empty
// value. Relies on refreshCounts having run. Translations of "Have x%d" must keep the %d.
std::string rowValue(const ItemRow& row) {
  const int held = heldCount(row.hash);
  std::string v = held == 1 ? tr("Have") : held > 1 ? util::format(tr("Have x%d").c_str(), held) : "";
  if (collectionCategory(row.hash) && numFound(row.hash) > 0) v += (v.empty() ? "" : ", ") + tr("Found");
  return v;
}

// Builds description, category note and hash in that order, with a general line when the first two
// are empty. The category is compared by its untranslated name, so the language doesn't matter;
// row.category must be a valid index into kCategories.
std::string helpText(const ItemRow& row) {
  std::string help = row.description[0] ? i18n::trNameHash("item_desc", row.hash, row.description) : "";
  const char* note = nullptr;
  const std::string category = kCategories[row.category].name;
  if (category == "Story Items") note = "A mission item: outside its mission it may do nothing or confuse it (save first).";
  if (category == "Hidden & Unused") note = "In the game's files with no name of its own: it may do nothing.";
  if (category == "Hunting & Wildlife") note = "A hunted animal, as hunting gives it (not checked in game).";
  if (note) help += (help.empty() ? "" : " ") + tr(note);
  if (help.empty()) help = tr("Into your inventory.");
  return help + util::format(" (0x%08X)", (unsigned)row.hash);
}

// Tries the transaction first, then the give task unless the item has shown up in the inventory.
// landed means the count rose, taken that the game accepted a give without the count showing it
// yet; the notice is chosen from these and from the readings before and after. Call it from a job,
// since it waits.
std::string giveNow(uint32_t hash, int amount, bool markFoundToo) {
  const game::Entity ped = game::playerPed();
  const uint32_t inv = wardrobe::inventoryIdOf(ped);
  if (inv == 0xFFFFFFFFu) return tr("Only Jason and Lucia keep items: be one of them (Model Changer > Restore Original Character)");
  const std::string name = hashName(hash);
  const int count = std::max(amount, 1);
  inventory::ItemGuid root;
  const bool rootOk = inventory::rootGuid(inv, &root);
  // Both starting numbers must be read before the first give, as later ones are judged against
  // them.
  const int before = holdCount(inv, rootOk ? &root : nullptr, hash);
  const int foundBefore = numFound(hash);
  int held = before;
  const char* landed = nullptr;
  bool taken = false;
  std::string error;

  // One entry per copy, all with the same hash: an amount of 3 hands over three entries.
  std::vector<uint32_t> copies((size_t)std::min(count, kMostCopies), hash);
  int added = 0, without = 0;
  const int result = wallet::addItems(ped, copies.data(), (int)copies.size(), &added, &without);
  util::log("items: add %08X x%d through the game's transaction: %s (%d in, %d without a slot)", (unsigned)hash, count,
            addResultText(result).c_str(), added, without);
  if (result == 0) {
    if (waitForMore(inv, rootOk ? &root : nullptr, hash, before, &held))
      landed = "transaction";
    else
      taken = true;
  } else if (result != -1) {
    error = addResultText(result);
  }
  // Also reached when the transaction committed but the count didn't rise in time.
  if (!landed) {
    const uint8_t container[16] = {};
    // Starts from the transaction's reason, so that one survives if the give task fails without a
    // reason of its own.
    std::string why = error;
    const bool given = vspawn::giveItemTo(ped, container, hash, count, 1, &why);
    util::log("items: give %08X x%d (weapon inventory): %s", (unsigned)hash, count, given ? "taken" : why.c_str());
    if (given) {
      taken = true;
      if (waitForMore(inv, rootOk ? &root : nullptr, hash, before, &held)) landed = "weapon inventory";
    } else if (!why.empty()) {
      error = why;
    }
  }
  const bool success = landed || taken;
  // Forced, because the counts may be younger than kCountAge and the rows would go on showing the
  // number from before the give.
  refreshCounts(true);
  const int foundAfter = numFound(hash);
  const uint32_t collection = collectionCategory(hash);
  inventory::FoundItem where;
  int matches = 0;
  // Looked up for the log line alone; the notice doesn't depend on it.
  if (rootOk && held > before) inventory::findItem(inv, root, hash, &where, 0, &matches);
  util::log("items: give %08X x%d: have %d -> %d%s; collection %08X found %d -> %d; under %08X in slot %08X",
            (unsigned)hash, count, before, held,
            landed ? util::format(" (landed: %s)", landed).c_str() : " (landed nowhere)", (unsigned)collection,
            foundBefore, foundAfter, (unsigned)where.parentHash, (unsigned)where.slot);
  // The collection is marked only once the item is seen in the inventory, and only if the
  // collection tracks it.
  if (success && held > before) {
    std::string text = util::format(tr("%s: in your inventory").c_str(), name.c_str());
    if (markFoundToo && collection)
      text += markFound(hash) ? tr(", and found in the game's collection") : tr(" (the game's collection didn't count it)");
    return text;
  }
  // Covers items that leave no inventory entry but raise the collection's own number.
  if (success && foundAfter > foundBefore)
    return util::format(tr("%s: the game counted it as found in its collection (it keeps no item for it)").c_str(),
                        name.c_str());
  if (success)
    return util::format(tr("%s: the game took it but it isn't in your inventory (the log says more)").c_str(),
                        name.c_str());
  return util::format(tr("The game didn't take %s (%s)").c_str(), name.c_str(), error.empty() ? "?" : error.c_str());
}

void give(uint32_t hash) { queueGive(hash, hashName(hash)); }

// Goes through held, tracked items and marks those not yet found. With 12 such items of which 9
// were found before, it reports 3 registered and 12 tracked.
void registerWhatIHave() {
  refreshCounts(true);
  int marked = 0, heldTracked = 0;
  for (const ItemRow& r : catalogue()) {
    if (heldCount(r.hash) <= 0 || !collectionCategory(r.hash)) continue;
    ++heldTracked;
    if (numFound(r.hash) == 0 && markFound(r.hash)) ++marked;
  }
  util::log("items: register: %d of %d tracked items you have counted now", marked, heldTracked);
  // Asked first because without the natives each category reads as 0, which would otherwise look
  // like carrying nothing tracked.
  if (!hasCollection())
    util::notify("This game build has no collection to register in");
  else if (heldTracked)
    util::notify("Registered %d (%d you have are tracked)", marked, heldTracked);
  else
    util::notify("Nothing you have is tracked by the game's collection");
  rebuildShown();
}

// The pages are added before their builders are attached, since ui::page needs the numbers addPage
// returns. The favorites kind "item" must match the one addItemRow gives its rows.
int32_t registerPages() {
  favorites::registerKind("item", "Items",
                          "Your favorite items: Enter adds one to your inventory (the Amount set in Item Spawner).",
                          addFavorite);
  g.spawner = ui::addPage("Item Spawner", "item_spawner");
  g.categoryPage = ui::addPage("Items", "item_category");
  g.groupPage = ui::addPage("Items", "item_group");
  g.resultsPage = ui::addPage("Search Results", "item_results");
  ui::page(g.spawner).builder = buildSpawner;
  ui::page(g.categoryPage).builder = buildCategory;
  ui::page(g.groupPage).builder = buildGroup;
  ui::page(g.resultsPage).builder = buildResults;
  // Search All shows the rows from fillSearchAll; the second callback carries the query over to
  // the spawner's own results page, where up to kMostResults fit.
  search::registerSource("Items", fillSearchAll,
                         [](const std::string& query) {
                           g.search = trim(query);
                           runSearch();
                           ui::openPage(g.resultsPage);
                         },
                         true);
  return g.spawner;
}

// This and the next two hand out the live settings, so a write through the reference counts for
// the next give or page build.
int& amount() { return g.amount; }
bool& missingOnly() { return g.missingOnly; }
bool& markFoundOnGive() { return g.markFound; }

// The page numbers are carried over because the pages stay registered with the menu; all else
// here, and the counts behind it, starts again.
void resetForTests() {
  State fresh;
  fresh.spawner = g.spawner, fresh.categoryPage = g.categoryPage, fresh.groupPage = g.groupPage,
  fresh.resultsPage = g.resultsPage;
  g = fresh;
  resetCountsForTests();
}

}  // namespace items
