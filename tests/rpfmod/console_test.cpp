// The console's rpfmod install and uninstall: the rest of the line, as
// written, reaches the tool.
#include "fixture.h"

#include "hook/overlay/console.h"

namespace rpftest {
namespace {
// Runs a console line; the id of the job it started, or 0.
int consoleJob(const std::string& line) {
  for (const console::CapturedLine& l : console::runCaptured(line))
    if (l.text.rfind("torvrpf job ", 0) == 0) return atoi(l.text.c_str() + 12);
  return 0;
}

TEST_F(Jobs, ConsoleInstallAndUninstallTakeTheRestOfTheLine) {
  ASSERT_TRUE(testfiles::writeFile(hook + L"\\Better Horses (v1.2).zip", "zip"));
  ASSERT_TRUE(testfiles::writeFile(hook + L"\\Mod (1).zip", "zip"));
  testfiles::makeFolders(root + L"\\My  Mods, old\\Cool Mod");
  struct Case {
    std::string line;
    std::vector<std::string> args;
  } cases[] = {
      {"rpfmod install \"Better Horses (v1.2).zip\"",
       {"mod", "install", utf8(game), utf8(hook) + "\\Better Horses (v1.2).zip", "--mods", utf8(hook)}},
      {"rpfmod install Mod (1).zip  ", {"mod", "install", utf8(game), utf8(hook) + "\\Mod (1).zip", "--mods", utf8(hook)}},
      {"RPFMOD Install \"" + utf8(root) + "\\My  Mods, old\\Cool Mod\"",
       {"mod", "install", utf8(game), utf8(root) + "\\My  Mods, old\\Cool Mod", "--mods", utf8(hook)}},
      {"rpfmod uninstall Better Horses (v1.2)", {"mod", "uninstall", utf8(game), "Better Horses (v1.2)", "--mods", utf8(hook)}},
      {"rpfmod uninstall \"Mod (1)\"", {"mod", "uninstall", utf8(game), "Mod (1)", "--mods", utf8(hook)}},
  };
  for (const Case& c : cases) {
    const int id = consoleJob(c.line);
    ASSERT_GT(id, 0) << c.line;
    EXPECT_EQ(finish(id), rpfmod::Done) << c.line << ": " << output(id);
    EXPECT_EQ(toolArgs(), c.args) << c.line;
  }
  // Nothing after the subcommand, or only quotes: asked for.
  for (const char* line : {"rpfmod install", "rpfmod install \"\"", "rpfmod uninstall   "}) {
    const auto lines = console::runCaptured(line);
    ASSERT_EQ(lines.size(), 1u) << line;
    EXPECT_TRUE(lines[0].error) << line;
    EXPECT_EQ(lines[0].text.find("torvrpf job"), std::string::npos) << line;
  }
}
}  // namespace
}  // namespace rpftest
