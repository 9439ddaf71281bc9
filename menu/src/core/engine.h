// The engine layer: thin wrappers in three-float vectors and the menu's own
// combat numbering, translated through the running build's table.
#pragma once

#include <cstdint>
#include <vector>

#include "core/native.h"

namespace engine {

using game::Entity;

struct CombatFloat {
  uint8_t slot;
  float value;
};
// Slots in the menu's numbering; the build table gives the game's.
struct CombatProfile {
  uint8_t ability = 0, movement = 0, range = 0, targetLossResponse = 0;
  std::vector<uint8_t> attributesOn, attributesOff;
  std::vector<CombatFloat> floats;
};

// Combat and tasks.
void applyCombatProfile(const Entity& ped, const CombatProfile& profile);
void taskCombat(const Entity& ped, const Entity& target);
void taskFollowOffset(const Entity& ped, const Entity& leader, const Vector3& offset, float speed);
void taskLeaveVehicle(const Entity& ped);
void taskStandStill(const Entity& ped);
void clearTasks(const Entity& ped, bool atOnce);
void keepTask(const Entity& ped);
void removeDefensiveArea(const Entity& ped);
void clearLawBehaviour(const Entity& ped);
void registerTarget(const Entity& ped, const Entity& target);
void removeTarget(const Entity& ped, const Entity& target);
Entity currentTarget(const Entity& ped);
bool canSeeTarget(const Entity& ped, const Entity& target);
bool isInCombatWith(const Entity& ped, const Entity& target);
bool isFacingPed(const Entity& ped, const Entity& other, float degrees);
void setAccuracyAndShootRate(const Entity& ped, int accuracy, int rate);
void shootBullet(const Vector3& from, const Vector3& to, int damage, uint32_t weapon, const Entity& owner);
// 0 no answer yet, 1 clear, 2 blocked (the outs then written when given).
// flags: what the probe meets (-1 everything; 7 the world, vehicles and peds).
int lineOfSight(const Vector3& from, const Vector3& to, const Entity& ignored, Vector3* hitPos = nullptr,
                Entity* hitEntity = nullptr, int32_t flags = -1);

// Groups and relationships.
Entity pedGroup(const Entity& ped);
void setGroupMember(const Entity& ped, const Entity& group);
void removeFromGroup(const Entity& ped);
bool isGroupMember(const Entity& ped, const Entity& group);
void setCanTeleportToLeader(const Entity& ped, const Entity& group, bool on);
uint32_t relationshipGroup(const Entity& ped);
uint32_t defaultRelationshipGroup(const Entity& ped);
void setRelationshipGroup(const Entity& ped, uint32_t hash);
void setDefaultRelationshipGroup(const Entity& ped, uint32_t hash);
void protectFromGroup(const Entity& entity, uint32_t hash);

// Health, damage and body.
int entityHealth(const Entity& e);
int entityMaxHealth(const Entity& e);
void setEntityHealth(const Entity& e, int health, const Entity& source);
void setFullHealth(const Entity& e, int value);
void setInvincible(const Entity& e, bool on);
void setCanRagdoll(const Entity& ped, bool on);
void setRagdollBlocking(const Entity& ped);
void setMissionEntity(const Entity& e);
bool damagedByEntity(const Entity& victim, const Entity& attacker);
bool damagedByAnyPed(const Entity& e);
void clearLastDamageEntity(const Entity& e);
bool isDead(const Entity& e);
bool isIncapacitated(const Entity& ped);
bool isDeadOrDowned(const Entity& e);
bool isHuman(const Entity& ped);
bool isPlayer(const Entity& ped);
bool isShooting(const Entity& ped);
bool isInAir(const Entity& e);
bool isFalling(const Entity& ped);
float entitySpeed(const Entity& e);
void applyForce(const Entity& e, const Vector3& force);
void setEntityHeading(const Entity& e, float degrees);

// Vehicles, weapons, player and world.
Entity vehicleOf(const Entity& ped);
Entity pedInSeat(const Entity& vehicle, int seat);
bool isSeatFree(const Entity& vehicle, int seat);
bool putIntoVehicle(const Entity& ped, const Entity& vehicle, int seat);
bool isInAnyVehicle(const Entity& ped);
uint32_t currentWeapon(const Entity& ped);
bool isGun(uint32_t weapon);
bool playerIsFreeAiming();
bool playerIsShooting();
int wantedLevel();
void clockTime(int* hours, int* minutes);
bool waypointCoords(Vector3* out);
Vector3 gameplayCamCoord();
Vector3 renderedCamCoord();
float renderedCamYaw();  // radians

// Blips.
bool blipNativesAvailable();
int addBlipForCoords(const Vector3& p, uint32_t hash);
bool attachBlipToEntity(int* slot, const Entity& e);
bool addBlipModifier(int blip, uint32_t modifier);
void setBlipSprite(int blip, uint32_t sprite);
bool setBlipCoords(int blip, const Vector3& p);
bool setBlipScale(int blip, float scale);
bool blipExists(int blip);
void removeBlip(int* slot);

// Loadouts.
void giveCheatLoadout(const Entity& ped, int index);
int loadoutCount();
const char* const* loadoutLabels();

// Forwarders to the game layer.
Entity playerPed();
Entity playerVehicle();
bool entityExists(const Entity& e);
bool isPed(const Entity& e);
Vector3 entityCoords(const Entity& e);
float entityHeading(const Entity& e);
uint64_t entityModel(const Entity& e);
void setEntityCoords(const Entity& e, const Vector3& p);
Vector3 offsetFromEntity(const Entity& e, const Vector3& offset);
bool groundZ(const Vector3& p, float* out);
bool worldToScreen(const Vector3& p, float* x, float* y);
bool loadModel(uint64_t model, int ms);
void releaseModel(uint64_t model);
std::vector<Entity> nearbyPeds(float radius, int most);
std::vector<Entity> pedsNear(const Entity& centre, int most);
std::vector<Entity> vehiclesNear(const Entity& centre, int most);
bool deleteEntity(Entity* e);
// Through the game layer's creation (listed, announced to addons).
bool createPed(uint64_t model, const Vector3& p, float heading, Entity* out);
// The story character's own ped, also while the player is in another body.
Entity storyCharacterPed();
Entity freeAimTarget();
Entity aimedPed(double seconds);

// Tests: the weapon-class cache emptied.
void clearGunCache();

}  // namespace engine

namespace game {
// Nothing unless the ped exists and the index is 0 to 3.
void giveCheatLoadout(const Entity& ped, int index);
}  // namespace game
