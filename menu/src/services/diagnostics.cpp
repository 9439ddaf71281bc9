// The Diagnostics page, tested live each time it opens, and the About page.
#include <cstdint>
#include <string>

#include "core/aim.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/instance.h"
#include "core/jobs.h"
#include "core/native.h"
#include "core/process.h"
#include "core/vspawn.h"
#include "services/featurecalls.h"
#include "services/settingspages.h"
#include "ui/menu.h"

namespace settings {

namespace {
// Fills two pages of information rows. Diagnostics gathers its values while it is being built, and
// each row's function returns the text captured then, so a value changes when the page is built
// again and not while it is being drawn. The spawning status is also kept between builds for a few
// seconds. The table of natives gives one row per entry, which shows whether the game has that id.
// About holds fixed texts and the plugin version.
constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr double kSpawningEvery = 5.0;

struct NativeEntry {
  const char* area;
  const char* text;
  uint64_t id;  // 0: a hook function, always bound
};
// Each entry becomes a row in this order, labelled with the translated area and the untranslated
// text. The table is only for showing: an id here has to be the one the feature really calls, or
// the row reports on something else.
const NativeEntry kNatives[] = {
    {"Spawner", "spawnVehicle (Torvalen)", 0},
    {"Spawner", "IS_MODEL_A_VEHICLE", 0xD21824F5CAB09D98ull},
    {"Spawner", "SET_PED_INTO_VEHICLE", 0x61E3F9C208A4F29Dull},
    {"Spawner", "DELETE_VEHICLE", 0x73B58F071DF56F62ull},
    {"Vehicle", "SET_VEHICLE_FIXED", 0x562E51A9867EED7Dull},
    {"Vehicle", "SET_VEHICLE_CHEAT_POWER_INCREASE", 0xAD41E5E73182066Bull},
    {"Vehicle", "MODIFY_VEHICLE_TOP_SPEED", 0x8B353295CA526C73ull},
    {"Vehicle", "GET_ENTITY_SPEED (speedometer)", 0x5ACC207E04945AEFull},
    {"Model", "SET_PLAYER_MODEL", 0x895CEAF912BFC7FFull},
    {"Model", "IS_MODEL_A_PED", 0x292E82253C0F6216ull},
    {"Story", "_CREATE_PERSISTENT_CHARACTER", 0x9A7C26AEB0891C98ull},
    {"NPC", "GET_PED_NEARBY_PEDS", 0x8173B594DC070A03ull},
    {"NPC", "GET_CLOSEST_PED", 0x58807E9B3CC54789ull},
    {"NPC", "GET_SCREEN_COORD_FROM_WORLD_COORD", 0x3374F13934AF2850ull},
    {"NPC", "TASK_COMBAT_PED", 0xF8453B7B0E991B7Bull},
    {"NPC", "TASK_FLEE_PED", 0x9202831602BAE8A5ull},
    {"NPC", "_GIVE_WEAPON_COLLECTION_TO_PED", 0x338DA2FB7665FB50ull},
    {"Weapons", "VI_GIVE_ITEM_TO_PED_ASYNC", 0xF6B90B9A3B4F8493ull},
    {"Weapons", "IS_PED_CARRYING_WEAPON (loadouts)", 0x2BD74AAD0D65E791ull},
    {"Weapons", "_REMOVE_PED_WEAPONS_OF_TYPE (loadouts)", 0xEA2BB98924C11E6Cull},
    {"Freecam", "CREATE_CAMERA", 0x15B993B9A8320786ull},
    {"Freecam", "RENDER_SCRIPT_CAMS", 0x1B6BD1B0CCD7EE98ull},
    {"World", "SET_TIME_SCALE", 0xAF7AB7A9697D509Full},
    {"World", "SET_WEATHER_TYPE", 0x01F6A4A5A6E8B0E5ull},
    {"World", "_SET_WEATHER_TYPE_FROZEN (Keep This Weather)", 0x247EEB5028B53208ull},
    {"World", "_GET_FORCED_WEATHER", 0x0A2C87B322A9F541ull},
    {"World", "CLEAR_AREA", 0x15882A4EC477D569ull},
};

// Clock and status source are pointers so that setDiagnosticsSources can swap them.
double (*g_clock)() = util::now;
std::string (*g_spawningSource)() = vspawn::statusText;
std::string g_spawning;
double g_spawningAt = 0.0;
// Says whether g_spawning holds an answer at all. The time can't say it: with a clock still below
// 5 s, the starting 0.0 would pass for a fresh reading.
bool g_spawningTaken = false;

const std::string& spawningText() {
  const double now = g_clock();
  // Asks the source again only when the last answer is more than 5 s old: one taken at 100 s is
  // still returned at 104 s and replaced at 106 s.
  if (!g_spawningTaken || now - g_spawningAt > kSpawningEvery) {
    g_spawning = g_spawningSource();
    g_spawningAt = now;
    g_spawningTaken = true;
  }
  return g_spawning;
}

std::string gameBuildText() {
  const uint32_t build = hookapi::getGameVersion();
  // Only an exact match counts as known. Any other build, older or newer, is shown by its number
  // as untested.
  if (build == kKnownBuild) return "Xbox Series 1.0.2.1 (OK)";
  return util::format("%u (untested)", (unsigned)build);
}

std::string hookVersionText() {
  const uint32_t v = hookapi::getHookVersion();
  // The version is packed one byte to a part, with the major number in bits 16 to 23: 0x010203
  // reads 1.2.3. Bits above those are ignored.
  return util::format("%u.%u.%u", (unsigned)((v >> 16) & 0xFF), (unsigned)((v >> 8) & 0xFF), (unsigned)(v & 0xFF));
}

std::string modelCounts(int kind) {
  // The order must match the help text of the model rows: accepted, checked, listed. Kind 0 is
  // vehicles and 1 is peds, as buildDiagnostics passes them.
  return util::format("%u / %u / %zu", (unsigned)call::acceptedCount(kind), (unsigned)call::checkedCount(kind),
                      call::listedCount(kind));
}

// Three outcomes: the classes can be read from the game, they can't and a reason was given, or
// they can't and there is none, in which case the brackets are left out.
std::string carryText() {
  std::string reason;
  if (call::carryAvailable(&reason)) return i18n::tr("read from the game");
  if (reason.empty()) return i18n::tr("by weapon group");
  // The translated text is itself the format string, so a translation has to keep its single %s.
  return util::format(i18n::tr("by weapon group (%s)").c_str(), i18n::tr(reason).c_str());
}
}  // namespace

// Null for either argument restores the normal source. The kept answer is dropped too, or a new
// source would go unasked until the old answer had aged out.
void setDiagnosticsSources(double (*clock)(), std::string (*spawning)()) {
  g_clock = clock ? clock : util::now;
  g_spawningSource = spawning ? spawning : vspawn::statusText;
  g_spawning.clear();
  g_spawningAt = 0.0;
  g_spawningTaken = false;
}

void buildDiagnostics(ui::Menu& m) {
  const std::string version = util::format("v%s", app::kVersion);
  m.addInfo("Lumicade", "Plugin version.", [version] { return version; });
  const std::string build = gameBuildText();
  m.addInfo("Game Build", "Lumicade was built and checked against Xbox Series 1.0.2.1.", [build] { return build; });
  const std::string hook = hookVersionText();
  m.addInfo("Torvalen", "Hook version.", [hook] { return hook; });
  const std::string copy = instance::statusText();
  m.addInfo("One Copy Check",
            "Only one copy of Lumicade runs: any other copy in the mods folder waits, so nothing happens twice.",
            [copy] { return copy; });
  // A copy of the kept text, so the row doesn't depend on g_spawning, which a later call may
  // replace.
  const std::string spawning = spawningText();
  m.addInfo("Spawning",
            "Whether the game script Lumicade runs in can create vehicles, peds and objects: yes, lent (a script "
            "program it imports lends its own for each create, 0.13.1) or NO (spawning and model changes fail here).",
            [spawning] { return spawning; });
  const char* modelsHelp =
      "Accepted by the game / checked / listed. A model the game doesn't accept isn't in this game build: it can't "
      "be spawned or become (the same for everyone).";
  const std::string vehicles = modelCounts(0), peds = modelCounts(1);
  m.addInfo("Vehicle Models", modelsHelp, [vehicles] { return vehicles; });
  m.addInfo("Ped Models", modelsHelp, [peds] { return peds; });
  const std::string units = i18n::tr(game::rotationsInDegrees() ? "degrees" : "radians");
  m.addInfo("Camera Rotation Units", "Learned in game from the gameplay camera.", [units] { return units; });
  // The name is asked for only while a job is running; otherwise the row shows the word for idle.
  const std::string job = jobs::busy() ? i18n::tr(jobs::currentName()) : i18n::tr("idle");
  m.addInfo("Background Job", "", [job] { return job; });
  const std::string carry = carryText();
  m.addInfo("Weapon Carry Classes",
            "Loadouts sort weapons into long guns, handguns and melee by the class the game itself uses (build "
            "1.0.2.1).",
            [carry] { return carry; });
  for (const NativeEntry& n : kNatives) {
    // Id 0 marks a function of the hook, for which there is no native to look up, so it counts as
    // bound without asking the game.
    const bool bound = n.id == 0 || game::hasNative(n.id);
    const std::string label = util::format("%s: %s", i18n::tr(n.area).c_str(), n.text);
    const std::string value = i18n::tr(bound ? "bound" : "MISSING");
    m.addInfo(label, bound ? "Bound in this game build." : "NOT found in this game build: the feature can't work.",
              [value] { return value; });
    // Names no row, so it has to come straight after the addInfo it is meant for.
    if (!bound) m.notInThisBuild();
  }
}

void fillAbout(ui::Menu& m) {
  const std::string version = util::format("v%s", app::kVersion);
  m.addInfo("Lumicade", "A story-mode menu for GTA VI, built on the Torvalen SDK.", [version] { return version; });
  m.addInfo("Target", "", [] { return std::string("Xbox Series 1.0.2.1"); });
  // Rows with nullptr have no value to show, only a label and its help text.
  m.addInfo("Torvalen", "The script hook Lumicade runs on: natives, scripts, the overlay and plugin loading.", nullptr);
  m.addInfo("Menu Framework", "Pages, rows, themes, hotkeys and pads: written for Lumicade.", nullptr);
  m.addInfo("Pricedown Headings", "Page titles in a Pricedown-style face drawn for the menu.", nullptr);
  m.addInfo("Translations", "Every language in Lumicade\\lang, by the players who sent them in.", nullptr);
  m.addInfo("Testers", "Everyone who ran the self test and sent their Torvalen.log.", nullptr);
  m.addInfo("MurmurHash3", "Model name keys: MurmurHash3 by Austin Appleby, public domain.", nullptr);
  m.addInfo("Addon Authors", "The plugins that add their pages through Lumicade's addon API.", nullptr);
  m.addInfo("Offline Only", "Story mode only. Lumicade never touches online play.", nullptr);
}

}  // namespace settings
