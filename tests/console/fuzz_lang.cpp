// libFuzzer: a console line through the tokenizer, the rest of the line, the
// argument reader for letters taken from the input, and the formatter.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "consolelang.h"

namespace {
bool reader(const std::string& token, char letter, uint64_t out[2]) {
  out[0] = token.size();
  out[1] = (uint64_t)letter;
  return !token.empty() && token[0] == '$';
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // First byte: how many letters follow; then the letters; the rest is the line.
  if (size == 0) return 0;
  const size_t n = data[0] % 12 < size - 1 ? data[0] % 12 : size - 1;
  const std::string letters((const char*)data + 1, n);
  const std::string line((const char*)data + 1 + n, size - 1 - n);
  const console::Tokens tokens = console::tokenize(line);
  std::vector<uint64_t> words;
  std::string error;
  const std::string cleanLetters = letters.c_str();  // letters stop at a NUL, as in the table
  if (console::parseArgs(cleanLetters.c_str(), tokens, tokens.empty() ? 0 : 1, reader, words, error)) {
    uint64_t buf[32] = {};
    const size_t count = words.size() < 32 ? words.size() : 32;
    if (count) memcpy(buf, words.data(), count * 8);
    console::formatValuesWith(cleanLetters.c_str(), buf, (int)count, nullptr);
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  uint64_t v;
  float f;
  for (const std::string& t : tokens) {
    console::parseInt(t, v);
    console::parseFloat(t, f);
    console::textHash(t);
  }
  // The rest of the line after k tokens: no quotes, no blanks at its ends,
  // and (for a line without quotes) the same tokens as the line from k on.
  const bool quotes = line.find('"') != std::string::npos;
  for (size_t k = 0; k <= tokens.size() + 1; ++k) {
    const std::string rest = console::restAfter(line, k);
    if (rest.find('"') != std::string::npos || rest.size() > line.size()) __builtin_trap();
    if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.back() == ' ' || rest.back() == '\t'))
      __builtin_trap();
    if (k > tokens.size() && !rest.empty()) __builtin_trap();
    if (!quotes && k <= tokens.size() && console::tokenize(rest) != console::Tokens(tokens.begin() + (long)k, tokens.end()))
      __builtin_trap();
  }
  NativeInfo row{1, line.c_str(), cleanLetters.c_str(), cleanLetters.c_str(), "fuzz"};
  console::nativeSignature(&row);
  char out[7];
  console::copyUtf8(out, (int)(size % 8), line.c_str());
  return 0;
}
