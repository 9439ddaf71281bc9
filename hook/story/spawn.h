// The game's script machine, entity creation tasks and map markers.
#pragma once
#include <cstdint>
#include <vector>

#include "torvalen.h"

namespace spawn {
// Offsets of the known build's script machine.
constexpr uint64_t kTlsPool = 0x1470;          // ScriptThreadTls: HandlePool*
constexpr uint64_t kTlsThread = 0x1478;        // ScriptThreadTls: current ScriptThread*
constexpr uint64_t kProgramHash = 0x10;        // ScriptProgram: u32 name hash
constexpr uint64_t kProgramTypes = 0x30;       // ScriptProgram: TypeRecord array
constexpr uint64_t kProgramRangeCount = 0x144; // ScriptProgram: u32
constexpr uint64_t kProgramRanges = 0x148;     // ScriptProgram: TypeRange array
constexpr uint64_t kRangeSize = 24;
constexpr uint64_t kRecordSize = 136;
constexpr uint64_t kRecordKey = 16;
constexpr uint64_t kRecordToken = 0x1C;
constexpr uint64_t kRecordModule = 0x50;
constexpr uint64_t kPoolEntries = 0x1610;
constexpr uint64_t kPoolEntrySize = 0x161C;
constexpr uint64_t kTaskState = 0x12;
constexpr uint64_t kTaskError = 0x20;
constexpr uint64_t kTaskResult = 0x28;
constexpr uint64_t kLow56 = 0x00FFFFFFFFFFFFFFull;

struct TypeRange {
  uint64_t module;
  uint32_t hash;
  uint32_t pad;
  uint32_t first;
  uint32_t end;
};
static_assert(sizeof(TypeRange) == 24);

// ---- guarded reads (guarded.cpp) ----
bool readable(uint64_t address, uint64_t length);
bool readGuarded(uint64_t address, void* out, uint64_t length);
bool inGameImage(uint64_t address);
// The copy behind a fault guard, without the page test.
bool copyGuarded(void* to, const void* from, uint64_t length);

// ---- the script thread (machine.cpp) ----
uint64_t probeTlsSlot(int32_t slot);
uint64_t currentScriptThread();
uint64_t tlsBlock();
uint32_t taskType(uint64_t key);
uint64_t taskObject(uint32_t handle);
int32_t cachedTlsSlot();

// ---- heap walks (heaps.cpp) ----
using HeapVisitor = void (*)(void* capture, uint64_t address, uint64_t word);
// Old space, then young space, at most budget bytes read in all.
void walkHeaps(HeapVisitor visit, void* capture, std::vector<uint64_t>& buffer, uint64_t budget = 0x40000000ull);
struct FindRequest {
  uint64_t out;
  uint64_t wantedType;
  uint32_t refOffset;
  uint32_t tokens[2];
  uint64_t module;
};
uint64_t findObject(FindRequest& request);

// ---- the gate and the tasks (gate.cpp, tasks.cpp) ----
bool ready(const char* caller);
// removeWith: the native that deletes what the create makes should it land
// after the wait gave up (0 for a give).
int waitTask(uint64_t task, Entity* out, const char* name, uint64_t removeWith);
constexpr int kTaskFrames = 300;
// The wait also lasts this long (ms) before it gives up.
constexpr uint64_t kTaskFloorMs = 12000;
// Tests: another floor.
void setTaskFloorMs(uint64_t ms);
// What the game's pin function fills; its first u32 is the pinned object's handle.
struct PinRecord {
  uint32_t handle;
  uint8_t rest[28];
};
static_assert(sizeof(PinRecord) == 32);
// A task's status byte: below this it runs; 5 done, above it ended otherwise.
constexpr uint8_t kTaskEnded = 5;
// Looks at the task through the record's current handle: true when it has
// ended (copy then holds its first 64 bytes).
bool taskDone(const PinRecord& pin, uint8_t* copy);
// A create given up on has ended (copy as taskDone gives it): deletes what it
// made, with removeWith; game thread, outside any script.
void removeLate(const char* name, uint64_t removeWith, const uint8_t* copy);

// ---- pins held while scripts wait (pins.cpp); game thread only ----
// Pins the task into a record of the hook's own, owned by the calling script's
// fiber; null when the game gave no handle or its pin function faulted. name
// and removeWith as waitTask has them.
PinRecord* holdPin(uint64_t task, const char* name, uint64_t removeWith);
// Unpins and gives the record back.
void releasePin(PinRecord* pin);
// The wait gave up: the record is unpinned once its task has ended, and what
// a create made then is deleted (tickPins).
void abandonPin(PinRecord* pin);
// Before a script's fiber is deleted: unpins what its wait still holds.
void releaseScriptPins(void* fiber);
// Each tick: unpins the given-up records whose tasks have ended now.
void tickPins();
// Records in use (waiting or given up).
size_t heldPins();

// ---- map markers (markers.cpp) ----
constexpr uint32_t kDefaultStyle = 0x85C4987Bu;
void tickMarkers();
void clearMarkers();
uint32_t addMarkerAt(const char* name, const float* position, uint32_t style, const Entity& entity);
size_t markerCount();
}  // namespace spawn
