// The proxy loader in laid-out game folders under Wine: which hook it loads, what it logs,
// and how its XInput exports reach the system library.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/loader/xinput_calls.h"

namespace fs = std::filesystem;

namespace {

std::wstring dosPath(const char* built) {
  std::wstring p(built, built + strlen(built));
  if (!p.empty() && p[0] == L'/') p = L"Z:" + p;
  std::replace(p.begin(), p.end(), L'/', L'\\');
  return p;
}

enum class Art { Loader, Seam, Host, Game, Hook, HookDep, Dep, StubFull, StubPartial, Garbage };

std::wstring artifact(Art a) {
  switch (a) {
    case Art::Loader: return dosPath(TL_LOADER);
    case Art::Seam: return dosPath(TL_SEAM);
    case Art::Host: return dosPath(TL_HOST);
    case Art::Game: return dosPath(TL_GAME);
    case Art::Hook: return dosPath(TL_HOOK);
    case Art::HookDep: return dosPath(TL_HOOK_DEP);
    case Art::Dep: return dosPath(TL_DEP);
    case Art::StubFull: return dosPath(TL_STUB_FULL);
    case Art::StubPartial: return dosPath(TL_STUB_PARTIAL);
    case Art::Garbage: return {};
  }
  return {};
}

std::string utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::optional<std::string> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using Report = std::map<std::string, std::string>;

Report parseReport(const std::string& text) {
  Report r;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return r;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  return out;
}

std::string hex(unsigned v) {
  char buf[16];
  snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

// One temporary game folder per test, removed afterwards.
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    wchar_t tmp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, tmp), 0u);
    wchar_t full[MAX_PATH];
    ASSERT_NE(GetLongPathNameW(tmp, full, MAX_PATH), 0u);
    root_ = std::wstring(full) + L"torvloader-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    fs::remove_all(root_);
    ASSERT_TRUE(fs::create_directories(root_));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::wstring at(const std::wstring& rel) const { return root_ + L"\\" + rel; }

  void put(Art a, const std::wstring& rel) {
    fs::path to = at(rel);
    fs::create_directories(to.parent_path());
    if (a == Art::Garbage) {
      std::ofstream(to, std::ios::binary) << "not a library\n";
      return;
    }
    fs::copy_file(artifact(a), to, fs::copy_options::overwrite_existing);
  }

  void write(const std::wstring& rel, const std::string& text) {
    fs::path to = at(rel);
    fs::create_directories(to.parent_path());
    std::ofstream(to, std::ios::binary) << text;
  }

  // Runs a program of the folder with its own folder as working directory; its exit code.
  DWORD run(const std::wstring& rel, const std::wstring& args) {
    std::wstring exe = at(rel);
    std::wstring cmd = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring dir = fs::path(exe).parent_path().wstring();
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                        &si, &pi))
      return 0xFFFF0000u | GetLastError();
    DWORD waited = WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0xFFFFFFFFu;
    if (waited == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }

  Report report(const std::wstring& rel) {
    auto text = readFile(at(rel));
    return text ? parseReport(*text) : Report{};
  }

  // Every TorvalenLoader.log in the folder, relative to it.
  std::vector<std::wstring> logs() const {
    std::vector<std::wstring> out;
    for (const auto& e : fs::recursive_directory_iterator(root_))
      if (e.path().filename() == L"TorvalenLoader.log")
        out.push_back(fs::relative(e.path(), root_).wstring());
    return out;
  }

  std::wstring root_;
};

// ---- folder layouts ----

struct Put {
  Art art;
  const wchar_t* to;
};

struct LayoutCase {
  const char* name;
  std::vector<Put> files;
  std::vector<const wchar_t*> folders;  // empty folders to create
  const wchar_t* exe;                   // the game, started normally
  const wchar_t* hook;                  // the hook that must end up loaded, or null
  const wchar_t* logDir;                // folder of the one log written, or null for none
  DWORD error;                          // 0: a "loaded" line; else the "could not load" code
  const char* staleLog;                 // written to logDir before the start, when not null
};

const LayoutCase kLayouts[] = {
    {"LoaderInGameFolder",
     {{Art::Loader, L"xinput1_4.dll"}, {Art::Game, L"game.exe"}, {Art::Hook, L"mods\\Torvalen.dll"}},
     {}, L"game.exe", L"mods\\Torvalen.dll", L"mods", 0,
     "a much longer line left over from an earlier start of the game\n"},
    {"LoaderInBinHookInParentMods",
     {{Art::Loader, L"bin\\xinput1_4.dll"}, {Art::Game, L"bin\\game.exe"},
      {Art::Hook, L"mods\\Torvalen.dll"}},
     {}, L"bin\\game.exe", L"mods\\Torvalen.dll", L"mods", 0, nullptr},
    {"LoaderInBinHookBesideIt",
     {{Art::Loader, L"bin\\xinput1_4.dll"}, {Art::Game, L"bin\\game.exe"},
      {Art::Hook, L"bin\\mods\\Torvalen.dll"}},
     {}, L"bin\\game.exe", L"bin\\mods\\Torvalen.dll", L"bin\\mods", 0, nullptr},
    {"BothPresentParentModsWins",
     {{Art::Loader, L"bin\\xinput1_4.dll"}, {Art::Game, L"bin\\game.exe"},
      {Art::Hook, L"bin\\mods\\Torvalen.dll"}, {Art::Hook, L"mods\\Torvalen.dll"}},
     {}, L"bin\\game.exe", L"mods\\Torvalen.dll", L"mods", 0, nullptr},
    {"VodkaTriesOnlyItsOwnMods",
     {{Art::Loader, L"bin\\xinput1_4.dll"}, {Art::Game, L"bin\\vodka.exe"},
      {Art::Hook, L"bin\\mods\\Torvalen.dll"}, {Art::Hook, L"mods\\Torvalen.dll"}},
     {}, L"bin\\vodka.exe", L"bin\\mods\\Torvalen.dll", L"bin\\mods", 0, nullptr},
    {"VodkaInAnyCaseIgnoresParentMods",
     {{Art::Loader, L"bin\\xinput1_4.dll"}, {Art::Game, L"bin\\VODKA.EXE"},
      {Art::Hook, L"mods\\Torvalen.dll"}},
     {}, L"bin\\VODKA.EXE", nullptr, nullptr, 0, nullptr},
    {"FolderNamedLikeTheHookIsNotLoaded",
     {{Art::Loader, L"xinput1_4.dll"}, {Art::Game, L"game.exe"}},
     {L"mods\\Torvalen.dll"}, L"game.exe", nullptr, nullptr, 0, nullptr},
    {"FolderInParentModsDoesNotWin",
     {{Art::Loader, L"bin\\xinput1_4.dll"}, {Art::Game, L"bin\\game.exe"},
      {Art::Hook, L"bin\\mods\\Torvalen.dll"}},
     {L"mods\\Torvalen.dll"}, L"bin\\game.exe", L"bin\\mods\\Torvalen.dll", L"bin\\mods", 0,
     nullptr},
    {"HookMissing",
     {{Art::Loader, L"xinput1_4.dll"}, {Art::Game, L"game.exe"}},
     {L"mods"}, L"game.exe", nullptr, nullptr, 0, nullptr},
    {"HookDependencyMissing",
     {{Art::Loader, L"xinput1_4.dll"}, {Art::Game, L"game.exe"},
      {Art::HookDep, L"mods\\Torvalen.dll"}},
     {}, L"game.exe", nullptr, L"mods", ERROR_MOD_NOT_FOUND,
     "loaded something long ago into somewhere else entirely, a longer line than now\n"},
    {"HookDependencyFoundBesideHook",
     {{Art::Loader, L"xinput1_4.dll"}, {Art::Game, L"game.exe"},
      {Art::HookDep, L"mods\\Torvalen.dll"}, {Art::Dep, L"mods\\loader_fake_dep.dll"}},
     {}, L"game.exe", L"mods\\Torvalen.dll", L"mods", 0, nullptr},
    {"HookNotALibrary",
     {{Art::Loader, L"xinput1_4.dll"}, {Art::Game, L"game.exe"},
      {Art::Garbage, L"mods\\Torvalen.dll"}},
     {}, L"game.exe", nullptr, L"mods", ERROR_BAD_EXE_FORMAT, nullptr},
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LoaderLayout : public GameFolder, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LoaderLayout, LoadsFromTheRightFolderOrWritesNothing) {
  const LayoutCase& c = GetParam();
  for (const Put& p : c.files) put(p.art, p.to);
  for (const wchar_t* f : c.folders) fs::create_directories(at(f));
  std::wstring staleLog = c.logDir ? std::wstring(c.logDir) + L"\\TorvalenLoader.log" : L"";
  if (c.staleLog) write(staleLog, c.staleLog);

  std::wstring exeDir = fs::path(at(c.exe)).parent_path().wstring();
  std::wstring loaderPath = exeDir + L"\\xinput1_4.dll";
  ASSERT_EQ(run(c.exe, L""), 0u);
  Report r = report(fs::relative(fs::path(exeDir) / L"fixture-report.txt", root_).wstring());
  ASSERT_EQ(r["settled"], "1") << "the loader's thread did not end";

  // The game bound both of its imports to the loader beside it.
  EXPECT_EQ(r["xinput_by_name"], utf8(loaderPath));
  EXPECT_EQ(r["xinput_by_ordinal"], utf8(loaderPath));

  EXPECT_EQ(r["hooks"], c.hook ? utf8(at(c.hook)) : "none");
  if (c.hook) {
    EXPECT_EQ(r["hook_off_main"], "1") << "the hook must load on the loader's thread";
  }

  std::vector<std::wstring> found = logs();
  if (!c.logDir) {
    EXPECT_TRUE(found.empty()) << "unexpected log " << utf8(found.front());
    return;
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.front(), staleLog);
  std::wstring hookPath = at(std::wstring(c.logDir) + L"\\Torvalen.dll");
  std::string expected =
      c.error == 0 ? "loaded " + utf8(hookPath) + " into " + utf8(loaderPath) + "\r\n"
                   : "could not load " + utf8(hookPath) + " (error " +
                         std::to_string(c.error) + ")\r\n";
  EXPECT_EQ(readFile(at(staleLog)).value_or("<none>"), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoaderLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

// A game folder directly under the root of drive C:, where anyone may make C:\mods; a hook
// is planted there.
class RootGameFolder : public GameFolder {
 protected:
  const fs::path planted_ = L"C:\\mods\\Torvalen.dll";
  bool modsExisted_ = false;

  void SetUp() override {
    root_ = L"C:\\torvloader-root-" + std::to_wstring(GetCurrentProcessId());
    fs::remove_all(root_);
    ASSERT_TRUE(fs::create_directories(root_));
    modsExisted_ = fs::exists(planted_.parent_path());
    fs::create_directories(planted_.parent_path());
    fs::copy_file(artifact(Art::Hook), planted_, fs::copy_options::overwrite_existing);
    fs::remove(planted_.parent_path() / L"TorvalenLoader.log");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove(planted_, ec);
    fs::remove(planted_.parent_path() / L"TorvalenLoader.log", ec);
    if (!modsExisted_) fs::remove(planted_.parent_path(), ec);
    GameFolder::TearDown();
  }
};

TEST_F(RootGameFolder, HookPlantedInTheRootsModsIsNeverLoaded) {
  for (bool ownHook : {true, false}) {
    SCOPED_TRACE(ownHook ? "with a hook in the game's mods" : "with the planted hook only");
    put(Art::Loader, L"xinput1_4.dll");
    put(Art::Game, L"game.exe");
    if (ownHook) put(Art::Hook, L"mods\\Torvalen.dll");

    ASSERT_EQ(run(L"game.exe", L""), 0u);
    Report r = report(L"fixture-report.txt");
    ASSERT_EQ(r["settled"], "1");
    EXPECT_EQ(r["hooks"], ownHook ? utf8(at(L"mods\\Torvalen.dll")) : "none");
    EXPECT_FALSE(fs::exists(planted_.parent_path() / L"TorvalenLoader.log"));
    EXPECT_EQ(logs().size(), ownHook ? 1u : 0u);

    fs::remove_all(root_);
    fs::create_directories(root_);
  }
}

TEST_F(GameFolder, HookAlreadyLoadedIsLeftAloneAndLogKept) {
  put(Art::Loader, L"xinput1_4.dll");
  put(Art::Host, L"host.exe");
  put(Art::Hook, L"asi\\Torvalen.dll");
  put(Art::Hook, L"mods\\Torvalen.dll");
  write(L"mods\\TorvalenLoader.log", "earlier line\n");

  ASSERT_EQ(run(L"host.exe", L"report.txt layout \"" + at(L"asi\\Torvalen.dll") + L"\""), 0u);
  Report r = report(L"report.txt");
  ASSERT_EQ(r["settled"], "1");
  EXPECT_EQ(r["xinput"], utf8(at(L"xinput1_4.dll")));
  EXPECT_EQ(r["hooks"], utf8(at(L"asi\\Torvalen.dll")));
  EXPECT_EQ(readFile(at(L"mods\\TorvalenLoader.log")).value_or(""), "earlier line\n");
  EXPECT_EQ(logs().size(), 1u);
}

TEST_F(GameFolder, FreedAfterAProbeStaysMappedUnderItsThreadAndCallers) {
  put(Art::Loader, L"xinput1_4.dll");
  put(Art::Host, L"host.exe");
  put(Art::Hook, L"mods\\Torvalen.dll");

  ASSERT_EQ(run(L"host.exe", L"report.txt free"), 0u) << "the process died under the freed loader";
  Report r = report(L"report.txt");
  ASSERT_EQ(r["xinput"], utf8(at(L"xinput1_4.dll")));
  EXPECT_EQ(r["freed"], "1");
  EXPECT_EQ(r["settled"], "1");
  EXPECT_EQ(r["after_free"], utf8(at(L"xinput1_4.dll")));
  EXPECT_EQ(r["hooks"], utf8(at(L"mods\\Torvalen.dll")));
  EXPECT_EQ(r["call"].rfind("fault", 0), std::string::npos) << r["call"];
  EXPECT_FALSE(r["call"].empty());
}

// ---- forwarding ----

const xcalls::Export* exportOf(int ordinal) {
  for (const auto& e : xcalls::kExports)
    if (e.ordinal == ordinal) return &e;
  return nullptr;
}

// Labels as the host writes them: "<ordinal>.<name>" for by-name, "<ordinal>.ordinal".
int ordinalOf(const std::string& label) { return std::stoi(label.substr(0, label.find('.'))); }

TEST_F(GameFolder, EveryExportReachesWinesLibraryByNameAndOrdinal) {
  put(Art::Loader, L"xinput1_4.dll");
  put(Art::Host, L"host.exe");
  ASSERT_EQ(run(L"host.exe", L"report.txt real"), 0u);
  Report r = report(L"report.txt");
  ASSERT_EQ(r["xinput"], utf8(at(L"xinput1_4.dll")));
  ASSERT_NE(r["system"], "none");
  ASSERT_NE(r["system"], r["xinput"]);

  int checked = 0;
  for (const auto& [key, value] : r) {
    if (key.rfind("real.", 0) != 0) continue;
    ++checked;
    auto parts = split(value, '/');
    ASSERT_EQ(parts.size(), 3u) << key;
    std::string label = key.substr(5);
    bool isVoid = exportOf(ordinalOf(label))->shape == xcalls::Shape::Bool;
    if (parts[1] == "missing")
      EXPECT_EQ(parts[0], isVoid ? "0" : "1167") << key;
    else
      EXPECT_EQ(parts[0], parts[1]) << key;
    EXPECT_EQ(parts[2], "same") << key << ": the output buffers differ";
  }
  EXPECT_EQ(checked, 2 * 20);  // 7 by name + 13 by ordinal, two users each
  // User 7 does not exist: the system answers with something other than "not connected",
  // which only a forwarded call can give.
  for (const char* k : {"real.2.XInputGetState.7", "real.2.ordinal.7"}) {
    auto parts = split(r[k], '/');
    ASSERT_EQ(parts.size(), 3u) << k;
    EXPECT_NE(parts[1], "1167") << k;
  }
}

enum class SystemLib { FullStub, PartialStub, MissingFile, LoaderItself };

struct ForwardCase {
  const char* name;
  SystemLib lib;
  std::vector<int> forwarded;  // exports whose system function exists
};

const ForwardCase kForwards[] = {
    {"FullStub", SystemLib::FullStub, {2, 3, 4, 5, 7, 8, 10, 100, 101, 102, 103, 104, 108}},
    {"PartialStub", SystemLib::PartialStub, {2, 8, 104}},
    {"MissingLibrary", SystemLib::MissingFile, {}},
    {"LibraryIsTheLoaderItself", SystemLib::LoaderItself, {}},
};

void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }

class LoaderForward : public GameFolder, public ::testing::WithParamInterface<ForwardCase> {
 protected:
  void TearDown() override {
    SetEnvironmentVariableW(L"TORVALEN_LOADER_SYSTEM_XINPUT", nullptr);
    GameFolder::TearDown();
  }
};

TEST_P(LoaderForward, ArgumentsAndResultsPassUnchangedOr1167) {
  const ForwardCase& c = GetParam();
  put(Art::Seam, L"xinput1_4.dll");
  put(Art::Host, L"host.exe");
  std::wstring sys = at(L"sys\\xinput1_4.dll");
  if (c.lib == SystemLib::FullStub) put(Art::StubFull, L"sys\\xinput1_4.dll");
  if (c.lib == SystemLib::PartialStub) put(Art::StubPartial, L"sys\\xinput1_4.dll");
  if (c.lib == SystemLib::LoaderItself) sys = at(L"xinput1_4.dll");
  bool stub = c.lib == SystemLib::FullStub || c.lib == SystemLib::PartialStub;
  SetEnvironmentVariableW(L"TORVALEN_LOADER_SYSTEM_XINPUT", sys.c_str());
  std::wstring args = L"report.txt stub";
  if (stub) args += L" \"" + sys + L"\"";
  ASSERT_EQ(run(L"host.exe", args), 0u);

  Report r = report(L"report.txt");
  ASSERT_EQ(r["xinput"], utf8(at(L"xinput1_4.dll")));
  auto forwarded = [&](int ord) {
    return std::find(c.forwarded.begin(), c.forwarded.end(), ord) != c.forwarded.end();
  };

  // Eight threads making the first call at once all get the system's answer.
  std::vector<std::string> raceSent;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(r["race." + std::to_string(i)], forwarded(2) ? "4002" : hex(1167)) << i;
    raceSent.push_back(r["race_sent." + std::to_string(i)]);
  }

  std::vector<std::string> order = split(r["order"], ';');
  ASSERT_EQ(order.size(), 20u);
  std::vector<std::string> expectSeen;
  for (const std::string& label : order) {
    int ord = ordinalOf(label);
    bool isVoid = exportOf(ord)->shape == xcalls::Shape::Bool;
    std::string expectRc = isVoid ? "0" : forwarded(ord) ? hex(0x4000 + ord) : hex(1167);
    EXPECT_EQ(r["call." + label], expectRc) << label;
    if (forwarded(ord)) expectSeen.push_back(r["sent." + label]);
  }

  if (!stub) return;
  // The stub saw the racing calls (in any order), then each forwarded call word for word.
  int raced = forwarded(2) ? 8 : 0;
  ASSERT_EQ(r["seen_count"], std::to_string(raced + expectSeen.size()));
  std::vector<std::string> seenRace;
  for (int i = 0; i < raced; ++i) seenRace.push_back(r["seen." + std::to_string(i)]);
  std::sort(seenRace.begin(), seenRace.end());
  std::sort(raceSent.begin(), raceSent.end());
  if (raced) {
    EXPECT_EQ(seenRace, raceSent);
  }
  for (size_t k = 0; k < expectSeen.size(); ++k)
    EXPECT_EQ(r["seen." + std::to_string(raced + k)], expectSeen[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, LoaderForward, ::testing::ValuesIn(kForwards),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the shipped library itself ----

std::string utf16le(const char* s) {
  std::string out;
  for (; *s; ++s) out += std::string{*s, '\0'};
  return out;
}

TEST(LoaderLibrary, ShippedBuildHasNoTestSeam) {
  std::string seam = utf16le("TORVALEN_LOADER_SYSTEM_XINPUT");
  auto shipped = readFile(dosPath(TL_LOADER));
  auto variant = readFile(dosPath(TL_SEAM));
  ASSERT_TRUE(shipped && variant);
  EXPECT_EQ(shipped->find(seam), std::string::npos);
  EXPECT_NE(variant->find(seam), std::string::npos);
}

TEST(LoaderLibrary, ExportTableIsXInputsOwn) {
  HMODULE m = LoadLibraryExW(dosPath(TL_LOADER).c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(m, nullptr);
  auto* base = reinterpret_cast<const BYTE*>(reinterpret_cast<uintptr_t>(m) & ~uintptr_t{3});
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(dir.VirtualAddress, 0u);
  auto* ex = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  EXPECT_STREQ(reinterpret_cast<const char*>(base + ex->Name), "xinput1_4.dll");
  EXPECT_EQ(ex->Base, 2u);
  EXPECT_EQ(ex->NumberOfFunctions, 107u);
  auto* funcs = reinterpret_cast<const DWORD*>(base + ex->AddressOfFunctions);
  std::vector<int> filled;
  for (DWORD i = 0; i < ex->NumberOfFunctions; ++i)
    if (funcs[i]) filled.push_back(static_cast<int>(ex->Base + i));
  std::vector<int> want;
  for (const auto& e : xcalls::kExports) want.push_back(e.ordinal);
  EXPECT_EQ(filled, want);
  std::map<std::string, int> names;
  auto* nameRvas = reinterpret_cast<const DWORD*>(base + ex->AddressOfNames);
  auto* nameOrds = reinterpret_cast<const WORD*>(base + ex->AddressOfNameOrdinals);
  for (DWORD i = 0; i < ex->NumberOfNames; ++i)
    names[reinterpret_cast<const char*>(base + nameRvas[i])] = ex->Base + nameOrds[i];
  std::map<std::string, int> wantNames;
  for (const auto& e : xcalls::kExports)
    if (e.name) wantNames[e.name] = e.ordinal;
  EXPECT_EQ(names, wantNames);
  FreeLibrary(m);
}

TEST(LoaderLibrary, WineRunnerPrefersOurXInput) {
  wchar_t buf[512] = {};
  GetEnvironmentVariableW(L"WINEDLLOVERRIDES", buf, 512);
  EXPECT_NE(std::wstring(buf).find(L"xinput1_4=n"), std::wstring::npos)
      << "WINEDLLOVERRIDES must make Wine take a native xinput1_4.dll";
}

}  // namespace
