// The Sandbox page and its 23 feature pages.
#include <string>
#include <vector>

#include "spawner/sandbox.h"
#include "spawner/sandbox_state.h"
#include "ui/menu.h"

namespace sandbox {

namespace {
// Builds the menu of the Sandbox: one main page with the switches and actions, and a settings page
// for each feature. registerPages creates the pages first, then has one fill function per page add
// its rows. The rows are given addresses of fields in the shared feature state, so a change in the
// menu reaches the code that runs the effects without passing through here. Callbacks handle what
// a switch must undo or exclude. Many switches appear on both the main page and the settings page,
// bound to the same field.
const char* const kAffects[] = {"Peds & Vehicles", "Peds Only", "Vehicles Only"};
// The order of the texts in these tables matters: a list row is tied to a field that stores the
// choice, and other code acts on that field. Add new texts at the end, or change the code that
// reads the choice as well.
const char* const kWhoFalls[] = {"People", "Animals", "People & Animals"};
const char* const kLook[] = {"Game Effects", "Screen Drawing", "Nothing"};
const char* const kMovement[] = {"Wanders Around You", "Follows You", "Stays Put"};
const char* const kWhichVehicles[] = {"Your Vehicle", "All Around You", "Others Only"};

// Each list row gets its own copy of the texts.
template <size_t N>
std::vector<std::string> options(const char* const (&table)[N]) {
  // N comes from the array itself, so a longer table needs no change here. Only a real array fits
  // the parameter: a plain pointer would not compile.
  return std::vector<std::string>(table, table + N);
}

// Feature pages in the order they are made (their page indices follow it).
enum Feature {
  // These values index both kFeatures and the page array p. kFeatureCount has to stay last, since
  // it gives the number of features and the size of both arrays. A new feature goes in front of
  // it, with its kFeatures entry at the same position.
  kShockwave, kField, kInverter, kLauncher, kCarRain, kPedRain, kMeteor, kEject, kTornado, kHole, kTk, kFireTrail,
  kGuns, kChain, kPunch, kZombies, kDash, kIgnite, kRagdoll, kMoney, kQuake, kLowGrav, kSlam, kFeatureCount
};
// The title is what the page is called in the menu. The id becomes the page's second name after
// the prefix \"sandbox_\", so it has to differ between features.
struct FeaturePage {
  const char* id;
  const char* title;
};
// Must follow the order of Feature: kGuns is 12, so the thirteenth entry has to be the guns page.
// An entry too many doesn't compile. One too few does, but leaves null pointers at the end, and
// registerPages would build a string from one.
const FeaturePage kFeatures[kFeatureCount] = {
    {"shockwave", "Shockwave"}, {"field", "Force Field"},
    {"inverter", "Gravity Inverter"}, {"launcher", "Vehicle Gun"},
    {"carrain", "Car Rain"}, {"pedrain", "Ped Rain"},
    {"meteor", "Meteor Shower"}, {"eject", "Ejector Seat"},
    {"tornado", "Tornado"}, {"hole", "Black Hole"},
    {"tk", "Telekinesis"}, {"firetrail", "Fire Trail"},
    {"guns", "Freeze & Gravity Guns"}, {"chain", "Chain Explosions"},
    {"punch", "Super Punch"}, {"zombies", "Zombie Mode"},
    {"dash", "Dash"}, {"ignite", "Ignition Touch"},
    {"ragdoll", "Ragdoll Gun"}, {"money", "Money Gun"},
    {"quake", "Earthquake"}, {"lowgrav", "Low-Gravity Cars"},
    {"slam", "Ground Slam"},
};

// The toggles' callbacks: the gun group and the undos of a switch turned off.
void inverterChanged() {
  // Acts only when the switch goes off: what already floats has to be given back its gravity, or
  // it would stay up.
  if (!inverter.on) dropInverted();
}
void freezeChanged() {
  // A shot runs just one of the hit effects, so turning one of these two guns on turns the other
  // off. Turning a gun off leaves the other as it is.
  if (guns.freeze) guns.gravity = false;
}
void gravityChanged() {
  if (guns.gravity) guns.freeze = false;
}
void ragdollChanged() {
  // Both other guns have to go off, because tickShotGuns tests them first and a shot would never
  // get as far as ragdollShot. The Money Gun isn't part of this group: it acts in addition to
  // whichever gun is on.
  if (ragdoll.on) {
    guns.gravity = false;
    guns.freeze = false;
  } else {
    // ragdollShot gives targets a shield that lasts beyond the shot, so switching off ends those
    // still running.
    endShields();
  }
}
void zombiesChanged() {
  if (!zombies.on) releaseZombies();
}
void lowGravChanged() {
  // Vehicles changed while the switch was on need their gravity restored when it goes off. Turning
  // it on needs no work here.
  if (!lowgrav.on) restoreLowGravity();
}

// p holds the page index of every feature and must be complete before this runs, since the links
// take their targets from it. Rows appear in the order of the calls, a feature's switch or action
// first and the link to its settings next.
void fillMain(ui::Menu& m, const int32_t* p) {
  m.addAction("Shockwave", "Throws every ped and vehicle around you away from you. Bind it in Settings > Key Bindings.",
              shockwave);
  m.addLink("Shockwave Settings", p[kShockwave], "Its radius, strength, what it throws, and a blast to see it.",
            nullptr);
  // This switch has a second row in fillField, tied to the same field. Keep the callback and
  // noRemember the same on both rows, so that it behaves alike wherever it is used. The same goes
  // for the other switches that appear twice.
  m.addToggle("Force Field", &field.on, "Anything that comes near you is pushed away, several times a second.",
              nullptr)
      .noRemember();
  m.addLink("Force Field Settings", p[kField], "Its radius, strength and what it pushes.", nullptr);
  // Passes inverterChanged here as well as on the settings page. Without it on either row,
  // switching off there would leave things floating.
  m.addToggle("Gravity Inverter", &inverter.on,
              "Everything around you loses gravity and floats up, and stays there. Off: it all falls back down.",
              inverterChanged)
      .noRemember();
  m.addLink("Gravity Inverter Settings", p[kInverter], "Its radius, ceiling, lift and what floats.", nullptr);
  // Has no noRemember, like the other guns, Super Punch and Ignition Touch. The switches that
  // change the surroundings by themselves, such as the rains or the Tornado, do have it.
  m.addToggle("Vehicle Gun", &launcher.on,
              "Every shot you fire also fires a vehicle of the chosen class the way you aim.", nullptr);
  m.addLink("Vehicle Gun Settings", p[kLauncher],
            "Which vehicles, how fast, how many stay in the world, and a launch without a gun.", nullptr);
  m.addToggle("Car Rain", &carRain.on, "Vehicles fall from the sky around you.", nullptr).noRemember();
  m.addLink("Car Rain Settings", p[kCarRain], "Which vehicles, how wide, how high, how often, how many stay.",
            nullptr);
  m.addToggle("Ped Rain", &pedRain.on, "People (or animals) fall from the sky around you.", nullptr).noRemember();
  m.addLink("Ped Rain Settings", p[kPedRain], "Who falls, how wide, how high, how often, how many stay.", nullptr);
  m.addToggle("Meteor Shower", &meteor.on, "Explosions hit random spots around you, never inside the safe radius.",
              nullptr)
      .noRemember();
  m.addLink("Meteor Shower Settings", p[kMeteor], "How wide, how often, how big, and the safe radius.", nullptr);
  m.addAction("Ejector Seat", "Out of your vehicle and straight up. Bind it to a key under Settings > Key Bindings.",
              eject);
  m.addLink("Ejector Seat Settings", p[kEject], "How high, a safe landing, and the vehicle blowing up.", nullptr);
  m.addToggle("Tornado", &tornado.on,
              "A tornado forms 40 m ahead: whatever it reaches spins up and gets thrown out the top.", nullptr)
      .noRemember();
  m.addLink("Tornado Settings", p[kTornado], "Its size, spin, how it moves, and putting it where you look.", nullptr);
  m.addToggle("Black Hole", &hole.on,
              "A black hole opens where you look: everything nearby is pulled in, and what reaches the core is gone.",
              nullptr)
      .noRemember();
  m.addLink("Black Hole Settings", p[kHole], "Its reach, pull, swallowing, and the collapse.", nullptr);
  // One action covers both halves of the move, so a single key is enough. Letting go without a
  // throw is a separate action on the settings page.
  m.addAction("Telekinesis: Grab / Throw",
              "Grabs the ped, vehicle or prop you look at so it floats in front of you; press again to throw it. Bind "
              "it in Settings > Key Bindings.",
              grabOrThrow);
  m.addLink("Telekinesis Settings", p[kTk], "How far it's held, how hard it's thrown, how far you can grab.", nullptr);
  m.addToggle("Fire Trail", &trail.on, "Fires start behind you as you run or drive.", nullptr).noRemember();
  m.addLink("Fire Trail Settings", p[kFireTrail], "How far apart, how long they burn, how many at once.", nullptr);
  // The freeze and gravity rows need their own callbacks, because each has to turn off the other's
  // field and not its own.
  m.addToggle("Freeze Gun", &guns.freeze,
              "Whatever you shoot freezes where it is, even in the air. Shoot it again to let it go.", freezeChanged);
  m.addToggle("Gravity Gun", &guns.gravity, "What you shoot loses its gravity and floats up for a while, then falls.",
              gravityChanged);
  // The two guns share one settings page, so this is the one link that follows two switches.
  m.addLink("Freeze & Gravity Gun Settings", p[kGuns], "Unfreeze everything, the float's lift and time.", nullptr);
  m.addToggle("Super Punch", &punch.on, "Punches and melee hits send peds and vehicles flying. Shots don't count.",
              nullptr);
  m.addLink("Super Punch Settings", p[kPunch], "How far they fly, and a shockwave around each hit.", nullptr);
  m.addToggle("Chain Explosions", &chain.on,
              "A wrecked vehicle near you sets off the ones next to it, and so on. Never your own.", nullptr)
      .noRemember();
  m.addLink("Chain Explosions Settings", p[kChain], "How close a vehicle must be to catch, and how quickly.", nullptr);
  m.addToggle("Zombie Mode", &zombies.on,
              "Some peds around you start fist-fighting the others (and you, if Includes You is on).", zombiesChanged)
      .noRemember();
  m.addLink("Zombie Mode Settings", p[kZombies], "How many turn, how far, and whether they come for you.", nullptr);
  m.addAction("Dash",
              "A short dash forward where you look or your vehicle faces, stopping before walls. Bind it in Settings > "
              "Key Bindings.",
              dash);
  m.addLink("Dash Settings", p[kDash], "How far.", nullptr);
  m.addToggle("Ignition Touch", &ignite.on, "Peds you touch, or hit with your vehicle, catch fire.", nullptr);
  m.addLink("Ignition Touch Settings", p[kIgnite],
            "How close is a touch, how long the flames show, and keeping you from burning.", nullptr);
  // The callback does work in both directions: on clears the two rival guns, off ends the shields.
  m.addToggle("Ragdoll Gun", &ragdoll.on, "Peds you shoot fall over instead of dying.", ragdollChanged);
  m.addLink("Ragdoll Gun Settings", p[kRagdoll], "How hard they're knocked, and keeping them alive.", nullptr);
  m.addToggle("Money Gun", &money.on, "Every shot you fire drops cash where it lands, to pick up.", nullptr);
  m.addLink("Money Gun Settings", p[kMoney], "Which cash, how much a shot, how much stays.", nullptr);
  m.addToggle("Earthquake", &quake.on,
              "The ground shakes: the camera jolts, vehicles hop and slide, people stumble and fall.", nullptr)
      .noRemember();
  m.addLink("Earthquake Settings", p[kQuake], "How strong, how far, and your own vehicle.", nullptr);
  m.addToggle("Low-Gravity Cars", &lowgrav.on, "Vehicles fall slowly, jump far and float over bumps. People don't.",
              lowGravChanged)
      .noRemember();
  m.addLink("Low-Gravity Cars Settings", p[kLowGrav], "How much gravity is left, and which vehicles.", nullptr);
  m.addAction("Ground Slam",
              "While in the air on foot: slam straight down and blast everything around where you land. Bind it in "
              "Settings > Key Bindings.",
              groundSlam);
  m.addLink("Ground Slam Settings", p[kSlam], "How fast you fall, how far and hard the slam throws, a blast.",
            nullptr);
}

// In number rows the field is followed by the lowest value, the highest and the step: this radius
// runs from 3 to 60 m in steps of 1. The value shown at first is whatever the state holds, so a
// default set elsewhere should lie inside these limits.
void fillShockwave(ui::Menu& m) {
  m.addAction("Shockwave", "Throws every ped and vehicle around you away from you, now.", shockwave);
  m.addFloat("Radius", &shock.radius, 3, 60, 1, "%.0f m", "How far around you the shockwave reaches.", nullptr);
  m.addFloat("Strength", &shock.strength, 5, 150, 5, "%.0f",
             "How hard it throws (the Force Gun is 60). Weaker toward the edge of the radius.", nullptr);
  // The same kAffects texts serve five pages, each tied to its own field. Changing the table
  // therefore changes the meaning of the choice for all five features.
  m.addList("Affects", &shock.affects, options(kAffects),
            "What it throws. Your bodyguards and your vehicle are never thrown.", nullptr);
  m.addToggle("Blast Effect", &shock.blast, "A blast goes off under you with it, for the sound and the camera shake.",
              nullptr);
}

void fillField(ui::Menu& m) {
  m.addToggle("Force Field", &field.on, "Anything that comes near you is pushed away, several times a second.",
              nullptr)
      .noRemember();
  // The step of 0.5 is why the format shows one decimal. A coarser format would show two
  // neighbouring settings as the same number.
  m.addFloat("Radius", &field.radius, 2, 30, 0.5f, "%.1f m", "How close things get before they're pushed.", nullptr);
  m.addFloat("Strength", &field.strength, 2, 80, 1, "%.0f", "How hard each push is (ten a second).", nullptr);
  m.addList("Affects", &field.affects, options(kAffects),
            "What it pushes. Your bodyguards and your vehicle are never pushed.", nullptr);
}

void fillInverter(ui::Menu& m) {
  m.addToggle("Gravity Inverter", &inverter.on, "What's around you loses its gravity and floats up to the ceiling.",
              inverterChanged)
      .noRemember();
  m.addFloat("Radius", &inverter.radius, 5, 80, 5, "%.0f m", "How far around you things start to float.", nullptr);
  m.addFloat("Ceiling", &inverter.ceiling, 3, 80, 1, "%.0f m", "How high above where it was a thing floats.", nullptr);
  m.addFloat("Lift", &inverter.lift, 2, 30, 1, "%.0f m/s", "How fast things rise.", nullptr);
  m.addList("Affects", &inverter.affects, options(kAffects), "What floats. Your bodyguards and your vehicle never do.",
            nullptr);
  // Runs the same function as switching off, but leaves inverter.on set, so the effect itself goes
  // on.
  m.addAction("Drop Everything", "Gives gravity back to all that floats, now (the inverter keeps lifting what's new).",
              dropInverted);
}

void fillLauncher(ui::Menu& m) {
  m.addToggle("Vehicle Gun", &launcher.on,
              "Every shot you fire also fires a vehicle of the chosen class the way you aim.", nullptr);
  // Calls the launch directly and doesn't look at launcher.on, so it works with the Vehicle Gun
  // switched off.
  m.addAction("Launch Vehicle",
              "Fires a vehicle where the camera looks, no gun needed. Bind it in Settings > Key Bindings.",
              vehicleGunShot);
  // kVehicleClasses also feeds the Car Rain page, so a change to that table shows up on both.
  m.addList("Vehicle Class", &launcher.vehicleClass, options(kVehicleClasses),
            "A random vehicle of this class each shot. Any: every class except boats, trailers and trains.", nullptr);
  m.addFloat("Launch Speed", &launcher.speed, 10, 300, 10, "%.0f m/s", "How fast it leaves (100 m/s is 360 km/h).",
             nullptr);
  // Counts vehicles held ready, while Keep Launched counts those already fired. They are separate
  // limits, and both add to the number of vehicles in the world.
  m.addInt("Magazine", &launcher.magazineSize, 1, 40, 1, "%d",
           "How many vehicles the gun keeps ready so each shot fires at once. More: longer bursts, more vehicles in "
           "the world.",
           nullptr);
  m.addInt("Keep Launched", &launcher.keep, 1, 60, 1, "%d",
           "How many launched vehicles stay in the world; the oldest goes first (never the one you're in).", nullptr);
  m.addToggle("Keep All Launched", &launcher.keepAll,
              "Every launched vehicle stays until Remove Launched Vehicles. Long bursts can slow the game.", nullptr);
  m.addAction("Remove Launched Vehicles", "Deletes every vehicle you launched.", removeLaunched);
}

void fillCarRain(ui::Menu& m) {
  m.addToggle("Car Rain", &carRain.on, "Vehicles fall from the sky around you.", nullptr).noRemember();
  // carRain and pedRain share one type, so kind means a vehicle class here but a row of kWhoFalls
  // on the Ped Rain page. The isPed flag set in registerPages tells the two apart.
  m.addList("Vehicle Class", &carRain.kind, options(kVehicleClasses),
            "A random vehicle of this class each drop (8 of them stay loaded while it rains).", nullptr);
  addRainRows(m, carRain);
  // The row takes a function without arguments, while removeRained needs to know which rain. The
  // lambda supplies it, and captures nothing because carRain isn't a local variable.
  m.addAction("Remove Rained Vehicles", "Deletes every vehicle that fell (never the one you're in).",
              [] { removeRained(carRain); });
}

void fillPedRain(ui::Menu& m) {
  m.addToggle("Ped Rain", &pedRain.on, "People (or animals) fall from the sky around you.", nullptr).noRemember();
  m.addList("Who Falls", &pedRain.kind, options(kWhoFalls),
            "People: street peds, gangs, police and workers. Animals: every animal, fish included.", nullptr);
  // Passes the same Rain object that the rows above use. Handing over the other one would compile,
  // but this page would then change the Car Rain.
  addRainRows(m, pedRain);
  m.addAction("Remove Rained Peds", "Deletes every ped that fell.", [] { removeRained(pedRain); });
}

void fillMeteor(ui::Menu& m) {
  m.addToggle("Meteor Shower", &meteor.on, "Explosions hit random spots around you, never inside the safe radius.",
              nullptr)
      .noRemember();
  m.addFloat("Radius", &meteor.radius, 10, 200, 5, "%.0f m", "How far around you they hit.", nullptr);
  // Not tied to the radius above: a radius of 10 m with a safe radius of 50 m can be set. Code
  // that picks a spot can't take the safe radius to be the smaller one.
  m.addFloat("Safe Radius", &meteor.safeRadius, 0, 50, 1, "%.0f m", "Nothing hits closer to you than this.", nullptr);
  // The lowest rate is above zero, so a wait worked out as 1 / rate stays finite: 0.2 means one
  // every 5 s, 10 means one every 0.1 s.
  m.addFloat("Rate", &meteor.rate, 0.2f, 10, 0.1f, "%.1f / s", "How many hit each second.", nullptr);
  m.addFloat("Size", &meteor.size, 0.2f, 5, 0.1f, "%.1f", "How big each explosion is.", nullptr);
  m.addInt("Explosion Type", &meteor.type, 0, 80, 1, "%d",
           "The game's explosion type (the same numbers as the Explosive rounds').", nullptr);
}

void fillEject(ui::Menu& m) {
  // The same function as on the main page, offered here so that a changed setting can be tried
  // without going back.
  m.addAction("Ejector Seat", "Out of your vehicle and straight up.", eject);
  m.addFloat("Launch Speed", &ejector.speed, 10, 100, 5, "%.0f m/s", "How fast you go up (35 m/s: about 60 m).",
             nullptr);
  m.addToggle("Safe Landing", &ejector.safeLanding, "No damage from the launch until you've landed (20 s at most).",
              nullptr);
  m.addToggle("Blow Up Vehicle", &ejector.blowUp, "The vehicle you left explodes once you're clear of it.", nullptr);
}

void fillTornado(ui::Menu& m) {
  m.addToggle("Tornado", &tornado.on, "A tornado forms 40 m ahead of you (where the camera looks).", nullptr)
      .noRemember();
  // An action and not a setting: it works on the place looked at in that moment, so the row has no
  // field.
  m.addAction("Put It Where I Look", "Moves the tornado to the spot you look at (starts one if it's off).",
              tornadoToAim);
  m.addList("Movement", &tornado.movement, options(kMovement),
            "Wanders: roams near you. Follows You: chases you (never catches you). Stays Put: doesn't move.", nullptr);
  m.addFloat("Radius", &tornado.radius, 5, 60, 1, "%.0f m", "How wide the funnel is at the bottom of its reach.",
             nullptr);
  m.addFloat("Height", &tornado.height, 10, 150, 5, "%.0f m", "How high things are carried before they're thrown out.",
             nullptr);
  m.addFloat("Spin", &tornado.spin, 5, 80, 1, "%.0f m/s", "How fast things go around it.", nullptr);
  m.addFloat("Lift", &tornado.lift, 2, 40, 1, "%.0f m/s", "How fast things rise inside it.", nullptr);
  // Zero is allowed, so code that uses the speed must not divide by it.
  m.addFloat("Speed", &tornado.speed, 0, 30, 1, "%.0f m/s", "How fast the tornado itself moves.", nullptr);
  m.addFloat("Wander Range", &tornado.wander, 10, 200, 5, "%.0f m", "How far from you it wanders.", nullptr);
  m.addList("Affects", &tornado.affects, options(kAffects),
            "What it catches. You, your vehicle and your bodyguards never.", nullptr);
  // Shares kLook with the Black Hole page. The first text has to suit both, as only the
  // descriptions here and there tell what it means for each.
  m.addList("Look", &tornado.look, options(kLook),
            "Game Effects: the game's own dust and smoke. Screen Drawing: shapes drawn on screen. Nothing: invisible.",
            nullptr);
}

void fillHole(ui::Menu& m) {
  m.addToggle("Black Hole", &hole.on, "A black hole opens where you look.", nullptr).noRemember();
  m.addAction("Put It Where I Look", "Moves the black hole to the spot you look at (opens one if it's closed).",
              openHole);
  // A separate action from the switch, because the blast belongs to this way of closing it.
  m.addAction("Collapse", "Closes it with a big blast: everything still around it is thrown outward.", collapseHole);
  m.addFloat("Reach", &hole.reach, 5, 120, 5, "%.0f m", "How far around it things are pulled.", nullptr);
  m.addFloat("Pull", &hole.pull, 2, 80, 1, "%.0f m/s", "How fast things are pulled near the core (slower at the edge).",
             nullptr);
  // Goes in steps of 0.05, which is why it is the one row on this page with two decimals.
  m.addFloat("Swirl", &hole.swirl, 0, 1.5f, 0.05f, "%.2f", "How much things circle the core on their way in.",
             nullptr);
  m.addFloat("Height", &hole.height, 0, 40, 1, "%.0f m", "How far above the ground it opens.", nullptr);
  m.addFloat("Core", &hole.core, 1, 10, 0.5f, "%.1f m", "What comes this close is swallowed.", nullptr);
  m.addToggle("Swallow", &hole.swallow,
              "Whatever reaches the core is deleted. Off: it piles up there. Mission peds and vehicles are never "
              "deleted.",
              nullptr);
  m.addList("Affects", &hole.affects, options(kAffects), "What it pulls. You, your vehicle and your bodyguards never.",
            nullptr);
  m.addList("Look", &hole.look, options(kLook),
            "Game Effects: the game's smoke and sparks with a purple light at the core. Screen Drawing: shapes drawn "
            "on screen. Nothing: invisible.",
            nullptr);
}

void fillTk(ui::Menu& m) {
  m.addAction("Grab / Throw", "Grabs what you look at; again: throws it the way you look.", grabOrThrow);
  m.addAction("Drop", "Lets go of what you hold: it falls.", dropHeld);
  // How far away a thing is held and how far away it can be grabbed are separate fields. The grab
  // range can be set as low as 10 m and the hold distance as high as 30 m, so neither may be
  // assumed to be the larger.
  m.addFloat("Hold Distance", &tk.hold, 3, 30, 0.5f, "%.1f m", "How far in front of you it floats.", nullptr);
  m.addFloat("Throw Speed", &tk.throwSpeed, 10, 200, 5, "%.0f m/s", "How fast it leaves when thrown.", nullptr);
  m.addFloat("Grab Range", &tk.range, 10, 300, 10, "%.0f m", "How far away you can grab something.", nullptr);
}

void fillFireTrail(ui::Menu& m) {
  m.addToggle("Fire Trail", &trail.on, "Fires start behind you as you run or drive.", nullptr).noRemember();
  m.addFloat("Spacing", &trail.spacing, 1, 10, 0.5f, "%.1f m", "How far apart the fires are.", nullptr);
  m.addFloat("Burn Time", &trail.burnTime, 2, 60, 1, "%.0f s", "How long each fire burns before it's put out.",
             nullptr);
  m.addFloat("Flame Size", &trail.flameSize, 0.2f, 2, 0.1f, "%.1f",
             "How big the flames are from the start (the fire itself grows on its own).", nullptr);
  m.addInt("Most Fires", &trail.most, 5, 60, 5, "%d", "How many burn at once: the oldest is put out first.", nullptr);
  // Leaves the Fire Trail switch alone, as it only calls putOutTrail.
  m.addAction("Put Out All", "Puts out every fire of the trail, now.", putOutTrail);
}

void fillPunch(ui::Menu& m) {
  m.addToggle("Super Punch", &punch.on, "A punch that lands throws what it hit.", nullptr);
  // punchHit hands this to fling for the target. The shockwave uses 1.2 times as much for those
  // nearby, so 30 here gives them 36.
  m.addFloat("Throw Speed", &punch.speed, 5, 100, 5, "%.0f m/s", "How fast they fly off (30 m/s is 108 km/h).",
             nullptr);
  m.addFloat("Upward", &punch.upward, 0, 1.5f, 0.1f, "%.1fx",
             "How much of that goes up: 0 along the ground, 1 at 45 degrees.", nullptr);
  // Only switches the wave on: its 6 m reach is fixed in punchHit, so a new radius there needs
  // this description changed too.
  m.addToggle("Punch Shockwave", &punch.shockwave, "Everyone within 6 m of the one you hit is thrown away from it too.",
              nullptr);
}

void fillDash(ui::Menu& m) {
  m.addAction("Dash", "A short jump forward, now.", dash);
  // With nothing in the way this is the length dash uses. The lowest setting of 3 m lies well
  // above the 0.5 m at which dash gives up, so only an obstacle can stop one. Near a wall the dash
  // can be as short as 0.5 m whatever is set here.
  m.addFloat("Distance", &dashValues.distance, 3, 50, 1, "%.0f m", "How far each dash goes (less when a wall is closer).",
             nullptr);
}

void fillIgnite(ui::Menu& m) {
  m.addToggle("Ignition Touch", &ignite.on, "Peds you touch, or hit with your vehicle, catch fire.", nullptr);
  // The quarter-metre step needs two decimals, or 0.75 would be shown rounded.
  m.addFloat("Touch Distance", &ignite.touch, 0.5f, 4, 0.25f, "%.2f m", "How close a ped must be to you to catch fire.",
             nullptr);
  m.addFloat("Flame Time", &ignite.flameTime, 2, 30, 1, "%.0f s",
             "How long the big flames show on each (the ped burns on anyway).", nullptr);
  m.addToggle("Fireproof You", &ignite.fireproof, "You're put out at once if their fire spreads to you.", nullptr);
}

void fillRagdoll(ui::Menu& m) {
  m.addToggle("Ragdoll Gun", &ragdoll.on, "Peds you shoot fall over instead of dying.", ragdollChanged);
  // Zero is a valid choice: ragdollShot still makes the ped fall and then calls fling with no
  // speed.
  m.addFloat("Knock Speed", &ragdoll.knock, 0, 40, 1, "%.0f m/s",
             "How hard they're knocked away once they fall (0: they just drop).", nullptr);
  // Read at the moment of each hit, so a new value doesn't change peds already lying down unless
  // they are shot again. A second shot restarts the time: with 5 s, hits at 20 and 23 let the ped
  // up at 28.
  m.addFloat("Down Time", &ragdoll.downTime, 0.5f, 30, 0.5f, "%.1f s", "How long they lie there before getting up.",
             nullptr);
  // Covers 1.5 s from each shot, whatever the down time is. The rescue in tickRagdollDowned, which
  // restores health that fell to 10 or less, doesn't depend on this switch.
  m.addToggle("Keep Them Alive", &ragdoll.keepAlive,
              "The ped you aim at can't be hurt for a moment, so the bullet doesn't kill them.", nullptr);
}

void fillMoney(ui::Menu& m) {
  m.addToggle("Money Gun", &money.on, "Every shot you fire drops cash where it lands, to pick up.", nullptr);
  // kCash isn't defined among the tables above but comes with the shared state. Its order has to
  // fit the code that reads money.cash.
  m.addList("Cash", &money.cash, options(kCash),
            "Cash Roll, Clip or Envelope: about $60-$190 each into your wallet. Marked Bills: +$400 each to the loot "
            "you carry.",
            nullptr);
  // Counts the drops for one landing. moneyShot lists one landing per handled shot and holds at
  // most 8, so at 5 per shot no more than 40 drops can be waiting.
  m.addInt("Per Shot", &money.perShot, 1, 5, 1, "%d", "How many drop each shot, scattered a little.", nullptr);
  m.addInt("Keep", &money.keep, 5, 100, 5, "%d",
           "How many lying around stay in the world: the oldest goes when there are more.", nullptr);
  m.addAction("Remove Dropped Cash", "Deletes all the cash the gun dropped that's still lying around.",
              removeDroppedCash);
}

void fillQuake(ui::Menu& m) {
  m.addToggle("Earthquake", &quake.on, "The ground shakes around you.", nullptr).noRemember();
  // One number stands for several effects, so it has no unit.
  m.addFloat("Strength", &quake.strength, 1, 10, 1, "%.0f",
             "How hard it shakes: the camera, how far vehicles hop, how often people fall.", nullptr);
  m.addFloat("Radius", &quake.radius, 10, 150, 10, "%.0f m", "How far around you vehicles and people shake.", nullptr);
  m.addToggle("Shakes Your Vehicle", &quake.shakesVehicle, "The vehicle you're in hops too.", nullptr);
}

void fillLowGrav(ui::Menu& m) {
  m.addToggle("Low-Gravity Cars", &lowgrav.on, "Vehicles fall slowly, jump far and float over bumps.", lowGravChanged)
      .noRemember();
  // A whole number of percent, not a fraction: 50 means half. The doubled percent sign in the
  // format prints a single one. The range ends at 90, so the switch always takes some gravity
  // away.
  m.addInt("Gravity", &lowgrav.gravity, 0, 90, 5, "%d%%",
           "How much normal gravity they keep. 0: they float off at the first bump. Less gravity also means less "
           "grip.",
           nullptr);
  // A list of its own instead of kAffects, since the choice here is between the player's vehicle
  // and the others, not between peds and vehicles.
  m.addList("Which Vehicles", &lowgrav.which, options(kWhichVehicles),
            "Your Vehicle: just yours. All Around You: yours and every vehicle in range. Others Only: everyone's but "
            "yours.",
            nullptr);
  m.addFloat("Radius", &lowgrav.radius, 20, 250, 10, "%.0f m", "How far around you other vehicles lose their gravity.",
             nullptr);
}

void fillSlam(ui::Menu& m) {
  // Offers the same action as the main page. The rows below are tied to slam, apart from the
  // Shockwave's own fields, so tuning one never changes the other.
  m.addAction("Ground Slam", "In the air on foot: straight down, and a slam where you land.", groundSlam);
  m.addFloat("Fall Speed", &slam.fallSpeed, 10, 100, 5, "%.0f m/s", "How fast you go down.", nullptr);
  m.addFloat("Radius", &slam.radius, 3, 40, 1, "%.0f m", "How far around where you land things are thrown.", nullptr);
  m.addFloat("Strength", &slam.strength, 5, 150, 5, "%.0f", "How hard they're thrown (the Shockwave's numbers).",
             nullptr);
  m.addToggle("Blast", &slam.blast, "An explosion where you land too (it doesn't hurt you).", nullptr);
}

void fillChain(ui::Menu& m) {
  m.addToggle("Chain Explosions", &chain.on, "When a vehicle near you is wrecked, the ones next to it blow up too.",
              nullptr)
      .noRemember();
  // chainTick measures between the positions of the two vehicles, not between their bodies. At the
  // lowest setting of 2 m, even cars standing side by side may be too far apart.
  m.addFloat("Chain Radius", &chain.radius, 2, 30, 1, "%.0f m", "How close a vehicle must be to a wreck to blow up.",
             nullptr);
  // Read when a neighbour is queued, so vehicles already waiting keep their time. With the random
  // factor, 3 s gives 1.8 to about 4.2 s.
  m.addFloat("Delay", &chain.delay, 0.1f, 3, 0.1f, "%.1f s",
             "About how long before the next ones blow up (each a little different).", nullptr);
}

void fillZombies(ui::Menu& m) {
  m.addToggle("Zombie Mode", &zombies.on, "Some of the peds around you turn and attack the others with their fists.",
              zombiesChanged)
      .noRemember();
  // Steps of 10 from 10 to 100, so zero can't be chosen: the switch is the way to have none.
  m.addInt("Infected Share", &zombies.share, 10, 100, 10, "%d%%",
           "How many peds around you turn violent; the rest are their targets. At 100% they all come for you (with "
           "Includes You).",
           nullptr);
  m.addToggle("Includes You", &zombies.includesYou, "They come for you too, when you're the closest.", nullptr);
  m.addFloat("Range", &zombies.range, 20, 150, 10, "%.0f m", "How far from you peds are turned.", nullptr);
  m.addAction("Start Over", "Lets everyone go, then turns peds again (a new split).", releaseZombies);
}

void fillGuns(ui::Menu& m) {
  // Both guns are on this page, so using one switch can change the other through the callbacks
  // freezeChanged and gravityChanged.
  m.addToggle("Freeze Gun", &guns.freeze, "What you shoot stops where it is. Shoot it again to let it go.",
              freezeChanged);
  // Empties the frozen list but leaves the gun on. The next shot at something just released
  // freezes it again, since it is no longer listed.
  m.addAction("Unfreeze All", "Lets go of everything the Freeze Gun stopped.", unfreezeAll);
  m.addToggle("Gravity Gun", &guns.gravity, "What you shoot floats up for a while, then falls.", gravityChanged);
  // Used in full for the first 1.5 s after a hit, then at 8%: a lift of 20 drops to 1.6. A repeat
  // hit starts the fast part again.
  m.addFloat("Lift", &guns.lift, 1, 20, 0.5f, "%.1f m/s", "How fast it rises at first (then it drifts up slowly).",
             nullptr);
  // At 1 s the target falls before the slow part begins, so the whole float runs at full lift.
  m.addFloat("Float Time", &guns.floatTime, 1, 30, 1, "%.0f s",
             "How long it floats before it falls. Shoot it again to keep it up longer.", nullptr);
  // Gives gravity back to everything floatStep is carrying and clears the list, without switching
  // the gun off.
  m.addAction("Drop All", "Everything floating falls, now.", dropFloating);
}
}  // namespace

// Adds the rows both rains have in common, so that their limits stay the same. The rows are given
// addresses inside rain, which therefore has to live as long as the menu: never pass a local
// object. The page is returned so that calls could be chained.
ui::Menu& addRainRows(ui::Menu& page, Rain& rain) {
  page.addFloat("Radius", &rain.radius, 5, 150, 5, "%.0f m", "How far around you things fall.", nullptr);
  page.addFloat("Height", &rain.height, 10, 200, 5, "%.0f m", "How high above you they appear.", nullptr);
  page.addFloat("Rate", &rain.rate, 0.5f, 10, 0.5f, "%.1f / s",
                "How many fall each second, at most (the game needs a few frames to make each).", nullptr);
  page.addInt("Keep", &rain.keep, 1, 100, 1, "%d", "How many stay in the world: the oldest goes when there are more.",
              nullptr);
  return page;
}

// Meant to run once at start-up, since each call adds a whole new set of pages. It returns the
// index of the main page, through which the caller can reach the rest.
int32_t registerPages() {
  const int32_t main = ui::addPage("Sandbox", "sandbox");
  ui::page(main).sinceVersion = "0.12.0";
  // Holds nothing usable until the loop below has run, so no fill function that needs it may be
  // called earlier.
  int32_t p[kFeatureCount];
  // All pages are created before any is filled, so every link on the main page has a target. For
  // kGuns this adds the title \"Freeze & Gravity Guns\" with the name \"sandbox_guns\".
  for (int i = 0; i < kFeatureCount; ++i)
    p[i] = ui::addPage(kFeatures[i].title, std::string("sandbox_") + kFeatures[i].id);
  // Both rains are the same type, so what sets the ped one apart has to be assigned. The rate of 3
  // lies within the 0.5 to 10 its row allows.
  pedRain.isPed = true;
  pedRain.rate = 3.0f;
  fillMain(ui::page(main), p);
  // The order of these calls is free, as each looks up its own page by its enum value. What
  // matters is that every feature has one: a page left out would still open from the main page,
  // but empty.
  fillShockwave(ui::page(p[kShockwave]));
  fillField(ui::page(p[kField]));
  fillInverter(ui::page(p[kInverter]));
  fillLauncher(ui::page(p[kLauncher]));
  fillCarRain(ui::page(p[kCarRain]));
  fillPedRain(ui::page(p[kPedRain]));
  fillMeteor(ui::page(p[kMeteor]));
  fillEject(ui::page(p[kEject]));
  fillTornado(ui::page(p[kTornado]));
  fillHole(ui::page(p[kHole]));
  fillTk(ui::page(p[kTk]));
  fillFireTrail(ui::page(p[kFireTrail]));
  fillPunch(ui::page(p[kPunch]));
  fillDash(ui::page(p[kDash]));
  fillIgnite(ui::page(p[kIgnite]));
  fillRagdoll(ui::page(p[kRagdoll]));
  fillMoney(ui::page(p[kMoney]));
  fillQuake(ui::page(p[kQuake]));
  fillLowGrav(ui::page(p[kLowGrav]));
  fillSlam(ui::page(p[kSlam]));
  fillChain(ui::page(p[kChain]));
  fillZombies(ui::page(p[kZombies]));
  fillGuns(ui::page(p[kGuns]));
  return main;
}

}  // namespace sandbox
