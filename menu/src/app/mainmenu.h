// The menu's page tree: the root page, the feature pages in their fixed
// order, the Spawner page and the root page's builder listing the sections.
#pragma once

#include <cstdint>
#include <vector>

#include "core/listeners.h"

namespace ui {
struct Menu;
}

namespace app {

// The section pages the root page lists, in its order; -1 for a section
// whose page does not exist.
struct MainPages {
  int32_t search = -1, favorites = -1, player = -1, weapons = -1, vehicle = -1, teleport = -1, spawner = -1,
          world = -1, npcInspector = -1, visuals = -1, creator = -1, spooner = -1, sandbox = -1, mission = -1,
          addons = -1, settings = -1;
};

// The features' page builders, each returning its top page. A feature not in
// the menu leaves its entry unset and has no page.
struct Registrars {
  int32_t (*wardrobe)() = nullptr;
  int32_t (*animations)() = nullptr;
  int32_t (*peds)() = nullptr;
  int32_t (*player)(int32_t wardrobe, int32_t modelChanger, int32_t animations) = nullptr;
  int32_t (*weapons)() = nullptr;
  int32_t (*vehicles)() = nullptr;
  int32_t (*locations)() = nullptr;
  int32_t (*bookmarks)() = nullptr;
  int32_t (*vehicleSpawner)() = nullptr;
  int32_t (*bodyguards)() = nullptr;
  int32_t (*timeWeather)() = nullptr;
  int32_t (*world)(int32_t timeWeather) = nullptr;
  int32_t (*npc)() = nullptr;
  int32_t (*visuals)() = nullptr;
  int32_t (*freecam)() = nullptr;
  int32_t (*spooner)() = nullptr;
  int32_t (*sandbox)() = nullptr;
  int32_t (*mission)() = nullptr;
  int32_t (*addons)() = nullptr;
  int32_t (*settings)() = nullptr;
  int32_t (*favorites)() = nullptr;
  int32_t (*search)() = nullptr;
  // The Spawner page's targets.
  int32_t (*pedSpawnerPage)() = nullptr;
  int32_t (*spawnByHash)() = nullptr;
  void (*spawnByHashSetType)(int type) = nullptr;
  int32_t (*items)() = nullptr;
  // A row capturing a hotkey's key (the settings area).
  void (*addHotkeyRow)(int32_t page, int hotkey, const char* label) = nullptr;
  // Addons admitted now, and the favourites counts.
  int (*addonsLoaded)() = nullptr;
  int (*favoriteEntries)() = nullptr;
  int (*favoriteThings)() = nullptr;
  // The Search All row, before its page opens: the search page starts typing.
  void (*startSearchTyping)() = nullptr;
};
Registrars& registrars();
// Each entry of registrars() by name, and whether it is filled.
std::vector<game::SlotFill> registrarFill();

// Once at start-up: creates the root page (page 0) and the feature pages.
void buildMainMenu();
// The root page's builder.
void fillMainMenu(ui::Menu& page, const MainPages& pages);

}  // namespace app
