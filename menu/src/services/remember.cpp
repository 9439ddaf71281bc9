// Remember Options: start values, collecting, saving and the restore.
#include "services/remember.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/folders.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/process.h"
#include "core/world.h"
#include "services/settings.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace remember {

namespace {
bool g_enabled = true;
std::map<std::string, std::string> g_values;
std::map<std::string, std::string> g_written;
std::unordered_map<std::string, std::string> g_start;
// The start values as first recorded, kept when Forget Everything makes the
// values now the start: the next copy's rows start at these.
std::unordered_map<std::string, std::string> g_firstStart;
// The options the copy before a reload kept in the game for this copy, taken
// as this copy's at its start: their value texts then.
std::map<std::string, std::string> g_adopted;
// The options this copy's undo chain keeps in the game for the next copy.
std::map<std::string, std::string> g_kept;
// Remembered keys whose rows were not on their pages at the restore (a row
// built only in a car, an experimental row while those are off, another
// model's rows): neither collected nor written over, and applied when the row
// first shows its start value.
std::set<std::string> g_pending;
// Pages rebuilt since the tick last looked for pending rows on them.
std::vector<int32_t> g_pendingPages;
int32_t g_pagesRecorded = 0;
std::vector<std::string> g_pageNames;
bool g_loaded = false, g_walked = false, g_restored = false, g_changeNoted = false;
double g_firstSeen = -1.0, g_lastCheck = -1e9, g_nextCheck = 0.0;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool takesPart(const ui::Row& r) {
  if (!r.remember || r.availability == 2 || r.key.empty()) return false;
  switch (r.type) {
    case ui::RowType::Toggle: return r.boolTarget != nullptr;
    case ui::RowType::Int:
    case ui::RowType::List: return r.intTarget != nullptr;
    case ui::RowType::Float: return r.floatTarget != nullptr;
    default: return false;
  }
}

void buildPageNames() {
  const int32_t n = ui::pageCount();
  if (int32_t(g_pageNames.size()) == n) return;
  g_pageNames.assign(size_t(n), std::string());
  std::unordered_map<std::string, int> seen;
  for (int32_t p = 0; p < n; ++p) {
    const ui::Menu& m = ui::page(p);
    std::string name = clean(m.id.empty() ? m.title : m.id);
    const int k = ++seen[name];
    if (k > 1) name += "#" + std::to_string(k);
    g_pageNames[size_t(p)] = name;
  }
}

std::string pageGroup(int32_t p) {
  const ui::Menu& m = ui::page(p);
  if (!m.rememberGroup.empty()) return clean(m.rememberGroup);
  buildPageNames();
  return g_pageNames[size_t(p)];
}

// Visits the remembered rows of a page with their keys.
template <typename Fn>
void walk(int32_t p, Fn&& fn) {
  ui::Menu& m = ui::page(p);
  if (!m.remember) return;
  const std::string group = pageGroup(p);
  std::unordered_map<std::string, int> seen;
  for (size_t i = 0; i < m.rows.size(); ++i) {
    ui::Row& r = m.rows[i];
    if (!takesPart(r)) continue;
    std::string key = (r.rememberGroup ? clean(r.rememberGroup) : group) + "." + clean(r.key);
    const int k = ++seen[key];
    if (k > 1) key += "#" + std::to_string(k);
    fn(r, key, i);
  }
}

void recordDefaults(int32_t p) {
  walk(p, [](ui::Row& r, const std::string& key, size_t) {
    g_start.emplace(key, valueText(r));
    g_firstStart.emplace(key, valueText(r));
  });
}

void resetDefaults(int32_t p) {
  walk(p, [](ui::Row& r, const std::string& key, size_t) { g_start[key] = valueText(r); });
}

const bool* (*g_playerSet)(const void* value) = nullptr;

// The value the player set: what a feature holds for the moment is not theirs.
std::string setText(const ui::Row& r) {
  const bool* set = g_playerSet && r.type == ui::RowType::Toggle && r.boolTarget ? g_playerSet(r.boolTarget) : nullptr;
  return set ? (*set ? "1" : "0") : valueText(r);
}

void collectPage(int32_t p) {
  walk(p, [](ui::Row& r, const std::string& key, size_t) {
    // Experimental rows are locked while Experimental Options are off, but a
    // switch can still be switched off then: that is taken.
    const bool switchedOff = r.type == ui::RowType::Toggle && r.boolTarget && !*r.boolTarget;
    if (r.availability == 1 && !ui::experimentalOptions && !switchedOff) return;
    if (g_pending.count(key)) return;
    const std::string now = setText(r);
    auto s = g_start.find(key);
    if (s != g_start.end() && s->second == now)
      g_values.erase(key);
    else
      g_values[key] = now;
  });
}

void recordNewPages() {
  const int32_t n = ui::pageCount();
  for (int32_t p = g_pagesRecorded; p < n; ++p) recordDefaults(p);
  g_pagesRecorded = n;
}

void collectAll() {
  for (int32_t p = 0; p < ui::pageCount(); ++p) collectPage(p);
}

// The remembered value of a row that was not there at the restore, once the
// row is on page p: applied as the restore applies it when the row holds its
// start value; a row changed first keeps its value. One row at a time, found
// again after each change action (an action may rebuild the page).
void applyPending(int32_t p) {
  if (p < 0 || p >= ui::pageCount()) return;
  for (;;) {
    if (g_pending.empty() || !ui::page(p).remember) return;
    std::string key;
    size_t index = 0;
    walk(p, [&](ui::Row& r, const std::string& k, size_t i) {
      if (!key.empty() || !g_pending.count(k) || (r.availability == 1 && !ui::experimentalOptions)) return;
      key = k;
      index = i;
    });
    if (key.empty()) return;
    g_pending.erase(key);
    ui::Row& r = ui::page(p).rows[index];
    const auto s = g_start.find(key);
    const auto v = g_values.find(key);
    if (v == g_values.end() || (s != g_start.end() && s->second != valueText(r))) continue;
    const std::string text = v->second;
    if (!parseValue(r, text, true)) continue;
    util::log("remember: %s = %s", key.c_str(), text.c_str());
    if (!r.quietRestore && r.action) {
      auto action = r.action;
      action();
    }
  }
}

void applyPendingEverywhere() {
  for (int32_t p = 0; p < ui::pageCount() && !g_pending.empty(); ++p) applyPending(p);
}

// Start values of new pages, then every page's values; written when they
// differ from the written copy.
void collectAndSave() {
  recordNewPages();
  collectAll();
  if (g_values == g_written) return;
  save();
}

bool hasKeyWithPrefix(const std::string& prefix) {
  auto it = g_values.lower_bound(prefix);
  return it != g_values.end() && startsWith(it->first, prefix.c_str());
}
}  // namespace

std::string clean(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c == '|' || c == '=' || c == '\r' || c == '\n') c = ' ';
  size_t b = 0, e = s.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string valueText(const ui::Row& r) {
  char buf[64];
  switch (r.type) {
    case ui::RowType::Toggle: return r.boolTarget && *r.boolTarget ? "1" : "0";
    case ui::RowType::Int: return r.intTarget ? std::to_string(*r.intTarget) : "";
    case ui::RowType::Float:
      if (!r.floatTarget) return "";
      std::snprintf(buf, sizeof buf, "%.4f", double(*r.floatTarget));
      return buf;
    case ui::RowType::List: {
      if (!r.intTarget) return "";
      const int32_t i = *r.intTarget;
      std::string t = std::to_string(i);
      if (i >= 0 && size_t(i) < r.options.size()) t += "|" + clean(r.options[size_t(i)]);
      return t;
    }
    default: return "";
  }
}

bool parseValue(ui::Row& r, const std::string& text, bool apply) {
  const char* s = text.c_str();
  char* end = nullptr;
  switch (r.type) {
    case ui::RowType::Toggle: {
      if (!r.boolTarget || (text != "1" && text != "0")) return false;
      const bool v = text == "1";
      if (v == *r.boolTarget) return false;
      if (apply) *r.boolTarget = v;
      return true;
    }
    case ui::RowType::Int: {
      if (!r.intTarget) return false;
      long long v = strtoll(s, &end, 10);
      if (end == s) return false;
      if (v > r.intMax) v = r.intMax;
      if (v < r.intMin) v = r.intMin;
      if (int32_t(v) == *r.intTarget) return false;
      if (apply) *r.intTarget = int32_t(v);
      return true;
    }
    case ui::RowType::Float: {
      if (!r.floatTarget) return false;
      double v = strtod(s, &end);
      if (end == s || !std::isfinite(v)) return false;
      if (v > r.floatMax) v = r.floatMax;
      if (v < r.floatMin) v = r.floatMin;
      if (std::fabs(v - double(*r.floatTarget)) <= 0.00001) return false;
      if (apply) *r.floatTarget = float(v);
      return true;
    }
    case ui::RowType::List: {
      if (!r.intTarget) return false;
      int32_t index = -1;
      const size_t bar = text.find('|');
      if (bar != std::string::npos) {
        const std::string want = text.substr(bar + 1);
        for (size_t i = 0; i < r.options.size(); ++i)
          if (clean(r.options[i]) == want) {
            index = int32_t(i);
            break;
          }
      }
      if (index < 0) {
        long v = strtol(s, &end, 10);
        if (end == s || v < 0 || size_t(v) >= r.options.size()) return false;
        index = int32_t(v);
      }
      if (index == *r.intTarget) return false;
      if (apply) *r.intTarget = index;
      return true;
    }
    default: return false;
  }
}

void pageKeys(int32_t p, std::string* keys, size_t n) {
  for (size_t i = 0; i < n; ++i) keys[i].clear();
  if (p < 0 || p >= ui::pageCount()) return;
  walk(p, [&](ui::Row&, const std::string& key, size_t i) {
    if (i < n) keys[i] = key;
  });
}

const std::string* remembered(const std::string& key) {
  auto it = g_values.find(key);
  return it == g_values.end() ? nullptr : &it->second;
}

void load() {
  util::Ini ini;
  util::readIni(ini, settings::iniPath());
  g_enabled = util::iniGetInt(ini, "remember_options", 1) != 0;
  g_values.clear();
  for (const auto& [key, value] : ini.pairs)
    if (key.size() > 9 && startsWith(key, "remember.")) g_values[key.substr(9)] = value;
  g_written = g_values;
  g_loaded = true;
  ui::services().walkPage = walkPage;
  ui::services().noteChange = noteChange;
  util::log("remember: %s, %d option(s) in settings.ini", g_enabled ? "on" : "off", int(g_values.size()));
}

void walkAllPages() {
  if (g_walked) return;
  g_walked = true;
  recordNewPages();
}

void walkPage(int32_t p) {
  if (!g_walked || p < 0 || p >= ui::pageCount()) return;
  recordDefaults(p);
  if (!g_pending.empty() && std::find(g_pendingPages.begin(), g_pendingPages.end(), p) == g_pendingPages.end())
    g_pendingPages.push_back(p);
}

void noteChange() { g_changeNoted = true; }

void setHeldValues(const bool* (*playerSet)(const void* value)) { g_playerSet = playerSet; }

void check() {
  recordNewPages();
  if (!app::unloaded) applyPendingEverywhere();
  collectAndSave();
}

void save() {
  const std::wstring path = settings::iniPath();
  util::Ini out = settings::linesWithout({"remember."});
  util::iniSetInt(out, "remember_options", g_enabled ? 1 : 0);
  for (const auto& [key, text] : g_values) out.pairs.emplace_back("remember." + key, text);
  util::writeIniAsync(out, path, settings::kShortHeader);
  settings::save();
  g_written = g_values;
}

void restore() {
  recordNewPages();
  int restored = 0;
  // Keys whose rows the restore found (restored or not); the others wait.
  std::set<std::string> found;
  for (int32_t p = 0; p < ui::pageCount(); ++p) {
    if (!ui::page(p).remember) continue;
    if (ui::page(p).builder) {
      if (!hasKeyWithPrefix(pageGroup(p) + ".")) continue;
      ui::rebuildPage(p);
    }
    std::vector<std::pair<std::string, size_t>> rows;
    std::unordered_map<std::string, size_t> first;
    walk(p, [&](ui::Row&, const std::string& key, size_t i) {
      if (!g_values.count(key)) return;
      if (first.emplace(key, i).second) rows.emplace_back(key, i);
    });
    for (const auto& [key, i] : rows) {
      ui::Menu& m = ui::page(p);
      if (i >= m.rows.size()) break;
      ui::Row& r = m.rows[i];
      if (r.availability == 1 && !ui::experimentalOptions) continue;
      found.insert(key);
      // An option taken over from the copy before counts as changed when it
      // no longer holds what it was taken with.
      const auto a = g_adopted.find(key);
      const auto s = g_start.find(key);
      const std::string* was = a != g_adopted.end() ? &a->second : s != g_start.end() ? &s->second : nullptr;
      if (was && *was != valueText(r)) continue;
      const std::string text = g_values[key];
      const bool set = parseValue(r, text, true);
      // Taken over holding the remembered value: restored already.
      if (!set && (a == g_adopted.end() || a->second != text)) continue;
      ++restored;
      util::log("remember: %s = %s", key.c_str(), text.c_str());
      if (set && !r.quietRestore && r.action) {
        auto action = r.action;
        action();
      }
    }
  }
  g_adopted.clear();
  g_pending.clear();
  g_pendingPages.clear();
  for (const auto& [key, text] : g_values)
    if (!found.count(key)) g_pending.insert(key);
  util::log("remember: %d option(s) restored", restored);
  if (restored == 1)
    util::notify("Restored %d option from last time (Settings > Remember Options)", restored);
  else if (restored > 1)
    util::notify("Restored %d options from last time (Settings > Remember Options)", restored);
}

void tick(double now) {
  // After Unload every option is off: a check would write that.
  if (app::unloaded || !g_loaded || !g_walked || !g_enabled) return;
  if (!g_restored) {
    const game::Entity ped = game::playerPed();
    if (ped.zero() || !game::entityExists(ped)) {
      g_firstSeen = -1.0;
      return;
    }
    if (g_firstSeen < 0) g_firstSeen = now;
    if (now - g_firstSeen < 5.0) return;
    g_restored = true;
    restore();
    g_nextCheck = 0.0;
  }
  if (!g_pendingPages.empty()) {
    std::vector<int32_t> pages;
    pages.swap(g_pendingPages);
    for (int32_t p : pages) applyPending(p);
  }
  if ((g_changeNoted && now - g_lastCheck >= 0.5) || now >= g_nextCheck) {
    g_lastCheck = now;
    g_changeNoted = false;
    g_nextCheck = now + 3.0;
    check();
  }
}

void setEnabled(bool on) {
  g_enabled = on;
  // Values of this run (the restore has run) stay, also those of rows not on
  // their page now, waiting or not: the check that follows takes the others'.
  if (on && !g_restored) {
    g_values.clear();
    g_pending.clear();
  }
  if (on) g_restored = true;
  recordNewPages();
  collectAll();
  save();
}

void forgetAll() {
  g_values.clear();
  g_pending.clear();
  for (int32_t p = 0; p < ui::pageCount(); ++p) resetDefaults(p);
  save();
  util::log("remember: everything forgotten");
}

namespace {
// Whether the chain writes the values now for the next copy. Before the
// restore the file's values still stand: a check would drop them. After
// Unload every option is off while the file keeps what the player had on: a
// restart of the game restores it, and so does the next copy.
bool writtenBeforeUnload() { return !app::unloaded && g_loaded && g_walked && g_enabled && g_restored; }

double numberOf(const ui::Row& r) {
  switch (r.type) {
    case ui::RowType::Toggle: return *r.boolTarget ? 1.0 : 0.0;
    case ui::RowType::Float: return double(*r.floatTarget);
    default: return double(*r.intTarget);
  }
}

// The value a remembered text gives the row, read as the restore reads it.
bool textNumber(const ui::Row& r, const std::string& text, double* out) {
  ui::Row scratch;
  scratch.type = r.type;
  scratch.intMin = r.intMin, scratch.intMax = r.intMax;
  scratch.floatMin = r.floatMin, scratch.floatMax = r.floatMax;
  scratch.options = r.options;
  bool b = false;
  int32_t i = INT32_MIN;
  float f = NAN;
  scratch.boolTarget = &b, scratch.intTarget = &i, scratch.floatTarget = &f;
  // A text that parses differs from one of two values (and from NaN).
  if (!parseValue(scratch, text, true)) {
    b = true, i = INT32_MAX;
    if (!parseValue(scratch, text, true)) return false;
  }
  *out = numberOf(scratch);
  return true;
}

// The remembered row bound at value: the value it has now, the one the next
// copy's row holds once restored (the value it restores from what the chain
// writes once this copy has restored, else from the file as it stands; its
// start value when it restores none), and the one it started with here.
bool nextCopy(const void* value, double* now, double* next, double* start, std::string* keyOut = nullptr) {
  if (!g_enabled || !value) return false;
  bool found = false, known = false;
  for (int32_t p = 0; p < ui::pageCount() && !found; ++p)
    walk(p, [&](ui::Row& r, const std::string& key, size_t) {
      const void* bound = r.type == ui::RowType::Toggle  ? static_cast<const void*>(r.boolTarget)
                          : r.type == ui::RowType::Float ? static_cast<const void*>(r.floatTarget)
                                                         : static_cast<const void*>(r.intTarget);
      if (found || bound != value || (r.availability == 1 && !ui::experimentalOptions)) return;
      found = true;
      const auto first = g_firstStart.find(key);
      if (first == g_firstStart.end() || !textNumber(r, first->second, start)) return;
      *now = numberOf(r);
      std::string text;
      if (writtenBeforeUnload()) {
        const auto s = g_start.find(key);
        if (s == g_start.end() || s->second != valueText(r)) text = valueText(r);
      } else if (const auto w = g_written.find(key); w != g_written.end()) {
        text = w->second;
      }
      if (text.empty() || !textNumber(r, text, next)) *next = *start;
      if (keyOut) *keyOut = key;
      known = true;
    });
  return known;
}
bool same(double a, double b) { return std::fabs(a - b) <= 0.00001; }

// state.ini's held_option.<key> lines: what the undo chain kept in the game,
// read by the next copy at its start (of this run of the game only).
const char* const kHeldPrefix = "held_option.";
const char* const kHeldSession = "held_options_session";
const char* const kStateHeader = "# Lumicade runtime state (used to recover after a hot reload)\n";
std::wstring statePath() { return util::dataFolder() + L"state.ini"; }
bool heldLine(const std::pair<std::string, std::string>& p) { return startsWith(p.first, kHeldPrefix); }

// The first remembered row with the key.
ui::Row* rowOf(const std::string& wanted) {
  ui::Row* found = nullptr;
  for (int32_t p = 0; p < ui::pageCount() && !found; ++p)
    walk(p, [&](ui::Row& r, const std::string& key, size_t) {
      if (!found && key == wanted) found = &r;
    });
  return found;
}
}  // namespace

// Pending values stay as they are: nothing is switched on in the chain.
void saveBeforeUnload() {
  if (writtenBeforeUnload()) collectAndSave();
}

void dropPending() {
  g_pending.clear();
  g_pendingPages.clear();
}

void everythingOff() {
  dropPending();
  if (!g_enabled || !g_restored || app::unloaded) return;
  std::set<std::string> onPages;
  for (int32_t p = 0; p < ui::pageCount(); ++p)
    walk(p, [&](ui::Row&, const std::string& key, size_t) { onPages.insert(key); });
  for (auto it = g_values.begin(); it != g_values.end();) {
    if (onPages.count(it->first)) {
      ++it;
      continue;
    }
    util::log("remember: %s forgotten (Turn Everything Off, its row not on its page)", it->first.c_str());
    it = g_values.erase(it);
  }
  noteChange();
}

bool pending(const std::string& key) { return g_pending.count(key) != 0; }

bool nextCopyValue(const void* value, double* out) {
  double now = 0, start = 0;
  return nextCopy(value, &now, out, &start);
}

bool restoresNextTime(const void* value) {
  double now = 0, next = 0, start = 0;
  return nextCopy(value, &now, &next, &start) && (same(now, next) || same(now, start));
}

bool keptForNextCopy(const void* value) {
  double now = 0, next = 0, start = 0;
  std::string key;
  if (!nextCopy(value, &now, &next, &start, &key)) return false;
  if (same(now, next) && !same(now, start)) {
    ui::Row* r = rowOf(key);
    if (r) g_kept[key] = valueText(*r);
  }
  return same(now, next) || same(now, start);
}

void handOverKept() {
  util::Ini ini;
  util::readIni(ini, statePath());
  const size_t before = ini.pairs.size();
  std::erase_if(ini.pairs, heldLine);
  if (g_kept.empty() && ini.pairs.size() == before && util::iniGet(ini, kHeldSession, "").empty()) return;
  for (const auto& [key, text] : g_kept) ini.pairs.emplace_back(kHeldPrefix + key, text);
  util::iniSet(ini, kHeldSession, g_kept.empty() ? std::string() : util::sessionId());
  util::writeIni(ini, statePath(), kStateHeader);
  if (!g_kept.empty()) util::log("remember: %d option(s) kept in the game for the next copy", int(g_kept.size()));
  g_kept.clear();
}

void adoptKept() {
  if (!g_walked) return;
  util::Ini ini;
  if (!util::readIni(ini, statePath())) return;
  std::vector<std::pair<std::string, std::string>> held;
  for (const auto& p : ini.pairs)
    if (heldLine(p)) held.emplace_back(p.first.substr(strlen(kHeldPrefix)), p.second);
  const std::string session = util::iniGet(ini, kHeldSession, "");
  if (held.empty() && session.empty()) return;
  // Read once: taken out of the file.
  std::erase_if(ini.pairs, heldLine);
  util::iniSet(ini, kHeldSession, "");
  util::writeIni(ini, statePath(), kStateHeader);
  // A record of another run of the game names nothing the game holds now.
  if (util::sessionId().empty() || session != util::sessionId()) return;
  int taken = 0;
  for (const auto& [key, text] : held) {
    ui::Row* r = rowOf(key);
    if (!r) continue;
    parseValue(*r, text, true);
    if (parseValue(*r, text, false)) continue;
    g_adopted[key] = valueText(*r);
    ++taken;
  }
  if (taken) util::log("remember: %d option(s) the copy before kept in the game, now this copy's", taken);
}

int count() { return int(g_values.size()); }
bool* enabledFlag() { return &g_enabled; }

void resetRemember() {
  g_enabled = true;
  g_values.clear();
  g_written.clear();
  g_start.clear();
  g_firstStart.clear();
  g_adopted.clear();
  g_kept.clear();
  g_pending.clear();
  g_pendingPages.clear();
  g_pagesRecorded = 0;
  g_pageNames.clear();
  g_loaded = g_walked = g_restored = g_changeNoted = false;
  g_firstSeen = -1.0;
  g_lastCheck = -1e9;
  g_nextCheck = 0.0;
}

}  // namespace remember
