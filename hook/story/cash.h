// Story cash: the game's own "playercash" cheat, run on the script thread.
#pragma once
#include <string>

namespace flow {
// Empty when the cheat ran, else why not.
std::string addCash();
}  // namespace flow
