// The Spooner: the placement editor's tracked entities and selection, its
// pages, attachments to vehicles, spawn catalogue, settings and key bindings,
// the entity operations, and Spooner Mode's state.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace spooner {

using Entity = game::Entity;
using Vector3 = game::Vector3;

// One entity the Spooner spawned or took over.
struct Tracked {
  int32_t id = 0;
  Entity entity;
  uint64_t modelKey = 0;
  std::string name;
  bool spawned = false;
  bool frozen = false;
  bool collision = true;
  bool visible = true;
  int32_t opacity = 255;
  Entity attachedTo;
  Vector3 offset{};    // metres in the vehicle's frame: x right, y forward, z up
  Vector3 rotation{};  // degrees relative to the vehicle: x pitch, y roll, z yaw
  bool collisionWhileAttached = true;
  bool solid = true;
  Vector3 followPosition{};
  bool followPositionSet = false;
  // Set by the Spooner when it made the entity a mission entity (it wasn't
  // one): only those are handed back to the game.
  bool madeMission = false;
};

// A shoulder button's tap and repeat.
struct PadRepeat {
  bool held = false, valid = false, fired = false;
  double next = 0;
};

// Spooner Mode's record.
struct ModeState {
  bool requested = false, active = false, typing = false;
  int32_t camera = -1;
  Entity heldPed;  // the player ped the mode keeps frozen (let go at a switch and when it ends)
  Vector3 cameraPosition{};
  float pitch = 0, yaw = 0;  // radians
  bool cameraDegrees = false, cameraConfirmed = false;
  double cameraCheckAt = 0;
  Vector3 lastGameplayRotation{};
  bool gameplayRotationRead = false;
  Vector3 velocity{};
  Vector3 aimPoint{};
  bool aimValid = false;
  Entity pointed;
  bool pointedIsVehicle = false;
  Entity recentPointed;
  double recentPointedAt = 0;
  Entity lastPointedVehicle;
  Entity selection;
  bool pagesDirty = true, listChanged = true;
  bool pressing = false;
  double pressTime = 0;
  Entity pressCandidate;
  float pressYaw = 0, pressPitch = 0;
  bool dragging = false;
  Entity dragged;
  float dragDistance = 5.0f;
  Vector3 grabOffset{};
  double rotationShownUntil = 0, lastDeletePress = 0, nextPrune = 0;
  int32_t rotationUnit = 0;  // entities: 0 undecided (taken as radians), 1 degrees, 2 radians
  uint64_t lastModel = 0;
  std::string lastName;
  // The pad of this frame.
  uint16_t buttons = 0, lastButtons = 0, consumed = 0;
  bool padPresent = false, padInUse = false, fast = false, padLook = false;
  float leftX = 0, leftY = 0, rightX = 0, rightY = 0, leftTrigger = 0, rightTrigger = 0;
  // Edges: the buttons, the Nearer / Farther pair, d-pad up and down.
  bool leftHeld = false, rightHeld = false;
  int stepKeys = 0;
  double stepKeysNext = 0;
  bool dpadUpHeld = false, dpadDownHeld = false;
  double dpadUpNext = 0, dpadDownNext = 0;
  PadRepeat lb, rb;
  std::atomic<bool> capture{false};
  std::atomic<int> wheel{0};
};
ModeState& mode();

// ---- tracked entities and the pages ----
std::vector<Tracked>& tracked();
int32_t registerPages();
bool isActive();
// The entity's record, made when it has none (the flags then apply).
Tracked& track(const Entity& entity, bool spawned, bool frozen);
Tracked* selectedRecord();
Tracked* selectedOrNotice();
void select(const Entity& entity);
void forgetTakenOver();
// Leaves Spooner Mode when it runs, and drops the request.
void forceOff();
// The undo chain's step (not at process end): Spooner Mode left (camera
// destroyed, the player unfrozen unless Freeze Player is on), Fixed solid
// attachments unfrozen, what it took over handed back to the game.
void giveBackAtUnload();
// ---- Spooner Mode ----
bool enter();
void leave();
// The mode's own steps of the frame (after the pages' steps).
void modeStep(double now, float dt);
void fly(bool menuOpen, float dt);
void look(bool menuOpen, float dt);
void probe();
void applyCamera();
// The camera type: settings.ini's freecam_cam_hash, else the default.
uint32_t cameraModel();
Vector3 rightDirection();
// ---- input ----
void readPad();
bool actionHeld(int action);
bool actionHeld(const char* id);
bool padComboHeld();
bool padTurnMode();
bool padRepeatStep(PadRepeat& repeat, uint16_t mask, double now);
void pointerInput(double now);
void actionKeys(bool menuOpen, double now);
// Stick shaping (raw axis values).
void shapeLeftStick(int rawX, int rawY, float* x, float* y);
float shapeRightAxis(int raw);
float shapeTrigger(int raw);
// Marks every pad button held now as used until released.
void consumePad();
// ---- the object browser ----
struct BrowserEntry {
  int32_t kind = 0;  // 0 category, 1 catalogue entry, 2 Recent entry, 3 placed entity
  int32_t catalogue = 0, first = 0, second = 0;
};
struct SearchItem {
  int32_t category = 0, entry = 0;
  std::string name;  // lower-cased
};
struct KeyRepeat {
  bool held = false;
  double next = 0;
};
constexpr int kBrowserRows = 12;
struct BrowserState {
  bool open = false;
  int32_t tab = 1;  // 0 Recent, 1 Objects, 2 Vehicles, 3 Peds, 4 Placed
  int32_t openCategory = -1, selectedRow = 0, topRow = 0;
  int32_t rememberedRow[4] = {};
  std::string filter;
  std::vector<BrowserEntry> rows;
  bool dirty = true;
  int32_t catalogueGenerationSeen = -1, recentGenerationSeen = -1;
  double lastRebuild = 0;
  std::vector<SearchItem> searchIndex[4];
  int32_t indexGeneration = -1;
  std::vector<std::string> words;
  KeyRepeat up, down, pageUp, pageDown, backspace, padUp, padDown;
  PadRepeat lb, rb;
  int32_t wheelRows = 0;
};
BrowserState& browser();
bool browserOpen();
void setBrowserOpen(bool open);
void browserInput(double now);
void browserRebuild();
void browserSetTab(int tab);
void browserActivate();
// Every filter word inside the (lower-cased) name.
bool matchesFilter(const std::string& name);

// ---- the HUD ----
void drawHud();
void drawHudStep(double now, float dt);
void drawOverlay(bool menuOpen);
void drawBrowser();
void drawLabel(const std::string& text, float x, float y, uint32_t colour);
bool worldToScreen(const Vector3& point, float* x, float* y);
bool drawSelectionBox(const Entity& entity, uint32_t colour, float* x, float* y);
// The dots of a box edge this many pixels long on screen (plus its end).
int edgeDots(float lengthPx);
// The help line's text size for its width in screen fractions.
float helpTextSize(float width);
// The list's text when it has no rows.
const char* emptyTabText(int tab, bool filtered);

// ---- window input ----
// Puts the wheel handler in front of the game window's procedure.
bool installWheel();
// At unload: the mouse let go and the handler out; the previous capture.
// At process end no message still inside the handler is waited for.
bool shutdown(bool processEnding = false);
bool keyDown(int virtualKey);
bool gameWindowFocused();
// The per-frame step: the pages kept current, the prune, the selected
// values, the solid attachments (Spooner Mode's own steps join them).
void tick(double now, float dt);
void tickStep(double now, float dt);
void recoverStep(double now, float dt);
// The pages' values of the selection.
struct PageValues {
  float x = 0, y = 0, z = 0, pitch = 0, roll = 0, yaw = 0;
  float offsetX = 0, offsetY = 0, offsetZ = 0, attachPitch = 0, attachRoll = 0, attachYaw = 0;
  bool frozen = true, collision = true, visible = true, collisionWhileAttached = true, solid = true;
  int32_t opacity = 255;
};
PageValues& values();
// Row actions of the Selected page (after the row wrote its value).
void moveSelected();
void turnSelected();
void applyFrozen();
void applyCollision();
void applyVisible();
void applyOpacity();
void deselect();
// The pages (indexes, -1 before registration).
struct Pages {
  int32_t spooner = -1, controls = -1, spawn = -1, objects = -1, category = -1, selected = -1, attach = -1,
          list = -1;
};
const Pages& pages();
void buildControls(int32_t page);
void buildSelected(int32_t page);
void buildList(int32_t page);

// ---- attachments ----
// The entity's axes in the world: columns right, forward, up; m[row][column].
struct Basis {
  float m[3][3];
};
Basis entityBasis(const Entity& entity);
void attach(Tracked& record, const Entity& vehicle);
void applyAttachment(Tracked& record);
void attachKey();
void setSolid(bool on);
void applyOffsets();
void applySolidStyle();
void buildAttach(int32_t page);

// ---- spawn catalogue ----
struct CatalogueEntry {
  std::string name;
  uint64_t key = 0;
};
struct Category {
  std::string name;
  std::vector<CatalogueEntry> entries;
};
struct RecentEntry {
  uint64_t key = 0;
  std::string name;
};
// Tabs 0 Objects, 1 Vehicles, 2 Peds.
const std::vector<Category>& catalogue(int tab);
const char* tabName(int tab);
int32_t catalogueGeneration();
void loadCatalogue();
// objects.txt's lines into a tab and the name map (tests).
void parseObjectLines(const std::vector<std::string>& lines, std::vector<Category>* tab);
std::string categoryTitle(const std::string& name);
// The name objects.txt gives the key; empty when none.
std::string objectName(uint64_t key);
void spawnByModelName(const std::string& text);
void buildSpawn(int32_t page);
void buildObjects(int32_t page);
void buildCategory(int32_t page);
int32_t& shownTab();
int32_t& shownCategory();

// ---- settings, key bindings, Recent and state ----
struct Settings {
  float speed = 1.0f;
  float fov = 60.0f;
  int32_t moveStep = 2;
  int32_t turnStep = 2;
  bool freezePlaced = true;
  bool freezeVehicles = false;
  bool spawnOnGround = true;
  bool attachSolid = true;
  int32_t solidStyle = 1;  // 0 Fixed, 1 Moving
};
Settings& settings();
float moveStepMetres();
float turnStepDegrees();
struct KeyAction {
  const char* group;
  const char* label;
  const char* id;
  const char* help;
  int defaultKey;
};
constexpr int kActionCount = 27;
const KeyAction& keyAction(int index);
// The action's index by its id, -1 when none.
int actionIndex(const char* id);
struct KeyName {
  int vk;
  std::string name;
};
constexpr int kKeyNameCount = 93;
void buildKeyNames();
const std::vector<KeyName>& keyNames();
const std::vector<std::string>& keyNameList();
// Each action's binding: an index into the key names.
int32_t& binding(int action);
void defaultKeys();
// The bound key's virtual key (0 for none).
int actionKey(int action);
std::string actionKeyName(const char* id);
// Marks the action's key as held, so that it fires only after a release
// (Spooner Mode's edge detection reads it).
void markActionHeld(int action);
bool& actionHeldMark(int action);
void loadSettings();
void saveSettings();
// The settings.ini store with the Spooner's keys set (tests).
void applySettingsFrom(const std::vector<std::pair<std::string, std::string>>& ini);
const std::vector<RecentEntry>& recent();
int32_t recentRevision();
void loadRecent();
void pushRecent(uint64_t key, const std::string& name);
std::string recentText();
void parseRecent(const std::string& text);
void saveState(bool active);
void recoverAfterReload();

// ---- entity operations ----
struct SpawnRequest {
  uint64_t key = 0;
  std::string name;
  Vector3 position{};
  Vector3 rotation{};  // degrees: pitch, roll, yaw
  bool explicitPlacement = false;
  bool explicitState = false;
  bool frozen = false, collision = true, visible = true;
  int32_t opacity = 255;
};
struct ModelBox {
  Vector3 min{}, max{};
  bool valid = false;
};
void spawnModel(uint64_t key, const std::string& name);
void spawnAgain();
void duplicate(const Tracked& record);
void queueSpawn(const SpawnRequest& request);
void runSpawn(const SpawnRequest& request);
Vector3 spawnPoint();
ModelBox modelBox(uint64_t key);
void grab(const Entity& entity);
void drop();
void turnSelection(int axis, float degrees);
void placeOnGround(const Entity& entity);
void groundSelected();
void levelSelected();
void deleteSelected();
void deleteAllSpawned();
void detach(Tracked& record);
void prune();
std::string statusText();
std::string modelTitle(uint64_t key);
void refreshSelectedValues();
bool isPed(const Entity& entity);
bool isVehicle(const Entity& entity);
void learnRotationUnits(const Entity& entity);
Vector3 entityRotation(const Entity& entity);
void setEntityRotation(const Entity& entity, const Vector3& degrees);
float wrapDegrees(float a);
// Rz(yaw) Rx(pitch) Ry(roll) of angles in degrees, m[row][column].
void rotationMatrix(const Vector3& degrees, float m[3][3]);
Vector3 matrixToEuler(const float m[3][3]);
void tickSolidAttachments(float dt);
void placeOnVehicle(Tracked& record);
void setUnbreakable(const Entity& entity, bool on);
// The look direction of the camera (pitch and yaw in radians).
Vector3 lookDirection();

// Everything back to the start (tests).
void resetForTests();

}  // namespace spooner
