// printf-style texts: the format translated first, the result cut to fit.
#pragma once

#include <cstdarg>
#include <string>

#if defined(__MINGW32__)
#define UTIL_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define UTIL_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif

namespace util {

// The translated format filled in; at most 1023 bytes, cut at a character
// boundary. A null format gives the empty text.
std::string format(const char* fmt, ...) UTIL_PRINTF(1, 2);

// fmt (as given, not translated) filled in, at most limit - 1 bytes, cut at
// a character boundary.
std::string vformatCut(size_t limit, const char* fmt, va_list args);

// fmt as given (not translated) filled in, at most 1023 bytes: the English
// keys that name rows and items whatever the language.
std::string formatEnglish(const char* fmt, ...) UTIL_PRINTF(1, 2);

}  // namespace util
