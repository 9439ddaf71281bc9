// The Wardrobe's pages: the root page, Clothing, Hair & Body, a category,
// Wearing Now, and the category links of the Clothing pages for any ped.
#include "wardrobe/pages.h"

#include <algorithm>
#include <array>

#include "body/failsafe.h"
#include "body/shapepages.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/looks.h"
#include "spawner/spawnbyhash.h"
#include "ui/nav.h"
#include "wardrobe/bodylayers.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/layerspage.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfits.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pedpages.h"
#include "wardrobe/requests.h"
#include "wardrobe/search.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"

namespace wardrobe {
namespace {
using i18n::tr;
// Upper bound of a category index. It has to equal the size of the array that categoryCounts()
// returns, which addPedCategoryLinks walks with it.
constexpr int kCategories = 43;

// Page indices, -1 until registerPages() fills them. The builders and row actions read them later,
// so a builder must not run before registration is done.
int32_t g_root = -1, g_clothing = -1, g_body = -1, g_category = -1, g_wearing = -1, g_outfits = -1, g_layers = -1,
        g_shape = -1, g_restore = -1;
// Written by the action of a category link and read by buildCategoryPage, which has no other way
// to know which category was picked.
int32_t g_currentCategory = 0;
bool g_itemsOnly = false, g_bothGenders = false;
std::vector<std::string> g_characterOptions;
// A cached number and the time it was read. A negative time means it was never read, so the first
// draw always counts.
struct Count {
  double at = -1;
  long long value = 0;
};
Count g_wearingCount, g_looksCount;

// The two body items are part of the character, not pieces, so they are kept out of the lists and
// the owned count.
bool isBodyItem(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }
// The page when it still is the one of that key, else -1.
int32_t pageOf(int32_t page, const char* key) {
  return page >= 0 && page < ui::pageCount() && ui::pageKey(page) == key ? page : -1;
}
bool jason() { return isJason() != 0; }
// Filters fold case over the whole text: labels are shown translated.
std::string folded(std::string s) { return util::foldCase(std::move(s)); }
// Writes the category only on a match. A caller that passes a pointer has to set a starting value
// itself.
bool isLive(const std::vector<LivePiece>& live, uint32_t item, uint32_t* category = nullptr) {
  for (const LivePiece& p : live)
    if (p.item == item) {
      if (category) *category = p.category;
      return true;
    }
  return false;
}
// An index out of range gives -1, which matches neither group 0 nor group 1, so callers can
// compare without a check of their own.
int32_t groupOf(int32_t index) { return index >= 0 && index < kCategories ? category(index).group : -1; }
// Compares the text, not the pointers. Different category indices can share a key, and the pages
// then treat them as one category.
bool sameKey(int32_t a, int32_t b) { return std::string(category(a).key) == category(b).key; }
int32_t newPage(const char* title, const char* id, std::function<void(ui::Menu&)> builder) {
  const int32_t p = ui::addPage(title, id);
  ui::page(p).builder = std::move(builder);
  return p;
}
// The wardrobe is read before any row is added, because the rows that follow look up entries in
// it.
void storyPageHead(ui::Menu& page) {
  readCharacterWardrobe();
  addUnavailableRow(page);
}
}  // namespace

int32_t& currentCategory() { return g_currentCategory; }
bool& wardrobeItemsOnly() { return g_itemsOnly; }
bool& bothGenders() { return g_bothGenders; }

// Can be called again at any time: it returns the known root as long as that index still holds the
// page with the key "wardrobe". If the page list was emptied or renumbered, the stored index no
// longer matches and every page is created anew.
int32_t registerPages() {
  if (g_root >= 0 && g_root < ui::pageCount() && ui::pageKey(g_root) == "wardrobe") return g_root;
  g_root = newPage("Wardrobe", "wardrobe", buildWardrobePage);
  g_clothing = newPage("Clothing", "wardrobe_clothing", buildClothingPage);
  g_body = newPage("Hair & Body", "wardrobe_body", buildHairBodyPage);
  g_category = newPage("Category", "wardrobe_category", buildCategoryPage);
  g_wearing = newPage("Wearing Now", "wardrobe_wearing", buildWearingPage);
  g_outfits = newPage("Outfits", "wardrobe_outfits", buildOutfitsPage);
  newPage("Save Current As", "wardrobe_outfits_save", buildSaveOutfitPage);
  newPage("Delete an Outfit", "wardrobe_outfits_delete", buildDeleteOutfitPage);
  registerPedClothingPages();
  loadBodyLayers();
  g_layers = newPage("Body Layers", "wardrobe_layers", buildBodyLayersPage);
  ui::page(g_layers).remember = false;
  g_shape = bodyshape::registerPages();
  g_restore = failsafe::registerPage();
  return g_root;
}

// Builds one of two pages. When the player's ped exists and isn't the story character's ped, it
// shows the page for any ped, aimed at the player. Otherwise, also when there is no player ped, it
// shows the story wardrobe.
void buildWardrobePage(ui::Menu& m) {
  const game::Entity player = game::playerPed();
  if (!player.zero() && game::entityExists(player) && game::storyCharacterPed() != player) {
    clothingTargetRecord().mode = 0;
    seenPlayer() = player;
    buildPedClothingPage(m);
    return;
  }
  // Mode 0 aims the clothing target at the player. It is set on each build because the Character
  // Looks link below changes it to 2.
  clothingTargetRecord().mode = 0;
  // The character's own clothes are recorded only after a wardrobe read that succeeded.
  if (readCharacterWardrobe()) recordOwnClothes();
  addUnavailableRow(m);
  // The order gives the stored number its meaning: 0 is Automatic, 1 Jason and 2 Lucia.
  if (g_characterOptions.empty()) g_characterOptions = {"Automatic", "Jason", "Lucia"};
  m.addList("Character", &characterOverride(), g_characterOptions,
            "Whose wardrobe: automatic is the story character you are (or were before a model change).", ui::refresh)
      .value(storyCharacterName)
      .noRemember();
  m.addLink("Wearing Now", g_wearing, "Everything the character has on in the wardrobe. Select an item to take it off.",
            nullptr)
      .value(characterWearingCountValue);
  m.addAction("Take Off Everything",
              "Takes every clothing piece and accessory off the character you control, underwear included. The "
              "wardrobe isn't changed: Put Clothes Back dresses them again.",
              takeOffEverythingOnPlayer);
  m.addToggle("Stay Undressed", &stayUndressed(),
              "Keeps whoever you control undressed: clothes the game puts back come off within half a second. Turns "
              "off when you put something on.",
              toggleStayUndressed)
      .experimental()
      .noRemember();
  m.addAction("Put Clothes Back",
              "Jason or Lucia: dressed again in what their wardrobe says. Another model: pick it again in Model "
              "Changer.",
              putStoryClothesBack);
  m.addLink("Clothing", g_clothing,
            "Every top, jacket, pants, shoes, hat, glasses, jewellery... Select any piece to put it on, owned or not.",
            nullptr);
  m.addLink("Hair & Body", g_body,
            "Hairstyles, hair colour, facial hair, makeup, nails, tattoos, piercings, grills. Select any one to put it "
            "on.",
            nullptr);
  m.addLink("Body Layers", g_layers,
            "Body layers that aren't clothing (body hair, brows, lashes, skin details): select one to take it off, "
            "again to put it back.",
            nullptr)
      .since("0.12.1");
  // Looked up by key because no index for it is kept here. The row is left out when the page isn't
  // registered.
  const int32_t looks = ui::findPage("wardrobe_live_looks");
  if (looks >= 0)
    m.addLink("Character Looks", looks,
              "Every look for the character's own model, mission and cutscene looks included. Put Clothes Back or any "
              "wardrobe change returns to the wardrobe.",
              [] { clothingTargetRecord().mode = 2; })
        .value(characterLooksValue)
        .since("0.11.0");
  // Goes through pageOf, so an index that is -1 or now belongs to another page leaves the row out
  // instead of opening the wrong page.
  const int32_t shape = pageOf(g_shape, "body_shape");
  if (shape >= 0)
    m.addLink("Body Shape", shape,
              "Reshape the character you play: fat and muscle per body part, chest, hips, butt, size, face, clothes "
              "fit and bounce. Jason and Lucia keep their own.",
              nullptr)
        .experimental();
  m.addLink("Outfits", g_outfits, "Save what you're wearing, change back, or go back to the original outfit.", nullptr);
  m.addAction("Restore Story Outfit",
              "Put back the mission outfit that was on before the first wardrobe change (the prison jumpsuit, for "
              "example).",
              [] {
                // The order matters. The restore point is kept while the current state still
                // stands, and Stay Undressed ends before the job starts, or it would strip the
                // restored outfit again.
                failsafe::keepPointBefore("Restore Story Outfit");
                stopStayUndressed("you restored the story outfit");
                jobs::enqueue(tr("Restoring the story outfit").c_str(), [] { restoreStoryOutfit(); });
              });
  const int32_t restore = pageOf(g_restore, "restore_failsafe");
  if (restore >= 0)
    m.addLink("Restore Character (Failsafe)", restore,
              "Puts Jason or Lucia back to the restore point Lumicade saved this session: head, body and every piece. "
              "Works even when they're invisible.",
              nullptr)
        .since("0.12.0");
  m.addToggle("Wardrobe Items Only", &g_itemsOnly,
              "On: list what the character owns. Off: the whole catalog. Selecting a piece adds it if needed, then "
              "puts it on or takes it off.",
              nullptr);
  m.addToggle("Both Genders", &g_bothGenders,
              "Also list the other gender's pieces (they may not fit). Each tagged piece then shows (Men's) or "
              "(Women's).",
              ui::refresh);
  m.addInfo("Items Owned", "Clothing and cosmetic items in the character's wardrobe.", itemsOwnedValue);
  m.addInfo("Note",
            "Putting a piece on or off updates the wardrobe and changes the character where they stand, nothing "
            "respawned. A mission outfit hiding the change is dropped.",
            nullptr);
  // Formatted once per build. The lambda holds its own copy of the text because it is called after
  // this function has returned.
  const std::string catalog = util::format("%d items", (int)catalogueSize());
  m.addInfo("Catalog", "Clothing and cosmetics the game sells, with names from its own text tables.",
            [catalog] { return catalog; });
}

void buildClothingPage(ui::Menu& m) {
  storyPageHead(m);
  addCategoryLinks(m, 0);
  // The Extra Pieces page is shared with buildLiveClothingPage. The link's action tells it who
  // opened it: pagesMode() is true from here and false from there.
  const int32_t extra = ui::findPage("wardrobe_extra");
  if (extra >= 0)
    m.addLink("Extra Pieces", extra,
              "Pieces outside the clothing catalog: NPC gear, uniforms, costumes, story outfit pieces and phone cases "
              "(those go on the phone).",
              [] { pagesMode() = true; })
        .since("0.12.0");
  const int32_t byHash = spawnByHash::registerPages();
  if (byHash >= 0)
    m.addLink("Wear by Hash", byHash,
              "Any piece by item hash (0x8AB4E6C3) or name: Spawner > Spawn by Hash, Clothing & Accessory.",
              [] { spawnByHash::setType(4); })
        .since("0.12.0");
}

void buildHairBodyPage(ui::Menu& m) {
  storyPageHead(m);
  addCategoryLinks(m, 1);
}

// Works in two passes: the first counts catalogue rows and owned pieces per category, the second
// turns the counts into links. Group 0 is Clothing and group 1 is Hair & Body.
void addCategoryLinks(ui::Menu& m, int32_t group) {
  std::array<int32_t, kCategories> pieces{}, owned{};
  const std::vector<LivePiece> live = storyLivePieces();
  const bool men = jason();
  const int32_t variant = cachedBodyVariant();
  for (size_t i = 0; i < catalogueSize(); ++i) {
    const CatalogRow& row = catalogueRow(i);
    // The range check has to come first, since the category is then used as an index into the
    // table and into both count arrays.
    if (row.category >= kCategories || category(row.category).group != group || isBodyItem(row.item)) continue;
    const WardrobeEntry* entry = wardrobeEntryOf(row.item);
    // A piece that doesn't fit the body still counts while it is equipped or on the ped, so that
    // something worn can always be found and taken off.
    if (!g_bothGenders && !fitsBody(row, men, variant) && !(entry && entry->equipped) && !isLive(live, row.item))
      continue;
    ++pieces[row.category];
    if (entry) ++owned[row.category];
  }
  for (int32_t i = 0; i < kCategories; ++i) {
    // With Wardrobe Items Only on, a category without owned pieces gets no link, even if the
    // catalogue has pieces for it.
    if (category(i).group != group || pieces[i] <= 0 || (g_itemsOnly && owned[i] <= 0)) continue;
    bool earlier = false;
    for (int32_t j = 0; j < i && !earlier; ++j) earlier = category(j).group == group && sameKey(i, j);
    if (earlier) continue;
    std::string wearing = equippedNamesIn(i);
    if (wearing.empty()) wearing = tr("nothing");
    const std::string help = util::format(tr("%d items, %d in the wardrobe. Wearing: %s").c_str(), pieces[i],
                                          owned[i], wearing.c_str());
    // Copied out of the local arrays for the value lambda, which runs later. It checks the option
    // on each draw: with 40 pieces and 12 owned it shows 12 while Wardrobe Items Only is on, else
    // 40.
    const int32_t count = pieces[i], inWardrobe = owned[i];
    m.addLink(i18n::trName("category", men ? category(i).men : category(i).women,
                           men ? category(i).men : category(i).women),
              g_category, help,
              [i] {
                // Clears the filter along with the switch, or a search typed in the last category
                // would hide rows in this one.
                g_currentCategory = i;
                if (g_category >= 0) ui::page(g_category).filter.clear();
              })
        .rowKey(men ? category(i).men : category(i).women)
        .value([count, inWardrobe] { return util::format("%d", g_itemsOnly ? inWardrobe : count); });
  }
}

// Lists every catalogue row whose category shares the current one's group and key, sorted into
// three kinds: on the ped but not through the wardrobe, equipped or owned, and not owned yet. An
// index out of range leaves the page empty.
void buildCategoryPage(ui::Menu& m) {
  const int32_t current = g_currentCategory;
  if (current < 0 || current >= kCategories) return;
  readCharacterWardrobe();
  const bool men = jason();
  m.title = categoryName(current, men);
  const int32_t self = g_category;
  // The label is translated, but the row key is built from the English text and the untranslated
  // category name, so the row keeps its identity when the language changes.
  m.addAction(util::format(tr("Search in %s").c_str(), m.title.c_str()), "Filter by name or colour.",
              [self] { askSearchText(self); })
      .rowKey(util::formatEnglish("Search in %s", men ? category(current).men : category(current).women));
  if (!m.filter.empty()) m.addAction("Clear Search", "Show the whole category.", ui::clearFilterRowAction);
  // The filter and the labels are folded the same way. The label includes its gender note when
  // compared, so a search can match that note too.
  const std::string filter = folded(m.filter);
  const std::vector<LivePiece> live = storyLivePieces();
  const int32_t variant = cachedBodyVariant();
  const int32_t group = category(current).group;
  for (size_t i = 0; i < catalogueSize(); ++i) {
    const CatalogRow& row = catalogueRow(i);
    if (row.category >= kCategories || isBodyItem(row.item)) continue;
    if (category(row.category).group != group || !sameKey(row.category, current)) continue;
    const bool fits = g_bothGenders || fitsBody(row, men, variant);
    // Filled by isLive and used only in the branch for live pieces, which needs the category to
    // take the piece off.
    uint32_t liveCategory = 0;
    const bool isLivePiece = isLive(live, row.item, &liveCategory);
    const WardrobeEntry* entry = wardrobeEntryOf(row.item);
    const bool wearing = entry && entry->equipped;
    // A piece that doesn't fit is hidden unless it is on the character now, even with no wardrobe
    // entry.
    if (!fits && !isLivePiece && !wearing) continue;
    // Wardrobe Items Only hides pieces without an entry. Live pieces are exempt, or the row that
    // takes them off would vanish.
    if (!isLivePiece && g_itemsOnly && !entry) continue;
    std::string label = catalogPieceName(row);
    // The note also appears with Both Genders off when the piece doesn't fit, as such a row is
    // listed only because it is being worn.
    if (g_bothGenders || !fits) label += genderNote(row, true);
    if (!filter.empty() && folded(label).find(filter) == std::string::npos) continue;
    const uint32_t item = row.item;
    // Checked before the wardrobe state: a piece that is live gets only the take-off action, which
    // works on the ped with the category found there.
    if (isLivePiece) {
      m.addAction(label,
                  util::format(tr("Put on by Lumicade, not in the wardrobe (the game wouldn't add it). Select to take "
                                  "it off. Item 0x%08X.")
                                   .c_str(),
                               (unsigned)item),
                  [item, liveCategory, label] { takeOffStoryPiece(item, liveCategory, label); })
          .value([] { return tr("Wearing"); });
      continue;
    }
    // Equipped wins over owned, and a row without an entry is one still to be added. The value
    // text below follows the same order: Wearing, Owned, Add.
    const char* state = wearing ? "Wearing it now (select to take it off)"
                        : entry ? "Select to put it on"
                                : "Not in the wardrobe yet: select to add it and put it on";
    // Gender 1 adds the men's note, 2 the women's. Another value adds nothing, and the empty text
    // is kept away from tr().
    const char* gender = row.gender == 1 ? " Men's." : row.gender == 2 ? " Women's." : "";
    const std::string help = util::format("%s. Item 0x%08X.%s", tr(state).c_str(), (unsigned)item,
                                          *gender ? tr(gender).c_str() : "") +
                             unlockNote(row);
    const char* value = wearing ? "Wearing" : entry ? "Owned" : "Add";
    // The state is captured when the page is built. A row that showed Wearing passes false and
    // takes the piece off; the others pass true.
    m.addAction(label, help, [item, label, wearing] { toggleStoryPiece(item, label, !wearing); })
        .value([value] { return tr(value); });
  }
}

// Lists what is on the ped rather than what the catalogue offers. Where an entry comes from
// decides which action its row gets.
void buildWearingPage(ui::Menu& m) {
  noteWearingShown("wardrobe_wearing");
  storyPageHead(m);
  // Filled by storyWearing with the number of body parts, which aren't in the list. The Body row
  // at the end shows it.
  int layers = 0;
  const std::vector<WornEntry> list = storyWearing(storyCharacterPedOrPlayer(), &layers);
  const bool men = jason();
  m.addInfo("Character",
            "Whose clothes these are. This page keeps up with them: anything put on or taken off, in the Wardrobe or "
            "by the game, shows within a second.",
            storyCharacterName);
  // Kept as text for the lambda, which outlives the list.
  const std::string count = util::format("%zu", list.size());
  m.addInfo("Wearing", "Every piece they have on, their own clothes, accessories and hair included.",
            [count] { return count; });
  if (list.empty()) m.addInfo("Wearing Now", "Nothing that comes off.", [] { return std::string("0"); });
  for (const WornEntry& e : list) {
    const uint32_t item = e.item, cat = e.category;
    if (isBodyItem(item)) continue;
    // Source 0 is taken off through the wardrobe. Sources 1 and 2 have no wardrobe entry to
    // change, so they are taken off the ped by item and category. Any other source gets an info
    // row without an action.
    switch (e.source) {
      case 0: {
        // The catalogue may not know the item; the label then comes from pieceTitle.
        const CatalogRow* row = catalogueEntry(item);
        const std::string label = row ? catalogPieceName(*row) : pieceTitle(item);
        const std::string name = categoryName((int32_t)cat, men);
        m.addAction(label,
                    util::format(tr("%s. Select to take it off. Item 0x%08X.").c_str(), name.c_str(), (unsigned)item),
                    [item, label] { toggleStoryPiece(item, label, false); })
            .value([name] { return name; });
        break;
      }
      case 1: {
        const std::string label = pieceTitle(item);
        m.addAction(label,
                    util::format(tr("Put on by Lumicade, not in the wardrobe (the game wouldn't add it). Select to "
                                    "take it off. Item 0x%08X.")
                                     .c_str(),
                                 (unsigned)item),
                    [item, cat, label] { takeOffStoryPiece(item, cat, label); })
            .value([] { return tr("Put On"); });
        break;
      }
      case 2: {
        const std::string label = pieceLogName(item, cat);
        m.addAction(label,
                    util::format(tr("On them now (their own, a look's, or put on by the game). Select to take it off. "
                                    "Item 0x%08X.")
                                     .c_str(),
                                 (unsigned)item),
                    [item, cat, label] { takeOffStoryPiece(item, cat, label); })
            .value([] { return tr("Own"); });
        break;
      }
      default: {
        m.addInfo(pieceLogName(item, cat),
                  util::format(tr("%s. On them, but the game builds it into the body, so it can't be taken off. Item "
                                  "0x%08X.")
                                   .c_str(),
                               metaped::categoryName(cat).c_str(), (unsigned)item),
                  [] { return tr("Not removable"); });
        break;
      }
    }
  }
  // With no parts counted, the row is left out rather than shown as 0.
  if (layers >= 1) {
    const std::string parts = util::format(tr("%d parts").c_str(), layers);
    m.addInfo("Body",
              "The person itself: head, eyes, teeth, skin and body layers. They aren't pieces, so they are never "
              "listed or taken off.",
              [parts] { return parts; });
  }
}

// The counterpart of addCategoryLinks for any ped. It works from ready counts for the body's
// gender and variant, and ownership plays no part.
void addPedCategoryLinks(ui::Menu& m, int32_t group, const Body& body) {
  const std::array<int32_t, 43>& counts = categoryCounts(body.men, body.variant);
  const int32_t target = ui::findPage("wardrobe_live_category");
  for (int32_t i = 0; i < kCategories; ++i) {
    if (groupOf(i) != group || counts[i] <= 0) continue;
    bool earlier = false;
    // Only categories with pieces count as earlier. If category 3 has none and category 7 shares
    // its key and has 5, the link is made at 7.
    for (int32_t j = 0; j < i && !earlier; ++j) earlier = groupOf(j) == group && counts[j] > 0 && sameKey(i, j);
    if (earlier) continue;
    int32_t count = counts[i];
    // Adds up later categories with the same key, which get no link of their own. With 12 pieces
    // here and 5 there, the row shows 17.
    for (int32_t j = i + 1; j < kCategories; ++j)
      if (groupOf(j) == group && sameKey(i, j)) count += counts[j];
    m.addLink(categoryName(i, body.men), target,
              util::format(tr("%d items. Select one to put it on.").c_str(), count),
              [i, target] {
                // This is the any-ped pages' own current category, apart from g_currentCategory,
                // so browsing one set of pages doesn't move the other.
                liveCategory() = i;
                if (target >= 0) ui::page(target).filter.clear();
              })
        .rowKey(body.men ? category(i).men : category(i).women)
        .value([count] { return util::format("%d", count); });
  }
}

// The body is asked for on each build, so the links follow a change of target once the page is
// built again.
void buildLiveClothingPage(ui::Menu& m) {
  addPedCategoryLinks(m, 0, targetBody());
  const int32_t extra = ui::findPage("wardrobe_extra");
  if (extra >= 0)
    m.addLink("Extra Pieces", extra,
              "Pieces outside the game's clothing catalog: NPC and shop-display items, police, SWAT and military "
              "gear, uniforms, costumes, and story outfit pieces.",
              [] { pagesMode() = false; })
        .since("0.11.0");
}

void buildLiveBodyPage(ui::Menu& m) { addPedCategoryLinks(m, 1, targetBody()); }

std::string characterWearingCountValue() {
  const double now = util::now();
  // Listing what is worn reads the game, and the value is asked for on each draw, so the count is
  // kept. Counted at 10.0 s, it still serves at 10.5 s and is counted again at 10.6 s.
  if (g_wearingCount.at < 0 || now - g_wearingCount.at > 0.5) {
    g_wearingCount.value = (long long)storyWearing(storyCharacterPedOrPlayer(), nullptr).size();
    g_wearingCount.at = now;
  }
  return util::format("%zu", (size_t)g_wearingCount.value);
}

std::string characterLooksValue() {
  const double now = util::now();
  if (g_looksCount.at < 0 || now - g_looksCount.at > 1.0) {
    const game::Entity ped = characterPed();
    // -1 stands for no living character and is drawn as a dash, so it can't be mistaken for a
    // model with 0 looks.
    g_looksCount.value = isAlive(ped) ? looks::countOwn(ped) : -1;
    g_looksCount.at = now;
  }
  return g_looksCount.value < 0 ? std::string("-") : util::format("%d", (int)g_looksCount.value);
}

std::string itemsOwnedValue() {
  // A dash means the wardrobe hasn't been read; 0 would claim that it is empty.
  if (!cachedWardrobeRead()) return "-";
  size_t n = 0;
  // The comparison adds 1 for a piece and 0 for a body item.
  for (const WardrobeEntry& e : cachedWardrobe().entries) n += !isBodyItem(e.item);
  return util::format("%zu", n);
}

// Forgets the indices but doesn't remove pages from the menu. The next registerPages() finds no
// root and creates the pages again. Both counts go back to never read.
void resetPages() {
  g_root = g_clothing = g_body = g_category = g_wearing = g_outfits = g_layers = g_shape = g_restore = -1;
  g_currentCategory = 0;
  liveCategory() = 0;
  g_itemsOnly = g_bothGenders = false;
  g_characterOptions.clear();
  g_wearingCount = g_looksCount = Count{};
}

}  // namespace wardrobe
