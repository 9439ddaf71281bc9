// The person the player faces: taking them over and copying them.
#include <algorithm>
#include <cmath>

#include "core/custody.h"
#include "core/custody_natives.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/peds.h"
#include "player/bodyguards.h"
#include "ui/nav.h"
#include "wardrobe/wardrobe.h"

namespace peds {

namespace {
bool g_copying = false;
// playAsNearestNpc compares refusals with this text, so it has to match what takeoverRefusal
// returns character for character.
constexpr const char* kStoryScene = "That ped is part of a story scene: Model Changer > Copy Nearest NPC copies them";

bool deadOrDying(const Entity& ped) { return game::askBool(game::kIsPedDeadOrDying, ped, true); }
bool human(const Entity& ped) { return game::askBool(game::kIsPedHuman, ped); }
}  // namespace

// Splits the list in two, peds ahead first, and each part keeps the order nearbyPeds gave it. With
// no player, fewer than two peds or no usable direction the list comes back as it was.
std::vector<Entity> facingFirst(float radius) {
  std::vector<Entity> list = game::nearbyPeds(radius, 64);
  const Entity player = game::playerPed();
  if (!game::entityExists(player) || list.size() < 2) return list;
  const game::Vector3 p = game::entityCoords(player), ahead = game::offsetFromEntity(player, 0, 1, 0);
  const float dx = ahead.x - p.x, dy = ahead.y - p.y, len = std::sqrt(dx * dx + dy * dy);
  if (len < 0.001f) return list;
  std::stable_partition(list.begin(), list.end(), [&](const Entity& e) {
    const game::Vector3 q = game::entityCoords(e);
    const float ex = q.x - p.x, ey = q.y - p.y, d = std::sqrt(ex * ex + ey * ey);
    // The dot product over both lengths is the cosine of the angle, so 0.82 means about 35 degrees
    // to either side: 5 m ahead and 3 m aside gives 0.86 and passes, 4 m aside gives 0.78 and
    // fails. The near test comes first and also avoids dividing by zero.
    return d < 0.5f || (ex * dx + ey * dy) / (d * len) > 0.82f;
  });
  return list;
}

Entity facedOrNearestHuman() {
  const Entity own = game::storyCharacterPed();
  const auto fits = [&](const Entity& e) { return e != own && !deadOrDying(e) && human(e); };
  for (const Entity& e : facingFirst(10))
    if (fits(e)) return e;
  // Nobody fits close by, so direction no longer counts and the search widens.
  for (const Entity& e : game::nearbyPeds(40, 64))
    if (fits(e)) return e;
  return {};
}

// Stricter than facedOrNearestHuman: guards are passed over and there is no wider search.
Entity copyTarget() {
  const Entity own = game::storyCharacterPed();
  for (const Entity& e : facingFirst(10))
    if (e != own && !bodyguards::isGuard(e) && !deadOrDying(e) && human(e)) return e;
  return {};
}

void switchToNpc(const Entity& ped) {
  if (const char* blocker = game::switchBlocker()) {
    util::notify("%s", i18n::tr(blocker).c_str());
    return;
  }
  if (const char* refusal = game::takeoverRefusal(ped)) {
    util::notify("%s", i18n::tr(refusal).c_str());
    return;
  }
  const std::string name = models::prettyName(modelName(game::entityModel(ped)));
  if (!game::playAsNearestNpc(ped)) {
    util::notify("Couldn't switch to %s (Torvalen.log)", name.c_str());
    return;
  }
  noteBecame(name);
  util::notify("Model Changer > Restore Original Character brings you back");
}

bool queueSwitchToNpc(const Entity& ped) {
  // The job has its own copy of the handle, and switchToNpc tests blocker and refusal when it
  // runs.
  return jobs::enqueue("Switching to an NPC", [ped] { switchToNpc(ped); });
}

void playAsNearestNpc() {
  bool storyScene = false;
  for (const Entity& e : facingFirst(10)) {
    const char* refusal = game::takeoverRefusal(e);
    if (!refusal) {
      queueSwitchToNpc(e);
      return;
    }
    // Remembered to choose the notice when nobody can be taken over.
    storyScene = storyScene || std::string(refusal) == kStoryScene;
  }
  util::notify(storyScene ? "Everyone near you is part of a story scene: use Copy Nearest NPC to become one"
                          : "Nobody on foot within 10 m to play as");
}

void copyNearestNpc() {
  if (g_copying) {
    util::notify("Still copying: a moment");
    return;
  }
  const Entity ped = copyTarget();
  if (ped.zero()) {
    util::notify("Nobody within 10 m to copy");
    return;
  }
  // Set before the job is queued, so the job's own reset can't be overwritten; a refused job
  // resets it below.
  g_copying = true;
  if (!jobs::enqueue("Copying an NPC", [ped] {
        wardrobe::copyNpc(ped);
        g_copying = false;
        ui::refresh();
      }))
    g_copying = false;
}

void resetNearby() { g_copying = false; }

}  // namespace peds
