// Saved weapons: weapons_saved.ini and the one-time move of the older
// "wsetup." entries out of settings.ini, saving the gun in hand, the Saved
// Weapons, Save Weapon in Hand As... and Saved Weapon pages, and the job
// that puts a saved weapon back on.
#include <algorithm>
#include <cstdlib>

#include "core/clock.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "services/itemkeys.h"
#include "services/settings.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/secondpress.h"
#include "ui/textentry.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace wmods {
namespace {
// Native putOnJob asks whether the ped has the weapon, before putting it in hand.
constexpr uint64_t kHasGotWeapon = 0x770BD74372134FD0ull;

// Slot N of the file and the pages is index N - 1 here. A free slot keeps its place with weapon 0,
// so deleting never shifts the others.
std::vector<SavedWeapon> g_saved;
// How many slots the pages offer, from 10 to 200; the storage itself has kSavedSlots entries
// whatever this says.
int g_count = 10;
int g_open = -1;
bool g_loaded = false;
// The Delete confirmation: the slot it was asked for and until when.
ui::SecondPress g_deletePress;

std::wstring savedPath() { return util::dataFolder() + L"weapons_saved.ini"; }
// Rounds up to a full ten within 10 to 200: 0 gives 10, 11 gives 20, 20 stays 20 and 201 gives
// 200.
int roundUp10(int n) { return std::min(200, std::max(10, (n + 9) / 10 * 10)); }

// Takes an index past the end too, and answers false for it, so callers needn't check the range
// first.
bool used(size_t i) { return i < g_saved.size() && g_saved[i].setup.weapon != 0; }

// The older settings.ini entries, moved once when the file is absent.
void moveOlderEntries() {
  util::Ini ini;
  util::readIni(ini, settings::iniPath());
  int moved = 0;
  for (const auto& [key, value] : ini.pairs) {
    // Keeps moved a valid index for the store below; entries beyond the last slot aren't taken.
    if (moved >= (int)kSavedSlots) break;
    if (key.rfind("wsetup.", 0) != 0) continue;
    // The value reads WEAPON|name|slot:part,slot:part with hashes in hex. There is no base part in
    // it, so setup.base keeps its default.
    const std::vector<std::string> fields = util::split(value, '|');
    if (fields.size() < 3) continue;
    SavedWeapon entry;
    entry.setup.weapon = (uint32_t)strtoul(fields[0].c_str(), nullptr, 16);
    entry.name = cleanName(fields[1]);
    for (const std::string& piece : util::split(fields[2], ',')) {
      const size_t colon = piece.find(':');
      if (colon == std::string::npos) continue;
      entry.setup.pairs.push_back({(uint32_t)strtoul(piece.substr(0, colon).c_str(), nullptr, 16),
                                   (uint32_t)strtoul(piece.substr(colon + 1).c_str(), nullptr, 16)});
    }
    if (!entry.setup.weapon || entry.name.empty()) continue;
    // Entries fill the slots from the first on, in the order they are read; whatever follows
    // "wsetup." in the key plays no part.
    g_saved[(size_t)moved++] = std::move(entry);
  }
  // With nothing moved no file is written, so the older settings are looked through again on the
  // next start.
  if (!moved) return;
  g_count = roundUp10(moved);
  util::log("wmods: moved %d saved weapons out of settings.ini", moved);
  // The old keys go only once the new file holds them.
  if (!writeSaved()) return;
  util::writeIniAsync(settings::linesWithout({"wsetup."}), settings::iniPath(), settings::kShortHeader);
}

// Returns 0 after telling the player why, so callers just stop on 0.
uint32_t heldWithParts() {
  const uint32_t hand = weaponInHand();
  if (hasParts(hand)) return hand;
  util::notify("Hold the weapon you want to save first");
  return 0;
}

// Looks at the slots the pages show, not the whole storage: with a count of 10 all used it gives
// -1, though slot 11 is free, until more slots are added.
int firstFree() {
  for (int i = 0; i < g_count && i < (int)kSavedSlots; ++i)
    if (!used((size_t)i)) return i;
  return -1;
}

// Before the slot takes another name or weapon: its bindings and favorites
// follow a rename, and are gone when another weapon or none takes its place.
void beforeChange(size_t slot, const std::string& name, bool rename) {
  // savedKey reads the name the slot holds now, which is why this must be called before g_saved is
  // touched.
  const std::string now = savedKey(slot);
  // Has to come out exactly as savedKey will build it after the change, or the bindings would
  // follow to a key no slot has.
  const std::string next = name.empty() ? std::string() : util::formatEnglish("%d. %s", (int)slot + 1, name.c_str());
  // An empty slot has no key to move. An unchanged key means bindings stay, even when another
  // weapon is saved under the same name in the same slot.
  if (now.empty() || now == next) return;
  // For slot index 2, "3. Rifle" renamed to Carbine moves to "3. Carbine"; without rename it moves
  // to an empty key, which drops it.
  itemkeys::change("weapon_setup", {{now, rename ? next : std::string()}});
}

// The save happens in the callback once the text is entered. It uses the slot and weapon from when
// the question was asked, even if the player has since changed weapons.
void askName(size_t index, uint32_t weapon, const std::string& start, bool goBack) {
  ui::beginTextEntry("Name this weapon:", start, [index, weapon, goBack](const std::string& text) {
    saveWeapon(index, weapon, text);
    if (goBack) ui::back();
  });
}
}  // namespace

// Ensures the full number of entries, so indexes below kSavedSlots are valid, but doesn't read the
// file; callers that want the saved weapons run loadSaved first.
std::vector<SavedWeapon>& savedWeapons() {
  if (g_saved.size() != kSavedSlots) g_saved.resize(kSavedSlots);
  return g_saved;
}
int& savedSlotCount() { return g_count; }
int& openSlot() { return g_open; }

void loadSaved() {
  if (g_loaded) return;
  // Set before the reading, so a missing or unreadable file isn't tried again on each of the many
  // calls.
  g_loaded = true;
  g_saved.assign(kSavedSlots, SavedWeapon{});
  g_count = 10;
  const std::wstring path = savedPath();
  if (!util::fileExists(path)) {
    moveOlderEntries();
    return;
  }
  util::Ini ini;
  util::readIni(ini, path);
  const int count = util::iniGetInt(ini, "count", 10);
  // A missing, zero or negative count becomes 10 and 250 becomes 200; one in between, such as 15,
  // is kept as it is.
  g_count = count <= 10 ? 10 : std::min(count, 200);
  for (const auto& [key, value] : ini.pairs) {
    if (key.rfind("slot.", 0) != 0) continue;
    // Skips the five characters of "slot.": "slot.7" gives 7 and is stored at index 6. Text that
    // isn't a number gives 0 and is refused below.
    const long number = atol(key.c_str() + 5);
    // Everything up to the first bar is the name, so a name must not contain one.
    const size_t bar = value.find('|');
    if (bar == std::string::npos || number < 1 || number > 200) continue;
    SavedWeapon entry;
    entry.name = cleanName(value.substr(0, bar));
    // A line with no usable name or setup is passed over and its slot stays empty; the other lines
    // still load.
    if (entry.name.empty() || !parseSetup(value.substr(bar + 1), entry.setup)) continue;
    g_saved[(size_t)number - 1] = std::move(entry);
    // Raises the count when a slot lies beyond it: with count=10, a weapon in slot 37 makes it 40,
    // so the weapon is on the page.
    g_count = std::max(g_count, roundUp10((int)number));
  }
}

// Writes the whole file from memory, so the saved weapons must have been loaded before. On failure
// it tells the player and returns false; what is in memory stays changed.
bool writeSaved() {
  // Called for its resize alone.
  savedWeapons();
  std::string text =
      "# Lumicade saved weapons (Weapons > Customize Weapons > Saved Weapons): slot.N = "
      "name|WEAPON:BASE PART:slot=part,...\n"
      "# (hex; an empty slot =0). count = how many slots the page shows (10-200).\n";
  text += util::format("count=%d\n", g_count);
  for (size_t i = 0; i < g_saved.size(); ++i)
    if (used(i))  // built whole: a long name never cuts the line
      text += "slot." + std::to_string(i + 1) + "=" + g_saved[i].name + "|" + setupText(g_saved[i].setup) + "\n";
  if (util::writeFileNow(savedPath(), text)) return true;
  util::notifyUnsaved("Couldn't save weapons_saved.ini");
  return false;
}

// Counts what is in memory, so it gives 0 before loadSaved has run.
int usedSavedCount() {
  int n = 0;
  for (size_t i = 0; i < g_saved.size(); ++i) n += used(i);
  return n;
}

// Stores the weapon as it is on the player now in the given slot, replacing what was there. An
// empty name falls back to the weapon's display name.
void saveWeapon(size_t index, uint32_t weapon, const std::string& typedName) {
  loadSaved();
  if (index >= kSavedSlots) return;
  std::string name = cleanName(typedName);
  if (name.empty()) name = weapons::displayName(weapon);
  Setup setup;
  // Captured before anything changes, so a weapon that can't be read leaves the slot, its bindings
  // and the file alone.
  if (!captureSetup(game::playerPed(), weapon, setup)) {
    util::notify("Own the weapon first (as Jason or Lucia): there's nothing on it to save");
    return;
  }
  // Saving isn't a rename: if the name differs, bindings and favorites of the slot's former weapon
  // are dropped, not moved to the new one.
  beforeChange(index, name, false);
  g_saved[index] = {name, setup};
  if (writeSaved())
    util::notify("Saved \"%s\" in slot %d: %s", name.c_str(), (int)index + 1, countsText(setup).c_str());
  ui::refresh();
}

void saveInHandAt(size_t index) {
  loadSaved();
  if (index >= kSavedSlots) return;
  const uint32_t weapon = heldWithParts();
  if (!weapon) return;
  // Offers the slot's present name when it has one, so confirming it unchanged keeps the key and
  // its bindings. The page closes after the save.
  askName(index, weapon, used(index) ? g_saved[index].name : weapons::displayName(weapon), true);
}

void saveInHandFirstFree() {
  loadSaved();
  const uint32_t weapon = heldWithParts();
  if (!weapon) return;
  const int free = firstFree();
  if (free < 0) {
    if (g_count < 200)
      util::notify("Every slot is used: Add More Slots, or Save Weapon in Hand As... over one");
    else
      util::notify("All 200 slots are used: Save Weapon in Hand As... over one");
    return;
  }
  askName((size_t)free, weapon, weapons::displayName(weapon), false);
}

// Saves the weapon whose page is open, which needn't be the one in hand. Whether the player has it
// comes out in saveWeapon, after the name is entered.
void saveSelectedWeapon() {
  loadSaved();
  const uint32_t weapon = selectedWeapon();
  const int free = firstFree();
  if (free < 0) {
    if (g_count < 200)
      util::notify("Every slot is used: Add More Slots on Saved Weapons");
    else
      util::notify("All 200 slots are used");
    return;
  }
  askName((size_t)free, weapon, weapons::displayName(weapon), false);
}

// The name bindings and favorites know a slot by: index 2 with "Rifle" is "3. Rifle".
// formatEnglish keeps it the same in each menu language. A free slot has an empty key.
std::string savedKey(size_t slot) {
  return used(slot) ? util::formatEnglish("%d. %s", (int)slot + 1, g_saved[slot].name.c_str()) : std::string();
}

// Finds the slot index for a key, or -1. The full "3. Rifle" form is tried first; oldForms also
// accepts a slot number or a bare name.
int findSaved(const std::string& key, bool oldForms) {
  loadSaved();
  for (size_t i = 0; i < kSavedSlots; ++i)
    if (used(i) && ui::keyEquals(savedKey(i), key)) return (int)i;
  if (!oldForms || key.empty()) return -1;
  if (key.find_first_not_of("0123456789") == std::string::npos) {
    // Longer than three digits can't be a slot number, and stopping here keeps atoi within range.
    // A key made of digits is never looked up as a name.
    if (key.size() > 3) return -1;
    const int number = atoi(key.c_str());
    return number >= 1 && number <= 200 && used((size_t)number - 1) ? number - 1 : -1;
  }
  // Names may repeat across slots; the lowest slot wins.
  for (size_t i = 0; i < kSavedSlots; ++i)
    if (used(i) && ui::keyEquals(g_saved[i].name, key)) return (int)i;
  return -1;
}

// Adds the row of a favorite, or returns false when its weapon is gone. A bare name isn't accepted
// here: older forms are allowed just for an id of digits alone. An empty id passes that test, but
// findSaved turns it down.
bool savedFavoriteRow(ui::Menu& page, const std::string& id) {
  // The slot number alone (a favorite from before) or the slot and its name.
  const int slot = findSaved(id, id.find_first_not_of("0123456789") == std::string::npos);
  if (slot < 0) return false;
  addSavedRow(page, (size_t)slot);
  return true;
}

// Returns true once the slot has been emptied in memory, even if the file couldn't be written. The
// first press returns false and just starts the wait for the second.
bool pressDelete(size_t slot, double now) {
  loadSaved();
  if (!used(slot)) return false;
  // A second press counts only on the slot that asked, before its deadline.
  if (!g_deletePress.confirm(std::to_string(slot), now)) return false;
  // Copied because the slot is cleared before the notice that names it.
  const std::string name = g_saved[slot].name;
  // The empty name makes the next key empty, so bindings and favorites of the slot are dropped. It
  // must come before the slot is cleared, while savedKey still has a key to give.
  beforeChange(slot, std::string(), false);
  g_saved[slot] = SavedWeapon{};
  // The open slot is now empty, so the Saved Weapon page has nothing to show.
  g_open = -1;
  if (writeSaved()) util::notify("Deleted \"%s\"", name.c_str());
  return true;
}

void buildSavedPage(ui::Menu& page) {
  loadSaved();
  page.addAction("Save Weapon in Hand...",
                 "Saves the weapon in your hands exactly as it is (parts, finishes, unique variant) in the first free "
                 "slot.",
                 saveInHandFirstFree);
  page.addLink("Save Weapon in Hand As...", pages().saveAs, "Into a slot you pick, replacing what's there.", nullptr);
  int usedShown = 0;
  for (int i = 0; i < g_count && i < (int)kSavedSlots; ++i)
    if (used((size_t)i)) {
      addSavedRow(page, (size_t)i);
      ++usedShown;
    }
  // Free among the slots shown: 20 slots with 7 used reads "13 / 20". Both numbers are fixed when
  // the page is built, so adding slots refreshes it.
  const int count = g_count, free = std::max(0, g_count - usedShown);
  page.addInfo("Free Slots", "Saved weapons are kept in Lumicade\\weapons_saved.ini.",
               [free, count] { return util::format("%d / %d", free, count); });
  if (g_count < 200)
    page.addAction("Add More Slots", util::format(i18n::tr("10 more weapon slots (%d now, up to %d).").c_str(), g_count, 200),
                   [] {
                     g_count = std::min(g_count + 10, 200);
                     writeSaved();
                     ui::refresh();
                   });
}

void buildSaveAsPage(ui::Menu& page) {
  loadSaved();
  for (int i = 0; i < g_count && i < (int)kSavedSlots; ++i) {
    const size_t index = (size_t)i;
    // A used row is keyed by savedKey, an empty one by an English text, so neither key depends on
    // the menu's language.
    if (used(index))
      page.addAction(util::format("%d. %s", i + 1, g_saved[index].name.c_str()),
                     "Replaces this one with the weapon in your hands.", [index] { saveInHandAt(index); })
          .rowKey(savedKey(index));
    else
      page.addAction(util::format(i18n::tr("%d. (empty)").c_str(), i + 1), "Saves the weapon in your hands here.",
                     [index] { saveInHandAt(index); })
          .rowKey(util::formatEnglish("%d. (empty)", i + 1));
  }
}

void buildSavedWeaponPage(ui::Menu& page) {
  loadSaved();
  // No open slot, or one that has been emptied, gives a page without rows.
  if (g_open < 0 || g_open >= (int)kSavedSlots || !used((size_t)g_open)) return;
  const size_t slot = (size_t)g_open;
  // A copy, since the rows' handlers can run after the slot has been changed.
  const SavedWeapon saved = g_saved[slot];
  page.title = saved.name;
  page.addAction("Put It On",
                 "Equips the weapon exactly as saved: parts, finishes and unique variant (given first if needed).",
                 [slot] { queuePutOn(slot); });
  // Passes the weapon and name the slot had when the page was built. With the same name the key
  // doesn't change, so bindings stay.
  page.addAction("Overwrite With It As It Is Now", "Saves this weapon again as you have it now.",
                 [slot, saved] { saveWeapon(slot, saved.setup.weapon, saved.name); });
  const uint32_t weapon = saved.setup.weapon;
  page.addLink("Customize It", pages().weapon, "Its page in Customize Weapons.", [weapon] { selectWeapon(weapon); });
  page.addAction("Rename...", "Give it a new name.", [slot, saved] {
    ui::beginTextEntry("New name:", saved.name, [slot](const std::string& text) {
      const std::string name = cleanName(text);
      // Checked again because the slot may have been emptied while the text entry was open.
      if (name.empty() || !used(slot)) return;
      // Before the new name is stored, so the old key can still be built; with rename set,
      // bindings and favorites go along.
      beforeChange(slot, name, true);
      g_saved[slot].name = name;
      writeSaved();
      ui::refresh();
    });
  });
  page.addAction("Delete", "Press twice to empty this slot.", [slot] {
    if (pressDelete(slot, util::now())) ui::back();
  });
  const WeaponRow* row = rowOf(weapon);
  if (!row) return;
  // A base of 0 or the weapon's standard one means no unique variant, so no row is added.
  if (saved.setup.base && saved.setup.base != row->standardBase) {
    std::string name = i18n::trNameHash("weapon", saved.setup.base, "");
    if (name.empty()) name = util::format("%08X", (unsigned)saved.setup.base);
    page.addInfo("Unique Variant", "", [name] { return name; });
  }
  for (const auto& [slotHash, part] : saved.setup.pairs) {
    // A part of 0 is a slot saved as empty.
    if (!part) continue;
    for (uint16_t s = 0; s < row->slotCount; ++s) {
      const SlotRow& slotRow = kSlotRows[row->firstSlot + s];
      if (slotRow.hash != slotHash) continue;
      std::string label = i18n::tr(slotKindName(slotRow.kind, false));
      // A finish region's label takes both forms of the kind's name, the region form first.
      if (slotRow.region) label = i18n::tr(slotKindName(slotRow.kind, true)) + " " + label;
      const Choices choices = slotChoices(slotRow);
      // Stays empty when the saved part isn't among the slot's choices; the row then shows without
      // a value.
      std::string value;
      for (size_t c = 0; c < choices.hashes.size(); ++c)
        if (choices.hashes[c] == part) {
          value = choices.labels[c];
          break;
        }
      page.addInfo(label, "", [value] { return value; });
      break;
    }
  }
}

// Puts a saved weapon back on, giving it first when it can't be read on the player. It waits
// within the script, so it belongs in a job, which is how queuePutOn runs it.
void putOnJob(const SavedWeapon& saved) {
  const game::Entity ped = game::playerPed();
  const uint32_t weapon = saved.setup.weapon;
  WeaponState state;
  if (!readWeapon(ped, weapon, state, nullptr)) {
    weapons::giveTo(ped, weapon);
    // A weapon just given may take a while to become readable: it is tried up to 30 times, 100 ms
    // apart, so about 3 seconds at most. The setup is applied afterwards either way.
    for (int i = 0; i < 30 && !readWeapon(ped, weapon, state, nullptr); ++i) hookapi::scriptWait(100);
  }
  int notTaken = 0;
  const int set = applySetup(ped, saved.setup, &notTaken);
  // The native's answer is taken from the low byte of the result alone.
  if (game::invokeNative(kHasGotWeapon, ped, weapon, 0, false) & 0xFF) setCurrentWeapon(ped, weapon, 1, 0, 0, 0, 0);
  // Skipped when applySetup changed nothing.
  if (set) refreshInHand(ped, weapon);
  if (notTaken)
    util::notifyResult("%s: %d set, %d the game didn't take", saved.name.c_str(), set, notTaken);
  else
    util::notify("%s: on (%d changed)", saved.name.c_str(), set);
  ui::refresh();
}

void queuePutOn(size_t slot) {
  loadSaved();
  if (!used(slot)) return;
  // The job gets its own copy, so renaming, overwriting or deleting the slot while it waits in the
  // queue doesn't affect what is fitted.
  const SavedWeapon saved = g_saved[slot];
  jobs::enqueue(util::format("Fitting %s", saved.name.c_str()).c_str(), [saved] { putOnJob(saved); });
}

// Returns this state to that of a fresh start; with g_loaded false the next loadSaved reads the
// file again. The kept list positions are cleared too, so pages built earlier must not be used
// afterwards.
void resetSavedForTests() {
  g_saved.clear();
  g_count = 10;
  g_open = -1;
  g_loaded = false;
  g_deletePress.clear();
  resetShownForTests();
  clearChoices();
  selectedRegion().clear();
}

}  // namespace wmods
