// The key bindings and favorites made on a saved item (a bookmark, a saved
// loadout, weapon, vehicle or NPC) name it by the key its rows carry. A
// rename carries them to the item's new key; a delete leaves them naming it,
// gone, so an item saved later under the same key is never theirs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace itemkeys {

struct Items {
  // The page of one item (its Menu::itemKey names the item); empty for none.
  std::string itemPage;
  // The pages whose rows are keyed by an item's key.
  std::vector<std::string> listPages;
  // The favorite kind its rows carry; empty for none.
  std::string kind;
  // Keys "N. name" whose favorites were made with the slot number alone.
  bool slotNumbers = false;
  // The key of the item a stored key names now, forms from before included;
  // empty for none. Null: the stored key itself.
  std::function<std::string(const std::string&)> keyOf;
  // What a key binding shows for an item's key; null or empty: the key.
  std::function<std::string(const std::string&)> label;
};

// Each item key now, and its key after the change (empty: the item goes).
using Moves = std::vector<std::pair<std::string, std::string>>;

// Once per kind of item, when its pages are registered; again replaces it.
void registerItems(const std::string& id, Items items);
// The bindings and favorites of the moved items follow them, or are gone;
// both stores are saved when one changed. Called before the items change
// (keyOf reads them), or after when keyOf is null.
void change(const std::string& id, const Moves& moves);
// The slot number alone that a favorite of the thing was made with before
// its key named the slot and name ("3" for "3. Home"); empty for none.
std::string slotNumberKey(const std::string& kind, const std::string& key);
// What a binding shows for an item key on that page (its item, or its row on
// a list page); empty when the key has no label of its own.
std::string label(const std::string& page, const std::string& key);

void resetForTests();

}  // namespace itemkeys
