// The profile tests' fixture: the menu on the stand-in's game thread, the
// stand-in's profile natives bound, and a game image base whose fixed words
// (heap bounds, relationship pointer) sit in pages of this program.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace profilefx {
struct Fixture : ::testing::Test {
  static void SetUpTestSuite();
  void SetUp() override;
};
uintptr_t base();
void onGame(std::function<void()> fn, int limit = 400);
std::vector<std::string> notices();
bool hasNotice(const std::string& text);
std::string lastNotice();
std::string readFile(const std::wstring& path);
void writeFile(const std::wstring& path, const std::string& text);
}  // namespace profilefx
