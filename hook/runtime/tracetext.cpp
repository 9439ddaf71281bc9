/*
 * Folds 64-bit words into a running hash and turns loose text into numbers, tokens and checked
 * file names. Only Key carries state from call to call, so the order of its feeds changes the
 * result. Bad input shows differently: hexId returns false, findValue gives 0 for text without a
 * number, and refusedFileName returns the reason.
 */
#include "tracetext.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tracetext {
void Key::feed(uint64_t word) {
  for (int i = 0; i < 8; ++i) {
    h ^= (word >> (8 * i)) & 0xFF;
    h *= kFnvPrime;
  }
}

void Key::feed(const uint64_t* words, int count) {
  for (int i = 0; i < count; ++i) feed(words[i]);
}

int32_t clampSeconds(int32_t seconds) { return seconds > 300 ? 300 : seconds < 1 ? 1 : seconds; }

bool hexId(const std::string& word, uint64_t* id) {
  if (word.size() <= 2 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X')) return false;
  uint64_t v = 0;
  // Stops at the first character that is not a hex digit: 0x1Fz gives 31, and 0xz gives 0 and
  // still succeeds.
  for (size_t i = 2; i < word.size() && isxdigit((unsigned char)word[i]); ++i) {
    const char c = (char)tolower((unsigned char)word[i]);
    v = v * 16 + (uint64_t)(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  *id = v;
  return true;
}

// Base 0 lets the prefix choose: 0x10 is 16, 010 is 8. Only the low 32 bits are kept.
uint32_t findValue(const std::string& text) { return (uint32_t)strtoull(text.c_str(), nullptr, 0); }

std::vector<std::string> fileTokens(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (isspace((unsigned char)c)) {
      if (!cur.empty()) out.push_back(cur), cur.clear();
      continue;
    }
    cur += c;
    // Longer words are split, not dropped: 70 characters give tokens of 63 and 7.
    if (cur.size() == 63) out.push_back(cur), cur.clear();
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

namespace {
// CON, PRN, AUX, NUL, COM1..9, LPT1..9, with or without an extension:
// devices, not files (reading CON would wait for the console's input).
bool deviceName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && (stem.back() == ' ')) stem.pop_back();
  for (char& c : stem) c = (char)toupper((unsigned char)c);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
    return true;
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}
}  // namespace

// An empty result means the name is accepted.
std::string refusedFileName(const std::string& name) {
  if (name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos)
    return "no path: a file name in the hook's folder, without \\ / : or ..";
  if (deviceName(name)) return "a device name, not a file";
  return "";
}
}  // namespace tracetext
