// Colour names of 8-bit RGB colours, worked out in 32-bit floats: plain
// text work, no game.
#pragma once

#include <string>

namespace modshop {
// The English name ("Muted Light Sky Blue", "Dark Grey", "Brown" ...).
std::string colourWords(int r, int g, int b);
}  // namespace modshop
