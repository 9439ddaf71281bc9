// A vehicle's mod records, slots, part lists and fitted items in game memory,
// the game's mod item and paint catalogues and its add-part routine: build
// 1.0.2.1 only; elsewhere every answer is false, empty or zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/native.h"

namespace vmods {

struct VehicleMods {
  void* object = nullptr;     // the vehicle's game object
  void* component = nullptr;  // its mod component
  uint32_t kit = 0;           // kit id, 0 for none
  void* recordA = nullptr;
  void* recordB = nullptr;
};
struct ModItem {
  uint32_t item = 0;
  uint32_t slot = 0;  // 0 when the definition is unusable
  void* entry = nullptr;
};
struct FittedItem {
  void* entry = nullptr;
  uint32_t item = 0;
};
struct PaintItem {
  uint32_t item = 0;
  uint32_t slot = 0;
  unsigned char red = 0, green = 0, blue = 0;
};

bool imageKnown();
bool readGame(uint64_t address, void* destination, size_t length);
bool isCode(uint64_t rva);
bool readVehicle(const game::Entity& vehicle, VehicleMods& out);
uint32_t kitHash(const VehicleMods& record);
bool fittedItems(const VehicleMods& record, std::vector<FittedItem>& out);
bool partList(const VehicleMods& record, uint32_t slot, bool allSlots, std::vector<uint32_t>& out);
bool slots(const VehicleMods& record, std::vector<uint32_t>& out);
bool partsOfSlot(const VehicleMods& record, uint32_t slot, std::vector<uint32_t>& out);
bool partInSlot(const VehicleMods& record, uint32_t slot, uint32_t* out);
bool addPart(const VehicleMods& record, void* entry);
bool modItems(std::vector<ModItem>& out);
bool findItems(const uint32_t* hashes, int count, void** entries);
const std::vector<PaintItem>& paintCatalog();
const PaintItem* nearestPaint(uint32_t slot, int red, int green, int blue);
bool paintColour(uint32_t item, unsigned char* red, unsigned char* green, unsigned char* blue);

// Tests: every decided state back to undecided, the paint catalogue empty.
void resetForTests();

}  // namespace vmods
