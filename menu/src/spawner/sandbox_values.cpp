// The Sandbox's values and lists, at their load state.
#include "spawner/sandbox_state.h"

namespace sandbox {

// Holds the single definition of each Sandbox setting and shared list, which the other sources
// reach through the extern declarations. Starting values come from the member initialisers in the
// structs, and resetForTests restores them.
const char* const kVehicleClasses[15] = {"Any",
                                       "Super",
                                       "Sports",
                                       "Sports Classics",
                                       "Muscle",
                                       "Coupes & Sedans",
                                       "SUVs & Pickups",
                                       "Off-Road",
                                       "Vans & Buses",
                                       "Industrial & Utility",
                                       "Police & Service",
                                       "Emergency & Military",
                                       "Motorcycles & Bicycles",
                                       "Planes",
                                       "Helicopters"};
// Const arrays are private to their source by default; the extern declarations in the included
// header are what make these two visible elsewhere.
const char* const kCash[4] = {"Cash Roll", "Cash Clip", "Cash Envelope", "Marked Bills"};

ShockwaveValues shock;
FieldValues field;
InverterValues inverter;
LauncherValues launcher;
Rain carRain, pedRain;
MeteorValues meteor;
EjectValues ejector;
TornadoValues tornado;
HoleValues hole;
TelekinesisValues tk;
FireTrailValues trail;
GunValues guns;
ChainValues chain;
PunchValues punch;
ZombieValues zombies;
DashValues dashValues;
IgniteValues ignite;
RagdollValues ragdoll;
MoneyValues money;
QuakeValues quake;
LowGravValues lowgrav;
SlamValues slam;

std::vector<int> effects;
std::vector<Dropping> dropping;
std::vector<Launch> launches;
std::vector<Shield> shields;
// Zero lies in the past for the running clock, so a step timed by one of these is due at once.
double nextPulse = 0, nextMeteor = 0, nextSave = 0;

// These reset state that is private to other sources; resetClock, for one, sets the runtime's
// frame time back to -1.
void resetSavedState();
void resetSkipList();
void resetClock();

// Assigning {} brings back the member initialisers, not plain zeros: launcher.speed returns to 100
// and slam.fallStart to -1. Lists inside the structs end up empty. Only the records are reset: no
// entity is deleted and no effect stopped, which is the work of allOff and the remove functions.
void resetForTests() {
  shock = {};
  field = {};
  inverter = {};
  launcher = {};
  carRain = {};
  pedRain = {};
  meteor = {};
  ejector = {};
  tornado = {};
  hole = {};
  tk = {};
  trail = {};
  guns = {};
  chain = {};
  punch = {};
  zombies = {};
  dashValues = {};
  ignite = {};
  ragdoll = {};
  money = {};
  quake = {};
  lowgrav = {};
  slam = {};
  effects.clear();
  dropping.clear();
  launches.clear();
  shields.clear();
  nextPulse = nextMeteor = nextSave = 0;
  resetClock();
  resetSavedState();
  resetSkipList();
}

}  // namespace sandbox
