// The vehicle line of vehicles_saved.ini: plain text work, no game.
#include <cstdio>
#include <cstdlib>

#include "core/text.h"
#include "vehicles/partsfile.h"
#include "vehicles/savedveh.h"

namespace savedveh {
namespace {
// strtoull in base 16: blanks and "0x" taken, the first non-digit ends it,
// an overflow reads as all ones.
uint64_t hex64(const std::string& text) { return strtoull(text.c_str(), nullptr, 16); }

std::string cleanName(std::string name) {
  for (char& c : name)
    if (c == '\r' || c == '\n' || c == '|') c = ' ';
  return util::trim(name);
}
}  // namespace

SavedVehicle parseLine(const std::string& text) {
  SavedVehicle r;
  const std::vector<std::string> f = util::split(text, '|');
  if (f.size() < 3) return r;
  r.name = util::trim(f[0]);
  r.model = util::trim(f[1]);
  r.modelKey = hex64(util::trim(f[2]));
  if (f.size() > 3) r.kit = modshop::hexField(f[3]);
  if (f.size() > 4) r.preset = modshop::hexField(f[4]);
  if (f.size() > 5) r.dirt = strtof(f[5].c_str(), nullptr);
  if (f.size() > 6)
    for (const std::string& piece : util::split(f[6], ',')) {
      const size_t colon = piece.find(':');
      if (piece.empty() || colon == std::string::npos) continue;
      const uint32_t slot = modshop::hexField(piece.substr(0, colon));
      if (!slot) continue;
      r.slots.push_back({slot, modshop::hexField(piece.substr(colon + 1))});
    }
  if (f.size() > 7)
    for (const std::string& piece : util::split(f[7], ','))
      if (const uint32_t part = modshop::hexField(piece)) r.parts.push_back(part);
  return r;
}

std::string formatLine(const SavedVehicle& r) {
  char head[160];
  snprintf(head, sizeof head, "|%016llX|%08X|%08X|%.2f|", (unsigned long long)r.modelKey, r.kit, r.preset,
           (double)r.dirt);
  std::string out = cleanName(r.name) + "|" + r.model + head;
  char piece[24];
  for (size_t i = 0; i < r.slots.size(); ++i) {
    snprintf(piece, sizeof piece, "%s%X:%X", i ? "," : "", r.slots[i].slot, r.slots[i].part);
    out += piece;
  }
  out += '|';
  for (size_t i = 0; i < r.parts.size(); ++i) {
    snprintf(piece, sizeof piece, "%s%X", i ? "," : "", r.parts[i]);
    out += piece;
  }
  return out;
}
}  // namespace savedveh
