// Which story character the player plays, for Body Shape: 0 Jason, 1 Lucia,
// -1 anything else. The game is asked at most every 2 s for the same ped.
#include <windows.h>

#include "body/bodyshape.h"
#include "core/log.h"
#include "core/native.h"
#include "core/story.h"
#include "core/world.h"

namespace bodyshape {
void resetShapeFile();

namespace {
constexpr uint64_t kCharacterRecord = 0x9A7C26AEB0891C98ull;
constexpr uint64_t kPedOfRecord = 0x9351E011CE38F58Eull;
constexpr uint32_t kIds[2] = {0x072B3FF4, 0xD058819F};
constexpr ULONGLONG kRecheckMs = 2000;

int g_played = -1;
// The last answer asked of the game, for its ped.
int g_answer = -1;
game::Entity g_ped;
ULONGLONG g_at = 0;
bool g_known = false;

int answerFor(const game::Entity& ped) {
  const uint32_t id = game::pedCharacterId(ped);
  for (int c = 0; c < 2; ++c)
    if (id == kIds[c]) return c;
  for (int c = 0; c < 2; ++c) {
    game::begin(kCharacterRecord);
    game::push(kIds[c]);
    const game::Entity rec = game::readEntity(game::call());
    if (rec.zero()) continue;
    game::begin(kPedOfRecord);
    game::push(rec);
    if (game::readEntity(game::call()) == ped) return c;
  }
  return -1;
}

int remember(const game::Entity& ped, int answer) {
  if (!g_known || answer != g_answer || !(ped == g_ped))
    util::log("bodyshape: the ped played is %s", answer == 0 ? "Jason" : answer == 1 ? "Lucia" : "not Jason or Lucia");
  g_known = true;
  g_ped = ped;
  g_answer = answer;
  g_played = answer;
  g_at = GetTickCount64();
  return answer;
}
}  // namespace

int playedCharacter() {
  if (game::isAway()) return g_played = -1;
  const game::Entity ped = game::playerPed();
  if (!game::entityExists(ped)) return g_played = -1;
  if (g_known && ped == g_ped && GetTickCount64() - g_at < kRecheckMs) return g_played = g_answer;
  return remember(ped, answerFor(ped));
}

int lastPlayed() { return g_played; }

void resetState() {
  resetShapeFile();
  g_played = -1;
  g_answer = -1;
  g_ped = {};
  g_at = 0;
  g_known = false;
}

}  // namespace bodyshape
