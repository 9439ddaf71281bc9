// The stand-in game's run: options, world, script threads, the frame loop and the state dump.
#pragma once

namespace game {

// args[0] is the program; returns the process exit code.
int run(int argc, wchar_t** argv);

}  // namespace game
