/*
 * Compares each reading of the player and the game with the one before and appends an event for
 * each difference. The first reading after a reset only fills the record.
 */
#include "eventwatch.h"

#include "eventtext.h"

namespace events {
void resetWatch(WatchState& s) { s = WatchState{}; }

void observe(WatchState& s, const Facts& f, std::vector<Posted>& out) {
  if (f.ped[0] == 0 && f.ped[1] == 0) return;
  if (s.havePrevious) {
    const bool newPed = f.ped[0] != s.ped[0] || f.ped[1] != s.ped[1];
    // A different ped counts as a spawn even when the old one did not die.
    if (newPed || (s.dead && !f.dead)) out.push_back({"player_spawned", "{}"});
    if (f.dead && !s.dead) out.push_back({"player_died", "{}"});
    if (f.inVehicle != s.inVehicle) out.push_back({f.inVehicle ? "entered_vehicle" : "left_vehicle", "{}"});
    if (f.wanted != s.wanted) out.push_back({"wanted_changed", wantedPayload(f.wanted, s.wanted)});
    // A step from unknown gives no event: -1 to 1 is silent, 0 to 1 gives mission_started.
    if (f.mission >= 0 && s.mission >= 0 && f.mission != s.mission)
      out.push_back({f.mission == 1 ? "mission_started" : "mission_ended", "{}"});
    if (f.save >= 0 && s.save >= 0 && f.save != s.save)
      out.push_back({f.save == 1 ? "save_started" : "save_done", "{}"});
  }
  s.havePrevious = true;
  s.ped[0] = f.ped[0];
  s.ped[1] = f.ped[1];
  s.dead = f.dead;
  s.inVehicle = f.inVehicle;
  s.wanted = f.wanted;
  // An unknown reading leaves the last known state in place, so 1, -1, 0 still gives mission_ended
  // at the 0.
  if (f.mission >= 0) s.mission = f.mission;
  if (f.save >= 0) s.save = f.save;
}
}  // namespace events
