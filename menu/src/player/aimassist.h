// Aim assist: each shot goes to the ped nearest the crosshair inside a
// circle, as a real bullet or as health taken straight off.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/native.h"

namespace aimassist {

using game::Entity;

struct Candidate {
  Entity ped;
  uint64_t modelKey = 0;
  bool policeOrGang = false;
};

struct Lock {
  Entity ped;
  uint64_t modelKey = 0;
  bool policeOrGang = false;
  float aim[3] = {0, 0, 0};
  float screenX = 0, screenY = 0;
  float distance = 0;
  float offset = 0;
};

struct PendingShot {
  Entity target;
  uint32_t weapon = 0;
  int32_t healthBefore = 0, damage = 0;
  float dir[3] = {0, 1, 0};
  double checkTime = 0;
};

extern int mode, aimPart, targetFilter, fovRadius, maxDistance, damage;
extern bool lineOfSight, showCircle, showLock;

int32_t registerPage();
void tick(double now);
void draw();
void turnOff();
void resetState();
std::string lockedText();

// The steps, open for tests.
void scan(double now, const Entity& P);
Lock choose(const Entity& P, const engine::Vector3& cam);
void shoot(double now, const Entity& P, const engine::Vector3& cam);
void directHit(const Entity& P, const PendingShot& shot, int health, bool fromBullet);
// Distance from the screen centre in screen heights.
float screenOffset(float x, float y);
// How many dots the circle has at the current radius and window height.
int circleDots();
bool isPoliceOrGangCategory(const std::string& category);

const Lock& lock();
const std::vector<Candidate>& candidates();
const std::vector<PendingShot>& pending();
bool holdingGun();

// The UI script's steps.
void tickStep(double now, float dt);
void drawStep(double now, float dt);

// Tests: settings, timers and log-once flags back to the start.
void resetForTests();

}  // namespace aimassist
