// The menu's own entity creation: the game's asynchronous create natives,
// called with a token of the task type from the running script program or one
// lent to the thread for the call, their tasks held and waited for.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace vspawn {

using game::Entity;
using game::Vector3;

constexpr uint32_t kKnownBuild = 0x6AF783D4u;
constexpr uint64_t kVehicleType = 0xB160382E3F59FF92ull;
constexpr uint64_t kPedType = 0x50C400F33D4A0D55ull;
constexpr uint64_t kObjectType = 0x5A67CA801EB43EC7ull;

// The thread's program slot written for one call, and what it held.
struct LendRecord {
  uint64_t* slot = nullptr;
  uint64_t own = 0;
};
void restore(LendRecord& record);

bool findGameImage();
uint64_t currentProgram();
int tlsSlot();
uint32_t taskTypeToken(uint64_t program, uint64_t type);
uint64_t findLender(uint64_t program, uint64_t type);
bool chooseProgram(uint64_t& program, uint64_t type, const char* label, uint32_t* token, uint64_t* lender,
                   std::string* error);
bool lendProgram(LendRecord& record, uint64_t lender, std::string* error);
// Tests: the caches, the reported pairs and the read setting forgotten.
void forgetLearned();

bool createPed(uint64_t model, const Vector3& position, float heading, Entity* out, std::string* error = nullptr);
bool createVehicle(uint64_t model, const Vector3& position, float heading, Entity* out,
                   std::string* error = nullptr);
bool createObject(uint64_t model, const Vector3& position, Entity* out, std::string* error = nullptr);
bool gaveUp();
// A line for the Diagnostics page: per kind, the thread's own type, a lent one or none.
std::string statusText();
// Each frame: deletes what the given-up creates made after all, this copy's
// (watchLate, by the task) and the copy's before a reload (by kind, model and
// spot).
void tickLate(double now);
void watchLate(double now);
size_t lateCount();
// The undo chain's step: every task still held is let go; the creates still
// being made, and those the copy before left and this one has not found,
// noted for the next copy with what stands by their spots now (never taken
// for them).
void shutdown();
// The game layer's create through the hook: under way until its entity is
// listed (no late create is judged meanwhile).
void beginOwnCreate();
void endOwnCreate();
// Tests: the creates an earlier copy left forgotten, looked for again.
void forgetLeft();

bool giveItem(const Entity& ped, uint32_t item, int count, std::string* error = nullptr);
bool giveItemWith(const Entity& ped, uint32_t item, uint64_t a, uint64_t b, uint64_t c,
                  std::string* error = nullptr);
bool giveItemTo(const Entity& ped, const uint8_t* container, uint32_t item, int count, uint64_t c,
                std::string* error = nullptr);

}  // namespace vspawn
