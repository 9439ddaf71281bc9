// Playing as an animal: what kind of animal the player's body is, its own
// weapon in its paws, and attack, jump, call and flight on keys, pad and the
// Animal Controls page.
#pragma once

#include <cstdint>
#include <string>

#include "core/native.h"

namespace ui {
struct Menu;
}

namespace animals {

struct Species {
  game::Entity entity;
  uint64_t model = 0;
  std::string name;     // the catalogue's name, lower-cased; empty when not listed
  std::string display;  // peds::modelName
  bool isAnimal = false, isBird = false, isWater = false, isDog = false;
  int32_t size = 1;  // 0 small, 1 medium, 2 large
};

void tick(double now);
void tickStep(double now, float dt);
void onBecome(const game::Entity& ped);
bool isPlayerAnimal();
void buildControlsPage(ui::Menu& page);

// The steps; the actions act on the player's ped.
const Species& classify(const game::Entity& ped);
game::Entity findTarget(const game::Entity& ped, float radius);
void attack();
void jump();
void call();
void toggleFlight();

// The size table and the animal weapon.
float attackReach(int size);
float biteRange(int size);
int damageOf(int size);
float pushOf(int size);
float hopSpeed(int size);
uint32_t weaponFor(const std::string& speciesName);

// For tests: the setting, a look at the action state, and all back as at load.
bool* controlsOption();
void loadSettings();
void saveSettings();
struct Peek {
  bool flying, landing, biting, lunging, calling;
  float lungeSpeed;
};
Peek peek();
void resetForTests();

}  // namespace animals
