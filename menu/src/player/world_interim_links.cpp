// Interfaces of other areas that the World options call, in their off or
// minimal state until those areas land.
#include "core/world.h"
#include "player/player.h"

namespace player {
namespace {
Options g_options;
}
// Replaced when the player options land.
Options& options() { return g_options; }
// Replaced when the player options land: nothing to withdraw yet.
void applyOptions(const Options&) {}
}  // namespace player

namespace game {
// Replaced when the story character's identity lands: no other body is worn.
Entity storyCharacterPed() { return playerPed(); }
}  // namespace game
