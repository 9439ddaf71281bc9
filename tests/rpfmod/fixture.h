// A hook folder, a game folder and a copy of the stand-in tool per test.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core.h"
#include "hook/overlay/rpfmod.h"
#include "tests/gamedir/testfiles.h"
#include "torvalen.h"

namespace rpftest {
class Jobs : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void setIni(const wchar_t* key, const std::wstring* value);
  // Copies the stand-in tool (and its mod loader, when asked) into a folder.
  void placeTool(const std::wstring& folder, bool withLoader = true);
  void setMode(const char* mode);
  // Waits until the job is no longer queued or running; returns its state.
  int finish(int id, DWORD ms = 30000);
  // Waits until the job's output holds text; false after ms.
  bool waitOutput(int id, const std::string& text, DWORD ms = 30000);
  std::string output(int id);
  // The arguments the tool received at its last run (empty list: no run).
  std::vector<std::string> toolArgs();
  std::string utf8(const std::wstring& w) { return core::toUtf8(w); }

  std::wstring root, hook, game, tools, local, cwd, oldCwd;
  uint64_t logMark = 0;
};

std::vector<std::string> logSince(uint64_t mark);
bool logHas(uint64_t mark, const std::string& text);
}  // namespace rpftest
