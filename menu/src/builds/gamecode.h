// Game code and data of build 1.0.2.1 that the wallet, the carry reader and
// Remove All Ammo check, call or read: RVAs, expected bytes, offsets.
#pragma once

#include <cstdint>

namespace builds {

constexpr uint32_t kStamp1021 = 0x6AF783D4;
constexpr uint32_t kImageSize1021 = 0x0B06D000;

// Expected bytes at an RVA.
struct CodeRow {
  uint32_t rva;
  uint8_t length;
  uint8_t bytes[27];
};

// The wallet: its 12 rows, the 3 pay-character rows and the 7 BuckMe rows.
extern const CodeRow kWalletRows[12];
extern const CodeRow kPayRows[3];
extern const CodeRow kBuckMeRows[7];
// The carry-slot reader's 14 rows.
extern const CodeRow kCarryRows[14];

// Wallet lookups.
constexpr uint32_t kPedObjectLookup = 0x0526E340;  // (Entity copy*) -> ped object
constexpr uint32_t kInventoryById = 0x050AB0D0;    // (u32 id) -> inventory object
constexpr uint32_t kPlayerInfo = 0x0AB56E38;       // u64 player-info pointer
constexpr uint32_t kInventoryIdField = 0x9C;       // u32 in a ped object and the player info
constexpr uint32_t kInventoryIdOfInventory = 0xC;  // u32
constexpr uint32_t kInventoryWord = 0x10;          // u64
constexpr uint32_t kWalletContainer = 0x198;       // u64

// Carry slots: the definition lookup and its chain.
constexpr uint32_t kWeaponDefinition = 0x00081790;  // (u32 hash) -> definition
constexpr uint32_t kDefinitionRecord = 0x28;
constexpr uint32_t kRecordInner = 0x10;
constexpr uint32_t kInnerCarrySlot = 0x30;

// Weapon objects and their pool.
constexpr uint32_t kWeaponVtableA = 0x065FB960;
constexpr uint32_t kWeaponVtableB = 0x06650250;
constexpr uint32_t kWeaponStride = 0x11D0;
constexpr uint32_t kWeaponHash = 0xE90;
constexpr uint32_t kAmmoMirror = 0x1198;
constexpr uint32_t kAmmoData = 0x11A8;
constexpr uint32_t kWeaponOwner = 0x11C8;
constexpr uint32_t kOwnerPlayerInfo = 0x70;  // owner - this
constexpr uint32_t kAmmoSize = 4, kAmmoMagazine = 0xC, kAmmoTotal = 0x10;

}  // namespace builds
