/*
 * Turns text lines into two lists of model records and then asks the running game, in small steps,
 * which of them it accepts. loadKind empties a kind's state and passes the lines of its sources to
 * parseLine, which drops duplicates, appends the record and files its position under a category.
 * validateSome later moves a cursor along the same list and writes the verdicts into the records.
 * Categories and the key index hold positions in the list, so between loads records may be
 * appended but not removed, inserted or reordered.
 */
#include "peds/models.h"

#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "addons/addons.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/catalogue_synthetic.h"

namespace models {

namespace {
// The two models validateSome asks about first: a yes shows that the game's answers for that kind
// can be used.
constexpr uint64_t kBuffalo = 0x4A107770FE63D53Aull;          // buffalo
constexpr uint64_t kLuciaModel = 0x6B13B6B43F959856ull;       // player_story000_00
constexpr int kFrameBudget = 40;

std::vector<Model> g_models[2];
// The first record of each key, for find: records are only appended between
// loads, so the index follows the list's end.
struct KeyIndex {
  // How many records, from the list's front, have been taken into the map.
  size_t indexed = 0;
  std::unordered_map<uint64_t, uint32_t> first;
};
KeyIndex g_keys[2];
// Records already listed by key, category and tags, for parseLine's
// duplicate test; follows the list's end as the key index does.
struct SeenIndex {
  size_t indexed = 0;
  std::unordered_set<std::string> seen;
};
SeenIndex g_seen[2];
// The separators keep neighbouring fields apart: without them category "ab" with tag "c" would
// equal "a" with "bc". Name and title are left out, so a later line that differs only in those is
// a duplicate.
std::string seenKey(const Model& m) {
  std::string k = std::to_string(m.key);
  k.reserve(k.size() + m.category.size() + m.tags.size() + 2);
  return k.append(1, '\x1f').append(m.category).append(1, '\x1f').append(m.tags);
}
std::vector<Category> g_categories[2];
CheckState g_check[2];

// Any value but kVehicles gives 1, so the result fits the two-element arrays whatever is passed.
int kindIndex(int kind) { return kind == kVehicles ? 0 : 1; }

// substr cuts at the text's end, so a text shorter than the prefix just compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Hexadecimal with an optional 0x; stops at the first other character; all
// ones when too large.
uint64_t readHex(std::string_view text) {
  size_t i = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    // A bit in the top four would be lost by the next shift. Counted from the first nonzero digit,
    // 16 digits fit and a 17th gives all ones.
    if (v >> 60) return ~0ull;
    v = v << 4 | (uint64_t)d;
  }
  return v;
}

std::string fullPath(const wchar_t* fileName) { return util::toUtf8(util::dataFolder() + fileName); }

bool isAnimalLine(std::string_view line, const char* prefix) { return startsWith(util::trimView(line), prefix); }

bool ask(int kind, uint64_t key) { return kind == kVehicles ? game::isVehicleModel(key) : game::isPedModel(key); }

// Visits records of one calibrated kind; returns the budget left.
int checkKind(int kind, int budget) {
  const int k = kindIndex(kind);
  CheckState& c = g_check[k];
  std::vector<Model>& list = g_models[k];
  while (budget > 0 && c.cursor < list.size()) {
    const size_t i = (size_t)c.cursor++;
    // A visit costs budget even when the verdict is already there, which keeps a step's length
    // bounded.
    --budget;
    // Settled by an earlier record with the same key, or a Boats copy that brought its verdict
    // along: counted without asking again.
    if (list[i].state != 0) {
      ++c.checked;
      if (list[i].state > 0) ++c.accepted;
      continue;
    }
    const uint64_t key = list[i].key;
    const bool yes = ask(kind, key);
    // One answer serves all records with this key, so a model listed in several categories is
    // asked about once.
    for (Model& m : list)
      if (m.key == key) m.state = yes ? 1 : -1;
    ++c.checked;
    if (!yes) continue;
    ++c.accepted;
    // A boat filed elsewhere is listed under Boats as well. The copy has state 1 and lands at the
    // list's end, so the cursor reaches it later, counts it, and makes no further copy.
    if (kind == kVehicles && list[i].category != "Boats" && game::isBoatModel(key)) {
      Model copy = list[i];
      copy.category = "Boats";
      list.push_back(copy);
      g_categories[k][(size_t)categoryIndex(kind, "Boats")].indices.push_back((int32_t)(list.size() - 1));
    }
  }
  return budget;
}
}  // namespace

// Finds the category or appends it, so categories stand in the order of first use. Appending may
// move the vector: keep the index across calls, not a reference.
int32_t categoryIndex(int kind, const std::string& path) {
  std::vector<Category>& cats = g_categories[kindIndex(kind)];
  for (size_t i = 0; i < cats.size(); ++i)
    if (cats[i].name == path) return (int32_t)i;
  cats.push_back({path, {}});
  return (int32_t)(cats.size() - 1);
}

// Fields are category|name|key|extras; a single field is a name filed under Other.
// "Sports|buffalo|0x1F|title=Buffalo;red" gives key 31, title "Buffalo" and tags "red".
void parseLine(int kind, const std::string& raw) {
  const std::string_view line = util::trimView(raw);
  if (line.empty() || line[0] == '#') return;
  const std::vector<std::string_view> f = util::splitViews(line, '|');
  Model m;
  if (f.size() == 1) {
    m.category = "Other";
    m.name = util::trimView(f[0]);
  } else {
    m.category = util::trimView(f[0]);
    m.name = util::trimView(f[1]);
  }
  if (m.name.empty()) return;
  if (f.size() >= 3 && f[2].size() > 2) m.key = readHex(util::trimView(f[2]));
  // A key that is missing, too short or zero falls back to the hash of the name.
  if (m.key == 0) m.key = util::nameHash(m.name);
  if (f.size() >= 4) {
    for (const std::string_view part : util::splitViews(f[3], ';')) {
      const std::string_view e = util::trimView(part);
      if (e.size() >= 6 && startsWith(e, "title=")) {
        m.title = util::trimView(e.substr(6));
      } else if (!e.empty()) {
        if (!m.tags.empty()) m.tags += ';';
        m.tags += e;
      }
    }
  }
  std::vector<Model>& list = g_models[kindIndex(kind)];
  SeenIndex& ix = g_seen[kindIndex(kind)];
  if (ix.indexed > list.size()) ix = SeenIndex{};
  // Takes in records appended elsewhere, such as checkKind's Boats copies, before the duplicate
  // test.
  for (; ix.indexed < list.size(); ++ix.indexed) ix.seen.insert(seenKey(list[ix.indexed]));
  if (!ix.seen.insert(seenKey(m)).second) return;
  // Counts the record pushed below, whose key string is in the set already.
  ++ix.indexed;
  // Looked up before the move below takes m.category away.
  const int32_t category = categoryIndex(kind, m.category);
  list.push_back(std::move(m));
  g_categories[kindIndex(kind)][(size_t)category].indices.push_back((int32_t)(list.size() - 1));
}

void loadKind(int kind, const wchar_t* fileName, const char* const* builtin, size_t count) {
  const int k = kindIndex(kind);
  g_models[k].clear();
  // find and parseLine notice only a list that got shorter. After a refill to the same length or
  // more, old entries would stay, so both indexes start anew here.
  g_keys[k] = KeyIndex{};
  g_seen[k] = SeenIndex{};
  g_categories[k].clear();
  const std::string path = fullPath(fileName);
  std::vector<std::string> lines = util::readLines(util::dataFolder() + fileName, "the built-in list is used");
  if (kind == kPeds && !lines.empty()) {
    // A peds.txt from before 0.10.0 files its animals under "Animals|".
    bool paths = false, old = false;
    for (const std::string& l : lines) {
      paths = paths || isAnimalLine(l, "Animals/");
      old = old || isAnimalLine(l, "Animals|");
    }
    // A file that has any new path form is left alone. The replacement happens in memory, with the
    // built-in animals added after the kept lines.
    if (old && !paths) {
      size_t removed = 0, added = 0;
      std::vector<std::string> kept;
      for (const std::string& l : lines)
        if (isAnimalLine(l, "Animals|"))
          ++removed;
        else
          kept.push_back(l);
      for (size_t i = 0; i < count; ++i)
        if (isAnimalLine(builtin[i], "Animals/")) {
          kept.push_back(builtin[i]);
          ++added;
        }
      lines.swap(kept);
      util::log("%s is from before 0.10.0: its %zu animals replaced by the built-in %zu (copy the new peds.txt to keep "
                "this quiet)",
                path.c_str(), removed, added);
    }
  }
  if (!lines.empty()) {
    for (const std::string& l : lines) parseLine(kind, l);
    util::log("%s: %zu models in %zu categories", path.c_str(), g_models[k].size(), g_categories[k].size());
  }
  if (kind == kVehicles) {
    const std::vector<std::string> captured = util::readLines(util::dataFolder() + L"vehicles_captured.txt");
    for (const std::string& l : captured) parseLine(kind, l);
    if (!captured.empty()) util::log("vehicles_captured.txt: %zu lines", captured.size());
  }
  // The fallback looks at the records, not the file, so captured vehicles alone keep the built-in
  // list out. Addon lines come after this test and add to whichever list was used.
  if (g_models[k].empty()) {
    for (size_t i = 0; i < count; ++i) parseLine(kind, builtin[i]);
    util::log("%s missing or empty: using the built-in list (%zu models)", path.c_str(), g_models[k].size());
  }
  for (const std::string& l : addons::dataLines(kind == kVehicles ? 0 : 1)) parseLine(kind, l);
  // Cursor and counts belong to the old list, and the new one has to wait for calibration again.
  g_check[k] = CheckState{};
}

void load() {
  loadKind(kVehicles, L"vehicles.txt", builtinVehicles, kBuiltinVehicleCount);
  loadKind(kPeds, L"peds.txt", builtinPeds, kBuiltinPedCount);
}

const std::vector<Model>& list(int kind) { return g_models[kindIndex(kind)]; }
const std::vector<Category>& categories(int kind) { return g_categories[kindIndex(kind)]; }
const CheckState& checkState(int kind) { return g_check[kindIndex(kind)]; }

// The pointer leads into the vector, so an append that makes it grow invalidates it. emplace
// leaves an existing entry alone, which is why the earliest record wins.
const Model* find(int kind, uint64_t key) {
  const int k = kindIndex(kind);
  const std::vector<Model>& list = g_models[k];
  KeyIndex& ix = g_keys[k];
  if (ix.indexed > list.size()) ix = KeyIndex{};
  for (; ix.indexed < list.size(); ++ix.indexed) ix.first.emplace(list[ix.indexed].key, (uint32_t)ix.indexed);
  const auto it = ix.first.find(key);
  return it == ix.first.end() ? nullptr : &list[it->second];
}

std::string prettyName(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    // Looks at text because out[i - 1] has already become a blank: "story_ped" gives "Story Ped".
    const bool start = i == 0 || text[i - 1] == '_';
    if (out[i] == '_')
      out[i] = ' ';
    else if (start && out[i] >= 'a' && out[i] <= 'z')
      out[i] = (char)(out[i] - 'a' + 'A');
  }
  return out;
}

std::string vehicleTitle(const Model& record) {
  return i18n::trName("vehicle", record.name, record.title.empty() ? prettyName(record.name) : record.title);
}

const std::string& versionText(const Model& record) { return record.tags; }

// A titled record wins over an earlier untitled one, so the list is walked instead of asking find,
// which knows just the first.
std::string vehicleName(uint64_t key) {
  const Model* first = nullptr;
  for (const Model& m : g_models[0]) {
    if (m.key != key) continue;
    if (!m.title.empty()) return vehicleTitle(m);
    if (!first) first = &m;
  }
  return first ? vehicleTitle(*first) : std::string();
}

uint32_t checkedCount(int kind) { return g_check[kindIndex(kind)].checked; }
uint32_t acceptedCount(int kind) { return g_check[kindIndex(kind)].accepted; }

// An empty list counts as checked; a filled one still waiting for calibration does not, as its
// cursor stays at 0.
bool allChecked() {
  for (int k = 0; k < 2; ++k)
    if (g_check[k].cursor < g_models[k].size()) return false;
  return true;
}

// Vehicles go first, and peds get the budget they leave over.
void validateSome(int budget) {
  if (game::playerPed().zero()) return;
  for (int kind : {kVehicles, kPeds}) {
    if (budget <= 0) break;
    CheckState& c = g_check[kindIndex(kind)];
    if (!c.calibrated) {
      // While the game doesn't know this model, its no to others means nothing, yet checkKind
      // would store it as a lasting rejection.
      if (!ask(kind, kind == kVehicles ? kBuffalo : kLuciaModel)) continue;
      c.calibrated = true;
      util::log("model check calibrated for %s", kind == kVehicles ? "vehicles" : "peds");
    }
    budget = checkKind(kind, budget);
  }
}

void validateStep(double, float) { validateSome(kFrameBudget); }

}  // namespace models
