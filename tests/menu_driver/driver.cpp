// The menu driver: a test build of the menu that reads mods\Lumicade\driver.txt
// and turns each action into the key events the hook would deliver, handed to
// the keyboard handler at the start of the UI frame, before ui::tick.
#include <windows.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "addons/addons.h"
#include "app/app.h"
#include "body/shapepages.h"
#include "core/create.h"
#include "core/custody.h"
#include "core/story.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "core/notices.h"
#include "core/clock.h"
#include "core/hash.h"
#include "peds/peds.h"
#include "peds/wearlook_wayback.h"
#include "places/teleport.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "core/process.h"
#include "services/settingspages.h"
#include "spawner/sandbox_state.h"
#include "spawner/spawnbyhash.h"
#include "spawner/spooner.h"
#include "tests/menu_driver/driver_hid.h"
#include "services/hotkeyrows.h"
#include "services/keybinds.h"
#include "services/favorites.h"
#include "services/search.h"
#include "core/world.h"
#include "player/aimassist.h"
#include "player/freecam.h"
#include "player/noclip.h"
#include "player/player.h"
#include "player/training.h"
#include "player/world.h"
#include "player/world_natives.h"
#include "services/remember.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/pads.h"
#include "ui/textentry.h"
#include "ui/tick.h"
#include "ui/theme.h"
#include "peds/models.h"
#include "peds/unlisted.h"
#include "testgame/handlers_manifest.h"
#include "vehicles/modshop.h"
#include "vehicles/options.h"
#include "vehicles/savedveh.h"
#include "vehicles/spawner_pages.h"
#include "vehicles/vehicles.h"

namespace driver {

namespace {

struct Event {
  int vk;
  bool down;
};
using Frame = std::vector<Event>;

std::vector<std::string> g_lines;
size_t g_next = 0;     // index of the next line to start
int g_current = -1;    // index of the running action, -1 none
std::string g_action;  // its text
std::deque<Frame> g_frames;
bool g_started = false, g_finished = false;
bool g_waitIdle = false;
std::vector<std::string> g_go;  // labels still to reach
size_t g_goIndex = 0;
bool g_goFromMain = false;
bool g_reloading = false;  // a reload was asked for: this copy does nothing more
bool g_waitEntry = false;
HWND g_slowWindow = nullptr;
int g_slowWait = 0;  // frames left to see the stand-in inside the marked message
int g_guardWait = 0;  // frames left to see the text guard on the game window
// wait-rows / wait-value: frames left to see the shown page with that many
// rows, or with a row showing that value.
int g_rowsWait = 0, g_rowsWanted = -1;
std::string g_valueWanted;
// wait-log: frames left to see a line holding the text in Torvalen.log, read
// on from g_logAt; g_logTail is a line not yet ended.
int g_logWait = 0;
std::string g_logWanted, g_logTail;
int g_logNeeded = 1, g_logSeen = 0;  // lines holding the text wanted, and seen so far
std::wstring g_logPath;
long long g_logAt = 0;
// wait-faded / wait-gun: frames left to see the menu's fade over, or aim
// assist seeing a gun in the player's hands.
int g_fadedWait = 0, g_gunWait = 0;
// wait-notice: frames left to see a notice holding the text; wait-written /
// wait-kept: frames left to see the file's text written (none queued) or kept
// (queued, the writer idle).
int g_noticeWait = 0, g_fileWait = 0;
std::string g_noticeWanted;
std::wstring g_fileWanted;
bool g_fileKept = false;
// hold-file: the data folder's file opened with read sharing only (a move
// onto it is refused, reads work), in the process's environment so that the
// copy after a reload lets it go.
const wchar_t kHeldVariable[] = L"LUMICADE_DRIVER_HELD_FILE";

// The text guard's forwarder on the window in front has a handler.
bool guardActive() {
  HWND w = GetForegroundWindow();
  auto* f = w ? static_cast<void* const*>(GetPropW(w, L"Lumicade.TextGuard.WndProcForwarder.1")) : nullptr;
  return f && __atomic_load_n(f, __ATOMIC_SEQ_CST) != nullptr;
}
// The stand-in's marked message (testgame/keymessages.h).
constexpr UINT kSlowMessage = WM_APP + 0x2A1;

bool standInBusy() {
  const std::wstring name = L"Local\\TorvalenSlowMessage-" + std::to_wstring(GetCurrentProcessId());
  HANDLE e = OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
  if (!e) return false;
  const bool set = WaitForSingleObject(e, 0) == WAIT_OBJECT_0;
  CloseHandle(e);
  return set;
}

void send(const Event& e) {
  if (e.down)
    ui::keyboardHandler((uint32_t)e.vk, 1, 0, 0, 0, 0, 0);
  else
    ui::keyboardHandler((uint32_t)e.vk, 1, 0, 0, 0, 1, 1);
}

void tap(int vk, int times = 1) {
  for (int i = 0; i < times; ++i) {
    g_frames.push_back(Frame{{vk, true}});
    g_frames.push_back(Frame{{vk, false}});
  }
}

void hold(int vk, int frames) {
  g_frames.push_back(Frame{{vk, true}});
  for (int i = 1; i < frames; ++i) g_frames.push_back(Frame{{vk, true}});  // the key's auto-repeat
  g_frames.push_back(Frame{{vk, false}});
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

void stop(const std::string& why) {
  util::log("driver: stopped at line %d: %s", g_current + 1, why.c_str());
  g_finished = true;
}

std::string rowKeyNow() {
  const int32_t p = ui::currentPage(), r = ui::selectedRow();
  return p >= 0 && r >= 0 ? ui::page(p).rows[(size_t)r].key : std::string();
}

void logDone() {
  util::log("driver: %s: page %s, row %d %s", g_action.c_str(), ui::pageKey(ui::currentPage()).c_str(),
            ui::selectedRow(), rowKeyNow().c_str());
}

// The shown page's rows, each with what it shows on its right.
void logRows() {
  const int32_t p = ui::currentPage();
  if (p < 0) {
    util::log("driver: rows: no page shown");
    return;
  }
  const std::vector<ui::Row>& rows = ui::page(p).rows;
  util::log("driver: rows of %s: %u", ui::pageKey(p).c_str(), (unsigned)rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string value = ui::Row::valueText(rows[i]);
    // A switch without a value text shows its state.
    if (value.empty() && rows[i].type == ui::RowType::Toggle && rows[i].boolTarget)
      value = *rows[i].boolTarget ? "on" : "off";
    util::log("driver: row %u %s = %s", (unsigned)i + 1, rows[i].label.c_str(), value.c_str());
  }
}

// The shown page matches what wait-rows or wait-value asked for.
bool rowsAsWanted() {
  const int32_t p = ui::currentPage();
  if (p < 0) return false;
  const std::vector<ui::Row>& rows = ui::page(p).rows;
  if (g_rowsWanted >= 0) return (int)rows.size() == g_rowsWanted;
  for (const ui::Row& r : rows)
    if (ui::Row::valueText(r) == g_valueWanted) return true;
  return false;
}

// Torvalen.log's lines since the last look; true when one holds the wanted
// text. The driver's own lines about wait-log never count.
bool logHasWanted() {
  HANDLE h = CreateFileW(g_logPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at;
  at.QuadPart = g_logAt;
  std::string text;
  if (SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) {
    char buf[8192];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) text.append(buf, n);
  }
  CloseHandle(h);
  g_logAt += (long long)text.size();
  text = g_logTail + text;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line.find(g_logWanted) != std::string::npos && line.find("wait-log") == std::string::npos &&
        ++g_logSeen >= g_logNeeded)
      return true;
  }
  g_logTail = text.substr(start);
  return false;
}

int navKey(const std::string& w) {
  if (w == "up") return VK_UP;
  if (w == "down") return VK_DOWN;
  if (w == "left") return VK_LEFT;
  if (w == "right") return VK_RIGHT;
  return 0;
}

int padKey(const std::string& w) {
  static const char* const names[] = {"A",  "B",    "X",     "Y",    "RB",   "LB", "LT", "RT",
                                      "Up", "Down", "Left",  "Right", "Menu", "View", "LS", "RS"};
  for (int i = 0; i < 16; ++i)
    if (_stricmp(w.c_str(), names[i]) == 0) return 195 + i;
  return 0;
}

// One step of a go: back to the main page first, then each label found on
// the shown page by its English key, reached with Down or Up, entered with
// Enter. False when the go is over.
bool goStep() {
  if (!ui::isOpen()) {
    tap(ui::hotkeyKey(0));
    return true;
  }
  if (g_goFromMain && ui::navStack().size() > 1) {
    tap(VK_BACK);
    return true;
  }
  g_goFromMain = false;
  if (g_goIndex >= g_go.size()) return false;
  const int32_t p = ui::currentPage();
  const int32_t target = ui::findRow(p, g_go[g_goIndex]);
  if (target < 0) {
    stop("no row \"" + g_go[g_goIndex] + "\" on page " + ui::pageKey(p));
    return false;
  }
  const int32_t sel = ui::selectedRow();
  if (sel == target) {
    tap(VK_RETURN);
    ++g_goIndex;
  } else if (sel < target) {
    tap(VK_DOWN, target - sel);
  } else {
    tap(VK_UP, sel - target);
  }
  return true;
}

int g_runningWait = 0, g_sandboxWait = 0, g_hiddenWait = 0, g_spoonerWait = 0;
int g_blipsWait = 0, g_blipsWanted = 0, g_blipCheckWait = 0;

bool sandboxHolding() {
  return (!sandbox::inverter.on || !sandbox::inverter.floating.empty()) &&
         (!sandbox::lowgrav.on || !sandbox::lowgrav.vehicles.empty()) &&
         (!sandbox::hole.on || !sandbox::hole.caught.empty());
}
bool hiddenPedAround() {
  const game::Entity me = game::playerPed();
  for (const game::Entity& e : game::nearbyPeds(80.0f, 64))
    if (e != me && !(game::invokeNative(0x805BFB3500369134ull, e) & 1)) return true;  // IS_ENTITY_VISIBLE
  return false;
}

HMODULE g_module = nullptr;

// The late creates of the reload table: a ped, then 6 s later a vehicle and
// an object, asked for 20 m from the player, each in a script of its own so
// that they are given up on (and land) close together.
void lateCreate(int kind) {
  if (kind > 0) hookapi::scriptWait(6000);
  const game::Vector3 p = game::entityCoords(game::playerPed());
  game::Entity e;
  if (kind == 0)
    game::createPed(0x1111, game::makeVector3(p.x, p.y + 20.0f, p.z), 0, &e);
  else if (kind == 1)
    game::createVehicle(0x2222, game::makeVector3(p.x + 20.0f, p.y, p.z), 0, &e);
  else
    game::createObject(util::nameHash("tg_prop_crate_a"), game::makeVector3(p.x - 20.0f, p.y, p.z), &e);
  for (;;) hookapi::scriptWait(0);
}
void latePedScript() { lateCreate(0); }
void lateVehicleScript() { lateCreate(1); }
void lateObjectScript() { lateCreate(2); }

// After Unload the frame does no work (this driver's neither): what the
// hook's reload key does, a plugin reload, asked a few frames later by a
// script of this copy.
void reloadKeyScript() {
  for (int i = 0; i < 30; ++i) hookapi::scriptWait(0);
  util::log("driver: the reload key after Unload");
  ui::requestPluginReload();
  for (;;) hookapi::scriptWait(0);
}

// The reload table's things: each as the feature itself starts it, or (for
// the guns, whose shots need aiming) as its shot leaves the target.
bool beginThing(const std::string& what, std::string& why) {
  const game::Entity me = game::playerPed();
  std::vector<game::Entity> around = game::nearbyPeds(60.0f, 8);
  std::erase_if(around, [&](const game::Entity& e) { return e == me; });
  const auto log = [&](const char* row, const game::Entity& e) {
    util::log("driver: began %s on %s", row, game::entityLogText(e).c_str());
  };
  if (what == "inverter") {
    sandbox::inverter.on = true;
  } else if (what == "freeze-gun" || what == "gravity-gun" || what == "shield" || what == "spooner-take") {
    const size_t i = what == "freeze-gun" ? 0 : what == "gravity-gun" ? 1 : what == "shield" ? 2 : 3;
    if (around.size() <= i) return why = "begin " + what + ": too few peds around", false;
    const game::Entity e = around[i];
    if (i == 0) {
      game::invokeNative(0x294E68AB82610485ull, e, true);  // FREEZE_ENTITY_POSITION
      sandbox::guns.frozen.push_back(e);
    } else if (i == 1) {
      sandbox::setGravity(e, false);
      sandbox::guns.floating.push_back({{e, true, 0}, util::now() + 600});
    } else if (i == 2) {
      sandbox::shieldFor(e, util::now() + 600);
    } else {
      spooner::track(e, false, false);
    }
    log(what.c_str(), e);
  } else if (what == "black-hole") {
    if (around.size() <= 4) return why = "begin black-hole: too few peds around", false;
    sandbox::hole.swallow = false;
    sandbox::hole.centre = game::entityCoords(around[4]);
    sandbox::hole.placed = sandbox::hole.on = true;
    log("black-hole", around[4]);
  } else if (what == "telekinesis") {
    // As a grab leaves the ped it holds.
    if (around.size() <= 5) return why = "begin telekinesis: too few peds around", false;
    sandbox::tk.held = around[5];
    sandbox::tk.isPed = true;
    sandbox::setGravity(around[5], false);
    log("telekinesis", around[5]);
  } else if (what == "low-gravity") {
    sandbox::lowgrav.on = true;
    log("low-gravity", game::playerVehicle());
  } else if (what == "car") {
    vehicles::queueSpawnWith(util::nameHash("buffalo"), "Car", "", nullptr);
  } else if (what == "blips") {
    visuals::settings().mm = true;
  } else if (what == "spooner-fixed" || what == "spooner-solid") {
    // A prop the Spooner spawned, attached solid in the Fixed style to the car
    // (spooner-solid: placed frozen, Collision While Attached off).
    const bool solid = what == "spooner-solid";
    spooner::settings().attachSolid = true;
    spooner::settings().solidStyle = 0;
    jobs::enqueue("Driver prop", [solid] {
      const game::Entity car = game::playerVehicle();
      game::Entity prop;
      const uint64_t crate = util::nameHash("tg_prop_crate_a");
      game::loadModel(crate, 3000);
      if (car.zero() || !game::createObject(crate, game::offsetFromEntity(car, 0, 0, 2.5f), &prop)) {
        util::log("driver: no prop for the car");
        return;
      }
      spooner::Tracked& record = spooner::track(prop, true, solid);
      if (solid) record.collisionWhileAttached = false;
      spooner::attach(record, car);
      util::log("driver: %s prop %s on the car", solid ? "solid" : "fixed", game::entityLogText(prop).c_str());
    });
  } else if (what == "indestructible") {
    // Held on the car the player sits in at the vehicles' next half second.
    vehicles::options().indestructible = true;
    log("indestructible", game::playerVehicle());
  } else if (what == "hidden-ped") {
    jobs::enqueue("Driver look", [] {
      std::vector<metaped::Worn> out;
      wearlook::readOnHiddenPed(util::nameHash("g_m_m_guardia_00"), -1, &out);
    });
  } else if (what == "rain") {
    // Muscle cars: the stand-in's buffalo.
    sandbox::carRain.kind = 4;
    sandbox::carRain.on = true;
  } else if (what == "ejector") {
    // Ejected and still falling: the safe landing holds for a while.
    sandbox::ejector.landing = true;
    sandbox::ejector.landingStart = util::now() + 600;
    sandbox::setInvincible(me, true);
  } else if (what == "slam") {
    // A ground slam that just landed: invincible for a moment.
    sandbox::slam.invincible = true;
    sandbox::slam.invincibleEnd = util::now() + 600;
    sandbox::setInvincible(me, true);
  } else if (what == "spooner") {
    // As its toggle asks: the mode's step enters on the next frame.
    spooner::mode().requested = true;
  } else if (what == "object") {
    spawnByHash::spawnObject(util::nameHash("tg_prop_crate_a"), "crate");
  } else if (what == "ped") {
    peds::queueSpawn(util::nameHash("g_m_m_guardia_00"), "Guard");
  } else if (what == "unremembered") {
    // Options on that the next copy will not restore: Remember Options off.
    remember::setEnabled(false);
    player::options().godMode = player::options().invisible = true;
    vehicles::options().indestructible = true;
  } else if (what == "ghost") {
    ui::experimentalOptions = true;  // the script camera, not the no-clip mode
    freecam::setGhostObserver(true);
  } else if (what == "noclip") {
    noclip::request() = true;
  } else if (what == "late-creates") {
    hookapi::scriptRegister(g_module, latePedScript);
    hookapi::scriptRegister(g_module, lateVehicleScript);
    hookapi::scriptRegister(g_module, lateObjectScript);
  } else if (what == "sit" || what == "get-out") {
    // Into a car of the game's standing by (of the late vehicle's model), or out.
    game::Entity car;
    for (const game::Entity& v : game::nearbyVehicles(30.0f, 16))
      if (car.zero() && !game::isMenuSpawned(v) && game::entityModel(v) == 0x2222) car = v;
    if (what == "get-out") {
      game::invokeNative(0xC090DDB8AFB2AB20ull, me, int32_t(0), int32_t(0));  // TASK_LEAVE_ANY_VEHICLE
    } else {
      if (car.zero()) return why = "begin sit: no car around", false;
      game::invokeNative(0x61E3F9C208A4F29Dull, me, car, int32_t(-1));  // SET_PED_INTO_VEHICLE
      log("sit", car);
    }
    // ---- Remember Options and the player's own files ----
  } else if (what == "player-files") {
    // Saved as their rows save them: ESP on peds, and a training lock.
    visuals::settings().ped = true;
    visuals::saveSettings();
    trainingMenu::Lock& l = trainingMenu::lock(0, 1);
    l.locked = true;
    l.level = 3;
    l.points = 40;
    if (!trainingMenu::save()) return why = "begin player-files: training.ini not written", false;
  } else if (what == "unload-reload") {
    settings::unload();
    hookapi::scriptRegister(g_module, reloadKeyScript);
    // World options and the flight, put down by the chain.
  } else if (what == "world-held") {
    // Freeze Traffic & Peds, Riot Mode and Freeze Clock, as their rows set them.
    world::options().freeze = world::options().riot = true;
    world::options().freezeClock = true;
    game::invokeNative(world::natives::kPauseClock, true, false);
  } else if (what == "noclip-up") {
    // The flight 50 m straight up (noclip follows a move of its target).
    const game::Entity flown = game::playerVehicleOrPed();
    const game::Vector3 at = game::entityCoords(flown);
    game::setEntityCoords(flown, game::makeVector3(at.x, at.y, at.z + 50.0f));
    log("noclip-up", flown);
  } else if (what == "teleport-void") {
    const game::Entity moved = game::playerVehicleOrPed();
    const game::Vector3 at = game::entityCoords(moved);
    util::log("driver: teleport from %.2f %.2f %.2f heading %.2f", at.x, at.y, at.z, game::entityHeading(moved));
    teleport::Request r;
    r.position = game::makeVector3(7000.0f, 0.0f, 0.0f);  // the open sea: no ground under it
    r.label = "the open sea";
    if (!teleport::start(r)) return why = "begin teleport-void: refused", false;
  } else {
    return why = "begin: no thing " + what, false;
  }
  util::log("driver: began %s", what.c_str());
  return true;
}

// Parses a line into frames; false with the reason when it is not an action.
bool start(const std::string& line, std::string& why) {
  const size_t sp = line.find(' ');
  const std::string verb = line.substr(0, sp);
  const std::string rest = sp == std::string::npos ? std::string() : trim(line.substr(sp + 1));
  const int count = rest.empty() ? 1 : atoi(rest.c_str());
  if (verb == "open") {
    if (!ui::isOpen()) tap(ui::hotkeyKey(0));
  } else if (verb == "close") {
    if (ui::isOpen()) tap(ui::hotkeyKey(0));
  } else if (verb == "go") {
    g_go.clear();
    g_goIndex = 0;
    g_goFromMain = true;
    size_t at = 0;
    while (at <= rest.size()) {
      size_t gt = rest.find('>', at);
      if (gt == std::string::npos) gt = rest.size();
      const std::string label = trim(rest.substr(at, gt - at));
      if (label.empty()) return why = "an empty label", false;
      g_go.push_back(label);
      at = gt + 1;
    }
    goStep();
  } else if (int vk = navKey(verb)) {
    if (count < 1) return why = "a count of 1 or more", false;
    tap(vk, count);
  } else if (verb == "hold") {
    // hold <up|down|left|right> <frames>: one press held that long
    const size_t sp2 = rest.find(' ');
    const int vk2 = navKey(rest.substr(0, sp2));
    const int frames = sp2 == std::string::npos ? 0 : atoi(rest.c_str() + sp2 + 1);
    if (!vk2 || frames < 1) return why = "hold: a direction and a frame count", false;
    hold(vk2, frames);
  } else if (verb == "select") {
    tap(VK_RETURN);
  } else if (verb == "back") {
    tap(VK_BACK);
  } else if (verb == "type") {
    for (char c : rest) {
      const SHORT scan = VkKeyScanA(c);
      if (scan == -1) return why = std::string("no key types '") + c + "'", false;
      const bool shift = (scan >> 8) & 1;
      if (shift) g_frames.push_back(Frame{{VK_SHIFT, true}});
      tap(scan & 0xFF);
      if (shift) g_frames.push_back(Frame{{VK_SHIFT, false}});
    }
  } else if (verb == "chord") {
    // chord <held vk> <vk>: one key pressed while another is held
    char* end = nullptr;
    const int held = (int)strtol(rest.c_str(), &end, 0);
    const int vk = (int)strtol(end, nullptr, 0);
    if (held < 1 || held > 254 || vk < 1 || vk > 254) return why = "chord: two virtual keys 1 to 254", false;
    g_frames.push_back(Frame{{held, true}});
    tap(vk);
    g_frames.push_back(Frame{{held, false}});
  } else if (verb == "hold-key") {
    // hold-key <vk> <frames>: one key held that long
    char* end = nullptr;
    const int vk = (int)strtol(rest.c_str(), &end, 0);
    const int frames = (int)strtol(end, nullptr, 0);
    if (vk < 1 || vk > 254 || frames < 1) return why = "hold-key: a virtual key 1 to 254 and a frame count", false;
    hold(vk, frames);
  } else if (verb == "key") {
    const int vk = (int)strtol(rest.c_str(), nullptr, 0);
    if (vk < 1 || vk > 254) return why = "key: a virtual key 1 to 254", false;
    tap(vk);
  } else if (verb == "pad") {
    const int vk = padKey(rest);
    if (!vk) return why = "pad: a button name", false;
    tap(vk);
  } else if (verb == "wait") {
    if (count < 1) return why = "wait: a frame count of 1 or more", false;
    for (int i = 0; i < count; ++i) g_frames.push_back(Frame{});
  } else if (verb == "wait-idle") {
    g_waitIdle = true;
  } else if (verb == "theme") {
    // theme <file id>: chooses a theme file, as the settings page does
    ui::scanThemes();
    ui::chosenTheme = ui::findThemeFile(rest);
    if (ui::chosenTheme < 0) return ui::chosenTheme = 0, why = "theme: no theme file " + rest, false;
  } else if (verb == "reload") {
    // The next copy goes on after this line.
    util::writeFileNow(util::dataFolder() + L"driver_resume.txt", std::to_string(g_next) + "\n");
    using Reload = int (*)();
    HMODULE hook = GetModuleHandleW(L"Torvalen.dll");
    Reload reload = hook ? (Reload)(void*)GetProcAddress(hook, "requestPluginReload") : nullptr;
    if (!reload) return why = "reload: no requestPluginReload in Torvalen", false;
    g_reloading = true;
    reload();
  } else if (verb == "entry") {
    // entry: a one-shot text entry; its text is logged on Enter
    ui::beginTextEntry("Driver Entry", "", [](const std::string& t) { util::log("driver: entered \"%s\"", t.c_str()); });
  } else if (verb == "wait-entry") {
    g_waitEntry = true;
  } else if (verb == "start-input") {
    // start-input <name>: the stand-in's input start event
    const std::wstring name = L"Local\\" + std::wstring(rest.begin(), rest.end()) + L"-" + std::to_wstring(GetCurrentProcessId());
    HANDLE e = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
    if (!e) return why = "start-input: no event " + rest, false;
    SetEvent(e);
    CloseHandle(e);
  } else if (verb == "slow-reload") {
    // slow-reload: the stand-in's marked message to the game window, and a
    // plugin reload while the window is still inside it
    g_slowWindow = GetForegroundWindow();
    if (!g_slowWindow || !PostMessageW(g_slowWindow, kSlowMessage, 0, 0)) return why = "slow-reload: no window", false;
    g_slowWait = 600;
  } else if (verb == "wait-guard") {
    g_guardWait = 600;
  } else if (verb == "close-game") {
    HWND w = GetForegroundWindow();
    if (!w || !PostMessageW(w, WM_CLOSE, 0, 0)) return why = "close-game: no window", false;
  } else if (verb == "rows") {
    logRows();
  } else if (verb == "wait-rows" || verb == "wait-value") {
    // wait-rows N / wait-value TEXT: until the shown page has N rows, or a
    // row showing TEXT (at most 3000 frames)
    if (verb == "wait-rows" && (rest.empty() || count < 0)) return why = "wait-rows: a row count", false;
    if (verb == "wait-value" && rest.empty()) return why = "wait-value: a value text", false;
    g_rowsWanted = verb == "wait-rows" ? count : -1;
    g_valueWanted = rest;
    g_rowsWait = 3000;
  } else if (verb == "wait-log" || verb == "wait-log-count") {
    // wait-log TEXT: until Torvalen.log has a line holding TEXT, written
    // before or after this line (at most 3600 frames); wait-log-count N TEXT:
    // until it has N such lines
    std::string text = rest;
    g_logNeeded = 1;
    if (verb == "wait-log-count") {
      const size_t sp2 = rest.find(' ');
      g_logNeeded = atoi(rest.c_str());
      text = sp2 == std::string::npos ? std::string() : trim(rest.substr(sp2 + 1));
      if (g_logNeeded < 1) return why = "wait-log-count: a count of 1 or more and a text", false;
    }
    if (text.empty()) return why = "wait-log: a text", false;
    using LogPath = int (*)(char*, int);
    HMODULE hook = GetModuleHandleW(L"Torvalen.dll");
    LogPath logPath = hook ? (LogPath)(void*)GetProcAddress(hook, "getLogPath") : nullptr;
    char path[MAX_PATH * 3];
    if (!logPath || logPath(path, (int)sizeof path) <= 0) return why = "wait-log: no getLogPath in Torvalen", false;
    wchar_t wide[MAX_PATH * 2];
    if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, MAX_PATH * 2) <= 0)
      return why = "wait-log: a bad log path", false;
    g_logPath = wide;
    g_logWanted = text;
    g_logSeen = 0;
    g_logTail.clear();
    g_logAt = 0;
    g_logWait = 3600;
  } else if (verb == "begin") {
    // begin <thing>: one row of the reload table started through the feature
    if (!beginThing(rest, why)) return false;
  } else if (verb == "check-spooner") {
    // check-spooner: each crate the Spooner lists as its spawn is frozen in
    // its record and has its collision (as the copy before left it)
    int props = 0;
    for (const spooner::Tracked& t : spooner::tracked()) {
      if (!t.spawned || t.modelKey != util::nameHash("tg_prop_crate_a")) continue;
      ++props;
      if (!t.frozen || !t.collision)
        return why = util::format("check-spooner: %s frozen %d collision %d", game::entityLogText(t.entity).c_str(),
                                  t.frozen ? 1 : 0, t.collision ? 1 : 0),
               false;
    }
    if (!props) return why = "check-spooner: no crate listed", false;
    util::log("driver: %d spooner crate%s frozen with collision", props, props == 1 ? "" : "s");
  } else if (verb == "drop-asi") {
    // drop-asi: this copy's file moved aside, so that a reload finds none
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(static_cast<HMODULE>(app::module()), own, MAX_PATH);
    if (!MoveFileW(own, (std::wstring(own) + L".off").c_str())) return why = "drop-asi: couldn't move the file", false;
  } else if (verb == "hold-file") {
    // hold-file NAME: the disk refuses writes of the data folder's file NAME
    // from now on, in this copy and the next, until let-go-file
    if (rest.empty() || GetEnvironmentVariableW(kHeldVariable, nullptr, 0)) return why = "hold-file: one file", false;
    HANDLE h = CreateFileW((util::dataFolder() + util::toWide(rest)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return why = "hold-file: couldn't open " + rest, false;
    SetEnvironmentVariableW(kHeldVariable, std::to_wstring((unsigned long long)(uintptr_t)h).c_str());
    util::log("driver: holding %s", rest.c_str());
  } else if (verb == "let-go-file") {
    wchar_t value[32] = {};
    if (!GetEnvironmentVariableW(kHeldVariable, value, 32)) return why = "let-go-file: no file held", false;
    CloseHandle((HANDLE)(uintptr_t)wcstoull(value, nullptr, 10));
    SetEnvironmentVariableW(kHeldVariable, nullptr);
    util::log("driver: let go of the held file");
  } else if (verb == "wait-notice") {
    // wait-notice TEXT: until a notice holding TEXT is in the list (at most 600 frames)
    if (rest.empty()) return why = "wait-notice: a text", false;
    g_noticeWanted = rest;
    g_noticeWait = 600;
  } else if (verb == "wait-written" || verb == "wait-kept") {
    // wait-written NAME / wait-kept NAME: until the data folder's file NAME
    // has no text queued, or has one kept with the writer idle (at most 600 frames)
    if (rest.empty()) return why = verb + ": a file", false;
    g_fileWanted = util::dataFolder() + util::toWide(rest);
    g_fileKept = verb == "wait-kept";
    g_fileWait = 600;
  } else if (verb == "wait-sandbox") {
    // wait-sandbox: until each gravity toy that is on holds something (at most 600 frames)
    g_sandboxWait = 600;
  } else if (verb == "wait-spooner") {
    // wait-spooner: until Spooner Mode's step has seen its camera render (at most 600 frames)
    g_spoonerWait = 600;
  } else if (verb == "wait-blips") {
    // wait-blips N: until the minimap shows N of the menu's blips (at most 3600 frames)
    g_blipsWanted = count;
    g_blipsWait = 3600;
  } else if (verb == "wait-blip-check") {
    // wait-blip-check: until this copy has looked for blips an earlier copy left (at most 3600 frames)
    g_blipCheckWait = 3600;
  } else if (verb == "wait-hidden-ped") {
    // wait-hidden-ped: until an invisible ped is around (at most 600 frames)
    g_hiddenWait = 600;
  } else if (verb == "wait-running") {
    // wait-running: until a worker job runs with none waiting (at most 600 frames)
    g_runningWait = 600;
  } else if (verb == "unload") {
    settings::unload();
  } else if (verb == "delete-all") {
    // delete-all: every spawner's Delete All (Spawn by Hash's runs as a job)
    spooner::deleteAllSpawned();
    peds::deleteAllSpawned();
    vehicles::deleteAllSpawned();
    jobs::enqueue("Deleting objects", [] {
      spawnByHash::deleteObjects(true);
      util::log("driver: deleted all");
    });
  } else if (verb == "wait-faded") {
    // wait-faded: until the menu's fade is over: drawn in full while open, not
    // at all once closed (at most 600 frames)
    g_fadedWait = 600;
  } else if (verb == "wait-gun") {
    // wait-gun: until aim assist has seen a gun in the player's hands (at most 600 frames)
    g_gunWait = 600;
  } else {
    return why = "unknown action \"" + verb + "\"", false;
  }
  return true;
}

// The test section: every row kind, an experimental and a not-in-this-build
// row, links two deep.
bool g_toggle = false;
int32_t g_int = 5, g_list = 0;
float g_float = 0.5f;

int32_t addTestSection() {
  const int32_t deep = ui::addPage("Driver Deep", "driver_deep");
  ui::page(deep).addAction("Deep Action", "", [] { util::log("driver: deep action ran"); });
  const int32_t second = ui::addPage("Driver Second", "driver_second");
  ui::page(second).addLink("Driver Deep", deep, "", nullptr).addAction("Second Action", "", nullptr);
  const int32_t test = ui::addPage("Driver Test", "driver_test");
  ui::page(test).builder = [second](ui::Menu& m) {
    m.addAction("Test Action", "", [] { util::log("driver: test action ran"); })
        .addToggle("Test Toggle", &g_toggle, "", [] { util::log("driver: toggle %s", g_toggle ? "on" : "off"); })
        .addInt("Test Int", &g_int, 0, 10, 1, nullptr, "", nullptr)
        .addFloat("Test Float", &g_float, 0, 1, 0.1f, nullptr, "", nullptr)
        .addList("Test List", &g_list, {"One", "Two", "Three"}, "", nullptr)
        .addLink("Driver Second", second, "", nullptr)
        .addInfo("Test Info", "", [] { return std::string("info"); })
        .addToggle("Test Experimental", &g_toggle, "", nullptr)
        .experimental()
        .addAction("Test Not In Build", "", nullptr)
        .notInThisBuild();
  };
  return test;
}

// Forty rows of every kind, with help texts (the drawing's shots).
int32_t addFortySection() {
  const int32_t forty = ui::addPage("Driver Forty", "driver_forty");
  ui::page(forty).builder = [](ui::Menu& m) {
    for (int i = 0; i < 8; ++i) {
      const std::string n = std::to_string(i);
      m.addAction("Forty Action " + n, "An action row of the forty-row page, number " + n + ".", nullptr)
          .addToggle("Forty Toggle " + n, &g_toggle, "A toggle.", nullptr)
          .addInt("Forty Int " + n, &g_int, 0, 10, 1, nullptr, "A slider.", nullptr)
          .addList("Forty List " + n, &g_list, {"One", "Two", "Three"}, "A list.", nullptr)
          .addInfo("Forty Info " + n, "An info row.", [] { return std::string("info"); });
    }
  };
  return forty;
}

// One row of each kind, each calling TEST_ECHO with its row number, so the
// dump tells which row a key binding or a restore ran and how often.
bool g_echoToggle = false;
int32_t g_echoInt = 0, g_echoList = 0;
float g_echoFloat = 0.0f;

void echo(uint64_t row) {
  hookapi::nativeInit(0x7E57EC4000000001ull);  // TEST_ECHO
  hookapi::nativePush64(row);
  hookapi::nativeCall();
  util::log("driver: echo row %llu", (unsigned long long)row);
}

int32_t addEchoSection(int32_t back) {
  const int32_t p = ui::addPage("Driver Echo", "driver_echo");
  ui::page(p)
      .addAction("Echo Action", "", [] { echo(0); })
      .addToggle("Echo Toggle", &g_echoToggle, "", [] { echo(1); })
      .addInt("Echo Int", &g_echoInt, 0, 100, 1, nullptr, "", [] { echo(2); })
      .addFloat("Echo Float", &g_echoFloat, 0, 1, 0.1f, nullptr, "", [] { echo(3); })
      .addList("Echo List", &g_echoList, {"Sunny", "Clouds", "Rain"}, "", [] { echo(4); })
      .addLink("Echo Link", back, "", [] { echo(5); })
      .addInfo("Echo Info", "", [] { return std::string("info"); })
      .addAction("Echo Not In Build", "", [] { echo(7); })
      .notInThisBuild();
  ui::page(p).rows[4].rawOptions = true;
  return p;
}

// Hotkey rows of the menu, of Ghost Observer, Noclip and Reload Plugins, and
// the key binding pages.
int32_t addHotkeySection() {
  const int32_t p = ui::addPage("Driver Hotkeys", "driver_hotkeys");
  settings::addHotkeyRow(p, 0, "Open / Close Menu");
  settings::addHotkeyRow(p, 2, "Ghost Observer");
  settings::addHotkeyRow(p, 3, "Noclip");
  settings::addHotkeyRow(p, 11, "Reload Plugins");
  ui::page(p).addLink("Key Bindings", keybinds::registerPages(), "", nullptr);
  return p;
}

// The body and creation rows: each queues its job and logs what came of it.
int32_t addCustodySection() {
  const int32_t page = ui::addPage("Driver Custody", "driver_custody");
  ui::page(page).addAction("Create Ped Ahead", "", [] {
    jobs::enqueue("Create ped ahead", [] {
      const game::Entity player = game::playerPed();
      const game::Vector3 at = game::offsetFromEntity(player, 0, 5, 0);
      game::Entity made;
      if (game::createPed(0x1111, at, game::entityHeading(player), &made))
        util::log("driver: made ped %s", game::entityLogText(made).c_str());
      else
        util::log("driver: the ped wasn't made");
    });
  });
  ui::page(page).addAction("Become Model", "", [] {
    jobs::enqueue("Become model", [] {
      const bool ok = game::changeModel(0x1111);
      util::log("driver: become model %s, player %s", ok ? "ok" : "failed",
                game::entityLogText(game::playerPed()).c_str());
    });
  });
  ui::page(page).addAction("Play As Nearest NPC", "", [] {
    jobs::enqueue("Play as nearest NPC", [] {
      const game::Entity player = game::playerPed();
      game::Entity best;
      float bestD = 1e9f;
      for (const game::Entity& p : game::nearbyPeds(50, 32)) {
        const float d = game::distance(game::entityCoords(p), game::entityCoords(player));
        if (!game::takeoverRefusal(p) && d < bestD) best = p, bestD = d;
      }
      const bool ok = !best.zero() && game::playAsNearestNpc(best);
      util::log("driver: play as npc %s, player %s", ok ? "ok" : "failed",
                game::entityLogText(game::playerPed()).c_str());
    });
  });
  ui::page(page).addAction("Rebuild Jason", "", [] {
    jobs::enqueue("Rebuild Jason", [] {
      const bool ok = game::rebuildStoryCharacter(game::kJasonId);
      util::log("driver: rebuild %s, player %s", ok ? "ok" : "failed", game::entityLogText(game::playerPed()).c_str());
    });
  });
  ui::page(page).addAction("Restore", "", [] {
    jobs::enqueue("Restore", [] {
      std::string error;
      const bool ok = game::restoreOriginalCharacter(&error);
      util::log("driver: restore %s%s, player %s", ok ? "ok" : "failed: ", error.c_str(),
                game::entityLogText(game::playerPed()).c_str());
    });
  });
  return page;
}

// Until the vehicle spawner's page lands: a row per catalogue vehicle (its
// thing is the vehicle: the picture card; Enter queues the spawn) and the
// spawner's switches. Until the Vehicle page lands: the Mod Shop and Saved
// Vehicles.
int32_t addVehicleSection() {
  const int32_t page = ui::addPage("Driver Vehicles", "driver_vehicles");
  const int32_t shop = modshop::registerPages(), saved = savedveh::registerPages();
  ui::page(page).builder = [shop, saved](ui::Menu& m) {
    vehicles::SpawnerSettings& s = vehicles::spawner();
    m.addToggle("Spawn Inside", &s.spawnInside, "", nullptr);
    m.addToggle("Despawn Previous", &s.despawnPrevious, "", nullptr);
    for (const models::Model& v : models::list(models::kVehicles)) {
      char key[20];
      snprintf(key, sizeof key, "%llX", (unsigned long long)v.key);
      const uint64_t model = v.key;
      const std::string name = v.name;
      m.addAction(v.name, "", [model, name] { vehicles::queueSpawn(model, name, "", nullptr); }).thing("vehicle", key);
    }
    m.addLink("Mod Shop", shop, "", nullptr);
    m.addLink("Saved Vehicles", saved, "", nullptr).value(savedveh::usedText);
  };
  return page;
}

// Twenty synthetic things numbered 101 to 120: a favorites kind and a search
// source (with its own search page) whose rows carry the thing and call
// TEST_ECHO with its number.
bool addThingRow(ui::Menu& m, int n) {
  if (n < 101 || n > 120) return false;
  m.addAction("Zork Thing " + std::to_string(n), "A driver thing.", [n] { echo((uint64_t)n); })
      .thing("driver_thing", std::to_string(n));
  return true;
}

std::string g_thingQuery;

void addThings() {
  const int32_t own = ui::addPage("Driver Things", "driver_things");
  ui::page(own).builder = [](ui::Menu& m) {
    for (int n = 101; n <= 120; ++n)
      if (search::lower("Zork Thing " + std::to_string(n)).find(search::lower(g_thingQuery)) != std::string::npos)
        addThingRow(m, n);
  };
  favorites::registerKind("driver_thing", "Driver Things", "The driver's things.",
                          [](ui::Menu& m, const std::string& key) { return addThingRow(m, atoi(key.c_str())); });
  search::registerSource(
      "Driver Things",
      [](ui::Menu& m, const std::string& q) {
        for (int n = 101; n <= 120; ++n)
          if (search::lower("Zork Thing " + std::to_string(n)).find(search::lower(q)) != std::string::npos)
            addThingRow(m, n);
      },
      [own](const std::string& q) {
        g_thingQuery = q;
        util::log("driver: own search \"%s\"", q.c_str());
        ui::openPage(own);
      },
      true);
}

void addTestLink() {
  if (ui::pageCount() == 0) return;
  const int32_t test = addTestSection();
  const int32_t forty = addFortySection();
  const int32_t echoPage = addEchoSection(test);
  const int32_t hotkeys = addHotkeySection();
  const int32_t custody = addCustodySection();
  const int32_t vehiclesPage = addVehicleSection();
  addThings();
  auto root = ui::page(0).builder;
  ui::page(0).builder = [root, test, forty, echoPage, hotkeys, custody, vehiclesPage](ui::Menu& m) {
    if (root) root(m);
    m.addLink("Driver Test", test, "", nullptr);
    m.addLink("Driver Forty", forty, "", nullptr);
    m.addLink("Driver Echo", echoPage, "", nullptr);
    m.addLink("Driver Hotkeys", hotkeys, "", nullptr);
    m.addLink("Driver Custody", custody, "", nullptr);
    m.addLink("Driver Vehicles", vehiclesPage, "", nullptr);
  };
  // The Addon Settings page, linked here until the page that links it lands;
  // Body Shape too, which the Wardrobe page links only while the player is
  // Jason or Lucia (runs check its page as another model).
  auto withTests = ui::page(0).builder;
  const int32_t bodyShape = bodyshape::registerPages();
  ui::page(0).builder = [withTests, bodyShape](ui::Menu& m) {
    withTests(m);
    if (addons::settingsPageId() >= 0) m.addLink("Addon Settings", addons::settingsPageId(), "", nullptr);
    m.addLink("Body Shape", bodyShape, "", nullptr);
  };
}

bool g_wasOpen = false;
bool g_wasCapturing = false;

void frameStart(double, float) {
  if (ui::isOpen() != g_wasOpen) {
    g_wasOpen = ui::isOpen();
    util::log("driver: menu %s", g_wasOpen ? "open" : "closed");
  }
  if (ui::isCapturingKey() != g_wasCapturing) {
    g_wasCapturing = ui::isCapturingKey();
    util::log("driver: key capture %s", g_wasCapturing ? "on" : "off");
  }
  if (g_finished || g_reloading) return;
  if (!g_started) {
    g_started = true;
    addTestLink();
    // A copy loaded by the reload action goes on in driver.txt after that
    // line; one loaded by another reload reads driver-reloaded.txt when there
    // is one, else driver.txt again.
    const std::wstring resume = util::dataFolder() + L"driver_resume.txt";
    const std::vector<std::string> at = util::readLines(resume);
    const bool again = GetEnvironmentVariableW(L"LUMICADE_DRIVER_RAN", nullptr, 0) > 0 && at.empty();
    SetEnvironmentVariableW(L"LUMICADE_DRIVER_RAN", L"1");
    const std::wstring reloaded = util::dataFolder() + L"driver-reloaded.txt";
    const bool own = again && util::fileExists(reloaded);
    g_lines = util::readLines(own ? reloaded : util::dataFolder() + L"driver.txt");
    util::log("driver: %u lines", (unsigned)g_lines.size());
    if (!at.empty()) {
      g_next = (size_t)atoi(at[0].c_str());
      DeleteFileW(resume.c_str());
      util::log("driver: resumed after a reload at line %u", (unsigned)g_next + 1);
    }
  }
  for (;;) {
    if (!g_frames.empty()) {
      for (const Event& e : g_frames.front()) send(e);
      g_frames.pop_front();
      return;
    }
    if (g_waitIdle) {
      if (jobs::busy()) return;
      g_waitIdle = false;
    }
    if (g_waitEntry) {
      if (ui::isTyping()) return;
      g_waitEntry = false;
    }
    if (g_guardWait > 0) {
      if (!guardActive()) {
        if (--g_guardWait == 0) stop("wait-guard: no text guard on the game window");
        return;
      }
      g_guardWait = 0;
      util::log("driver: the text guard's forwarder has a handler");
    }
    if (g_rowsWait > 0) {
      if (!rowsAsWanted()) {
        if (--g_rowsWait == 0) stop("wait-rows/wait-value: the page never showed it");
        return;
      }
      g_rowsWait = 0;
    }
    if (g_sandboxWait > 0) {
      if (!sandboxHolding()) {
        if (--g_sandboxWait == 0) stop("wait-sandbox: a toy holds nothing");
        return;
      }
      g_sandboxWait = 0;
    }
    if (g_spoonerWait > 0) {
      if (!spooner::mode().active || !spooner::mode().cameraConfirmed) {
        if (--g_spoonerWait == 0) stop("wait-spooner: the camera never rendered");
        return;
      }
      g_spoonerWait = 0;
    }
    if (g_blipsWait > 0) {
      if ((int)visuals::blips().size() < g_blipsWanted) {
        if (--g_blipsWait == 0) stop("wait-blips: too few blips");
        return;
      }
      g_blipsWait = 0;
    }
    if (g_blipCheckWait > 0) {
      if (!visuals::leftoverChecked()) {
        if (--g_blipCheckWait == 0) stop("wait-blip-check: never looked");
        return;
      }
      g_blipCheckWait = 0;
    }
    if (g_hiddenWait > 0) {
      if (!hiddenPedAround()) {
        if (--g_hiddenWait == 0) stop("wait-hidden-ped: none");
        return;
      }
      g_hiddenWait = 0;
    }
    if (g_runningWait > 0) {
      if (!jobs::busy() || jobs::queued() != 0) {
        if (--g_runningWait == 0) stop("wait-running: no job ran");
        return;
      }
      g_runningWait = 0;
    }
    if (g_logWait > 0) {
      if (!logHasWanted()) {
        if (--g_logWait == 0) stop("wait-log: no line with \"" + g_logWanted + "\" in Torvalen.log");
        return;
      }
      g_logWait = 0;
    }
    if (g_fadedWait > 0) {
      if (ui::fade() != (ui::isOpen() ? 1.0f : 0.0f)) {
        if (--g_fadedWait == 0) stop("wait-faded: the menu's fade never ended");
        return;
      }
      g_fadedWait = 0;
    }
    if (g_noticeWait > 0) {
      std::string seen;
      for (const ui::Notice& n : ui::noticeList())
        if (n.text.find(g_noticeWanted) != std::string::npos) seen = n.text;
      if (seen.empty()) {
        if (--g_noticeWait == 0) stop("wait-notice: no notice with \"" + g_noticeWanted + "\"");
        return;
      }
      g_noticeWait = 0;
      util::log("driver: notice shown: %s", seen.c_str());
    }
    if (g_fileWait > 0) {
      if (util::pendingText(g_fileWanted, nullptr) != g_fileKept || (g_fileKept && util::writerRunning())) {
        if (--g_fileWait == 0) stop(g_fileKept ? "wait-kept: no text kept" : "wait-written: a text still queued");
        return;
      }
      g_fileWait = 0;
    }
    if (g_gunWait > 0) {
      if (!aimassist::holdingGun()) {
        if (--g_gunWait == 0) stop("wait-gun: aim assist never saw a gun in the player's hands");
        return;
      }
      g_gunWait = 0;
    }
    if (g_slowWait > 0) {
      if (!standInBusy()) {
        if (--g_slowWait == 0) stop("slow-reload: the stand-in never went into the marked message");
        return;
      }
      g_slowWait = 0;
      util::log("driver: the game window is inside the marked message; reloading");
      ui::requestPluginReload();
      g_finished = true;  // this copy goes; the next one reads driver-reloaded.txt
      return;
    }
    if (g_current >= 0 && !g_go.empty()) {
      if (goStep()) continue;
      g_go.clear();
      if (g_finished) return;
    }
    if (g_current >= 0) {
      logDone();
      g_current = -1;
    }
    // The next action.
    while (g_next < g_lines.size() && (trim(g_lines[g_next]).empty() || trim(g_lines[g_next])[0] == '#')) ++g_next;
    if (g_next >= g_lines.size()) {
      util::log("driver: done");
      g_finished = true;
      return;
    }
    g_current = (int)g_next++;
    g_action = trim(g_lines[(size_t)g_current]);
    std::string why;
    if (!start(g_action, why)) {
      stop(why);
      return;
    }
  }
}

void padsTick(double, float) { pads::tick(); }

// pads::tick first, as in every frame of the menu.
const app::Step kDriverInput[] = {{"pads::tick", padsTick}, {"driver::frameStart", frameStart}, {"ui::tick", ui::tick}};

}  // namespace

void install() {
  app::loopParts().input = app::StepList{kDriverInput, 3};
  // The natives with no id in the game's list: the stand-in's made-up ones.
  for (const tgmanifest::Row& r : tgmanifest::kRows)
    if (!strcmp(r.kind, "world")) unlisted::setId(r.name, r.id);
}

}  // namespace driver

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    driver::g_module = module;
    driver::install();
    driverhid::install();
    app::attach(module);
  } else if (reason == DLL_PROCESS_DETACH) {
    app::detach(reserved != nullptr);
  }
  return TRUE;
}
