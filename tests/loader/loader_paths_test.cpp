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

TEST(LoaderPaths, VolumeRootsByTheirForm) {
  const struct {
    const wchar_t* path;
    bool root;
  } cases[] = {
      {L"C:", true},
      {L"z:", true},
      {L"C:\\", true},
      {L"\\", true},
      {L"\\\\server\\share", true},
      {L"\\\\server\\share\\", true},
      {L"//server/share", true},
      {L"\\\\?\\C:", true},
      {L"\\\\.\\D:", true},
      {L"\\\\?\\UNC\\server\\share", true},
      {L"\\\\?\\unc\\server\\share\\", true},
      {L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}", true},
      {L"C:\\Games", false},
      {L"C:Games", false},
      {L"1:", false},
      {L"\\\\server\\share\\Games", false},
      {L"\\\\?\\C:\\Games", false},
      {L"\\\\?\\UNC\\server\\share\\Games", false},
      {L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\Games", false},
      {L"Games", false},
      {L"", false},
  };
  for (const auto& c : cases) {
    std::wstring p = c.path;
    EXPECT_EQ(loader::isVolumeRootForm(c.path), c.root) << std::string(p.begin(), p.end());
  }
}

}  // namespace
