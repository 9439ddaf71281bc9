// Native ids of the player, movement, noclip and freecam features.
#pragma once

#include <cstdint>

namespace pid {
// These are bare 64-bit numbers without parameter or return types, so a mistyped digit or the
// wrong id still compiles, and each caller must supply the arguments its native expects. As
// namespace-scope constexpr values they have internal linkage, so several source files can include
// the header without clashing at link time.
constexpr uint64_t kSetInvincible = 0x3BD903475A3C78C9ull;
constexpr uint64_t kSetCanBeDamaged = 0x46F179E0F2F92ADDull;
constexpr uint64_t kSetVisible = 0x37B27ED0E86B4B03ull;
constexpr uint64_t kFreeze = 0x294E68AB82610485ull;
constexpr uint64_t kPoliceIgnore = 0x3CDC5451252F7504ull;
constexpr uint64_t kEveryoneIgnore = 0x76DA47ADCB9CF589ull;
constexpr uint64_t kGetMaxWanted = 0x1D4867B52FB3052Eull;
constexpr uint64_t kSetMaxWanted = 0x11DC91E6D75B42D3ull;
constexpr uint64_t kClearWanted = 0x6D738559B1B46693ull;
constexpr uint64_t kDisableWanted = 0xC6E004E4798B2EC7ull;
// The top bit is set here, as in many of these ids, so the value does not fit a signed 64-bit
// integer; keep ids in uint64_t wherever they are stored or passed.
constexpr uint64_t kGetWanted = 0xF6740262543ACD06ull;
constexpr uint64_t kRaiseWanted = 0x88C97E5E37D82C5Full;
constexpr uint64_t kSixStars = 0xEA51341D15921F32ull;
constexpr uint64_t kMoveRate = 0x5AF5C62EF7A407F0ull;
constexpr uint64_t kCanRagdoll = 0xA95AB1D54ED7C88Full;
constexpr uint64_t kRagdollFromImpact = 0x16F545DA2066C11Aull;
constexpr uint64_t kSetRagdollBlocking = 0x988D727BD996A138ull;
// Setting and clearing have an id each, so undoing the first means calling a different native, not
// the same one with another value.
constexpr uint64_t kClearRagdollBlocking = 0x302FF5B42792EFE0ull;
constexpr uint64_t kKnockOffVehicle = 0xE4B883B7859ACA96ull;
constexpr uint64_t kOnAnyBike = 0x94C74948338D2A83ull;
constexpr uint64_t kVehicleUsing = 0xE5D157829F6B52FEull;
constexpr uint64_t kHealth = 0x158C3F087DC97878ull;
constexpr uint64_t kMaxHealth = 0x92E8F3C3EA28A89Full;
constexpr uint64_t kSetHealth = 0x742054EA53D89812ull;
constexpr uint64_t kDeadOrDying = 0x7736AFC7CCE82124ull;
constexpr uint64_t kVitalMax = 0x9B2B5774602469A3ull;
// The vital ids form a set of their own beside kHealth, kMaxHealth and kSetHealth; the values
// differ, so a read from one set should not be paired with a write from the other.
constexpr uint64_t kVital = 0x8A0D044446E8FB87ull;
constexpr uint64_t kSetVital = 0xC3357AF4A6E5DEC9ull;
constexpr uint64_t kGiveItem = 0x3A50383585BB93AAull;
constexpr uint64_t kIsMale = 0x8B7745B99260A055ull;
constexpr uint64_t kAbilityEnabled = 0xA062B76B21937A68ull;
constexpr uint64_t kAbilityAmount = 0xCB46515410D66217ull;
constexpr uint64_t kChargeAbility = 0x8C63A2329E25363Cull;
constexpr uint64_t kRestoreStamina = 0x76405DE098A97F2Full;
constexpr uint64_t kInCombat = 0x9959D871B7A60E03ull;
constexpr uint64_t kRelGroup = 0x9D26A0FB82422FB7ull;
constexpr uint64_t kDropTarget = 0xC2735C01B8F8163Dull;
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDull;
// A separate native from kClearTasks, not a flag on it, so changing between the two means changing
// the id at the call.
constexpr uint64_t kClearTasksNow = 0x834CDF67555CB075ull;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ull;
constexpr uint64_t kOnFoot = 0x4C80A64DFE011982ull;
// Not an alias of kDeadOrDying: the two ids differ, so replacing one with the other changes which
// native is asked.
constexpr uint64_t kEntityDead = 0x18AFB44582A4E077ull;
constexpr uint64_t kInWater = 0x53BB98DC221A3EDAull;
constexpr uint64_t kSwimming = 0xED6A4B3D621CD89Cull;
constexpr uint64_t kDiving = 0x901064EEAAD847DBull;
constexpr uint64_t kClimbing = 0xB74019DCAC1734B0ull;
constexpr uint64_t kVaulting = 0x0A8CF4A1EE838F2Eull;
constexpr uint64_t kFreeFall = 0xF0E3EDFF82317425ull;
constexpr uint64_t kInAir = 0xB68DFF497791C813ull;
constexpr uint64_t kRequestCollision = 0x9D5FCC36F5C8DF0Eull;
constexpr uint64_t kVehicleOnGround = 0xFE1F80AD8D9CCCDAull;
constexpr uint64_t kInventoryId = 0x5C09919CEC2DCB5Dull;
constexpr uint64_t kGuidFromItem = 0xE7A37576779202C1ull;
constexpr uint64_t kInventoryItem = 0x3B546F7668FF1710ull;
// Movement.
constexpr uint64_t kSpeedVector = 0x95BE623A0D24F67Eull;
constexpr uint64_t kForwardVector = 0xA44F6468DBED263Full;
constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ull;
constexpr uint64_t kFalling = 0x0E3B205C046D5EFDull;
constexpr uint64_t kJumping = 0xFF5F4068312543A6ull;
constexpr uint64_t kRagdoll = 0xA7E3A4AAB81B1688ull;
constexpr uint64_t kGettingUp = 0x0D0FF113D58B1E2Aull;
constexpr uint64_t kSprinting = 0xD3F03E97A81BA832ull;
constexpr uint64_t kRunning = 0xE890D75D3AD79003ull;
constexpr uint64_t kWalking = 0xD464F8E521B3E7B4ull;
constexpr uint64_t kAddExplosion = 0x6256DACF8290A709ull;
// Noclip and freecam.
constexpr uint64_t kGameplayCamRot = 0xA7D6A859FDAD2D4Aull;
constexpr uint64_t kGameplayCamCoord = 0xF467A691A6ACDFDFull;
constexpr uint64_t kSetCollision = 0xF6BAC47309907DF6ull;
constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ull;
constexpr uint64_t kSetAlpha = 0xE2618458F20896D4ull;
// Has its own id beside kSetAlpha, so code that changes the alpha needs both to hand.
constexpr uint64_t kResetAlpha = 0xB88626548BB4610Bull;
constexpr uint64_t kCreateCamera = 0x15B993B9A8320786ull;
constexpr uint64_t kDestroyCam = 0x2802AEBAB1981F49ull;
constexpr uint64_t kSetCamCoord = 0x611B6219061182BEull;
constexpr uint64_t kSetCamRot = 0xF52878E69C20597Eull;
constexpr uint64_t kSetCamFov = 0x77262BD6D89991A6ull;
constexpr uint64_t kCamRendering = 0x3AC92C60BBEA0759ull;
// Differs from kGameplayCamCoord, so the two position reads are separate calls and need not agree
// while a script camera is in use.
constexpr uint64_t kRenderedCamCoord = 0x13D4BE90ACAD1FDAull;
constexpr uint64_t kSetFocusPos = 0x99BABF1DDA091077ull;
// The counterpart of kSetFocusPos under its own id; a path that sets a focus position and may
// leave early needs this one on each way out.
constexpr uint64_t kClearFocus = 0x1B6C104179335083ull;
}  // namespace pid
