// Following a row reference: the menu opened at the row it names.
#include "core/log.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"

namespace ui {

// A failed step returns false at once and leaves the menu on the page reached so far, with the
// last link found selected.
bool RowRef::goTo(const RowRef& ref, bool activate) {
  if (!isOpen()) open();
  stopTyping();
  navStack().clear();
  openPage(0);
  // The showRow lambda and currentPage need an entry on the stack.
  if (navStack().empty()) return false;
  auto showRow = [](int32_t r) {
    NavEntry& e = navStack().back();
    e.selected = r;
    keepSelectionVisible(e, (int32_t)page(e.page).rows.size());
  };
  if (ref.byPath) {
    for (const std::string& label : ref.path) {
      const int32_t p = currentPage();
      const int32_t link = findLinkRow(p, label);
      if (link < 0) return false;
      showRow(link);
      Row& row = page(p).rows[(size_t)link];
      // Availability 2 refuses the link outright; 1 lets it through while experimental options are
      // on.
      if (row.availability == 2) return false;
      if (row.availability == 1 && !experimentalOptions) {
        util::notify("Experimental options are off (Settings > Experimental Options)");
        return false;
      }
      // Read before the activation, which may change the rows; landing on a page other than this
      // one ends the walk.
      const int32_t target = row.targetPage;
      Row::activate(row);
      if (currentPage() != target) return false;
    }
  } else {
    const int32_t p = findPage(ref.pageKey);
    if (p < 0) return false;
    if (!ref.item.empty() && page(p).showItem && !page(p).showItem(ref.item, true)) return false;
    // Page 0 is already open at the bottom of the stack.
    if (p != 0) openPage(p);
  }
  const int32_t p = currentPage();
  if (!ref.item.empty() && page(p).showItem && !keyEquals(pageItem(p), ref.item)) {
    // The links chose another item of the same label: the one named, shown.
    if (!page(p).showItem(ref.item, true)) return false;
    buildPage(p);
  }
  const int32_t r = findRow(p, ref.rowKey);
  if (r < 0) return false;
  showRow(r);
  setSnap();
  if (activate) Row::activate(page(p).rows[(size_t)r]);
  return true;
}

}  // namespace ui
