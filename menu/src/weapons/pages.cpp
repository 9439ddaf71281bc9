// The Weapons pages: the Weapons page, Give Weapons by category, maker and
// unique variant, the favourite kinds and the Search All source.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/format.h"
#include "core/i18n.h"
#include "core/text.h"
#include "core/world.h"
#include "player/aimassist.h"
#include "services/favorites.h"
#include "services/search.h"
#include "ui/menu.h"
#include "weapons/weapons.h"
#include "weapons/wmods.h"

namespace weapons {
namespace {
constexpr uint64_t kDropWeapon = 0x1AFD2C98310B39A2ull;
constexpr uint64_t kGetCurrent = 0x465FE2ABC5781BB4ull;

// Page ids as ui::addPage returns them. They stay at -1 until registerPages fills them in, and the
// links built below copy them.
struct Pages {
  int32_t weapons = -1, give = -1, category = -1, variants = -1, variantsOf = -1, makers = -1, maker = -1, ammo = -1,
          gunModes = -1;
};
Pages g_pages;
// What was last picked. Category, Manufacturer and Variants are each a single shared page, so a
// link stores the choice here and the page's builder reads it.
int g_category = 0, g_maker = 0;
uint32_t g_variantsOf = 0;

std::string labelText(const char* text) { return i18n::trName("weapon_label", text, text); }
std::string categoryName(uint32_t c) { return i18n::trName("category", kCategoryNames[c], kCategoryNames[c]); }
// Translated by the hash of the variant's part, not by its text, so two variants with the same
// name can still have their own translations.
std::string variantName(const VariantRow& v) { return i18n::trNameHash("weapon", v.part, v.name); }
// Eight digits padded with zeros, the form in which favourites keep a hash; keyHash reads it back.
// 0x1A2B becomes "00001A2B" and parses to 0x1A2B again.
std::string hex(uint32_t h) { return util::format("%08X", (unsigned)h); }
// A favourite's key as a hash; false when it isn't hexadecimal.
bool keyHash(const std::string& key, uint32_t* out) {
  // Nine or more digits can't be a 32-bit hash, so the length is checked before parsing.
  if (key.empty() || key.size() > 8) return false;
  char* end = nullptr;
  const unsigned long v = strtoul(key.c_str(), &end, 16);
  // strtoul stops at the first character that isn't a hex digit. With "12G4" end points at the G,
  // and the key is refused instead of being read as 0x12.
  if (*end) return false;
  *out = (uint32_t)v;
  return true;
}
// A linear search that gives a pointer into the catalogue's own list, or null for a hash the
// catalogue doesn't have. The catalogue must be built first, which is why callers run
// buildCatalogue before it.
const Weapon* weaponOf(uint32_t hash) {
  for (const Weapon& w : catalogue().weapons)
    if (w.hash == hash) return &w;
  return nullptr;
}
// Folds only the text, so the query must already be folded; fillSearch does that once before its
// loops.
bool contains(const std::string& text, const std::string& lowerQuery) {
  return util::foldCase(text).find(lowerQuery) != std::string::npos;
}

std::string currentWeaponText() {
  // The native writes through this pointer, and the weapon's hash is read from the first four
  // bytes. Zeroing the slot gives a hash of 0 when nothing is written.
  alignas(16) uint8_t slot[16] = {};
  game::invokeNative(kGetCurrent, game::playerPed(), (const void*)slot, 0, 0);
  uint32_t hash;
  memcpy(&hash, slot, 4);
  buildCatalogue();
  // A catalogue name comes first, then the word for bare hands, and a weapon the catalogue doesn't
  // know still shows as its raw hash.
  if (weaponOf(hash)) return nameOf(hash);
  if (hash == kUnarmed) return i18n::tr("Unarmed");
  return util::format("0x%08X", (unsigned)hash);
}

// Search source for weapons and unique variants. Rows come from the same helpers as the normal
// pages, so a result acts and is favourited just like a row found by browsing.
void fillSearch(ui::Menu& page, const std::string& query) {
  buildCatalogue();
  const std::string q = util::foldCase(util::trim(query));
  // An empty string is found in every name, so without this a blank query would list the whole
  // catalogue.
  if (q.empty()) return;
  for (const Weapon& w : catalogue().weapons) {
    const std::string shown = nameOf(w.hash);
    // Matches the displayed name or the stored one, so a translated menu can still be searched by
    // the name in the data.
    if (!contains(shown, q) && !contains(w.name, q)) continue;
    const size_t before = page.rows.size();
    addWeaponRow(page, w);
    // The size check makes sure the label goes on the row just appended and not on one that was
    // already there, or on the back of an empty list.
    if (page.rows.size() > before) page.rows.back().label = shown;
  }
  for (const VariantRow* v : catalogue().variants) {
    const std::string shown = variantName(*v);
    if (!contains(shown, q) && !contains(v->name, q)) continue;
    const size_t before = page.rows.size();
    addVariantRow(page, *v);
    if (page.rows.size() > before) page.rows.back().label = shown;
  }
}

void buildGive(ui::Menu& m) {
  buildCatalogue();
  const Catalogue& c = catalogue();
  m.addAction("Search Weapons", "Find any weapon or unique variant by typing its name.",
              [] { search::openIn("Weapons"); })
      .value([] { return std::string("/"); })
      .since("0.13.0");
  for (uint32_t cat : c.categories) {
    // Counts by adding the comparison's result, 0 or 1, for each weapon. The number is copied into
    // the lambda below because that runs long after this loop has ended.
    int count = 0;
    for (const Weapon& w : c.weapons) count += w.category == cat;
    // Categories 15 and 16 explain themselves in the help text; the others repeat their count
    // there.
    const std::string help =
        cat == 15   ? "The versions story missions and NPCs carry: no maker of their own, or a type of their own."
        : cat == 16 ? "In the game's files with no name and no shop. They may do little or nothing in your hands."
                    : util::format("%d weapons.", count);
    m.addLink(categoryName(cat), g_pages.category, help, [cat] { g_category = (int)cat; })
        .value([count] { return util::format("%d", count); });
    if (cat == 15 || cat == 16) m.experimental().since("0.13.0");
    if (cat == 9 || cat == 13 || cat == 14) m.since("0.13.0");
  }
  const size_t variants = c.variants.size();
  m.addLink("Unique Variants", g_pages.variants,
            "Every one-of-a-kind weapon by the gun it's built on: shop exclusives (The Silver 1922...), story "
            "signatures and named ones (Raul's 1922...). Gives the gun, then fits its part.",
            nullptr)
      .value([variants] { return util::format("%zu", variants); })
      .since("0.13.0");
  m.addLink("By Manufacturer", g_pages.makers, "Every gun by the company that makes it, with its unique variants.",
            nullptr)
      .since("0.13.0");
  // The catalogue holds the accepted weapons and a bare count of the rest, so the total is their
  // sum: 70 accepted and 5 refused show as "70 / 75".
  const size_t accepted = c.weapons.size(), all = accepted + c.notAccepted;
  m.addInfo("Weapons Found", "From the game's own item catalog: the weapons this game accepts, of all it defines.",
            [accepted, all] { return util::format("%zu / %zu", accepted, all); });
}

void buildCategory(ui::Menu& m) {
  buildCatalogue();
  // The cast turns a negative number into a huge one, so a single comparison refuses both ends: -1
  // becomes 4294967295. The check must come before categoryName, which indexes an array with it.
  if ((unsigned)g_category > 16) return;
  // The page is shared by all categories, so its title is set again on each build.
  m.title = categoryName((uint32_t)g_category);
  for (const Weapon& w : catalogue().weapons)
    if (w.category == (uint32_t)g_category) addWeaponRow(m, w);
}

void buildVariants(ui::Menu& m) {
  buildCatalogue();
  // The distinct base guns in the order their first variant appears, which makes one link per gun
  // however many variants it has.
  std::vector<uint32_t> bases;
  for (const VariantRow* v : catalogue().variants)
    if (std::find(bases.begin(), bases.end(), v->weapon) == bases.end()) bases.push_back(v->weapon);
  for (uint32_t base : bases) {
    std::string names;
    int count = 0;
    for (const VariantRow* v : catalogue().variants)
      if (v->weapon == base) {
        // The post-increment counts and picks the separator in one go: the first name sees 0 and
        // gets no comma, later ones do. Two variants give "A, B" and a count of 2.
        names += (count++ ? ", " : "") + variantName(*v);
      }
    m.addLink(nameOf(base), g_pages.variantsOf, names, [base] { g_variantsOf = base; })
        .value([count] { return util::format("%d", count); });
  }
  if (bases.empty())
    m.addInfo("Unique Variants", "None of their guns are weapons in this build.", [] { return std::string("0"); });
}

// Shows the gun in g_variantsOf, set either by a link on the Unique Variants page or by variantsOf
// for a caller elsewhere.
void buildVariantsOf(ui::Menu& m) {
  buildCatalogue();
  m.title = nameOf(g_variantsOf);
  for (const VariantRow* v : catalogue().variants)
    if (v->weapon == g_variantsOf) addVariantRow(m, *v);
}

void buildMakers(ui::Menu& m) {
  buildCatalogue();
  const Catalogue& c = catalogue();
  for (size_t i = 0; i < c.makers.size(); ++i) {
    int count = 0;
    // One side is a std::string, so this compares the text and not the pointers.
    for (const Weapon& w : c.weapons) count += c.makers[i] == w.row->maker;
    // The link keeps the maker's index, not its name, so it relies on the makers list keeping its
    // order between this build and buildMaker.
    m.addLink(labelText(c.makers[i].c_str()), g_pages.maker, util::format("%d weapons.", count),
              [i] { g_maker = (int)i; })
        .value([count] { return util::format("%d", count); });
  }
}

void buildMaker(ui::Menu& m) {
  buildCatalogue();
  const Catalogue& c = catalogue();
  if (g_maker < 0 || (size_t)g_maker >= c.makers.size()) return;
  const std::string& maker = c.makers[(size_t)g_maker];
  m.title = labelText(maker.c_str());
  for (const Weapon& w : c.weapons)
    if (maker == w.row->maker) addWeaponRow(m, w);
  for (const VariantRow* v : c.variants) {
    // A variant is listed under the maker of the gun it's built on. One whose gun isn't in the
    // catalogue has no maker to compare and is skipped.
    const Weapon* base = weaponOf(v->weapon);
    if (base && maker == base->row->maker) addVariantRow(m, *v);
  }
}

// Fills the top Weapons page. A negative id leaves out the row for that page, so a feature that
// registered no page gets no dead link.
void addWeaponsRows(ui::Menu& m, int32_t loadouts, int32_t aim, int32_t customize) {
  if (loadouts >= 0)
    m.addLink("Loadouts", loadouts,
              "What you carry: 2 long guns, 2 handguns, melee and a throwable. Presets, your own loadouts and a "
              "builder. Nothing gets dropped.",
              nullptr);
  m.addLink("Give Weapons", g_pages.give,
            "Every weapon in the game, hidden ones too, by category or maker, plus unique variants. Given with full "
            "ammo; if that slot is full one is replaced, never dropped.",
            nullptr);
  if (customize >= 0)
    m.addLink("Customize Weapons", customize,
              "Every part, finish, color and camo for your weapons, fitted the game's way. Stock, best-stat and "
              "random setups, saved weapons, No Spread and No Recoil.",
              nullptr)
        .since("0.13.0");
  m.addLink("Ammo", g_pages.ammo, "Refill, infinite ammo, no reload.", nullptr);
  m.addLink("Bullets & Gun Modes", g_pages.gunModes,
            "Explosive and incendiary rounds, teleport / delete / force guns, one-hit kills.", nullptr);
  if (aim >= 0)
    m.addLink("Aim Assist", aim,
              "Your shots go to the person nearest the crosshair: silent aim inside a circle, with target filters "
              "and a line-of-sight check.",
              nullptr)
        .since("0.12.1");
  m.addAction("Drop Current Weapon", "Drops the weapon in your hands.",
              [] { game::invokeNative(kDropWeapon, game::playerPed(), 1, 0, 0, 0); });
  m.addInfo("Current Weapon", "What you're holding.", currentWeaponText);
}
}  // namespace

int32_t registerPages() {
  // Ids and selections go back to their defaults first, so a repeated registration doesn't start
  // from an earlier choice.
  g_pages = Pages{};
  g_category = g_maker = 0;
  g_variantsOf = 0;
  g_pages.weapons = ui::addPage("Weapons", "weapons");
  // Rebuilds a favourite's row from its stored key. The kind "weapon" and the hex key must match
  // what addWeaponRow passes to thing(). False means the key is malformed or this catalogue lacks
  // the weapon.
  favorites::registerKind("weapon", "Weapons", "Your favorite weapons: Enter gives one, as from Give Weapons.",
                          [](ui::Menu& page, const std::string& key) {
                            uint32_t hash;
                            if (!keyHash(key, &hash)) return false;
                            buildCatalogue();
                            const Weapon* w = weaponOf(hash);
                            if (!w) return false;
                            addWeaponRow(page, *w);
                            return true;
                          });
  // Keyed by the part's hash and not the gun's, since several variants can share one gun.
  favorites::registerKind("weapon_variant", "Unique Variants",
                          "Your favorite unique variants: Enter gives the weapon and fits its part.",
                          [](ui::Menu& page, const std::string& key) {
                            uint32_t hash;
                            if (!keyHash(key, &hash)) return false;
                            buildCatalogue();
                            for (const VariantRow* v : catalogue().variants)
                              if (v->part == hash) {
                                addVariantRow(page, *v);
                                return true;
                              }
                            return false;
                          });
  const int32_t loadouts = registerLoadoutPages();
  g_pages.give = ui::addPage("Give Weapons", "give_weapons");
  g_pages.category = ui::addPage("Category", "weapon_category");
  g_pages.variants = ui::addPage("Unique Variants", "weapon_variants");
  g_pages.variantsOf = ui::addPage("Variants", "weapon_variants_of");
  g_pages.makers = ui::addPage("By Manufacturer", "weapon_makers");
  g_pages.maker = ui::addPage("Manufacturer", "weapon_maker");
  g_pages.ammo = ui::addPage("Ammo", "ammo");
  g_pages.gunModes = ui::addPage("Bullets & Gun Modes", "gun_modes");
  const int32_t aim = aimassist::registerPage();
  const int32_t customize = wmods::registerPages();
  // These rows are added once, here, and not by a builder. The call has to follow the
  // registrations above because the links copy the page ids; an earlier call would copy -1.
  addWeaponsRows(ui::page(g_pages.weapons), loadouts, aim, customize);
  ui::page(g_pages.give).builder = buildGive;
  // The name must be the one the Search Weapons row passes to search::openIn.
  search::registerSource("Weapons", fillSearch, nullptr, true);
  ui::page(g_pages.category).builder = buildCategory;
  ui::page(g_pages.variants).builder = buildVariants;
  ui::page(g_pages.variantsOf).builder = buildVariantsOf;
  ui::page(g_pages.makers).builder = buildMakers;
  ui::page(g_pages.maker).builder = buildMaker;
  addOptionRows(ui::page(g_pages.ammo), ui::page(g_pages.gunModes));
  wmods::addGunplayRows(ui::page(g_pages.gunModes));
  return g_pages.weapons;
}

void addWeaponRow(ui::Menu& page, const Weapon& weapon) {
  const std::string name = nameOf(weapon.hash);
  // Gets an information row without an action and returns before thing(), so it can be neither
  // given nor marked as a favourite from here.
  if (weapon.hash == kMetalDetector) {
    page.addInfo(name, "The game only lets you hold this through its own metal detecting. It's given, but you can't "
                       "hold it yet.",
                 nullptr)
        .experimental();
    return;
  }
  // The hash and name are captured by value, so the action doesn't depend on the Weapon reference
  // after this returns.
  const uint32_t hash = weapon.hash;
  page.addAction(name, rowHelp(weapon), [hash, name] { giveFromRow(hash, name); }).thing("weapon", hex(hash));
  if (weapon.row->weaponClass[0]) {
    const std::string value = labelText(weapon.row->weaponClass);
    page.value([value] { return value; });
  }
}

void addVariantRow(ui::Menu& page, const VariantRow& variant) {
  const std::string label = variantName(variant);
  const std::string weaponName = nameOf(variant.weapon);
  std::string help;
  // The variant's own description wins; without one, the help falls back to a sentence for its
  // kind.
  if (variant.description[0])
    help = i18n::trNameHash("weapon_desc", variant.part, variant.description);
  else if (variant.kind == kStorySignature)
    help = i18n::tr("A story signature.");
  else
    help = i18n::tr("Named for who carries it in the story: a person, a gang or an agency.");
  help += " " + util::format("Gives the %s and fits its part.", weaponName.c_str());
  // The action keeps a pointer, not a copy, so the variant has to outlive the row. The callers
  // here pass entries the catalogue points to, not temporaries.
  const VariantRow* row = &variant;
  page.addAction(label, help, [row] { queueVariant(*row); });
  const char* kind = variant.kind == kShopExclusive ? "Shop Exclusive" : variant.kind == kStorySignature ? "Story" : "Named";
  const std::string value = i18n::tr(kind);
  page.value([value] { return value; }).thing("weapon_variant", hex(variant.part));
}

// Joins the facts that are present with commas and skips empty ones: a class and a firing mode
// without caliber or maker give "Rifle, Semi", with no stray separators.
std::string factsText(const WeaponRow& row) {
  std::string out;
  for (const char* t : {row.weaponClass, row.caliber, row.firingMode, row.maker})
    if (t[0]) out += (out.empty() ? "" : ", ") + labelText(t);
  return out;
}

std::string rowHelp(const Weapon& weapon) {
  std::string help = factsText(*weapon.row);
  const std::string description =
      weapon.row->description[0] ? i18n::trNameHash("weapon_desc", weapon.hash, weapon.row->description) : "";
  if (!help.empty() && !description.empty()) help += ". ";
  help += description;
  // Replaces whatever was put together above, so even a described weapon of this category shows
  // the warning.
  if (weapon.category == 16) help = i18n::tr("In the game's files with no name and no shop: it may do little or nothing in your hands.");
  // Reached when the weapon has neither facts nor a description, so the row still has some help.
  if (help.empty()) help = i18n::tr("Into your hands with full ammo.");
  return help;
}

// Counts a gun's variants and also selects that gun, so the returned page shows it when next
// built. The selection changes even when the count is 0; count may be null.
int variantsOf(uint32_t weapon, int* count) {
  buildCatalogue();
  int n = 0;
  for (const VariantRow* v : catalogue().variants) n += v->weapon == weapon;
  g_variantsOf = weapon;
  if (count) *count = n;
  return g_pages.variantsOf;
}

// -1 until registerPages has run.
int variantsPage() { return g_pages.variants; }

}  // namespace weapons
