/*
 * Resets the process-wide weapon, carry and image state and clears leftover files before the base
 * fixture starts, so one test's loadouts can't reach the next. Teardown goes in reverse: the base
 * stops first, then the image is unbound.
 */
#include "loadouts_fixture.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "core/files.h"
#include "core/folders.h"
#include "core/notices.h"
#include "testgame/fixedcode.h"
#include "testgame/weapons.h"
#include "weapons/carry.h"
#include "weapons/gameimage.h"
#include "weapons/wmods.h"
#include "weapons_fixture.h"

namespace loadoutsfx {

std::vector<std::string> notices() {
  std::vector<std::string> out;
  for (const ui::Notice& n : ui::noticeList()) out.push_back(n.text);
  return out;
}

std::wstring dataFile(const wchar_t* name) { return util::dataFolder() + name; }

// Binary mode keeps line endings as stored; a file that can't be opened reads as an empty string.
std::string readFile(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::wstring& path, const std::string& text) {
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
  std::ofstream out(path.c_str(), std::ios::binary);
  out << text;
}

// DeleteFileW fails on a directory and RemoveDirectoryW on a file, so either kind goes, but a
// directory only when empty.
void removeFile(const std::wstring& path) {
  DeleteFileW(path.c_str());
  RemoveDirectoryW(path.c_str());
}

void Fixture::SetUp() {
  // A failed assertion returns here, before anything is reset.
  ASSERT_TRUE(fixedcode::gameLayout());
  tgweapons::reset();
  carry::resetForTests();
  wmods::forcedCopy() = -1;
  gameimage::setImageForTests((uint8_t*)GetModuleHandleW(nullptr), weaponsfx::knownHeader());
  removeFile(dataFile(L"loadouts_saved.ini"));
  removeFile(dataFile(L"loadouts.txt"));
  wcatfx::Fixture::SetUp();
}

void Fixture::TearDown() {
  wcatfx::Fixture::TearDown();
  gameimage::setImageForTests(nullptr, nullptr);
}

}  // namespace loadoutsfx
