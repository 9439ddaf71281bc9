// Layer detection over a folder laid out as each host has it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "keys_fixture.h"
#include "ui/hotkeys.h"
#include "ui/layer.h"

namespace {

// A real folder tree in the temp folder, three levels deep because detection looks beside the
// executable, one folder up and two folders up. The destructor removes it, so one object serves
// one case.
struct Layout {
  std::wstring root;  // ...\<unique>\ ; the executable lives in root\a\b\ .
  std::wstring exeFolder() const { return root + L"a\\b\\"; }
  Layout() {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The tick count moves in steps of several milliseconds, so two layouts made in a row can get
    // the same name. That works because the first is removed before the second is made.
    root = std::wstring(tmp) + L"lumicade_layer_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(GetTickCount()) + L"\\";
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW((root + L"a").c_str(), nullptr);
    CreateDirectoryW((root + L"a\\b").c_str(), nullptr);
  }
  // RemoveDirectoryW fails on a folder that isn't empty, so files go first, then added folders
  // from the last to the first, then the fixed ones from the inside out.
  ~Layout() {
    for (const std::wstring& f : files) DeleteFileW(f.c_str());
    for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) RemoveDirectoryW(it->c_str());
    RemoveDirectoryW((root + L"a\\b").c_str());
    RemoveDirectoryW((root + L"a").c_str());
    RemoveDirectoryW(root.c_str());
  }
  // The folder part of rel must exist already. Binary mode and the string's own length keep the
  // byte count exact, which the 11 and 12 byte cases depend on. A failed open ends this function
  // and marks the test failed, but the test itself goes on.
  void write(const std::wstring& rel, const std::string& text) {
    const std::wstring p = root + rel;
    FILE* f = _wfopen(p.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    files.push_back(p);
  }
  void folder(const std::wstring& rel) {
    CreateDirectoryW((root + rel).c_str(), nullptr);
    dirs.push_back(root + rel);
  }
  std::vector<std::wstring> files, dirs;
};

// An entry to place before detection runs. A folder carries a null text, which is never read; it
// is there to show that a folder with the right name doesn't pass for the file.
struct Extra {
  enum Kind { File, Folder } kind;
  const wchar_t* path;  // relative to the layout's root
  const char* text;
};

// Each row pairs an executable name and the files around it with the expected kind and shown name.
// The name decides first and ignores case; files then refine it. So minixs keeps its own name
// beside a BUILD.txt that would turn larp into larp-more-better.
TEST(Layer, KindsAndVariantsFromNameAndFiles) {
  // An empty exe stands for a program whose path couldn't be split; its folder is passed empty
  // too.
  struct Case {
    const char* what;
    const wchar_t* exe;
    std::vector<Extra> extras;
    int kind;
    const char* name;
  } cases[] = {
      {"the stand-in", L"testgame.exe", {}, 0, "VIctory"},
      {"no file name", L"", {}, 0, "VIctory"},
      {"vodka", L"vodka.exe", {}, 3, "Vodka"},
      {"vodka-rdna", L"vodka.exe", {{Extra::File, L"a\\b\\README.md", "# vodka-rdna build 7"}}, 3, "vodka-rdna (Vodka)"},
      {"an 11-byte README is not vodka-rdna", L"vodka.exe", {{Extra::File, L"a\\b\\README.md", "# vodka-rdn"}}, 3, "Vodka"},
      {"12 bytes are enough", L"Vodka.EXE", {{Extra::File, L"a\\b\\README.md", "# vodka-rdna"}}, 3, "vodka-rdna (Vodka)"},
      {"shadder", L"shadder.exe", {}, 4, "SHADDER (larp)"},
      {"darner", L"darner.exe", {}, 1, "darner"},
      {"minixs with any extension", L"minixs.bin", {{Extra::File, L"a\\BUILD.txt", "# larp-more-better"}}, 2, "MiniXS (larp)"},
      {"bandaid", L"bandaid.exe", {}, 2, "bandaid (larp)"},
      {"LARP in capitals", L"LARP.exe", {}, 2, "larp (CNF)"},
      {"LARP beside vodka-launcher.exe", L"LARP.exe", {{Extra::File, L"a\\b\\vodka-launcher.exe", "MZ"}}, 3, "Vodka"},
      {"a vodka-launcher.exe folder is no launcher", L"larp.exe", {{Extra::Folder, L"a\\b\\vodka-launcher.exe", nullptr}}, 2, "larp (CNF)"},
      {"larp-more-better BUILD.txt with # and blank", L"larp.exe", {{Extra::File, L"a\\BUILD.txt", "# larp-more-better v2\n"}}, 2, "larp-more-better (larp)"},
      {"larp-more-better BUILD.txt plain", L"larp.exe", {{Extra::File, L"a\\BUILD.txt", "larp-more-better"}}, 2, "larp-more-better (larp)"},
      {"larp-more-better from README.md", L"larp.exe", {{Extra::File, L"a\\BUILD.txt", "something else"}, {Extra::File, L"a\\README.md", "# larp-more-better"}}, 2, "larp-more-better (larp)"},
      {"too short to match", L"larp.exe", {{Extra::File, L"a\\BUILD.txt", "# larp-more-bette"}}, 2, "larp (CNF)"},
      {"Vrel", L"larp.exe", {{Extra::File, L"Vrel Launcher.exe", "MZ"}}, 2, "Vrel (larp)"},
      {"a Vrel Launcher.exe folder", L"larp.exe", {{Extra::Folder, L"Vrel Launcher.exe", nullptr}}, 2, "larp (CNF)"},
  };
  for (const Case& c : cases) {
    // Built inside the loop, so the files of one case are gone before the next looks at its
    // folders.
    Layout l;
    for (const Extra& e : c.extras) {
      if (e.kind == Extra::File)
        l.write(e.path, e.text);
      else
        l.folder(e.path);
    }
    // The folder is passed with its closing backslash, as exeFolder builds it.
    const ui::LayerInfo info = ui::detectLayer(*c.exe ? l.exeFolder() : L"", c.exe);
    EXPECT_EQ(info.kind, c.kind) << c.what;
    EXPECT_EQ(ui::layerNameOf(info), c.name) << c.what;
  }
}

TEST(Layer, TheTestProgramItselfIsNoLayer) {
  // Drops any layer set earlier, so the answers come from the running program itself. This is a
  // plain TEST without the fixture, so nothing else does it.
  ui::useLayer(nullptr);
  EXPECT_EQ(ui::layerKind(), 0);
  EXPECT_EQ(ui::layerName(), "VIctory");
  EXPECT_FALSE(ui::isLarpMoreBetter());
}

}  // namespace

namespace {
// Wine shows the Unix root as drive Z:, so /opt/x.dll becomes Z:\opt\x.dll. Each byte is widened
// by itself, which is right for ASCII paths only.
std::wstring winPath(const char* unixPath) {
  std::wstring p = L"Z:";
  for (const char* c = unixPath; *c; ++c) p += *c == '/' ? L'\\' : (wchar_t)*c;
  return p;
}

// Adds nothing to Keys; it gives these tests a group name of their own.
struct Brovinmark : keysfx::Keys {};

// The pad combo setting comes from settings.ini later; here it is set as
// the settings part will set it.
TEST_F(Brovinmark, AMenuComboOffTheSharedOneMeansNothingToSay) {
  const char line[] = "[Lumicade] Brovinmark.dll is loaded";
  ui::resetBrovinmarkNote();
  // The DLL must not be loaded yet, or the first check would find it and the 5 s wait would go
  // untested.
  ASSERT_EQ(GetModuleHandleW(L"Brovinmark.dll"), nullptr);
  // Finds nothing, but starts the 5 s wait: 104.9 is too early for another look and 105.0 is the
  // first time that counts.
  ui::brovinmarkNote(100.0);
  EXPECT_EQ(keysfx::countLog(line), 0);
  // A real load, because the check looks the module up by name among those loaded in this process.
  HMODULE m = LoadLibraryW(winPath(BROVINMARK_DLL).c_str());
  ASSERT_NE(m, nullptr);
  ui::brovinmarkNote(104.9);
  EXPECT_EQ(keysfx::countLog(line), 0) << "the next check is 5 s after the last";
  // Two buttons make a combo of the menu's own, so it shares nothing with the DLL and there is no
  // clash to report.
  ui::hotkeyPadCombos[0] = 0x1100;  // LB + A
  ui::brovinmarkNote(105.0);
  EXPECT_EQ(keysfx::countLog(line), 0);
  EXPECT_EQ(keysfx::countLog("Brovinmark"), 0) << "no notice either";
  // Dealt with for this run: a later change of the combo brings nothing.
  ui::hotkeyPadCombos[0] = 0;
  // Long past the next 5 s step, so the silence comes from the matter being settled and not from
  // the wait.
  ui::brovinmarkNote(200.0);
  EXPECT_EQ(keysfx::countLog("Brovinmark"), 0);

  // Without a combo of its own the menu shares RB + d-pad Left: the line.
  ui::resetBrovinmarkNote();
  // A single button is no combo, so the menu falls back to its default one, which the DLL uses as
  // well. The reset before this is needed, as the first half has settled the matter for the run.
  ui::hotkeyPadCombos[0] = 0x0100;  // one button: the default combo
  ui::brovinmarkNote(300.0);
  EXPECT_EQ(keysfx::countLog(line), 1);
  ui::brovinmarkNote(400.0);
  EXPECT_EQ(keysfx::countLog(line), 1);
  // Balances the LoadLibraryW above, so that the module is gone again for a repeated run, which
  // starts by checking for that.
  FreeLibrary(m);
}
}  // namespace
