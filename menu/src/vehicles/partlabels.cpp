// The text a Mod Shop row shows for a part: its name, a colour name, or a
// numbered factory label, with the colour's code where it has one.
#include <unordered_map>

#include "core/format.h"
#include "core/i18n.h"
#include "vehicles/colournames.h"
#include "vehicles/modshop.h"

namespace modshop {
namespace {
std::unordered_map<uint32_t, int> g_colours;
}  // namespace

int partColour(uint32_t part) {
  const auto it = g_colours.find(part);
  if (it != g_colours.end()) return it->second;
  unsigned char r = 0, g = 0, b = 0;
  const int colour = vmods::paintColour(part, &r, &g, &b) ? (r << 16) | (g << 8) | b : -1;
  g_colours[part] = colour;
  return colour;
}

std::string colourName(int r, int g, int b) { return i18n::tr(colourWords(r, g, b)); }

std::string partLabel(uint32_t slot, uint32_t part, int* counter) {
  if (!part) return i18n::tr("None");
  const int colour = partColour(part);
  const std::string suffix = colour >= 0 ? util::format(" #%06X", colour) : "";
  if (isKnownPart(part)) return partName(part) + suffix;
  if (colour < 0) {
    if (!counter) return i18n::tr("Factory part");
    return util::format("%s %d (factory)", slotName(slot).c_str(), ++*counter);
  }
  return colourName((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF) + suffix;
}

int orderGroup(uint32_t part) {
  if (isKnownPart(part)) return 0;
  return partColour(part) >= 0 ? 1 : 2;
}

void forgetColoursForTests() { g_colours.clear(); }
}  // namespace modshop
