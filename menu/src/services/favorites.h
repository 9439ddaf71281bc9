// Favorites: the store of favorite rows, pages and things in settings.ini,
// the registry of thing kinds, and the pages and keys that edit them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/menu.h"

namespace favorites {

constexpr int kMaxEntries = 50;
constexpr int kMaxThingsOfKind = 200;

struct Kind {
  std::string id;
  std::string title;
  std::string help;
  // Adds exactly one row for the thing with that key; false when unknown.
  std::function<bool(ui::Menu&, const std::string&)> addRow;
};

struct Entry {
  ui::RowRef ref;
  std::string customName;
  std::string englishLabel;
  // Its saved item was deleted: it names nothing now (itemkeys).
  bool gone = false;
};

struct ThingEntry {
  std::string kind;
  std::string key;
  std::string label;
  bool gone = false;
};

// The store.
void registerKind(const std::string& id, const std::string& title, const std::string& help,
                  std::function<bool(ui::Menu&, const std::string&)> addRow);
void load();
void save();
int entryCount();
int thingCount();
int findEntry(const ui::RowRef& ref);
void addEntry(const ui::RowRef& ref, const std::string& englishLabel, bool isPage);
void removeEntry(int index);
bool moveEntry(int from, int to);
const Kind* findKind(const std::string& id);
int findThing(const std::string& kind, const std::string& key);
int thingCountOfKind(const std::string& kind);
void toggleThing(const ui::Thing& thing, const std::string& label);
// Takes the thing at that index of the list off, with the notice of a toggle.
void removeThing(int index, const std::string& label);
bool isFavoriteRow(int32_t page, int32_t row);
bool isCurrentPageFavorite();

std::string cleanField(std::string text);
ui::RowRef cleanRef(ui::RowRef ref);

std::vector<Entry>& entries();
std::vector<ThingEntry>& things();
const std::vector<Kind>& kinds();
// After a change made straight to the lists: saved, the lookup set rebuilt.
void rebuildLookup();

// The pages and keys.
int32_t registerPages();
void tick();
void tickStep(double now, float dt);
void toggleRow();
void togglePage();
std::string displayName(const Entry& entry, const ui::Row* resolved);
std::string whereText(const Entry& entry);
int setAllSwitches(bool on);
bool swapThings(int fromRow, int toRow);
// One of the four favorites pages.
bool isFavoritesPage(int32_t page);
int32_t favoritesPage();

// The clock of the press-twice actions (tests put their own; null: util::now).
void useClock(double (*clock)());
// The lists, the kinds and the lookup set emptied.
void resetStore();
// Lists, kinds, pages and page state back to the start (tests).
void resetFavorites();

}  // namespace favorites
