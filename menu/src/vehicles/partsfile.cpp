/*
 * Turns the text lines of a parts file into lookup tables and searches part names by words.
 * readPartsLine splits a line at '|', and its first letter picks what is filled: names, slots or
 * kits. Hash fields go through hexField, which gives 0 for text it can't read, so hexPieces can
 * drop such pieces. No state is kept here: the tables belong to the caller and grow as lines are
 * read.
 */
#include "vehicles/partsfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/text.h"

namespace modshop {

const char* const kCategoryNames[9] = {"Performance", "Body",     "Wheels & Tires", "Paint & Wraps", "Lights",
                                       "Windows & Interior", "Police & Emergency", "Plates", "Advanced"};

uint32_t hexField(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // strtoull takes a sign of its own, so without this "--5" would be read as a number instead of
  // 0.
  if (*p == '+' || *p == '-') return 0;  // one sign only
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = strtoull(p, &end, 16);
  if (end == p) return 0;
  if (errno == ERANGE || v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  // A minus wraps within 32 bits: "-1" gives FFFFFFFF.
  return negative ? (uint32_t)(0u - (uint32_t)v) : (uint32_t)v;
}

int categoryIndex(const std::string& text) {
  for (int i = 0; i < 9; ++i)
    if (text == kCategoryNames[i]) return i;
  return kAdvanced;
}

std::vector<uint32_t> hexPieces(const std::string& text, bool trimPieces) {
  std::vector<uint32_t> out;
  for (const std::string& piece : util::split(text, ',')) {
    const uint32_t h = hexField(trimPieces ? util::trim(piece) : piece);
    if (h) out.push_back(h);
  }
  return out;
}

void readPartsLine(const std::string& line, PartsTables& t) {
  if (line.size() < 3 || line[1] != '|') return;
  const std::vector<std::string> f = util::split(line, '|');
  switch (line[0]) {
    case 'P':
      if (f.size() >= 3) t.names[hexField(f[1])] = f[2];
      break;
    case 'S':
      if (f.size() >= 4) {
        const uint32_t slot = hexField(f[1]);
        // The first line for a slot wins and later ones are ignored, while a repeated P hash takes
        // the newest name. slotIndex holds positions in slots, so slots must not be reordered.
        if (!t.slotIndex.count(slot)) {
          t.slotIndex[slot] = t.slots.size();
          t.slots.push_back({slot, f[2], f[3]});
        }
      }
      break;
    case 'K':
      if (f.size() >= 4) {
        Kit k{hexField(f[2]), f[3], {}};
        if (f.size() >= 5) k.parts = hexPieces(f[4], true);
        t.kits[f[1]].push_back(std::move(k));
      }
      break;
    default:
      break;
  }
}

std::vector<NamedHash> searchNames(const std::unordered_map<uint32_t, std::string>& names, const std::string& query,
                                   size_t limit) {
  std::vector<std::string> words;
  for (const std::string& w : util::split(util::toLower(util::trim(query)), ' '))
    if (!w.empty()) words.push_back(w);
  std::vector<NamedHash> hits;
  if (words.empty() || !limit) return hits;
  for (const auto& [hash, name] : names) {
    const std::string lower = util::toLower(name);
    bool all = true;
    for (const std::string& w : words) all = all && lower.find(w) != std::string::npos;
    if (all) hits.push_back({hash, name});
  }
  std::sort(hits.begin(), hits.end(), [](const NamedHash& a, const NamedHash& b) { return a.name < b.name; });
  // Cut only after sorting: the map has no fixed order, so an earlier cut would keep arbitrary
  // hits.
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

}  // namespace modshop
