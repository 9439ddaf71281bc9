// Requests that are refused before a job is queued, the job table, the summary.
#include "fixture.h"

namespace rpftest {
namespace {
// The requests run while the array is being filled, so all the jobs exist before the first check.
// The name with both a leading dash and a tab expects the control character message, which fixes
// the order of those two checks.
TEST_F(Jobs, RefusedRequestsAreFailedJobsWithTheReason) {
  testfiles::makeFolders(hook + L"\\real mod");
  struct Case {
    int id;
    std::string text;
  } cases[] = {
      {rpfModInstall(nullptr), "rpfModInstall: no path given (or it is not UTF-8)"},
      {rpfModInstall(""), "rpfModInstall: no path given (or it is not UTF-8)"},
      {rpfModInstall("mod\xFF\xFE"), "rpfModInstall: no path given (or it is not UTF-8)"},
      {rpfModInstall("missing mod"), "rpfModInstall: no folder or zip at " + utf8(hook) + "\\missing mod"},
      {rpfModUninstall(nullptr), "rpfModUninstall: no mod name given (or it is not UTF-8)"},
      {rpfModUninstall(""), "rpfModUninstall: no mod name given (or it is not UTF-8)"},
      {rpfModUninstall("\xC3"), "rpfModUninstall: no mod name given (or it is not UTF-8)"},
      {rpfModUninstall("-x\tname"), "rpfModUninstall: the name has a control character"},
      {rpfModUninstall("name\n"), "rpfModUninstall: the name has a control character"},
      {rpfModUninstall("-rf"), "rpfModUninstall: a name can't start with - (torvrpf would read it as an option)"},
  };
  // There is no wait here: a refused request must already be Failed when the call returns its id.
  for (const Case& c : cases) {
    EXPECT_GE(c.id, 1);
    EXPECT_EQ(rpfModJobState(c.id), rpfmod::Failed) << c.text;
    EXPECT_EQ(output(c.id), c.text + "\n");
    EXPECT_TRUE(logHas(logMark, "torvrpf job " + std::to_string(c.id) + " failed: " + c.text)) << c.text;
  }
  EXPECT_TRUE(toolArgs().empty()) << "a refused request never runs the tool";
}

// The ini names a folder without game_scarlett_master.exe while the environment names a good one.
// The ini value must decide alone, so install and uninstall fail instead of falling back.
TEST_F(Jobs, NoGameFolderRefusesInstallAndUninstallButNotList) {
  const std::wstring notGame = root + L"\\not-game";
  testfiles::makeFolders(notGame);
  setIni(L"game", &notGame);
  testfiles::setEnv(L"TORVALEN_GAME_DIR", &game);  // a good folder elsewhere is not tried
  testfiles::makeFolders(hook + L"\\m");
  const std::string text =
      "the game folder was not found: name it in Torvalen.ini [torvrpf] game= (the folder with "
      "game_scarlett_master.exe)\n";
  const int install = rpfModInstall("m");
  const int uninstall = rpfModUninstall("m");
  EXPECT_EQ(rpfModJobState(install), rpfmod::Failed);
  EXPECT_EQ(output(install), text);
  EXPECT_EQ(rpfModJobState(uninstall), rpfmod::Failed);
  EXPECT_EQ(output(uninstall), text);
  // List succeeds because its command line carries no game folder, only the mods folder.
  const int list = rpfModList();
  EXPECT_EQ(finish(list), rpfmod::Done) << output(list);
  EXPECT_EQ(output(list), "{\"mods\":[]}\n");
  testfiles::setEnv(L"TORVALEN_GAME_DIR", nullptr);
}

// Checks the order of the places: the ini value, then TORVALEN_GAME_DIR, the UI store's folder and
// last the installer's record. Files stay in place from step to step, so a later step shows which
// of several candidates wins; moving a step changes what it proves.
TEST_F(Jobs, GameFolderPlaces) {
  EXPECT_EQ(rpfmod::findGameFolder(), game) << "Torvalen.ini [torvrpf] game=";
  const std::wstring relative = L"..\\game";
  setIni(L"game", &relative);
  EXPECT_EQ(rpfmod::findGameFolder(), game) << "relative to the hook's folder";
  setIni(L"game", nullptr);
  EXPECT_EQ(rpfmod::findGameFolder(), L"");

  // The installer's record.
  const std::wstring g3 = root + L"\\g3";
  ASSERT_TRUE(testfiles::writeFile(g3 + L"\\game_scarlett_master.exe", "game"));
  std::string json = "{\"version\": 1, \"gameDir\": \"";
  // JSON needs each backslash doubled. The cast keeps one byte per wide character, so the test
  // folder's path has to be ASCII.
  for (wchar_t c : g3) json += c == L'\\' ? "\\\\" : std::string(1, (char)c);
  ASSERT_TRUE(testfiles::writeFile(local + L"\\Torvalen\\installer.json", json + "\"}"));
  EXPECT_EQ(rpfmod::installerGameDir(), g3);
  EXPECT_EQ(rpfmod::findGameFolder(), g3);

  // The folder of the UI texture store, found from the hook's folder, comes before it...
  ASSERT_TRUE(testfiles::writeFile(root + L"\\data\\ttdb\\ui\\ttdb_ui.ttpf", "store"));
  EXPECT_EQ(rpfmod::findGameFolder(), g3) << "a store folder without the marker is refused";
  ASSERT_TRUE(testfiles::writeFile(root + L"\\game_scarlett_master.exe", "game"));
  EXPECT_EQ(rpfmod::findGameFolder(), root);

  // ...and TORVALEN_GAME_DIR before both, when it names a game folder; when it
  // names another folder, the store is looked for only there.
  testfiles::setEnv(L"TORVALEN_GAME_DIR", &game);
  EXPECT_EQ(rpfmod::findGameFolder(), game);
  // This folder has neither the marker nor a store. The store in root is not used although root
  // lies above it, so the installer's record wins.
  const std::wstring deep = root + L"\\1\\2\\3\\4\\5";
  testfiles::makeFolders(deep);
  testfiles::setEnv(L"TORVALEN_GAME_DIR", &deep);
  EXPECT_EQ(rpfmod::findGameFolder(), g3);
  testfiles::setEnv(L"TORVALEN_GAME_DIR", nullptr);
}

// Covers the size query, a short buffer and an exact one, then the text when tool and game folder
// are both missing.
TEST_F(Jobs, InfoSummary) {
  const std::string head = "torvrpf: " + utf8(tools) + "\\torvrpf.exe\ngame folder: " + utf8(game) +
                           "\nmods folder: " + utf8(hook) + "\nloader: ";
  // The returned length leaves out the terminator, which is why the exact buffer below has n + 1
  // bytes.
  const int n = rpfModInfo(nullptr, 0);
  char small[10];
  // Ten bytes hold nine characters and the terminator, exactly "torvrpf: ". The return value is
  // still the full length, so a caller can tell that the text was cut.
  EXPECT_EQ(rpfModInfo(small, sizeof small), n);
  EXPECT_STREQ(small, "torvrpf: ");
  std::string text(n + 1, '\0');
  EXPECT_EQ(rpfModInfo(text.data(), n + 1), n);
  text.resize(n);
  EXPECT_EQ(text, head + "not installed yet");

  ASSERT_TRUE(testfiles::writeFile(hook + L"\\torvrpf_mods.dll", "x"));
  const std::wstring missing = L"nothing\\torvrpf.exe";
  setIni(L"exe", &missing);
  // With the key gone, no environment variable set and no installer record written, no place is
  // left that names a game folder.
  setIni(L"game", nullptr);
  text.assign(4096, '\0');
  text.resize(rpfModInfo(text.data(), 4096));
  EXPECT_EQ(text, "torvrpf: not found\ngame folder: not found\nmods folder: " + utf8(hook) +
                      "\nloader: torvrpf_mods.dll present");
}

// Relative paths start at the hook's folder even though the current folder is elsewhere. Dot parts
// are folded, forward slashes turned and a trailing backslash kept; an empty path stays empty and
// does not become the hook's folder.
TEST_F(Jobs, ResolvePath) {
  EXPECT_EQ(rpfmod::resolvePath(L""), L"");
  EXPECT_EQ(rpfmod::resolvePath(L"x"), hook + L"\\x");
  EXPECT_EQ(rpfmod::resolvePath(L"sub\\..\\y z\\"), hook + L"\\y z\\");
  EXPECT_EQ(rpfmod::resolvePath(L"..\\tools"), tools);
  EXPECT_EQ(rpfmod::resolvePath(tools + L"\\.\\torvrpf.exe"), tools + L"\\torvrpf.exe");
  EXPECT_EQ(rpfmod::resolvePath(L"C:/w/x"), L"C:\\w\\x");
}
}  // namespace
}  // namespace rpftest
