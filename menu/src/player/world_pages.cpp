// The World, Clear Area and Traffic & Peds pages.
#include <string>
#include <vector>

#include "core/native.h"
#include "player/world.h"
#include "player/world_natives.h"
#include "ui/menu.h"

namespace world {

// Builds three pages and returns the index of World, the one that links to the other two. Clear
// Area and Traffic & Peds are added first because World's link rows need their indexes. Each list
// and toggle is bound to a field of options(), and a row has a callback only where the change
// itself must act, such as calling a native or letting frozen peds go. The lambdas capture
// nothing, so they reach the state through options() and not through the local reference o.
int32_t registerWorldPages(int32_t timeWeatherPage) {
  Options& o = options();
  const int32_t clear = ui::addPage("Clear Area", "world_clear");
  {
    ui::Menu& m = ui::page(clear);
    m.rememberGroup = "world";
    m.addAction("Clear Area",
                "Removes nearby peds and vehicles, including ones you spawned. Keeps you, your guards, passengers and "
                "your vehicles. Set densities to None to keep it empty.",
                clearAreaNow);
    // The field holds the position in this list, not metres: its starting value 1 means 50 m.
    // Adding or reordering texts changes what an index stands for, so the radius table behind
    // clearRadius(int) has to keep the same order.
    m.addList("Clear Radius", &o.clearRadius, {"25 m", "50 m", "100 m", "250 m"},
              "How far around you Clear Area and Keep Area Clear reach.", nullptr);
    m.addList("Clear What", &o.clearWhat, {"Everything", "Peds", "Vehicles"},
              "Everything: peds and vehicles (with Experimental Options, fires and debris too). Peds: people only. "
              "Vehicles: vehicles and the people in them.",
              nullptr);
    m.addToggle("Keep Area Clear", &o.keepAreaClear,
                "Clears the area again every 1.5 s while you move (same radius and keeps as Clear Area), silently.",
                nullptr)
        .noRemember();
    m.addToggle("Spare Story Missions", &o.spareStoryMissions,
                "Leaves a story mission's own characters and vehicles alone, so Clear Area can't break the mission.",
                nullptr)
        .experimental();
  }
  const int32_t population = ui::addPage("Traffic & Peds", "world_population");
  {
    ui::Menu& m = ui::page(population);
    m.rememberGroup = "world";
    // Shared by both density rows. Both fields start at index 4, Normal, so a text inserted before
    // it would shift the default to another density.
    const std::vector<std::string> density = {"None", "x0.25", "x0.5", "x0.75", "Normal", "x1.5", "x2"};
    m.addList("Traffic Density", &o.trafficDensity, density,
              "How many new cars the game makes. Cars already there stay (use Clear Area). None also removes traffic "
              "within 100 m every second, never your own.",
              nullptr)
        .experimental();
    m.addList("Pedestrian Density", &o.pedDensity, density,
              "How many new people the game makes. People already there stay (use Clear Area). None also removes "
              "people within 100 m every second, never your own.",
              nullptr)
        .experimental();
    m.addToggle("Peds Flee From You", &o.pedsFlee, "Every ambient ped runs from you (held every frame).", nullptr)
        .experimental();
    m.addToggle("No Random Police", &o.noRandomPolice,
                "No ambient police are created (patrols). Police sent after a wanted level still come.",
                [] { game::invokeNative(natives::kCreateRandomCops, !options().noRandomPolice); })
        .experimental();
  }
  const int32_t worldPage = ui::addPage("World", "world");
  ui::Menu& m = ui::page(worldPage);
  // A negative index means there is no Time & Weather page to link to; the row is left out and the
  // rest of World is built as usual.
  if (timeWeatherPage >= 0)
    m.addLink("Time & Weather", timeWeatherPage,
              "Slow motion, the time of day, every weather type of the game, rain, wind and snow.", nullptr);
  m.addLink("Clear Area", clear,
            "Remove the peds and vehicles around you, how far and which, or keep the area clear.", nullptr);
  m.addToggle("Freeze Traffic & Peds", &o.freeze,
              "Freezes every ped and vehicle within 80 m (rechecked every second). Off unfreezes them. Never your "
              "guards or passengers.",
              [] {
                // Only switching off needs work at the moment of the change. Switching on just
                // sets the flag.
                if (!options().freeze) unfreezeAll();
              })
      .noRemember();
  m.addToggle("Riot Mode", &o.riot,
              "Arms the peds around you and sets them on each other (not your guards). Off: they calm down.",
              [] {
                if (!options().riot) calmRioters();
              })
      .noRemember();
  m.addToggle("Riot Includes You", &o.riotIncludesYou, "Rioters may target you too.", nullptr);
  m.addLink("Traffic & Peds", population,
            "How many cars and people the game creates, peds fleeing from you, no random police.", nullptr);
  m.addList("Gravity", &o.gravity, {"Normal", "Low", "Very Low", "None"},
            "World gravity level. Turn Everything Off sets it back to Normal.",
            [] { game::invokeNative(natives::kGravityLevel, options().gravity); })
      .experimental();
  m.addAction("Reveal Map",
              "Clears the fog from the whole pause map. Press twice: it's saved with your game and can't be undone.",
              revealMap);
  return worldPage;
}

}  // namespace world
