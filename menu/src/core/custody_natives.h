// The natives the story character's custody calls, by hash.
#pragma once

#include <cstdint>

#include "core/native.h"
#include "core/story.h"

namespace game {
// Several of these hashes also stand in engine.cpp, and kSetEntityVisible in create.cpp too, each
// written out separately. A changed hash has to be changed in each place.
constexpr uint64_t kChangePlayerPed = 0x0AB768C90340657Cull;
constexpr uint64_t kSetEntityVisible = 0x37B27ED0E86B4B03ull;
constexpr uint64_t kIsEntityVisible = 0x805BFB3500369134ull;
constexpr uint64_t kSetEntityCollision = 0xF6BAC47309907DF6ull;
constexpr uint64_t kFreezeEntity = 0x294E68AB82610485ull;
// This and kSetCanBeDamaged form a pair with opposite senses: engine::setInvincible sends its flag
// to the first and the negated flag to the second.
constexpr uint64_t kSetInvincible = 0x3BD903475A3C78C9ull;
constexpr uint64_t kSetCanBeDamaged = 0x46F179E0F2F92ADDull;
constexpr uint64_t kNoLongerNeeded = 0xE9D4698BB68E2D07ull;
constexpr uint64_t kSetPedIntoVehicle = 0x61E3F9C208A4F29Dull;
constexpr uint64_t kSetEntityHeading = 0xBA3B9AE430D463F9ull;
constexpr uint64_t kSetCoordsNoOffset = 0x53E25C7ADC65CCAEull;
constexpr uint64_t kPedInSeat = 0x8F49AC9944BF22DDull;
constexpr uint64_t kIsPedInAnyVehicle = 0xE2DA35F466854298ull;
constexpr uint64_t kVehiclePedIsUsing = 0xE5D157829F6B52FEull;
constexpr uint64_t kIsEntityDead = 0x18AFB44582A4E077ull;
constexpr uint64_t kIsPedDeadOrDying = 0x7736AFC7CCE82124ull;
constexpr uint64_t kIsPedHuman = 0x566D8862467FF9E2ull;
constexpr uint64_t kIsPedAPlayer = 0x73934974EDACB3CBull;
constexpr uint64_t kPopulationType = 0x492847A4521D779Dull;
constexpr uint64_t kGetHealth = 0x158C3F087DC97878ull;
constexpr uint64_t kGetMaxHealth = 0x92E8F3C3EA28A89Full;
constexpr uint64_t kSetHealth = 0x742054EA53D89812ull;
constexpr uint64_t kSetMissionEntity = 0xF7D1A79123E63D77ull;
constexpr uint64_t kModelNoLongerNeeded = 0xD742B065B5269106ull;
// engine::clearTasks uses this same hash when asked to clear at once, and a different one
// otherwise.
constexpr uint64_t kClearTasksNow = 0x834CDF67555CB075ull;
constexpr uint64_t kPedReady = 0x317FC19343F91A7Bull;
constexpr uint64_t kReadyToRender = 0x273014C35F437051ull;
constexpr uint64_t kGetPersistent = 0xCFF4391AEED220A9ull;
constexpr uint64_t kCreatePersistent = 0x9A7C26AEB0891C98ull;
constexpr uint64_t kPedOfRecord = 0x9351E011CE38F58Eull;
constexpr uint64_t kRecordOfPed = 0xC2AFEF69CD5E1C47ull;
constexpr uint64_t kCharacterHash = 0xE14D40F7F7B2B95Dull;
constexpr uint64_t kPlayerCharacter = 0x6BB683FC651CCE47ull;
constexpr uint64_t kIsRecordValid = 0x6ECCAA0C7FF20C03ull;
constexpr uint64_t kIsRecordDead = 0x59F8BD2814674C73ull;
constexpr uint64_t kRevive = 0x687EADEAB6573D32ull;
constexpr uint64_t kForceSpawn = 0x88668B8DF3523C56ull;
constexpr uint64_t kForceDespawn = 0x093C2D7884DFB077ull;
constexpr uint64_t kScreenFadedOut = 0x20D007B80AB8D37Full;
constexpr uint64_t kSwitchInProgress = 0xAD6886E212DF34E0ull;
constexpr uint64_t kOtherProtagonist = 0x11826210DD9800F0ull;
constexpr uint64_t kCreateCamera = 0x15B993B9A8320786ull;
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;
constexpr uint64_t kGameplayCamRot = 0xA7D6A859FDAD2D4Aull;
constexpr uint64_t kGameplayCamFov = 0x311391AF095691A5ull;
constexpr uint64_t kSetCamCoord = 0x611B6219061182BEull;
constexpr uint64_t kSetCamRot = 0xF52878E69C20597Eull;
constexpr uint64_t kSetCamFov = 0x77262BD6D89991A6ull;
constexpr uint64_t kIsCamRendering = 0x3AC92C60BBEA0759ull;
constexpr uint64_t kDestroyCam = 0x2802AEBAB1981F49ull;
constexpr uint64_t kSetCamActive = 0x9EC7FF3778D6A435ull;
constexpr uint64_t kRenderScriptCams = 0x1B6BD1B0CCD7EE98ull;

// Script cameras: one on or off, and rendering them or the game's, at once.
inline void setCamActive(int camera, bool active) { invokeNative(kSetCamActive, (int32_t)camera, active); }
// The casts fix each argument's type as int32_t, whereas setCamActive above passes its flag on as
// a bool. Since the argument types go into the invokeNative call, keep them when editing.
inline void renderScriptCams(bool render) {
  invokeNative(kRenderScriptCams, (int32_t)render, (int32_t)0, (int32_t)0, (int32_t)1, (int32_t)0, (int32_t)0);
}

// Raises the count of body changes running for its scope.
struct BusyScope {
  // A count lets scopes nest: an inner one takes it from 1 to 2 and back to 1, so the outer change
  // still reads as running. The destructor lowers it on early returns as well.
  BusyScope() { ++storyState().busy; }
  ~BusyScope() { --storyState().busy; }
  // A copy would skip the increment yet still run the destructor. One scope and its copy would
  // give +1, -1, -1 and leave the count at -1.
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

// A native's first result word read as a bool.
template <typename... Args>
bool askBool(uint64_t id, const Args&... args) {
  // The cast drops the upper 32 bits before the test, so a word of 0x100000000 reads as false and
  // 0x1 as true.
  return (uint32_t)invokeNative(id, args...) != 0;
}
inline bool screenFadedOut() { return askBool(kScreenFadedOut); }
inline bool switchInProgress() { return askBool(kSwitchInProgress); }
// Separate from engine::isDead, which asks the same hash through its own call path. It looks at
// the dead state alone, not at low health as engine::isDeadOrDowned does.
inline bool isDead(const Entity& e) { return askBool(kIsEntityDead, e); }
}  // namespace game
