// The per-frame navigation step: the seven navigation actions turned into
// moves, page changes and row work.
#include <algorithm>

#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/nav.h"

namespace ui {

namespace {
// The fixed keys 191, 111 and 107 are checked against this, so a key the user bound to a hotkey
// loses its built-in meaning here.
bool isAnyHotkeyKey(int vk) {
  for (int i = 0; i < kHotkeyCount; ++i)
    if (hotkeyKey(i) == vk) return true;
  return false;
}
bool shiftHeld() { return (modifiersNow() & 4) != 0; }
}  // namespace

// Early returns set the priority: shortcuts, then shifted row moves, right actions and select.
// Back is read last, and an empty page still reaches it because only the row work is skipped.
void navigate() {
  auto& stack = navStack();
  if (stack.empty()) return;
  if (!isPickingRow() && !isCapturingKey()) {
    if ((keyPressed(191) && !isAnyHotkeyKey(191)) || (keyPressed(111) && !isAnyHotkeyKey(111))) {
      if (services().openSearch) services().openSearch(true);
      return;
    }
    if (hotkeyPressed(14) || (keyPressed(107) && !isAnyHotkeyKey(107))) {
      if (shiftHeld()) {
        if (services().toggleFavoritePage) services().toggleFavoritePage();
      } else if (services().toggleFavoriteRow) {
        services().toggleFavoriteRow();
      }
      return;
    }
  }
  const NavAction& up = navAction(kNavUp);
  const NavAction& down = navAction(kNavDown);
  const NavAction& left = navAction(kNavLeft);
  const NavAction& right = navAction(kNavRight);
  const NavAction& select = navAction(kNavSelect);
  const int32_t p = stack.back().page;
  const int32_t n = (int32_t)page(p).rows.size();
  if (n > 0) {
    NavEntry& e = stack.back();
    // Returns even when the target is out of range or the mover refuses, so a shifted up or down
    // doesn't also move the selection.
    if (shiftHeld() && page(p).rowMover && (up.fire || down.fire)) {
      const int32_t t = e.selected + (up.fire ? -1 : 1);
      // Called through a copy, since the mover may rebuild the page that holds it. The stack entry
      // and row count are read again afterwards for the same reason.
      auto mover = page(p).rowMover;
      if (t >= 0 && t < n && mover(e.selected, t)) {
        NavEntry& now = stack.back();
        now.selected = t;
        keepSelectionVisible(now, (int32_t)page(p).rows.size());
      }
      return;
    }
    if (up.fire) {
      if (e.selected > 0) {
        --e.selected;
      } else if (up.pressed) {
        // Wrapping needs pressed as well as fire: with 5 rows, a press on row 0 goes to row 4,
        // while fire alone stops at the end.
        e.selected = n - 1;
        setSnap();
      }
    } else if (down.fire) {
      if (e.selected < n - 1) {
        ++e.selected;
      } else if (down.pressed) {
        e.selected = 0;
        setSnap();
      }
    }
    keepSelectionVisible(e, n);
    const int32_t sel = e.selected;
    Row& r = page(p).rows[(size_t)sel];
    if (right.pressed && !select.pressed) {
      // In pick mode right picks a link itself, while select below still activates it, so pages
      // behind links stay reachable.
      if (isPickingRow() && r.type == RowType::Link) {
        pickAt(p, sel);
        return;
      }
      if (r.rightAction) {
        if (Row::checkAvailable(r)) {
          // Copied first, because the action may rebuild the page and destroy the row that owns
          // it.
          auto action = r.rightAction;
          action();
        }
        return;
      }
    }
    if (r.type == RowType::Toggle || r.type == RowType::Int || r.type == RowType::Float ||
        r.type == RowType::List) {
      if (left.fire)
        Row::adjust(r, -1);
      else if (right.fire)
        Row::adjust(r, +1);
    } else if (n > rowsVisible) {
      // Pages by one row less than is shown: with 10 visible of 20, right takes row 3 to 12 and
      // left takes it to 0.
      if (left.fire) {
        e.selected = std::max(0, e.selected - (rowsVisible - 1));
        setSnap();
        keepSelectionVisible(e, n);
      } else if (right.fire && !r.rightAction) {
        e.selected = std::min(n - 1, e.selected + (rowsVisible - 1));
        setSnap();
        keepSelectionVisible(e, n);
      }
    }
    if (select.pressed) {
      // The row may be gone after an adjust that rebuilt the page.
      if (stack.empty() || stack.back().page != p) return;
      const int32_t s = stack.back().selected;
      if (s < 0 || s >= (int32_t)page(p).rows.size()) return;
      Row& row = page(p).rows[(size_t)s];
      if (isPickingRow() && row.type != RowType::Link)
        pickAt(p, s);
      else
        Row::activate(row);
      return;
    }
  }
  if (navAction(kNavBack).pressed) back();
}

}  // namespace ui
