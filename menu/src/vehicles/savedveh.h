// Saved Vehicles: vehicles kept with their kit, preset and every part in
// numbered slots of vehicles_saved.ini, spawned again or put back on a
// vehicle of the same model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace savedveh {

struct SlotPart {
  uint32_t slot = 0;
  uint32_t part = 0;  // 0: nothing fitted
};
struct SavedVehicle {
  std::string name;
  std::string model;      // the catalogue's name, or "0x%016llX" of the key
  uint64_t modelKey = 0;  // 0: an empty slot
  uint32_t kit = 0;
  uint32_t preset = 0;
  float dirt = -1;  // -1: none
  std::vector<SlotPart> slots;
  std::vector<uint32_t> parts;
};

// The vehicle line: name|model|key|kit|preset|dirt|slot:part,...|part,...
SavedVehicle parseLine(const std::string& text);
// Only the name, model and key of the line (the rest as in an empty record).
SavedVehicle parseHead(const std::string& text);
std::string formatLine(const SavedVehicle& record);

// The file.
int slotCount();
int usedSlots();
std::string usedText();
SavedVehicle loadSlot(int n);
// Every slot 1..slotCount() (at index n - 1) from one read of the file, with
// only its name, model and key: what the slot pages and the free-slot search use.
std::vector<SavedVehicle> loadSlotHeads();
bool writeSlot(int n, const SavedVehicle& record);
// The key of a filled slot's rows on the pages ("3. Duke", in English).
std::string rowKeyOf(int n, const std::string& name);

// The vehicle as it is; note is set when only the model could be read.
void readVehicle(const game::Entity& vehicle, SavedVehicle& record, std::string& note);
// Row actions.
void saveCurrent(int slot);
void nameTyped(int slot, const std::string& note, SavedVehicle record, const std::string& text);
void storeAndReport(int slot, const std::string& note, const SavedVehicle& record);
void spawnSlot(int slot);
void putOnCurrentVehicle(int slot);
void renameSlot(int slot, const std::string& text);
void deleteSlot(int slot, const SavedVehicle& record);
void addSlots();
// Puts a saved vehicle's parts on a vehicle: worker script only (it waits frames).
void applyTo(const game::Entity& vehicle, const SavedVehicle& record);

// The pages: made once; the Saved Vehicles page's index.
int32_t registerPages();

// Tests: the counts read again, no pages.
void resetForTests();
}  // namespace savedveh
