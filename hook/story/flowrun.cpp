// The flowRun export: a plugin runs a "flow" command and reads its lines.
#include <cstring>
#include <string>
#include <vector>

#include "core.h"
#include "flowrunner.h"
#include "plugmem.h"
#include "torvalen.h"

namespace flow {
namespace {
// Writes text into out, cut to outSize - 1 bytes, ended with a NUL.
void writeOut(const std::string& text, char* out, int outSize) {
  if (!out || outSize <= 0) return;
  const size_t n = text.size() < (size_t)outSize - 1 ? text.size() : (size_t)outSize - 1;
  memcpy(out, text.data(), n);
  out[n] = 0;
}
}  // namespace
}  // namespace flow

TORVALEN_API int flowRun(const char* command, char* out, int outSize) {
  if (!core::onGameThread()) {
    flow::writeOut("refused: flowRun is for the script thread", out, outSize);
    return 0;
  }
  const std::string given = command ? plugmem::textIn(command) : std::string();
  std::vector<std::string> words{"flow"};
  std::string word;
  for (const char* p = given.c_str(); ; ++p) {
    if (*p == ' ' || *p == '\t' || *p == 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == 0) break;
    } else {
      word += *p;
    }
  }
  const flow::FlowLines lines = flow::command(words);
  std::string text;
  int ok = 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i].text;
    if (!lines[i].ok) ok = 0;
  }
  flow::writeOut(text, out, outSize);
  return ok;
}
