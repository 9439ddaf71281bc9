/*
 * Plays the game's vehicle mod kits in memory and answers the routines and natives that read or
 * change them. A vehicle is built the first time vehicleOf meets its entity, as raw blocks with
 * fields at fixed offsets, and is found again by entity, component index or kit id. Changes run
 * through fit, remove and applyPreset on the installed list, and sync then copies the result into
 * record B and the items array that outside readers see. Settings from configure bend the answers
 * until reset rebuilds the catalogue and drops the vehicles. One lock guards this shared state.
 */
#include "testgame/vkits.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/text/murmur3.h"
#include "testgame/callargs.h"
#include "testgame/entities.h"
#include "testgame/fixedcode.h"
#include "testgame/joaat.h"
#include "testgame/story.h"
#include "testgame/trackertables.h"
#include "testgame/vparts.h"
#include "testgame/world.h"

namespace vkits {
namespace {
using callargs::Call;
using tgvparts::PartList;
using tgvparts::Record;

constexpr uint32_t kPrimary = 0xFDB508CB, kSecondary = 0x96853611, kThird = 0x5A3D8325;
constexpr uint32_t kFourth = 0x32A87BF6, kNitrousSlot = 0xCF237743, kBasicNitrous = 0x587B20F4;
constexpr uint32_t kTrackerSlot = 0x8C570222;
// The first one is what the tracker setting, the refit key and the tracker presets fit. A
// tracker-free preset takes off all five.
constexpr uint32_t kTrackers[5] = {0x8BC8BE8D, 0x3A402C7E, 0xBCD8A25F, 0x6CFDDD3E, 0x2147F71C};
constexpr uint64_t kHasNitrous = 0xCAC43A3DF62352DDull, kRefillNitrous = 0xF8608BD96BB7A1E7ull,
                   kNitrousFiring = 0x6A3A984C13B3B0E7ull, kNitrousCapacity = 0x20040CD6E8318D64ull;
constexpr uint32_t kBodyKeep1 = 0x526BC3A0, kBodyKeep2 = 0x6459677B, kBodyKeep3 = 0x691E2C3B;
constexpr uint64_t kPartInSlotNative = 0x5F92584040AFFA8Bull, kSlotNative = 0xAC7E989CA0303B7Aull,
                   kPaintNative = 0xCC9674C536710C5Cull, kApplyPreset = 0x6641A3E95C5A9BCFull,
                   kItemsNative = 0xA94B764BC661FD57ull, kPresetsNative = 0xC16C62D9131B10A7ull;

// A hash of 0 means the hash is taken from the name. The first four rows also give the catalogue's
// extra items their slots by index, so moving them changes what slotOfRecord answers for those
// items.
const Slot kSlots[] = {
    {"tg_slot_spoiler", 0, "Body", "Spoiler"},
    {"tg_slot_bumper_front", 0, "Body", "Front Bumper"},
    {"tg_slot_engine", 0, "Performance", "Engine"},
    {"tg_slot_wheels", 0, "Wheels & Tires", "Wheels"},
    {"primary", kPrimary, "Paint & Wraps", "Primary Colour"},
    {"secondary", kSecondary, "Paint & Wraps", "Secondary Colour"},
    {"tg_slot_siren", 0, "Police & Emergency", "Siren"},
    {"tg_slot_body", 0, "Advanced", "Bodywork"},
    {"fourth", kFourth, "Paint & Wraps", "Fourth Colour"},
    {"nitrous", kNitrousSlot, "Performance", "Nitrous"},
    {"tg_slot_police_siren", 0, "Police & Emergency", "Siren Parts"},
    {"tracker", kTrackerSlot, "Advanced", "Tracker"},
};
// After the label come the item's own hash (0: hashed from its name), its slot by name or, with no
// name, by hash, then red, green, blue, the paint flag and the tagged flag. The row order decides
// the slot bytes that addMenuRecords hands to body and siren parts.
const Item kItems[] = {
    {"tg_spoiler_low", "Low Spoiler", 0, "tg_slot_spoiler", 0, 0, 0, 0, false, false},
    {"tg_spoiler_carbon_wing", "Carbon Wing", 0, "tg_slot_spoiler", 0, 0, 0, 0, false, false},
    {"tg_spoiler_race_wing", "Race Wing", 0, "tg_slot_spoiler", 0, 0, 0, 0, false, false},
    {"tg_bumper_carbon", "Carbon Front Bumper", 0, "tg_slot_bumper_front", 0, 0, 0, 0, false, false},
    {"tg_bumper_sport", "Sport Front Bumper", 0, "tg_slot_bumper_front", 0, 0, 0, 0, false, false},
    {"tg_engine_1", "Engine Tune 1", 0, "tg_slot_engine", 0, 0, 0, 0, false, false},
    {"tg_engine_2", "Engine Tune 2", 0, "tg_slot_engine", 0, 0, 0, 0, false, false},
    {"tg_wheels_sport", "Sport Wheels", 0, "tg_slot_wheels", 0, 0, 0, 0, false, false},
    {"tg_wheels_offroad", "Off-Road Wheels", 0, "tg_slot_wheels", 0, 0, 0, 0, false, false},
    {"tg_paint_red", "Racing Red", 0, nullptr, kPrimary, 200, 16, 16, true, false},
    {"tg_paint_red_metallic", "Metallic Red", 0, nullptr, kPrimary, 200, 16, 16, true, false},
    {"tg_paint_black", "Black", 0, nullptr, kPrimary, 10, 10, 10, true, false},
    {"tg_paint_silver", "Silver", 0, nullptr, kSecondary, 192, 192, 192, true, false},
    // Found by its tag only: no definition; the slot native names the third paint slot.
    {"tg_paint_pearl", "Pearl", 0, nullptr, kThird, 240, 240, 250, true, true},
    {"tg_siren_lightbar", "Light Bar", 0, "tg_slot_siren", 0, 0, 0, 0, false, false},
    // Body parts that three presets strip.
    {"tg_body_1", "Body Panel 1", 0xD4F4F125, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_2", "Body Panel 2", 0x88201601, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_3", "Body Panel 3", 0xF4E59FE4, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_4", "Body Panel 4", 0x44FD5428, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_5", "Body Panel 5", 0x41158B4C, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_6", "Body Panel 6", 0x720D918D, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_7", "Body Panel 7", 0xF53E76AD, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_8", "Body Panel 8", 0xBE101AAD, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_9", "Body Panel 9", 0xE2FFD230, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_10", "Body Panel 10", 0x004DED54, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_body_11", "Body Panel 11", 0x7633AF9D, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_trim_1", "Side Trim 1", 0x5CB36189, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_trim_2", "Side Trim 2", 0xF4594156, "tg_slot_body", 0, 0, 0, 0, false, false},
    {"tg_paint_sand", "Desert Sand", 0, nullptr, kFourth, 190, 170, 120, true, false},
    {"tg_nitrous_basic", "Basic Nitrous", kBasicNitrous, nullptr, kNitrousSlot, 0, 0, 0, false, false},
    // The police siren's four parts, each in its own place of the slot.
    {"tg_siren_part_1", "Siren Lights", 0x4FD248B1, "tg_slot_police_siren", 0, 0, 0, 0, false, false},
    {"tg_siren_part_2", "Siren Speaker", 0xE98F6CA0, "tg_slot_police_siren", 0, 0, 0, 0, false, false},
    {"tg_siren_part_3", "Siren Controller", 0xECEABCD5, "tg_slot_police_siren", 0, 0, 0, 0, false, false},
    {"tg_siren_part_4", "Siren Wiring", 0x8B99F1D5, "tg_slot_police_siren", 0, 0, 0, 0, false, false},
    // The five trackers; one at a time in the tracker slot.
    {"tg_tracker_1", "Tracker", 0x8BC8BE8D, nullptr, kTrackerSlot, 0, 0, 0, false, false},
    {"tg_tracker_2", "Tracker (GPS)", 0x3A402C7E, nullptr, kTrackerSlot, 0, 0, 0, false, false},
    {"tg_tracker_3", "Tracker (Hidden)", 0xBCD8A25F, nullptr, kTrackerSlot, 0, 0, 0, false, false},
    {"tg_tracker_4", "Tracker (Police)", 0x6CFDDD3E, nullptr, kTrackerSlot, 0, 0, 0, false, false},
    {"tg_tracker_5", "Tracker (Dealer)", 0x2147F71C, nullptr, kTrackerSlot, 0, 0, 0, false, false},
};
// vehicleOf splits this at the commas and compares whole pieces, so a space after a comma would
// lose that slot.
constexpr const char* kAllSlots = "tg_slot_spoiler,tg_slot_bumper_front,tg_slot_engine,tg_slot_wheels,primary,secondary";
// A kit with a model name is matched by the name's hash, one without by the raw model key in its
// second field.
const Kit kKits[] = {
    {nullptr, 0x2222, "tg_kit_standin", "Stand-in Kit", kAllSlots},
    {"emerus", 0, "tg_kit_emerus", "Emerus Kit", kAllSlots},
    {"buffalo", 0, "tg_kit_buffalo", "Buffalo Kit", "tg_slot_spoiler,tg_slot_engine,tg_slot_wheels,primary,tg_slot_siren"},
};
// Presets every kit vehicle lists; what they do.
const uint32_t kBodyParts[] = {0xD4F4F125, 0x88201601, 0xF4E59FE4, 0x44FD5428, 0x41158B4C, 0x720D918D,
                               0xF53E76AD, 0xBE101AAD, 0xE2FFD230, 0x004DED54, 0x7633AF9D};
const uint32_t kTrimParts[] = {0x5CB36189, 0xF4594156};
uint32_t racePreset() { return tghash::joaat("tg_preset_race"); }

// Only the slot at +0x0C is filled in; the rest stays zero.
struct Definition {
  uint8_t pad[0x0C];
  uint32_t slot;
};
struct Array {  // a game array as the preset natives leave it
  uint64_t pad[2];
  uint64_t count;  // +16
  uint64_t pad2[2];
  uint32_t hashes[64];  // +40
};
// 16 bytes of pad, 8 of count and 16 of pad2 make 40. A field added before the hashes stops the
// build here instead of shifting what readers find.
static_assert(offsetof(Array, hashes) == 40);

// A vehicle must stay at one address: its component and record B hold raw pointers into it, and
// the natives hand out the addresses of its arrays. That is why the list keeps pointers and only
// reset deletes them.
struct Vehicle {
  world::Entity e{};
  uint64_t model = 0;
  const Kit* kit = nullptr;
  uint32_t kitHash = 0;
  // Room for 16 slots; vehicleOf fills it without a bound check, and the longest kit list has six
  // names.
  uint32_t slots[16] = {};
  int slotCount = 0;
  alignas(16) uint8_t object[0x200] = {};
  alignas(16) uint8_t component[0x260] = {};
  // The parts now on, in order. The number in use is not kept here but in the component's bytes,
  // see countOf.
  Record* installed[tgvparts::kCapacity] = {};
  PartList additions{}, removals{};
  alignas(16) uint8_t recordA[0x310] = {};
  alignas(16) uint8_t recordB[0x310] = {};
  Array items{}, presets{};
  // Parts waiting to be fitted late: lateFrame[i] is the frame from which late[i] may go on, for i
  // below lateCount.
  int64_t lateFrame[8] = {};
  Record* late[8] = {};
  int lateCount = 0;
  float nitrousLevel = 0, nitrousCapacity = 0;
  int refills = 0;
};

struct Settings {
  // Below 0, record B tells the real number of parts; from 0 up, this number replaces it for the
  // first vehicle.
  int64_t fitted = -1;
  bool slot600 = false, listFault = false, guard = false, addChanged = false, meta = true, slotAnswer = false;
  int fit = 0;  // 0 normal, 1 late, 2 ignored
  bool nitrousFiring = false, secondaryPaints = true, fourthPaints = true;
  int siren = 0;        // 0 catalogue, 1 search, 2 none
  int tracker = 0;      // vehicles first seen with tracker 1: 0 none, 1 fitted, 2 fitted and stays on
  bool trackerPresets = false;  // vehicles first seen list presets with and without a tracker
  int sirenRefuse = 0;  // the add routine faults on this siren part added (1-based), 0 never
  int sirenUntaken = 0; // from this siren part added on (1-based) the routine fits nothing, 0 never
};

// The hook's thread and the game's script threads both reach these.
struct Lock {
  // Windows lets the owning thread enter a critical section again, so a callback such as onChanged
  // that runs under a caller's Hold does not block itself.
  CRITICAL_SECTION cs;
  Lock() { InitializeCriticalSection(&cs); }
};
// Built on first use, so a Hold taken while static objects are still being initialised finds the
// critical section ready.
Lock& theLock() {
  static Lock l;
  return l;
}
struct Hold {
  Hold() { EnterCriticalSection(&theLock().cs); }
  ~Hold() { LeaveCriticalSection(&theLock().cs); }
};
std::vector<Vehicle*> vehicles;
// One per slot, at the same index as in kSlots. Catalogue records point at these, so they must
// outlive the records.
Definition definitions[sizeof kSlots / sizeof kSlots[0]];
uint32_t tags[] = {1, 3, 5};
Settings settings;
Stats counters;
// Lists handed out by listResult and not yet given back. tgVkFree frees only what it finds here,
// and reset frees the rest.
std::vector<void*> arrays;
int fillers = 0;
// What the next reset builds the catalogue with (then back to the start).
bool nextMeta = true;
int nextFillers = 0;

// The name is lowered first, so the case in which a model is written does not matter. The key is
// the first half of the 128-bit hash.
uint64_t nameKey(const char* name) {
  std::string lower(name);
  for (char& ch : lower) ch = (char)tolower((unsigned char)ch);
  return murmur3::x64_128(lower.data(), lower.size(), 0).h1;
}
const Slot* slotNamed(const std::string& name) {
  for (const Slot& s : kSlots)
    if (name == s.name) return &s;
  return nullptr;
}
// Gives -1 for a slot without a row, such as kThird, so callers must test the result before using
// it as an index.
int slotIndex(uint32_t hash) {
  for (size_t i = 0; i < sizeof kSlots / sizeof kSlots[0]; ++i)
    if (hashOf(kSlots[i]) == hash) return (int)i;
  return -1;
}
const Item* itemOf(uint32_t hash) {
  for (const Item& i : kItems)
    if (hashOf(i) == hash) return &i;
  return nullptr;
}
// A menu item's slot comes from its row, not from the record's byte, as body parts have bytes of
// their own. For an extra item the byte decides: 0x21 gives index 1, the front bumper. Anything
// else is in no slot, 0.
uint32_t slotOfRecord(const Record* r) {
  if (const Item* i = itemOf(r->id)) return slotOf(*i);
  const int s = r->slot - 0x20;  // the catalogue's extra items: the slot by their byte
  return r->id >= 0x7F000000u && s >= 0 && s < 4 ? hashOf(kSlots[s]) : 0;
}
const Kit* kitOf(uint64_t model) {
  for (const Kit& k : kKits)
    if ((k.model ? nameKey(k.model) : k.modelKey) == model) return &k;
  return nullptr;
}
// Null when the game layout is not in use; setGuard, setAddByte and publish then do nothing.
uint8_t* gameBase() { return fixedcode::gameLayout() ? (uint8_t*)GetModuleHandleW(nullptr) : nullptr; }

// The live length of installed, kept inside the component where outside readers look for it. It
// comes back as a reference so that remove and fit can change it in place.
uint32_t& countOf(uint8_t* c) { return *reinterpret_cast<uint32_t*>(c + tgvparts::kCount); }

Vehicle* byComponent(uint8_t* c) {
  for (Vehicle* v : vehicles)
    if (v->component == c) return v;
  return nullptr;
}
// Kit ids start at 1, so id 1 is vehicles[0] and id 0 is no vehicle.
Vehicle* byKit(uint32_t kit) { return kit >= 1 && kit <= vehicles.size() ? vehicles[kit - 1] : nullptr; }

// Copies the installed list to where others read it: count and list pointer into record B, count
// and ids into the items array. Call it after a change to the list, or those readers keep the old
// state.
void sync(Vehicle& v) {
  uint32_t n = countOf(v.component);
  // Only the count in record B is bent. With three parts on and the setting at 5, record B says 5
  // while the component and the items array still say 3.
  if (settings.fitted >= 0 && vehicles.size() && &v == vehicles.front()) n = (uint32_t)settings.fitted;
  memcpy(v.recordB + 0x304, &n, 4);
  Record** l = v.installed;
  memcpy(v.recordB + 0x308, &l, 8);
  v.items.count = countOf(v.component);
  for (uint32_t i = 0; i < countOf(v.component) && i < 64; ++i) v.items.hashes[i] = v.installed[i]->id;
}

// Item definitions as the siren looks for them: an image pointer at +0 and
// 0xFFFF at +8 (the item hash is the record's +0x20). In catalogue mode the
// catalogue's records carry them. In search mode they don't: vehicles hold
// twins of the records, in a block of their own after 16 MiB of zeros, a page
// of decoys (one without 0xFFFF, one pointing outside the image, for each
// siren part) and a guard page.
constexpr uint32_t kSirenParts[4] = {0x4FD248B1, 0xE98F6CA0, 0xECEABCD5, 0x8B99F1D5};
// The twins get what lies behind the first two pages of the 0x10000 byte tail: 0xE000 bytes for
// 256 records, so a Record may be at most 224 bytes long.
constexpr size_t kFiller = 16u << 20, kTwinRoom = 256;
uint8_t* sirenBlock = nullptr;
int sirenAdds = 0;
std::vector<std::pair<Record*, Record*>> twins;  // record, twin

// Writes or wipes the first ten bytes of the record. Without a game base the pointer stays zero
// and only the mark is set.
void markDefinition(Record* r, bool on) {
  uint8_t* base = gameBase();
  const uint64_t image = on && base ? (uint64_t)(uintptr_t)(base + 0x1000) : 0;
  const uint16_t mark = on ? 0xFFFF : 0;
  memcpy(r->pad0, &image, 8);
  memcpy(r->pad0 + 8, &mark, 2);
}
// The block is made once and kept over resets. Behind the filler lie the decoy page, the guard
// page at +0x1000 and, from +0x2000, the twins.
uint8_t* sirenTail() {
  if (!sirenBlock) {
    sirenBlock = (uint8_t*)VirtualAlloc(nullptr, kFiller + 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!sirenBlock) return nullptr;
  }
  return sirenBlock + kFiller;
}
Record* twinArea() { return (Record*)(sirenTail() + 0x2000); }
void placeDecoys(bool on) {
  uint8_t* tail = sirenTail();
  if (!tail) return;
  DWORD old = 0;
  // The page may still be guarded from an earlier call, and clearing it would then raise the guard
  // exception, so plain access comes first.
  VirtualProtect(tail + 0x1000, 0x1000, PAGE_READWRITE, &old);
  // This wipes the twins too, so it must run before new ones are placed and when no vehicle holds
  // an old one.
  memset(tail, 0, 0x10000);
  if (on)
    for (int j = 0; j < 4; ++j) {
      Record* noMark = (Record*)(tail + j * 0x100);
      Record* outside = (Record*)(tail + j * 0x100 + 0x80);
      markDefinition(noMark, true);
      markDefinition(outside, true);
      memset(noMark->pad0 + 8, 0, 2);
      // An address this low cannot lie in the image, so this decoy has the right mark but a wrong
      // pointer.
      const uint64_t low = 0x1000;
      memcpy(outside->pad0, &low, 8);
      noMark->id = outside->id = kSirenParts[j];
    }
  // The first touch of a guard page raises an exception and clears the guard, so one read past the
  // decoys is enough to show.
  VirtualProtect(tail + 0x1000, 0x1000, on ? (PAGE_READWRITE | PAGE_GUARD) : PAGE_READWRITE, &old);
}
// What a vehicle holds for a record: the record, or in search mode its twin.
Record* placed(Record* r) {
  // Outside search mode vehicles hold the catalogue's own record. A null record comes back as
  // null.
  if (!r || settings.siren != 1 || !sirenTail()) return r;
  Record* area = twinArea();
  // Already a twin: hand it back, or fitting it a second time would make a twin of the twin.
  if (r >= area && r < area + kTwinRoom) return r;
  for (auto& t : twins)
    if (t.first == r) return t.second;
  // With 256 twins made, further records are placed as they are.
  if (twins.size() >= kTwinRoom) return r;
  Record* twin = area + twins.size();
  *twin = *r;
  // In search mode the catalogue's record carries no marks, so the copy has none either and gets
  // them here.
  markDefinition(twin, true);
  twins.push_back({r, twin});
  return twin;
}
// Set before the vehicles are first seen: the twins start afresh.
void setSirenMode(int mode) {
  // placed reads this mode, so it must be set before the siren parts are placed below.
  settings.siren = mode;
  twins.clear();
  int n = 0;
  for (const Item* i = items(&n); n-- > 0; ++i)
    if (Record* r = tgvparts::record(hashOf(*i))) markDefinition(r, mode == 0);
  placeDecoys(mode == 1);
  // The four siren parts get their twins at once, so they can be found in memory even though no
  // vehicle holds them yet.
  if (mode == 1)
    for (uint32_t h : kSirenParts) placed(tgvparts::record(h));
}

// The kit vehicle of a world entity, made on first sight.
Vehicle* vehicleOf(const world::Entity& e) {
  // A known vehicle whose entity is gone gives null but stays in the list. Taking it out would
  // shift the component indices and kit ids of those after it, which are places in this list.
  for (Vehicle* v : vehicles)
    if (v->e.a == e.a && v->e.b == e.b) return entities::exists(e) ? v : nullptr;
  entities::State s{};
  bool vehicle = false;
  // The state is copied out so that the vehicle is built outside the callback. If the callback
  // does not run, vehicle stays false and the answer is null.
  entities::with(e, [&](entities::State& st) {
    vehicle = st.kind == entities::kVehicle;
    s = st;
  });
  const Kit* kit = vehicle ? kitOf(s.model) : nullptr;
  if (!kit) return nullptr;
  Vehicle* v = new Vehicle();
  v->e = e;
  v->model = s.model;
  v->kit = kit;
  v->kitHash = tghash::joaat(kit->kit);
  std::string list = kit->slots;
  // Cuts the list at its commas; a name without a row in kSlots is skipped. The buffalo's list
  // gives five slots.
  for (size_t at = 0; at <= list.size();) {
    const size_t comma = list.find(',', at);
    const std::string name = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (const Slot* sl = slotNamed(name)) v->slots[v->slotCount++] = hashOf(*sl);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  // The place in the list makes both numbers: the first vehicle gets component index 100 and kit
  // id 1, which lookupComponent and byKit turn back into 0. So it is read before the vehicle is
  // added.
  const uint32_t index = (uint32_t)vehicles.size();
  *reinterpret_cast<uint32_t*>(v->object + tgvparts::kComponentIndex) = 100 + index;
  *reinterpret_cast<uint32_t*>(v->component + 0x9C) = index + 1;
  // The component gets the addresses of the vehicle's own arrays, so a reader that follows them
  // sees later changes without another copy.
  Record** l = v->installed;
  memcpy(v->component + tgvparts::kList, &l, sizeof l);
  PartList* a = &v->additions;
  PartList* r = &v->removals;
  memcpy(v->component + tgvparts::kAddition, &a, sizeof a);
  memcpy(v->component + tgvparts::kRemoval, &r, sizeof r);
  memcpy(v->recordA + 0x2E0, &v->kitHash, 4);
  memcpy(v->recordB + 0x2E0, &v->kitHash, 4);
  v->presets.count = 3;
  v->presets.hashes[0] = kBodyKeep1;
  v->presets.hashes[1] = kBodyKeep3;
  v->presets.hashes[2] = racePreset();
  // Takes the place of the three presets above. This is read only when the vehicle is made, so the
  // setting does not change vehicles already seen.
  if (settings.trackerPresets) {
    const uint32_t withTrackers[] = {kBodyKeep1, 0x2F00AA11, 0x1122AA01, 0x99AAEE05};
    v->presets.count = 4;
    memcpy(v->presets.hashes, withTrackers, sizeof withTrackers);
  }
  Vehicle* out = v;
  // Must come before sync, which compares the vehicle with the front of the list to see whether
  // the count setting applies to it.
  vehicles.push_back(v);
  // The kit matched by key has no model name, so the null test must come before strcmp. The
  // buffalo starts with an engine tune; the other kits start with two body panels and the low
  // spoiler.
  const bool buffalo = kit->model && !strcmp(kit->model, "buffalo");
  const uint32_t first[] = {0xD4F4F125, 0x88201601, tghash::joaat("tg_spoiler_low")};
  if (buffalo)
    tgvparts::addTo(out->component, placed(tgvparts::record(tghash::joaat("tg_engine_1"))));
  else
    for (uint32_t id : first)
      if (Record* rec = tgvparts::record(id)) tgvparts::addTo(out->component, placed(rec));
  if (settings.tracker) tgvparts::addTo(out->component, placed(tgvparts::record(kTrackers[0])));
  sync(*out);
  return out;
}

// Takes off the first part with this id and closes the gap, keeping the order. Comparing ids and
// not pointers also finds a twin. An id that is not on changes nothing, and the caller has to
// sync.
void remove(Vehicle& v, uint32_t id) {
  uint32_t& n = countOf(v.component);
  for (uint32_t i = 0; i < n; ++i)
    if (v.installed[i]->id == id) {
      for (uint32_t j = i; j + 1 < n; ++j) v.installed[j] = v.installed[j + 1];
      --n;
      break;
    }
}

// A mod item takes its slot: what sat there goes (the menu's records are all
// marked 1, which the hook's add keeps).
void fit(Vehicle& v, Record* r) {
  if (!r) return;
  uint32_t& n = countOf(v.component);
  // Runs from the end, so closing a gap moves only entries already looked at. Same slot means same
  // slot byte: tg_engine_2 with 0x22 pushes out tg_engine_1, while body panels, each with its own
  // byte, stay on together.
  for (uint32_t i = n; i-- > 0;)
    if (v.installed[i]->slot == r->slot && v.installed[i] != r) {
      for (uint32_t j = i; j + 1 < n; ++j) v.installed[j] = v.installed[j + 1];
      --n;
    }
  tgvparts::addTo(v.component, placed(r));
}

// An unknown preset changes no part but is still counted and synced. The race preset goes through
// fit, so its wing and engine replace what sat in those slots; the stripping presets only remove.
void applyPreset(Vehicle& v, uint32_t preset) {
  ++counters.presetCalls;
  if (preset == kBodyKeep1 || preset == kBodyKeep2)
    for (uint32_t id : kBodyParts) remove(v, id);
  else if (preset == kBodyKeep3)
    for (uint32_t id : kTrimParts) remove(v, id);
  else if (preset == racePreset())
    for (const char* n : {"tg_spoiler_race_wing", "tg_engine_2"})
      fit(v, tgvparts::record(tghash::joaat(n)));
  else if (tgtrackers::isTrackerPreset(preset))
    fit(v, tgvparts::record(kTrackers[0]));
  else if (tgtrackers::isTrackerFree(preset))
    for (uint32_t t : kTrackers) remove(v, t);
  sync(v);
}

// Writes the count at result + 4 and the array's address at result + 8. The array belongs to the
// caller until it goes back through tgVkFree. The 4 extra bytes make the allocation more than zero
// bytes for an empty list.
uint32_t* listResult(uint8_t* result, const std::vector<uint32_t>& hashes) {
  auto* a = (uint32_t*)malloc(hashes.size() * 4 + 4);
  memcpy(a, hashes.data(), hashes.size() * 4);
  arrays.push_back(a);
  ++counters.outstanding;
  const uint32_t n = (uint32_t)hashes.size();
  memcpy(result + 4, &n, 4);
  memcpy(result + 8, &a, 8);
  return a;
}

std::vector<uint32_t> partsOf(uint32_t slot) {
  std::vector<uint32_t> out;
  // Whatever slot is asked for, the answer is then 600 made-up hashes, 0x60000000 to 0x60000257.
  if (settings.slot600) {
    for (uint32_t i = 0; i < 600; ++i) out.push_back(0x60000000 + i);
    return out;
  }
  for (const Item& i : kItems)
    if (slotOf(i) == slot) out.push_back(hashOf(i));
  return out;
}

void addMenuRecords() {
  for (size_t s = 0; s < sizeof kSlots / sizeof kSlots[0]; ++s) {
    memset(&definitions[s], 0, sizeof definitions[s]);
    definitions[s].slot = hashOf(kSlots[s]);
  }
  int body = 0;
  for (const Item& i : kItems) {
    // Most items take 0x20 plus their slot's index, so tg_engine_1 gets 0x22. The eleven panels
    // get 0x60 to 0x6A, the two trims 0x6B and 0x6C, the siren parts 0x6D to 0x70. The pearl
    // paint's slot has no row, so it gets 0x1F.
    const int s = slotIndex(slotOf(i));
    const bool isBody = i.slot && (!strcmp(i.slot, "tg_slot_body") || !strcmp(i.slot, "tg_slot_police_siren"));
    // Each body and siren part its own byte: they don't make way for each other.
    Record* r = tgvparts::addRecord(hashOf(i), (uint8_t)(isBody ? 0x60 + body++ : 0x20 + s), 1);
    if (!r) continue;
    // With meta off no record has a definition. The test on s keeps an item without a slot row
    // from indexing before the array.
    if (!i.tagged && settings.meta && s >= 0) r->definition = &definitions[s];
    // reset has just gone back to catalogue mode, where the records carry the marks; setSirenMode
    // wipes them for the other modes.
    markDefinition(r, true);
    if (i.tagged) {
      r->tags = tags;
      r->tagStart = 0;
      r->tagEnd = 3;
      r->tagBase = 0;
    }
  }
}
// Extra items go round the first four slots: number 5 gets id 0x7F000005 and byte 0x21, which
// slotOfRecord reads back as the front bumper. It stops at the first record the catalogue does not
// take.
void addFillers() {
  for (int i = 0; i < fillers; ++i) {
    const int s = i % 4;
    Record* r = tgvparts::addRecord(0x7F000000u + (uint32_t)i, (uint8_t)(0x20 + s), 1);
    if (!r) break;
    if (settings.meta) r->definition = &definitions[s];
  }
}
void setGuard(bool on) {
  uint8_t* base = gameBase();
  if (!base) return;
  DWORD old = 0;
  // Protection works on whole pages, so naming one byte covers the page with the entry for the
  // slots of a kit. The next touch raises the guard exception once.
  VirtualProtect(base + 0x3816DB0, 1, on ? (PAGE_EXECUTE_READ | PAGE_GUARD) : PAGE_EXECUTE_READWRITE, &old);
}
void setAddByte(bool changed) {
  uint8_t* base = gameBase();
  if (!base) return;
  // 0x41 is the first byte of the add routine's row in kRows, so the unchanged case puts back what
  // the row wrote.
  base[0x3D1E560] = changed ? 0x90 : 0x41;
  FlushInstructionCache(GetCurrentProcess(), base + 0x3D1E560, 1);
}

// Asking is enough to make the vehicle, if its entity has a kit.
void* lookupObject(const uint64_t* e) {
  Hold hold;
  Vehicle* v = vehicleOf({e[0], e[1]});
  return v ? v->object : nullptr;
}
void* lookupComponent(uint32_t index) {
  Hold hold;
  // The test against 100 comes first because the subtraction is unsigned and would wrap for
  // smaller numbers.
  return index >= 100 && index - 100 < vehicles.size() ? vehicles[index - 100]->component : nullptr;
}
void onChanged(uint8_t* c) {
  Hold hold;
  if (Vehicle* v = byComponent(c)) sync(*v);
}
// Gives true only for a component that is none of these vehicles'. Otherwise the request ends
// here, even when the part is put off or ignored.
bool onFitting(uint8_t* c, Record* r) {
  Hold hold;
  Vehicle* v = byComponent(c);
  if (!v) return true;
  if (settings.fit == 0) {
    fit(*v, r);
    return false;
  }
  // A part asked for at frame 100 goes on when frame reaches 115. With eight already waiting, a
  // further one is dropped.
  if (settings.fit == 1 && v->lateCount < 8) {
    v->lateFrame[v->lateCount] = world::frame() + 15;
    v->late[v->lateCount++] = r;
  }
  return false;
}

// Nitrous: the car has it with an item in the nitrous slot or a capacity of its own.
bool nitrousNative(uint64_t id) {
  return id == kHasNitrous || id == kRefillNitrous || id == kNitrousFiring || id == kNitrousCapacity;
}
bool hasNitrous(Vehicle& v) {
  if (v.nitrousCapacity > 0) return true;
  for (uint32_t i = 0; i < countOf(v.component); ++i)
    if (slotOfRecord(v.installed[i]) == kNitrousSlot) return true;
  return false;
}
// Without a vehicle the two questions answer false and the two setters do nothing. Firing needs
// both the setting and a car that has nitrous.
void nitrous(Vehicle* v, uint64_t id, const Call& k) {
  if (id == kHasNitrous || id == kNitrousFiring) {
    k.putBool(v && hasNitrous(*v) && (id == kHasNitrous || settings.nitrousFiring));
    return;
  }
  if (!v) return;
  const float f = k.f(2);
  if (id == kNitrousCapacity) {
    // Stored before hasNitrous is asked, since a capacity above 0 counts as having it. Setting 0
    // therefore empties the level only when no nitrous item is on either.
    v->nitrousCapacity = f;
    if (f <= 0 && !hasNitrous(*v)) v->nitrousLevel = 0;
  } else if (hasNitrous(*v)) {
    v->nitrousLevel = f;
    ++v->refills;
  }
}

uint64_t catalogueHeader(uint8_t*) { return (uint64_t)(uintptr_t)tgvparts::catalogueHeader(); }
uint64_t catalogueEntries(uint8_t*) { return (uint64_t)(uintptr_t)tgvparts::entriesBase(); }

// The reader's routines reach the kits through jump entries; the add routine
// begins with the bytes the menu checks and calls on. The free routine's body
// (behind the jump the wallet checks) frees the list arrays.
const fixedcode::Entry kRows[] = {
    {0x007BA630, "vparts: vehicle object", (void*)&tgVkObject, nullptr, 0, nullptr, true},
    {0x00D35050, "vparts: mod component", (void*)&tgVkComponent, nullptr, 0, nullptr, true},
    {0x04E681D0, "vparts: kit record A", (void*)&tgVkRecordA, nullptr, 0, nullptr, true},
    {0x04E68150, "vparts: kit record B", (void*)&tgVkRecordB, nullptr, 0, nullptr, true},
    {0x01244DC0, "vparts: part in a slot", (void*)&tgVkPartInSlot, nullptr, 0, nullptr, true},
    {0x03816DB0, "vparts: slots of a kit", (void*)&tgVkSlots, nullptr, 0, nullptr, true},
    {0x03817190, "vparts: parts of a slot", (void*)&tgVkSlotParts, nullptr, 0, nullptr, true},
    {0x03D1E560, "vparts: add a mod item", nullptr,
     "41 57 41 56 41 55 41 54 56 57 55 53 48 81 EC 58 04 00 00 48 89 CE E8 85 00 00 00 48 81 C4 58 04 00 00 5B 5D 5F "
     "5E 41 5C 41 5D 41 5E 41 5F C3",
     22, nullptr, true},
    {0x03D1E600, "vparts: add a mod item, the stand-in's", (void*)&tgVkAdd, nullptr, 0, nullptr, true},
    {0x0AB83EB8, "vparts: catalogue header", nullptr, nullptr, 0, &catalogueHeader, true},
    {0x0AB83EC0, "vparts: catalogue entries", nullptr, nullptr, 0, &catalogueEntries, true},
    {0x04D9C150, "vparts: the free routine's body", (void*)&tgVkFree, nullptr, 0, nullptr, true},
};

// Runs while static objects are set up and must stay below vehicles, settings, arrays and twins,
// which reset uses: objects in one file are initialised from top to bottom. The commas keep the
// order, so the callbacks and rows are in place before tgvparts::reset runs.
const bool registered = (tgvparts::extend({&reset, &lookupObject, &lookupComponent, &onChanged, &onFitting}),
                         fixedcode::addRows(kRows, (int)(sizeof kRows / sizeof kRows[0])),
                         story::addPart({&native, &configure, &frame, &dump}), tgvparts::reset(), true);
}  // namespace

const Item* items(int* n) {
  *n = (int)(sizeof kItems / sizeof kItems[0]);
  return kItems;
}
const Slot* slots(int* n) {
  *n = (int)(sizeof kSlots / sizeof kSlots[0]);
  return kSlots;
}
const Kit* kits(int* n) {
  *n = (int)(sizeof kKits / sizeof kKits[0]);
  return kKits;
}
uint32_t hashOf(const Item& i) { return i.hash ? i.hash : tghash::joaat(i.name); }
// The slot's name wins; slotHash counts only for items without one, such as the paints.
uint32_t slotOf(const Item& i) {
  if (i.slot) return tghash::joaat(i.slot);
  return i.slotHash;
}
uint32_t hashOf(const Slot& s) { return s.hash ? s.hash : tghash::joaat(s.name); }
const Stats& stats() { return counters; }

// Back to the start state, with a fresh set of menu records. Pointers to vehicles, their arrays or
// unreturned lists are dead afterwards.
void reset() {
  Hold hold;
  // The page guard and the changed byte are undone first, while the old settings still tell that
  // they were set.
  if (settings.guard) setGuard(false);
  if (settings.addChanged) setAddByte(false);
  for (Vehicle* v : vehicles) delete v;
  vehicles.clear();
  settings = Settings{};
  counters = Stats{};
  twins.clear();
  sirenAdds = 0;
  // Wipes the twins' memory, which can only happen now that the vehicles pointing into it are
  // deleted.
  if (sirenBlock) placeDecoys(false);
  for (void* a : arrays) free(a);
  arrays.clear();
  // These choices hold for one build: they are taken over here and set back to the defaults. Both
  // must be in place before the records are added, which read them.
  settings.meta = nextMeta;
  fillers = nextFillers;
  nextMeta = true;
  nextFillers = 0;
  addMenuRecords();
  addFillers();
  publish();
}

// Writes the catalogue's two pointers at the same offsets as the two catalogue rows in kRows.
void publish() {
  uint8_t* base = gameBase();
  if (!base) return;
  void* header = tgvparts::catalogueHeader();
  void* entries = tgvparts::entriesBase();
  memcpy(base + 0xAB83EB8, &header, 8);
  memcpy(base + 0xAB83EC0, &entries, 8);
}

void frame(int64_t f) {
  Hold hold;
  for (Vehicle* v : vehicles)
    for (int i = 0; i < v->lateCount;) {
      // After a part is taken out, i stays where it is, because the next one has moved into its
      // place.
      if (v->lateFrame[i] > f) {
        ++i;
        continue;
      }
      Record* r = v->late[i];
      for (int j = i; j + 1 < v->lateCount; ++j) v->late[j] = v->late[j + 1], v->lateFrame[j] = v->lateFrame[j + 1];
      --v->lateCount;
      fit(*v, r);
    }
}

bool native(uint64_t id, NativeContext* ctx) {
  // Other natives are turned away before the lock is taken. A true result means the native was
  // handled here, even if it found no vehicle.
  if (id != kPartInSlotNative && id != kSlotNative && id != kPaintNative && id != kApplyPreset &&
      id != kItemsNative && id != kPresetsNative && !nitrousNative(id))
    return false;
  Hold hold;
  const Call k{ctx};
  if (id == kSlotNative) {
    ++counters.slotNativeCalls;
    const Record* r = tgvparts::record((uint32_t)k.w(0));
    const uint32_t slot = r ? slotOfRecord(r) : 0;
    // With its paint setting off, the secondary or fourth slot is answered with 0, as for an item
    // that is not in the catalogue.
    k.put(0, (slot == kSecondary && !settings.secondaryPaints) || (slot == kFourth && !settings.fourthPaints) ? 0 : slot);
    return true;
  }
  if (id == kPaintNative) {
    const Item* i = itemOf((uint32_t)k.w(0));
    if (!i || !i->paint) {
      k.putBool(false);
      return true;
    }
    const int32_t rgb[3] = {i->red, i->green, i->blue};
    // The colours go out as 4-byte integers through arguments 1 to 3; a null pointer is passed
    // over.
    for (int n = 0; n < 3; ++n)
      if (void* p = k.ptr(1 + n)) memcpy(p, &rgb[n], 4);
    k.putBool(true);
    return true;
  }
  Vehicle* v = vehicleOf(k.e(0));
  if (id == kPartInSlotNative) {
    const uint32_t slot = (uint32_t)k.w(2);
    // Three answers: the slot's own hash when the vehicle is unknown or lacks that slot, 0 when
    // the slot is there but empty, else the id of the part in it. The slotAnswer setting forces
    // the first.
    uint32_t part = slot;
    if (v && !settings.slotAnswer)
      for (int n = 0; n < v->slotCount; ++n)
        if (v->slots[n] == slot) {
          part = 0;
          for (uint32_t i = 0; i < countOf(v->component); ++i)
            if (slotOfRecord(v->installed[i]) == slot) part = v->installed[i]->id;
        }
    k.put(0, part);
    return true;
  }
  if (id == kApplyPreset) {
    if (v) applyPreset(*v, (uint32_t)k.w(2));
    return true;
  }
  if (nitrousNative(id)) {
    nitrous(v, id, k);
    return true;
  }
  if (void* out = k.ptr(2)) {
    // The caller gets the address of the vehicle's own array, not a copy, so it sees what a later
    // sync writes. An unknown vehicle gives a null pointer.
    Array* a = v ? (id == kItemsNative ? &v->items : &v->presets) : nullptr;
    memcpy(out, &a, 8);
  }
  return true;
}

// Gives 0 for a key that is not for this code, 1 when it was applied and -1 for an unknown key or
// a bad value.
int configure(const std::string& key, const std::string& value) {
  if (key.rfind("vparts-", 0) != 0) return 0;
  Hold hold;
  char* end = nullptr;
  const long long n = strtoll(value.c_str(), &end, 10);
  // The whole text must be a number: for "12x" end stops at the x, and for an empty value end
  // alone would not tell.
  const bool number = !value.empty() && *end == 0;
  const bool flag = number && (n == 0 || n == 1);
  if (key == "vparts-fitted" && number) {
    settings.fitted = n;
    // Vehicles already made are synced at once, so the new count shows without a change of parts.
    // A negative number brings the real count back.
    for (Vehicle* v : vehicles) sync(*v);
  } else if (key == "vparts-slot-600" && flag) {
    settings.slot600 = n;
  } else if (key == "vparts-list-fault" && flag) {
    settings.listFault = n;
  } else if (key == "vparts-guard" && flag) {
    settings.guard = n;
    setGuard(n);
  } else if (key == "vparts-add-bytes" && (value == "changed" || value == "same")) {
    settings.addChanged = value == "changed";
    setAddByte(settings.addChanged);
  } else if (key == "vparts-fit" && (value == "normal" || value == "late" || value == "ignored")) {
    settings.fit = value == "normal" ? 0 : value == "late" ? 1 : 2;
  } else if (key == "vparts-nitrous-firing" && flag) {
    settings.nitrousFiring = n;
  } else if (key == "vparts-secondary-paints" && flag) {
    settings.secondaryPaints = n;
  } else if (key == "vparts-fourth-paints" && flag) {
    settings.fourthPaints = n;
  } else if (key == "vparts-siren" && (value == "catalogue" || value == "search" || value == "none")) {
    setSirenMode(value == "catalogue" ? 0 : value == "search" ? 1 : 2);
  } else if (key == "vparts-tracker" && (value == "none" || value == "fitted" || value == "stays")) {
    // Only vehicles first seen after this start with the tracker; vparts-tracker-refit fits it to
    // those already made.
    settings.tracker = value == "none" ? 0 : value == "fitted" ? 1 : 2;
    // Staying on: the remove call takes off only parts marked required.
    for (uint32_t t : kTrackers)
      if (Record* r = tgvparts::record(t)) r->required = settings.tracker == 2 ? 0 : 1;
  } else if (key == "vparts-tracker-presets" && flag) {
    settings.trackerPresets = n;
  } else if (key == "vparts-tracker-refit" && value == "1") {
    for (Vehicle* v : vehicles) {
      fit(*v, tgvparts::record(kTrackers[0]));
      sync(*v);
    }
  } else if (key == "vparts-siren-refuse" && number && n >= 0) {
    settings.sirenRefuse = (int)n;
  } else if (key == "vparts-siren-untaken" && number && n >= 0) {
    settings.sirenUntaken = (int)n;
  } else if (key == "vparts-part-answer" && (value == "slot" || value == "kit")) {
    settings.slotAnswer = value == "slot";
  } else if ((key == "vparts-meta" && flag) || (key == "vparts-catalogue" && number && n >= 0 && n <= 0x40000)) {
    const bool meta = key == "vparts-meta" ? n != 0 : settings.meta;
    const int more = key == "vparts-catalogue" ? (int)n : fillers;
    // Nothing changes yet: the next reset builds the catalogue with these. The 64 on top leave
    // room for the 39 menu items.
    nextMeta = meta;
    nextFillers = more;
    tgvparts::reserve(more + 64);
  } else {
    return -1;
  }
  return 1;
}

void dump(FILE* f) {
  Hold hold;
  for (Vehicle* v : vehicles) {
    fprintf(f, "vkit %016llX:%016llX kit %08X id %u slots", (unsigned long long)v->e.a, (unsigned long long)v->e.b,
            v->kitHash, *reinterpret_cast<uint32_t*>(v->component + 0x9C));
    for (int n = 0; n < v->slotCount; ++n) fprintf(f, " %08X", v->slots[n]);
    fprintf(f, " fitted");
    for (uint32_t i = 0; i < countOf(v->component); ++i) fprintf(f, " %08X", v->installed[i]->id);
    fprintf(f, "\n");
    fprintf(f, "vnitrous %016llX:%016llX has %d level %.2f capacity %.1f refills %d\n", (unsigned long long)v->e.a,
            (unsigned long long)v->e.b, hasNitrous(*v) ? 1 : 0, v->nitrousLevel, v->nitrousCapacity, v->refills);
  }
}
// Finds something only in search mode, as the other modes and reset empty the list of twins.
const void* sirenTwin(uint32_t item) {
  Hold hold;
  for (auto& t : twins)
    if (t.second->id == item) return t.second;
  return nullptr;
}
// The same page that placeDecoys guards. Null until a siren mode has been set, since this does not
// make the block itself.
const void* sirenGuardPage() { return sirenBlock ? sirenBlock + kFiller + 0x1000 : nullptr; }

// The two outputs are written only when the result is true.
bool nitrousOf(uint64_t a, uint64_t b, float* level, float* capacity) {
  Hold hold;
  Vehicle* v = vehicleOf({a, b});
  if (!v) return false;
  *level = v->nitrousLevel;
  *capacity = v->nitrousCapacity;
  return true;
}
}  // namespace vkits

using namespace vkits;

extern "C" {
void* tgVkObject(const uint64_t* e) { return tgVpEntityLookup(e); }
// Two steps, as in the reader's own path: entity to object, then the component index stored in the
// object to the component.
void* tgVkComponent(const uint64_t* e) {
  uint8_t* o = (uint8_t*)tgVpEntityLookup(e);
  return o ? tgVpComponentLookup(*reinterpret_cast<uint32_t*>(o + tgvparts::kComponentIndex)) : nullptr;
}
void* tgVkRecordA(uint32_t kit) {
  Hold hold;
  Vehicle* v = byKit(kit);
  return v ? v->recordA : nullptr;
}
void* tgVkRecordB(uint32_t kit) {
  Hold hold;
  Vehicle* v = byKit(kit);
  return v ? v->recordB : nullptr;
}
// Unlike the native, this gives 0 and not the slot's hash when the kit lacks the slot. If several
// parts share the slot, as siren parts do, the last one in the list is given.
void tgVkPartInSlot(uint32_t* out, uint32_t kit, uint32_t slot) {
  Hold hold;
  *out = 0;
  Vehicle* v = byKit(kit);
  if (!v) return;
  for (uint32_t i = 0; i < countOf(v->component); ++i)
    if (slotOfRecord(v->installed[i]) == slot) *out = v->installed[i]->id;
}
void tgVkSlots(uint32_t kit, uint8_t* result) {
  Hold hold;
  ++counters.slotCalls;
  if (settings.listFault) {
    // A write through null raises an access violation; volatile keeps the compiler from dropping
    // the store.
    volatile uint32_t* bad = nullptr;
    *bad = kit;
  }
  // For an unknown kit the result is left as the caller had it, and no array is handed out.
  if (Vehicle* v = byKit(kit)) listResult(result, std::vector<uint32_t>(v->slots, v->slots + v->slotCount));
}
void tgVkSlotParts(uint32_t kit, uint32_t slot, uint8_t* result) {
  Hold hold;
  ++counters.listCalls;
  Vehicle* v = byKit(kit);
  if (!v) return;
  bool has = false;
  // A slot the vehicle does not have gets no list at all, even if the catalogue holds parts for
  // it.
  for (int n = 0; n < v->slotCount; ++n) has |= v->slots[n] == slot;
  if (has) listResult(result, partsOf(slot));
}
// Only arrays from listResult are freed and counted. Any other pointer, or the same one a second
// time, is left alone, and the answer is 0 either way.
uint64_t tgVkFree(void* array) {
  Hold hold;
  for (size_t i = 0; i < arrays.size(); ++i) {
    if (arrays[i] != array) continue;
    arrays.erase(arrays.begin() + (long)i);
    free(array);
    ++counters.frees;
    --counters.outstanding;
    break;
  }
  return 0;
}
void tgVkAdd(uint8_t* recordB, void* entry, uint64_t, uint64_t) {
  // A refused siren part: the routine faults (before the lock is taken). An
  // untaken one: it returns as usual and the part is not on.
  bool untaken = false;
  for (uint32_t h : kSirenParts)
    if (entry && ((Record*)entry)->id == h) {
      // Counts siren parts over all vehicles since the last reset. With the refuse setting at 2,
      // the second one faults; with the untaken setting at 3, the third and later ones are not
      // fitted.
      ++sirenAdds;
      if (sirenAdds == settings.sirenRefuse) {
        volatile uint32_t* bad = nullptr;
        *bad = h;
      }
      untaken = settings.sirenUntaken && sirenAdds >= settings.sirenUntaken;
    }
  Hold hold;
  // An untaken part still counts as a call; a refused one has faulted before this point.
  ++counters.addCalls;
  if (untaken) return;
  // The caller names the vehicle only by its record B, so the address is compared. An unknown one
  // fits nothing.
  for (Vehicle* v : vehicles)
    if (v->recordB == recordB) fit(*v, (Record*)entry);
}
}
