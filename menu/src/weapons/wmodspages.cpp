// The Customize Weapons pages: the weapon in hand and carried ones, Every
// Weapon and its search, a weapon's page with a list row per part slot, its
// About page and the saved weapons' rows; their registration.
#include <algorithm>
#include <cstring>
#include <map>

#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/text.h"
#include "core/world.h"
#include "services/favorites.h"
#include "services/itemkeys.h"
#include "services/search.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace wmods {
namespace {
// Native that writes the held weapon's hash into a buffer; weaponInHand reads it from there, not
// from the call's return value.
constexpr uint64_t kGetCurrent = 0x465FE2ABC5781BB4ull;

// Filled by registerPages. The row builders here read it when a page is built, so registration has
// to come first.
PageIndexes g_pages;
// Node-based: a list row keeps its entry's address until the map is cleared.
std::map<uint32_t, int> g_choice;
std::string g_region;

// Eight upper-case digits, padded with zeros: 0x1A2B gives 00001A2B.
std::string hex(uint32_t h) { return util::format("%08X", (unsigned)h); }
// Gives a row a label even when the weapon has no display name, by falling back to its hash.
std::string nameOr(uint32_t weapon) {
  const std::string name = weapons::displayName(weapon);
  return name.empty() ? hex(weapon) : name;
}

// The weapons with parts that have a display name, by name then hash.
std::vector<std::pair<std::string, uint32_t>> namedWeapons(const std::string& lowerQuery) {
  std::vector<std::pair<std::string, uint32_t>> out;
  for (const WeaponRow& row : kWeaponRows) {
    const std::string name = weapons::displayName(row.hash);
    // Unlike nameOr, this drops a weapon without a display name, so neither Every Weapon nor the
    // search lists it.
    if (name.empty()) continue;
    // Folds the name but not the query: the caller has to pass it already folded or nothing with
    // capitals would match. An empty query keeps each named weapon.
    if (!lowerQuery.empty() && util::foldCase(name).find(lowerQuery) == std::string::npos) continue;
    out.push_back({name, row.hash});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Adds the five setups and the save row. When the weapon's state couldn't be read the rows still
// appear, but each is marked with notInThisBuild.
void setupRows(ui::Menu& page, uint32_t weapon, bool read) {
  static const struct {
    const char* label;
    const char* help;
  } kSetups[] = {
      {"Stock Setup", "Every part back to the one it comes with, optional ones off, finishes the game's own."},
      {"Best Handling", "In each slot the part that handles best (then the most of the rest). Finishes stay."},
      {"Best Accuracy", "In each slot the most accurate part. Finishes stay."},
      {"Best Range", "In each slot the part with the most range. Finishes stay."},
      {"Random Setup", "Anything in every slot, finishes too."},
  };
  // The position in kSetups is the mode number runSetup gets, so 0 is Stock Setup and 4 is Random
  // Setup. Reordering the table changes what a row does, and a new entry needs this bound raised
  // too.
  for (int mode = 0; mode < 5; ++mode) {
    page.addAction(kSetups[mode].label, kSetups[mode].help, [weapon, mode] { runSetup(weapon, mode); });
    if (!read) page.notInThisBuild();
  }
  // The setups above keep the weapon they were built for, while this handler reads
  // selectedWeapon() at the moment it is pressed.
  page.addAction("Save This Weapon...",
                 "Saves it exactly as it is now (parts, finishes, unique variant) in the first free Saved Weapons "
                 "slot.",
                 saveSelectedWeapon);
  if (!read) page.notInThisBuild();
}
}  // namespace

const PageIndexes& pages() { return g_pages; }
// Finds the list position kept for a slot, or starts it from what is fitted now. currentChoice is
// asked just the first time, so a choice moved with Left / Right but not yet fitted survives a
// rebuild of the page. The returned pointer goes straight into the list row.
int* choiceEntry(const SlotRow& slot, const Choices& choices) {
  auto at = g_choice.find(slot.hash);
  if (at == g_choice.end()) at = g_choice.emplace(slot.hash, currentChoice(slot, choices)).first;
  return &at->second;
}
// Ends the life of each pointer choiceEntry has handed out; a page holding such pointers must be
// built again before its lists are used.
void clearChoices() { g_choice.clear(); }
std::string& selectedRegion() { return g_region; }

// Makes this the weapon the shared weapon page shows. The kept positions are keyed by slot hash
// alone, without the weapon, so they are dropped here; otherwise a slot hash shared by two weapons
// would show the previous weapon's position.
void selectWeapon(uint32_t weapon) {
  selectedWeapon() = weapon;
  g_choice.clear();
}

uint32_t weaponInHand() {
  // Zeroed first, so the result is 0 if the native writes nothing. The hash is the first four
  // bytes of the 16-byte aligned buffer.
  alignas(16) uint8_t out[16] = {};
  game::invokeNative(kGetCurrent, game::playerPed(), (const void*)out, 0, 0);
  uint32_t hash;
  memcpy(&hash, out, 4);
  return hash;
}

// Adds up what the fitted parts change. An item counts when it is fitted, passes onBuild for the
// weapon the state was read from, and is an option of the given row; others are skipped. Parts
// with handling +3 and -1 give a total of +2.
Stats partStats(const WeaponRow& row, const WeaponState& state) {
  Stats s;
  const WeaponRow* stateRow = rowOf(state.weapon);
  for (const FittedItem& item : state.items) {
    if (!item.fitted || !onBuild(item, stateRow)) continue;
    const PartRow* part = findOption(row, item.item);
    if (!part) continue;
    s.handling += part->handling;
    s.accuracy += part->accuracy;
    s.range += part->range;
  }
  return s;
}

// Builds the help line under a slot's list, with the numbers of the choices that have some. A
// "Long" part with handling 2 and range -1, then a "Light" one with handling 1, gives " Long H+2
// R-1; Light H+1" after the legend.
std::string slotHelp(const Choices& choices) {
  std::string help = i18n::tr("Left / Right to choose, Enter to fit it.");
  std::string list;
  for (size_t i = 0; i < choices.hashes.size(); ++i) {
    // hashes, labels and parts run in parallel, one entry per choice; a choice with no part row
    // has null here and is left out, as is one with no numbers and no needs.
    const PartRow* p = choices.parts[i];
    if (!p || (!p->handling && !p->accuracy && !p->range && !p->needs)) continue;
    list += list.empty() ? " " : "; ";
    list += choices.labels[i];
    if (p->handling) list += util::format(" H%+d", p->handling);
    if (p->accuracy) list += util::format(" A%+d", p->accuracy);
    if (p->range) list += util::format(" R%+d", p->range);
    if (p->needs)
      list += " (" + util::format(i18n::tr("needs %s").c_str(), needsText(p->needs).c_str()) + ")";
  }
  if (!list.empty()) help += " " + i18n::tr("H handling, A accuracy, R range:") + list + ".";
  return help;
}

void buildCustomizePage(ui::Menu& page) {
  // Read once for the whole page: the link, its name and the filter on carried weapons below all
  // use this same value, even if the player switches weapons while the page is open.
  const uint32_t hand = weaponInHand();
  if (hasParts(hand)) {
    page.addLink("Weapon in Hand", g_pages.weapon,
                 "The weapon you're holding: its parts, finishes, unique variants and setups.",
                 [hand] { selectWeapon(hand); });
    const std::string name = weapons::displayName(hand);
    page.value([name] { return name; });
  } else {
    page.addInfo("Weapon in Hand", "Hold a firearm (or a knife, a bat...) to customize it here.",
                 [] { return i18n::tr("None"); });
  }
  // The weapon in hand already has its row above, so it is skipped here, as are carried weapons
  // without parts.
  for (uint32_t carried : weapons::carriedWeapons(game::playerPed()))
    if (carried != hand && hasParts(carried)) addWeaponRow(page, carried, i18n::tr("Carried"));
  page.addLink("Every Weapon", g_pages.every,
               "Every weapon with parts or finishes (85). Ones you don't have can be given from there.", nullptr)
      .value([] { return util::format("%zu", kWeaponRowCount); });
  page.addAction("Search Weapons", "Find a weapon that takes parts by typing its name, and open its page here.",
                 [] { search::openIn("Customize Weapons"); })
      .value([] { return std::string("/"); });
  page.addLink("Saved Weapons", g_pages.saved,
               "Up to 200 weapons saved exactly (parts, finishes, unique variant). Enter puts one back, giving it "
               "first if needed.",
               nullptr)
      .value([] {
        // The row can be drawn before anything else has read the file, and usedSavedCount doesn't
        // load by itself. After the first time loadSaved returns at once, so calling it on each
        // draw costs little.
        loadSaved();
        return util::format("%d", usedSavedCount());
      });
  addGunplayRows(page);
}

// Each weapon shares one page, so the link's callback has to select the weapon it stands for. An
// empty value leaves the row without one.
void addWeaponRow(ui::Menu& page, uint32_t weapon, const std::string& value) {
  page.addLink(nameOr(weapon), g_pages.weapon, "Its parts, finishes, unique variants and setups.",
               [weapon] { selectWeapon(weapon); });
  if (!value.empty()) page.value([value] { return value; });
}

void buildEveryWeaponPage(ui::Menu& page) {
  for (const auto& [name, hash] : namedWeapons("")) addWeaponRow(page, hash, "");
}

// Trims and folds the query, as namedWeapons expects. A blank query adds nothing; passed on, it
// would match the whole list.
void searchSource(ui::Menu& page, const std::string& query) {
  const std::string q = util::foldCase(util::trim(query));
  if (q.empty()) return;
  for (const auto& [name, hash] : namedWeapons(q)) addWeaponRow(page, hash, "");
}

// Builds the page of the selected weapon. One without a row in the table gets just its title. If
// its state can't be read, the page tells why but still lists the slots, marked with
// notInThisBuild.
void buildWeaponPage(ui::Menu& page) {
  const uint32_t weapon = selectedWeapon();
  page.title = weapons::displayName(weapon);
  const WeaponRow* row = rowOf(weapon);
  if (!row) return;
  // Has to run before shownStateRead, shownState and shownReason below, which report on the weapon
  // it read.
  readShownWeapon();
  const bool read = shownStateRead();
  if (read) {
    page.addLink("About This Weapon", g_pages.about,
                 "Its class, maker, caliber, magazine, damage, range and shop stats, from the game's own data.",
                 nullptr);
    const Stats s = partStats(*row, shownState());
    std::string stats = statsText(s.handling, s.accuracy, s.range);
    // statsText returns nothing when there is nothing to show, and the row then says Stock.
    if (stats.empty()) stats = i18n::tr("Stock");
    page.addInfo("Part Stats", "What the fitted parts add or take away, as the shop counts them: Handling, Accuracy, "
                               "Range.",
                 [stats] { return stats; });
  } else if (shownReason() == "inventory") {
    page.addInfo("Only Jason and Lucia", "Weapon parts live in a story character's inventory: play as Jason or Lucia.",
                 nullptr);
  } else {
    page.addInfo("Not Yours Yet", "Parts go on a weapon you own: give it to yourself first.", nullptr);
    page.addAction("Give It to Me", "Into your hands, as Give Weapons gives it; then its parts can be fitted.",
                   [weapon] {
                     weapons::give(weapon);
                     // The refresh is queued as a job, not run within the press, so the page is
                     // rebuilt later and can pick up the weapon just given.
                     jobs::enqueue("Reading the weapon", [] { ui::refresh(); });
                   });
  }
  int regions = 0;
  for (uint16_t s = 0; s < row->slotCount; ++s) {
    // A weapon's slots lie side by side in kSlotRows: with firstSlot 12, the fourth slot (s = 3)
    // is row 15. queueFit takes this index into the whole table, not s.
    const size_t index = row->firstSlot + s;
    const SlotRow& slot = kSlotRows[index];
    // Finish regions are just counted here; the count decides whether the Finishes link appears
    // and is the value it shows.
    if (slot.region) {
      ++regions;
      continue;
    }
    Choices choices = slotChoices(slot);
    // The list row and the Enter handler share this int: Left / Right moves it and Enter reads
    // where it stands then.
    int* entry = choiceEntry(slot, choices);
    const std::string help = slotHelp(choices);
    page.addList(slotKindName(slot.kind, false), entry, choices.labels, help, nullptr).noRemember();
    page.onEnter([weapon, index, entry, choices] {
      const int i = *entry;
      // The choices are captured by value, so the index is checked against the same list the row
      // shows. An index outside it queues nothing.
      if (i < 0 || (size_t)i >= choices.hashes.size()) return;
      queueFit(weapon, index, choices.hashes[i], choices.labels[i]);
    });
    if (!read) page.notInThisBuild();
  }
  if (regions > 0)
    page.addLink("Finishes", g_pages.finishes,
                 "Colors, coatings, wood stains and camo, region by region: the game's own palettes.", nullptr)
        .value([regions] { return util::format("%d", regions); });
  int variants = 0;
  // Returns the page to link to and fills in the count; the page index is used just when the count
  // is above zero.
  const int variantsPage = weapons::variantsOf(weapon, &variants);
  if (variants > 0)
    page.addLink("Unique Variants", variantsPage, "This weapon's named variants: each replaces its base part.",
                 nullptr)
        .value([variants] { return util::format("%d", variants); });
  // Works because rowOf points into kWeaponRows: the distance from its start is the weapon's
  // index, which is how kBuildRows names its weapon.
  const size_t rowIndex = (size_t)(row - kWeaponRows);
  int builds = 0;
  // The comparison adds 1 for a build of this weapon and 0 for others.
  for (size_t b = 0; b < kBuildRowCount; ++b) builds += kBuildRows[b].weapon == rowIndex;
  if (builds > 0)
    page.addLink("Game Builds", g_pages.builds,
                 "The game's own setups for this weapon, as gangs, cops and others carry it. Enter fits one whole.",
                 nullptr)
        .value([builds] { return util::format("%d", builds); });
  setupRows(page, weapon, read);
  loadSaved();
  for (size_t i = 0; i < kSavedSlots; ++i) {
    const uint32_t saved = savedWeapons()[i].setup.weapon;
    // An empty slot has weapon 0; testing that first keeps empty slots off the page.
    if (saved && saved == weapon) addSavedRow(page, i);
  }
  addGunplayRows(page);
}

// Leaves the row out when there is no value, so callers can pass table fields without checking
// them. The text is translated once and copied into the row.
void addAboutRow(ui::Menu& page, const std::string& label, const std::string& value, const std::string& help) {
  if (value.empty()) return;
  const std::string shown = i18n::tr(value);
  page.addInfo(label, help, [shown] { return shown; });
}

void buildAboutPage(ui::Menu& page) {
  const uint32_t weapon = selectedWeapon();
  page.title = weapons::displayName(weapon) + " - " + i18n::tr("About");
  const WeaponRow* row = rowOf(weapon);
  if (!row) return;
  // kAboutRows has no weapon field in use here: it is matched to kWeaponRows by position, so both
  // tables must keep the same order.
  const AboutRow& a = kAboutRows[row - kWeaponRows];
  addAboutRow(page, "Class", a.weaponClass, "What the shop calls it.");
  addAboutRow(page, "Maker", a.maker, "Who makes it.");
  addAboutRow(page, "Caliber", a.caliber, "The round it fires.");
  addAboutRow(page, "Firing Mode", a.firingMode, "How it fires.");
  if (a.magazine)
    addAboutRow(page, "Magazine", util::format("%d", a.magazine),
                "Rounds in a magazine as it comes (magazine parts change it).");
  if (a.mostAmmo)
    addAboutRow(page, "Most Ammo", util::format("%d", a.mostAmmo), "The most ammo of its kind you can carry.");
  if (a.damage > 0)
    addAboutRow(page, "Damage per Hit", util::format("%.0f", a.damage),
                "The game's base damage of one hit, before headshots, armour and falloff.");
  if (a.range > 0) addAboutRow(page, "Range", util::format("%.0f m", a.range), "How far its shots reach.");
  // One bar above zero brings all four rows, so a zero among them shows as "0 / 100"; with four
  // zeros there are none.
  if (a.shopAccuracy || a.shopDamage || a.shopHandling || a.shopRange) {
    const struct {
      const char* label;
      int bar;
    } bars[] = {{"Shop: Accuracy", a.shopAccuracy},
                {"Shop: Damage", a.shopDamage},
                {"Shop: Handling", a.shopHandling},
                {"Shop: Range", a.shopRange}};
    for (const auto& b : bars)
      addAboutRow(page, b.label, util::format("%d / 100", b.bar), "The gun shop's bar, before parts.");
  }
  // Relies on the state the weapon page read before; nothing is read again here.
  if (shownStateRead()) {
    const Stats s = partStats(*row, shownState());
    std::string stats = statsText(s.handling, s.accuracy, s.range);
    if (stats.empty()) stats = "Nothing (stock)";
    addAboutRow(page, "Your Parts Add", stats, "What the fitted parts add or take away, as the shop counts them.");
  }
}

// The row of one saved weapon, used by the weapon page, the Saved Weapons page and favorites. Its
// handlers keep the slot index, so Enter acts on what the slot holds when pressed. Slot 0 named
// "Rifle" shows as "1. Rifle".
void addSavedRow(ui::Menu& page, size_t slot) {
  if (slot >= savedWeapons().size()) return;
  const SavedWeapon& saved = savedWeapons()[slot];
  const std::string weaponName = nameOr(saved.setup.weapon);
  const std::string help = util::format(
      i18n::tr("Your %s exactly as saved: %s. Enter equips it (giving it first if needed); Right opens its page.")
          .c_str(),
      weaponName.c_str(), countsText(saved.setup).c_str());
  const std::string value = weapons::displayName(saved.setup.weapon);
  page.addAction(util::format("%d. %s", (int)slot + 1, saved.name.c_str()), help, [slot] { queuePutOn(slot); })
      .rowKey(savedKey(slot))
      .value([value] { return value; })
      .onRight(
          [slot] {
            // Set before the page opens, because buildSavedWeaponPage takes its slot from here.
            openSlot() = (int)slot;
            ui::openPage(g_pages.savedWeapon);
          },
          "Open")
      .thing("weapon_setup", savedKey(slot));
}

// Adds the pages, gives them their builders and registers search, item keys and favorites.
// Starting from a fresh PageIndexes drops indexes of an earlier registration. Returns the
// Customize Weapons page for the caller to link to.
int32_t registerPages() {
  g_pages = PageIndexes{};
  g_pages.customize = ui::addPage("Customize Weapons", "weapon_customize");
  g_pages.weapon = ui::addPage("Weapon", "weapon_customize_gun");
  g_pages.finishes = ui::addPage("Finishes", "weapon_finishes");
  g_pages.builds = ui::addPage("Game Builds", "weapon_builds");
  g_pages.about = ui::addPage("About This Weapon", "weapon_about");
  ui::page(g_pages.builds).builder = buildBuildsPage;
  ui::page(g_pages.about).builder = buildAboutPage;
  g_pages.finish = ui::addPage("Finish", "weapon_finish_region");
  g_pages.saved = ui::addPage("Saved Weapons", "weapon_setups");
  g_pages.savedWeapon = ui::addPage("Saved Weapon", "weapon_saved");
  g_pages.saveAs = ui::addPage("Save Weapon in Hand As...", "weapon_save_as");
  g_pages.every = ui::addPage("Every Weapon", "weapon_customize_all");
  ui::page(g_pages.customize).builder = buildCustomizePage;
  ui::page(g_pages.weapon).builder = buildWeaponPage;
  ui::page(g_pages.finishes).builder = buildFinishesPage;
  ui::page(g_pages.finish).builder = buildFinishRegionPage;
  ui::page(g_pages.saved).builder = buildSavedPage;
  ui::page(g_pages.savedWeapon).builder = buildSavedWeaponPage;
  ui::page(g_pages.saveAs).builder = buildSaveAsPage;
  ui::page(g_pages.every).builder = buildEveryWeaponPage;
  for (int32_t p : {g_pages.weapon, g_pages.finishes, g_pages.builds, g_pages.about, g_pages.finish, g_pages.saved,
                    g_pages.savedWeapon, g_pages.saveAs})
    ui::page(p).remember = false;
  ui::page(g_pages.every).generated = true;
  // With no slot open (-1) the key is empty; the cast to size_t is made just for a slot from 0 up.
  ui::page(g_pages.savedWeapon).itemKey = [] { return openSlot() >= 0 ? savedKey((size_t)openSlot()) : std::string(); };
  // Tells whether a key still names a saved weapon, and makes it the open slot when select is set.
  // Without select the open slot stays as it was.
  ui::page(g_pages.savedWeapon).showItem = [](const std::string& key, bool select) {
    const int slot = findSaved(key, true);
    if (slot >= 0 && select) openSlot() = slot;
    return slot >= 0;
  };
  // The same name is passed to search::openIn by the Search Weapons row, so the two must change
  // together.
  search::registerSource("Customize Weapons", searchSource, nullptr, false);
  itemkeys::Items items;
  // These ids are the ones given to addPage above; a changed id has to be changed here as well.
  items.itemPage = "weapon_saved";
  items.listPages = {"weapon_setups", "weapon_save_as"};
  items.kind = "weapon_setup";
  items.slotNumbers = true;
  // Turns an older form of a key into the present one: "3" or "Rifle" becomes "3. Rifle" when slot
  // 3 holds that weapon. A key that matches nothing gives an empty string.
  items.keyOf = [](const std::string& key) {
    const int slot = findSaved(key, true);
    return slot >= 0 ? savedKey((size_t)slot) : std::string();
  };
  itemkeys::registerItems("weapon_setup", items);
  // The kind has to equal the one addSavedRow gives to thing(), and the one beforeChange passes to
  // itemkeys::change.
  favorites::registerKind("weapon_setup", "Saved Weapons",
                          "Your favorite saved weapons: Enter puts one on, exactly as saved.", savedFavoriteRow);
  return g_pages.customize;
}

}  // namespace wmods
