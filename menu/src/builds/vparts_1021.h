// Game code and data of build 1.0.2.1 that the vehicle parts reader calls and
// reads: RVAs, the add routine's expected bytes, structure offsets.
#pragma once

#include <cstdint>

namespace builds {

// Routines.
constexpr uint32_t kVehicleObject = 0x007BA630;     // (Entity*) -> game object
constexpr uint32_t kModComponent = 0x00D35050;      // (Entity*) -> mod component
constexpr uint32_t kKitRecordA = 0x04E681D0;        // (u32 kit) -> record A
constexpr uint32_t kKitRecordB = 0x04E68150;        // (u32 kit) -> record B
constexpr uint32_t kPartInSlot = 0x01244DC0;        // (u32* out, u32 kit, u32 slot)
constexpr uint32_t kKitSlots = 0x03816DB0;          // (u32 kit, list result*)
constexpr uint32_t kSlotParts = 0x03817190;         // (u32 kit, u32 slot, list result*)
constexpr uint32_t kFreeArray = 0x04D9C130;         // (pointer)
constexpr uint32_t kAddModItem = 0x03D1E560;        // (record B, entry, 0, true)
constexpr uint32_t kCatalogueHeader = 0x0AB83EB8;   // pointer variable
constexpr uint32_t kCatalogueEntries = 0x0AB83EC0;  // pointer variable

// The add routine's first bytes.
constexpr uint8_t kAddModItemBytes[22] = {0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41, 0x54, 0x56, 0x57, 0x55,
                                          0x53, 0x48, 0x81, 0xEC, 0x58, 0x04, 0x00, 0x00, 0x48, 0x89, 0xCE};

// Layouts.
constexpr uint32_t kKitIdField = 0x9C;       // u32 in the mod component (or the object)
constexpr uint32_t kKitHashField = 0x2E0;    // u32 in record B (or A)
constexpr uint32_t kFittedCount = 0x304;     // u32 in record B
constexpr uint32_t kFittedArray = 0x308;     // pointer to entry pointers in record B
constexpr uint32_t kHeaderCount = 0x14;      // u32 in the catalogue header
constexpr uint32_t kHeaderOffsets = 0x18;    // pointer to u32 entry offsets
constexpr uint32_t kEntryDefinition = 0x10;  // pointer; its u32 at +0x0C is the slot
constexpr uint32_t kDefinitionSlot = 0x0C;
constexpr uint32_t kEntryKind = 0x19;        // byte, 1 = vehicle mod item
constexpr uint32_t kEntryItem = 0x20;        // u32
constexpr uint32_t kEntryTagEnd = 0x2C;      // u32
constexpr uint32_t kEntryTags = 0x50;        // pointer to u32 tags
constexpr uint32_t kEntryTagStart = 0x70;    // byte
constexpr uint32_t kEntryTagBase = 0x71;     // byte
constexpr uint32_t kListCount = 4;           // u32 in a 32-byte list result
constexpr uint32_t kListArray = 8;           // pointer to u32 hashes

// Paint slots.
constexpr uint32_t kPaintSlots[4] = {0xFDB508CB, 0x96853611, 0x5A3D8325, 0x32A87BF6};

}  // namespace builds
