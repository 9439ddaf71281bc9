// The Extra Pieces pages: groups of the pieces outside the catalogue for the
// body the pages dress, and the pieces of one group with their actions.
#include "wardrobe/extrapages.h"

#include "core/format.h"
#include "core/i18n.h"
#include "core/text.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pages.h"
#include "wardrobe/requests.h"
#include "wardrobe/search.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;

// The group page takes no argument, so the link that opens it leaves the group here. It has to be
// set before that page is built.
int32_t g_group = 0;
bool g_both = false;
int32_t g_main = -1, g_groupPage = -1;

// The body that the pages list pieces for. A variant of -1 is the value for none known.
struct PagesBody {
  bool men = true;
  int32_t variant = -1;
  bool both = false;
};
// "Every body" is the Both Genders option of the pages that opened these: the
// story Wardrobe's own, or the one of Clothing for any ped.
PagesBody pagesBody() {
  // While the pages act on the story character, the body comes from that character; otherwise from
  // the Clothing target. Both page builders go through here, so a group's count and its list are
  // made for the same body.
  if (pagesMode()) return {isJason() != 0, cachedBodyVariant(), bothGenders()};
  const Body b = targetBody();
  return {b.men, b.variant, showEveryPiece()};
}
const PieceIndex& groupsFor(const PagesBody& b) { return pieceIndex(pagesMode(), b.men, b.both, b.variant); }

// The negative groups have fixed titles; from 0 up the number is a category, whose name can differ
// between men and women.
std::string groupTitle(int32_t group, bool men) {
  if (group == -3) return tr("Phone Cases");
  if (group == -2) return tr("Story Outfit Pieces");
  if (group == -1) return tr("Unsorted Kit Pieces");
  return categoryName(group, men);
}
// Filters fold case over the whole text: labels are shown translated.
std::string folded(std::string s) { return util::foldCase(std::move(s)); }
// Group and filter are set when the link is selected, not when the page is built, since all links
// share one target page. Clearing the filter keeps a search typed in one group from hiding the
// pieces of the next.
void addGroupLink(ui::Menu& page, const std::string& label, int32_t group, size_t count) {
  const int32_t target = extraGroupPage();
  page.addLink(label, target, util::format(tr("%d items. Select one to put it on.").c_str(), (int)count),
               [group, target] {
                 g_group = group;
                 ui::page(target).filter.clear();
               })
      .value([count] { return util::format("%d", (int)count); });
}
// The cached index is used only while it is in range and the page there still has this id.
// Otherwise the page is searched by id and added if there is none, so a lost index doesn't create
// a second page. The builder is set again in that case.
int32_t pageOf(int32_t& cached, const char* id, void (*builder)(ui::Menu&)) {
  if (cached < 0 || cached >= ui::pageCount() || ui::pageKey(cached) != id) {
    cached = ui::findPage(id);
    if (cached < 0) cached = ui::addPage("Extra Pieces", id);
    ui::page(cached).builder = builder;
  }
  return cached;
}
}  // namespace

// A reference, so callers can choose the group as the links do, by writing to it.
int32_t& extraGroup() { return g_group; }
int32_t extraPiecesPage() { return pageOf(g_main, "wardrobe_extra", buildExtraPiecesPage); }
int32_t extraGroupPage() { return pageOf(g_groupPage, "wardrobe_extra_group", buildExtraGroupPage); }

void buildExtraPiecesPage(ui::Menu& page) {
  const PagesBody body = pagesBody();
  const PieceIndex& index = groupsFor(body);
  page.addInfo("Note",
               "These have no names in the game, so they're numbered or named after their files. Some may not fit or "
               "show on this body (a notification says so).",
               nullptr);
  // Kit sources are numbered downwards from -100 to stay apart from the sections: source 3 becomes
  // -103, and the group page turns it back with 103 - 100 = 3. Empty groups get no link.
  for (size_t s = 0; s < kGroupCount; ++s)
    if (!index.groups[s].empty()) addGroupLink(page, tr(groupName(s)), -100 - (int32_t)s, index.groups[s].size());
  page.addInfo("NPC kit pieces",
               "Every piece the game puts on NPCs that the catalog doesn't have (vests, helmets, uniforms, animal "
               "costumes...). Pieces made for a big or old body may not fit.",
               nullptr);
  for (const auto& [group, rows] : index.sections)
    if (!rows.empty()) addGroupLink(page, groupTitle(group, body.men), group, rows.size());
}

// Rebuilds the list for the current group and filter. Groups from -100 down are handed to
// fillGroupPage; the others come from the sections of the piece index.
void buildExtraGroupPage(ui::Menu& page) {
  const PagesBody body = pagesBody();
  g_both = body.both;
  if (g_group <= -100) {
    fillGroupPage(page, -g_group - 100, body.men, body.both);
    return;
  }
  page.title = groupTitle(g_group, body.men);
  const PieceIndex& index = groupsFor(body);
  const auto it = index.sections.find(g_group);
  // The index has no entry for a section without pieces on this body, for example phone cases
  // outside the story pages. The page then keeps just its title.
  if (it == index.sections.end()) return;
  // The search rows get the full count of the section, before the filter narrows it.
  addSearchRows(page, it->second.size());
  const std::string filter = folded(page.filter);
  // Translated once, ahead of the loop. The translations serve as format strings, so they must
  // keep the same placeholders in the same order.
  const std::string caseHelp = tr("Puts this case on the character's phone (added to their inventory first). Item 0x%08X.");
  const std::string pieceHelp = tr("Select to put it on. Item 0x%08X, pack 0x%08X.");
  for (uint32_t row : it->second) {
    // The filter was folded above, so a search ignores case. An empty filter shows every row.
    if (!filter.empty() && extraPieceNames(row, true).find(filter) == std::string::npos) continue;
    const ExtraRow& r = extraRow(row);
    const std::string label = extraPieceLabel(row, g_both);
    // Copied out because the action runs later, after this loop is done. A pack of 0 is shown as
    // the default pack in the help, but handed on as 0.
    const uint32_t item = r.item, pack = r.pack;
    if (r.kind == 3)
      page.addAction(label, util::format(caseHelp.c_str(), (unsigned)item), [item, label] { changePhoneCase(item, label); });
    else
      page.addAction(label, util::format(pieceHelp.c_str(), (unsigned)item, (unsigned)(pack ? pack : kDefaultPack)),
                     [item, pack, label] { putOnExtraPiece(item, pack, label); });
  }
}

// With both page indexes at -1, the next use looks the pages up by id again instead of relying on
// an old position.
void resetExtraPages() {
  g_group = 0;
  g_both = false;
  g_main = g_groupPage = -1;
}

}  // namespace wardrobe
