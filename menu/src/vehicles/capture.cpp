// Captured vehicles in vehicles_captured.txt, the version put on a vehicle
// right after it spawned (with its preset rotation), and Delete All Spawned.
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/folders.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "vehicles/presets.h"
#include "vehicles/spawner_pages.h"
#include "vehicles/vehiclemods.h"
#include "vehicles/vehicles.h"

namespace vehicles {

namespace {
// The next preset to use, counted per model and version name. It lives in memory only, so each
// session starts again at the first preset.
std::map<uint64_t, int> g_rotation;

// The file ends in a byte other than LF (an empty or missing file does not).
bool lacksLastLf(const std::wstring& path) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return false;
  bool lacks = false;
  // Seeking one byte back from the end fails on an empty file, which leaves the answer false.
  // Binary mode makes that byte the real last one.
  if (fseek(f, -1, SEEK_END) == 0) lacks = fgetc(f) != '\n';
  fclose(f);
  return lacks;
}
}  // namespace

// Everything is read from the vehicle right away and handed over by value, because the player may
// leave or lose it while typing the name.
void captureCurrent() {
  const game::Entity vehicle = game::playerVehicle();
  if (vehicle.zero()) {
    util::notify("Get in the vehicle you want to add first");
    return;
  }
  Capture c;
  c.key = game::entityModel(vehicle);
  const models::Model* record = models::find(models::kVehicles, c.key);
  // A model missing from the list is written as its hash, which then also serves as the default
  // name.
  c.model = record ? record->name : util::format("0x%016llX", (unsigned long long)c.key);
  c.preset = appliedPreset(vehicle);
  c.presets = presets::vehiclePresets(vehicle);
  c.items = presets::vehicleItems(vehicle);
  // The nitrous Unlimited Nitrous fitted for this ride is not the car's own.
  if (vehiclemods::rideNitrous(vehicle))
    c.items.erase(std::remove(c.items.begin(), c.items.end(), vehiclemods::kBasicNitrous), c.items.end());
  const uint32_t kit = presets::vehicleKit(vehicle);
  util::log("capture %s: kit 0x%08X, %zu parts, %zu presets, preset 0x%08X", c.model.c_str(), kit, c.items.size(),
            c.presets.size(), c.preset);
  c.defaultName = record ? models::vehicleTitle(*record) : c.model;
  ui::beginTextEntry(i18n::tr("Name it (e.g. Police Lowline):"), c.defaultName,
                     [c](const std::string& typed) { saveCapture(c, typed); });
}

void saveCapture(const Capture& c, const std::string& typed) {
  std::string name = util::trim(typed);
  // Blank input, or spaces alone, takes the default name, so an entry is never saved without one.
  if (name.empty()) name = c.defaultName;
  presets::Version v;
  v.name = name;
  v.preset = c.preset;
  v.presets = c.presets;
  v.items = c.items;
  const std::string text = presets::versionText(v);
  const std::wstring path = util::dataFolder() + L"vehicles_captured.txt";
  // A last line without LF would swallow the new one.
  const bool gap = lacksLastLf(path);
  // Binary append keeps each line end a single LF, which is the byte lacksLastLf looks for.
  FILE* f = _wfopen(path.c_str(), L"ab");
  if (!f) {
    util::notifyUnsaved("Couldn't open vehicles_captured.txt to add it");
    return;
  }
  // Built whole: a vehicle with many presets and items makes a long line.
  char key[24];
  // "0x", 16 digits and the closing zero take 19 of the 24 bytes.
  snprintf(key, sizeof key, "0x%016llX", (unsigned long long)c.key);
  const std::string line = std::string(gap ? "\n" : "") + "Captured|" + c.model + "|" + key + "|" + text + "\n";
  // The end position is the file's length before the write, and the length to cut back to if the
  // write fails. It is negative if it couldn't be read, and then nothing is cut.
  _fseeki64(f, 0, SEEK_END);
  const long long before = _ftelli64(f);
  // Flushing here brings out a full disk while the file is still open and can be shortened.
  bool written = fwrite(line.data(), 1, line.size(), f) == line.size() && fflush(f) == 0;
  // A line cut short would join the next one: take it back.
  if (!written && before >= 0) _chsize_s(_fileno(f), before);
  // fclose stands first so that the file is closed even after a failed write; its own failure
  // counts as well.
  written = fclose(f) == 0 && written;
  if (!written) {
    util::log("could not add to %s", util::toUtf8(path).c_str());
    util::notifyUnsaved("Couldn't write vehicles_captured.txt");
    return;
  }
  // The list is loaded again before the page is refreshed, so the new entry can show at once.
  models::load();
  util::log("captured vehicle model %s (0x%016llX): %s", c.model.c_str(), (unsigned long long)c.key, text.c_str());
  if (!c.preset && c.presets.empty())
    util::notifyResult("Added %s under Captured (its version couldn't be read: it spawns as the plain car)",
                       name.c_str());
  else
    util::notify("Added %s under Captured", name.c_str());
  ui::refresh();
}

// Chooses a preset in three steps: the recorded one, else one matching the saved parts, else the
// next in the rotation. The name comes back unchanged on every path, also when the version is
// empty or the vehicle is gone.
std::string applyVersion(const game::Entity& vehicle, uint64_t model, const std::string& version,
                         const std::string& name) {
  const presets::Version v = presets::parseVersion(version);
  if ((!v.preset && v.presets.empty()) || !game::entityExists(vehicle)) return name;
  // Gives the new vehicle a few script waits before its kit is read or changed, and stops waiting
  // if it disappears meanwhile.
  for (int i = 0; i < 3 && game::entityExists(vehicle); ++i) hookapi::scriptWait(0);
  uint32_t preset = v.preset;
  if (!preset && !v.items.empty()) preset = presets::findPresetFor(vehicle, v.presets, v.items);
  if (!preset && !v.presets.empty()) {
    const std::string& rotationName = v.name.empty() ? name : v.name;
    // Mixing in the name's hash gives two versions of the same model separate rotations.
    const uint64_t rotationKey = model ^ (uint64_t)util::joaat(rotationName.c_str());
    int& next = g_rotation[rotationKey];
    // A new key starts at 0, so three presets come up as first, second, third and then first
    // again.
    preset = v.presets[(size_t)next % v.presets.size()];
    ++next;
  }
  // Noted only when applying worked, so a failed preset is not remembered as the vehicle's own.
  if (preset && presets::apply(vehicle, preset)) noteAppliedPreset(vehicle, preset);
  util::log("spawn \"%s\": preset 0x%08X, kit now 0x%08X, %zu parts", name.c_str(), preset,
            presets::vehicleKit(vehicle), presets::vehicleItems(vehicle).size());
  return name;
}

void deleteAllSpawned() {
  pruneSpawned();
  // A copy of the list, so deleting vehicles can't disturb the loop. Pruning before and after
  // drops entries that are already gone.
  const std::vector<game::Entity> list = spawned();
  int deleted = 0;
  for (const game::Entity& e : list) {
    if (!emptyForRemoval(e)) continue;
    game::Entity copy = e;
    // Only deletions that succeeded are counted, and the message follows that number.
    deleted += game::deleteEntity(copy) ? 1 : 0;
  }
  pruneSpawned();
  if (deleted == 1)
    util::notify("Deleted %d spawned vehicle", deleted);
  else if (deleted > 1)
    util::notify("Deleted %d spawned vehicles", deleted);
  else
    util::notify("Nothing to delete");
}

void resetRotationForTests() { g_rotation.clear(); }

}  // namespace vehicles
