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
// The wallet's add-at message: its 10 rows.
extern const CodeRow kAddAtRows[10];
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

// The wallet's inventory transactions (each called with its own arguments).
constexpr uint32_t kReadyCheck = 0x00129270;      // (id, +0x10 value) -> nonzero when ready
constexpr uint32_t kBeginTransaction = 0x02EC2410;  // (container, owner, 0, 0) -> transaction
constexpr uint32_t kSlotFinder = 0x008F8C70;      // (container, hash, count, SlotArray*, definition, 0)
constexpr uint32_t kBuildAdd = 0x02EBA520;        // (buffer, hash, count, record*, type, 0, owner, tag*, 0, 1)
constexpr uint32_t kAddToTransaction = 0x015A4F20;  // (transaction, buffer, 0)
constexpr uint32_t kReleaseBuffer = 0x00BFE920;   // (buffer)
constexpr uint32_t kCommit = 0x00DAABA0;          // (container, sequence copy*, transaction*)
constexpr uint32_t kFreeSlots = 0x04D9C130;       // (a SlotArray's heap storage)
constexpr uint32_t kDefinitionLookup = 0x03338D40;  // (item hash) -> definition
constexpr uint32_t kItemWalk = 0x02EB7360;        // (inventory, definition, walk context*)
constexpr uint32_t kComponentLookup = 0x02EB6CA0;  // (item +8 word, item +0x10 u16, type, extra) -> record
constexpr uint32_t kWalkCopy = 0x008D04C0, kWalkEmpty = 0x00004380;
constexpr uint32_t kSequence = 0x0AB3CD80;        // u32 transaction sequence
constexpr uint32_t kAddTag = 0x0ABB6900;          // 16 bytes passed to the add builder
constexpr uint32_t kTransactionOwner = 0xBC9403C8;
constexpr uint32_t kTransactionOps = 0x16C;       // u32 in a transaction; 0: discard it
constexpr uint32_t kDiscardSlot = 0x18;           // the fourth virtual function
// The add-at message.
constexpr uint32_t kGameLock = 0x0AAD44E0, kLockEnter = 0x00004B40, kLockLeave = 0x04D9DAB0;
constexpr uint32_t kInventoryManager = 0x0A922BD8;  // u64 pointer
constexpr uint32_t kInventoryOfManager = 0x00B44D50;  // (manager, id) -> inventory
constexpr uint32_t kMessageGate = 0x03EA4B70, kStartMessage = 0x05A76220, kWriteMessage = 0x03EA46A0;
constexpr uint32_t kPrepareSend = 0x055DB994, kSend = 0x0583D700;
constexpr uint32_t kAddAtType = 0xE4DF46D5;
// The slot finder's array: records (56 bytes each) at +0 (the four inside the
// array at +16 until more are found; then the game's heap), count at +8,
// capacity at +12.
constexpr uint32_t kSlotRecordSize = 56, kSlotArrayInline = 4;
constexpr uint32_t kSlotArraySize = 16 + kSlotRecordSize * kSlotArrayInline;
// Cash.
constexpr uint32_t kCashGetter = 0x00B7C9E0, kBankGetter = 0x00B7C910, kStashGetter = 0x00B7C990,
                   kTotalGetter = 0x00B7CA30, kCashMessage = 0x00B7CA60, kCharacterCash = 0x00B7CA10,
                   kPayment = 0x011FC930;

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

// Gunplay: the weapon info (the definition lookup above) +0x28 -> p, p +0x68
// -> the spread block with its four floats.
constexpr uint32_t kInfoSpreadOwner = 0x28, kSpreadBlock = 0x68;
constexpr uint32_t kSpreadOffsets[4] = {36, 80, 88, 92};  // spread, bloom firing, recovery, per shot
// The ped's weapon object: u32 v at ped +0x9C of the kind mask's form, the
// holder (v) -> r, the object (r + 0x1410, 0).
constexpr uint32_t kPedWeaponField = 0x9C, kWeaponFieldMask = 0x3E0000, kWeaponFieldKind = 0x60000;
constexpr uint32_t kWeaponHolder = 0x04F3A1D0, kWeaponObjectOf = 0x050975B0, kHolderObjectOffset = 0x1410;
// Recoil: owners at object +0xBB0 (count at +40, pointers from +16, at most
// 8); each a pointer to v: list at v +48, u16 count at v +56 (at most 16 of
// 24 bytes: array at +8, u16 count at +16, at most 16); records whose first
// qword is base + kRecoilKind hold 32 bytes at +16.
constexpr uint32_t kRecoilOwners = 0xBB0, kOwnerCount = 40, kOwnerList = 16, kMaxOwners = 8;
constexpr uint32_t kRecoilList = 48, kRecoilListCount = 56, kRecoilEntrySize = 24, kRecoilEntryArray = 8,
                   kRecoilEntryCount = 16, kMaxRecoilEntries = 16;
constexpr uint32_t kRecoilKind = 0x063E5680, kRecoilValues = 16, kRecoilValueSize = 32;

}  // namespace builds
