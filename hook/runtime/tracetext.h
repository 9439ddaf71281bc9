// Native tracing's pure parts: call keys, find values and their files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tracetext {
constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull, kFnvPrime = 0x100000001B3ull;

// 64-bit FNV-1a over the little-endian bytes of words, fed in order.
struct Key {
  uint64_t h = kFnvBasis;
  void feed(uint64_t word);
  void feed(const uint64_t* words, int count);
};

// A count's seconds: 1 to 300.
int32_t clampSeconds(int32_t seconds);
// "0x"/"0X" + hex digits (more than 2 characters): the id, read up to the
// first character that is no hex digit.
bool hexId(const std::string& word, uint64_t* id);
// A find value: unsigned 64-bit in prefix notation (0x hex, leading 0
// octal, else decimal; unreadable gives 0), its low 32 bits.
uint32_t findValue(const std::string& text);
// The whitespace-separated tokens of a text, each at most 63 characters
// (a longer run is split into pieces of 63).
std::vector<std::string> fileTokens(const std::string& text);
// Why an @file name may not be read (empty when it may): it must name a
// plain file in the hook's folder.
std::string refusedFileName(const std::string& name);
}  // namespace tracetext
