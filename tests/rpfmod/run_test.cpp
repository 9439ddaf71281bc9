// Jobs that run the stand-in tool: finding it, the mod loader, arguments,
// exit codes, output, hung tools and queue order.
#include "fixture.h"

#include <shellapi.h>

namespace rpftest {
namespace {
const char kNotFound[] =
    "torvrpf.exe not found: run install.bat from the Torvalen release zip, or name it in Torvalen.ini [torvrpf] "
    "exe=";

// Round trip: what appendArg joins, Windows' own parser must split into the same strings. The list
// holds the hard cases: empty and blank arguments, quotes, and backslashes before a quote or at
// the end, where they would otherwise escape the closing quote.
TEST(AppendArgOnWindows, CommandLineToArgvWGivesEveryArgumentBack) {
  const std::wstring args[] = {L"plain",        L"",          L"a b",         L"tab\tin",      L"a\"b",
                               L"trailing\\",   L"two\\\\",   L"sp ace\\",    L"x \\\"y\\\\\"", L"\\\\srv\\share",
                               L"\"",           L"\\",        L"\\\"",        L"  ",           L"\u00fc \u00df \u20ac",
                               L"C:\\My Mods\\Cool \"Mod\"\\"};
  // The program path goes in first because CommandLineToArgvW reads the first argument by simpler
  // rules than the rest; it is compared on its own below.
  std::wstring line = L"C:\\Program Files\\torvrpf\\torvrpf.exe";
  std::wstring quoted;
  rpfmod::appendArg(quoted, line);
  for (const std::wstring& a : args) rpfmod::appendArg(quoted, a);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(quoted.c_str(), &argc);
  ASSERT_NE(argv, nullptr);
  // This has to stop the test on a mismatch, since the loop below indexes argv by the expected
  // count.
  ASSERT_EQ(argc, (int)std::size(args) + 1) << testing::PrintToString(quoted);
  EXPECT_EQ(std::wstring(argv[0]), line);
  for (size_t i = 0; i < std::size(args); ++i) EXPECT_EQ(std::wstring(argv[i + 1]), args[i]) << i;
  // The array and its strings are one block, so a single call frees them.
  LocalFree(argv);
}

// One story in one mods folder, where each step needs the one before: the first install brings the
// mod loader, the second finds it there, and the lists show what the earlier jobs left. Each job
// is finished before toolArgs is read, as the next run overwrites the arguments.
TEST_F(Jobs, InstallListUninstall) {
  testfiles::makeFolders(hook + L"\\my mods\\Cool Mod");
  ASSERT_TRUE(testfiles::writeFile(hook + L"\\Other.zip", "zip"));

  // A relative path is taken below the hook's folder (the current folder is elsewhere).
  const int install = rpfModInstall("my mods\\Cool Mod\\");
  EXPECT_EQ(finish(install), rpfmod::Done) << output(install);
  // The trailing backslash reaches the tool as given, yet the mod's name comes out as "Cool Mod".
  const std::string mod = utf8(hook) + "\\my mods\\Cool Mod\\";
  EXPECT_EQ(toolArgs(), (std::vector<std::string>{"mod", "install", utf8(game), mod, "--mods", utf8(hook)}));
  EXPECT_EQ(output(install),
            "torvrpf_mods.dll added to the mods folder (torvrpf's mod loader)\ninstalling Cool Mod\ninstalled Cool "
            "Mod\n");
  EXPECT_TRUE(rpfmod::isFile(hook + L"\\torvrpf_mods.dll"));
  const std::string id = std::to_string(install);
  EXPECT_TRUE(logHas(logMark, "torvrpf_mods.dll copied into the mods folder from " + utf8(tools) +
                                  "\\torvrpf_mods.dll"));
  // The log line names only the subcommand, not the paths.
  EXPECT_TRUE(logHas(logMark, "torvrpf job " + id + ": mod install"));
  EXPECT_TRUE(logHas(logMark, "torvrpf job " + id + " done"));

  // The mod loader is in place now: nothing is copied again.
  const int second = rpfModInstall(utf8(hook + L"\\Other.zip").c_str());
  EXPECT_EQ(finish(second), rpfmod::Done) << output(second);
  EXPECT_EQ(output(second), "installing Other\ninstalled Other\n");

  const int list = rpfModList();
  EXPECT_EQ(finish(list), rpfmod::Done);
  EXPECT_EQ(toolArgs(), (std::vector<std::string>{"mod", "list", "--json", "--mods", utf8(hook)}));
  EXPECT_EQ(output(list), "{\"mods\":[{\"name\":\"Cool Mod\"},{\"name\":\"Other\"}]}\n");

  const int uninstall = rpfModUninstall("Cool Mod");
  EXPECT_EQ(finish(uninstall), rpfmod::Done) << output(uninstall);
  EXPECT_EQ(toolArgs(), (std::vector<std::string>{"mod", "uninstall", utf8(game), "Cool Mod", "--mods", utf8(hook)}));
  const int after = rpfModList();
  EXPECT_EQ(finish(after), rpfmod::Done);
  EXPECT_EQ(output(after), "{\"mods\":[{\"name\":\"Other\"}]}\n");
}

// A name with blanks, quotes and backslashes reaches the tool as one argument.
TEST_F(Jobs, OddNameArrivesWhole) {
  // Ends in a backslash on purpose: put bare before the closing quote, it would escape that quote
  // and swallow the arguments that follow.
  const std::string name = "odd \"name\" \\ with \\\" and a tail\\";
  const int id = rpfModUninstall(name.c_str());
  // No mod has this name, so failure is the right result. The tool's message repeats the name, a
  // second proof that it arrived whole.
  EXPECT_EQ(finish(id), rpfmod::Failed);
  EXPECT_EQ(toolArgs(), (std::vector<std::string>{"mod", "uninstall", utf8(game), name, "--mods", utf8(hook)}));
  EXPECT_EQ(output(id), "torvrpf: no mod named " + name + "\ntorvrpf exited with 4\n");
  EXPECT_TRUE(logHas(logMark, "torvrpf job " + std::to_string(id) + " failed: torvrpf exited with 4"));
}

// The tool's own lines are kept in front, and the job adds the exit code as the last line.
TEST_F(Jobs, FailingToolFailsTheJobWithItsOutput) {
  setMode("fail");
  const int id = rpfModList();
  EXPECT_EQ(finish(id), rpfmod::Failed);
  EXPECT_EQ(output(id), "opening the archives\ntorvrpf: the archive is damaged\ntorvrpf exited with 3\n");
}

// The file exists, so looking up the tool succeeds and the failure comes from starting the
// process. The Windows error number is only checked to be above zero, not to be a certain value.
TEST_F(Jobs, ToolThatCannotStart) {
  const std::wstring fake = tools + L"\\broken.exe";
  ASSERT_TRUE(testfiles::writeFile(fake, "this is not a program"));
  setIni(L"exe", &fake);
  const int id = rpfModList();
  EXPECT_EQ(finish(id), rpfmod::Failed);
  const std::string out = output(id);
  const std::string head = "torvrpf.exe did not start (Windows error ";
  ASSERT_EQ(out.compare(0, head.size(), head), 0) << out;
  const size_t close = out.find(")\n");
  ASSERT_NE(close, std::string::npos) << out;
  EXPECT_GT(std::stoul(out.substr(head.size(), close - head.size())), 0u) << out;
  // With no process there is no exit code, and -1 takes its place.
  EXPECT_EQ(out.substr(close + 2), "torvrpf exited with -1\n");
}

// The copy placed here would be found if the exe key were absent. That makes the empty result
// below proof that a configured value shuts out the default places.
TEST_F(Jobs, ConfiguredToolOnly) {
  placeTool(hook + L"\\torvrpf");
  // A configured file that is missing fails the job, though a tool waits in a default place.
  const std::wstring missing = L"nothing\\torvrpf.exe";
  setIni(L"exe", &missing);
  EXPECT_EQ(rpfmod::findTool(), L"");
  const int id = rpfModList();
  EXPECT_EQ(finish(id), rpfmod::Failed);
  EXPECT_EQ(output(id), "Torvalen.ini [torvrpf] exe= names no file\n");

  // A relative value is taken from the hook's folder, not from the current one.
  const std::wstring relative = L"..\\tools\\torvrpf.exe";
  setIni(L"exe", &relative);
  // The result is the full path with the ".." folded, not the text from the ini.
  EXPECT_EQ(rpfmod::findTool(), tools + L"\\torvrpf.exe");
  const std::wstring folder = L"..\\tools";
  setIni(L"exe", &folder);
  EXPECT_EQ(rpfmod::findTool(), L"") << "a folder is not a tool";
}

// Torvalen.ini saved as UTF-8 (as the log asks): a folder with u-umlaut and
// the euro sign is found.
TEST_F(Jobs, Utf8IniNamesANonAsciiFolder) {
  const std::wstring folder = root + L"\\M\u00fcller \u20ac";
  placeTool(folder + L"\\tool");
  testfiles::makeFolders(folder + L"\\game");
  ASSERT_TRUE(testfiles::writeFile(folder + L"\\game\\game_scarlett_master.exe", "game"));
  // Written as raw bytes and not through setIni, so that the file really is UTF-8. It replaces the
  // whole ini, including the keys from SetUp.
  ASSERT_TRUE(testfiles::writeFile(core::iniPath(), "[torvrpf]\r\nexe=" + utf8(folder) + "\\tool\\torvrpf.exe\r\ngame=" +
                                                        utf8(folder) + "\\game\r\n"));
  EXPECT_EQ(rpfmod::findTool(), folder + L"\\tool\\torvrpf.exe");
  EXPECT_EQ(rpfmod::findGameFolder(), folder + L"\\game");
  const int id = rpfModList();
  EXPECT_EQ(finish(id), rpfmod::Done) << output(id);
}

// Puts working copies where a plain Windows program search would look and expects none of them to
// be found, then adds the two default places one by one to show their order.
TEST_F(Jobs, DefaultPlacesButNeverThePathOrCurrentFolder) {
  setIni(L"exe", nullptr);
  // Copies in the current folder and on PATH are never run.
  placeTool(cwd);
  const std::wstring onPath = root + L"\\on path";
  placeTool(onPath);
  wchar_t oldPath[32768];
  const DWORD n = GetEnvironmentVariableW(L"PATH", oldPath, 32768);
  // The copy's folder goes first, so a search of PATH would meet it before anything else.
  const std::wstring path = onPath + L";" + std::wstring(oldPath, n);
  testfiles::setEnv(L"PATH", &path);
  EXPECT_EQ(rpfmod::findTool(), L"");
  const int id = rpfModList();
  EXPECT_EQ(finish(id), rpfmod::Failed);
  EXPECT_EQ(output(id), std::string(kNotFound) + "\n");
  // The tool writes its arguments beside itself, so a missing file shows that this copy never ran.
  EXPECT_FALSE(testfiles::exists(cwd + L"\\torvrpf-args.txt"));
  EXPECT_FALSE(testfiles::exists(onPath + L"\\torvrpf-args.txt"));
  const std::wstring old(oldPath, n);
  // TearDown does not restore PATH, so it has to happen here.
  testfiles::setEnv(L"PATH", &old);

  // The hook's torvrpf folder, and before it the installer's place.
  placeTool(hook + L"\\torvrpf");
  EXPECT_EQ(rpfmod::findTool(), hook + L"\\torvrpf\\torvrpf.exe");
  placeTool(local + L"\\Torvalen\\torvrpf");
  EXPECT_EQ(rpfmod::findTool(), local + L"\\Torvalen\\torvrpf\\torvrpf.exe");
  // Without the variable the installer's place drops out, though its files are still there, and
  // the hook's folder is next. SetUp sets the variable again for the next test.
  testfiles::setEnv(L"LOCALAPPDATA", nullptr);
  EXPECT_EQ(rpfmod::findTool(), hook + L"\\torvrpf\\torvrpf.exe");
}

// SetUp placed the tool together with its loader, so the folder is emptied and only the tool put
// back.
TEST_F(Jobs, InstallNeedsTheModLoader) {
  testfiles::removeTree(tools);
  placeTool(tools, false);
  testfiles::makeFolders(hook + L"\\m");
  // The mod folder exists, so the request is accepted and queued; the missing loader is found out
  // only when the job runs, hence the wait.
  const int id = rpfModInstall("m");
  EXPECT_EQ(finish(id), rpfmod::Failed);
  EXPECT_EQ(output(id), "torvrpf_mods.dll is neither in the mods folder nor beside torvrpf.exe\n");
  EXPECT_TRUE(toolArgs().empty()) << "the tool did not run";
  // List and uninstall do not need it.
  const int list = rpfModList();
  EXPECT_EQ(finish(list), rpfmod::Done) << output(list);
}

// The job keeps the last 262144 bytes of its output and never starts in the middle of a character.
TEST_F(Jobs, LargeOutputKeepsItsEnd) {
  setMode("flood");
  const int id = rpfModList();
  EXPECT_EQ(finish(id), rpfmod::Done);
  const int n = rpfModJobOutput(id, nullptr, 0);
  // 300011 bytes: the cut at 300011 - 262144 falls on the second byte of a
  // two-byte character and moves past it.
  EXPECT_EQ(n, 262143);
  std::string out(n + 1, '\0');
  rpfModJobOutput(id, out.data(), n + 1);
  out.resize(n);
  EXPECT_EQ(out.substr(0, 4), "\xC3\xA9\xC3\xA9");
  // The closing line is 11 bytes long with its newline.
  EXPECT_EQ(out.substr(out.size() - 11), "flood ends\n");
}

// In this mode the tool prints one part and holds until torvrpf-go appears, which gives the test a
// stable moment to look at both jobs.
TEST_F(Jobs, OutputArrivesWhileRunningAndJobsRunInOrder) {
  setMode("wait");
  const int first = rpfModList();
  const int second = rpfModList();
  EXPECT_EQ(second, first + 1);
  ASSERT_TRUE(waitOutput(first, "first part\n"));
  EXPECT_EQ(rpfModJobState(first), rpfmod::Running);
  EXPECT_EQ(rpfModJobState(second), rpfmod::Queued);
  EXPECT_EQ(output(first), "first part\n");
  // The first tool has already read its mode, as its output shows. Clearing the mode before
  // releasing it matters, because the second job can start as soon as the first ends and must run
  // normally.
  setMode(nullptr);
  ASSERT_TRUE(testfiles::writeFile(tools + L"\\torvrpf-go", "go"));
  EXPECT_EQ(finish(first), rpfmod::Done);
  EXPECT_EQ(output(first), "first part\nsecond part\n");
  EXPECT_EQ(finish(second), rpfmod::Done);
  EXPECT_EQ(output(second), "{\"mods\":[]}\n");
}

TEST_F(Jobs, HungToolIsStoppedAndTheQueueGoesOn) {
  // Set before the jobs are queued, so that it already applies when the first one starts.
  rpfmod::setRunLimitMs(1500);
  setMode("hang");
  const ULONGLONG start = GetTickCount64();
  const int hung = rpfModList();
  const int next = rpfModList();
  ASSERT_TRUE(waitOutput(hung, "hanging\n"));
  // Cleared only after the hung tool has printed, so that tool hangs while the next one runs
  // normally.
  setMode(nullptr);
  EXPECT_EQ(rpfModJobState(next), rpfmod::Queued);
  EXPECT_EQ(finish(hung), rpfmod::Failed);
  const ULONGLONG took = GetTickCount64() - start;
  // The lower bound leaves 100 ms for the coarse tick counter; the upper one is wide to allow for
  // a slow machine, yet well below the 30 seconds that finish would wait.
  EXPECT_GE(took, 1400u);
  EXPECT_LT(took, 15000u);
  EXPECT_EQ(output(hung), "hanging\ntorvrpf did not end within 1500 ms and was stopped\n");
  EXPECT_TRUE(logHas(logMark, "torvrpf job " + std::to_string(hung) +
                                  " failed: torvrpf did not end within 1500 ms and was stopped"));

  // The tool itself was ended.
  std::string pid;
  ASSERT_TRUE(testfiles::readFile(tools + L"\\torvrpf-pid.txt", &pid));
  // A null handle means the process can no longer be opened, which fits a tool that has ended. If
  // it does open, a wait of zero succeeds only when the process has exited.
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)std::stoul(pid));
  if (process) {
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
    CloseHandle(process);
  }
  // The job behind the stopped one still runs to its end, so one hung tool does not block the
  // queue.
  EXPECT_EQ(finish(next), rpfmod::Done) << output(next);
}
}  // namespace
}  // namespace rpftest
