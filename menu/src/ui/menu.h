// Pages and rows: the page store, the seven row kinds, the chained builders
// and modifiers, value text, key comparison and the page and row lookups.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class RowType : uint8_t { Action = 0, Toggle = 1, Int = 2, Float = 3, List = 4, Link = 5, Info = 6 };

// What a row stands for (cards, favorites and search act on it).
struct Thing {
  std::string kind;
  std::string key;
};

// A reference to a row by its page path from the main page (byPath) or by
// its page's key, and the row's English key.
struct RowRef {
  std::vector<std::string> path;  // link keys from the main page; empty for a main-page row
  std::string pageKey;
  std::string rowKey;
  bool byPath = false;
  // The item its page showed (Menu::itemKey); empty for a page of no one item.
  std::string item;

  // The link row that opens the shown page.
  static bool fromCurrentPage(RowRef& out);
  // The selected row (a copy of its ref when it stands for another row).
  static bool fromSelectedRow(RowRef& out);
  // The page index or -1; row -1 when not found. Plain: the row found is
  // live; through-action: a link with an action lies on the way.
  static int32_t resolve(const RowRef& ref, int32_t* row = nullptr, bool* plain = nullptr,
                         bool* throughAction = nullptr);
  // Opens the menu at the row, and with activate runs it.
  static bool goTo(const RowRef& ref, bool activate);
};

struct Row {
  RowType type = RowType::Action;
  std::string label;
  std::string help;
  std::function<void()> action;
  bool* boolTarget = nullptr;
  int32_t* intTarget = nullptr;
  float* floatTarget = nullptr;
  int32_t intMin = 0;
  int32_t intMax = 0;
  int32_t intStep = 1;
  float floatMin = 0.0f;
  float floatMax = 0.0f;
  float floatStep = 0.1f;
  const char* format = nullptr;
  std::vector<std::string> options;
  int32_t targetPage = -1;
  uint8_t availability = 0;  // 0 normal, 1 experimental, 2 not in this build
  std::function<std::string()> valueProvider;
  std::function<void()> rightAction;
  std::string rightLabel;
  bool wrap = true;
  std::function<void()> enterAction;
  std::string key;
  bool remember = true;
  bool quietRestore = false;
  bool rawOptions = false;
  const char* since = nullptr;
  const char* rememberGroup = nullptr;
  std::shared_ptr<RowRef> ref;
  std::shared_ptr<const Thing> thing;

  // What the row shows on its right.
  static std::string valueText(const Row& row);
  static bool isInteractive(const Row& row) { return row.type != RowType::Info; }
  static bool checkAvailable(const Row& row);
  static void activate(Row& row);
  static void adjust(Row& row, int delta);
  static bool tryActivate(Row& row);
  // Marks the row seen when it is new and on the shown page.
  static void markSeen(const Row& row);
};

struct Menu {
  std::string title;
  std::string id;
  int32_t titlePicture = -2;
  std::vector<Row> rows;
  std::function<void(Menu&)> builder;
  std::string filter;
  bool remember = true;
  const char* sinceVersion = nullptr;  // the page's since
  std::string rememberGroup;
  const std::string* searchText = nullptr;
  std::function<bool(int, int)> rowMover;
  bool generated = false;
  bool notSearched = false;
  // A page of one item of a list (a bookmark, a saved loadout): the key that
  // names the item shown (empty for none), and showItem(key, select): whether
  // an item has that key now, and with select it becomes the one shown.
  std::function<std::string()> itemKey;
  std::function<bool(const std::string&, bool)> showItem;

  Menu& addAction(const std::string& label, const std::string& help, std::function<void()> action);
  Menu& addToggle(const std::string& label, bool* target, const std::string& help, std::function<void()> onChange);
  Menu& addInt(const std::string& label, int32_t* target, int32_t min, int32_t max, int32_t step, const char* format,
               const std::string& help, std::function<void()> onChange);
  Menu& addFloat(const std::string& label, float* target, float min, float max, float step, const char* format,
                 const std::string& help, std::function<void()> onChange);
  Menu& addList(const std::string& label, int32_t* target, std::vector<std::string> options, const std::string& help,
                std::function<void()> onChange);
  Menu& addLink(const std::string& label, int32_t page, const std::string& help, std::function<void()> beforeOpen);
  Menu& addInfo(const std::string& label, const std::string& help, std::function<std::string()> value);

  Menu& experimental();
  Menu& notInThisBuild();
  Menu& since(const char* version);
  Menu& noRemember();
  Menu& noWrap();
  Menu& onEnter(std::function<void()> action);
  Menu& onRight(std::function<void()> action, const std::string& label);
  Menu& rememberAs(const char* pageId);
  Menu& quietRestore();
  Menu& rawOptions();
  Menu& rowKey(const std::string& key);
  Menu& value(std::function<std::string()> provider);
  Menu& thing(const std::string& kind, const std::string& key);

  // Appends a row with the defaults, its key and translated texts.
  Row& addRow(RowType type, const std::string& label, const std::string& help);
};

// The page store: pages keep their index and place while pages are added.
int32_t addPage(const std::string& title, const std::string& id);
Menu& page(int32_t index);
int32_t pageCount();
std::string pageKey(int32_t index);
int32_t findPage(const std::string& key);
int32_t findLinkRow(int32_t page, const std::string& key);
int32_t findRow(int32_t page, const std::string& key);
bool keyEquals(const std::string& a, const std::string& b);
// The item the page shows now; empty when it is no page of one item.
std::string pageItem(int32_t page);
void buildPage(int32_t index);
void buildPageOnce(int32_t index);

// The UI frame number that buildPageOnce compares against.
uint32_t uiFrame();
void countUiFrame();

// Entry points of the menu services the framework calls; unset until those
// services register them.
struct Services {
  void (*walkPage)(int32_t page) = nullptr;
  void (*noteChange)() = nullptr;
  void (*openSearch)(bool startTyping) = nullptr;
  void (*toggleFavoriteRow)() = nullptr;
  void (*toggleFavoritePage)() = nullptr;
};
Services& services();

// Experimental Options (settings key "experimental"), on by default.
extern bool experimentalOptions;
// Experimental Options as a feature's step meets them, seenOff being the
// step's own record of the last answer: -1 at the first step they are off
// (what the feature's experimental rows hold goes back to the game), 1 at the
// first step they are on again (held again), 0 otherwise.
int experimentalTurned(bool& seenOff);

// Row bodies shared by many pages. Clear Search: empties the filter of the
// page on top, then refreshes. Filter by name: sets the page's filter to the
// typed text, then refreshes. The int value text: the value as "%d".
void clearFilterRowAction();
void setFilterRowAction(int32_t page, const std::string& text);
std::string intValueText(int32_t value);

// Every page gone, the build state and the services cleared (tests).
void resetPages();

}  // namespace ui
