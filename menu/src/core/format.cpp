// util::format.
#include "core/format.h"

#include <cstdio>
#include <vector>

#include "core/i18n.h"
#include "core/text.h"

namespace util {

std::string vformatCut(size_t limit, const char* fmt, va_list args) {
  if (!fmt || limit == 0) return {};
  char small[1024];
  std::vector<char> big;
  char* buf = small;
  // Limits up to 1024 use the stack buffer; only larger ones allocate.
  if (limit > sizeof small) {
    big.resize(limit);
    buf = big.data();
  }
  int n = vsnprintf(buf, limit, fmt, args);
  if (n < 0) return {};
  // vsnprintf returns the length the whole text needs, so with limit 1024 and n 1500 only 1023
  // bytes are there.
  size_t len = size_t(n) < limit ? size_t(n) : limit - 1;
  std::string_view text(buf, len);
  if (size_t(n) >= limit) text = text.substr(0, utf8Fit(text));
  return std::string(text);
}

std::string format(const char* fmt, ...) {
  if (!fmt) return {};
  // The translation reads the same arguments as fmt, so its conversions must match in type and
  // order.
  std::string translated = i18n::tr(fmt);
  va_list args;
  va_start(args, fmt);
  std::string out = vformatCut(1024, translated.c_str(), args);
  va_end(args);
  return out;
}

std::string formatEnglish(const char* fmt, ...) {
  if (!fmt) return {};
  va_list args;
  va_start(args, fmt);
  std::string out = vformatCut(1024, fmt, args);
  va_end(args);
  return out;
}

}  // namespace util
