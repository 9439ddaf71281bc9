/*
 * Turns key codes into readable names and back from one source: parseKeyName has no table of its
 * own, but runs keyName over the codes 1 to 254 and compares in lower case, so both directions
 * stay in step. Hex text is the form for codes without a name, and it is parsed directly, before
 * that search.
 */
#include "keynames.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace core {
namespace {
struct Named {
  int code;
  const char* text;
};
constexpr Named kNamed[] = {
    {45, "Insert"},  {192, "`"},     {36, "Home"},         {35, "End"},   {33, "Page Up"},
    {34, "Page Down"}, {46, "Delete"}, {19, "Pause"},      {145, "Scroll Lock"},
    {106, "Num *"},  {111, "Num /"}, {109, "Num -"},       {107, "Num +"}, {110, "Num ."},
    {186, ";"},      {222, "'"},     {188, ","},           {190, "."},    {191, "/"},
    {219, "["},      {221, "]"},     {187, "="},           {189, "-"},    {220, "\\"},
    {32, "Space"},   {9, "Tab"},
};

// The cast matters: tolower is undefined for negative values, which a plain char above 127 can be.
std::string lower(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = (char)std::tolower((unsigned char)c);
  return r;
}
}  // namespace

std::string keyName(int code) {
  if (code <= 0) return "none";
  if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) return std::string(1, (char)code);
  if (code >= 112 && code <= 135) return "F" + std::to_string(code - 111);
  if (code >= 96 && code <= 105) return "Num " + std::to_string(code - 96);
  for (const Named& n : kNamed)
    if (n.code == code) return n.text;
  char buf[16];
  snprintf(buf, sizeof buf, "0x%02X", (unsigned)code);
  return buf;
}

int parseKeyName(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  size_t begin = 0;
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  std::string t = lower(text.substr(begin, end - begin));
  if (t.empty() || t == "none" || t == "off" || t == "0") return 0;
  if (t.size() > 2 && t[0] == '0' && t[1] == 'x') {
    long v = std::strtol(t.c_str(), nullptr, 16);
    if (v < 1 || v > 254) return -1;
    return (int)v;
  }
  for (int code = 1; code <= 254; ++code) {
    std::string name = keyName(code);
    // A hex text has already returned above, so codes without a name need no compare.
    if (name.size() > 2 && name[0] == '0' && name[1] == 'x') continue;
    if (lower(name) == t) return code;
  }
  return -1;
}

// parseKeyName reads "0" as no key, so the digit's own name would not survive a round trip; "0x30"
// parses back to 48.
std::string iniKeyText(int code) { return code == 48 ? "0x30" : keyName(code); }

bool hookKeyAllowed(int code) { return code == 0 || (code >= 8 && code <= 194) || (code >= 219 && code <= 254); }
}  // namespace core
