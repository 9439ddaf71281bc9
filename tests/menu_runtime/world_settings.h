// A stand-in setting by key and value, as a scenario's "story KEY VALUE" line
// gives it: every table of the stand-in's world is asked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// testgame/story.h's, declared here: the stand-in's context header clashes
// with the hook's names in these programs.
namespace story {
bool configure(const std::vector<std::pair<std::wstring, std::wstring>>& settings, std::wstring* error);
}  // namespace story

namespace worldfx {
inline void setting(const std::string& key, const std::string& value) {
  std::wstring error;
  const bool taken =
      story::configure({{std::wstring(key.begin(), key.end()), std::wstring(value.begin(), value.end())}}, &error);
  ASSERT_TRUE(taken) << key << " " << value << ": " << std::string(error.begin(), error.end());
}
}  // namespace worldfx
