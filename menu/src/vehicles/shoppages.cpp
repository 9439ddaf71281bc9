// The Mod Shop's pages: slots by category, a slot's parts, the parts of the
// model's other versions, every part of the game's catalogue with a search,
// and Wheels & Tires with the tyre options.
#include <algorithm>
#include <unordered_set>

#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "vehicles/modshop.h"

namespace modshop {

// Builds the shop's pages from the current vehicle reading, the parts file and the game's
// catalogue. Links store the chosen slot or category in the variables here and the target page's
// builder reads them, so they must be set before that page is built. Part rows lead to fitAction,
// which asks for the vehicle again at the press and hands the part to setPart. makePages adds the
// pages once, whichever of the two register functions runs first. The search works through the
// page's filter: the text is stored there and a refresh builds the list again.
uint32_t currentSlot = 0;
// Set by a category link on the shop page; an index into kCategoryNames, 0 to 8.
int currentCategory = 0;
// One flag behind the toggles on both the shop and wheels pages; slotsOfCategory reads it.
bool showEverySlot = false;

namespace {
constexpr uint64_t kTyreFixed = 0xE96DF8FD94B93678ull;
// Row limits for catalogue lists: the first on a slot's own page, the second on the page with the
// search. What is cut off is shown as a "+n" row.
constexpr size_t kSlotPageCatalog = 300, kEveryPartRows = 800;
const char* const kNotReadable = "The parts list is read from the game: build 1.0.2.1 only.";

struct Pages {
  int32_t shop = -1, category = -1, slot = -1, forVehicle = -1, every = -1, wheels = -1;
} g_pages;
// Handed by address to partLabel in fitAction. The builders that list parts set it to 0 first, so
// a rebuilt page doesn't go on from the last one's count.
int g_counter = 0;

bool inVehicle(const VehicleReading& r) { return game::entityExists(r.vehicle); }

// Returns a function, not a text, so the mark is worked out when the row asks for its value and
// can follow a change without a rebuild. Slot and part are captured by value.
std::function<std::string()> fittedValue(uint32_t slot, uint32_t part) {
  return [slot, part] { return fittedPartCached(slot) == (int64_t)part ? i18n::tr("Fitted") : std::string(); };
}

void fitAction(ui::Menu& m, uint32_t slot, uint32_t part, bool useGameAdd, const char* help) {
  m.addAction(partLabel(slot, part, &g_counter), help, [slot, part, useGameAdd] {
     // Asked for at the press, not when the page was built, as the player may have changed
     // vehicles since.
     const game::Entity v = actionVehicle();
     if (!v.zero()) setPart(v, slot, part, useGameAdd);
   }).value(fittedValue(slot, part));
}

// The catalogue items of the slot, by their sort label, then hash.
struct Sorted {
  uint32_t item;
  std::string label;
};
// Labels are made once per item before the sort, so the comparison doesn't build them over and
// over. A slot the catalogue lacks gives an empty list.
std::vector<Sorted> catalogItems(uint32_t slot) {
  std::vector<Sorted> out;
  const auto it = catalog().slots.find(slot);
  if (it == catalog().slots.end()) return out;
  out.reserve(it->second.size());
  for (uint32_t item : it->second) out.push_back({item, partLabel(0, item, nullptr)});
  std::sort(out.begin(), out.end(), [](const Sorted& a, const Sorted& b) {
    // The hash decides between equal labels, so the order is the same each time.
    return a.label != b.label ? a.label < b.label : a.item < b.item;
  });
  return out;
}

void catalogRows(ui::Menu& m, uint32_t slot, const std::vector<Sorted>& items, size_t limit) {
  for (size_t i = 0; i < items.size() && i < limit; ++i)
    fitAction(m, slot, items[i].item, true, "A part from the game's catalog. Put on with the game's own add routine.");
}

void buildShopPage(ui::Menu& m) {
  // Must come before partsFileMissing is asked and before slots are grouped by category.
  loadPartsFile();
  const VehicleReading& r = readVehicle(true);
  if (!inVehicle(r)) {
    m.addInfo("Get in a vehicle",
              "The Mod Shop changes the vehicle you're in: get in one to see its slots and parts.", nullptr);
    return;
  }
  if (partsFileMissing())
    m.addInfo("vehicle_parts.txt is missing",
              "Copy Lumicade's whole data folder into mods\\Lumicade (not only Lumicade.asi). Without it the Mod Shop "
              "can't name or group parts.",
              nullptr);
  m.addInfo(vehicleTitle(), r.readable ? util::format("%zu slots read from the game.", r.slots.size()) : kNotReadable,
            nullptr);
  m.addAction("Full Upgrade",
              "The best engine, brakes, gearbox, suspension and intake the game lists for this vehicle. Its looks "
              "stay the same.",
              fullUpgrade);
  m.addAction("Back to Stock",
              "Puts back every part Lumicade changed on this vehicle (the last six vehicles you changed).",
              backToStock);
  m.addAction("Random Look",
              "A random part in every body, rim, tire, livery and light slot. Press again for another; Back to Stock "
              "undoes it.",
              randomLook);
  for (int c = 0; c < 9; ++c) {
    size_t count = 0;
    // Adds 1 for each slot whose category matches, as the comparison gives 0 or 1.
    for (uint32_t slot : r.slots) count += slotCategory(slot) == c;
    // Empty categories are hidden unless every slot is wanted; then they stay as links with a
    // blank value.
    if (!count && !showEverySlot) continue;
    const std::string value = count ? util::format("%zu", count) : std::string();
    // Wheels have a page of their own, so this link doesn't touch currentCategory.
    if (c == kWheels)
      m.addLink("Wheels & Tires", g_pages.wheels,
                "Rims, tires, wheel size, width, camber, ride height, tire grip, brakes and more; Bulletproof Tires.",
                nullptr);
    else
      m.addLink(kCategoryNames[c], g_pages.category, util::format("%zu slots on this vehicle.", count),
                [c] { currentCategory = c; });
    // Applies to the link just added by either branch.
    m.value([value] { return value; });
  }
  m.addToggle("Show Every Slot", &showEverySlot,
              "Also the slots this vehicle doesn't list, so any part can go on any car. These skip the shop's check, "
              "so some may not show.",
              [] { ui::refresh(); })
      .experimental();
}

void buildCategoryPage(ui::Menu& m) {
  const VehicleReading& r = readVehicle(true);
  // The clamp keeps the index inside the nine names whatever currentCategory holds.
  m.title = i18n::tr(kCategoryNames[std::clamp(currentCategory, 0, 8)]);
  if (!inVehicle(r)) {
    m.addInfo("Get in a vehicle", "The Mod Shop shows the vehicle you're in.", nullptr);
    return;
  }
  const std::vector<uint32_t> slots = slotsOfCategory(currentCategory);
  if (slots.empty())
    m.addInfo("Nothing here",
              "This vehicle has no slot of this kind (Show Every Slot lists the ones it doesn't have).", nullptr);
  addSlotLinks(m, slots);
}

// Offers parts from the nearest source first: the recorded stock part, then the parts listed for
// the vehicle. If none are listed, parts of the model's other versions take their place, and if
// there are none of those either, the catalogue's.
void buildSlotPage(ui::Menu& m) {
  loadPartsFile();
  g_counter = 0;
  const VehicleReading& r = readVehicle(false);
  // A copy for the rows to capture, so they keep this slot after another link changes currentSlot.
  const uint32_t slot = currentSlot;
  m.title = slotName(slot);
  if (!inVehicle(r)) {
    m.addInfo("Get in a vehicle", "The parts listed are the ones the vehicle you're in accepts.", nullptr);
    return;
  }
  if (const StockRecord* s = stockRecord(r.vehicle, false)) {
    const auto it = s->parts.find(slot);
    // The record holds only some slots; one without an entry gets no Stock row.
    if (it != s->parts.end()) {
      const uint32_t stock = it->second;
      // The row key is a fixed word because the label changes with the part's name.
      m.addAction(util::format("Stock: %s", partLabel(0, stock, nullptr).c_str()),
                  "What this vehicle had in this slot before Lumicade changed it.", [slot, stock] {
                    const game::Entity v = actionVehicle();
                    if (!v.zero()) setPart(v, slot, stock, true);
                  })
          .rowKey("Stock");
    }
  }
  m.addAction("Remove",
              "Takes the part in this slot off. Some slots (body, rims) need a part, so the game may put one back.",
              [slot] {
                const game::Entity v = actionVehicle();
                // Part 0 is the value for nothing fitted, so setting it empties the slot.
                if (!v.zero()) setPart(v, slot, 0, false);
              })
      .value([slot] { return fittedPartCached(slot) == 0 ? i18n::tr("Empty") : std::string(); });
  // A copy, because the sort below must not reorder the list behind listedParts.
  std::vector<uint32_t> listed = listedParts(slot);
  // Stable, so parts of the same group stay in the order they were listed.
  std::stable_sort(listed.begin(), listed.end(),
                   [](uint32_t a, uint32_t b) { return orderGroup(a) < orderGroup(b); });
  for (uint32_t part : listed)
    addPartRow(m, slot, part, false, "A part the game lists for this vehicle. On at once, as in a mod shop.");
  const std::vector<uint32_t>& other = otherVersionParts(slot);
  const std::unordered_set<uint32_t> inList(listed.begin(), listed.end());
  size_t notListed = 0;
  // Counts only what the vehicle's own list lacks: listed A and B against other versions' B, C and
  // D gives 2.
  for (uint32_t part : other) notListed += !inList.count(part);
  if (listed.empty()) {
    for (uint32_t part : other)
      fitAction(m, slot, part, true, "A part of one of this model's other versions. Put on with the game's own add routine.");
    if (other.empty()) {
      // Has to run before catalog() is read below; it is asked for only when both nearer sources
      // are empty.
      readCatalog();
      // Items are taken only in state 2; state 1 is a read still going on and -1 a catalogue that
      // can't be had.
      const std::vector<Sorted> items = catalog().state == 2 ? catalogItems(slot) : std::vector<Sorted>{};
      if (!items.empty()) {
        catalogRows(m, slot, items, kSlotPageCatalog);
        if (items.size() > kSlotPageCatalog) {
          // With 420 items, 300 get rows and this reads "+120".
          const std::string more = util::format("+%zu", items.size() - kSlotPageCatalog);
          m.addInfo("More", "Every Part in the Game below has them all, with a search.", [more] { return more; });
        }
      } else {
        m.addInfo("No parts listed",
                  r.readable ? "The game lists no part for this slot on this vehicle." : kNotReadable, nullptr);
      }
    }
  } else if (notListed > 0) {
    // Reached only when the vehicle lists parts of its own; the extra ones then go on a separate
    // page instead of mixing in.
    const std::string count = util::format("%zu", notListed);
    m.addLink("Parts for This Vehicle", g_pages.forVehicle,
              "Parts made for this model that its shop doesn't sell: from its police, taxi and special versions "
              "(light bars, bumpers, liveries...).",
              nullptr)
        .value([count] { return count; })
        .experimental();
  }
  // The link clears the filter, so a search typed for one slot doesn't narrow the next one.
  m.addLink("Every Part in the Game", g_pages.every,
            "Every part the game has for this slot, from every vehicle. Parts made for other models may not show or "
            "may sit wrong. Search to narrow it.",
            [] { ui::page(g_pages.every).filter.clear(); })
      .experimental();
}

void buildForVehiclePage(ui::Menu& m) {
  g_counter = 0;
  const VehicleReading& r = readVehicle(false);
  const uint32_t slot = currentSlot;
  m.title = slotName(slot);
  if (!inVehicle(r)) {
    m.addInfo("Get in a vehicle", "", nullptr);
    return;
  }
  const std::vector<uint32_t>& listed = listedParts(slot);
  // Must leave out the same parts as the count on the slot page, or the number shown there would
  // not match these rows.
  for (uint32_t part : otherVersionParts(slot))
    if (std::find(listed.begin(), listed.end(), part) == listed.end())
      fitAction(m, slot, part, true, "A part of one of this model's other versions. Put on with the game's own add routine.");
}

void buildEveryPartPage(ui::Menu& m) {
  g_counter = 0;
  const VehicleReading& r = readVehicle(false);
  const uint32_t slot = currentSlot;
  m.title = slotName(slot);
  const int32_t page = g_pages.every;
  // The filter outlives a rebuild, which is how the typed text gets back into this builder. A copy
  // is captured by the row below.
  const std::string search = m.filter;
  m.addAction("Search...", "Type part of a name (\"carbon\", \"stage\", \"drift\").", [page, search] {
     ui::beginTextEntry(i18n::tr("Search parts:"), search, [page](const std::string& text) {
       // Trimmed, so typing only blanks clears the search. The refresh is what runs this builder
       // again with the new text.
       ui::page(page).filter = util::trim(text);
       ui::refresh();
     });
   }).value([search] { return search.empty() ? i18n::tr("(type)") : "\"" + search + "\""; });
  if (!inVehicle(r)) {
    m.addInfo("Get in a vehicle", "", nullptr);
    return;
  }
  // Called at each build before the state is looked at; the branches below then answer for
  // unavailable, still reading and ready.
  readCatalog();
  const CatalogBySlot& c = catalog();
  if (c.state == -1) {
    m.addInfo("Catalog", "The game's mod item catalog is read from memory: build 1.0.2.1 only.",
              [] { return i18n::tr("unavailable"); });
    return;
  }
  if (c.state == 1) {
    // Multiplied before dividing, or whole-number division would give 0 until the end: 1500 of
    // 6000 gives 25%. An empty list gives 0 and avoids dividing by zero.
    const std::string done = util::format("%zu%%", c.items.empty() ? (size_t)0 : c.next * 100 / c.items.size());
    m.addInfo("Reading the game's catalog...", "Once, a moment the first time.", [done] { return done; });
    return;
  }
  std::vector<Sorted> items = catalogItems(slot);
  if (items.empty()) {
    m.addInfo("No parts", "The game's catalog has no part for this slot.", nullptr);
    return;
  }
  // Both the query and each label are folded, so upper and lower case match. An empty query keeps
  // everything.
  const std::string query = util::foldCase(search);
  if (!query.empty())
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const Sorted& s) { return util::foldCase(s.label).find(query) == std::string::npos; }),
                items.end());
  // Counted after the search but before the row limit: 1000 matches show "1000" here, 800 rows and
  // then "+200".
  const std::string kept = util::format("%zu", items.size());
  m.addInfo("Parts", "In this slot, in the whole game (named ones first by name).", [kept] { return kept; });
  catalogRows(m, slot, items, kEveryPartRows);
  if (items.size() > kEveryPartRows) {
    const std::string more = util::format("+%zu", items.size() - kEveryPartRows);
    m.addInfo("More", "Search to narrow the list.", [more] { return more; });
  }
}

void buildWheelsPage(ui::Menu& m) {
  const VehicleReading& r = readVehicle(true);
  if (!inVehicle(r)) {
    m.addInfo("Get in a vehicle", "Rims, tires, sizes, camber and stance of the vehicle you're in.", nullptr);
    return;
  }
  m.addInfo(vehicleTitle(), r.readable ? "The vehicle you're in." : kNotReadable, nullptr);
  addSlotLinks(m, slotsOfCategory(kWheels));
  m.addToggle("Bulletproof Tires", &bulletproofTires,
              "Your vehicle's tires can't burst (any vehicle you get into while this is on).", [] {
                // Only switching off needs a call here; switching on just sets the flag.
                if (!bulletproofTires) bulletproofTiresOff();
              });
  m.addAction("Fix Tires", "Repairs every tire.", [] {
    // Takes the vehicle straight from the game, so it needs its own check and message where other
    // rows rely on actionVehicle.
    const game::Entity v = game::playerVehicle();
    if (!game::entityExists(v)) {
      util::notify("Get in a vehicle first");
      return;
    }
    // Goes through indexes 0 to 7 without asking how many wheels the vehicle has.
    for (int32_t wheel = 0; wheel < 8; ++wheel) {
      // Each call is built afresh in this order: begin with the native's hash, push the vehicle
      // and wheel, then call.
      game::begin(kTyreFixed);
      game::pushAll(v, wheel);
      game::call();
    }
    util::notify("Tires fixed");
  });
  m.addToggle("Show Every Slot", &showEverySlot,
              "Also the wheel and tire slots this vehicle doesn't list, and Every Part in the Game. These skip the "
              "shop's check, so some may not show.",
              [] { ui::refresh(); })
      .experimental();
}

void makePages() {
  // Both register functions come through here, so the second call must not add the pages again.
  if (g_pages.shop >= 0) return;
  g_pages.shop = ui::addPage("Mod Shop", "vehicle_shop");
  g_pages.category = ui::addPage("Mod Shop", "vehicle_shop");
  g_pages.slot = ui::addPage("Slot", "vehicle_shop");
  g_pages.forVehicle = ui::addPage("Parts for This Vehicle", "vehicle_shop");
  g_pages.every = ui::addPage("Every Part in the Game", "vehicle_shop");
  g_pages.wheels = ui::addPage("Wheels & Tires", "vehicle_wheels");
  // Makes the id known outside this file, where g_pages can't be reached.
  everyPartPage = g_pages.every;
  // The wheels page is left out of this loop; it gets a rememberGroup below instead.
  for (int32_t p : {g_pages.shop, g_pages.category, g_pages.slot, g_pages.forVehicle, g_pages.every})
    ui::page(p).remember = false;
  ui::page(g_pages.wheels).rememberGroup = "vehicle_shop";
  ui::page(g_pages.shop).builder = buildShopPage;
  ui::page(g_pages.category).builder = buildCategoryPage;
  ui::page(g_pages.slot).builder = buildSlotPage;
  ui::page(g_pages.forVehicle).builder = buildForVehiclePage;
  ui::page(g_pages.every).builder = buildEveryPartPage;
  ui::page(g_pages.wheels).builder = buildWheelsPage;
}
}  // namespace

int32_t registerPages() {
  makePages();
  return g_pages.shop;
}

// Works without registerPages having run, as makePages adds the whole set either way.
int32_t registerWheelsPage() {
  makePages();
  return g_pages.wheels;
}

// A model without a name is shown by its key in 16 hex digits, so 0xAB becomes 0x00000000000000AB.
std::string vehicleTitle() {
  const uint64_t model = readVehicle(false).model;
  std::string name = models::vehicleName(model);
  return name.empty() ? util::format("0x%016llX", (unsigned long long)model) : name;
}

// Keeps the order of allSlots. A known slot counts when the vehicle has it or every slot is
// wanted.
std::vector<uint32_t> slotsOfCategory(int category) {
  const VehicleReading& r = readVehicle(false);
  const std::unordered_set<uint32_t> read(r.slots.begin(), r.slots.end());
  const std::vector<uint32_t> known = allSlots();
  std::vector<uint32_t> out;
  for (uint32_t slot : known)
    if (slotCategory(slot) == category && (read.count(slot) || showEverySlot)) out.push_back(slot);
  // Slots read from the vehicle but absent from allSlots are added here at the end, so they can
  // still be reached from a page.
  if (category == kAdvanced) {
    const std::unordered_set<uint32_t> inFile(known.begin(), known.end());
    for (uint32_t slot : r.slots)
      if (!inFile.count(slot)) out.push_back(slot);
  }
  return out;
}

// The list is taken by value, so sorting it leaves the caller's own alone.
void addSlotLinks(ui::Menu& m, std::vector<uint32_t> slots) {
  const VehicleReading& r = readVehicle(false);
  // Slots with listed parts move to the front; being stable, the sort keeps the given order within
  // both halves.
  std::stable_sort(slots.begin(), slots.end(),
                   [](uint32_t a, uint32_t b) { return !listedParts(a).empty() && listedParts(b).empty(); });
  const std::unordered_set<uint32_t> read(r.slots.begin(), r.slots.end());
  for (uint32_t slot : slots) {
    const int64_t part = fittedPart(r.vehicle, slot);
    const bool listsSlot = read.count(slot) != 0;
    // Stores the slot for buildSlotPage, which has no other way to know which link was chosen.
    m.addLink(slotName(slot), g_pages.slot,
              listsSlot ? util::format("%zu parts listed for this vehicle.", listedParts(slot).size())
                        : std::string("This vehicle doesn't list this slot: parts may go on without showing."),
              [slot] { currentSlot = slot; });
    // Above 0 is a part to name and 0 an empty slot; a negative result is neither, so the value
    // stays blank.
    const std::string value =
        part > 0 ? partLabel(0, (uint32_t)part, nullptr) : part == 0 ? i18n::tr("None") : std::string();
    m.value([value] { return value; });
    if (!listsSlot) m.experimental();
  }
}

// Lets code outside this file add the same kind of row, as fitAction is private to it.
void addPartRow(ui::Menu& m, uint32_t slot, uint32_t part, bool useGameAdd, const char* help) {
  fitAction(m, slot, part, useGameAdd, help);
}

// Puts the shared choices back to their starting values along with the ids, so the next register
// call adds new pages.
void resetPagesForTests() {
  g_pages = Pages{};
  everyPartPage = -1;
  currentSlot = 0;
  currentCategory = 0;
  showEverySlot = false;
  g_counter = 0;
}

}  // namespace modshop
