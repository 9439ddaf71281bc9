// Torvalen.ini's [keys], the hook keys and the log exports.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "core.h"
#include "harness.h"
#include "keynames.h"
#include "scripts.h"
#include "torvalen.h"

namespace {
void writeIni(const std::string& text) {
  FILE* f = _wfopen((harness::folder() + L"\\Torvalen.ini").c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

// Reads the file from defaults; returns the two keys.
std::pair<int, int> read(const std::string& text) {
  // Back to the defaults first: an absent key keeps its value.
  writeIni("[keys]\r\nconsole_key=`\r\nreload_key=Insert\r\n");
  core::readConfig();
  writeIni(text);
  core::readConfig();
  return {getHookKey(0), getHookKey(1)};
}

struct Config : ::testing::Test {
  static void SetUpTestSuite() { harness::setUp(); }
};

int setResult = -1;
int setIndex = 0;
unsigned setCode = 0;
void setKeyScript() { setResult = setHookKey(setIndex, setCode); }
int setFromScript(int index, unsigned code) {
  setIndex = index;
  setCode = code;
  setResult = -1;
  scriptRegister((HMODULE)0x9000000, setKeyScript);
  harness::runFrame();
  return setResult;
}
}  // namespace

TEST_F(Config, KeysFromTheFile) {
  struct Case {
    const char* ini;
    int console, reload;
    const char* line;  // expected log line, or null for none
  } cases[] = {
      {"[keys]\nconsole_key=F5\nreload_key=f5\n", 116, 0,
       "Torvalen.ini: console_key and reload_key are both F5: the console keeps it, reload_key is none"},
      {"[keys]\nconsole_key=0x7B\n", 123, 45, nullptr},
      {"[keys]\nconsole_key=0x100\n", 192, 45, "Torvalen.ini: console_key = 0x100 is not a key Torvalen knows; keeping `"},
      {"[keys]\nconsole_key=0x00\n", 192, 45, "is not a key Torvalen knows"},
      {"[keys]\nconsole_key=0xC3\n", 192, 45, "Torvalen.ini: console_key = 0xC3 is not a key Torvalen knows; keeping `"},
      {"[keys]\nreload_key=\n", 192, 0, nullptr},
      {"[keys]\nreload_key=off\n", 192, 0, nullptr},
      {"[keys]\nreload_key=0\n", 192, 0, nullptr},
      {"[keys]\nreload_key=Num 3\n", 192, 99, nullptr},
      {"[keys]\nreload_key=Num3\n", 192, 45, "Torvalen.ini: reload_key = Num3 is not a key Torvalen knows; keeping Insert"},
      {"[KEYS]\nCONSOLE_KEY=home\n", 36, 45, nullptr},
      {"[debug]\nperf_log=1\n", 192, 45, nullptr},
      // Windows hides the first section behind a BOM, Wine does not: keys not checked.
      {"\xEF\xBB\xBF[keys]\nconsole_key=F5\n", -1, -1,
       "Torvalen.ini starts with a UTF-8 BOM, which hides its first section: save it without one"},
  };
  for (const Case& c : cases) {
    uint64_t m = harness::mark();
    auto keys = read(c.ini);
    if (c.console >= 0) EXPECT_EQ(keys.first, c.console) << c.ini;
    if (c.reload >= 0) EXPECT_EQ(keys.second, c.reload) << c.ini;
    auto lines = harness::linesSince(m);
    if (c.line) {
      ASSERT_EQ(lines.size(), 1u) << c.ini;
      EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << c.ini << (lines.empty() ? "" : lines[0]);
    }
  }
}

// A file saved as UTF-8 is read as UTF-8; the value found is the one the
// profile functions find in the same text saved as UTF-16 with its mark.
TEST_F(Config, Utf8FileReadsAsUtf8AsTheProfileFunctionsWould) {
  const std::string u = "C:\\Spiele\\M\xC3\xBCller \xE2\x82\xAC\\torvrpf.exe";  // ü and €
  const std::wstring want = L"C:\\Spiele\\M\u00fcller \u20ac\\torvrpf.exe";
  const char* rows[] = {
      "[torvrpf]\r\nexe=%s\r\n",
      "[keys]\nconsole_key=F5\n\n  [TorvRPF]  \n ; note\n  EXE \t=  \t %s  \r\ngame=x\n",
      "[torvrpf]\nexe=\"%s\"\n",
      "[torvrpf]\nexe='%s'\n",
      "[torvrpf]\nexe=\"%s\n",            // one quote: kept
      "[torvrpf]\nexe\nexe=%s\n",          // a key without a value first
      "[torvrpf]\ngame=%s\n[torvrpf]\nexe=%s\n",  // only the first section
      "[other]\nexe=%s\n[torvrpf]\nexe=second %s\n",
      "[torvrpf]\nexe=\n; %s\n",
      "exe=%s\n[torvrpf]\n",
      "[torvrpf\nexe=%s\n",
  };
  const std::wstring path = harness::folder() + L"\\Torvalen.ini";
  for (const char* row : rows) {
    char text[512];
    snprintf(text, sizeof text, row, u.c_str(), u.c_str());
    // The reference: the same text as UTF-16 with its mark, read by the profile functions.
    const std::wstring wide = core::toWide(text);
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite("\xFF\xFE", 1, 2, f);
    fwrite(wide.data(), sizeof(wchar_t), wide.size(), f);
    fclose(f);
    wchar_t ref[256];
    GetPrivateProfileStringW(L"torvrpf", L"exe", L"none", ref, 256, path.c_str());
    writeIni(text);
    EXPECT_EQ(core::iniString(L"torvrpf", L"exe", L"none", 256), std::wstring(ref)) << text;
  }
  writeIni("[torvrpf]\nexe=" + u + "\n");
  EXPECT_EQ(core::iniString(L"torvrpf", L"exe", L"", 1024), want);
  EXPECT_EQ(core::iniString(L"torvrpf", L"exe", L"", 8), want.substr(0, 7)) << "cut as the profile functions cut";
  EXPECT_EQ(core::iniString(L"torvrpf", L"game", L"none", 64), L"none");
  // Not UTF-8 (ANSI \xFC for u-umlaut): read as before, by the profile functions.
  writeIni("[torvrpf]\nexe=C:\\M\xFCller\n");
  wchar_t ansi[64];
  GetPrivateProfileStringW(L"torvrpf", L"exe", L"", ansi, 64, path.c_str());
  EXPECT_EQ(core::iniString(L"torvrpf", L"exe", L"", 64), std::wstring(ansi));
  // The keys are read the same way.
  EXPECT_EQ(read("; M\xC3\xBCller\n[keys]\nconsole_key = F6\n"), std::make_pair(117, 45));
  writeIni("[keys]\r\nconsole_key=`\r\nreload_key=Insert\r\n");
  core::readConfig();
}

TEST_F(Config, SetHookKeyWritesTheFileAndRefusesBadCalls) {
  read("[keys]\nconsole_key=`\nreload_key=Insert\n");
  uint64_t m = harness::mark();
  EXPECT_EQ(setFromScript(0, 48), 1);
  EXPECT_EQ(getHookKey(0), 48);
  wchar_t value[64];
  GetPrivateProfileStringW(L"keys", L"console_key", L"", value, 64, (harness::folder() + L"\\Torvalen.ini").c_str());
  EXPECT_STREQ(value, L"0x30");
  core::readConfig();
  EXPECT_EQ(getHookKey(0), 48);  // reads back as the digit key
  EXPECT_EQ(harness::countLines(m, "console_key: ` -> 0x30 (Torvalen.ini)"), 1);

  EXPECT_EQ(setFromScript(1, 48), 0);   // the console key's code
  EXPECT_EQ(setFromScript(2, 45), 0);   // no such key
  EXPECT_EQ(setFromScript(0, 1), 0);    // a mouse button
  EXPECT_EQ(setFromScript(0, 200), 0);  // a pad code
  EXPECT_EQ(setFromScript(1, 0), 1);    // none
  EXPECT_EQ(getHookKey(1), 0);
  EXPECT_EQ(setHookKey(0, 65), 0);  // not on the game thread
  EXPECT_EQ(getHookKey(0), 48);
  EXPECT_EQ(getHookKey(5), -1);
  EXPECT_EQ(core::hookKeyName(5), "none");
}

namespace {
std::string readIniBytes() {
  std::string bytes;
  FILE* f = _wfopen((harness::folder() + L"\\Torvalen.ini").c_str(), L"rb");
  if (!f) return bytes;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  fclose(f);
  return bytes;
}
}  // namespace

// A file saved as UTF-8 stays UTF-8 when a hook key is written into it: the
// path lines keep their bytes, the key's line is changed or added in its
// section (the file's line ends kept), and a new section goes at the end.
TEST_F(Config, SetHookKeyKeepsAUtf8FileUtf8) {
  // A folder named in Polish and Japanese: none of it is in a Western code page.
  const std::string path = "C:\\Gry\\\xC5\x81\xC3\xB3\x64\xC5\xBA \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\\torvrpf.exe";
  struct Case {
    const char* name;
    std::string before;
    int index;
    unsigned code;
    std::string after;
  } cases[] = {
      {"a key changed", "; " + path + "\r\n[keys]\r\nconsole_key = `\r\nreload_key=Insert\r\n[torvrpf]\r\nexe=" + path +
                            "\r\n",
       0, 116, "; " + path + "\r\n[keys]\r\nconsole_key=F5\r\nreload_key=Insert\r\n[torvrpf]\r\nexe=" + path + "\r\n"},
      {"a key added to its section", "[torvrpf]\nexe=" + path + "\n[keys]\nconsole_key=`\n[debug]\nperf_log=0\n", 1,
       117, "[torvrpf]\nexe=" + path + "\n[keys]\nconsole_key=`\nreload_key=F6\n[debug]\nperf_log=0\n"},
      {"a section added", "[torvrpf]\r\nexe=" + path, 1, 0,
       "[torvrpf]\r\nexe=" + path + "\r\n[keys]\r\nreload_key=none\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    read("[keys]\nconsole_key=`\nreload_key=Insert\n");
    writeIni(c.before);
    EXPECT_EQ(setFromScript(c.index, c.code), 1);
    EXPECT_EQ(readIniBytes(), c.after);
    EXPECT_EQ(core::toUtf8(core::iniString(L"torvrpf", L"exe", L"", 260)), path);
  }
  // A file without anything beyond ASCII is the profile functions' as before.
  writeIni("[keys]\r\nconsole_key=`\r\n");
  EXPECT_EQ(setFromScript(1, 117), 1);
  wchar_t value[64];
  GetPrivateProfileStringW(L"keys", L"reload_key", L"", value, 64, (harness::folder() + L"\\Torvalen.ini").c_str());
  EXPECT_STREQ(value, L"F6");
  read("[keys]\r\nconsole_key=`\r\nreload_key=Insert\r\n");
}

TEST_F(Config, UnwritableFileStillChangesTheKeyForThisRun) {
  read("[keys]\nconsole_key=`\n");
  // A folder in the file's place cannot be written (a read-only file can, by root under Wine).
  std::wstring path = harness::folder() + L"\\Torvalen.ini";
  DeleteFileW(path.c_str());
  ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
  uint64_t m = harness::mark();
  EXPECT_EQ(setFromScript(0, 116), 1);
  RemoveDirectoryW(path.c_str());
  EXPECT_EQ(getHookKey(0), 116);
  EXPECT_EQ(harness::countLines(m, "console_key: ` -> F5 (Torvalen.ini couldn't be written: for this game run only)"), 1);
}

TEST_F(Config, LogPathAndPerfExports) {
  int full = getLogPath(nullptr, 0);
  std::string expect = core::toUtf8(harness::folder() + L"\\Torvalen.log");
  EXPECT_EQ(full, (int)expect.size());
  char small[10];
  EXPECT_EQ(getLogPath(small, sizeof small), full);
  EXPECT_EQ(std::string(small), expect.substr(0, 9));

  uint64_t m = harness::mark();
  setPerfLog(1);
  setPerfLog(1);
  setPerfLog(0);
  setPerfLog(0);
  auto lines = harness::linesSince(m);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "perf: on (a plugin asked): the game thread's share and the overlay's repaints, every 10 s");
  EXPECT_EQ(lines[1], "perf: off (a plugin asked)");
}

TEST_F(Config, NativeOnceLinesAndHookBuild) {
  uint64_t m = harness::mark();
  for (int i = 0; i < 3; ++i) core::logNativeOnce(0xABCDull, "some reason");
  EXPECT_EQ(harness::countLines(m, "native 0x000000000000ABCD: some reason"), 1);
  char b[7];
  EXPECT_EQ(getHookBuild(b, sizeof b), 18);
  EXPECT_STREQ(b, "0.13.0");
  EXPECT_EQ(getHookVersion(), 3328);
}
