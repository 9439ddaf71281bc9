// The Player branch: the Player page and its sub-pages, in the order the
// menu shows them, and the links into the other features' pages.
#include "core/i18n.h"
#include "player/criminal.h"
#include "player/firstperson.h"
#include "player/heat.h"
#include "player/noclip.h"
#include "player/pages.h"
#include "player/player.h"
#include "player/relation.h"
#include "player/training.h"
#include "ui/menu.h"

namespace player {

// A toggle's change: applyOptions with the switch at its previous value.
#define PLAYER_APPLY(field)                  \
  [] {                                       \
    Options before = options();              \
    before.field = !options().field;         \
    applyOptions(before);                    \
  }

namespace {
// An id below 0 stands for a page that isn't there, and its row is left out instead of leading
// nowhere.
void link(ui::Menu& m, const char* label, int32_t target, const char* help) {
  if (target >= 0) m.addLink(label, target, help, nullptr);
}

// The rows get pointers into the one Options record, so the menu changes the values directly and
// the handler runs after the change. The page ids are handed in because the pages are created
// before any of them is filled.
void fillPlayer(ui::Menu& m, int32_t wanted, int32_t abilities, int32_t movement, int32_t wardrobe,
                int32_t modelChanger, int32_t animations, int32_t firstPerson, int32_t cash, int32_t jasonLucia) {
  Options& o = options();
  // The field has its new value when the handler runs, so PLAYER_APPLY negates it to get the old
  // one. Switching on gives a before with godMode false and all else equal, and applyOptions sees
  // this one change. That works for bool fields only.
  m.addToggle("God Mode", &o.godMode, "You can't be hurt or killed. Reapplied every half second, since game scripts reset it.",
              PLAYER_APPLY(godMode));
  m.addAction("Heal & Restore Vitals", "Full health and all six vitals (armour too, while you wear a vest).", heal);
  m.addLink("Wanted Level", wanted,
            "Clear it, set it from 0 to 6 stars, lock it, Never Wanted, the police ignoring you, or clear the heat.",
            nullptr)
      .value(wantedText);
  m.addLink("Health & Abilities", abilities,
            "Fast health regeneration, armour, No Ragdoll, unlimited stamina and Focus, invisibility, and being ignored.",
            nullptr);
  m.addLink("Movement", movement, "Noclip, Run Speed up to 5x, Super Jump up to 50 m, and Freeze Player.", nullptr);
  // This page, the Model Changer and the Animations page come from the caller and may be absent,
  // hence link. The pages registered in this file are linked directly.
  link(m, "Wardrobe", wardrobe,
       "Your clothes, hair, tattoos and accessories from the game's whole catalog, plus Jason's and Lucia's Body "
       "Shape.");
  link(m, "Model Changer", modelChanger,
       "Become any ped: story characters, police, gangs, animals; the person you face; your Saved NPCs and looks.");
  link(m, "Animations", animations,
       "Every scenario animation (dance, smoke, sit, lean, workout...), on you or the peds around you.");
  m.addLink("First Person", firstPerson,
            "The game's own first-person view, also in vehicles (hotkey: Settings > Hotkeys).", nullptr)
      .value(firstPersonText);
  m.addLink("Cash & Bank", cash, "Your wallet and your BuckMe bank balance: see them, add to them, set the wallet.",
            nullptr);
  m.addLink("Jason & Lucia", jasonLucia,
            "Criminal Profile, training levels, relationship, and bringing the other character to you.", nullptr);
}
}  // namespace

namespace {
// A row without a handler needs no undoing: tick reads the switch and simply stops acting on it.
// Rows with PLAYER_APPLY leave something set on the ped that has to be withdrawn when they go off.
void fillAbilities(ui::Menu& m) {
  Options& o = options();
  // The times in the help follow from regenPass (a 25th of the maximum every half second, 1.5 s of
  // pause after a hit) and have to be changed together with it.
  m.addToggle("Fast Health Regeneration", &o.fastRegen,
              "Your health refills fast on its own: from empty to full in about 13 s, starting 1.5 s after the last "
              "hit.",
              nullptr)
      .since("0.11.0");
  m.addAction("Armour Vest", "Gives you armour and fills it, whoever you play. Already armoured: tops it up.",
              armourVest)
      .since("0.11.0");
  m.addInfo("Armour", "Your armour now, and the most it holds: \"none\" without armour.", armourText).since("0.11.0");
  // While on, tick blocks the ragdoll every frame. Switching off needs the handler, because the
  // block stays on the ped until restoreRagdoll is called.
  m.addToggle("No Ragdoll", &o.noRagdoll, "You don't fall over when hit, explosions included.",
              PLAYER_APPLY(noRagdoll));
  m.addToggle("No Vehicle Ejection", &o.noVehicleEjection,
              "Stay on motorcycles and bicycles in a crash. You can still get off normally.",
              PLAYER_APPLY(noVehicleEjection))
      .since("0.12.1");
  // Names no row, so it has to follow directly after the row it is meant for. tick checks the same
  // condition before it holds the ped on a bike, so the switch has no effect there.
  if (!ejectionGuardAvailable()) m.notInThisBuild();
  m.addToggle("Unlimited Stamina", &o.unlimitedStamina, "Sprint forever.", nullptr);
  // Depends on focusEnabled as well: tick charges the meter four times a second, but only while
  // the character's Focus is on.
  m.addToggle("Unlimited Focus", &o.unlimitedFocus,
              "The Focus (aim slow motion) meter never runs out. Works once the story unlocks Focus for your "
              "character.",
              nullptr);
  m.addAction("Refill Focus",
              "Fills the Focus meter now. The value is the meter as the game counts it (13 is full at Focus level 1).",
              refillFocus)
      .value(focusText);
  m.addToggle("Invisible", &o.invisible, "Hides your character.", PLAYER_APPLY(invisible));
  m.addToggle("Everyone Ignores You", &o.everyoneIgnores, "No ped reacts to you.", PLAYER_APPLY(everyoneIgnores));
}

void fillMovement(ui::Menu& m) {
  Options& o = options();
  // The range is the one tick clamps to, so widening it here alone would change nothing: 6.0 would
  // be set back to 5.0 on the next frame. At 1.0 the option counts as off.
  m.addFloat("Run Speed", &o.runSpeed, 1.0f, 5.0f, 0.25f, "%.2fx",
             "How fast you move on foot, up to 5x (2x is a fast sprint, 5x keeps up with traffic). Jumps keep your "
             "speed but don't add to it.",
             runSpeedChanged);
  // Switching off ends a jump that is under way through applyOptions. tick does the same when it
  // finds a jump active with the switch off.
  m.addToggle("Super Jump", &o.superJump,
              "Jump to the height set below and keep your run. You can't be hurt by the jump or the landing.",
              PLAYER_APPLY(superJump))
      .since("0.11.0");
  // tick clamps this to the same 2 to 50, so both places have to change together. No handler is
  // needed, since the height is passed to superJumpTick every frame.
  m.addFloat("Jump Height", &o.jumpHeight, 2.0f, 50.0f, 1.0f, "%.0f m",
             "How high a super jump goes, in metres (a normal jump is under 1 m, 10 m clears a house). Above 20 m the "
             "game cuts the top off.",
             nullptr)
      .since("0.11.0");
  // The distance in the help is that of a throw at 45°, which carries four times its height: 10 m
  // up lands about 40 m away.
  m.addToggle("Jump Forward (45°)", &o.jumpForward,
              "Super jumps go forward at 45° the way you're moving, landing about four times the jump height away.",
              nullptr)
      .since("0.11.0");
  m.addToggle("Explosive Landing", &o.explosiveLanding,
              "Super jump landings explode at your feet, bigger the higher you jump. You're safe; what's around you "
              "isn't.",
              nullptr)
      .since("0.12.1");
  m.addToggle("Freeze Player", &o.freeze, "Locks your character in place.", PLAYER_APPLY(freeze)).noRemember();
}

// Any of the three pages may be missing. Training Levels and Relationship test their id here
// instead of going through link, because link returns nothing to hang .since or .value on.
void fillJasonLucia(ui::Menu& m, int32_t criminalPage, int32_t trainingPage, int32_t relationPage) {
  link(m, "Criminal Profile", criminalPage,
       "Jason's and Lucia's criminal profile, from Professional to Irredeemable: set it, fine-tune it, or lock it.");
  if (trainingPage >= 0)
    m.addLink("Training Levels", trainingPage, "Adjust strength, cardio, focus and progress for each character.",
              nullptr)
        .since("0.12.0");
  if (relationPage >= 0)
    m.addLink("Relationship", relationPage,
              "Jason and Lucia's relationship, 0 to 100: see it, set it past what the story allows, or lock it.",
              nullptr)
        .value(relationshipText);
  // Needs the other character in the world already: bringOther only moves an existing ped and
  // otherwise says that it is not available.
  m.addAction("Bring Other Protagonist", "Moves the other story character in front of you.", bringOther);
  m.addAction("Swap Character",
              "Swap to the other character where you stand, like the game's own swap. A save keeps whoever you play, "
              "so swap back first if needed.",
              swapRow)
      .value(swapText)
      .since("0.12.0");
}

void fillWanted(ui::Menu& m, int32_t heatPage) {
  Options& o = options();
  m.addInfo("Wanted Level", "Your wanted level now.", wantedText);
  // Switching on saves the star cap and sets it to 0, switching off puts it back, 5 at most.
  // Writing the field without the handler would leave the cap unsaved or unrestored.
  m.addToggle("Never Wanted", &o.neverWanted,
              "Keeps your wanted level at zero and the cap at 0 stars. Wins over Lock Wanted Level.",
              PLAYER_APPLY(neverWanted));
  // This page is not among those given the "player" group in registerPages, so the row names the
  // group itself.
  m.addToggle("Police Ignore You", &o.policeIgnore, "Police won't react to you.", PLAYER_APPLY(policeIgnore))
      .rememberAs("player");
  m.addAction("Clear Wanted Level",
              "Clears your wanted level and the heat after it, so the police don't come back. Also puts the 5-star cap "
              "back after 6 stars.",
              clearWanted);
  // Picking a number does nothing yet: setWanted reads it when the action below is used, and
  // refuses while Never Wanted is on.
  m.addInt("Stars", &o.stars, 0, 6, 1, "%d",
           "Pick a level, then Set Wanted Level. 6 is the sixth star, above the game's usual cap.", nullptr);
  m.addAction("Set Wanted Level", "Clears, then raises your wanted level to the stars above.", setWanted);
  // The switch is in Locks, not in Options, so PLAYER_APPLY doesn't fit and the lock has its own
  // handler. For the same reason optionsOff clears it separately.
  m.addToggle("Lock Wanted Level", &locks().wanted,
              "Keeps your wanted level where it is: stars you'd gain or lose are set back within a second. Never "
              "Wanted overrides it.",
              lockWantedChanged);
  m.addLink("Heat", heatPage,
            "The police search after a chase and what they know about you: clear it, or turn off the clothing, "
            "appearance and vehicle icons.",
            nullptr)
      .value(heat::levelText);
}

// The state and the actions belong to heat; the rows here only pass on its functions and the
// addresses of its switches.
void fillHeat(ui::Menu& m) {
  m.addInfo("Heat Level",
            "The red heat stars Lumicade found. \"-\": no heat (or not looked for yet); \"...\": still looking.",
            heat::levelText);
  m.addAction("Clear Heat",
              "Ends the police search after a chase at once. The first time takes a few seconds while Lumicade finds "
              "the police records.",
              heat::clearHeat);
  m.addAction("Clear Identification",
              "The police forget your clothing, appearance and vehicle while the search goes on. The weapon icon still "
              "shows while you're armed.",
              heat::clearIdentification);
  // The three icon rows share one handler, which isn't told which of them changed and so has to go
  // by the switches themselves.
  m.addToggle("Clothing Icon", heat::clothingIcon(),
              "Off: the police forget your clothes and the icon goes. On: they remember again. This heat only.",
              heat::applyIcons);
  m.addToggle("Appearance Icon", heat::appearanceIcon(),
              "Off: the police forget your hair, face, hat and glasses and the icon goes. On: they remember again. "
              "This heat only.",
              heat::applyIcons);
  m.addToggle("Vehicle Icon", heat::vehicleIcon(),
              "Off: the police forget the vehicle they saw you in and the icon goes. On: they remember again. This "
              "heat only.",
              heat::applyIcons);
}
}  // namespace

#undef PLAYER_APPLY

// Pages are created first and filled afterwards, because a link needs the id of its target.
// Fillers that link to a page have to come after its registration. The Player page's id goes back
// to the caller, who links to it.
int32_t registerPages(int32_t wardrobePage, int32_t modelChangerPage, int32_t animationsPage) {
  const int32_t player = ui::addPage("Player", "player");
  const int32_t cash = ui::addPage("Cash & Bank", "");
  const int32_t wanted = ui::addPage("Wanted Level", "wanted");
  const int32_t heatPage = ui::addPage("Heat", "heat");
  const int32_t abilities = ui::addPage("Health & Abilities", "player_abilities");
  const int32_t movement = ui::addPage("Movement", "player_movement");
  const int32_t firstPerson = ui::addPage("First Person", "player_first_person");
  const int32_t jasonLucia = ui::addPage("Jason & Lucia", "jason_lucia");
  // One group for these four pages; the Wanted Level, Cash & Bank and Heat pages are not in it.
  for (int32_t p : {abilities, movement, firstPerson, jasonLucia}) ui::page(p).rememberGroup = "player";
  ui::page(heatPage).sinceVersion = "0.11.0";
  // The icon switches on this page count for the present heat only, so they are not carried over.
  ui::page(heatPage).remember = false;

  const int32_t criminalPage = criminal::registerPage();
  const int32_t relationPage = relation::registerPage();

  // Each page is looked up at the moment it is filled, so no reference is held while a later call,
  // such as the training registration below, registers another page.
  fillPlayer(ui::page(player), wanted, abilities, movement, wardrobePage, modelChangerPage, animationsPage,
             firstPerson, cash, jasonLucia);
  fillAbilities(ui::page(abilities));
  // Noclip adds its rows before fillMovement does, which puts them at the top of the Movement
  // page.
  noclip::addRows(movement);
  fillMovement(ui::page(movement));
  firstperson::addRows(firstPerson);

  // Registered before fillJasonLucia, which leaves the training row out when this id is below 0.
  const int32_t trainingPage = trainingMenu::registerPage();
  fillJasonLucia(ui::page(jasonLucia), criminalPage, trainingPage, relationPage);
  fillWanted(ui::page(wanted), heatPage);
  fillHeat(ui::page(heatPage));
  addCashRows(cash);
  return player;
}

}  // namespace player
