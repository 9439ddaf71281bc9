// The loader's path helpers (pure; also built on the host).
#include <gtest/gtest.h>

#include "loader/loader.h"

namespace {

struct PathCase {
  const wchar_t* path;
  const wchar_t* folder;
  const wchar_t* file;
};

TEST(LoaderPaths, FolderAndFileName) {
  const PathCase cases[] = {
      {L"C:\\Games\\GTA\\xinput1_4.dll", L"C:\\Games\\GTA", L"xinput1_4.dll"},
      {L"C:\\Games/GTA/bin\\x.dll", L"C:\\Games/GTA/bin", L"x.dll"},
      {L"C:\\Games\\GTA/xinput1_4.dll", L"C:\\Games\\GTA", L"GTA/xinput1_4.dll"},
      {L"C:", L"", L"C:"},
      {L"xinput1_4.dll", L"", L"xinput1_4.dll"},
      {L"C:\\", L"C:", L""},
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loader::folderOf(c.path), c.folder);
    EXPECT_EQ(loader::fileNameOf(c.path), c.file);
  }
}

}  // namespace
