// The stand-in's vehicle-part machinery: catalogue, vehicles and their part
// components, reached by the code of vparts_code.S.
#pragma once
#include <cstdint>

namespace tgvparts {
// Field offsets the code in vparts_code.S uses.
constexpr uint32_t kComponentIndex = 0x1C8;  // vehicle object: u32 component index
constexpr uint32_t kCount = 0x230;           // component: u32 installed parts
constexpr uint32_t kList = 0x234;            // component: record pointer array
constexpr uint32_t kAddition = 0x248;        // component: pending additions
constexpr uint32_t kRemoval = 0x250;         // component: pending removals
constexpr int kCapacity = 64;

// A part record of the catalogue. The hook's part service reads +0x18 to
// +0x20; the menu's reader reads the same byte +0x19 as the kind (1 = a mod
// item) and the definition, tags and item hash.
struct Record {
  uint8_t pad0[0x10];
  void* definition;  // +0x10: u32 slot hash at +0x0C
  uint8_t slot;      // +0x18
  uint8_t required;  // +0x19 (1 = required)
  uint8_t pad1[6];
  uint32_t id;       // +0x20
  uint8_t pad2[8];
  uint32_t tagEnd;   // +0x2C
  uint8_t pad3[0x20];
  uint32_t* tags;    // +0x50
  uint8_t pad4[0x18];
  uint8_t tagStart;  // +0x70
  uint8_t tagBase;   // +0x71
  uint8_t pad5[0xE];
};
static_assert(sizeof(Record) == 0x80);

// A pending part list: u32 count at +12, record pointers from +16.
struct PartList {
  uint8_t pad[12];
  uint32_t count;
  Record* parts[kCapacity];
};

// Catalogue ids (slot in the second byte): 0x1101, 0x1102 (slot 1), 0x1201 (slot 2,
// required), 0x1301, 0x1302, 0x1303 (slot 3), 0x1401 (slot 4).
constexpr uint32_t kPartIds[] = {0x1101, 0x1102, 0x1201, 0x1301, 0x1302, 0x1303, 0x1401};

// The vehicles that have a part component: the player's car and a second one.
constexpr uint64_t kVehicleA = 0x0000000200000001ull, kVehicleB[] = {0x9, 0xA};
// An entity whose lookup faults.
constexpr uint64_t kFaultB = 0xFA;

struct Stats {
  int lockDepth;
  int lockCalls;
  int addCalls;
  int removeCalls;
  int unlockedCalls;  // add/remove calls made without the lock
  uint32_t lastAddRequired;
};

// More of the world, set by the stand-in's mod kits (vkits.cpp) where they
// are linked: records after the hook's seven, vehicles and components beyond
// 9 and 10, a word on every change of a component's list, and the fit's
// behaviour (false: the add is not made now).
struct Extension {
  void (*reset)();
  void* (*object)(const uint64_t* entity);
  void* (*component)(uint32_t index);
  void (*changed)(uint8_t* component);
  bool (*fitting)(uint8_t* component, Record* record);
};
void extend(const Extension& e);
// Room for n records after the hook's seven (the old ones are dropped);
// the catalogue's count follows.
void reserve(int n);
// A new record after the others (null when full); its offset goes in the
// catalogue.
Record* addRecord(uint32_t id, uint8_t slot, uint8_t required);
// The catalogue header and entries base as the game's variables hold them.
void* catalogueHeader();
void* entriesBase();
// Adds the record to a component's list as the add function does.
void addTo(uint8_t* component, Record* r);

// Fresh state: catalogue filled, vehicle 9 with 0x1101 and 0x1301 installed,
// vehicle 10 with nothing; both pending lists empty.
void reset();
const Stats& stats();
Record* record(uint32_t id);
// The component of vehicle 9 or 10 (b word), or null.
uint8_t* component(uint64_t b);
PartList& additions(uint64_t b);
PartList& removals(uint64_t b);
void install(uint64_t b, uint32_t id);
// Installed ids of the vehicle, in order, into out; returns their number.
int installed(uint64_t b, uint32_t* out, int max);
}  // namespace tgvparts

extern "C" {
extern void* tgVpCatalogueHolder;
extern void* tgVpBaseHolder;
extern uint8_t tgVpLockObject[64];
void tgVpAddHandler(void*);
void tgVpRemoveHandler(void*);
void* tgVpEntityLookup(const uint64_t* e);
void* tgVpComponentLookup(uint32_t index);
}
