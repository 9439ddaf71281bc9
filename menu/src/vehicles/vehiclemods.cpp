// Vehicle Modifications: paint matched to the nearest of the game's paints,
// Restore Original Paint, nitrous, Refill and Unlimited Nitrous.
#include "vehicles/vehiclemods.h"

#include <vector>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "ui/menu.h"
#include "vehicles/vmods.h"

namespace vehiclemods {

// A row's position is the index that settings().preset holds, so a row put in the middle shifts
// what a kept index picks. kPresetCount must match the rows: a higher count would leave entries
// with a null name, and buildPaintPage makes a std::string of each name.
const ColourPreset kColourPresets[kPresetCount] = {
    {"Crimson Red", 200, 20, 20},   {"Blaze Orange", 245, 100, 15},     {"Race Yellow", 245, 205, 25},
    {"Lime Green", 110, 225, 40},   {"Racing Green", 15, 95, 40},       {"Electric Cyan", 25, 205, 235},
    {"Ultra Blue", 20, 75, 225},    {"Royal Purple", 125, 35, 200},     {"Hot Pink", 245, 55, 155},
    {"Pure White", 240, 240, 240},  {"Metallic Silver", 165, 170, 178}, {"Graphite", 48, 52, 58},
    {"Midnight Black", 12, 12, 14},
};

namespace {
// hasModNatives covers the first three and hasNitrousNatives the next two. kFiring and kCapacity
// are optional: each is looked up right where it is called, so a build without them loses only
// that part.
constexpr uint64_t kItemInSlot = 0x5F92584040AFFA8Bull, kAddItem = 0xF8D9720AB9633C40ull,
                   kRemoveItem = 0xBAF45734DD937C4Eull, kHasNitrous = 0xCAC43A3DF62352DDull,
                   kRefill = 0xF8608BD96BB7A1E7ull, kFiring = 0x6A3A984C13B3B0E7ull, kCapacity = 0x20040CD6E8318D64ull;
// The order fixes the indexes of PaintMemory's present and original: paintSlot fills them and
// restorePaint reads them by the same s.
constexpr uint32_t kPaintSlots[4] = {kPrimarySlot, kSecondarySlot, kThirdSlot, kFourthSlot};

// The page rows hold pointers into this object, so it has to stay where it is; resetForTests
// assigns over it in place.
PaintSettings g_settings;
PaintMemory g_memory;
// Room for one check: a later fitItem replaces one that still waits. When Apply Paint changes both
// colours, only the secondary is checked.
PendingFitCheck g_check;
NitrousHold g_hold;
bool g_noticedNoTake = false;
int32_t g_modsPage = -1, g_paintPage = -1;

template <typename... A>
const uint64_t* run(uint64_t id, const A&... args) {
  game::begin(id);
  game::pushAll(args...);
  return game::call();
}
void removeItem(const game::Entity& v, uint32_t item) { run(kRemoveItem, v, item); }
void addItem(const game::Entity& v, uint32_t item) { run(kAddItem, v, item, (int32_t)0); }
bool hasNitrousNow(const game::Entity& v) { return game::readBool(run(kHasNitrous, v)); }
void refill(const game::Entity& v) { run(kRefill, v, 1.0f); }

// The player's vehicle for a paint or nitrous action, or a zero entity after
// the refusal notice.
game::Entity checkedVehicle() {
  const game::Entity v = game::playerVehicle();
  if (!game::entityExists(v)) {
    util::notify("Get in a vehicle first");
    return {};
  }
  if (!hasModNatives()) {
    util::notify("This game build doesn't have the mod item natives");
    return {};
  }
  return v;
}
// paintCatalog does the reading on its first calls, so the first paint action can be the one that
// walks the game's catalogue.
bool catalogueReadable() {
  if (!vmods::paintCatalog().empty()) return true;
  util::notify("The game's paint catalog can't be read on this build (see the log)");
  return false;
}
// Runs on each slider change. On foot it leaves before checkedVehicle, which would otherwise show
// its notice at each step, and it passes report as false for the same reason. Only the colour
// whose slider moved is painted.
void livePaint(bool primary) {
  if (!g_settings.live || !game::entityExists(game::playerVehicle())) return;
  applyPaint(primary, !primary, false);
}
// Paints whether or not Live Paint is on, since the player asked for it with a row of its own.
void copyPrimaryToSecondary() {
  for (int i = 0; i < 3; ++i) g_settings.secondary[i] = g_settings.primary[i];
  applyPaint(false, true, true);
}

void buildPaintPage(ui::Menu& m) {
  std::vector<std::string> names;
  for (const ColourPreset& p : kColourPresets) names.push_back(p.name);
  m.addList("Paint Colour", &g_settings.preset, names,
            "Paints your vehicle with the game's closest paint to this color, at once. Also sets the Primary sliders.",
            applyPreset)
      .quietRestore();
  m.addToggle("Live Paint", &g_settings.live,
              "On: color changes below go on the car at once. Off: pick colors, then Apply Paint.", nullptr);
  const char* const labels[6] = {"Primary Red",   "Primary Green",   "Primary Blue",
                                 "Secondary Red", "Secondary Green", "Secondary Blue"};
  const char* const helps[6] = {"The primary colour's red.",     "The primary colour's green.",
                                "The primary colour's blue.",    "The secondary colour's red.",
                                "The secondary colour's green.", "The secondary colour's blue."};
  // Sliders 0 to 2 are the primary's red, green and blue, 3 to 5 the secondary's: c = 4 gives
  // secondary[1], its green. The lambda copies primary because the row outlives the loop.
  for (int c = 0; c < 6; ++c) {
    const bool primary = c < 3;
    int32_t* target = primary ? &g_settings.primary[c] : &g_settings.secondary[c - 3];
    m.addInt(labels[c], target, 0, 255, 5, "%d", helps[c], [primary] { livePaint(primary); }).quietRestore();
  }
  m.addAction("Apply Paint",
              "Puts both colors on your vehicle, each matched to the closest of the game's ~4,000 paints, as the mod "
              "shop would.",
              [] { applyPaint(true, true, true); });
  m.addAction("Secondary Same As Primary", "Copies the primary colour to the secondary, and paints it.",
              copyPrimaryToSecondary);
  m.addAction("Restore Original Paint", "Puts back the paint your last painted vehicle had before Lumicade changed it.",
              restorePaint);
  m.addInfo("Paint Catalog",
            "The game's own paints Lumicade can match a colour to (read once from the game, 1.0.2.1 only).",
            catalogText);
}

// Needs g_paintPage already set, because the link row takes the page's number when it is made.
void buildModsPage(ui::Menu& m, const std::function<void(ui::Menu&)>& extraRows) {
  m.addLink("Paint", g_paintPage,
            "Custom primary and secondary paint in any color, live as you change it. 13 presets and Restore Original "
            "Paint.",
            nullptr);
  if (extraRows) extraRows(m);
  m.addAction("Nitrous",
              "Fits or removes basic nitrous on your vehicle. Fire it while accelerating: L3 on a pad, the horn key on "
              "keyboard.",
              toggleNitrous)
      .value(nitrousText);
  m.addToggle(
       "Unlimited Nitrous", &g_settings.unlimitedNitrous,
       "Keeps your vehicle's nitrous full in any vehicle you get into. Cars without nitrous get it while this is "
       "on.",
       unlimitedNitrousChanged)
      .experimental();
  m.addAction("Refill Nitrous", "Fills the nitrous of the vehicle you're in once.", refillNitrous).experimental();
}
}  // namespace

PaintSettings& settings() { return g_settings; }
const PaintMemory& paintMemory() { return g_memory; }
const PendingFitCheck& pendingCheck() { return g_check; }
const NitrousHold& nitrousHold() { return g_hold; }
// False for a car that had nitrous of its own, as fitted is set only when holdNitrous put the part
// in, and toggleNitrous clears it once the player decides about the part.
bool rideNitrous(const game::Entity& vehicle) { return g_hold.fitted && !vehicle.zero() && vehicle == g_hold.vehicle; }

// Later calls return the same page and ignore extraRows. Both pages are added before either is
// filled, since the first links to the second.
int32_t registerPage(const std::function<void(ui::Menu&)>& extraRows) {
  if (g_modsPage >= 0) return g_modsPage;
  g_modsPage = ui::addPage("Vehicle Modifications", "vehicle_mods");
  g_paintPage = ui::addPage("Paint", "vehicle_paint");
  ui::page(g_paintPage).rememberGroup = "vehicle_mods";
  buildPaintPage(ui::page(g_paintPage));
  buildModsPage(ui::page(g_modsPage), extraRows);
  return g_modsPage;
}

bool hasModNatives() {
  return game::hasNative(kItemInSlot) && game::hasNative(kAddItem) && game::hasNative(kRemoveItem);
}
bool hasNitrousNatives() { return game::hasNative(kHasNitrous) && game::hasNative(kRefill); }

// Asks the memory reader first and the native only when that gives no answer, as on an unknown
// build or a vehicle without a kit. A part of 0 from the reader is passed on as an empty slot.
int64_t itemInSlot(const game::Entity& vehicle, uint32_t slot) {
  vmods::VehicleMods m;
  uint32_t item = 0;
  if (vmods::readVehicle(vehicle, m) && vmods::partInSlot(m, slot, &item)) return item;
  if (!game::hasNative(kItemInSlot)) return -1;
  // The cast to uint32_t comes before the widening, so an item hash with its top bit set stays a
  // positive number and can't be taken for -1. The slot's own hash coming back counts as no such
  // slot.
  const uint32_t got = (uint32_t)game::readInt(run(kItemInSlot, vehicle, slot));
  return got == slot ? -1 : (int64_t)got;
}

// Swaps the slot's item and leaves a check for tick. The label is kept as a bare pointer until the
// check runs, so it must be a literal or live as long.
void fitItem(const game::Entity& vehicle, uint32_t slot, uint32_t item, const char* label) {
  const int64_t current = itemInSlot(vehicle, slot);
  if (current == (int64_t)item) return;
  // Neither 0 (empty) nor -1 (unknown) names an item, so there is nothing to remove then.
  if (current > 0) removeItem(vehicle, (uint32_t)current);
  addItem(vehicle, item);
  g_check = {vehicle, slot, item, label, util::now() + 0.4};
}

// True means a matching paint was found and asked for, not that the game took it; tick's check
// finds that out.
bool paintSlot(const game::Entity& vehicle, bool primary, const char* label) {
  const int32_t* rgb = primary ? g_settings.primary : g_settings.secondary;
  const vmods::PaintItem* paint = vmods::nearestPaint(primary ? kPrimarySlot : kSecondarySlot, rgb[0], rgb[1], rgb[2]);
  // A secondary colour without a paint in its own slot may use one of the fourth slot. That is why
  // the fitting below goes by p.slot and not by the slot first asked for.
  if (!paint && !primary) paint = vmods::nearestPaint(kFourthSlot, rgb[0], rgb[1], rgb[2]);
  if (!paint) return false;
  // The snapshot must come before fitItem, or the new paint would be stored as the original.
  // Painting the same vehicle again keeps the first snapshot; another vehicle replaces it.
  if (g_memory.vehicle != vehicle) {
    g_memory = PaintMemory{};
    g_memory.vehicle = vehicle;
    for (int s = 0; s < 4; ++s) {
      const int64_t v = itemInSlot(vehicle, kPaintSlots[s]);
      // present false marks a slot that couldn't be read, which restorePaint leaves alone. present
      // true with original 0 is a slot that was empty.
      g_memory.present[s] = v >= 0;
      g_memory.original[s] = v > 0 ? (uint32_t)v : 0;
    }
  }
  const vmods::PaintItem& p = *paint;
  fitItem(vehicle, p.slot, p.item, label);
  util::log("vehicle mods: %s %d,%d,%d -> item %08X in %08X (%u,%u,%u)", label, rgb[0], rgb[1], rgb[2], p.item, p.slot,
            p.red, p.green, p.blue);
  return true;
}

// With report false the result notices are left out, but checkedVehicle and catalogueReadable
// still tell why nothing could be painted.
void applyPaint(bool primary, bool secondary, bool report) {
  const game::Entity v = checkedVehicle();
  if (v.zero() || !catalogueReadable()) return;
  const bool okPrimary = primary && paintSlot(v, true, "primary");
  const bool okSecondary = secondary && paintSlot(v, false, "secondary");
  if (!report) return;
  if (okPrimary || okSecondary) {
    // Only for a request of both colours where one found a paint: a lone colour always differs
    // from the one not asked for, and that is no failure.
    if (primary && secondary && okPrimary != okSecondary)
      util::notify("Paint on (no matching paint for the other colour)");
    else
      util::notify("Paint on");
  } else {
    util::notify("No paint in the game's catalog for that slot");
  }
}

void applyPreset() {
  // Wraps an index outside the list into it: 13 gives 0, and -1 gives (-1 + 13) % 13 = 12, the
  // last preset.
  const ColourPreset& p = kColourPresets[((g_settings.preset % kPresetCount) + kPresetCount) % kPresetCount];
  // The sliders are set before the vehicle is checked, so a preset picked on foot is still there
  // for a later Apply Paint.
  g_settings.primary[0] = p.red;
  g_settings.primary[1] = p.green;
  g_settings.primary[2] = p.blue;
  const game::Entity v = checkedVehicle();
  if (v.zero() || !catalogueReadable()) return;
  paintSlot(v, true, "primary");
}

// The snapshot stays after a restore, so the same vehicle can be painted and restored again.
void restorePaint() {
  const game::Entity v = checkedVehicle();
  if (v.zero()) return;
  if (g_memory.vehicle != v) {
    util::notify("Lumicade hasn't painted this vehicle");
    return;
  }
  for (int s = 0; s < 4; ++s) {
    if (!g_memory.present[s]) continue;
    const int64_t current = itemInSlot(v, kPaintSlots[s]);
    // Also covers a slot that was empty and still is (0 and 0).
    if (current == (int64_t)g_memory.original[s]) continue;
    if (current > 0) removeItem(v, (uint32_t)current);
    // An original of 0 means the slot was empty, so taking the current item off is the whole
    // restore.
    if (g_memory.original[s]) addItem(v, g_memory.original[s]);
  }
  util::notify("Original paint back on");
}

// Asks paintCatalog, so merely showing this row can start the catalogue read.
std::string catalogText() {
  const size_t n = vmods::paintCatalog().size();
  return n ? util::format(i18n::tr("%zu paints").c_str(), n) : i18n::tr("not readable");
}

void toggleNitrous() {
  const game::Entity v = checkedVehicle();
  if (v.zero()) return;
  const int64_t current = itemInSlot(v, kNitrousSlot);
  // Takes an unknown slot (-1) like an empty one and tries to fit.
  if (current < 1) {
    fitItem(v, kNitrousSlot, kBasicNitrous, "nitrous");
    // From here the nitrous is the player's own choice, so releaseNitrousVehicle must not take it
    // off when the ride ends.
    if (g_hold.vehicle == v) g_hold.fitted = false;
    util::notify("Nitrous fitted");
  } else {
    removeItem(v, (uint32_t)current);
    if (g_hold.vehicle == v) g_hold.fitted = false;
    util::notify("Nitrous off");
  }
}

// Empty on foot, "?" when the natives are missing. Firing is asked first because a car that fires
// would otherwise just show as Fitted.
std::string nitrousText() {
  const game::Entity v = game::playerVehicle();
  if (!game::entityExists(v)) return std::string();
  if (!hasNitrousNatives()) return "?";
  if (game::hasNative(kFiring) && game::readBool(run(kFiring, v))) return i18n::tr("Firing");
  return i18n::tr(hasNitrousNow(v) ? "Fitted" : "None");
}

// Doesn't go through checkedVehicle: refilling needs the nitrous natives, not the mod item ones.
void refillNitrous() {
  const game::Entity v = game::playerVehicle();
  if (!game::entityExists(v)) {
    util::notify("Get in a vehicle first");
    return;
  }
  if (!hasNitrousNatives()) {
    util::notify("Refill needs natives this game build doesn't have");
    return;
  }
  if (hasNitrousNow(v)) {
    refill(v);
    util::notify("Nitrous refilled");
  } else {
    util::notify("This vehicle has no nitrous: fit it first");
  }
}

void unlimitedNitrousChanged() {
  if (g_settings.unlimitedNitrous && !hasNitrousNatives()) {
    g_settings.unlimitedNitrous = false;
    util::notify("Unlimited Nitrous needs natives this game build doesn't have");
  }
}

// Undoes only what holdNitrous did to the held car. The part comes off only while the slot still
// holds kBasicNitrous, so another one fitted since then stays. For a car that no longer exists
// just the state is cleared.
void releaseNitrousVehicle() {
  const game::Entity v = g_hold.vehicle;
  if (game::entityExists(v)) {
    if (g_hold.capacity && game::hasNative(kCapacity)) run(kCapacity, v, 0.0f);
    if (g_hold.fitted && hasModNatives() && itemInSlot(v, kNitrousSlot) == (int64_t)kBasicNitrous)
      removeItem(v, kBasicNitrous);
  }
  g_hold.vehicle = {};
  g_hold.fitted = g_hold.capacity = false;
}

void holdNitrous(double now) {
  // An experimental row: with Experimental Options off it holds nothing.
  if (!g_settings.unlimitedNitrous || !ui::experimentalOptions) {
    // Comes before the timer below, so switching off takes effect on the next frame; the release
    // clears the vehicle, so it happens once.
    if (!g_hold.vehicle.zero()) releaseNitrousVehicle();
    return;
  }
  if (now < g_hold.nextCheck || !hasNitrousNatives()) return;
  // The rest runs at most four times a second.
  g_hold.nextCheck = now + 0.25;
  const game::Entity v = game::playerVehicle();
  // Getting out counts as a change too: the car just left is released and no new one is taken.
  if (v != g_hold.vehicle) {
    releaseNitrousVehicle();
    if (game::entityExists(v)) {
      g_hold.vehicle = v;
      g_hold.fitTime = 0;
    }
  }
  if (!game::entityExists(v)) return;
  if (!hasNitrousNow(v)) {
    if (!g_hold.fitted) {
      // A car that lives on a given capacity is only refilled; without this it would be offered a
      // part again at each check.
      if (g_hold.capacity) {
        refill(v);
        return;
      }
      // A part already in the slot is never replaced. addItem is used instead of fitItem, so no
      // failure notice comes up: the wait below does the checking.
      if (hasModNatives() && itemInSlot(v, kNitrousSlot) < 1) {
        addItem(v, kBasicNitrous);
        g_hold.fitTime = now;
        g_hold.fitted = true;
        util::log("vehicle mods: Unlimited Nitrous: fitted nitrous to a car that had none");
        return;
      }
    }
    // The last resort. A part just fitted gets a second to show: fitted at 10.0, the car gets a
    // capacity at the first check after 11.0 if it still reports none. Without a fitted part there
    // is nothing to wait for.
    if (!g_hold.capacity && game::hasNative(kCapacity) && (!g_hold.fitted || now - g_hold.fitTime > 1.0)) {
      run(kCapacity, v, 100.0f);
      g_hold.capacity = true;
      util::log("vehicle mods: Unlimited Nitrous: no nitrous part took: gave the car a capacity of its own");
    }
  }
  refill(v);
}

void tick(double now) {
  if (g_check.due > 0 && now >= g_check.due) {
    const PendingFitCheck c = g_check;
    // Cleared before the work, so the check runs once whatever it finds.
    g_check = PendingFitCheck{};
    if (game::entityExists(c.vehicle)) {
      const int64_t v = itemInSlot(c.vehicle, c.slot);
      // An unknown slot (-1) proves nothing and is let pass; an empty one (0) counts as not taken.
      if (v >= 0 && v != (int64_t)c.item) {
        util::log(
            "vehicle mods: %s: item %08X didn't show in slot %08X (it holds %08llX): this vehicle may have no "
            "mod component",
            c.label, c.item, c.slot, (unsigned long long)v);
        // The log gets each failure, the player one notice until a reset.
        if (!g_noticedNoTake) {
          g_noticedNoTake = true;
          util::notify("The game didn't take the %s on this vehicle (some vehicles can't be modded)",
                       i18n::tr(c.label).c_str());
        }
      }
    }
  }
  holdNitrous(now);
}

// Only the state here goes back; nothing is undone on a vehicle. With the page numbers at -1 the
// next registerPage builds again.
void resetForTests() {
  g_settings = PaintSettings{};
  g_memory = PaintMemory{};
  g_check = PendingFitCheck{};
  g_hold = NitrousHold{};
  g_noticedNoTake = false;
  g_modsPage = g_paintPage = -1;
}

}  // namespace vehiclemods
