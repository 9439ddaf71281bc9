/*
 * Turns byte-pattern texts into patterns and finds where they match in a byte range. A text in the
 * looser syntax is first brought into the strict one by rewrite; parse turns strict text into
 * values, longestRun picks the stretch of fixed bytes to look for, and search tests the whole
 * pattern around places where that stretch occurs. No state is kept between calls, so the run
 * given to search has to come from the same pattern. The other functions put results into words.
 */
#include "patterntext.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace patterntext {
namespace {
// The -1 also covers the terminating zero, so callers can test a second digit at the end of a text
// without a length check.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) {
    if (!s.empty()) s += ", ";
    s += n;
  }
  return s;
}
}  // namespace

bool parse(const char* text, Pattern* out) {
  out->clear();
  if (!text) return false;
  Pattern p;
  const char* c = text;
  while (*c) {
    if (*c == ' ') {
      ++c;
      continue;
    }
    const char* end = c;
    while (*end && *end != ' ') ++end;
    const size_t n = (size_t)(end - c);
    if (n == 1 && *c == '?') {
      p.push_back(-1);
    } else if (n == 2 && hex(c[0]) >= 0 && hex(c[1]) >= 0) {
      // "4F" gives 4 * 16 + 15 = 79.
      p.push_back(hex(c[0]) * 16 + hex(c[1]));
    } else {
      return false;
    }
    c = end;
  }
  if (p.empty()) return false;
  *out = std::move(p);
  return true;
}

bool rewrite(const char* text, std::string* out, int* fixed) {
  out->clear();
  *fixed = 0;
  if (!text) return false;
  std::string s;
  int n = 0;
  for (const char* c = text; *c;) {
    if (*c == ' ') {
      ++c;
    } else if (*c == '?') {
      s += "? ";
      c += c[1] == '?' ? 2 : 1;
    } else if (hex(c[0]) >= 0 && hex(c[1]) >= 0) {
      // "488B?" comes out as "48 8B ? " with two fixed bytes counted; the digits keep their case.
      s += c[0];
      s += c[1];
      s += ' ';
      ++n;
      c += 2;
    } else {
      return false;
    }
  }
  *out = std::move(s);
  *fixed = n;
  return true;
}

bool findText(const char* pattern, std::string* out) {
  int fixed = 0;
  if (!rewrite(pattern, out, &fixed)) return false;
  // The space after the last token counts too: a fixed byte takes 3 characters, so 256 of them
  // just fit. When the limits fail, out still holds the rewritten text.
  return fixed >= 4 && out->size() <= 768;
}

Run longestRun(const Pattern& p) {
  Run best, cur;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] < 0) {
      cur.length = 0;
      continue;
    }
    if (cur.length == 0) cur.offset = i;
    ++cur.length;
    // For 48 ? 8B 05 ? 90 90 the result is offset 2, length 2; the equal run at 5 does not replace
    // it.
    if (cur.length > best.length) best = cur;
  }
  return best;
}

size_t search(const uint8_t* data, size_t size, const Pattern& p, const Run& run, size_t max,
              std::vector<size_t>* out) {
  const size_t before = out->size();
  // The size check also keeps the unsigned subtraction for lastStart from wrapping.
  if (p.empty() || size < p.size() || out->size() >= max) return 0;
  auto matchesAt = [&](size_t start) {
    for (size_t k = 0; k < p.size(); ++k)
      if (p[k] >= 0 && data[start + k] != (uint8_t)p[k]) return false;
    return true;
  };
  if (run.length == 0) {
    // Only wildcards: every place the pattern fits.
    for (size_t start = 0; start + p.size() <= size && out->size() < max; ++start)
      if (matchesAt(start)) out->push_back(start);
    return out->size() - before;
  }
  const size_t n = run.length;
  std::vector<uint8_t> needle(n);
  for (size_t k = 0; k < n; ++k) needle[k] = (uint8_t)p[run.offset + k];
  // An occurrence of the run at: a match when the whole pattern fits and agrees.
  // Returns false once max matches are collected.
  auto occurrence = [&](size_t at) {
    // A run found too near the front would put the pattern's start before data, and the unsigned
    // difference would wrap, so at is compared with the offset first.
    if (at >= run.offset && at - run.offset + p.size() <= size && matchesAt(at - run.offset)) {
      out->push_back(at - run.offset);
      if (out->size() >= max) return false;
    }
    return true;
  };
  const size_t lastStart = size - n;  // size >= p.size() >= n
  size_t at = 0;
#if defined(__SSE2__)
  // Occurrences in order, 16 places at a time: the run's first and last
  // bytes filter, the bytes between are compared where both agree.
  const __m128i first = _mm_set1_epi8((char)needle[0]);
  const __m128i last = _mm_set1_epi8((char)needle[n - 1]);
  // With at + 15 <= lastStart, the second load ends at or before data[size - 1].
  for (; at + 15 <= lastStart; at += 16) {
    const __m128i a = _mm_loadu_si128((const __m128i*)(data + at));
    const __m128i b = _mm_loadu_si128((const __m128i*)(data + at + n - 1));
    unsigned mask = (unsigned)_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last)));
    while (mask) {
      const size_t hit = at + (size_t)__builtin_ctz(mask);
      mask &= mask - 1;
      // Runs of one or two bytes are already fully compared by the filter, and n - 2 would wrap
      // for n = 1.
      if (n > 2 && memcmp(data + hit + 1, needle.data() + 1, n - 2) != 0) continue;
      if (!occurrence(hit)) return out->size() - before;
    }
  }
#endif
  // Takes the places left over after the blocks of 16, or the whole range without SSE2.
  for (; at <= lastStart; ++at) {
    if (data[at] != needle[0] || memcmp(data + at, needle.data(), n) != 0) continue;
    if (!occurrence(at)) break;
  }
  return out->size() - before;
}

std::string missingText(const std::vector<std::string>& unresolved) {
  if (unresolved.empty()) return {};
  return "off: engine pattern " + joined(unresolved) + " not found in this game (see Torvalen.log)";
}

std::string report(int resolved, int total, const std::vector<std::string>& unresolved) {
  std::string s = std::to_string(resolved) + " of " + std::to_string(total) + " engine patterns resolved";
  if (!unresolved.empty()) s += "; not found: " + joined(unresolved);
  return s;
}

std::string reason(int count, bool targetOutside) {
  if (count == 0) return "not found";
  // A search stopped at the cap may have left matches uncounted, so 16 reads "16+ matches, not
  // one".
  if (count >= 2) return std::to_string(count) + (count >= (int)kMaxMatches ? "+" : "") + " matches, not one";
  return targetOutside ? "its target is outside the game image" : "";
}
}  // namespace patterntext
