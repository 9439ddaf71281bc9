// The Clothing pages for any ped: made once, Wearing Now, the Category page,
// the Clothing page's value texts and the Wearing Now fingerprint.
#include "wardrobe/pedpages.h"

#include <algorithm>
#include <cstring>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/metaped.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/extrapages.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pages.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pieces.h"
#include "wardrobe/requests.h"
#include "wardrobe/search.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"

namespace wardrobe {
namespace {
using i18n::tr;

// One sub-page: its key, title and builder are fixed, and index is filled in by
// registerPedClothingPages(). Other code finds a page by id, so the order of the table doesn't
// matter.
struct SubPage {
  const char* id;
  const char* title;
  void (*build)(ui::Menu&);
  int32_t index;
};
SubPage g_pages[] = {
    {"wardrobe_live_wearing", "Wearing Now", buildPedWearingPage, -1},
    {"wardrobe_live_clothing", "Clothing", buildLiveClothingPage, -1},
    {"wardrobe_live_body", "Hair & Body", buildLiveBodyPage, -1},
    {"wardrobe_live_category", "Category", buildPedCategoryPage, -1},
    {"wardrobe_live_outfits", "Outfits", buildPedOutfitsPage, -1},
    {"wardrobe_live_looks", "Character Looks", buildPedLooksPage, -1},
    {"wardrobe_outfit_save", "Save Current As", buildPedSaveOutfitPage, -1},
    {"wardrobe_outfit_delete", "Delete an Outfit", buildPedDeleteOutfitPage, -1},
    {"wardrobe_extra", "Extra Pieces", buildExtraPiecesPage, -1},
    {"wardrobe_extra_group", "Extra Pieces", buildExtraGroupPage, -1},
};
bool g_registered = false;
int32_t g_category = 0;

struct CountCache {
  double at = -1;
  game::Entity ped;
  uint64_t count = 0;
} g_wearing;
struct LooksCache {
  double at = -1;
  game::Entity ped;
  int32_t looks = -1;
} g_looks;

// True while a cached value may still be used. With most = 0.5 and a value from 10.0, 10.4 is
// fresh and 10.6 is not. The now >= at test drops the value if the clock has gone back, which
// would otherwise keep it fresh for too long.
bool fresh(double at, const game::Entity& cached, const game::Entity& ped, double most) {
  const double now = util::now();
  return at >= 0 && cached == ped && now >= at && now - at <= most;
}
bool isBodyItem(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }
const char* whoLabel() { return clothingTargetRecord().mode == 0 ? "Character" : "Ped"; }
void noPedRow(ui::Menu& m) {
  m.addInfo("Ped", "No ped selected.", [] { return tr("none"); });
}

// h = (h ^ v) * P over the values, 64-bit wrap-around.
constexpr uint64_t kFoldStart = 0x14650FB0739D0383ull, kFoldPrime = 0x100000001B3ull;
// Order counts: the same values folded in another order normally give another result, so callers
// must fold in a fixed order.
void fold(uint64_t& h, uint64_t v) { h = (h ^ v) * kFoldPrime; }
}  // namespace

// Runs on each build of the Clothing page, so it returns early when every stored index still leads
// to its own key. If one doesn't, all the pages are looked up again, added where missing, and
// given their builders anew.
void registerPedClothingPages() {
  if (g_registered && pedClothingPage() >= 0) {
    bool intact = true;
    for (const SubPage& p : g_pages)
      intact = intact && p.index >= 0 && p.index < ui::pageCount() && ui::pageKey(p.index) == p.id;
    if (intact) return;
  }
  g_registered = true;
  // Opening the page itself selects mode 1, the chosen ped. The mode is set here and not in
  // buildPedClothingPage(), so another page can build the same rows for the player.
  ui::page(pedClothingPage()).builder = [](ui::Menu& m) {
    clothingTargetRecord().mode = 1;
    buildPedClothingPage(m);
  };
  for (SubPage& p : g_pages) {
    p.index = ui::findPage(p.id);
    if (p.index < 0) p.index = ui::addPage(p.title, p.id);
    ui::page(p.index).builder = p.build;
  }
}

// Gives -1 both for an id that isn't in the table and for a page not registered yet, so callers
// have to handle it before using the index.
int32_t pedSubPage(const char* id) {
  for (const SubPage& p : g_pages)
    if (!strcmp(p.id, id)) return p.index;
  return -1;
}

// Hands out the variable itself for callers to write. Nothing is checked here;
// buildPedCategoryPage() tests the range when it reads it.
int32_t& liveCategory() { return g_category; }

std::string targetNameValue() {
  const game::Entity ped = targetPed();
  if (ped.zero() || !game::entityExists(ped)) return tr("none");
  return pedLabel(ped);
}

// Counts removable and built-in pieces together, the same sum the Wearing Now page shows. Reading
// a ped's pieces twice for each call would be wasteful, so the result is kept for half a second; a
// dead or missing ped counts as 0.
std::string wearingCountValue() {
  const game::Entity ped = targetPed();
  if (!fresh(g_wearing.at, g_wearing.ped, ped, 0.5)) {
    uint64_t n = 0;
    if (isAlive(ped)) n = clothingWorn(ped).size() + otherPiecesWorn(ped).size();
    g_wearing = {util::now(), ped, n};
  }
  return util::format("%llu", (unsigned long long)g_wearing.count);
}

std::string targetLooksValue() {
  const game::Entity ped = targetPed();
  if (!fresh(g_looks.at, g_looks.ped, ped, 1.0)) {
    // -1 stands for a dead or missing ped or a failed count and is shown as "-", so it can't be
    // mistaken for a model with 0 looks.
    const int32_t n = isAlive(ped) ? looks::countOwn(ped) : -1;
    g_looks = {util::now(), ped, n};
  }
  return g_looks.looks < 0 ? std::string("-") : util::format("%d", g_looks.looks);
}

void buildPedWearingPage(ui::Menu& m) {
  // Comes before the early return, so the page is noted as shown even when there is no ped to
  // list.
  noteWearingShown("wardrobe_live_wearing");
  const game::Entity ped = targetPed();
  if (!isAlive(ped)) {
    noPedRow(m);
    return;
  }
  std::string reason;
  const std::vector<WornPiece> removable = clothingWorn(ped, &reason);
  int bodyParts = 0;
  const std::vector<WornPiece> builtIn = otherPiecesWorn(ped, &bodyParts);
  const std::string label = pedLabel(ped);
  m.addInfo(whoLabel(),
            "Whose clothes these are. This page keeps up with them: anything put on or taken off shows within a second.",
            [label] { return label; });
  const size_t total = removable.size() + builtIn.size();
  m.addInfo("Wearing", "Every piece they have on, their own clothes, accessories and hair included.",
            [total] { return util::format("%zu", total); });
  if (!total)
    m.addInfo("Wearing Now", reason.empty() ? "Nothing that comes off." : reason, [] { return std::string("0"); });
  const PedRecord* record = findPedRecord(ped);
  for (const WornPiece& p : removable) {
    // A piece in the record's added list shows "Put On", any other "Own". Without a record every
    // piece counts as the ped's own.
    const bool added = record && std::find(record->added.begin(), record->added.end(), p.item) != record->added.end();
    const std::string name = pieceLogName(p.item, p.category);
    // Copied out of the loop variable because the row's action runs long after this list is gone.
    const uint32_t item = p.item, category = p.category;
    m.addAction(name,
                util::format(tr("%s. Select to take it off. Item 0x%08X.").c_str(),
                             metaped::categoryName(category).c_str(), (unsigned)item),
                [item, category, name] { takeOffTarget(item, category, name); })
        .value([added] { return tr(added ? "Put On" : "Own"); });
  }
  for (const WornPiece& p : builtIn)
    m.addInfo(pieceLogName(p.item, p.category),
              util::format(tr("%s. On them, but the game builds it into the body, so it can't be taken off. Item "
                              "0x%08X.")
                               .c_str(),
                           metaped::categoryName(p.category).c_str(), (unsigned)p.item),
              [] { return tr("Not removable"); });
  if (bodyParts >= 1)
    m.addInfo("Body",
              "The person itself: head, eyes, teeth, skin and body layers. They aren't pieces, so they are never "
              "listed or taken off.",
              [bodyParts] { return util::format(tr("%d parts").c_str(), bodyParts); });
}

void buildPedCategoryPage(ui::Menu& m) {
  const int32_t c = g_category;
  // An index out of range leaves the page empty. The test for negative values must come before the
  // cast, which would turn -1 into a huge number.
  if (c < 0 || c > 42 || (size_t)c >= categoryCount()) return;
  const Body body = targetBody();
  m.title = categoryName(c, body.men);
  const int32_t self = pedSubPage("wardrobe_live_category");
  // The label is translated, but the row key is built from the English text, so it stays the same
  // when the language changes.
  m.addAction(util::format(tr("Search in %s").c_str(), m.title.c_str()), "Filter by name or colour.",
              [self] { askSearchText(self >= 0 ? self : ui::currentPage()); })
      .rowKey(util::formatEnglish("Search in %s", body.men ? category(c).men : category(c).women));
  if (!m.filter.empty()) m.addAction("Clear Search", "Show the whole category.", ui::clearFilterRowAction);
  const std::string filter = util::foldCase(m.filter);
  const game::Entity ped = targetPed();
  std::vector<uint32_t> worn;
  if (isAlive(ped))
    for (const WornPiece& p : clothingWorn(ped)) worn.push_back(p.item);
  // Sorted for the binary search made for each listed piece below. With no living ped the list is
  // empty, and every row offers to put its piece on.
  std::sort(worn.begin(), worn.end());
  const bool every = showEveryPiece();
  const Category& wanted = category((size_t)c);
  for (size_t i = 0; i < catalogueSize(); ++i) {
    const CatalogRow& row = catalogueRow(i);
    if (row.category >= categoryCount() || isBodyItem(row.item)) continue;
    const Category& own = category(row.category);
    // Compares group and key, not the index, so categories that share both are listed together. If
    // 3 and 7 had the same group and key, opening either would show the pieces of both.
    if (own.group != wanted.group || strcmp(own.key, wanted.key) != 0) continue;
    if (!every && !fitsBody(row, body.men, body.variant)) continue;
    const std::string label = catalogPieceName(row) + genderNote(row, every);
    // Both sides are case-folded, and the label includes its gender note, so a search can match
    // that text too.
    if (!filter.empty() && util::foldCase(label).find(filter) == std::string::npos) continue;
    const uint32_t item = row.item;
    const bool on = std::binary_search(worn.begin(), worn.end(), item);
    const std::string tag = row.gender ? tr(row.gender == 1 ? " Men's." : " Women's.") : std::string();
    const std::string help =
        util::format(tr(on ? "Wearing it now: select to take it off. Item 0x%08X.%s" : "Select to put it on. Item "
                                                                                        "0x%08X.%s")
                         .c_str(),
                     (unsigned)item, tag.c_str()) +
        unlockNote(row);
    // Selecting a row does the opposite of its present state. The category is passed as 0 here,
    // while the Wearing Now page passes the one read from the ped.
    if (on)
      m.addAction(label, help, [item, label] { takeOffTarget(item, 0, label); }).value([] { return tr("Wearing"); });
    else
      m.addAction(label, help, [item, label] { putOnTarget(item, label); }).value([] { return tr("Put On"); });
  }
}

// Boils down who the target is, its state and its pieces to one number; a different number means
// the page is out of date. A negative page index is treated as the page for any ped.
uint64_t wearingFingerprint(int32_t page) {
  const bool story = page >= 0 && ui::pageKey(page) == "wardrobe_wearing";
  const game::Entity ped = story ? storyCharacterPedOrPlayer() : targetPed();
  uint64_t h = kFoldStart;
  const bool exists = !ped.zero() && game::entityExists(ped);
  fold(h, ped.a);
  fold(h, ped.b);
  // A missing ped folds zeros and doesn't skip these steps, so each value keeps its place in the
  // sequence.
  fold(h, exists ? 1 : 0);
  fold(h, exists && isAlive(ped) ? 1 : 0);
  fold(h, exists ? game::entityModel(ped) : 0);
  std::vector<metaped::Worn> worn;
  if (exists && metaped::readWorn(ped, &worn))
    for (const metaped::Worn& w : worn) {
      fold(h, w.item);
      fold(h, w.category);
      fold(h, w.component);
    }
  // The story page also depends on the cached wardrobe, so a change in what is equipped there
  // alters the number even if the pieces read from the ped stay the same.
  if (story)
    for (const WardrobeEntry& e : cachedWardrobe().entries)
      if (e.equipped) fold(h, e.item);
  return h;
}

// Leaves g_registered and the page indexes alone: the pages remain valid and just the cached
// values are dropped.
void resetPedPages() {
  g_wearing = CountCache{};
  g_looks = LooksCache{};
  g_category = 0;
}

}  // namespace wardrobe
