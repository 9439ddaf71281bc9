// The Spooner's pages and tracked entities: the Spooner, Controls, Selected
// and Spooner Objects pages, tracking, the selection, and the per-frame step
// that keeps the pages current.
#include "spawner/spooner.h"

#include <algorithm>

#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/made.h"
#include "core/world.h"
#include "player/hud.h"
#include "services/hotkeyrows.h"
#include "spawner/spooner_natives.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace spooner {

// Builds the menu pages that show and edit a set of tracked entities, and runs the step that keeps
// those pages in line with the world each frame. Records are made by track and found again by
// entity, so the selection is only an entity whose record is looked up at each use. Page rows
// write into one shared PageValues, and the row actions copy those values into the record and the
// game. Changes raise pagesDirty or listChanged, which tick turns into a rebuild when the page
// concerned is open. registerPages has to run first, since page indexes are -1 until then.
void resetSettingsForTests();
void resetCatalogueForTests();
void resetOpsForTests();
void resetModeForTests();
void resetBrowserForTests();

namespace {
// One slot number serves the name shown, the hotkey row and the key test in tick, so all three
// speak of the same hotkey.
constexpr int kSpoonerHotkey = 10;
constexpr size_t kMostListRows = 300;
// XInput's button bits, used here only to look up the button names shown on the Controls page.
constexpr int kPadA = 0x1000, kPadY = 0x8000, kPadLB = 0x0100, kPadRB = 0x0200;

// Bound during static initialisation, so mode() must work that early and return the same object
// for good.
ModeState& g_mode = mode();
// Owns the records. An added record can move the others and an erase shifts them, so pointers and
// references into it must not be kept across either; keep the id or the entity instead.
std::vector<Tracked> g_tracked;
// Ids only rise and resetForTests leaves this alone, so an id held by an old list row can't match
// a newer record.
int32_t g_nextId = 1;
// Rows hold pointers to these fields, so the object must stay where it is; it is assigned to, not
// replaced.
PageValues g_values;
Pages g_pages;
// Written by buildSelected and compared with the selection in tick.
Entity g_selectedShown;  // the entity the Selected page was built for

// A linear search by entity. The zero entity is turned away first, so an empty selection gives
// null just as an untracked entity does. The pointer is good only until the list next grows or
// shrinks.
Tracked* recordOf(const Entity& e) {
  if (e.zero()) return nullptr;
  for (Tracked& t : g_tracked)
    if (t.entity == e) return &t;
  return nullptr;
}

std::string hotkeyName() { return ui::hotkeyKeyName(ui::hotkeyKey(kSpoonerHotkey)); }

void save() { saveSettings(); }

// The Spooner page's rows, once.
void fillSpooner(ui::Menu& m) {
  Settings& s = settings();
  // The row flips the request itself, the same flag the hotkey flips in tick. Turning it on closes
  // the menu; turning it off leaves the menu open.
  m.addToggle("Spooner Mode", &g_mode.requested,
              "A free camera with a crosshair. WASD fly, Space / Q up and down. Left click selects (hold to drag), the "
              "wheel moves it nearer or farther, right click deselects.",
              [] {
                if (g_mode.requested) ui::close();
              });
  m.addInfo("Status", "Spooner Mode's hotkey is in brackets.",
            [] { return statusText() + " (" + hotkeyName() + ")"; });
  m.addLink("Controls", g_pages.controls, "Every key Spooner Mode uses.", nullptr);
  settings::addHotkeyRow(g_pages.spooner, kSpoonerHotkey, "Spooner Mode Hotkey");
  m.addLink("Spawn", g_pages.spawn, "Objects (objects.txt), vehicles and peds, at the crosshair.", nullptr);
  m.addLink("Selected", g_pages.selected, "Exact position and rotation, freeze, collision, visibility, copy, delete.",
            nullptr);
  m.addLink("Attach to Vehicle", g_pages.attach, "Attach the selection to a vehicle and move it there.", nullptr);
  m.addLink("Spooner Objects", g_pages.list, "Everything the Spooner spawned or took over.", nullptr);
  m.addInfo("---- Settings ----", "", nullptr);
  m.addFloat("Flight Speed", &s.speed, 0.05f, 20.0f, 0.05f, "%.2fx",
             "10 m/s times this. The wheel changes it in Spooner Mode when nothing is held.", save);
  m.addFloat("Camera FOV", &s.fov, 20.0f, 110.0f, 5.0f, "%.0f", "The Spooner camera's field of view.", save);
  // The stored setting is the index into this list, not a distance: the default 2 is "0.1 m". The
  // order must agree with moveStepMetres.
  m.addList("Move Step", &s.moveStep, {"0.01 m", "0.05 m", "0.1 m", "0.25 m", "0.5 m", "1 m", "5 m"},
            "The step of the X / Y / Z and offset rows.", save);
  // Also stored as an index: the default 2 is "15°". The order must agree with turnStepDegrees.
  m.addList("Turn Step", &s.turnStep, {"1°", "5°", "15°", "45°", "90°"},
            "Degrees per wheel click when turning, and the step of the rotation rows.", save);
  m.addToggle("Freeze When Placed", &s.freezePlaced,
              "New objects, and props you pick up, stay frozen where you leave them.", save);
  m.addToggle("Freeze Vehicles & Peds When Placed", &s.freezeVehicles,
              "On: spawned or moved vehicles and peds stay frozen where you leave them. Off: they roll, fall or walk off "
              "once you let go.",
              save);
  m.addToggle("Spawn on Ground", &s.spawnOnGround,
              "Settle new ones on the ground: objects flat, vehicles on their wheels, peds on their feet.", save);
  m.addToggle("Attach Solid", &s.attachSolid,
              "How things attach to vehicles. On: other vehicles hit them. Off: the game's smooth attach, but vehicles "
              "pass through. Each attachment can be changed on its own page.",
              save);
  // The index is the stored style, 0 Fixed and 1 Moving. This row calls applySolidStyle where its
  // neighbours call save.
  m.addList("Solid Style", &s.solidStyle, {"Fixed", "Moving"},
            "Fixed: immovable, though cars sink in slightly before bouncing. Moving: carries the vehicle's speed so hits "
            "feel right, but light props may jiggle.",
            [] { applySolidStyle(); });
  m.addAction("Delete All Spawned", "Remove everything the Spooner spawned.", [] { deleteAllSpawned(); });
}

std::string padNames() {
  return ui::padButtonName(kPadA) + ", " + ui::padButtonName(kPadLB) + " / " + ui::padButtonName(kPadRB);
}

// The kind's text for a record's help.
const char* takenOverText(const Tracked& t) {
  // Tested first, so a spawned vehicle or ped is described as spawned and not as taken over. The
  // texts are keys that buildSelected passes through the translation.
  if (t.spawned) return "Spawned by the Spooner.";
  if (spooner::isVehicle(t.entity)) return "A vehicle the Spooner took over (traffic, yours, or another mod's).";
  if (spooner::isPed(t.entity)) return "A ped the Spooner took over (from the street or another mod).";
  return "A prop the Spooner took over (from the map or another mod).";
}
}  // namespace

std::vector<Tracked>& tracked() { return g_tracked; }
PageValues& values() { return g_values; }
const Pages& pages() { return g_pages; }

int32_t registerPages() {
  loadSettings();
  loadCatalogue();
  // The order is that of the fields of Pages, because the indexes are handed over by position
  // below: "Selected" is title 5 and fills the sixth field, selected. A new page needs its place
  // in both, and in the two counts of 8.
  const char* const titles[] = {"Spooner",  "Controls", "Spawn",             "Objects",
                                "Category", "Selected", "Attach to Vehicle", "Spooner Objects"};
  int32_t index[8];
  for (int i = 0; i < 8; ++i) {
    index[i] = ui::addPage(titles[i], "");
    ui::page(index[i]).remember = false;
  }
  g_pages = {index[0], index[1], index[2], index[3], index[4], index[5], index[6], index[7]};
  // The builders read g_pages when they run, and each fills its page anew from the current state.
  // The Spooner page has no builder; it is filled once below.
  ui::page(g_pages.controls).builder = [](ui::Menu&) { buildControls(g_pages.controls); };
  ui::page(g_pages.spawn).builder = [](ui::Menu&) { buildSpawn(g_pages.spawn); };
  ui::page(g_pages.objects).builder = [](ui::Menu&) { buildObjects(g_pages.objects); };
  ui::page(g_pages.category).builder = [](ui::Menu&) { buildCategory(g_pages.category); };
  ui::page(g_pages.selected).builder = [](ui::Menu&) { buildSelected(g_pages.selected); };
  ui::page(g_pages.attach).builder = [](ui::Menu&) { buildAttach(g_pages.attach); };
  ui::page(g_pages.list).builder = [](ui::Menu&) { buildList(g_pages.list); };
  ui::page(g_pages.spooner).sinceVersion = "0.12.0";
  // Must come after g_pages is set, as the link rows are given its indexes and would otherwise get
  // -1.
  fillSpooner(ui::page(g_pages.spooner));
  return g_pages.spooner;
}

// Finds or makes the record. For a new one it reads the entity's present state, makes it a mission
// entity and marks the list as changed. The reference returned points into the list, so use it
// before anything else is tracked or removed.
Tracked& track(const Entity& entity, bool spawned, bool frozen) {
  // A known entity keeps its record as it is; spawned and frozen are ignored, so a spawned entity
  // that is picked up again stays spawned.
  if (Tracked* t = recordOf(entity)) return *t;
  Tracked t;
  t.id = g_nextId++;
  t.entity = entity;
  t.modelKey = game::entityModel(entity);
  t.name = modelTitle(t.modelKey);
  t.spawned = spawned;
  t.frozen = frozen;
  // Has to be read before the next line, which makes the answer yes for everything. True means the
  // entity wasn't a mission entity, so it may be handed back later.
  t.madeMission = !call::yes(nid::kIsMission, entity);
  call::word(nid::kSetMission, entity, true, true);
  // Collision and visibility are taken from the entity, so something that was already hidden shows
  // as hidden on the Selected page.
  t.collision = !call::yes(nid::kCollisionDisabled, entity);
  t.visible = call::yes(nid::kIsVisible, entity);
  // With frozen false nothing is sent, so an entity that was already frozen isn't let go here.
  if (frozen) call::word(nid::kFreeze, entity, true);
  // Only spawned entities are noted, since those are the ones a later copy adopts.
  // giveBackAtUnload notes them again with their latest frozen state.
  if (spawned) made::note(made::kSpooner, entity, frozen ? made::kFrozen : 0);
  g_tracked.push_back(t);
  g_mode.listChanged = true;
  learnRotationUnits(entity);
  return g_tracked.back();
}

// Null has two causes: nothing is selected, or the selected entity has no record any more. Callers
// must test for it each time.
Tracked* selectedRecord() { return recordOf(g_mode.selection); }

// For actions started by the user: the same lookup, with a notice when it finds nothing. The
// caller still has to handle null.
Tracked* selectedOrNotice() {
  Tracked* r = selectedRecord();
  if (!r) util::notify("Select something first");
  return r;
}

// Doesn't make a record, so the entity should have been tracked, or selectedRecord gives null.
// Selecting the same entity again leaves the pages alone.
void select(const Entity& entity) {
  if (g_mode.selection != entity) g_mode.pagesDirty = true;
  g_mode.selection = entity;
}

// Only drops the selection; the record stays in the list with its state. The pages are marked only
// if something was selected.
void deselect() {
  if (!g_mode.selection.zero()) g_mode.pagesDirty = true;
  g_mode.selection = Entity{};
}

// Hands back what the Spooner took over; only what it made a mission entity
// stops being one (a story vehicle stays the game's mission entity).
void forgetTakenOver() {
  // Handing back comes before the erase, because the erased records hold the only note of which
  // entities were made mission entities here.
  for (const Tracked& t : g_tracked)
    if (!t.spawned && t.madeMission) call::word(nid::kSetMission, t.entity, false, true);
  g_tracked.erase(std::remove_if(g_tracked.begin(), g_tracked.end(), [](const Tracked& t) { return !t.spawned; }),
                  g_tracked.end());
  g_mode.listChanged = true;
  // The erase may have taken the selected record with it. A selection without a record is cleared,
  // while a spawned one stays selected.
  if (!selectedRecord()) deselect();
  ui::refresh();
}

void giveBackAtUnload() {
  // Read before forceOff, which leaves the mode; afterwards it could no longer tell whether the
  // mode was running.
  const bool was = g_mode.active;
  forceOff();
  // The record still says the copy went in the mode (the next copy's
  // recovery runs as after any such unload); its camera is gone already.
  if (was) phud::writeState("spooner_active", 1, "spooner_camera", -1);
  // Solid attachments are placed every frame, Fixed ones frozen, Moving
  // ones without gravity: with the frames gone they would hang in the air.
  // Their collision goes back as a detach gives it (Collision While Attached
  // off would let them fall through the world), and they stay frozen as
  // their records say.
  for (Tracked& t : g_tracked) {
    // Only solid attachments need this. The others are held by the game's own attach and don't
    // depend on the frames.
    if (t.attachedTo.zero() || !t.solid) continue;
    if (game::entityExists(t.entity)) {
      call::word(nid::kFreeze, t.entity, t.frozen);
      call::word(nid::kGravity, t.entity, true);
      call::word(nid::kSetCollision, t.entity, t.collision, true, false);
      // The pair's collision setting can only be given while both entities exist, so the vehicle
      // is tested apart from the attached entity.
      if (game::entityExists(t.attachedTo)) call::word(nid::kNoCollisionEntity, t.entity, t.attachedTo, false);
      setUnbreakable(t.entity, false);
    }
    // Cleared even when the entity is gone, so no record is left pointing at a vehicle as a solid
    // attachment.
    t.attachedTo = Entity{};
  }
  // The next copy adopts the spawns with the Frozen flag they have now.
  for (const Tracked& t : g_tracked)
    if (t.spawned && game::entityExists(t.entity)) made::note(made::kSpooner, t.entity, t.frozen ? made::kFrozen : 0);
  // Counts only entities that still exist and were made mission entities here, so the log line
  // gives real hand-backs and is left out at zero.
  int given = 0;
  for (const Tracked& t : g_tracked)
    if (!t.spawned && t.madeMission && game::entityExists(t.entity)) {
      call::word(nid::kSetMission, t.entity, false, true);
      ++given;
    }
  // Runs after the loop above, which needs these records. The spawned ones stay in the list.
  std::erase_if(g_tracked, [](const Tracked& t) { return !t.spawned; });
  if (given) util::log("spooner: %d taken over handed back to the game at the unload", given);
}

// ---- the Selected page ----

void moveSelected() {
  // One row changes one axis, but all three are sent; the other two are current because tick
  // refreshes the values each frame. An attached entity is left alone, as its place comes from its
  // offset.
  Tracked* r = selectedRecord();
  if (!r || !r->attachedTo.zero()) return;
  call::word(nid::kCoordsNoOffset, r->entity, game::makeVector3(g_values.x, g_values.y, g_values.z), false, false, false,
             -1.0f);
}

// The vector carries pitch, roll and yaw in degrees as x, y and z, in that order. Attached
// entities are skipped as in moveSelected.
void turnSelected() {
  Tracked* r = selectedRecord();
  if (!r || !r->attachedTo.zero()) return;
  setEntityRotation(r->entity, game::makeVector3(g_values.pitch, g_values.roll, g_values.yaw));
}

// While attached, only the record changes, because the attachment governs the entity's freeze.
// giveBackAtUnload reads the record's value when it lets a solid attachment go.
void applyFrozen() {
  Tracked* r = selectedRecord();
  if (!r) return;
  r->frozen = g_values.frozen;
  if (r->attachedTo.zero()) call::word(nid::kFreeze, r->entity, r->frozen);
}

// Sent to the entity at once, attached or not; collisionWhileAttached is a separate value and
// isn't touched.
void applyCollision() {
  Tracked* r = selectedRecord();
  if (!r) return;
  r->collision = g_values.collision;
  call::word(nid::kSetCollision, r->entity, r->collision, r->collision, false);
}

void applyVisible() {
  Tracked* r = selectedRecord();
  if (!r) return;
  r->visible = g_values.visible;
  call::word(nid::kSetVisible, r->entity, r->visible);
}

// Full opacity removes the override instead of setting alpha 255. One step down from 255 sets 240;
// one step up again resets it.
void applyOpacity() {
  Tracked* r = selectedRecord();
  if (!r) return;
  r->opacity = std::clamp(g_values.opacity, 0, 255);
  if (r->opacity < 255)
    call::word(nid::kSetAlpha, r->entity, (int32_t)r->opacity, false);
  else
    call::word(nid::kResetAlpha, r->entity);
}

// Rows point at the shared values, and actions look the selection up again when they run, because
// the record pointer used here may not outlive the build.
void buildSelected(int32_t page) {
  ui::Menu& m = ui::page(page);
  const Tracked* r = selectedRecord();
  // Noted before the early return, so that a page built for no selection is remembered as such
  // too.
  g_selectedShown = r ? r->entity : Entity{};
  if (!r) {
    m.addInfo("Nothing selected",
              "Turn on Spooner Mode and left-click an object, vehicle or ped, or pick one in Spooner Objects.", nullptr);
    return;
  }
  // Fills the values before the rows that show them are made.
  refreshSelectedValues();
  const char* kind = spooner::isVehicle(r->entity) ? "Vehicle" : spooner::isPed(r->entity) ? "Ped" : "Object";
  m.addInfo(kind, util::format("Model 0x%016llX. %s", (unsigned long long)r->modelKey, i18n::tr(takenOverText(*r)).c_str()),
            [] {
              const Tracked* s = selectedRecord();
              return s ? s->name : std::string("nothing");
            });
  // Read once per build, so the rows keep these steps until the page is built again.
  const float step = moveStepMetres(), turn = turnStepDegrees();
  // World position and rotation rows exist only for a free entity; moveSelected and turnSelected
  // would ignore them for an attached one, so a link takes their place.
  if (!r->attachedTo.zero()) {
    m.addLink("Attached: move it on Attach to Vehicle", g_pages.attach, "Its offset from the vehicle is set there.",
              nullptr);
  } else {
    float* const xyz[] = {&g_values.x, &g_values.y, &g_values.z};
    const char* const axes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
      m.addFloat(axes[i], xyz[i], -100000, 100000, step, "%.2f",
                 "Position in the world, in metres. The step is Move Step on the Spooner page.", [] { moveSelected(); });
    float* const angles[] = {&g_values.pitch, &g_values.roll, &g_values.yaw};
    const char* const names[] = {"Pitch", "Roll", "Yaw"};
    for (int i = 0; i < 3; ++i)
      m.addFloat(names[i], angles[i], -180, 180, turn, "%.1f°",
                 "Rotation in degrees. The step is Turn Step on the Spooner page.", [] { turnSelected(); });
  }
  m.addToggle("Frozen", &g_values.frozen,
              "On: it stays exactly where it is. Off: physics, it can fall or be pushed. Key: " + actionKeyName("freeze") +
                  ".",
              [] { applyFrozen(); });
  m.addToggle("Collision", &g_values.collision, "Off: you and cars pass through it.", [] { applyCollision(); });
  m.addToggle("Visible", &g_values.visible, "Off: invisible (it still collides unless Collision is off).",
              [] { applyVisible(); });
  m.addInt("Opacity", &g_values.opacity, 0, 255, 15, "%d", "255 is solid.", [] { applyOpacity(); });
  m.addAction("Place on Ground", "Settle it on the ground under it. Key: " + actionKeyName("ground") + ".",
              [] { groundSelected(); });
  m.addAction("Level", "Pitch and roll back to 0, keeping the way it faces. Key: " + actionKeyName("level") + ".",
              [] { levelSelected(); });
  m.addAction("Duplicate", "A copy in the same place, selected (drag it away). Key: " + actionKeyName("copy") + ".", [] {
    if (const Tracked* s = selectedOrNotice()) duplicate(*s);
  });
  m.addAction("Delete", "Remove it from the world. Key: " + actionKeyName("delete") + ".", [] { deleteSelected(); });
  m.addAction("Deselect", "Right click does the same in Spooner Mode.", [] { deselect(); });
  m.addLink("Attach to Vehicle", g_pages.attach, "Attach it to a car or truck, and move it there.", nullptr);
}

// ---- the Spooner Objects page ----

void buildList(int32_t page) {
  // Runs before the rows and the flag: the list is built from what is left, and a change marked by
  // the prune itself is covered by this build.
  prune();
  g_mode.listChanged = false;
  ui::Menu& m = ui::page(page);
  m.addAction("Delete All Spawned", "Remove everything the Spooner spawned. What it took over from the map or traffic stays.",
              [] { deleteAllSpawned(); });
  m.addAction("Forget Taken Over",
              "Stop tracking things you moved but didn't spawn. They stay where you put them until the area reloads.",
              [] { forgetTakenOver(); });
  m.addInfo(util::format("%zu in the list", g_tracked.size()), "", nullptr);
  // Records past the 300th get no row, while the count above gives the full number.
  for (size_t i = 0; i < g_tracked.size() && i < kMostListRows; ++i) {
    const Tracked& t = g_tracked[i];
    std::string label = t.name;
    if (spooner::isVehicle(t.entity))
      label += "  (vehicle)";
    else if (spooner::isPed(t.entity))
      label += "  (ped)";
    const bool vehicleOrPed = spooner::isVehicle(t.entity) || spooner::isPed(t.entity);
    // Read while building, so the position in the help text is where the entity was then; it
    // doesn't follow a moving vehicle.
    const Vector3 p = game::entityCoords(t.entity);
    // Spawned wins over the kind: a spawned car is "Spawned", a car from traffic "Taken over", and
    // a prop that wasn't spawned "Map prop".
    const std::string kindText = i18n::tr(t.spawned ? "Spawned" : vehicleOrPed ? "Taken over" : "Map prop");
    const int32_t id = t.id;
    // The row captures the id, not the index or a reference, as records may have moved or gone by
    // the time it is pressed. If the id is no longer there, nothing happens.
    m.addAction(label, util::format("%s at %.1f, %.1f, %.1f. Select it.", kindText.c_str(), p.x, p.y, p.z), [id] {
      for (const Tracked& r : g_tracked) {
        if (r.id != id) continue;
        select(r.entity);
        util::notify("Selected %s", r.name.c_str());
        return;
      }
    });
  }
}

// ---- the Controls page ----

void buildControls(int32_t page) {
  ui::Menu& m = ui::page(page);
  m.addInfo("Spooner Mode On / Off", "A hotkey: change it in Settings > Hotkeys.", [] { return hotkeyName(); });
  m.addInfo("Mouse", "Fixed: left click selects (hold to drag), right click deselects, the wheel does Nearer / Farther.",
            [] { return std::string("left, right, wheel"); });
  m.addInfo("Pad: Fly and Look",
            "Left stick flies, right stick looks, triggers go down and up, left stick click toggles fast mode.",
            [] { return i18n::tr("sticks, triggers"); });
  m.addInfo("Pad: Select and Rotate",
            "A selects (hold to drag), B deselects. LB / RB turn it; hold LB or RB with the right stick to turn, tip or "
            "roll it. D-pad up / down: nearer or farther.",
            [] { return padNames(); });
  m.addInfo("Pad: Actions",
            "X drops to the ground, Start freezes, right stick click levels, d-pad left copies, d-pad right attaches, "
            "View deletes (twice), Y opens the browser.",
            [] { return ui::padButtonName(kPadY) + " " + i18n::tr("objects"); });
  const char* group = nullptr;
  for (int i = 0; i < kActionCount; ++i) {
    const KeyAction& a = keyAction(i);
    // A heading is added whenever the group differs from the previous action's, so a group's
    // actions must stand together in the table: groups A, A, B give two headings, A, B, A give
    // three. The text is compared, since equal strings may have different addresses.
    if (!group || strcmp(group, a.group) != 0) {
      m.addInfo("---- " + i18n::tr(a.group) + " ----", "", nullptr);
      group = a.group;
    }
    // The row edits the binding in place, as an index into the key names. The key is marked as
    // held first, so that the key just chosen doesn't fire its action before it is released.
    m.addList(a.label, &binding(i), keyNameList(), a.help, [i] {
      markActionHeld(i);
      saveSettings();
    });
    m.rawOptions();
  }
  m.addAction("Reset to Defaults", "WASD, Space / E / Q, G F R C V T Delete, Tab and the rest, as they came.", [] {
    defaultKeys();
    saveSettings();
    util::notify("Spooner controls back to their defaults");
    ui::refresh();
  });
}

// ---- the per-frame step ----

void tick(double now, float dt) {
  // Set before the hotkey test, which reads it, so a key typed into a text box or captured for a
  // binding doesn't switch the mode.
  g_mode.typing = ui::isTyping() || ui::isCapturingKey();
  if (ui::keyPressed(ui::hotkeyKey(kSpoonerHotkey)) && !g_mode.typing) g_mode.requested = !g_mode.requested;
  if (ui::isOpen()) {
    const int32_t current = ui::currentPage();
    if ((current == g_pages.selected || current == g_pages.attach) &&
        (g_mode.pagesDirty || g_mode.selection != g_selectedShown)) {
      g_mode.pagesDirty = false;
      ui::refresh();
    } else if (current == g_pages.list && g_mode.listChanged) {
      // listChanged isn't cleared here; buildList does that when it has read the list.
      ui::refresh();
    }
  }
  // Limits the prune to one per 0.25 of the clock: after one at 10.0, the next waits for 10.25.
  if (now >= g_mode.nextPrune) {
    g_mode.nextPrune = now + 0.25;
    prune();
  }
  // Comes after the prune, so the values are read from the records that are left.
  refreshSelectedValues();
  // Limits the step to 0 to 0.1, so a long frame can't throw attachments or the camera far: 2.0
  // becomes 0.1, and a negative step becomes 0.
  const float d = dt < 0 ? 0 : dt > 0.1f ? 0.1f : dt;
  tickSolidAttachments(d);
  modeStep(now, d);
}

void tickStep(double now, float dt) { tick(now, dt); }
void recoverStep(double, float) { recoverAfterReload(); }

// ModeState holds atomics and so can't be assigned as a whole; its fields are reset one by one,
// and a field not named here keeps its value.
void resetForTests() {
  g_mode.requested = g_mode.active = g_mode.typing = false;
  g_mode.selection = g_mode.pointed = g_mode.lastPointedVehicle = g_mode.dragged = Entity{};
  g_mode.pointedIsVehicle = g_mode.aimValid = g_mode.dragging = g_mode.pressing = false;
  g_mode.pagesDirty = g_mode.listChanged = true;
  g_mode.nextPrune = 0;
  // 0 means undecided, so the rotation unit found in one test doesn't carry over into the next.
  g_mode.rotationUnit = 0;
  g_mode.lastModel = 0;
  g_mode.lastName.clear();
  g_mode.pitch = g_mode.yaw = 0;
  g_mode.cameraPosition = Vector3{};
  g_tracked.clear();
  g_values = PageValues{};
  g_pages = Pages{};
  g_selectedShown = Entity{};
  resetSettingsForTests();
  resetCatalogueForTests();
  resetOpsForTests();
  resetModeForTests();
  resetBrowserForTests();
}

}  // namespace spooner
