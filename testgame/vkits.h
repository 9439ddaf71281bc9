// The stand-in's mod kits over the one part catalogue of vparts.cpp: the
// game's mod item records (slots, names, paints, tags), the kits of the parts
// models with their slots and parts, kit records A and B kept in step with
// the part components, the preset natives and the routines at the known
// build's fixed addresses that the menu's parts reader calls.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct NativeContext;

namespace vkits {
// The game's data: one row per mod item (name hashed with joaat unless hash is set).
struct Item {
  const char* name;
  const char* title;   // the name the menu's parts file gives it
  uint32_t hash;       // 0: joaat(name)
  const char* slot;    // slot name (joaat), or null with slotHash
  uint32_t slotHash;   // 0: joaat(slot); with slot null and 0: no slot
  uint8_t red, green, blue;
  bool paint;          // answers the paint colour native
  bool tagged;         // tag 3 in its tag array
};
const Item* items(int* n);
// A slot of the game: hash (joaat of name unless set), the menu shows it under category.
struct Slot {
  const char* name;
  uint32_t hash;
  const char* category;
  const char* title;
};
const Slot* slots(int* n);
struct Kit {
  const char* model;  // model name, or null with modelKey
  uint64_t modelKey;
  const char* kit;    // kit name (joaat)
  const char* title;
  const char* slots;  // slot names separated by ','
};
const Kit* kits(int* n);

uint32_t hashOf(const Item& i);
uint32_t slotOf(const Item& i);
uint32_t hashOf(const Slot& s);

// Fresh state (called by tgvparts::reset).
void reset();
// Places the header and entries pointers in the fixed space (after a regrow).
void publish();
// Frames: late fits land.
void frame(int64_t f);
bool native(uint64_t id, NativeContext* ctx);
// Settings: 1 taken, -1 bad value, 0 not one of these.
// vparts-fitted N (the player's car's kit record B counts N fitted items),
// vparts-slot-600 1 (the parts routine lists 600 parts for every slot),
// vparts-add-bytes changed|same (the add routine's first byte),
// vparts-guard 1 (a guard page at the kit-slot routine), vparts-list-fault 1,
// vparts-fit normal|late|ignored, vparts-meta 0|1 (definition pointers kept or
// cut), vparts-catalogue N (N more mod items), vparts-part-answer slot|zero,
// vparts-nitrous-firing 1 (nitrous burns), vparts-secondary-paints 0 and
// vparts-fourth-paints 0 (the slot native gives those paints no slot),
// vparts-siren catalogue|search|none (where the siren's part definitions are),
// vparts-siren-refuse N (the add routine faults on the Nth siren part).
int configure(const std::string& key, const std::string& value);
void dump(FILE* f);
// Search mode's twin of a siren part once a vehicle holds it (null before),
// and the guard page beside the twins.
const void* sirenTwin(uint32_t item);
const void* sirenGuardPage();
// A kit vehicle's nitrous level and capacity of its own; false when it has no
// part component.
bool nitrousOf(uint64_t a, uint64_t b, float* level, float* capacity);

struct Stats {
  int frees, listCalls, slotCalls, addCalls, presetCalls, slotNativeCalls;
  int outstanding;  // list arrays not freed
};
const Stats& stats();
}  // namespace vkits

extern "C" {
void* tgVkObject(const uint64_t* entity);
void* tgVkComponent(const uint64_t* entity);
void* tgVkRecordA(uint32_t kit);
void* tgVkRecordB(uint32_t kit);
void tgVkPartInSlot(uint32_t* out, uint32_t kit, uint32_t slot);
void tgVkSlots(uint32_t kit, uint8_t* result);
void tgVkSlotParts(uint32_t kit, uint32_t slot, uint8_t* result);
uint64_t tgVkFree(void* array);
void tgVkAdd(uint8_t* recordB, void* entry, uint64_t zero, uint64_t flag);
}
