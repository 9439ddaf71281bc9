// The word search over the catalogue, the extra pieces and the groups, and
// the filter rows of the wardrobe's list pages.
#include "wardrobe/search.h"

#include <set>

#include "core/format.h"
#include "core/i18n.h"
#include "core/text.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"

namespace wardrobe {
namespace {
// The catalogue's translated names, lower-cased, for the language they were made in.
struct NameTable {
  bool built = false;
  std::string language;
  // Entry i is the name of catalogueRow(i); searchPieces walks both by the same index, so the
  // order must stay the same.
  std::vector<std::string> lower;
} g_names;

// Searches fold case over the whole text: names are shown translated.
std::string folded(std::string s) { return util::foldCase(std::move(s)); }

const std::vector<std::string>& catalogueNames() {
  const std::string language = i18n::language();
  if (!g_names.built || g_names.language != language) {
    g_names.built = true;
    g_names.language = language;
    g_names.lower.clear();
    g_names.lower.reserve(catalogueSize());
    for (size_t i = 0; i < catalogueSize(); ++i) g_names.lower.push_back(folded(catalogPieceName(catalogueRow(i))));
  }
  return g_names.lower;
}
}  // namespace

// Matches parts of words, so "boot" finds "boots"; both sides must be folded beforehand.
bool allWordsIn(const std::vector<std::string>& words, const std::string& text) {
  for (const std::string& w : words)
    if (text.find(w) == std::string::npos) return false;
  return true;
}

std::vector<std::string> searchWords(const std::string& query) {
  size_t a = 0, b = query.size();
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (a < b && blank(query[a])) ++a;
  while (b > a && blank(query[b - 1])) --b;
  const std::string q = folded(query.substr(a, b - a));
  std::vector<std::string> out;
  std::string word;
  // The added space ends the last word: "red  hat" gives red at the first space, nothing at the
  // second and hat at the added one.
  for (char c : q + ' ') {
    if (c != ' ') {
      word += c;
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

// Three passes share the limit and the seen set: catalogue names, extra-piece names, then the
// members of groups whose name holds the words. An item found twice keeps the name of its first
// hit; a query of blanks finds nothing.
std::vector<NamedHash> searchPieces(const std::string& query, size_t limit) {
  std::vector<NamedHash> out;
  const std::vector<std::string> words = searchWords(query);
  if (words.empty() || limit == 0) return out;
  std::set<uint32_t> seen;
  const std::vector<std::string>& names = catalogueNames();
  for (size_t i = 0; i < names.size() && out.size() < limit; ++i) {
    const CatalogRow& row = catalogueRow(i);
    // The words are tested before the insert, so a row that doesn't match leaves its item free for
    // a later row or pass.
    if (!allWordsIn(words, names[i]) || !seen.insert(row.item).second) continue;
    out.push_back({row.item, catalogPieceName(row)});
  }
  for (size_t i = 0; i < extraRowCount() && out.size() < limit; ++i) {
    const ExtraRow& row = extraRow(i);
    if (row.kind == 3 || seen.count(row.item) || !allWordsIn(words, extraPieceNames(i, true))) continue;
    seen.insert(row.item);
    out.push_back({row.item, extraPieceNames(i, false)});
  }
  // Folded once up front, or the loop below would fold a group's name again for its rows.
  std::string groups[kGroupCount];
  for (size_t g = 0; g < kGroupCount; ++g) groups[g] = folded(groupName(g));
  for (size_t i = 0; i < groupRowCount() && out.size() < limit; ++i) {
    const GroupRow& r = groupRow(i);
    if (r.group >= kGroupCount || !allWordsIn(words, groups[r.group]) || seen.count(r.item)) continue;
    if (r.extra) {
      const ExtraRow* row = findExtraPiece(r.item, r.pack);
      if (!row || row->kind == 3) continue;
      seen.insert(r.item);
      out.push_back({r.item, extraPieceName(*row)});
    } else if (const CatalogRow* row = catalogueEntry(r.item)) {
      seen.insert(r.item);
      out.push_back({r.item, catalogPieceName(*row)});
    }
  }
  return out;
}

void addSearchRows(ui::Menu& page, size_t count) {
  // A set filter keeps the rows on a short page, or Clear Search would be gone once the list had
  // narrowed.
  if (count < 25 && page.filter.empty()) return;
  // The callback looks the page up at the press, since this one is still being built. The row key
  // is made without tr, so it doesn't depend on the language.
  page.addAction(util::format(i18n::tr("Search in %s").c_str(), i18n::tr(page.title).c_str()), "Filter by name.",
                 [] { askSearchText(ui::currentPage()); })
      .rowKey(util::formatEnglish("Search in %s", page.title.c_str()));
  if (!page.filter.empty()) page.addAction("Clear Search", "Show the whole page.", ui::clearFilterRowAction);
}

void askSearchText(int32_t page) {
  if (page < 0 || page >= ui::pageCount()) return;
  // The callback holds the index by value, because the text arrives after this call has returned.
  ui::beginTextEntry(i18n::tr("Search (part of a name or colour):"), ui::page(page).filter,
                     [page](const std::string& text) { ui::setFilterRowAction(page, text); });
}

void resetSearch() {
  g_names = NameTable{};
  resetPieceIndexes();
}

}  // namespace wardrobe
