// The two characters' Body Shape settings, bodyshape.ini, the deferred save,
// the reset and the random body.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "body/bodyshape.h"
#include "body/failsafe.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/log.h"

namespace bodyshape {
namespace {
// Holds both characters' Body Shape records with their change flags and save timing, and moves the
// records to and from bodyshape.ini. Menu edits go into a record and call scheduleSave; the tick
// in shapecontrols.cpp later calls saveIni once the time is due. Only values that differ from
// their default are written, and readRecord fills the same defaults back in, so the two have to
// agree.
Character g_records[2];
Changes g_changes;
SaveSchedule g_save;
bool g_loaded = false;

// Index 0 is jason and 1 lucia, here and in g_records.
const char* const kSections[2] = {"jason", "lucia"};

float clamped(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Builds "jason.body." plus the slider key for a grouped value; with an empty group it gives
// "jason.size".
std::string key(int c, const char* group, const char* name) {
  std::string k = kSections[c];
  k += '.';
  k += group;
  k += name;
  return k;
}

void setFloat(util::Ini& ini, const std::string& k, float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  util::iniSet(ini, k, text);
}

// Limits each slider to its range, so a file edited by hand can't bring in larger numbers. Base
// values are added to those already in the record, not put in their place.
void readRecord(const util::Ini& ini, int c) {
  Character& r = g_records[c];
  for (int i = 0; i < kBodyRows; ++i)
    r.body[i] = clamped(util::iniGetFloat(ini, key(c, "body.", kSliders[i].key), 0), -100, 150);
  r.size = clamped(util::iniGetFloat(ini, key(c, "", "size"), 100), 100, 200);
  for (int i = 0; i < kFaceRows; ++i)
    r.face[i] = clamped(util::iniGetFloat(ini, key(c, "face.", kFaceSliders[i].key), 0), -100, 100);
  for (int i = 0; i < kFitRows; ++i)
    r.fit[i] = clamped(util::iniGetFloat(ini, key(c, "fit.", kFitSliders[i].key), 0), kFitSliders[i].lowest, kFitHighest);
  for (int i = 0; i < kBounceRows; ++i)
    r.bounce[i] = clamped(util::iniGetFloat(ini, key(c, "bounce.", kBounceSliders[i].key), kBounceSliders[i].byDefault),
                          0, kBounceSliders[i].highest);
  r.stand = util::iniGetInt(ini, key(c, "", "stand"), 1) != 0;
  const float own = util::iniGetFloat(ini, key(c, "", "own_size"), 0);
  // Anything outside the range the tick itself accepts becomes 0, which means not measured yet and
  // makes the tick measure it again.
  r.ownSize = std::isfinite(own) && own > 0.8f && own < 1.25f ? own : 0;
  const std::string prefix = key(c, "base.", "");
  for (const auto& [k, v] : ini.pairs) {
    if (r.base.size() >= kMostBase) break;
    if (k.compare(0, prefix.size(), prefix) != 0) continue;
    const uint32_t hash = (uint32_t)std::strtoul(k.c_str() + prefix.size(), nullptr, 16);
    // NAN as the default makes a value that can't be read fail the test below and be skipped,
    // instead of becoming a base of 0.
    const float value = util::iniGetFloat(ini, k, NAN);
    if (!hash || !std::isfinite(value)) continue;
    r.base[hash] = clamped(value, -0.5f, 1.5f);
  }
}

void writeRecord(util::Ini& ini, int c) {
  const Character& r = g_records[c];
  for (int i = 0; i < kBodyRows; ++i)
    if (r.body[i] != 0) setFloat(ini, key(c, "body.", kSliders[i].key), r.body[i]);
  if (r.size != 100) setFloat(ini, key(c, "", "size"), r.size);
  for (int i = 0; i < kFaceRows; ++i)
    if (r.face[i] != 0) setFloat(ini, key(c, "face.", kFaceSliders[i].key), r.face[i]);
  for (int i = 0; i < kFitRows; ++i)
    if (r.fit[i] != 0) setFloat(ini, key(c, "fit.", kFitSliders[i].key), r.fit[i]);
  for (int i = 0; i < kBounceRows; ++i)
    if (r.bounce[i] != kBounceSliders[i].byDefault) setFloat(ini, key(c, "bounce.", kBounceSliders[i].key), r.bounce[i]);
  if (!r.stand) util::iniSetInt(ini, key(c, "", "stand"), 0);
  if (r.ownSize > 0) setFloat(ini, key(c, "", "own_size"), r.ownSize);
  for (const auto& [hash, value] : r.base) {
    char hex[12];
    std::snprintf(hex, sizeof hex, "%08X", (unsigned)hash);
    setFloat(ini, key(c, "base.", hex), value);
  }
}

// Gives a number from -low to spread - low in 10001 steps: draw(115, 45) runs from -45 to 70.
float draw(int spread, float low) { return float(std::rand() % 10001) * float(spread) / 10000.0f - low; }
}  // namespace

const char* const kIniHeader =
    "# Lumicade Body Shape (Wardrobe > Body Shape): what you set for Jason and Lucia.\n"
    "# base.* are the character's own body values, read before anything was changed: delete this file to start "
    "over.\n";

Character& character(int index) { return g_records[index == 1 ? 1 : 0]; }
Changes& changes() { return g_changes; }
SaveSchedule& saveSchedule() { return g_save; }

std::wstring iniPath() { return util::dataFolder() + L"bodyshape.ini"; }

void readRecords(const util::Ini& ini) {
  for (int c = 0; c < 2; ++c) readRecord(ini, c);
}

util::Ini fileIni() {
  util::Ini ini;
  for (int c = 0; c < 2; ++c) writeRecord(ini, c);
  return ini;
}

void loadIni() {
  if (g_loaded) return;
  // Set before reading, so that a file that can't be read is not tried again every frame.
  g_loaded = true;
  util::Ini ini;
  if (!util::readIni(ini, iniPath())) return;
  readRecords(ini);
}

bool saveIni() {
  const std::wstring path = iniPath();
  const std::string text = util::iniText(fileIni(), kIniHeader);
  // Once refused, the later tries replace the kept text without a word.
  const bool ok = g_save.refused ? util::writeFileNow(path, text) : util::saveFileNow(path, text);
  if (ok) {
    g_save.refused = false;
    g_save.backOff = 0;
    return true;
  }
  // A file held in memory is not counted as refused: no log line and no change to the later tries.
  if (util::inMemoryOnly(path)) return false;
  if (!g_save.refused) util::log("bodyshape: could not write bodyshape.ini");
  g_save.refused = true;
  return false;
}

void scheduleSave() {
  failsafe::keepPointBefore("Body Shape");
  g_save.pending = true;
  // Each call moves the time on by a second, so dragging a slider leads to one write after the
  // last change.
  g_save.due = util::now() + 1.0;
}

void resetCharacters() {
  for (Character& r : g_records) {
    Character fresh;
    // Base and own size survive the reset: the ped may still carry changed values, and only these
    // say what to go back to.
    fresh.base = std::move(r.base);
    fresh.ownSize = r.ownSize;
    r = std::move(fresh);
  }
  g_changes = {true, true, true, true};
  g_save.pending = true;
  g_save.due = util::now();
}

bool isActive(const Character& r) {
  for (float v : r.body)
    if (v != 0) return true;
  if (r.size > 100) return true;
  for (float v : r.face)
    if (v != 0) return true;
  for (float v : r.fit)
    if (v != 0) return true;
  // Only the first two bounce rows count, and the stand setting does not make a record active by
  // itself.
  return r.bounce[0] > 0 || r.bounce[1] > 0;
}

float partAverage(const Character& r, int kind) {
  if (kind < 0 || kind > 2) return 0;
  float sum = 0;
  int n = 0;
  for (int i = 0; i < kBodyRows; ++i)
    if (kSliders[i].kind == kind) {
      sum += r.body[i];
      ++n;
    }
  return n ? sum / float(n) : 0;
}

void randomBody(Character& r) {
  // One draw for fat and one for muscle are shared by all rows of that kind, so the parts match:
  // fat rows end up between -60 and 85, muscle rows between -22 and 72 before rounding.
  const float fat = draw(115, 45);
  const float muscle = draw(70, 10);
  for (int i = 0; i < kBodyRows; ++i) {
    const Slider& s = kSliders[i];
    float v;
    if (s.kind == kFat)
      v = draw(30, 15) + fat;
    else if (s.kind == kMuscle)
      v = draw(24, 12) + muscle;
    else if (s.negative)
      v = draw(85, 40);
    else
      v = draw(65, 15);
    // Rounds to steps of 5: 63 becomes 65. Only the record is filled; raising the change flags and
    // scheduling the save are left to the caller.
    r.body[i] = std::round(v / 5.0f) * 5.0f;
  }
}

// Unlike resetCharacters this drops base and own size too, and lets loadIni read the file again.
void resetShapeFile() {
  g_records[0] = Character{};
  g_records[1] = Character{};
  g_changes = {};
  g_save = {};
  g_loaded = false;
}

}  // namespace bodyshape
