/*
 * Holds the one in-memory record of the player's absence from their story character and mirrors it
 * to state.ini. The first load that finds a player ped fills the record, and the getters here
 * trigger that load themselves; code that uses storyState directly has to call loadStoryState
 * first. Saving rereads the file and overlays this record's keys, so keys of other features
 * survive. A ped handle is trusted only within the run of the game that wrote it, whereas the
 * character id stays usable after a restart.
 */
#include "core/story.h"

#include <cstdio>
#include <cstdlib>

#include "core/engine.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"

namespace game {
namespace {
constexpr const char* kHeader =
    "# Lumicade runtime state (used to get you back to your story character after a hot reload or a restart)\n";

StoryState g_state;

std::wstring statePath() { return util::dataFolder() + L"state.ini"; }

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// Comma-separated hex keys; empty, zero and unreadable fields skipped.
std::vector<uint64_t> readKeys(const std::string& text) {
  std::vector<uint64_t> out;
  size_t start = 0;
  // The <= lets a text that ends in a comma, or is empty, yield one last empty field, which is
  // skipped; start then passes the size and the loop ends.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string field = trim(text.substr(start, comma - start));
    if (!field.empty()) {
      char* end = nullptr;
      const uint64_t v = strtoull(field.c_str(), &end, 16);
      // The whole field must be hex. "1A,,0,12G4, 2B" gives 0x1A and 0x2B: the 0 is dropped as
      // zero and 12G4 because reading stops at the G.
      if (end && *end == 0 && v) out.push_back(v);
    }
    start = comma + 1;
  }
  return out;
}

// The reverse of readKeys: 16 digits per key, with a comma before each but the first.
std::string joinKeys(const std::vector<uint64_t>& keys) {
  std::string out;
  char buf[24];
  for (size_t i = 0; i < keys.size(); ++i) {
    snprintf(buf, sizeof buf, "%s%016llX", i ? "," : "", (unsigned long long)keys[i]);
    out += buf;
  }
  return out;
}

std::string modelKey(uint32_t id) {
  char buf[32];
  snprintf(buf, sizeof buf, "story_model.%08X", id);
  return buf;
}

// A file holding control bytes (not a text file) reads as empty; its lines
// are handed back in spoilt then.
void readState(util::Ini& ini, std::vector<std::string>* spoilt = nullptr) {
  std::vector<std::string> lines = util::readLines(statePath());
  for (const std::string& l : lines)
    for (unsigned char c : l)
      if (c < 0x20 && c != '\t' && c != '\r') {
        ini.pairs.clear();
        if (spoilt) *spoilt = std::move(lines);
        return;
      }
  util::iniParseLines(ini, lines);
}

// Before a save writes over a file that read as empty, the file is kept
// beside, so that the other features' keys in it are not lost unseen.
void keepSpoilt(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  const bool kept = util::writeFileNow(statePath() + L".bad", text);
  util::log("restore state: state.ini holds a control byte and read as empty: %s",
            kept ? "kept as state.ini.bad" : "state.ini.bad couldn't be written");
}
}  // namespace

StoryState& storyState() { return g_state; }

// Turns the identity index into an id; -1 for neither becomes 0, which the rest of the code reads
// as unknown.
uint32_t characterIdOf(int index) { return index == 1 ? kJasonId : index == 0 ? kLuciaId : 0; }

std::string storyNameOf(uint32_t id) {
  if (id == kJasonId) return "Jason";
  if (id == kLuciaId) return "Lucia";
  char buf[16];
  snprintf(buf, sizeof buf, "0x%08X", id);
  return buf;
}

// Reads the file once. Without a player ped the loaded flag stays down, so the next call tries
// again, because the kept ped must be compared with the player.
void loadStoryState() {
  StoryState& s = g_state;
  if (s.loaded) return;
  const Entity player = playerPed();
  if (player.zero()) return;
  s.loaded = true;
  util::Ini ini;
  readState(ini);

  for (uint32_t id : {kJasonId, kLuciaId})
    for (uint64_t key : readKeys(util::iniGet(ini, modelKey(id), "")))
      s.learnedModels.push_back({id, key});
  for (uint64_t key : readKeys(util::iniGet(ini, "became_models", ""))) s.becameModels.push_back(key);

  const std::string swapped = util::iniGet(ini, "swapped_from", "");
  if (swapped == "1" || swapped == "0") {
    s.swappedFrom = swapped == "1" ? 1 : 0;
    util::log("lead swap: Match Body swapped you away from %s earlier", swapped == "1" ? "Jason" : "Lucia");
  } else {
    s.swappedFrom = -1;
  }

  const std::string ped = util::iniGet(ini, "original_ped", "");
  const std::string session = util::iniGet(ini, "original_session", "");
  const int away = util::iniGetInt(ini, "away", -1);
  // A file without an away key counts as away if it names a ped; an explicit away=0 wins over any
  // ped named there.
  s.away = away == 1 || (away < 0 && !ped.empty());
  if (!s.away) return;
  s.originalCharacter = (uint32_t)strtoul(util::iniGet(ini, "original_char", "").c_str(), nullptr, 16);
  s.borrowed = util::iniGetInt(ini, "original_borrowed", 0) != 0;
  const char* npc = s.borrowed ? ", an NPC you took over" : "";
  const bool thisRun = !session.empty() && session == util::sessionId();
  util::log("restore state: away from story character 0x%08X (%s run of the game)%s", s.originalCharacter,
            thisRun ? "this" : "an earlier", npc);
  // From another run the handle may mean a different entity, so only the character id and the
  // borrowed flag are taken over, and a restore then goes through the game's record.
  if (!thisRun) return;
  Entity kept;
  if (!readEntityText(ped.c_str(), true, &kept) || kept.zero()) return;
  if (kept == player) {
    s.away = false;
    return;
  }
  if (!entityExists(kept)) return;
  const uint32_t own = pedCharacterId(kept);
  // Handles can be reused, so a ped with a known id other than the recorded one is not adopted; an
  // unknown id on either side is accepted.
  if (s.originalCharacter == 0 || own == 0 || own == s.originalCharacter) s.originalPed = kept;
}

void saveStoryState() {
  StoryState& s = g_state;
  util::Ini ini;
  std::vector<std::string> spoilt;
  readState(ini, &spoilt);
  // Has to happen before writeIni below, which replaces the content being rescued.
  if (!spoilt.empty()) keepSpoilt(spoilt);
  char buf[32];
  // The ped and its session are written or blanked together, as loading ignores a ped whose
  // session is missing.
  util::iniSet(ini, "original_ped", s.originalPed.zero() ? "" : entityFileText(s.originalPed));
  snprintf(buf, sizeof buf, "%08X", s.originalCharacter);
  util::iniSet(ini, "original_char", s.away && s.originalCharacter ? buf : "");
  util::iniSet(ini, "original_borrowed", s.away && s.borrowed ? "1" : "0");
  util::iniSet(ini, "original_session", s.originalPed.zero() ? "" : util::sessionId());
  util::iniSet(ini, "away", s.away ? "1" : "0");
  for (uint32_t id : {kJasonId, kLuciaId}) {
    std::vector<uint64_t> keys;
    for (const StoryModel& m : s.learnedModels)
      if (m.character == id) keys.push_back(m.model);
    util::iniSet(ini, modelKey(id), joinKeys(keys));
  }
  util::iniSet(ini, "became_models", joinKeys(s.becameModels));
  util::iniSet(ini, "swapped_from", s.swappedFrom == 1 ? "1" : s.swappedFrom == 0 ? "0" : "");
  // The record in memory stays right for this copy; the next copy (after a
  // reload or a restart) reads the file. Told once, until a write works again.
  if (util::writeIni(ini, statePath(), kHeader)) {
    s.unsavedTold = false;
  } else if (!s.unsavedTold) {
    s.unsavedTold = true;
    util::log("restore state: could not write %s", util::toUtf8(statePath()).c_str());
    util::toastUnsaved(
        "Couldn't save state.ini: after a reload or a restart the way back to your story character may be lost");
  }
}

// Gives the kept ped while it exists and isn't the player, else the player, so a result equal to
// the player means nobody is kept.
Entity storyCharacterPed() {
  loadStoryState();
  const Entity player = playerPed();
  const Entity kept = g_state.originalPed;
  if (!kept.zero() && kept != player && entityExists(kept)) return kept;
  return player;
}

uint32_t originalCharacterId() {
  loadStoryState();
  return g_state.originalCharacter;
}

int swappedFrom() {
  loadStoryState();
  return g_state.swappedFrom;
}

// While a lead swap is in force this is the character swapped away from, not the one now played.
// Without a swap it is the current one, which may be -1.
int leadCharacter() {
  loadStoryState();
  const int s = g_state.swappedFrom;
  return s == 0 || s == 1 ? s : storyCharacter();
}

}  // namespace game

namespace engine {
game::Entity storyCharacterPed() { return game::storyCharacterPed(); }
}  // namespace engine
