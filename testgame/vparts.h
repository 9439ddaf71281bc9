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

// A part record of the catalogue.
struct Record {
  uint8_t pad0[0x18];
  uint8_t slot;      // +0x18
  uint8_t required;  // +0x19 (1 = required)
  uint8_t pad1[6];
  uint32_t id;       // +0x20
  uint32_t pad2;
};
static_assert(sizeof(Record) == 0x28);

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
}
