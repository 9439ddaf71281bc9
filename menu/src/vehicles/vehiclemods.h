// Vehicle Modifications: paint matched to the game's own paints, nitrous and
// Unlimited Nitrous, their pages and per-frame work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/native.h"

namespace ui {
struct Menu;
}

namespace vehiclemods {

constexpr uint32_t kPrimarySlot = 0xFDB508CB, kSecondarySlot = 0x96853611, kThirdSlot = 0x5A3D8325,
                   kFourthSlot = 0x32A87BF6, kNitrousSlot = 0xCF237743, kBasicNitrous = 0x587B20F4;

struct ColourPreset {
  const char* name;
  int red, green, blue;
};
constexpr int kPresetCount = 13;
extern const ColourPreset kColourPresets[kPresetCount];

// The rows' values; they live until unload.
struct PaintSettings {
  int32_t preset = 0;
  bool live = true;
  int32_t primary[3] = {200, 20, 20};
  int32_t secondary[3] = {12, 12, 14};
  bool unlimitedNitrous = false;
};
PaintSettings& settings();

// The last vehicle painted and what its four paint slots held before.
struct PaintMemory {
  game::Entity vehicle;
  bool present[4] = {};
  uint32_t original[4] = {};
};
const PaintMemory& paintMemory();

struct PendingFitCheck {
  game::Entity vehicle;
  uint32_t slot = 0, item = 0;
  const char* label = "";
  double due = 0;  // 0: none
};
const PendingFitCheck& pendingCheck();

struct NitrousHold {
  game::Entity vehicle;
  bool fitted = false, capacity = false;
  double fitTime = 0, nextCheck = 0;
};
const NitrousHold& nitrousHold();
// True when the vehicle's nitrous is the one Unlimited Nitrous fitted for the
// ride (it comes off when the player leaves): no save keeps it.
bool rideNitrous(const game::Entity& vehicle);

// The Vehicle Modifications and Paint pages, made on the first call; the
// extra rows go right after the Paint link. The Vehicle Modifications page.
int32_t registerPage(const std::function<void(ui::Menu&)>& extraRows);

bool hasModNatives();
bool hasNitrousNatives();
// -1 unknown or no such slot, 0 empty, else the item.
int64_t itemInSlot(const game::Entity& vehicle, uint32_t slot);
void fitItem(const game::Entity& vehicle, uint32_t slot, uint32_t item, const char* label);
bool paintSlot(const game::Entity& vehicle, bool primary, const char* label);
void applyPaint(bool primary, bool secondary, bool report);
void applyPreset();
void restorePaint();
std::string catalogText();
void toggleNitrous();
std::string nitrousText();
void refillNitrous();
void unlimitedNitrousChanged();
void holdNitrous(double now);
void releaseNitrousVehicle();
void tick(double now);

void resetForTests();

}  // namespace vehiclemods
