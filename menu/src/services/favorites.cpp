// The favorites store: entries and things, their settings.ini lines, the
// kind registry and the lookup set the drawing asks.
#include "services/favorites.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"
#include "services/itemkeys.h"
#include "services/settings.h"
#include "ui/nav.h"

namespace favorites {

namespace {
// Keeps the user's favorites in memory and in settings.ini: entries for rows and pages, and
// things, which belong to a registered kind. load fills both lists from the file; adding,
// removing, moving and toggling change a list and then call save, which writes the lines and
// rebuilds the lookup set. isFavoriteRow answers from that set where it can, without walking the
// entries. The position in a list is the order and also the line number in the file. Entries
// marked gone stay in the lists and are saved, but searches for live favorites pass over them.
std::vector<Kind> g_kinds;
std::vector<Entry> g_entries;
std::vector<ThingEntry> g_things;
std::set<std::string> g_lookup;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Leading digits as atol reads them; 0 when none.
long lineNumber(const std::string& key, size_t prefix) { return atol(key.c_str() + prefix); }

// A row of a page of one item carries the item too.
std::string lookupKey(const std::string& pageKey, const std::string& rowKey, const std::string& item) {
  // cleanField takes the | out of each part, so the separators can't be confused with text: page
  // "a|b" with row "c" gives "a b|c".
  std::string key = cleanField(pageKey) + "|" + cleanField(rowKey);
  if (!item.empty()) key += "|" + cleanField(item);
  return key;
}

bool sameRef(const ui::RowRef& a, const ui::RowRef& b) {
  // Compares what a favorite points to. Its own name and label don't count, so a renamed favorite
  // is still the same one.
  return a.byPath == b.byPath && a.path == b.path && a.pageKey == b.pageKey && a.rowKey == b.rowKey &&
         a.item == b.item;
}

// The entry of that ref and gone flag, as written.
int indexOf(const ui::RowRef& ref, bool gone) {
  for (size_t i = 0; i < g_entries.size(); ++i)
    if (g_entries[i].gone == gone && sameRef(g_entries[i].ref, ref)) return (int)i;
  return -1;
}

int thingIndex(const std::string& kind, const std::string& key, bool gone) {
  for (size_t i = 0; i < g_things.size(); ++i)
    if (g_things[i].gone == gone && g_things[i].kind == kind && g_things[i].key == key) return (int)i;
  return -1;
}

// The thing's own favorite, or one made with its slot number before.
int liveThing(const ui::Thing& t) {
  const int at = findThing(t.kind, t.key);
  if (at >= 0) return at;
  // An empty result means there is no older key for this thing.
  const std::string old = itemkeys::slotNumberKey(t.kind, t.key);
  return old.empty() ? -1 : findThing(t.kind, old);
}

// A favorite made before favorites kept their item stands for the row on
// the page its path went to, or on any item's page when it has no path.
bool fitsWithoutItem(int32_t page, const std::string& pageKey, const std::string& rowKey) {
  const auto& stack = ui::navStack();
  const bool shown = !stack.empty() && stack.back().page == page;
  for (const Entry& e : g_entries) {
    // The stored keys went through cleanField, so callers must pass cleaned keys, or a key with a
    // | in it would never match.
    if (e.gone || !e.ref.item.empty() || e.ref.pageKey != pageKey || e.ref.rowKey != rowKey) continue;
    if (!e.ref.byPath) return true;
    // The path on screen is cleaned the same way before comparing, since the stored labels were
    // cleaned when the favorite was added.
    if (shown && stack.back().path && cleanRef(ui::RowRef{*stack.back().path, {}, {}, true}).path == e.ref.path)
      return true;
  }
  return false;
}

// The item of favorite.N, kept on a line of its own ("favitem.N = page key |
// row key | item", then "gone" for one whose item was deleted) so that the
// favorite lines keep their form.
std::string itemLine(const Entry& e) {
  // A gone entry without an item still gets its empty third field, as in "page|row||gone". load
  // counts fields and expects the mark in the fourth.
  return e.ref.pageKey + "|" + e.ref.rowKey + "|" + cleanField(e.ref.item) + (e.gone ? "|gone" : "");
}

std::string entryLine(const Entry& e) {
  // Five fixed fields come first and then one field per path label, however many there are. Names
  // are cleaned here; the keys and path labels were already cleaned by cleanRef or come from a
  // split line.
  std::string v = e.ref.pageKey + "|" + e.ref.rowKey + "|" + (e.ref.byPath ? "1" : "0") + "|" +
                  cleanField(e.customName) + "|" + cleanField(e.englishLabel);
  for (const std::string& label : e.ref.path) v += "|" + label;
  return v;
}
}  // namespace

std::string cleanField(std::string text) {
  for (char& c : text)
    if (c == '|' || c == '\n' || c == '\r' || c == '=') c = ' ';
  return text;
}

ui::RowRef cleanRef(ui::RowRef ref) {
  for (std::string& label : ref.path) label = cleanField(label);
  ref.pageKey = cleanField(ref.pageKey);
  ref.rowKey = cleanField(ref.rowKey);
  ref.item = cleanField(ref.item);
  return ref;
}

// The list itself, open to changes. Code that alters it must call save or rebuildLookup
// afterwards, or isFavoriteRow goes on answering from the old set.
std::vector<Entry>& entries() { return g_entries; }
std::vector<ThingEntry>& things() { return g_things; }
const std::vector<Kind>& kinds() { return g_kinds; }

void rebuildLookup() {
  g_lookup.clear();
  for (const Entry& e : g_entries)
    if (!e.gone) g_lookup.insert(lookupKey(e.ref.pageKey, e.ref.rowKey, e.ref.item));
}

void registerKind(const std::string& id, const std::string& title, const std::string& help,
                  std::function<bool(ui::Menu&, const std::string&)> addRow) {
  for (Kind& k : g_kinds)
    if (k.id == id) {
      // Registering an id again replaces only the function that adds the row; the title, help and
      // place in the order stay as first given.
      k.addRow = std::move(addRow);
      return;
    }
  g_kinds.push_back(Kind{id, title, help, std::move(addRow)});
}

void load() {
  util::Ini ini;
  util::readIni(ini, settings::iniPath());
  struct Candidate {
    long n;
    Entry e;
  };
  struct ThingCandidate {
    long n;
    ThingEntry t;
  };
  std::vector<Candidate> found;
  std::vector<ThingCandidate> foundThings;
  std::vector<std::pair<long, std::vector<std::string>>> items;
  for (const auto& [key, value] : ini.pairs) {
    if (startsWith(key, "favitem.")) {
      std::vector<std::string> f = util::split(value, '|');
      // An empty item is accepted only together with the gone mark, since such a line otherwise
      // says nothing. The 8 below is the length of "favitem.", as 9 is that of the other two
      // prefixes.
      if (f.size() >= 3 && (!f[2].empty() || (f.size() >= 4 && util::trim(f[3]) == "gone")))
        items.emplace_back(lineNumber(key, 8), std::move(f));
    } else if (startsWith(key, "favorite.")) {
      const long n = lineNumber(key, 9);
      const std::vector<std::string> f = util::split(value, '|');
      // A line needs a number above 0, the five fixed fields and both keys. The path may be
      // missing, as its labels are whatever follows the fifth field.
      if (n <= 0 || f.size() < 5 || f[0].empty() || f[1].empty()) {
        util::log("favorites: %s = %s isn't a favorite Lumicade can read: left out", key.c_str(), value.c_str());
        continue;
      }
      Candidate c{n, {}};
      c.e.ref.pageKey = f[0];
      c.e.ref.rowKey = f[1];
      c.e.ref.byPath = f[2] != "0";
      c.e.customName = util::trim(f[3]);
      c.e.englishLabel = f[4];
      c.e.ref.path.assign(f.begin() + 5, f.end());
      found.push_back(std::move(c));
    } else if (startsWith(key, "favthing.")) {
      const long n = lineNumber(key, 9);
      const std::vector<std::string> f = util::split(value, '|');
      if (n <= 0 || f.size() < 3 || f[0].empty() || f[1].empty()) continue;
      foundThings.push_back(ThingCandidate{n, ThingEntry{f[0], f[1], f[2], f.size() >= 4 && util::trim(f[3]) == "gone"}});
    }
  }
  // An item line belongs to its favorite line while both name the same row.
  for (const auto& [n, f] : items)
    for (Candidate& c : found)
      if (c.n == n && c.e.ref.pageKey == f[0] && c.e.ref.rowKey == f[1]) {
        c.e.ref.item = f[2];
        c.e.gone = f.size() >= 4 && util::trim(f[3]) == "gone";
      }
  // Sorted by number, so favorite.2 comes before favorite.10 wherever they stand in the file.
  // Equal numbers keep the order of the file.
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.n < b.n; });
  std::stable_sort(foundThings.begin(), foundThings.end(),
                   [](const ThingCandidate& a, const ThingCandidate& b) { return a.n < b.n; });
  g_entries.clear();
  for (Candidate& c : found) {
    // Of two equal favorites the first stays. Checked before the limit, so a duplicate at the end
    // of a full list doesn't cause the message.
    if (indexOf(c.e.ref, c.e.gone) >= 0) continue;
    if ((int)g_entries.size() >= kMaxEntries) {
      util::log("favorites: more than %d in settings.ini: the rest are left out", kMaxEntries);
      break;
    }
    g_entries.push_back(std::move(c.e));
  }
  g_things.clear();
  for (ThingCandidate& c : foundThings) {
    // Goes on where the entries stop, because this limit is per kind: a full kind mustn't keep out
    // things of another kind further down.
    if (thingIndex(c.t.kind, c.t.key, c.t.gone) >= 0 || thingCountOfKind(c.t.kind) >= kMaxThingsOfKind) continue;
    g_things.push_back(std::move(c.t));
  }
  rebuildLookup();
  util::log("favorites: %d rows and pages, %d things", entryCount(), thingCount());
}

void save() {
  const std::wstring path = settings::iniPath();
  // Starts from the settings without any favorite lines, since the numbering begins again at 1.
  // With the second of three removed, the third becomes favorite.2 and no old favorite.3 is left
  // behind.
  util::Ini out = settings::linesWithout({"favorite.", "favthing.", "favitem."});
  for (size_t i = 0; i < g_entries.size(); ++i) {
    util::iniSet(out, "favorite." + std::to_string(i + 1), entryLine(g_entries[i]));
    if (!g_entries[i].ref.item.empty() || g_entries[i].gone)
      util::iniSet(out, "favitem." + std::to_string(i + 1), itemLine(g_entries[i]));
  }
  for (size_t i = 0; i < g_things.size(); ++i) {
    const ThingEntry& t = g_things[i];
    util::iniSet(out, "favthing." + std::to_string(i + 1),
                 cleanField(t.kind) + "|" + cleanField(t.key) + "|" + cleanField(t.label) + (t.gone ? "|gone" : ""));
  }
  util::writeIniAsync(out, path, settings::kShortHeader);
  settings::save();
  // Every change made here ends in save, so this keeps the lookup set equal to the list.
  rebuildLookup();
}

int entryCount() { return (int)g_entries.size(); }
int thingCount() { return (int)g_things.size(); }

int findEntry(const ui::RowRef& ref) {
  const ui::RowRef c = cleanRef(ref);
  const int at = indexOf(c, false);
  // Without an item the second search would be the same as the first.
  if (at >= 0 || c.item.empty()) return at;
  // One made before favorites kept their item.
  ui::RowRef bare = c;
  bare.item.clear();
  return indexOf(bare, false);
}

void addEntry(const ui::RowRef& ref, const std::string& englishLabel, bool isPage) {
  const std::string text = i18n::tr(englishLabel);
  // Goes through findEntry, so a favorite stored without its item also counts as already there.
  if (findEntry(ref) >= 0) {
    util::notify("Already in Favorites: %s", text.c_str());
    return;
  }
  // The size includes entries marked gone, so they take up places too.
  if ((int)g_entries.size() >= kMaxEntries) {
    util::notify("Favorites is full (%d): take one off first (= on it)", kMaxEntries);
    return;
  }
  g_entries.push_back(Entry{cleanRef(ref), std::string(), englishLabel});
  save();
  if (isPage)
    util::notify("Added the page %s to Favorites (%d / %d)", text.c_str(), entryCount(), kMaxEntries);
  else
    util::notify("Added to Favorites (%d / %d): %s", entryCount(), kMaxEntries, text.c_str());
}

void removeEntry(int index) {
  if (index < 0 || index >= entryCount()) return;
  // Taken before the erase, after which the index stands for the next entry or for none.
  const std::string name = displayName(g_entries[(size_t)index], nullptr);
  g_entries.erase(g_entries.begin() + index);
  save();
  util::notify("Removed from Favorites: %s", name.c_str());
}

bool moveEntry(int from, int to) {
  const int n = entryCount();
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return false;
  Entry e = std::move(g_entries[(size_t)from]);
  g_entries.erase(g_entries.begin() + from);
  // "to" is the place in the finished list. Moving 0 to 2 in A B C D leaves B C D after the erase,
  // and inserting at 2 gives B C A D.
  g_entries.insert(g_entries.begin() + to, std::move(e));
  save();
  return true;
}

const Kind* findKind(const std::string& id) {
  for (const Kind& k : g_kinds)
    if (k.id == id) return &k;
  return nullptr;
}

int findThing(const std::string& kind, const std::string& key) { return thingIndex(kind, key, false); }

int thingCountOfKind(const std::string& kind) {
  int n = 0;
  // Gone things count as well, in load and in toggleThing alike.
  for (const ThingEntry& t : g_things)
    if (t.kind == kind) ++n;
  return n;
}

void toggleThing(const ui::Thing& thing, const std::string& label) {
  const Kind* k = findKind(thing.kind);
  const std::string list = k ? i18n::tr(k->title) : thing.kind;
  const int at = liveThing(thing);
  // Removal comes before the limit check, so a thing can still be taken off when its kind is full.
  if (at >= 0) {
    removeThing(at, label);
    return;
  }
  if (thingCountOfKind(thing.kind) >= kMaxThingsOfKind) {
    util::notify("Favorites > %s is full (%d): take one off first (= on it)", list.c_str(), kMaxThingsOfKind);
    return;
  }
  g_things.push_back(ThingEntry{thing.kind, thing.key, label});
  save();
  util::notify("Added to Favorites > %s (%d): %s", list.c_str(), thingCountOfKind(thing.kind), label.c_str());
}

void removeThing(int index, const std::string& label) {
  if (index < 0 || index >= thingCount()) return;
  const Kind* k = findKind(g_things[(size_t)index].kind);
  const std::string list = k ? i18n::tr(k->title) : g_things[(size_t)index].kind;
  g_things.erase(g_things.begin() + index);
  save();
  util::notify("Removed from Favorites > %s: %s", list.c_str(), label.c_str());
}

bool isFavoriteRow(int32_t pageIndex, int32_t rowIndex) {
  if (isFavoritesPage(pageIndex) || pageIndex < 0 || pageIndex >= ui::pageCount()) return false;
  const ui::Menu& m = ui::page(pageIndex);
  if (rowIndex < 0 || rowIndex >= (int32_t)m.rows.size()) return false;
  const ui::Row& row = m.rows[(size_t)rowIndex];
  // Things have a list of their own, so this comes before the early return for an empty entry
  // list.
  if (row.thing) return liveThing(*row.thing) >= 0;
  if (g_entries.empty()) return false;
  // A row with a ref of its own is looked up by that ref, even on a generated page. Other rows
  // there are turned away just below.
  if (row.ref) return g_lookup.count(lookupKey(row.ref->pageKey, row.ref->rowKey, row.ref->item)) != 0;
  if (row.key.empty() || m.generated) return false;
  const std::string pageKey = ui::pageKey(pageIndex), item = ui::pageItem(pageIndex);
  if (g_lookup.count(lookupKey(pageKey, row.key, item))) return true;
  // On an item's page a favorite stored without an item may still stand for this row. The lookup
  // comes first and spares the walk through all entries for rows that have no such favorite.
  return !item.empty() && g_lookup.count(lookupKey(pageKey, row.key, "")) &&
         fitsWithoutItem(pageIndex, cleanField(pageKey), cleanField(row.key));
}

bool isCurrentPageFavorite() {
  if (g_entries.empty() || !ui::isOpen()) return false;
  const int32_t p = ui::currentPage();
  if (p < 0 || ui::page(p).generated) return false;
  ui::RowRef ref;
  return ui::RowRef::fromCurrentPage(ref) && findEntry(ref) >= 0;
}

// Clears memory only; settings.ini keeps its lines. The kinds go too and have to be registered
// again.
void resetStore() {
  g_kinds.clear();
  g_entries.clear();
  g_things.clear();
  g_lookup.clear();
}

}  // namespace favorites
