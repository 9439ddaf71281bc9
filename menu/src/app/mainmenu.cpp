// The page tree and the root page's sections.
#include "app/mainmenu.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "core/format.h"
#include "core/process.h"
#include "ui/menu.h"

namespace app {

namespace {
// The one table behind registrars(). Its page entries must be filled before buildMainMenu runs,
// for each is called once there or in fillSpawner, and one set later gets no page. addonsLoaded
// and the favourites counts are looked up again at each build of the root page.
Registrars g_registrars;

// An unset entry gives -1, the value MainPages uses for a section without a page, so the row that
// would lead there is left out by link().
int32_t call(int32_t (*fn)()) { return fn ? fn() : -1; }

// A negative target adds no row, so callers hand over page ids unchecked. Page 0 is a valid
// target.
void link(ui::Menu& m, const char* label, int32_t target, const char* help, std::function<void()> before = nullptr) {
  if (target >= 0) m.addLink(label, target, help, std::move(before));
}

// Runs once from buildMainMenu, after the section pages exist. The ped, hash and item pages are
// created here by their own entries, so they come after the search page in creation order; the
// vehicle spawner and bodyguards pages already exist and arrive as ids.
void fillSpawner(int32_t spawner, int32_t vehicleSpawner, int32_t bodyguards) {
  ui::Menu& m = ui::page(spawner);
  link(m, "Vehicle Spawner", vehicleSpawner,
       "Every vehicle by category, with police, coast guard, military and taxi versions. Spawn inside, no trackers, "
       "despawn the previous one.");
  link(m, "Ped Spawner", call(g_registrars.pedSpawnerPage),
       "Any ped in front of you: story characters, police, gangs, animals, by category or by name, and dressed as you "
       "like.");
  link(m, "Bodyguards", bodyguards, "Armed guards that follow you, ride with you and fight anyone who comes for you.");
  // Checked by hand instead of through link(), which returns nothing: since() needs the row
  // addLink gives back.
  const int32_t byHash = call(g_registrars.spawnByHash);
  if (byHash >= 0) {
    // Copied out so the row's callback holds the pointer itself. It can be unset while spawnByHash
    // is set, hence the test inside the callback; when set, opening the page from this row puts
    // the type back to 0.
    auto setType = g_registrars.spawnByHashSetType;
    m.addLink("Spawn by Hash", byHash,
              "Spawn anything by hash or name: vehicles, peds, objects, clothing, vehicle parts, weapons and presets. "
              "Ctrl+V pastes.",
              [setType] {
                if (setType) setType(0);
              })
        .since("0.12.0");
  }
  const int32_t items = call(g_registrars.items);
  if (items >= 0)
    m.addLink("Item Spawner", items,
              "Put any item in your inventory: STAKS cards, treasures, magazines, story items, food, tools and more. "
              "Missing Only shows what you missed.",
              nullptr)
        .since("0.13.0");
}

// The toggle works on the cleanRecording flag itself, the one loopHotkeys flips, so the row and
// the hotkey change the same state.
void addCreatorRows(ui::Menu& m, int32_t creator) {
  m.addToggle("Clean Recording Mode", &cleanRecording,
              "For recording: while the menu is closed, Lumicade draws nothing on screen. Hotkey in Settings > "
              "Hotkeys.",
              nullptr)
      .noRemember();
  // Without the settings area's entry the page keeps only the toggle. The number 1 must stay equal
  // to kCleanRecordingHotkey in uiscript.cpp, or this row would capture a key for another action.
  if (g_registrars.addHotkeyRow) {
    g_registrars.addHotkeyRow(creator, 1, "Clean Recording Hotkey");
    g_registrars.addHotkeyRow(creator, 2, "Ghost Observer Hotkey");
  }
}

// A page made by a builder gets its rows anew at every build: the rows join
// the builder's, after them.
void fillCreator(int32_t creator) {
  // No freecam page, nothing to extend; ui::page must not be asked for page -1.
  if (creator < 0) return;
  ui::Menu& page = ui::page(creator);
  // A page without a builder keeps its rows, so they are added once, now.
  if (!page.builder) return addCreatorRows(page, creator);
  // The old builder is copied into base before the assignment replaces it, so the new one calls
  // the old one and not itself. With the hotkey entry set, a builder of 5 rows gives 8 at each
  // build. Calling fillCreator twice on such a page would wrap it twice and show the three rows
  // double.
  page.builder = [base = page.builder, creator](ui::Menu& m) {
    base(m);
    addCreatorRows(m, creator);
  };
}
}  // namespace

Registrars& registrars() { return g_registrars; }

// Walks the table by name and offset, since its entries have different signatures and cannot be
// looped over as one type. It only reports; no entry is called.
std::vector<game::SlotFill> registrarFill() {
  struct Name {
    const char* name;
    size_t offset;
  };
// Name and offset come from the same token, so a reported name cannot point at another member.
#define ENTRY(n) {#n, offsetof(Registrars, n)}
  static const Name kNames[] = {
      ENTRY(wardrobe),       ENTRY(animations),       ENTRY(peds),         ENTRY(player),          ENTRY(weapons),
      ENTRY(vehicles),       ENTRY(locations),        ENTRY(bookmarks),    ENTRY(vehicleSpawner),  ENTRY(bodyguards),
      ENTRY(timeWeather),    ENTRY(world),            ENTRY(npc),          ENTRY(visuals),         ENTRY(freecam),
      ENTRY(spooner),        ENTRY(sandbox),          ENTRY(mission),      ENTRY(addons),          ENTRY(settings),
      ENTRY(favorites),      ENTRY(search),           ENTRY(pedSpawnerPage), ENTRY(spawnByHash), ENTRY(spawnByHashSetType),
      ENTRY(items),          ENTRY(addHotkeyRow),     ENTRY(addonsLoaded), ENTRY(favoriteEntries), ENTRY(favoriteThings),
      ENTRY(startSearchTyping),
  };
#undef ENTRY
  // Every entry is a function pointer: one added to Registrars and not named
  // above stops the build here.
  static_assert(sizeof(Registrars) == std::size(kNames) * sizeof(void (*)()), "an entry of Registrars is not named");
  std::vector<game::SlotFill> out;
  for (const Name& n : kNames) {
    void (*fn)() = nullptr;
    // The pointer's bytes are copied into a plain function pointer that is only compared with
    // null. Calling it through this type would be wrong, as some entries take arguments or return
    // a value.
    memcpy(&fn, reinterpret_cast<const char*>(&g_registrars) + n.offset, sizeof fn);
    out.push_back({n.name, fn != nullptr});
  }
  return out;
}

// The order of the calls is the order in which pages are created, so moving a line changes page
// ids. A builder that takes another page's id has to come after the one that makes it.
void buildMainMenu() {
  const Registrars& r = g_registrars;
  MainPages p;
  // Added before any feature page, which makes the root page 0: startUp calls this only while no
  // page exists.
  const int32_t root = ui::addPage("Main Menu", "main_menu");
  // These three are made ahead of the player page, which takes their ids as arguments; a missing
  // one reaches it as -1.
  const int32_t wardrobe = call(r.wardrobe);
  const int32_t animations = call(r.animations);
  const int32_t modelChanger = call(r.peds);
  p.player = r.player ? r.player(wardrobe, modelChanger, animations) : -1;
  p.weapons = call(r.weapons);
  p.vehicle = call(r.vehicles);
  // The id is dropped because no row of the root page leads there; the call is made for the page
  // it creates.
  call(r.locations);
  p.teleport = call(r.bookmarks);
  const int32_t vehicleSpawner = call(r.vehicleSpawner);
  const int32_t bodyguards = call(r.bodyguards);
  // Made here without an entry, so the Spawner section exists even when no spawner feature is
  // filled. It stays empty until fillSpawner.
  p.spawner = ui::addPage("Spawner", "spawner");
  const int32_t timeWeather = call(r.timeWeather);
  p.world = r.world ? r.world(timeWeather) : -1;
  p.npcInspector = call(r.npc);
  p.visuals = call(r.visuals);
  p.creator = call(r.freecam);
  p.spooner = call(r.spooner);
  p.sandbox = call(r.sandbox);
  p.mission = call(r.mission);
  p.addons = call(r.addons);
  p.settings = call(r.settings);
  p.favorites = call(r.favorites);
  p.search = call(r.search);
  fillSpawner(p.spawner, vehicleSpawner, bodyguards);
  fillCreator(p.creator);
  // The ids are captured by value: p is gone when the builder runs. Rows are decided at each
  // build, so the Addons row can come and go while the menu runs.
  ui::page(root).builder = [p](ui::Menu& m) { fillMainMenu(m, p); };
}

// The order of the calls is the order of the rows on the root page. Page ids come from p, fixed at
// start-up; the entries read here are looked up at each build.
void fillMainMenu(ui::Menu& m, const MainPages& p) {
  const Registrars& r = g_registrars;
  if (p.search >= 0)
    m.addLink("Search All", p.search,
              "Find anything as you type: every option and page, plus vehicles, peds, animations and places. Use a "
              "result there or press Right to go to it. / opens it anywhere.",
              [start = r.startSearchTyping] {
                // The entry may be unset while the search page exists; the row then just opens the
                // page.
                if (start) start();
              })
        .since("0.13.0");
  if (p.favorites >= 0) {
    auto entries = r.favoriteEntries;
    auto things = r.favoriteThings;
    // The shown number is the sum of both counts, a missing counter adding 0: 12 rows and 30
    // things read 42.
    m.addLink("Favorites", p.favorites,
              "Your own shortlist of up to 50 rows and pages, plus favorite vehicles, peds, weapons, items, places and "
              "animations. = adds or removes a row; Shift+= the page.",
              nullptr)
        .value([entries, things] { return util::format("%d", (entries ? entries() : 0) + (things ? things() : 0)); })
        .since("0.13.0");
  }
  link(m, "Player", p.player,
       "God mode, health, wanted level, movement, clothes, becoming anyone, animations, first person, cash, Jason and "
       "Lucia.");
  link(m, "Weapons", p.weapons, "Every weapon by name, loadouts, infinite ammo, explosive rounds and gun modes.");
  link(m, "Vehicle", p.vehicle,
       "Repair and flip, Auto Drive, mods (paint, presets, siren, nitrous), performance, grip, vehicle jump, fuel and "
       "the speedometer.");
  link(m, "Teleport", p.teleport,
       "The waypoint, Undo Last Teleport, 1,400+ named places, your saved locations, coordinates.");
  link(m, "Spawner", p.spawner, "Vehicles, peds and bodyguards, and anything by its hash.");
  link(m, "World", p.world,
       "Time and weather, clear the area, freeze traffic, riot mode, traffic and peds, gravity, reveal the map.");
  link(m, "NPC Inspector", p.npcInspector,
       "Director mode: scan, select and mark the peds around you, then command them, give them weapons or dress them.");
  link(m, "Visuals", p.visuals,
       "ESP for peds and vehicles, waypoint marker, crosshair, minimap blips, radar, info panel, hide from capture.");
  link(m, "Creator & Freecam", p.creator, "Ghost Observer, detached freecam, clean recording mode.");
  link(m, "Spooner", p.spooner,
       "Place objects, vehicles and peds from a free camera: select, drag, turn, edit and attach them.");
  link(m, "Sandbox", p.sandbox,
       "24 toys for the world: Tornado, Black Hole, Vehicle Gun, Super Punch, Telekinesis, Meteor Shower and more.");
  link(m, "Mission", p.mission, "Force a mission fail.");
  // Two conditions: at least one addon admitted at this build, and a page to go to, which link()
  // checks. With none admitted the page may exist without a row.
  if (r.addonsLoaded && r.addonsLoaded() > 0)
    link(m, "Addons", p.addons, "Pages added by other plugins that use Lumicade's addon API.");
  link(m, "Settings", p.settings,
       "Appearance, language, hotkeys, Remember Options, NEW tags, experimental options, and turning everything off.");
}

}  // namespace app
