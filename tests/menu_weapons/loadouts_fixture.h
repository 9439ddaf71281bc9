// Loadouts on the stand-in's game thread with the carry reader bound over its
// fixed code (this program is laid out as the game): the catalogue fixture,
// the known build's header, no saved loadouts file at the start.
#pragma once

#include <string>
#include <vector>

#include "wcat_fixture.h"

namespace loadoutsfx {
// The notice texts shown since the test began, oldest first.
std::vector<std::string> notices();
// The data folder's file (loadouts_saved.ini, loadouts.txt).
std::wstring dataFile(const wchar_t* name);
std::string readFile(const std::wstring& path);
void writeFile(const std::wstring& path, const std::string& text);
void removeFile(const std::wstring& path);

struct Fixture : wcatfx::Fixture {
  void SetUp() override;
  void TearDown() override;
};
}  // namespace loadoutsfx
