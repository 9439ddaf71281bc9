// Saved loadouts: 200 slots, how many the pages show, loadouts_saved.ini
// (written whole at every change), the one-time move of loadouts.txt, and
// saving, storing, renaming, deleting and adding slots.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/clock.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "services/itemkeys.h"
#include "ui/nav.h"
#include "ui/secondpress.h"
#include "weapons/loadouts.h"

namespace weapons {
namespace {
// Holds the saved loadouts in one Store and keeps loadouts_saved.ini in step with it.
// loadSavedLoadouts fills the store once, and the functions that change it call that first, so a
// write can't replace the file with slots never read. A change to a slot's loadout or name calls
// beforeChange while the old key can still be read, then alters the slot, then writes the file.
// savedSlot, openSlot and slotCount don't load, so their callers must have done so.
constexpr int kMinShown = 10, kStep = 10;

// A slot is empty when its loadout has no weapons. slots has 200 entries throughout; count, from
// 10 to 200, says only how many of them the pages show.
struct Store {
  std::vector<Loadout> slots = std::vector<Loadout>(kSlotCount);
  int count = kMinShown;
  bool loaded = false;
  int open = -1;
  ui::SecondPress deletePress;
};
Store g;
// savedSlot returns this by reference for a slot out of range, so it has to live as long as the
// program.
const Loadout kEmpty;

// Rounds up to whole steps: 0 stays 0, 1 gives 10, 10 stays 10 and 23 gives 30.
int roundUp(int n) { return (n + kStep - 1) / kStep * kStep; }
// Text that isn't hex gives 0, which readWeapons drops and which means none for the weapon in
// hand.
uint32_t readHex(const std::string& text) { return (uint32_t)strtoul(text.c_str(), nullptr, 16); }
std::vector<uint32_t> readWeapons(const std::string& field) {
  std::vector<uint32_t> out;
  for (const std::string& piece : util::split(field, ',')) {
    const uint32_t h = readHex(util::trim(piece));
    if (h) out.push_back(h);
  }
  return out;
}
bool validSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
int setupsWithParts(const Loadout& l) {
  int n = 0;
  for (const wmods::Setup& s : l.setups) n += wmods::countsText(s) != i18n::tr("stock");
  return n;
}

std::string keyOf(int slot, const std::string& name) { return util::formatEnglish("%d. %s", slot + 1, name.c_str()); }

// Before the slot takes another name or loadout: its bindings and favorites
// follow a rename, and are gone when another loadout or none takes its place.
void beforeChange(int slot, const std::string& name, bool rename) {
  const std::string now = savedLoadoutKey(slot);
  const std::string next = name.empty() ? std::string() : keyOf(slot, name);
  // An empty slot has no key that anything could follow, and an equal key needs no change: saving
  // over "3. Home" under the name Home keeps its bindings.
  if (now.empty() || now == next) return;
  itemkeys::change("loadout", {{now, rename ? next : std::string()}});
}

void readSaved(const std::wstring& path) {
  util::Ini ini;
  util::readIni(ini, path);
  // Keeps an edited file within limits: count=5 becomes 10 and count=500 becomes 200.
  g.count = std::max(kMinShown, std::min(kSlotCount, util::iniGetInt(ini, "count", kMinShown)));
  for (const auto& [key, value] : ini.pairs) {
    if (key.rfind("slot.", 0) != 0) continue;
    // Skips the five characters of "slot.". A key without a number after them gives 0 and is
    // refused below.
    const long n = atol(key.c_str() + 5);
    const std::vector<std::string> fields = util::split(value, '|');
    // Name, weapon in hand and weapons are required; the setups may be absent.
    if (n < 1 || n > kSlotCount || fields.size() < 3 || util::trim(fields[0]).empty()) continue;
    Loadout l;
    l.name = util::trim(fields[0]);
    l.inHand = readHex(fields[1]);
    l.weapons = readWeapons(fields[2]);
    if (fields.size() > 3)
      for (const std::string& piece : util::split(fields[3], ';')) {
        wmods::Setup s;
        // A setup that doesn't parse is dropped alone; the loadout keeps its weapons and other
        // setups.
        if (wmods::parseSetup(piece, s)) l.setups.push_back(s);
      }
    if (l.weapons.empty()) continue;
    g.slots[(size_t)n - 1] = l;
    // A used slot must be shown even if count says less: slot 23 with count=10 raises it to 30.
    g.count = std::max(g.count, std::min(kSlotCount, roundUp((int)n)));
  }
}

void moveOldFile() {
  size_t moved = 0;
  for (const std::string& raw : util::readLines(util::dataFolder() + L"loadouts.txt")) {
    const std::string line = util::trim(raw);
    if (line.empty() || line[0] == '#' || moved >= (size_t)kSlotCount) continue;
    const std::vector<std::string> fields = util::split(line, '|');
    if (fields.size() < 2 || util::trim(fields[0]).empty()) continue;
    Loadout l;
    l.name = util::trim(fields[0]);
    l.weapons = readWeapons(fields[1]);
    if (l.weapons.empty()) continue;
    // Moved loadouts fill the slots from the first without gaps, whatever lines were skipped
    // between them.
    g.slots[moved++] = l;
  }
  g.count = std::max(kMinShown, std::min(kSlotCount, roundUp((int)moved)));
  // With nothing moved no file is written, so the next start looks for the old list again.
  if (moved > 0) {
    util::log("weapons: %zu loadouts of loadouts.txt moved into Saved Loadouts' slots", moved);
    writeSavedLoadouts();
  }
}
}  // namespace

std::wstring savedLoadoutsPath() { return util::dataFolder() + L"loadouts_saved.ini"; }

void loadSavedLoadouts() {
  if (g.loaded) return;
  g.loaded = true;
  g.slots.assign(kSlotCount, Loadout{});
  g.count = kMinShown;
  const std::wstring path = savedLoadoutsPath();
  // The old list is read only while the new file doesn't exist, so loadouts deleted later don't
  // come back from it.
  if (util::fileExists(path))
    readSaved(path);
  else
    moveOldFile();
}

// readSaved must be able to read what is written here. A loadout Home without setups in index 2
// becomes "slot.3=Home|00000000|5DD5E66D,298D4E30|".
std::string savedLoadoutsText() {
  std::string text =
      "# Lumicade saved loadouts (Weapons > Loadouts): slot.N = name|weapon in hand|weapons|setups (hex).\n"
      "# A setup is WEAPON:BASE PART:slot=part,... (an empty slot =0). count = how many slots the page shows "
      "(10-200).\n";
  text += "count=" + std::to_string(g.count) + "\n";
  char hand[16];
  for (size_t i = 0; i < g.slots.size(); ++i) {
    const Loadout& l = g.slots[i];
    // Empty slots are left out, which is how a deleted loadout disappears from the file.
    if (l.weapons.empty()) continue;
    snprintf(hand, sizeof hand, "%08X", (unsigned)l.inHand);
    std::string weapons, setups;
    for (uint32_t w : l.weapons) {
      char h[16];
      snprintf(h, sizeof h, "%08X", (unsigned)w);
      weapons += (weapons.empty() ? "" : ",") + std::string(h);
    }
    for (const wmods::Setup& s : l.setups) setups += (setups.empty() ? "" : ";") + wmods::setupText(s);
    text += "slot." + std::to_string(i + 1) + "=" + l.name + "|" + hand + "|" + weapons + "|" + setups + "\n";
  }
  return text;
}

// Tells the player about a failure itself, so callers only hold back their success message. The
// change stays in memory either way.
bool writeSavedLoadouts() {
  if (!util::writeFileNow(savedLoadoutsPath(), savedLoadoutsText())) {
    util::notifyUnsaved("Couldn't save loadouts_saved.ini");
    return false;
  }
  return true;
}

std::string cleanLoadoutName(const std::string& typed, const std::string& fallback) {
  std::string s = typed;
  // A bar or line break in a name would split its record in the file. " Home|Base " becomes "Home
  // Base", and a name of blanks only gives the fallback.
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '|') c = ' ';
  s = util::trim(s);
  return s.empty() ? fallback : s;
}

void saveCurrentLoadout(int slot, const std::string& typed) {
  loadSavedLoadouts();
  if (!validSlot(slot)) return;
  const std::string name = cleanLoadoutName(typed, util::format("Loadout %d", slot + 1));
  const Loadout l = captureLoadout(game::playerPed(), name);
  // Checked before beforeChange, so a refused save leaves both the slot and its bindings alone.
  if (l.weapons.empty()) {
    util::notify("You aren't carrying any weapons to save");
    return;
  }
  beforeChange(slot, name, false);
  g.slots[(size_t)slot] = l;
  if (!writeSavedLoadouts()) {
    ui::refresh();
    return;
  }
  const int n = setupsWithParts(l);
  util::notify("Saved \"%s\" in slot %d: %d weapon%s, %d with parts or finishes", name.c_str(), slot + 1,
               (int)l.weapons.size(), i18n::pluralS((long long)l.weapons.size()), n);
  ui::refresh();
}

// The loadout is taken by value because its name is set here. edited decides whether bindings and
// favorites move to the new key or are dropped.
void storeLoadoutAs(int slot, Loadout loadout, const std::string& typed, bool edited) {
  loadSavedLoadouts();
  if (!validSlot(slot)) return;
  loadout.name = cleanLoadoutName(typed, util::format("Loadout %d", slot + 1));
  beforeChange(slot, loadout.name, edited);
  g.slots[(size_t)slot] = loadout;
  if (writeSavedLoadouts()) util::notify("Saved \"%s\" in slot %d", loadout.name.c_str(), slot + 1);
}

void renameOpenSlot(const std::string& typed) {
  loadSavedLoadouts();
  if (!validSlot(g.open) || g.slots[(size_t)g.open].weapons.empty()) return;
  Loadout& l = g.slots[(size_t)g.open];
  // A blank entry falls back to the present name, so the key doesn't change.
  const std::string name = cleanLoadoutName(typed, l.name);
  beforeChange(g.open, name, true);
  l.name = name;
  writeSavedLoadouts();
  ui::refresh();
}

void deleteOpenSlot() {
  loadSavedLoadouts();
  if (!validSlot(g.open)) return;
  const double now = util::now();
  // The second press must come for the same slot: a press on another slot
  // only asks again.
  if (!g.deletePress.confirm(std::to_string(g.open), now)) return;
  // Copied before the slot is emptied, for the message below.
  const std::string name = g.slots[(size_t)g.open].name;
  beforeChange(g.open, std::string(), false);
  g.slots[(size_t)g.open] = Loadout{};
  // With no open slot the saved loadout's page builds no rows and a late rename does nothing.
  g.open = -1;
  if (writeSavedLoadouts()) util::notify("Deleted \"%s\"", name.c_str());
  ui::back();
}

void addMoreSlots() {
  loadSavedLoadouts();
  // Stops at the limit: a count of 195 read from the file becomes 200, not 205.
  g.count = std::min(kSlotCount, g.count + kStep);
  writeSavedLoadouts();
  ui::refresh();
}

std::string freeSlotsText() {
  loadSavedLoadouts();
  int used = 0;
  for (const Loadout& l : g.slots) used += !l.weapons.empty();
  // Free slots out of those shown: 7 used of 20 reads "13 / 20".
  return util::format("%d / %d", std::max(0, g.count - used), g.count);
}

// Searches the shown slots only, so -1 can also mean that more have to be added first.
int firstFreeSlot() {
  loadSavedLoadouts();
  for (int i = 0; i < g.count; ++i)
    if (g.slots[(size_t)i].weapons.empty()) return i;
  return -1;
}

// The reference points into the store and shows whatever the slot holds later, so copy what must
// outlast a save or delete.
const Loadout& savedSlot(int slot) { return validSlot(slot) ? g.slots[(size_t)slot] : kEmpty; }
std::string savedLoadoutKey(int slot) {
  return savedSlot(slot).weapons.empty() ? std::string() : keyOf(slot, savedSlot(slot).name);
}
// Callers write through this reference unchecked, so whoever uses the value tests its range first.
int& openSlot() { return g.open; }
int slotCount() { return g.count; }

void resetSlotsForTests() { g = Store{}; }

}  // namespace weapons
