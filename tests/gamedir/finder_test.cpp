// The UI-store and game-folder search on real folders (Windows).
#include <gtest/gtest.h>

#include <string>

#include "hook/overlay/gamedir.h"
#include "testfiles.h"

namespace {
using testfiles::writeFile;

// Checks the search for the UI store on a temporary tree with two sibling folders: game, which
// holds the store, and elsewhere, which does not. The search is tried from a start folder, from
// the folder named by the environment variable and from the current folder, then through the
// launcher's settings file. Current folder and environment belong to the whole process, so SetUp
// puts them in a known state and TearDown undoes that. The last test copies a probe program under
// several names, because there the name of the running executable decides.
class Finder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testfiles::freshFolder(L"gamedir");
    game = root + L"\\game";
    // writeFile creates the missing folders of the path, so game itself needs no separate step.
    ASSERT_TRUE(writeFile(game + gamedir::kUiStoreSuffix, "store"));
    elsewhere = root + L"\\elsewhere";
    testfiles::makeFolders(elsewhere);
    wchar_t cwd[4096];
    GetCurrentDirectoryW(4096, cwd);
    oldCwd = cwd;
    // Keeps the current folder from supplying a store unless a test moves into game.
    SetCurrentDirectoryW(elsewhere.c_str());
    testfiles::setEnv(L"TORVALEN_GAME_DIR", nullptr);
  }
  void TearDown() override {
    // Must come before removeTree: Windows does not remove a folder that is a process's current
    // folder.
    SetCurrentDirectoryW(oldCwd.c_str());
    testfiles::setEnv(L"TORVALEN_GAME_DIR", nullptr);
    testfiles::setEnv(L"APPDATA", nullptr);
    testfiles::removeTree(root);
  }
  std::wstring store() const { return game + gamedir::kUiStoreSuffix; }

  std::wstring root, game, elsewhere, oldCwd;
};

TEST_F(Finder, SearchUpTriesTheFolderAndFourParents) {
  EXPECT_EQ(gamedir::searchUp(game), store());
  EXPECT_EQ(gamedir::searchUp(game + L"\\a"), store());
  // The folders below game are never created here; the search climbs by cutting the path text.
  // From d, the fourth parent is game.
  EXPECT_EQ(gamedir::searchUp(game + L"\\a\\b\\c\\d"), store());
  EXPECT_EQ(gamedir::searchUp(game + L"\\a\\b\\c\\d\\e"), L"");  // the fifth parent is never tested
  EXPECT_EQ(gamedir::searchUp(game + L"/a/b"), store());  // cut at "/" as well as "\\"
  EXPECT_EQ(gamedir::searchUp(L""), L"");
  EXPECT_EQ(gamedir::searchUp(elsewhere), L"");
}

TEST_F(Finder, SearchUpWantsAFileNotAFolder) {
  const std::wstring other = root + L"\\other";
  // Makes a folder at the exact path where the store file would be, so a test for mere existence
  // would wrongly accept it.
  testfiles::makeFolders(other + gamedir::kUiStoreSuffix);
  EXPECT_EQ(gamedir::searchUp(other), L"");
}

TEST_F(Finder, EnvironmentVariableIsTheOnlyPlaceWhenSet) {
  const std::wstring empty = root + L"\\nostore";
  testfiles::makeFolders(empty);
  testfiles::setEnv(L"TORVALEN_GAME_DIR", &empty);
  // The hook sits inside the game folder, and the current folder is the game's: neither is tried.
  SetCurrentDirectoryW(game.c_str());
  EXPECT_EQ(gamedir::findUiStore(game + L"\\mods"), L"");

  const std::wstring below = game + L"\\x\\y";
  testfiles::makeFolders(below);
  testfiles::setEnv(L"TORVALEN_GAME_DIR", &below);
  // The variable's folder is a starting point, not an exact location: from game\x\y the search
  // climbs two levels to the store.
  EXPECT_EQ(gamedir::findUiStore(elsewhere), store());
}

TEST_F(Finder, HookFolderThenCurrentFolder) {
  // The hook's folder is climbed in the same way, here by one level.
  EXPECT_EQ(gamedir::findUiStore(game + L"\\mods"), store());
  EXPECT_EQ(gamedir::findUiStore(elsewhere), L"");
  const std::wstring deep = game + L"\\1\\2\\3\\4\\5";
  testfiles::makeFolders(deep);
  EXPECT_EQ(gamedir::findUiStore(deep), L"");  // five levels below: not from the hook's folder
  SetCurrentDirectoryW(game.c_str());
  EXPECT_EQ(gamedir::findUiStore(deep), store());  // but from the current folder
}

TEST_F(Finder, EnvValue) {
  const std::wstring value = L"C:\\some where";
  testfiles::setEnv(L"TORVALEN_TEST_VALUE", &value);
  EXPECT_EQ(gamedir::envValue(L"TORVALEN_TEST_VALUE"), value);
  // The longest value Windows allows: 32767 characters including the terminating null.
  const std::wstring big(32766, L'x');
  testfiles::setEnv(L"TORVALEN_TEST_VALUE", &big);
  EXPECT_EQ(gamedir::envValue(L"TORVALEN_TEST_VALUE"), big);
  // TearDown does not know this variable, so it is removed here, which also covers the unset case.
  testfiles::setEnv(L"TORVALEN_TEST_VALUE", nullptr);
  EXPECT_EQ(gamedir::envValue(L"TORVALEN_TEST_VALUE"), L"");
}

TEST_F(Finder, LauncherSettings) {
  const std::wstring appData = root + L"\\appdata";
  const std::wstring config = appData + L"\\" + gamedir::kLauncherFolder + L"\\launcher-config.json";
  EXPECT_EQ(gamedir::launcherGameDir(), L"") << "APPDATA unset";
  testfiles::setEnv(L"APPDATA", &appData);
  EXPECT_EQ(gamedir::launcherGameDir(), L"") << "no file";

  // Four backslashes in the source are two in the JSON and one in the path. The literal is split
  // before the e because it would otherwise be read as another hex digit of the escape.
  ASSERT_TRUE(writeFile(config, "{\n  \"theme\": \"dark\",\n  \"gameDir\": \"C:\\\\Games\\\\Gr\xC3\xBC\xC3\x9F" "e\"\n}"));
  EXPECT_EQ(gamedir::launcherGameDir(), L"C:\\Games\\Gr\u00FC\u00DFe");

  ASSERT_TRUE(writeFile(config, "{\"gameDir\": \"C:\\\\Games\\\\\xFF\xFE\"}"));
  EXPECT_EQ(gamedir::launcherGameDir(), L"") << "invalid UTF-8";

  std::string big(65530, ' ');
  // The object starts at byte 65530, so the first 65536 bytes end in the middle of the key, after
  // {"game.
  big += "{\"gameDir\": \"C:\\\\Games\"}";  // the key stands across and after byte 65536
  big.resize(70000, ' ');
  ASSERT_TRUE(writeFile(config, big));
  EXPECT_EQ(gamedir::launcherGameDir(), L"");
  // The object is exactly 24 bytes long, so the file keeps its 70000 bytes: its size does not rule
  // it out, only the place of the key.
  big.replace(0, 24, "{\"gameDir\": \"C:\\\\Games\"}");
  ASSERT_TRUE(writeFile(config, big));
  EXPECT_EQ(gamedir::launcherGameDir(), L"C:\\Games");
}

// The launcher's settings are read only when the executable is vodka.exe.
TEST_F(Finder, VodkaLauncherExecutable) {
  const std::wstring appData = root + L"\\appdata";
  std::string dir;
  // Doubles each backslash, as JSON needs.
  for (wchar_t c : game) dir += c == L'\\' ? "\\\\" : std::string(1, (char)c);
  ASSERT_TRUE(writeFile(appData + L"\\" + gamedir::kLauncherFolder + L"\\launcher-config.json",
                        "{\"gameDir\":\"" + dir + "\"}"));
  // The child process inherits this environment, since CreateProcessW gets no block of its own.
  testfiles::setEnv(L"APPDATA", &appData);
  const std::wstring probe = testfiles::buildPath(GAMEDIR_PROBE);
  struct Case {
    const wchar_t* name;
    bool reads;
  } cases[] = {{L"vodka.exe", true}, {L"VoDkA.EXE", true}, {L"vodka-launcher.exe", false}, {L"game.exe", false}};
  for (const Case& c : cases) {
    // The index of the case gives each copy its own folder.
    const std::wstring bin = root + L"\\bin-" + std::to_wstring(&c - cases);
    testfiles::makeFolders(bin);
    const std::wstring exe = bin + L"\\" + c.name;
    ASSERT_TRUE(CopyFileW(probe.c_str(), exe.c_str(), FALSE));
    const std::wstring result = root + L"\\result.txt";
    // Without this, the result of the case before could pass for this one if the probe wrote
    // nothing.
    DeleteFileW(result.c_str());
    // Not const, because CreateProcessW may write to the command line buffer.
    std::wstring line = L"\"" + exe + L"\" \"" + elsewhere + L"\" \"" + result + L"\"";
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    // Both the start folder and the current folder are elsewhere, so only the launcher's settings
    // can lead to the store.
    ASSERT_TRUE(CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, elsewhere.c_str(),
                               &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string got;
    ASSERT_TRUE(testfiles::readFile(result, &got));
    // Stays empty for the other names: the probe still writes its file, but with no path in it.
    std::string want;
    if (c.reads)
      for (wchar_t ch : store()) want += (char)ch;
    EXPECT_EQ(got, want) << testing::PrintToString(std::wstring(c.name));
  }
}
}  // namespace
