/*
 * Connects the separate game modules behind one interface: settings, start-up, per-frame work,
 * native calls and the dump. Settings and natives are offered to the modules one after another
 * until one takes them, so the order of the calls decides who answers when two know the same key
 * or id. Natives left over are handled here, by unpacking their arguments and passing them to
 * tasks or entities. configure and addPart belong before start, which reads cutRecord once; frame
 * and native then use the state they left.
 */
#include "testgame/story.h"

#include <windows.h>

#include <cstring>

#include "testgame/arsenal.h"
#include "testgame/callargs.h"
#include "testgame/cash.h"
#include "testgame/clothing.h"
#include "testgame/engine.h"
#include "testgame/fixedcode.h"
#include "testgame/entities.h"
#include "testgame/phone.h"
#include "testgame/scriptmachine.h"
#include "testgame/tasks.h"
#include "testgame/worldtable.h"
#include "testgame/weather.h"
#include "testgame/weatherfix.h"
#include "testgame/world_population.h"
#include "testgame/world_player.h"
#include "testgame/world_driving.h"
#include "testgame/world_vehicles.h"
#include "testgame/world_placement.h"
#include "testgame/bodyshape.h"
#include "testgame/firstperson.h"
#include "testgame/inventory.h"
#include "testgame/outfits.h"
#include "testgame/wallet.h"
#include "testgame/weapons.h"
#include "testgame/world_custody.h"
#include "testgame/peds_combat.h"
#include "testgame/peds_extra.h"
#include "testgame/profile.h"
#include "testgame/ptfx.h"
#include "testgame/fires.h"
#include "testgame/gamefiles.h"
#include "settingvalue.h"

namespace story {
namespace {
constexpr uint64_t kCreatePed = 0x84FAC91ED5FE7B56ull;
constexpr uint64_t kCreateVehicle = 0xE964952958DEF7B3ull;
constexpr uint64_t kCreateObject = 0xB5D931480F975EE7ull;
constexpr uint64_t kGiveItem = 0xF6B90B9A3B4F8493ull;
constexpr uint64_t kSetVisible = 0x37B27ED0E86B4B03ull;
constexpr uint64_t kBlipAdd = 0x09692FFDAAB262ACull;
constexpr uint64_t kBlipCoords = 0x1DC2B631B0098B0Aull;
constexpr uint64_t kBlipRemove = 0xB8555AB50D3C3625ull;
constexpr uint64_t kBlipName = 0xDDBB343E2839E45Eull;

// 0 turns the periodic collection off.
int64_t gcEvery = 0;
bool (*moreNatives)(uint64_t, NativeContext*) = nullptr;
// Filled from the front by addPart; only the first partCount entries are used.
story::Part parts[4];
int partCount = 0;
uint32_t cutRecord = 0;

using callargs::arg;
using callargs::put;
using callargs::lowFloat;
// Four floats packed in two 64-bit arguments: x in the low half of xy, y in the high half, and
// likewise for zw. It writes 16 bytes, so p needs room for four floats even where only three
// matter.
void twoWords(uint64_t xy, uint64_t zw, float* p) {
  memcpy(p, &xy, 8);
  memcpy(p + 2, &zw, 8);
}
// Asks the system about the page instead of trying a write, so a bad pointer from a script gives
// false and not a crash. The range must lie within one region: one that runs into the next is
// refused even when both can be written.
bool writable(const void* p, size_t n) {
  MEMORY_BASIC_INFORMATION mi{};
  if (!p || !VirtualQuery(p, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
  if (!(mi.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE))) return false;
  return (const uint8_t*)p + n <= (const uint8_t*)mi.BaseAddress + mi.RegionSize;
}
// Cuts each wide character down to one char, which keeps ASCII text intact and garbles anything
// else.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
// The cash and phone settings: 1 taken, -1 bad value, 0 neither.
int moreSetting(const std::wstring& key, const std::wstring& value) {
  // The first nonzero answer ends the search, and that includes -1: a module that knows the key
  // but rejects the value keeps later ones from seeing it.
  const int c = cash::configure(key, value);
  if (c) return c;
  const int w = worldtable::configure(narrow(key), narrow(value));
  if (w) return w;
  const int placed = placement::configure(narrow(key), narrow(value));
  if (placed) return placed;
  const int wv = worldvehicles::configure(narrow(key), narrow(value));
  if (wv) return wv;
  if (const int drive = worlddriving::configure(narrow(key), narrow(value))) return drive;
  const int fits = tgoutfits::configure(narrow(key), narrow(value));
  if (fits) return fits;
  // Added parts are asked here, after the modules above and before those below, so their place in
  // the order matters for a shared key.
  for (int i = 0; i < partCount; ++i)
    if (const int r = parts[i].configure(narrow(key), narrow(value))) return r;
  const int inv = tginventory::configure(narrow(key), narrow(value));
  if (inv) return inv;
  const int arms = tgweapons::configure(narrow(key), narrow(value));
  if (arms) return arms;
  const int carried = tgarsenal::configure(narrow(key), narrow(value));
  if (carried) return carried;
  const int extra = pedsextra::configure(narrow(key), narrow(value));
  if (extra) return extra;
  const int money = tgwallet::configure(narrow(key), narrow(value));
  if (money) return money;
  const int wp = worldplayer::configure(narrow(key), narrow(value));
  // From here on most steps pass an earlier answer along: the conditional calls the next module
  // only when the previous one returned 0, so the rule stays first answer wins.
  const int p = wp ? wp : phone::configure(key, value);
  if (p) return p;
  const int pop = worldpop::configure(narrow(key), narrow(value));
  const int fix = pop ? pop : tgweatherfix::configure(narrow(key), narrow(value));
  const int weather = fix ? fix : tgweather::configure(narrow(key), narrow(value));
  if (weather) return weather;
  const int clothes = tgclothing::configure(narrow(key), narrow(value));
  const int guards = clothes ? clothes : pedscombat::configure(narrow(key), narrow(value));
  const int held = guards ? guards : custody::configure(narrow(key), narrow(value));
  const int profile = held ? held : tgprofile::configure(narrow(key), narrow(value));
  const int ptfx = profile ? profile : tgptfx::configure(narrow(key), narrow(value));
  return ptfx ? ptfx : gamefiles::configure(narrow(key), narrow(value));
}
}  // namespace

bool configure(const std::vector<Setting>& settings, std::wstring* error) {
  // Settings are applied one by one, and those before a bad one stay in force when this returns
  // false.
  for (const auto& [key, value] : settings) {
    int64_t n = 0;
    tasks::Kind kind;
    // The range is part of the condition, so a known key with a bad value falls through to the
    // later branches. With task-frames 100001, moreSetting is asked next, and if no module takes
    // it the error reads unknown setting.
    if (key == L"task-frames" && settingvalue::number(value, &n) && n >= 0 && n <= 100000) {
      tasks::setFrames((int)n);
    } else if ((key == L"task-refuse" || key == L"task-never" || key == L"task-empty") &&
               tasks::kindOf(narrow(value), &kind)) {
      // The key picks the mode and the value names the kind of task; kindOf must recognise the
      // value for this branch to be taken.
      tasks::setMode(kind, key == L"task-refuse" ? tasks::kRefuse : key == L"task-never" ? tasks::kNever : tasks::kEmpty);
    } else if (key == L"task-population" && settingvalue::number(value, &n) && n >= 0 && n <= 255) {
      tasks::setMadePopulation((int32_t)n);
    } else if (key == L"task-mission-beside") {
      wchar_t* end = nullptr;
      const double d = wcstod(value.c_str(), &end);
      // *end is nonzero when text is left after the number, so 5m is refused. The comma operator
      // sets the message first and then returns false.
      if (value.empty() || *end || d < 0 || d > 100) return *error = L"--story task-mission-beside: metres, 0 to 100", false;
      tasks::setMissionBeside((float)d);
    } else if (key == L"task-refuse-objects" && settingvalue::number(value, &n) && n >= 0 && n <= 100) {
      tasks::refuseNext(tasks::kObject, (int)n);
    } else if (key == L"give-status" && settingvalue::number(value, &n) && n >= 5 && n <= 255) {
      tasks::setGiveStatus((uint8_t)n);
    } else if (key == L"gc-every" && settingvalue::number(value, &n) && n >= 1) {
      gcEvery = n;
    } else if (key == L"cut-record" && settingvalue::number(value, &n) && n >= 1 && n < 12) {
      cutRecord = (uint32_t)n;
    } else if (key == L"drift") {
      wchar_t* end = nullptr;
      const double d = wcstod(value.c_str(), &end);
      if (value.empty() || *end) return *error = L"--story drift: a distance a frame", false;
      entities::setDrift((float)d);
    } else if (key == L"ped-drift") {
      wchar_t* end = nullptr;
      const double d = wcstod(value.c_str(), &end);
      if (value.empty() || *end) return *error = L"--story ped-drift: metres a second", false;
      entities::setPedDrift((float)d);
    } else if (key == L"blip-keep" && settingvalue::number(value, &n, 16)) {
      // Read in base 16 with or without a 0x prefix: 10 means 16.
      entities::keepStyle((uint32_t)n);
    } else if (const int taken = moreSetting(key, value)) {
      // A positive answer means the setting was taken and there is nothing more to do; only a
      // negative one is an error. 0 goes on to the unknown-setting branch.
      if (taken < 0) return *error = L"--story: bad value " + key + L" " + value, false;
    } else {
      *error = L"--story: unknown setting " + key + L" " + value;
      return false;
    }
  }
  return true;
}

extern "C" void tgScriptPin(void* record, uint64_t object);
extern "C" void tgScriptUnpin(void* record);
extern "C" uint64_t tgScriptNewobj(uint64_t* out, uint64_t record);
extern "C" void* tgEngineStory[3];

void start() {
  fixedcode::place();
  tgweapons::place();
  fpcam::place((uint8_t*)GetModuleHandleW(nullptr));
  tgbody::place((uint8_t*)GetModuleHandleW(nullptr));
  // cutRecord is handed over here, so a cut-record setting made later has no effect.
  machine::start(cutRecord);
  // The pin, unpin and newobj functions forward straight to machine, so their addresses are
  // published only once machine::start has returned. The index of each is fixed: 0, 1, 2.
  tgEngineStory[0] = (void*)&tgScriptPin;
  tgEngineStory[1] = (void*)&tgScriptUnpin;
  tgEngineStory[2] = (void*)&tgScriptNewobj;
  cash::start();
  phone::start();
  tgweatherfix::place();
  tgclothing::place();
  tgweather::start();
}
void attachThread(int32_t id) { machine::attachThread(id); }

void frame(int64_t f) {
  entities::frame();
  tasks::frame();
  cash::frame(f);
  tgweather::frame(f);
  tgweatherfix::frame(f);
  custody::frame(f);
  pedscombat::frame(f);
  tgclothing::frame(f);
  tginventory::frame();
  // gcEvery is tested first because f % 0 is undefined. With 50, collections fall on frames 0, 50,
  // 100 and so on.
  if (gcEvery && f % gcEvery == 0) machine::collect();
  worldplayer::frame(f);
  worldtable::frame();
  worlddriving::frame();
  worldvehicles::frame(f);
  placement::frame();
  for (int i = 0; i < partCount; ++i) parts[i].frame(f);
  tgwallet::frame(f);
}

// Holds a single function: a second call replaces the first, and null removes it.
void addNatives(bool (*natives)(uint64_t id, NativeContext* ctx)) { moreNatives = natives; }
// Stores a copy, and ignores a part once four are held. configure, frame, native and dump are
// called without a check, so a part must set all four.
void addPart(const Part& part) {
  if (partCount < 4) parts[partCount++] = part;
}

bool native(uint64_t id, NativeContext* c) {
  // Asked before everything else, so an added function can take over an id that a module below
  // also answers.
  if (moreNatives && moreNatives(id, c)) return true;
  if (phone::native(id, c)) return true;
  if (worlddriving::native(id, c)) return true;
  if (worldvehicles::native(id, c)) return true;
  if (placement::native(id, c)) return true;
  for (int i = 0; i < partCount; ++i)
    if (parts[i].native(id, c)) return true;
  if (tgclothing::native(id, c)) return true;
  if (tgarsenal::native(id, c)) return true;
  if (pedsextra::native(id, c)) return true;
  if (pedscombat::native(id, c)) return true;
  if (worldplayer::native(id, c)) return true;
  if (tginventory::native(id, c) || tgweapons::native(id, c)) return true;
  if (tgoutfits::native(id, c)) return true;
  if (worldtable::native(id, c)) return true;
  // The story characters first: they answer the fade and switch flags only when theirs are set.
  if (custody::native(id, c)) return true;
  if (worldpop::native(id, c) || tgweather::native(id, c)) return true;
  if (tgprofile::native(id, c) || tgptfx::native(id, c) || tgfires::native(id, c)) return true;
  // Zeroed, so fields that a kind of task doesn't fill are 0, such as the heading of an object.
  tasks::Params p{};
  switch (id) {
    case kCreatePed:
      p.model = arg(c, 0);
      twoWords(arg(c, 1), arg(c, 2), p.pos);
      p.heading = lowFloat(arg(c, 3));
      // The script's result is what tasks::start returns; argument positions differ per native,
      // with the position in 1 and 2 here but in 4 and 5 for a vehicle.
      put(c, 0, tasks::start(tasks::kPed, (uint32_t)arg(c, 13), p));
      return true;
    case kCreateVehicle:
      p.model = arg(c, 0);
      twoWords(arg(c, 4), arg(c, 5), p.pos);
      p.heading = lowFloat(arg(c, 6));
      put(c, 0, tasks::start(tasks::kVehicle, (uint32_t)arg(c, 13), p));
      return true;
    case kCreateObject:
      p.model = arg(c, 0);
      twoWords(arg(c, 1), arg(c, 2), p.pos);
      put(c, 0, tasks::start(tasks::kObject, (uint32_t)arg(c, 10), p));
      return true;
    case kGiveItem:
      p.ped = {arg(c, 0), arg(c, 1)};
      p.weapon = (uint32_t)arg(c, 4);
      for (int i = 0; i < 3; ++i) p.words[i] = arg(c, 5 + i);
      // The count is the high half of the argument that also fills words[0]: 0x0000000500000001
      // gives 5.
      p.count = (int)(arg(c, 5) >> 32);
      p.into[0] = arg(c, 2), p.into[1] = arg(c, 3);
      put(c, 0, tasks::start(tasks::kGive, (uint32_t)arg(c, 9), p));
      return true;
    case kSetVisible:
      entities::setVisible({arg(c, 0), arg(c, 1)}, arg(c, 2) != 0);
      return true;
    case kBlipAdd: {
      float pos[4];
      twoWords(arg(c, 1), arg(c, 2), pos);
      put(c, 0, entities::blipAdd((uint32_t)arg(c, 0), pos));
      return true;
    }
    case kBlipCoords: {
      float pos[4];
      twoWords(arg(c, 1), arg(c, 2), pos);
      put(c, 0, entities::blipMove((uint32_t)arg(c, 0), pos) ? 1 : 0);
      return true;
    }
    case kBlipRemove: {
      auto* slot = (uint64_t*)(uintptr_t)arg(c, 0);
      // The argument is an address supplied by the script, so it is checked before use. A bad one
      // is skipped, yet the call still counts as handled.
      if (writable(slot, 8)) entities::blipRemove(slot);
      return true;
    }
    case kBlipName:
      entities::blipName((uint32_t)arg(c, 0), (uint32_t)arg(c, 1));
      return true;
    default:
      // No module knows the id; the context's results were not set by this switch.
      return false;
  }
}

void dump(FILE* f) {
  machine::dump(f);
  tasks::dump(f);
  entities::dump(f);
  cash::dump(f);
  phone::dump(f);
  worldtable::dump(f);
  worldpop::dump(f);
  pedscombat::dump(f);
  tgweather::dump(f);
  tgweatherfix::dump(f);
  tgclothing::dump(f);
  worldplayer::dump(f);
  worldvehicles::dump(f);
  worlddriving::dump(f);
  placement::dump(f);
  for (int i = 0; i < partCount; ++i) parts[i].dump(f);
  tginventory::dump(f);
  tgoutfits::dump(f);
  tgweapons::dump(f);
  tgarsenal::dump(f);
  tgwallet::dump(f);
  custody::dump(f);
  tgprofile::dump(f);
  tgptfx::dump(f);
  tgfires::dump(f);
}
}  // namespace story

// The engine functions' behaviour (called from engine_code.S).
extern "C" void tgScriptPin(void* record, uint64_t object) { machine::pin(record, object); }
// Takes only the record, as the pin call already tied the object to it.
extern "C" void tgScriptUnpin(void* record) { machine::unpin(record); }
// newobj(u64* out, type record): a young-space object of that type.
extern "C" uint64_t tgScriptNewobj(uint64_t* out, uint64_t record) {
  // Checked before allocating, so an unusable out gives 0 and creates no object. Otherwise the
  // same value is both stored in *out and returned.
  if (!story::writable(out, 8)) return 0;
  *out = machine::newObject(record, 0x100);
  return *out;
}
