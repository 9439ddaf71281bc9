// Ids of the natives the World options call.
#pragma once

#include <cstdint>

namespace world {
namespace natives {
// Native ids under the names the World code uses, so that its game::begin and game::invokeNative
// calls carry no bare numbers; the ids for SET_TIME_SCALE, TASK_COMBAT_PED and CLEAR_AREA stand in
// the Diagnostics table too, and a change to one has to be made in both places.
constexpr uint64_t kSetTimeScale = 0xAF7AB7A9697D509Full;
constexpr uint64_t kVehicleDensity = 0x03D84ECC9F9C8B14ull;
constexpr uint64_t kRandomVehicleDensity = 0x6F1E15F3E06E2BBBull;
constexpr uint64_t kParkedVehicleDensity = 0xC729E2B501205689ull;
constexpr uint64_t kPedDensity = 0x20E10293D13ADD21ull;
constexpr uint64_t kScenarioPedDensity = 0x5E3FC76785AA9EBCull;
constexpr uint64_t kAmbientPedDensity = 0x1DF591DA54F2AAC0ull;
constexpr uint64_t kAllRandomPedsFlee = 0xD0E214F52A3E6759ull;
constexpr uint64_t kCreateRandomCops = 0xFDB2AC92EFD1974Dull;
constexpr uint64_t kRandomTrains = 0x817D5675EEA93911ull;
constexpr uint64_t kRandomBoats = 0xB1C924780BB2BB92ull;
constexpr uint64_t kAmbientVehicleRange = 0xFA3FF61B2CBDA50Cull;
constexpr uint64_t kIsPedInAnyVehicle = 0xE2DA35F466854298ull;
constexpr uint64_t kFreezeEntity = 0x294E68AB82610485ull;
constexpr uint64_t kPedInVehicleSeat = 0x8F49AC9944BF22DDull;
constexpr uint64_t kIsPedDeadOrDying = 0x7736AFC7CCE82124ull;
constexpr uint64_t kBlockNonTemporaryEvents = 0x9268240B607556B2ull;
constexpr uint64_t kIsPedInCombat = 0x9959D871B7A60E03ull;
constexpr uint64_t kTaskCombatPed = 0xF8453B7B0E991B7Bull;
constexpr uint64_t kIsPedAPlayer = 0x73934974EDACB3CBull;
constexpr uint64_t kSecondaryPlayerPed = 0xDA47D31E9BE29968ull;  // VI_GET_SECONDARY_PLAYER_PED
constexpr uint64_t kPlayersLastVehicle = 0xF4F4E615D069188Dull;
constexpr uint64_t kClearArea = 0x15882A4EC477D569ull;
constexpr uint64_t kStopFireInRange = 0x42BDE8F724C70DB8ull;
constexpr uint64_t kRemoveDecalsInRange = 0xFD6FD4BF7921A605ull;
constexpr uint64_t kPopulationType = 0x492847A4521D779Dull;
constexpr uint64_t kIsMissionEntity = 0xB24B442EEC7E6F09ull;
constexpr uint64_t kClearPedTasks = 0xE9500D321E10C3EDull;
constexpr uint64_t kGravityLevel = 0x469B4D7149A5CD26ull;
constexpr uint64_t kFogReveal = 0xA99134918CCB7BFDull;
constexpr uint64_t kFogUpdate = 0x0815AC2C9CD55EF4ull;
// Called with hour, minute and two zeros. A time kept as minutes of the day has to be split first:
// 877 becomes 877 / 60 = 14 and 877 % 60 = 37.
constexpr uint64_t kSetClockTime = 0x04D21127C5AD3A60ull;
// The first argument is the wanted pause state: freezeRow passes the toggle itself, and clockTick
// passes true again after putting the held time back.
constexpr uint64_t kPauseClock = 0x6D40C881B2E5A6F3ull;
// This id and the minutes one return a value, so readClock goes through begin, call and readInt
// for them.
constexpr uint64_t kClockHours = 0x3D4E6E6637D30DF7ull;    // GET_CLOCK_HOURS
constexpr uint64_t kClockMinutes = 0x47DC2440B1E9DDCEull;  // GET_CLOCK_MINUTES
constexpr uint64_t kSetEntityHealth = 0x742054EA53D89812ull;
}  // namespace natives
}  // namespace world
