// Acting as the player in another body: the options of the While You're a
// Model page and the comparison with the story character.
#pragma once

#include <string>

namespace asplayer {
bool* fightLikeYouOption();
bool* copyFlagsOption();
// Logs every difference; the summary line.
std::string check();
}  // namespace asplayer
