// The rule shared by key bindings and favorites for the saved items they are
// made on: a rename carries them, a delete leaves them gone.
#include "services/itemkeys.h"

#include <map>

#include "services/favorites.h"
#include "services/keybinds.h"
#include "ui/menu.h"

namespace itemkeys {

namespace {
std::map<std::string, Items> g_items;

const Items* find(const std::string& id) {
  const auto it = g_items.find(id);
  return it == g_items.end() ? nullptr : &it->second;
}

bool listed(const Items& items, const std::string& page) {
  for (const std::string& p : items.listPages)
    if (ui::keyEquals(p, page)) return true;
  return false;
}

bool onItemPage(const Items& items, const std::string& page) {
  return !items.itemPage.empty() && ui::keyEquals(items.itemPage, page);
}

// A stored key and what it names after the change.
struct After {
  const Items& items;
  const Moves& moves;
  std::string from;  // the moved item's key as it was
  std::string to;    // its key after; empty: gone
  // False when the stored key names none of the moved items. oldForms: the
  // forms an item field or a thing key had before (keyOf).
  bool operator()(const std::string& stored, bool oldForms) {
    if (stored.empty()) return false;
    const std::string key = oldForms && items.keyOf ? items.keyOf(stored) : stored;
    if (key.empty()) return false;
    for (const auto& [f, t] : moves)
      if (!f.empty() && ui::keyEquals(f, key)) {
        from = f;
        to = t;
        return true;
      }
    return false;
  }
};

bool moveBindings(const Items& items, const Moves& moves) {
  bool changed = false;
  const std::string prefix = items.kind + ":";
  for (keybinds::Binding& b : keybinds::list()) {
    if (b.gone) continue;
    After after{items, moves, {}, {}};
    bool gone = false;
    if (onItemPage(items, b.page)) {
      // A line from before items were kept names it by its page's title.
      const std::string stored = b.item.empty() ? b.title : b.item;
      if (after(stored, true)) {
        changed = true;
        if (after.to.empty())
          gone = true;
        else
          b.item = after.to;
      }
    }
    if (listed(items, b.page) && after(b.row, false)) {
      changed = true;
      if (after.to.empty())
        gone = true;
      else
        b.row = after.to;
    }
    if (!items.kind.empty() && b.thing.rfind(prefix, 0) == 0 && after(b.thing.substr(prefix.size()), true)) {
      changed = true;
      if (after.to.empty())
        gone = true;
      else
        b.thing = prefix + after.to;
    }
    if (gone) b.gone = true;
  }
  return changed;
}

bool moveFavorites(const Items& items, const Moves& moves) {
  bool changed = false;
  for (favorites::Entry& e : favorites::entries()) {
    if (e.gone) continue;
    After after{items, moves, {}, {}};
    ui::RowRef& ref = e.ref;
    bool gone = false;
    if (onItemPage(items, ref.pageKey)) {
      // The link a by-path favorite took last opened the item.
      if (ref.byPath && !ref.path.empty() && after(ref.path.back(), false)) {
        changed = true;
        if (after.to.empty()) {
          gone = true;
        } else {
          ref.path.back() = favorites::cleanField(after.to);
          if (ref.item.empty()) ref.item = ref.path.back();
        }
      }
      if (!gone && !ref.item.empty() && after(ref.item, true)) {
        changed = true;
        if (after.to.empty())
          gone = true;
        else
          ref.item = favorites::cleanField(after.to);
      }
    }
    if (listed(items, ref.pageKey) && after(ref.rowKey, false)) {
      changed = true;
      if (after.to.empty()) {
        gone = true;
      } else {
        if (ui::keyEquals(e.englishLabel, ref.rowKey)) e.englishLabel = after.to;
        ref.rowKey = favorites::cleanField(after.to);
      }
    }
    if (gone) e.gone = true;
  }
  if (!items.kind.empty())
    for (favorites::ThingEntry& t : favorites::things()) {
      if (t.gone || t.kind != items.kind) continue;
      After after{items, moves, {}, {}};
      if (!after(t.key, true)) continue;
      changed = true;
      if (after.to.empty()) {
        t.gone = true;
        continue;
      }
      if (ui::keyEquals(t.label, after.from)) t.label = after.to;
      t.key = after.to;
    }
  return changed;
}
}  // namespace

void registerItems(const std::string& id, Items items) { g_items[id] = std::move(items); }

void change(const std::string& id, const Moves& moves) {
  const Items* items = find(id);
  if (!items || moves.empty()) return;
  if (moveBindings(*items, moves)) keybinds::save();
  if (moveFavorites(*items, moves)) favorites::save();
}

std::string slotNumberKey(const std::string& kind, const std::string& key) {
  for (const auto& [id, items] : g_items) {
    if (!items.slotNumbers || items.kind != kind) continue;
    const size_t dot = key.find(". ");
    if (dot == 0 || dot == std::string::npos || key.find_first_not_of("0123456789") != dot) return std::string();
    return key.substr(0, dot);
  }
  return std::string();
}

std::string label(const std::string& page, const std::string& key) {
  if (key.empty()) return std::string();
  for (const auto& [id, items] : g_items)
    if (items.label && (onItemPage(items, page) || listed(items, page))) {
      const std::string shown = items.label(key);
      if (!shown.empty()) return shown;
    }
  return std::string();
}

void resetForTests() { g_items.clear(); }

}  // namespace itemkeys
