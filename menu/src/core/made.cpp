/*
 * Keeps a record of the entities the menu made, one row each with its owner's list and flags, and
 * carries it over a reload in an ini file. While a copy runs, note and forget change the rows in
 * memory. At unload saveBeforeUnload deletes, hands over or writes out each row that still exists,
 * together with the late creates noted before it. The next copy reads that file once into g_left,
 * and adopt and adoptLate hand its parts to their owners, each part once. Until a list is adopted,
 * isListed looks for its entities in g_left.
 */
#include "core/made.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/folders.h"
#include "core/format.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/world.h"

namespace made {

std::vector<game::Entity> adopt(const char* list);

namespace {
constexpr uint64_t kSetMission = 0xF7D1A79123E63D77ull;  // SET_ENTITY_AS_MISSION_ENTITY
const char* const kHeader = "# Lumicade: what the menu made, for the copy after a hot reload\n";
// The lists that are written to the file and adopted from it. The addon, helper and to-game lists
// are missing on purpose: their entities are settled at the unload and have no owner in the next
// copy.
const char* const kLists[] = {kObjects, kPeds, kVehicles, kSpooner, kClones};
constexpr size_t kStaysMost = 32;  // per late create

struct Entry {
  std::string list;
  game::Entity entity;
  int flags = 0;
};
std::vector<Entry> g_entries;
std::vector<LateCreate> g_late;
bool g_lateAdopted = false;
bool g_read = false;
// What the copy before left. It stays empty when the file belongs to another run of the game, so
// every count read from it is then 0.
util::Ini g_left;
// Names of the lists already asked for, whether or not anything was found in them.
std::set<std::string> g_adopted;

std::wstring path() { return util::dataFolder() + L"made_state.ini"; }

}  // namespace

// An entity has one row at most: noting it again moves it to the new list and replaces its flags.
// A zero entity is ignored.
void note(const char* list, const game::Entity& e, int flags) {
  if (e.zero()) return;
  // What the game or a Delete All removed leaves the record now and then.
  if (g_entries.size() >= 512)
    std::erase_if(g_entries, [](const Entry& x) { return !game::entityExists(x.entity); });
  for (Entry& x : g_entries)
    if (x.entity == e) {
      x.list = list;
      x.flags = flags;
      return;
    }
  g_entries.push_back({list, e, flags});
}

int flagsOf(const game::Entity& e) {
  for (const Entry& x : g_entries)
    if (x.entity == e) return x.flags;
  return 0;
}

void noteLate(const LateCreate& c) { g_late.push_back(c); }

void forget(const game::Entity& e) {
  std::erase_if(g_entries, [&](const Entry& x) { return x.entity == e; });
}

namespace {
void readLeft();
}

// Lists already adopted are skipped in the file: their living entities got rows of their own, and
// one forgotten since then must not count as listed again.
bool isListed(const game::Entity& e) {
  for (const Entry& x : g_entries)
    if (x.entity == e) return true;
  readLeft();
  for (const char* list : kLists) {
    if (g_adopted.count(list)) continue;
    const int count = util::iniGetInt(g_left, util::format("%s_count", list), 0);
    for (int n = 0; n < count; ++n) {
      game::Entity x;
      const std::string text = util::iniGet(g_left, util::format("%s%d", list, n), "");
      if (game::readEntityText(text.c_str(), true, &x) && x == e) return true;
    }
  }
  return false;
}

std::vector<game::Entity> listed(const char* list) {
  std::vector<game::Entity> out;
  for (const Entry& x : g_entries)
    if (x.list == list && game::entityExists(x.entity)) out.push_back(x.entity);
  return out;
}

// Meant for one call per copy. The rows are cleared at the end and the lists count as adopted, so
// a second call would write empty lists over the file.
void saveBeforeUnload() {
  // What the copy before left and this one never asked for stays listed.
  for (const char* list : kLists) adopt(list);
  util::Ini ini;
  util::iniSetInt(ini, "pid", (int)GetCurrentProcessId());
  util::iniSet(ini, "session", util::sessionId());
  int helpers = 0, given = 0;
  std::vector<game::Entity> toGame;
  for (Entry& x : g_entries) {
    if (!game::entityExists(x.entity)) continue;
    if (x.list == kHelper) {
      helpers += game::deleteEntity(x.entity) ? 1 : 0;
    } else if (x.list == kAddon) {
      // Both branches that give an entity to the game also put it in toGame, which the late
      // creates below need; only addon spawns are counted for the log.
      game::invokeNative(kSetMission, x.entity, false, true);
      toGame.push_back(x.entity);
      ++given;
    } else if (x.list == kToGame) {
      game::invokeNative(kSetMission, x.entity, false, true);
      toGame.push_back(x.entity);
    }
  }
  // Two peds, the second placed frozen, give peds_count=2, peds0, peds1 and peds1_flags=1. A row
  // without flags gets no flags key and reads back as 0.
  for (const char* list : kLists) {
    const std::vector<game::Entity> kept = listed(list);
    util::iniSetInt(ini, util::format("%s_count", list), (int)kept.size());
    for (size_t n = 0; n < kept.size(); ++n) {
      util::iniSet(ini, util::format("%s%d", list, (int)n),
                   game::entityFileText(kept[n]));
      if (const int flags = flagsOf(kept[n])) util::iniSetInt(ini, util::format("%s%d_flags", list, (int)n), flags);
    }
  }
  util::iniSetInt(ini, "late_count", (int)g_late.size());
  for (size_t n = 0; n < g_late.size(); ++n) {
    LateCreate& c = g_late[n];
    // The model is written in hex without a prefix, and adoptLate reads it with base 16. The field
    // order here and the test for six parts there must change together.
    util::iniSet(ini, util::format("late%d", (int)n),
                 util::format("%s,%llx,%.2f,%.2f,%.2f,%.3f", c.kind, (unsigned long long)c.model, c.at.x, c.at.y,
                              c.at.z, c.time));
    // An entity just handed over may be of the model still awaited. Listed under stays, it isn't
    // mistaken by the next copy for the late create. One already listed is not added twice.
    for (const game::Entity& e : toGame)
      if (game::entityModel(e) == c.model && std::find(c.stays.begin(), c.stays.end(), e) == c.stays.end())
        c.stays.push_back(e);
    std::string stays;
    for (size_t k = 0; k < c.stays.size() && k < kStaysMost; ++k)
      stays += (k ? "," : "") + game::entityFileText(c.stays[k]);
    if (!stays.empty()) util::iniSet(ini, util::format("late%d_stays", (int)n), stays);
  }
  g_late.clear();
  util::writeIniAsync(ini, path(), kHeader);
  if (helpers || given)
    util::log("unload: %d helper ped%s deleted, %d addon spawn%s handed to the game", helpers, helpers == 1 ? "" : "s",
              given, given == 1 ? "" : "s");
  g_entries.clear();
}

namespace {
void readLeft() {
  // Set before reading, so a missing or foreign file isn't tried again at each call.
  if (!g_read) {
    g_read = true;
    util::Ini ini;
    // Process ids come back: the run's session id must match too.
    if (util::readIni(ini, path()) && util::iniGetInt(ini, "pid", 0) == (int)GetCurrentProcessId() &&
        !util::sessionId().empty() && util::iniGet(ini, "session", "") == util::sessionId())
      g_left = ini;
  }
}
}  // namespace

// Only the first call gets the rows; later ones get an empty list, even when that first call found
// nothing.
std::vector<LateCreate> adoptLate(double now) {
  std::vector<LateCreate> out;
  if (g_lateAdopted) return out;
  g_lateAdopted = true;
  readLeft();
  const int count = util::iniGetInt(g_left, "late_count", 0);
  for (int n = 0; n < count; ++n) {
    // "kind,model,x,y,z,time"
    const std::string text = util::iniGet(g_left, util::format("late%d", n), "");
    std::vector<std::string> parts;
    // Five commas give six parts. An empty text still gives one part, so a missing row fails the
    // count below and is skipped.
    for (size_t from = 0;;) {
      const size_t comma = text.find(',', from);
      parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    if (parts.size() != 6) continue;
    const uint64_t model = strtoull(parts[1].c_str(), nullptr, 16);
    // LateCreate keeps a bare pointer, so kind must point at one of these literals: parts is gone
    // after this pass of the loop. An unknown kind stays null and the row is refused.
    const char* kind = nullptr;
    for (const char* k : {"ped", "vehicle", "object"})
      if (parts[0] == k) kind = k;
    // With now at 500, times from 380 to 500.001 pass. The test is written as a negated whole so
    // that a time that is not a number is refused as well.
    const double time = strtod(parts[5].c_str(), nullptr);
    // A row of a copy that went long ago (or a clock that disagrees) is not
    // taken. Its time is written to the millisecond, rounded: one that went
    // within the last half millisecond may read as a little later than now.
    if (!kind || !model || !(time <= now + 0.001 && now - time <= kLateSeconds)) continue;
    LateCreate c{kind, model,
                 game::makeVector3(strtof(parts[2].c_str(), nullptr), strtof(parts[3].c_str(), nullptr),
                                   strtof(parts[4].c_str(), nullptr)),
                 time};
    // "entity,entity,..." (a file of an older copy has none).
    const std::string stays = util::iniGet(g_left, util::format("late%d_stays", n), "");
    // The last item has no comma after it, so comma becomes the text's size and from then passes
    // the end, which stops the loop.
    for (size_t from = 0; from < stays.size() && c.stays.size() < kStaysMost;) {
      const size_t comma = std::min(stays.find(',', from), stays.size());
      game::Entity e;
      if (game::readEntityText(stays.substr(from, comma - from).c_str(), true, &e) && !e.zero()) c.stays.push_back(e);
      from = comma + 1;
    }
    out.push_back(c);
  }
  if (count > 0) {
    // Taken or too old: a copy started later in this run finds none of them.
    std::erase_if(g_left.pairs, [](const std::pair<std::string, std::string>& kv) {
      // Takes late_count, the rows and their stays keys. No list name begins with "late", so the
      // rows of the lists stay in the file; a new list must keep to that.
      return kv.first.rfind("late", 0) == 0;
    });
    util::writeIniAsync(g_left, path(), kHeader);
  }
  return out;
}

std::vector<game::Entity> adopt(const char* list) {
  std::vector<game::Entity> out;
  // The insert is also the test: it fails when the list was asked for before.
  if (!g_adopted.insert(list).second) return out;
  readLeft();
  const int count = util::iniGetInt(g_left, util::format("%s_count", list), 0);
  for (int n = 0; n < count; ++n) {
    game::Entity e;
    const std::string text = util::iniGet(g_left, util::format("%s%d", list, n), "");
    if (!game::readEntityText(text.c_str(), true, &e) || e.zero() || !game::entityExists(e)) continue;
    // Flags this copy gave the entity itself stay.
    int flags = util::iniGetInt(g_left, util::format("%s%d_flags", list, n), 0);
    for (const Entry& x : g_entries)
      if (x.entity == e) flags = x.flags;
    // Noting it here makes this copy the owner, so its own unload writes the entity out again.
    note(list, e, flags);
    out.push_back(e);
  }
  if (!out.empty()) util::log("made: %zu %s from the copy before the reload", out.size(), list);
  return out;
}

std::vector<game::Entity> entriesForTests(const char* list) {
  std::vector<game::Entity> out;
  for (const Entry& x : g_entries)
    if (x.list == list) out.push_back(x.entity);
  return out;
}

void resetForTests() {
  g_entries.clear();
  g_late.clear();
  g_lateAdopted = false;
  g_read = false;
  g_left = util::Ini{};
  g_adopted.clear();
}

}  // namespace made
