#include "fixture.h"

namespace rpftest {
namespace {
std::wstring standin(const char* name) {
  std::wstring dir = testfiles::buildPath(TORVRPF_STANDIN_DIR);
  return dir + L"\\" + std::wstring(name, name + strlen(name));
}
}  // namespace

void Jobs::SetUp() {
  root = testfiles::freshFolder(L"rpfmod");
  hook = root + L"\\mods";
  game = root + L"\\game";
  tools = root + L"\\tools";
  local = root + L"\\local";
  // Kept apart from the hook's folder, so a path wrongly resolved against the current folder
  // misses its target.
  cwd = root + L"\\a\\b\\c";
  for (const std::wstring& f : {hook, game, tools, local, cwd}) testfiles::makeFolders(f);
  ASSERT_TRUE(testfiles::writeFile(game + L"\\game_scarlett_master.exe", "game"));
  placeTool(tools);
  wchar_t dir[4096];
  GetCurrentDirectoryW(4096, dir);
  oldCwd = dir;
  SetCurrentDirectoryW(cwd.c_str());
  testfiles::setEnv(L"LOCALAPPDATA", &local);
  testfiles::setEnv(L"APPDATA", &local);
  testfiles::setEnv(L"TORVALEN_GAME_DIR", nullptr);
  testfiles::setEnv(L"TORVRPF_STANDIN_MODE", nullptr);
  core::adopt(GetModuleHandleW(nullptr), hook);
  const std::wstring exe = tools + L"\\torvrpf.exe";
  setIni(L"exe", &exe);
  setIni(L"game", &game);
  std::vector<logtext::Line> none;
  logMark = core::logSince(~0ull, none);
}

void Jobs::TearDown() {
  rpfmod::setRunLimitMs(0);
  // Windows does not remove a folder that is a process's current one, so this comes before
  // removeTree.
  SetCurrentDirectoryW(oldCwd.c_str());
  testfiles::removeTree(root);
}

// A null value deletes the key, which is different from leaving it empty.
void Jobs::setIni(const wchar_t* key, const std::wstring* value) {
  WritePrivateProfileStringW(L"torvrpf", key, value ? value->c_str() : nullptr, core::iniPath().c_str());
}

void Jobs::placeTool(const std::wstring& folder, bool withLoader) {
  testfiles::makeFolders(folder);
  ASSERT_TRUE(CopyFileW(standin("torvrpf.exe").c_str(), (folder + L"\\torvrpf.exe").c_str(), FALSE));
  if (withLoader) {
    ASSERT_TRUE(CopyFileW(standin("torvrpf_mods.dll").c_str(), (folder + L"\\torvrpf_mods.dll").c_str(), FALSE));
  }
}

void Jobs::setMode(const char* mode) {
  const std::wstring file = tools + L"\\torvrpf-mode.txt";
  if (mode) {
    ASSERT_TRUE(testfiles::writeFile(file, mode));
  } else {
    DeleteFileW(file.c_str());
  }
}

// After ms the state is returned as it is, still Queued or Running, so a stuck job fails the
// caller's check instead of blocking the test.
int Jobs::finish(int id, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  int state = rpfModJobState(id);
  while ((state == rpfmod::Queued || state == rpfmod::Running) && GetTickCount64() < end) {
    Sleep(5);
    state = rpfModJobState(id);
  }
  return state;
}

// Only the text ends the wait early; a job that finishes without it costs the whole ms.
bool Jobs::waitOutput(int id, const std::string& text, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (output(id).find(text) == std::string::npos) {
    if (GetTickCount64() >= end) return false;
    Sleep(5);
  }
  return true;
}

std::string Jobs::output(int id) {
  // A running job can print more between the two calls. The second is bounded by the first length,
  // so the result may lack the newest text but never overruns.
  const int n = rpfModJobOutput(id, nullptr, 0);
  if (n < 0) return "<no job>";
  std::string text((size_t)n + 1, '\0');
  rpfModJobOutput(id, text.data(), n + 1);
  text.resize(strlen(text.c_str()));
  return text;
}

// The file outlives the run that wrote it, so after several jobs this shows the latest run, and a
// job that never started the tool leaves the older arguments in view.
std::vector<std::string> Jobs::toolArgs() {
  std::string bytes;
  std::vector<std::string> args;
  if (!testfiles::readFile(tools + L"\\torvrpf-args.txt", &bytes)) return args;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find('\n', at);
    args.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  return args;
}

std::vector<std::string> logSince(uint64_t mark) {
  std::vector<logtext::Line> got;
  core::logSince(mark, got);
  std::vector<std::string> out;
  for (auto& l : got) out.push_back(l.text);
  return out;
}

// Compares whole lines; part of a message does not match.
bool logHas(uint64_t mark, const std::string& text) {
  for (const std::string& l : logSince(mark))
    if (l == text) return true;
  return false;
}
}  // namespace rpftest
