// Search All: the registry of catalogue sources, the index of the menu's own
// rows with its scoring, and the page with live typing and recent searches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/menu.h"

namespace search {

constexpr size_t kMaxEntries = 20000;
constexpr int kMenuLimit = 60;
constexpr int kRecentLimit = 8;

struct Source {
  std::string name;
  std::function<void(ui::Menu&, const std::string&)> fill;
  std::function<void(const std::string&)> openOwnSearch;
  bool inEverything = true;
};

struct Entry {
  int32_t page = 0;
  int32_t path = 0;
  std::string key, label, labelLower, keyLower, helpLower;
  uint8_t kind = 0;
  bool plain = true;

  int score(const std::vector<std::string>& words, const std::string& whole) const;
};

// The index and the sources.
void registerSource(const std::string& name, std::function<void(ui::Menu&, const std::string&)> fill,
                    std::function<void(const std::string&)> openOwnSearch, bool inEverything);
void buildIndex();
void fillMenuResults(ui::Menu& page, const std::vector<std::string>& words, const std::string& whole);
void addSourceResults(ui::Menu& page, int sourceIndex, const std::string& query, bool single);
std::vector<std::string> queryWords(const std::string& text);
int sourceGroup(const Source& source);
void sortSources();

std::vector<Source>& sources();
const std::vector<Entry>& entries();
// The key path and the shown path of an entry's path number.
const std::vector<std::string>& keyPath(int32_t path);
const std::string& shownPath(int32_t path);
double builtAt();          // -1 before the first build
int32_t builtPageCount();  // -1 before the first build
int32_t pagesRead();
// ASCII A-Z to a-z, every other byte unchanged.
std::string lower(std::string text);

// The page.
int32_t registerPage();
void open(bool startTyping);
// The Search All row, before its page opens: typing starts on arrival.
void startTypingOnArrival();
void openIn(const std::string& name);
void tick();
void tickStep(double now, float dt);
void beginTyping();
void rememberQuery(const std::string& query);

int32_t searchPage();
std::string& query();
int32_t& lookIn();
const std::vector<std::string>& recent();
int32_t firstResultRow();

// The clock of the index age (tests put their own; null: util::now).
void useClock(double (*clock)());
double clockNow();
// Sources, index and page state back to the start (tests).
void resetSearch();
void resetIndex();

}  // namespace search
