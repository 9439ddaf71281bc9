#include "rpfmodtext.h"

#include <cstring>

namespace rpfmod {
namespace {
bool continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }
}  // namespace

void appendArg(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (size_t i = 0;; ++i) {
    size_t slashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++slashes;
      ++i;
    }
    if (i == arg.size()) {
      line.append(slashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      line.append(slashes * 2 + 1, L'\\');
    } else {
      line.append(slashes, L'\\');
    }
    line += arg[i];
  }
  line += L'"';
}

void keepTail(std::string& text, size_t limit) {
  if (text.size() <= limit) return;
  size_t cut = text.size() - limit;
  while (cut < text.size() && continuation((unsigned char)text[cut])) ++cut;
  text.erase(0, cut);
}

int copyOut(const std::string& text, char* buffer, int size) {
  if (buffer && size > 0) {
    size_t n = text.size() < (size_t)size - 1 ? text.size() : (size_t)size - 1;
    while (n > 0 && n < text.size() && continuation((unsigned char)text[n])) --n;
    memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return (int)text.size();
}
}  // namespace rpfmod
