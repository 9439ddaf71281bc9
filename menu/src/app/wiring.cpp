// Where the areas meet: the page builders the main menu calls, what core's
// custody tells and asks the features, and the frame's questions to them.
// Each area that lands adds its lines here.
#include "app/wiring.h"

#include <vector>

#include "addons/addons.h"
#include "app/alloff.h"
#include "app/mainmenu.h"
#include "body/bodyshape.h"
#include "body/shapecontrols.h"
#include "body/failsafe.h"
#include "core/listeners.h"
#include "peds/animals.h"
#include "peds/animations.h"
#include "peds/asplayer.h"
#include "peds/models.h"
#include "peds/npc.h"
#include "peds/pages.h"
#include "peds/peds.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "places/visuals.h"
#include "player/bodyguards.h"
#include "player/freecam.h"
#include "player/pages.h"
#include "player/player.h"
#include "player/training.h"
#include "player/world.h"
#include "services/favorites.h"
#include "services/featurecalls.h"
#include "services/hotkeyrows.h"
#include "services/keybinds.h"
#include "services/remember.h"
#include "services/search.h"
#include "services/settings.h"
#include "services/settingspages.h"
#include "spawner/sandbox.h"
#include "spawner/spawnbyhash.h"
#include "spawner/spooner.h"
#include "ui/theme.h"
#include "vehicles/spawner_pages.h"
#include "vehicles/vehicle_page.h"
#include "vehicles/vpreview.h"
#include "wardrobe/pages.h"
#include "wardrobe/undress.h"
#include "weapons/carry.h"
#include "weapons/items.h"
#include "weapons/weapons.h"

namespace app {

namespace {
// Sets the entry only while it is still empty, so a function a test put there before wire() stays.
// Both parameters deduce the same Fn, so the entry must have exactly the function pointer type of
// what is passed; a differing signature fails to compile here.
template <typename Fn>
void fill(Fn& entry, Fn fn) {
  if (!entry) entry = fn;
}

// Each line fills an entry of its own, so the order of the lines carries no meaning. An entry left
// out here stays as it was, usually empty, with no builder behind its menu row.
void wirePages() {
  Registrars& r = registrars();
  fill(r.player, player::registerPages);
  fill(r.bodyguards, bodyguards::registerPage);
  fill(r.timeWeather, world::registerTimeWeatherPage);
  fill(r.world, world::registerWorldPages);
  fill(r.mission, world::registerMissionPage);
  fill(r.freecam, freecam::registerPage);
  fill(r.sandbox, sandbox::registerPages);
  fill(r.locations, locations::registerPages);
  fill(r.bookmarks, bookmarks::registerPages);
  fill(r.visuals, visuals::registerPages);
  fill(r.favorites, favorites::registerPages);
  fill(r.favoriteEntries, favorites::entryCount);
  fill(r.favoriteThings, favorites::thingCount);
  fill(r.search, search::registerPage);
  fill(r.startSearchTyping, search::startTypingOnArrival);
  fill(r.addHotkeyRow, settings::addHotkeyRowFor);
  fill(r.addons, addons::registerPages);
  fill(r.addonsLoaded, addons::loadedCount);
  fill(r.settings, settings::registerPages);
  fill(r.wardrobe, wardrobe::registerPages);
  fill(r.peds, peds::registerPages);
  fill(r.pedSpawnerPage, peds::pedSpawnerPage);
  fill(r.npc, npc::registerPages);
  fill(r.animations, animations::registerPages);
  fill(r.spooner, spooner::registerPages);
  fill(r.weapons, weapons::registerPages);
  fill(r.items, items::registerPages);
  fill(r.vehicles, vehicles::registerVehiclePages);
  fill(r.vehicleSpawner, vehicles::registerSpawnerPages);
  fill(r.spawnByHash, spawnByHash::registerPages);
  // The unary plus turns the lambda into a plain function pointer. Without it Fn would be deduced
  // as two different types and the call would not compile. The cast wraps a negative type: -1
  // arrives as 4294967295.
  fill(r.spawnByHashSetType, +[](int t) { spawnByHash::setType((unsigned)t); });
}

// Copies the models of kind 1 into the type the settings pages use, in the list's order. The state
// shrinks to a yes or no: 1 or more gives true, 0 and negative states both give false.
std::vector<settings::PedModel> pedModels() {
  std::vector<settings::PedModel> out;
  for (const models::Model& m : models::list(1)) out.push_back({m.key, m.category, m.state > 0});
  return out;
}
// Gives the settings pages a count by kind, as models offers the list itself.
size_t listedModels(int kind) { return models::list(kind).size(); }

// What the settings, reset and self-test pages call in the areas.
void wireSettings() {
  // The settings pages reach the areas through this table of function pointers. As with the page
  // builders, an entry set earlier is kept.
  settings::FeatureCalls& c = settings::featureCalls();
  fill(c.allOff, allOff);
  fill(c.clearLocks, trainingMenu::clearLocks);
  fill(c.loadModels, models::load);
  fill(c.allChecked, models::allChecked);
  fill(c.acceptedCount, models::acceptedCount);
  fill(c.checkedCount, models::checkedCount);
  fill(c.listedCount, listedModels);
  fill(c.pedModels, pedModels);
  fill(c.modelName, peds::modelName);
  fill(c.shutdownAll, addons::shutdownAll);
  fill(c.settingsPageId, addons::settingsPageId);
  fill(c.postBareEvent, addons::postBareEvent);
  fill(c.loadBookmarks, bookmarks::load);
  fill(c.loadLocations, locations::load);
  fill(c.stopStayUndressed, wardrobe::stopStayUndressed);
  fill(c.putOwnBodyBack, bodyshape::putOwnBodyBack);
  fill(c.resetCharacters, bodyshape::resetCharacters);
  fill(c.nextOutfit, peds::nextOutfit);
  fill(c.restoreBoth, failsafe::restoreBoth);
  fill(c.hasPoint, failsafe::hasPoint);
  fill(c.carryAvailable, carry::available);
  fill(c.giveBackAtUnload, giveBackAtUnload);
}

// In the order the listeners must hear: acting as the player gives an NPC
// its own settings back before the player's options are undone on it.
void wireCustody() {
  // These lines add to lists without the empty check that fill makes, so a listener a test added
  // earlier does not keep these out.
  game::Listeners& l = game::listeners();
  l.isOwnPed.add(bodyguards::isGuard);
  l.isStowed.add(sandbox::inMagazine);
  l.playerIsAnimal.add(animals::isPlayerAnimal);
  l.leavingBody.add(asplayer::onLeavingBody);
  l.takingOver.add(asplayer::onTakingOver);
  l.bodyChanged.add(asplayer::onBodyChanged);
  l.givingBack.add(asplayer::onGivingBack);
  l.givingBack.add(player::undoOptionsOn);
  // The option is read when the question is asked, so switching invisibility on or off later needs
  // no new wiring. The ghost observer below answers the same question separately.
  l.playerHidden.add([] { return player::options().invisible; });
  l.playerHidden.add(freecam::ghostObserverOn);
  remember::setHeldValues(freecam::playerSetValue);
  l.viewHeld.add(freecam::isActive);
  // The point has to be taken before the change, while the story character still wears the old
  // look; taken afterwards it would hold the changed one.
  l.beforeBodyChange.add(failsafe::keepPointBefore);
}

// The addon host: modules the scan finds, the game layer's events, its keys
// of settings.ini, and the addons whose themes the theme scan reads.
void wireAddons() {
  game::listeners().moduleFound.add(addons::probeModule);
  game::listeners().modulesScanned.add(addons::dropGoneModules);
  game::listeners().entitySpawned.add(addons::postEntitySpawned);
  game::listeners().modelChanged.add(addons::postModelChanged);
  game::listeners().teleported.add(addons::postTeleported);
  // Loading and saving are added as a pair, so the keys the addons read from settings.ini also
  // have a function that writes them.
  settings::keyKeepers().load.add(addons::loadSettings);
  settings::keyKeepers().save.add(addons::saveSettings);
  ui::setAddonList(addons::activeList);
}
}  // namespace

// Meant to run once at start, before the main menu reads the registrars. Only the entries set
// through fill give way to earlier ones; the listeners, the key keepers and the setters are handed
// over unconditionally.
void wire() {
  wirePages();
  vpreview::registerCardProvider();
  wireCustody();
  wireAddons();
  wireSettings();
  keybinds::setKeysTakenBy(spooner::isActive);  // Spooner Mode takes the bindings' keys while it runs
}

}  // namespace app
