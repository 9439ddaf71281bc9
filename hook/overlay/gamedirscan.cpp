// The "gameDir" scan of a JSON settings file (not a JSON parser).
#include <cstring>

#include "gamedir.h"

namespace gamedir {
// Finds the first quoted key by its bytes, skips to the next colon and past blanks, then copies
// the quoted value while undoing escaped slashes and backslashes: C:\\Games becomes C:\Games. The
// caller's value is written on success only.
bool scanGameDirBytes(const char* text, size_t size, std::string* value) {
  static const char kKey[] = "\"gameDir\"";
  constexpr size_t kKeyLength = sizeof kKey - 1;
  if (!text || size <= 8) return false;
  size_t at = size;
  for (size_t i = 0; i + kKeyLength <= size; ++i)
    if (text[i] == '"' && memcmp(text + i, kKey, kKeyLength) == 0) {
      at = i;
      break;
    }
  if (at == size) return false;
  size_t i = at + kKeyLength;
  while (i < size && text[i] != ':') ++i;
  if (i + 1 >= size) return false;
  ++i;
  while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  if (i >= size || text[i] != '"') return false;
  ++i;
  std::string got;
  for (;; ++i) {
    // A value without its closing quote is refused, so a text cut at the read limit never yields a
    // shortened path.
    if (i >= size) return false;
    const char c = text[i];
    if (c == '"') break;
    if (c == '\\') {
      if (i + 1 >= size || (text[i + 1] != '\\' && text[i + 1] != '/')) return false;
      got += text[++i];
      continue;
    }
    got += c;
  }
  if (got.empty()) return false;
  *value = std::move(got);
  return true;
}
}  // namespace gamedir
