// Byte-pattern texts and their search over a byte range (free of Windows).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace patterntext {
constexpr size_t kMaxMatches = 16;

// A parsed pattern: byte values, -1 for a wildcard.
using Pattern = std::vector<int>;

// The scanner's syntax: tokens separated by spaces, each two hex digits or a
// single "?". False (and nothing) for any other token or an empty text.
bool parse(const char* text, Pattern* out);

// patternFind's syntax into the scanner's: spaces skipped, "?" or "??" one
// wildcard, two hex digits one byte; false on anything else. fixed gets the
// number of fixed bytes.
bool rewrite(const char* text, std::string* out, int* fixed);

// patternFind's text check: rewritten, at least 4 fixed bytes, at most 768
// characters in the scanner's syntax.
bool findText(const char* pattern, std::string* out);

struct Run {
  size_t offset = 0;
  size_t length = 0;
};
// The longest run of fixed bytes (the first of equal ones); empty when the
// pattern has none.
Run longestRun(const Pattern& p);

// Searches data[0, size) for the pattern: each occurrence of the run, in
// order, is a candidate; appends the offsets of matches in
// the order found until out holds max. Returns how many it appended.
size_t search(const uint8_t* data, size_t size, const Pattern& p, const Run& run, size_t max,
              std::vector<size_t>* out);

// Texts of the engine pattern service.
std::string missingText(const std::vector<std::string>& unresolved);
std::string report(int resolved, int total, const std::vector<std::string>& unresolved);
// Why a row did not resolve: count 0, 2 or more, or a target outside.
std::string reason(int count, bool targetOutside);
}  // namespace patterntext
