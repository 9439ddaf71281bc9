// Row references: made from the shown page or the selected row, and
// resolved to a page and row index.
#include "ui/menu.h"
#include "ui/nav.h"

namespace ui {

namespace {
bool inStore(int32_t p) { return p >= 0 && p < pageCount(); }
}  // namespace

bool RowRef::fromCurrentPage(RowRef& out) {
  const auto& stack = navStack();
  if (stack.empty()) return false;
  const NavEntry& e = stack.back();
  if (!e.path || e.path->empty()) return false;
  const std::vector<std::string>& path = *e.path;
  int32_t p = 0;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const int32_t link = findLinkRow(p, path[i]);
    if (link < 0) return false;
    p = page(p).rows[(size_t)link].targetPage;
    if (!inStore(p)) return false;
  }
  out.path.assign(path.begin(), path.end() - 1);
  out.pageKey = inStore(p) ? ui::pageKey(p) : std::string();
  out.rowKey = path.back();
  out.byPath = true;
  return true;
}

bool RowRef::fromSelectedRow(RowRef& out) {
  const auto& stack = navStack();
  if (stack.empty()) return false;
  const NavEntry& e = stack.back();
  const Menu& m = page(e.page);
  if (e.selected < 0 || e.selected >= (int32_t)m.rows.size()) return false;
  const Row& row = m.rows[(size_t)e.selected];
  if (row.ref) {
    out = *row.ref;
    return true;
  }
  if (m.generated || row.key.empty()) return false;
  out.pageKey = ui::pageKey(e.page);
  out.rowKey = row.key;
  out.byPath = (bool)e.path;
  out.path = e.path ? *e.path : std::vector<std::string>();
  out.item = pageItem(e.page);
  return true;
}

int32_t RowRef::resolve(const RowRef& ref, int32_t* rowOut, bool* plainOut, bool* throughOut) {
  if (rowOut) *rowOut = -1;
  if (plainOut) *plainOut = false;
  if (throughOut) *throughOut = false;
  if (ref.rowKey.empty()) return -1;
  int32_t p = 0;
  bool through = false;
  if (ref.byPath) {
    if (pageCount() == 0) return -1;
    for (const std::string& label : ref.path) {
      if (!through) buildPageOnce(p);
      const int32_t link = findLinkRow(p, label);
      if (link < 0) return -1;
      const Row& l = page(p).rows[(size_t)link];
      if (l.action) through = true;
      p = l.targetPage;
      if (!inStore(p)) return -1;
    }
    if (!through) buildPageOnce(p);
  } else {
    p = findPage(ref.pageKey);
    if (p < 0) return -1;
    through = true;
  }
  bool itemShown = true;
  if (!ref.item.empty() && page(p).showItem) {
    // A row of one item: gone with the item; its rows are found only while
    // that item is the one shown, and it is chosen on the way there.
    if (!page(p).showItem(ref.item, false)) return -1;
    itemShown = keyEquals(pageItem(p), ref.item);
    through = true;
  }
  const int32_t row = itemShown ? findRow(p, ref.rowKey) : -1;
  if (rowOut) *rowOut = row;
  if (plainOut) *plainOut = row >= 0 && !through;
  if (throughOut) *throughOut = through;
  return p;
}

}  // namespace ui
