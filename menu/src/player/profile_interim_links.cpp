// Interfaces of other areas that the training, profile, relationship and heat
// features call, in their minimal state until those areas land.
#include <cstdint>

#include "core/native.h"
#include "player/profile_game.h"

namespace game {
// Replaced when the story character's identity lands: read from the player's
// character hash (1 Jason, 0 Lucia).
int storyCharacter() {
  const uint64_t player = invokeNative(0x26A8372BB81C7A4Full);  // GET_PLAYER_INDEX
  const uint32_t hash = (uint32_t)invokeNative(0x6BB683FC651CCE47ull, (int32_t)player);
  if (hash == 0x072B3FF4u) return 1;
  if (hash == 0xD058819Fu) return 0;
  return -1;
}
}  // namespace game

namespace ui {
// Replaced when text entry lands: nothing is typed, the entry does not start.
void beginTextEntry(const std::string&, const std::string&, std::function<void(const std::string&)>) {}
}  // namespace ui
