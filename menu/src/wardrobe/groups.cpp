// The group table (a synthetic set in the table's layout: the rows the pages
// name, the rest drawn from the synthetic catalogue and extra pieces), the
// piece index per body and the page of one group.
#include <map>

#include "core/format.h"
#include "core/i18n.h"
#include "core/text.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"
#include "wardrobe/requests.h"
#include "wardrobe/search.h"
#include "wardrobe/storywardrobe.h"

namespace wardrobe {
namespace {
constexpr size_t kGroupRows = 900;
const char* const kGroupNames[kGroupCount] = {"Novelty Masks", "Tactical & Military Gear", "Police & Security Gear",
                                              "Costumes", "Uniforms & Workwear"};

// Fills the table by a fixed rule, so that each run gives the same rows, then overwrites a few by
// position. Those positions must stay below kGroupRows.
std::vector<GroupRow> buildGroups() {
  std::vector<GroupRow> rows;
  rows.reserve(kGroupRows);
  for (size_t i = 0; i < kGroupRows; ++i) {
    // Groups change every three rows and repeat after fifteen: rows 0 to 2 are group 0, rows 3 to
    // 5 group 1, row 15 group 0 again.
    const uint8_t group = (uint8_t)((i / 3) % kGroupCount);
    // Every fourth row is a catalogue piece, so row 8 takes catalogue row 2. The others step
    // through the extra pieces by 37 and wrap at the end: row 1 takes extra row 37. The last field
    // tells the two kinds apart.
    if (i % 4 == 0) {
      rows.push_back({catalogueRow((i / 4) % catalogueSize()).item, 0, group, 0});
    } else {
      const ExtraRow& r = extraRow((i * 37) % extraRowCount());
      rows.push_back({r.item, r.pack, group, 1});
    }
  }
  // The rows the pages name.
  rows[0] = {0x608A5F98, 0, 1, 0};            // U.S.A.M. Combat School T-Shirt
  rows[83] = {0xC781EA51, 0, 0, 0};           // Bigness Mask
  rows[128] = {0xDFA78B30, kDefaultPack, 1, 1};  // Hat 17
  rows[205] = {0x1F1302BA, kDefaultPack, 3, 1};  // Animal Costume 1
  return rows;
}
// Built on the first call and kept for the whole run, so references to its rows stay valid.
const std::vector<GroupRow>& groups() {
  static const std::vector<GroupRow> table = buildGroups();
  return table;
}

// The two body items can be found in the catalogue but aren't pieces to put on from a group, so
// the index leaves them out.
bool isBodyItem(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }
// A std::map, because pieceIndex hands out references to its values and adding another index
// doesn't move them.
std::map<uint32_t, PieceIndex> g_indexes;
int32_t g_builds = 0;

// Filters fold case over the whole text: labels are shown translated.
std::string folded(std::string s) { return util::foldCase(std::move(s)); }
}  // namespace

size_t groupRowCount() { return groups().size(); }
const GroupRow& groupRow(size_t index) { return groups()[index]; }
const char* groupName(size_t group) { return group < kGroupCount ? kGroupNames[group] : ""; }

// Builds the index for one combination of arguments on first use and returns the stored one
// afterwards. Sections hold extra row numbers, groups hold group row numbers; reading one as the
// other would show the wrong pieces.
const PieceIndex& pieceIndex(bool storyMode, bool men, bool everyBody, int32_t variant) {
  // The three flags take bits 0 to 2 and the variant, raised by one so that -1 becomes 0, the bits
  // above. Story mode, men, not every body, variant 2 gives 1 + 2 + 24 = 27.
  const uint32_t key = (storyMode ? 1u : 0u) | (men ? 2u : 0u) | (everyBody ? 4u : 0u) | (uint32_t)(variant + 1) * 8u;
  auto it = g_indexes.find(key);
  if (it != g_indexes.end()) return it->second;
  ++g_builds;
  PieceIndex& index = g_indexes[key];
  const uint8_t wanted = men ? 1 : 2;
  for (size_t i = 0; i < extraRowCount(); ++i) {
    const ExtraRow& r = extraRow(i);
    if (r.kind == 3 && !storyMode) continue;
    if (!everyBody && r.gender != wanted) continue;
    // Phone cases and story pieces get sections of their own; other kinds go by category, where -1
    // is the section of unsorted pieces.
    const int32_t section = r.kind == 3 ? -3 : r.kind == 1 ? -2 : r.category;
    index.sections[section].push_back((uint32_t)i);
  }
  for (size_t i = 0; i < groupRowCount(); ++i) {
    const GroupRow& g = groupRow(i);
    if (g.group >= kGroupCount) continue;
    if (g.extra) {
      // A row whose piece isn't in the extra table is dropped. Phone cases are dropped as well, in
      // story mode too, since they have their own section.
      const ExtraRow* r = findExtraPiece(g.item, g.pack);
      if (!r || r->kind == 3 || (!everyBody && r->gender != wanted)) continue;
    } else {
      const CatalogRow* r = catalogueEntry(g.item);
      // Catalogue pieces are also checked against the body variant, while extra pieces are matched
      // by gender alone.
      if (!r || isBodyItem(g.item) || (!everyBody && !fitsBody(*r, men, variant))) continue;
    }
    index.groups[g.group].push_back((uint32_t)i);
  }
  return index;
}

// Goes up only when an index is really built, so an unchanged number after a call means the stored
// index was used.
int32_t pieceIndexBuilds() { return g_builds; }

// Lists one group for the body in use, with the filter applied. A group outside the table leaves
// the page untouched, title included.
void fillGroupPage(ui::Menu& page, int32_t group, bool men, bool everyBody) {
  if (group < 0 || (size_t)group >= kGroupCount) return;
  page.title = i18n::tr(kGroupNames[group]);
  const bool story = pagesMode();
  // The same choice of variant as in pagesBody, so the list comes from the same stored index as
  // the count on the link.
  const int32_t variant = story ? cachedBodyVariant() : targetBody().variant;
  const std::vector<uint32_t>& list = pieceIndex(story, men, everyBody, variant).groups[(size_t)group];
  addSearchRows(page, list.size());
  const std::string filter = folded(page.filter);
  const std::string extraHelp = i18n::tr("Select to put it on. Item 0x%08X, pack 0x%08X.");
  const std::string pieceHelp = i18n::tr("Select to put it on. Item 0x%08X.%s");
  const std::string menNote = i18n::tr(" Men's."), womenNote = i18n::tr(" Women's.");
  for (uint32_t n : list) {
    const GroupRow& g = groupRow(n);
    if (g.extra) {
      const ExtraRow* r = findExtraPiece(g.item, g.pack);
      if (!r) continue;
      const size_t index = extraRowIndex(*r);
      if (!filter.empty() && extraPieceNames(index, true).find(filter) == std::string::npos) continue;
      const std::string label = extraPieceLabel(index, everyBody);
      // Copies for the action, which runs after the loop has moved on.
      const uint32_t item = r->item, pack = r->pack;
      page.addAction(label, util::format(extraHelp.c_str(), (unsigned)g.item, (unsigned)(g.pack ? g.pack : kDefaultPack)),
                     [item, pack, label] { putOnExtraPiece(item, pack, label); });
      continue;
    }
    const CatalogRow* r = catalogueEntry(g.item);
    if (!r) continue;
    const std::string label = catalogPieceName(*r) + genderNote(*r, everyBody);
    // Here the filter searches the label as shown, gender note included, whereas extra pieces are
    // searched by the names extraPieceNames gives.
    if (!filter.empty() && folded(label).find(filter) == std::string::npos) continue;
    const char* note = r->gender == 1 ? menNote.c_str() : r->gender == 2 ? womenNote.c_str() : "";
    const std::string help = categoryName(r->category, men) + ". " +
                             util::format(pieceHelp.c_str(), (unsigned)r->item, note) + unlockNote(*r);
    const uint32_t item = r->item;
    // The mode is captured with the row, so a selected piece goes where the page was built for,
    // even if the mode has changed since.
    page.addAction(label, help, [item, label, story] {
      if (story) toggleStoryPiece(item, label, true);
      else putOnTarget(item, label);
    });
  }
}

// Ends the life of every index handed out, so no reference from pieceIndex may be used past this
// call.
void resetPieceIndexes() {
  g_indexes.clear();
  g_builds = 0;
}

}  // namespace wardrobe
