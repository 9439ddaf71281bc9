// The Spooner's settings, its 27 key bindings and the Recent list in
// settings.ini, and spooner_active in state.ini.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/custody_natives.h"
#include "core/folders.h"
#include "core/ini.h"
#include "core/log.h"
#include "core/made.h"
#include "core/text.h"
#include "core/world.h"
#include "player/hud.h"
#include "player/player.h"
#include "spawner/spooner.h"
#include "spawner/spooner_natives.h"

namespace spooner {

namespace {
constexpr size_t kMostRecent = 24;

// A row's place is the action's index in g_bindings and g_held, and its id names the setting, so a
// changed id loses the saved key. The last field is the default virtual key code. Shift and Alt
// each serve a camera and an editing action. Too few rows would leave null ids, which
// actionIndex() hands to strcmp.
const KeyAction kActions[kActionCount] = {
    {"Camera", "Fly Forward", "forward", "", 0x57},
    {"Camera", "Fly Back", "back", "", 0x53},
    {"Camera", "Fly Left", "left", "", 0x41},
    {"Camera", "Fly Right", "right", "", 0x44},
    {"Camera", "Fly Up", "up", "", 0x20},
    {"Camera", "Fly Up (Second Key)", "up2", "", 0x45},
    {"Camera", "Fly Down", "down", "", 0x51},
    {"Camera", "Fast (Hold)", "fast", "Four times the speed while held.", 0x10},
    {"Camera", "Slow (Hold)", "slow", "A quarter of the speed while held.", 0x12},
    {"Camera", "Look Left", "look_left", "Turn the camera without the mouse.", 0x25},
    {"Camera", "Look Right", "look_right", "", 0x27},
    {"Camera", "Look Up", "look_up", "", 0x26},
    {"Camera", "Look Down", "look_down", "", 0x28},
    {"Editing", "Select / Drag", "grab", "Does what the left mouse button does: a tap selects, held drags.", 0x58},
    {"Editing", "Nearer / Faster", "nearer",
     "Wheel forward: pulls a held thing nearer, otherwise flies faster. With a turn key held: turns it.", 0x21},
    {"Editing", "Farther / Slower", "farther", "What the wheel does backwards.", 0x22},
    {"Editing", "Turn: Yaw (Hold)", "yaw", "Hold with the wheel (or Nearer / Farther) to turn the selection left and right.",
     0x10},
    {"Editing", "Turn: Pitch (Hold)", "pitch", "Hold with the wheel to tip it forwards and back.", 0x12},
    {"Editing", "Turn: Roll (Hold)", "roll", "Hold with the wheel to roll it sideways.", 0x11},
    {"Editing", "Place on Ground", "ground", "", 0x47},
    {"Editing", "Freeze / Unfreeze", "freeze", "", 0x46},
    {"Editing", "Level", "level", "Pitch and roll back to 0.", 0x52},
    {"Editing", "Copy", "copy", "A copy in the same place, selected.", 0x43},
    {"Editing", "Spawn Last Again", "again", "", 0x56},
    {"Editing", "Attach / Detach", "attach", "Attach the selection to the vehicle under the crosshair, or detach it.", 0x54},
    {"Editing", "Delete", "delete", "", 0x2E},
    {"Editing", "Object Browser", "browser",
     "Opens the Spooner's object browser: everything you can spawn by category, with search, recent spawns and placed "
     "items. Pad: Y.",
     0x09},
};
// The settings hold an index, not the step: moveStep 2 means 0.1. A longer or shorter table needs
// the clamps to 0..6 and 0..4 changed, both in the getters and in applySettingsFrom().
constexpr float kMoveSteps[] = {0.01f, 0.05f, 0.1f, 0.25f, 0.5f, 1.0f, 5.0f};
constexpr float kTurnSteps[] = {1, 5, 15, 45, 90};

Settings g_settings;
// Every pickable key with its code. Entry 0 is "None", and g_keyNameList holds the same names in
// the same order.
std::vector<KeyName> g_keyNames;
std::vector<std::string> g_keyNameList;
// Positions in g_keyNames, not key codes: the default W is stored as 23, since "None" comes before
// the letters.
int32_t g_bindings[kActionCount] = {};
bool g_held[kActionCount] = {};
std::vector<RecentEntry> g_recent;
// Goes up whenever the list is rebuilt or changed, so a reader can compare numbers instead of
// entries.
int32_t g_recentRevision = 0;

std::wstring settingsPath() { return util::dataFolder() + L"settings.ini"; }

void addName(int vk, const std::string& name) { g_keyNames.push_back({vk, name}); }

// Needs the key names built and the defaults set first: a missing or unknown name leaves the
// action as it was. Names match whatever their case and outer spaces, so " shift" finds "Shift" at
// 38.
void readBindings(const util::Ini& ini) {
  for (int i = 0; i < kActionCount; ++i) {
    const std::string value = util::iniGet(ini, std::string("spooner_key_") + kActions[i].id, "");
    if (value.empty()) continue;
    const std::string wanted = util::toLower(util::trim(value));
    for (size_t k = 0; k < g_keyNames.size(); ++k)
      if (util::toLower(g_keyNames[k].name) == wanted) {
        g_bindings[i] = (int32_t)k;
        break;
      }
  }
}
}  // namespace

Settings& settings() { return g_settings; }

float moveStepMetres() { return kMoveSteps[std::clamp(g_settings.moveStep, 0, 6)]; }
float turnStepDegrees() { return kTurnSteps[std::clamp(g_settings.turnStep, 0, 4)]; }

// An index out of range gives the nearest action rather than reading past the table.
const KeyAction& keyAction(int index) { return kActions[std::clamp(index, 0, kActionCount - 1)]; }

int actionIndex(const char* id) {
  for (int i = 0; i < kActionCount; ++i)
    if (!strcmp(kActions[i].id, id)) return i;
  return -1;
}

void buildKeyNames() {
  // Built once; later calls return at once, so references to the lists stay good and stored
  // positions keep their meaning.
  if (!g_keyNames.empty()) return;
  addName(0, "None");
  // Letters and digits have virtual key codes equal to their characters, so the character serves
  // as both.
  for (int c = 'A'; c <= 'Z'; ++c) addName(c, std::string(1, (char)c));
  for (int c = '0'; c <= '9'; ++c) addName(c, std::string(1, (char)c));
  const std::pair<int, const char*> named[] = {
      {0x20, "Space"}, {0x10, "Shift"},     {0x11, "Ctrl"},    {0x12, "Alt"},       {0x09, "Tab"},  {0x14, "Caps Lock"},
      {0x0D, "Enter"}, {0x08, "Backspace"}, {0x2E, "Delete"},  {0x24, "Home"},      {0x23, "End"},  {0x21, "Page Up"},
      {0x22, "Page Down"}, {0x26, "Up"},    {0x28, "Down"},    {0x25, "Left"},      {0x27, "Right"}};
  for (const auto& [vk, name] : named) addName(vk, name);
  // F1 is 0x70, hence the base one below it; 0x6F itself is the number pad's slash, added further
  // down.
  for (int n = 1; n <= 12; ++n) addName(0x6F + n, "F" + std::to_string(n));
  for (int n = 0; n <= 9; ++n) addName(0x60 + n, "Num " + std::to_string(n));
  const std::pair<int, const char*> rest[] = {{0x6B, "Num +"}, {0x6D, "Num -"}, {0x6A, "Num *"}, {0x6F, "Num /"},
                                              {0x6E, "Num ."}, {0xBA, ";"},     {0xBB, "="},     {0xBC, ","},
                                              {0xBD, "-"},     {0xBE, "."},     {0xBF, "/"},     {0xC0, "`"},
                                              {0xDB, "["},     {0xDC, "\\"},    {0xDD, "]"},     {0xDE, "'"},
                                              {0x13, "Pause"}};
  for (const auto& [vk, name] : rest) addName(vk, name);
  g_keyNameList.clear();
  for (const KeyName& k : g_keyNames) g_keyNameList.push_back(k.name);
}

const std::vector<KeyName>& keyNames() {
  buildKeyNames();
  return g_keyNames;
}
const std::vector<std::string>& keyNameList() {
  buildKeyNames();
  return g_keyNameList;
}

// Hands out the entry itself, so a caller can write any number into it; actionKey(),
// actionKeyName() and saveSettings() therefore clamp it on reading.
int32_t& binding(int action) { return g_bindings[std::clamp(action, 0, kActionCount - 1)]; }

void defaultKeys() {
  buildKeyNames();
  for (int i = 0; i < kActionCount; ++i) {
    // Stays at "None" if no listed key has the default's code.
    g_bindings[i] = 0;
    for (size_t k = 0; k < g_keyNames.size(); ++k)
      if (g_keyNames[k].vk == kActions[i].defaultKey) {
        g_bindings[i] = (int32_t)k;
        break;
      }
  }
}

// Turns action into list position into key code; 0 means no key.
int actionKey(int action) {
  const std::vector<KeyName>& names = keyNames();
  return names[(size_t)std::clamp(binding(action), 0, (int32_t)names.size() - 1)].vk;
}

std::string actionKeyName(const char* id) {
  const int action = actionIndex(id);
  // An unknown id and an action set to "None" read the same to the player.
  if (action < 0) return "(none)";
  const std::vector<KeyName>& names = keyNames();
  const KeyName& k = names[(size_t)std::clamp(binding(action), 0, (int32_t)names.size() - 1)];
  return k.vk == 0 ? "(none)" : k.name;
}

void markActionHeld(int action) { actionHeldMark(action) = true; }
bool& actionHeldMark(int action) { return g_held[std::clamp(action, 0, kActionCount - 1)]; }

// Takes plain pairs, so settings can come from somewhere other than the file. All numbers are
// clamped on the way in.
void applySettingsFrom(const std::vector<std::pair<std::string, std::string>>& pairs) {
  util::Ini ini;
  for (const auto& [k, v] : pairs) util::iniSet(ini, k, v);
  Settings& s = g_settings;
  // Speed, field of view and the two steps keep their present value when the key is missing; the
  // switches below go back to fixed defaults instead, such as frozen for placed objects and not
  // for vehicles.
  s.speed = std::clamp(util::iniGetFloat(ini, "spooner_speed", s.speed), 0.05f, 20.0f);
  s.fov = std::clamp(util::iniGetFloat(ini, "spooner_fov", s.fov), 20.0f, 110.0f);
  s.moveStep = std::clamp(util::iniGetInt(ini, "spooner_move_step", s.moveStep), 0, 6);
  s.turnStep = std::clamp(util::iniGetInt(ini, "spooner_turn_step", s.turnStep), 0, 4);
  s.freezePlaced = util::iniGetInt(ini, "spooner_freeze_placed", 1) != 0;
  s.freezeVehicles = util::iniGetInt(ini, "spooner_freeze_vehicles", 0) != 0;
  s.spawnOnGround = util::iniGetInt(ini, "spooner_spawn_on_ground", 1) != 0;
  s.attachSolid = util::iniGetInt(ini, "spooner_attach_solid", 1) != 0;
  s.solidStyle = std::clamp(util::iniGetInt(ini, "spooner_solid_style", 1), 0, 1);
  parseRecent(util::iniGet(ini, "spooner_recent", ""));
  // Defaults first, so that an action the pairs don't mention gets its own key and not the one
  // from before.
  defaultKeys();
  readBindings(ini);
}

void loadSettings() {
  util::Ini ini;
  util::readIni(ini, settingsPath());
  applySettingsFrom(ini.pairs);
}

void saveSettings() {
  util::Ini ini;
  // The file is read first because the whole of it is written back: settings of other features,
  // and the Recent list, pass through unchanged.
  util::readIni(ini, settingsPath());
  const Settings& s = g_settings;
  util::iniSetFloat(ini, "spooner_speed", s.speed);
  util::iniSetFloat(ini, "spooner_fov", s.fov);
  util::iniSetInt(ini, "spooner_move_step", s.moveStep);
  util::iniSetInt(ini, "spooner_turn_step", s.turnStep);
  util::iniSetInt(ini, "spooner_freeze_placed", s.freezePlaced ? 1 : 0);
  util::iniSetInt(ini, "spooner_freeze_vehicles", s.freezeVehicles ? 1 : 0);
  util::iniSetInt(ini, "spooner_spawn_on_ground", s.spawnOnGround ? 1 : 0);
  util::iniSetInt(ini, "spooner_attach_solid", s.attachSolid ? 1 : 0);
  util::iniSetInt(ini, "spooner_solid_style", s.solidStyle);
  // Keys are saved by name, so the file still holds if the order of the key list changes.
  const std::vector<KeyName>& names = keyNames();
  for (int i = 0; i < kActionCount; ++i)
    util::iniSet(ini, std::string("spooner_key_") + kActions[i].id,
                 names[(size_t)std::clamp(g_bindings[i], 0, (int32_t)names.size() - 1)].name);
  util::writeIniAsync(ini, settingsPath(), "");
}

const std::vector<RecentEntry>& recent() { return g_recent; }
int32_t recentRevision() { return g_recentRevision; }

// Reads entries of the form hash, bar, name, parted by semicolons. An entry without a bar, with a
// zero hash or with a blank name is skipped, and so is what comes after 24 good ones.
void parseRecent(const std::string& text) {
  g_recent.clear();
  for (const std::string& item : util::split(text, ';')) {
    const size_t bar = item.find('|');
    if (item.empty() || bar == std::string::npos || g_recent.size() >= kMostRecent) continue;
    // The hex number ends by itself at the bar: "0x00000000000004D2|Crate" gives 1234 and "Crate".
    const uint64_t key = strtoull(item.c_str(), nullptr, 16);
    const std::string name = util::trim(item.substr(bar + 1));
    if (key != 0 && !name.empty()) g_recent.push_back({key, name});
  }
  // Raised even when the text was empty, since the old list has been cleared.
  ++g_recentRevision;
}

// Refreshes the Recent list alone, leaving the settings and keys in memory as they are.
void loadRecent() {
  util::Ini ini;
  util::readIni(ini, settingsPath());
  parseRecent(util::iniGet(ini, "spooner_recent", ""));
}

// A ';' would end the entry at the next load: names keep a ',' in its place.
std::string recentText() {
  std::string out;
  for (const RecentEntry& r : g_recent) {
    if (!out.empty()) out += ';';
    char key[24];
    // Two characters of prefix, 16 digits, the bar and the closing zero make 20, within the 24.
    snprintf(key, sizeof key, "0x%016llX|", (unsigned long long)r.key);
    std::string name = r.name;
    // Changed in a copy, so the list in memory keeps the real name. A bar in the name may stay,
    // because parseRecent() cuts at the first one.
    std::replace(name.begin(), name.end(), ';', ',');
    out += key + name;
  }
  return out;
}

void pushRecent(uint64_t key, const std::string& name) {
  // A model already in front changes nothing, so spawning it over and over doesn't write the file
  // each time.
  if (key == 0 || (!g_recent.empty() && g_recent.front().key == key)) return;
  // The older entry goes before the new one is put in front, so a model is listed once: C pushed
  // onto A, B, C gives C, A, B. Beyond 24 the oldest falls off.
  g_recent.erase(std::remove_if(g_recent.begin(), g_recent.end(), [&](const RecentEntry& r) { return r.key == key; }),
                 g_recent.end());
  g_recent.insert(g_recent.begin(), {key, name});
  if (g_recent.size() > kMostRecent) g_recent.resize(kMostRecent);
  ++g_recentRevision;
  util::Ini ini;
  // The file is read again and just this one key replaced, so settings changed in memory but not
  // yet saved are not written along.
  util::readIni(ini, settingsPath());
  util::iniSet(ini, "spooner_recent", recentText());
  util::writeIniAsync(ini, settingsPath(), "");
}

// Kept apart from the settings: recoverAfterReload() reads it to tell whether the mode was still
// on when the last copy ended.
void saveState(bool active) { phud::writeState("spooner_active", active ? 1 : 0); }

// Listing the spawned things comes before the state is tested, so it happens whether or not the
// mode was running.
void recoverAfterReload() {
  // What the copy before spawned is listed again (its Delete All reaches it),
  // frozen where its record was.
  for (const Entity& e : made::adopt(made::kSpooner)) track(e, true, (made::flagsOf(e) & made::kFrozen) != 0);
  int active = 0;
  // A missing entry counts as off, and then camera and player are left alone.
  if (!phud::readState("spooner_active", &active) || active == 0) return;
  int camera = -1;
  // Starts at -1 and is used only if a handle was stored, so an unknown camera is not destroyed.
  if (phud::readState("spooner_camera", &camera) && camera >= 0) {
    game::setCamActive(camera, false);
    call::word(game::kDestroyCam, camera, false);
  }
  // Done even without a stored camera, or the view could stay with the script instead of the
  // player.
  game::renderScriptCams(false);
  call::word(nid::kClearFocus);
  const Entity player = game::playerPed();
  // The player is freed unless the player options ask for the freeze themselves.
  if (game::entityExists(player) && !player::options().freeze) call::word(nid::kFreeze, player, false);
  // Cleared last, so the next load doesn't recover a second time.
  saveState(false);
  util::log("spooner: recovered the camera after an unload in Spooner Mode");
}

// Back to a fresh start in memory, without touching the files. The revision goes up rather than to
// 0, so a reader still notices the change.
void resetSettingsForTests() {
  g_settings = Settings{};
  g_recent.clear();
  ++g_recentRevision;
  defaultKeys();
  for (bool& h : g_held) h = false;
}

}  // namespace spooner
