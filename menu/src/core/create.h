// Peds, vehicles and objects the menu puts into the world: its own creates
// first, the hook's spawns when those fail, and the list of what it made.
#pragma once

#include <cstdint>
#include <vector>

#include "core/native.h"

namespace game {
bool createPed(uint64_t model, const Vector3& position, float heading, Entity* out);
// The same without telling addons.
bool createPedUnannounced(uint64_t model, const Vector3& position, float heading, Entity* out);
bool createVehicle(uint64_t model, const Vector3& position, float heading, Entity* out);
bool createObject(uint64_t model, const Vector3& position, Entity* out);
bool isMenuSpawned(const Entity& e);
// Tests: the list of what the menu made, and listing an entity as made.
const std::vector<Entity>& menuSpawned();
void noteMenuSpawned(const Entity& e);
void clearMenuSpawned();
}  // namespace game
