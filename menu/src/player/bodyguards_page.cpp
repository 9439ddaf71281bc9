// The Bodyguards page, the squad's frame step and its place in the menu.
#include <cmath>
#include <string>
#include <vector>

#include "core/aim.h"
#include "core/format.h"
#include "core/i18n.h"
#include "player/bodyguards.h"
#include "ui/menu.h"

namespace bodyguards {

namespace {
// Builds the Bodyguards page and ties it to the squad. Rows are bound straight to the settings
// variables, so a change takes effect without a copy step, and the actions call the squad's
// orders. registerPage prepares the option texts once and stores a builder that runs build with
// them. The guard rows are made from the list as it stands at that moment, so a change in the
// squad needs a rebuild to show. tickStep drives the squad each frame.
void build(ui::Menu& m, const std::vector<std::string>& types, const std::vector<std::string>& arms,
           const std::vector<std::string>& tough) {
  m.addList("Guard Type", &guardType, types, "Which guards you hire. No police: they'd turn on you when you're wanted.",
            nullptr);
  m.addList("Weapons", &weapons, arms, "The game's weapon loadout each new guard carries.", nullptr);
  m.addList("Toughness", &toughness, tough, "Health of every guard, applied to the ones you have too.",
            applyToughness);
  m.addInt("Squad Size", &squadSize, 1, 7, 1, "%d", "How many Spawn Squad hires.", nullptr);
  m.addAction("Spawn Squad",
              "Hire the squad above. They spawn in formation around you, or in your vehicle's free seats.",
              [] { requestHire(squadSize); })
      .value([] { return util::format("%d / %d", activeCount(), maxGuards); });
  m.addAction("Spawn One Bodyguard", "Hire a single guard.", [] { requestHire(1); });
  m.addAction("Recruit Aimed Ped",
              "Aim at a ped (not police), open the menu and press this within 20 s: they join you as a bodyguard.",
              recruitAimed);
  m.addAction("Attack Aimed Target",
              "Aim at a ped, open the menu and press this within 20 s: every guard attacks it until it's dead.",
              attackAimed);
  m.addAction("Follow Me", "Call off every fight and fall in behind you. They still defend you if attacked again.",
              followMe);
  m.addAction("Hold Position", "They stay where they are and guard the spot until you say Follow Me.", holdPosition)
      .experimental();
  m.addAction("Bring Guards to Me", "Move every guard into formation around you.", bringToMe);
  m.addAction("Dismiss All", "Send every bodyguard away (they're removed).", dismissAll);
  m.addToggle("Defend You", &defendYou, "The squad spreads out beside you and shoots anyone shooting at you or them.",
              nullptr);
  m.addToggle("Back Up Your Shots", &backUpShots, "Whoever you shoot at joins that same fight.", nullptr);
  m.addToggle("Ride With You", &rideWithYou, "Get in your vehicle's free seats, and out when you get out.", nullptr);
  m.addToggle("Keep Up", &keepUp,
              "A guard left behind after you teleport is put back beside you once the shooting stops.", nullptr);
  m.addInfo("Orders", "Hold Position or Follow Me.",
            [] { return i18n::tr(holding ? "Holding position" : "Following you"); });
  int n = 0;
  for (const Guard& g : guards()) {
    if (!engine::entityExists(g.ped)) continue;
    // The row's text function outlives this loop, so it holds copies of the ped and the down
    // state. A reference to the guard would dangle once the list changes.
    const Entity ped = g.ped;
    const bool down = !g.active();
    // n rises only for peds that exist, so the numbers shown have no gaps and can differ from
    // positions in guards().
    m.addInfo(util::format("%d. %s", ++n, g.name.c_str()), "One of your bodyguards: health and distance.",
              [ped, down] {
                // The ped is checked at each call, since it may have died or vanished after the
                // page was built. This also keeps the health and distance reads off a missing ped.
                if (down || !engine::entityExists(ped) || engine::isDead(ped)) return i18n::tr("Down");
                const engine::Vector3 a = engine::entityCoords(ped), b = engine::entityCoords(engine::playerPed());
                const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
                return util::format("HP %d  %.0f m", engine::entityHealth(ped),
                                    std::sqrt(dx * dx + dy * dy + dz * dz));
              });
  }
}
}  // namespace

int32_t registerPage() {
  const int32_t index = ui::addPage("Bodyguards", "bodyguards");
  std::vector<std::string> types, arms, tough;
  for (const GuardType& t : guardTypes) types.push_back(t.name);
  const char* const* labels = engine::loadoutLabels();
  for (int i = 0; i < engine::loadoutCount(); ++i) arms.push_back(labels[i]);
  // Goes in last, so its index equals the loadout count and the loadouts keep their own indices.
  arms.push_back("Unarmed");
  for (const char* t : toughnessNames) tough.push_back(t);
  // The lists are captured by value, because the locals are gone by the time the builder runs.
  ui::page(index).builder = [types, arms, tough](ui::Menu& m) { build(m, types, arms, tough); };
  return index;
}

void tickStep(double now, float) { tick(now); }

void resetForTests() {
  // Only the list is emptied; no call here deletes the peds.
  guards().clear();
  targets().clear();
  holding = false;
  pendingHires = 0;
  stateLoaded = false;
  pageDirty = false;
  nextFightPass = 0;
  guardType = 0, weapons = 1, toughness = 1, squadSize = 2;
  defendYou = backUpShots = rideWithYou = keepUp = true;
  // Clears the timers private to the fight code, so the next pass regroups and registers at once.
  resetFightTimers();
}

}  // namespace bodyguards
