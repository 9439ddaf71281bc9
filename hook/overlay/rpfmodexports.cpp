// The archive-mod exports: summary, install, uninstall, list, job state and output.
#include <windows.h>

#include "core.h"
#include "plugmem.h"
#include "rpfmod.h"
#include "torvalen.h"

namespace {
// Turns plugin calls into archive-mod jobs and reads their results back. Install and uninstall
// check their input and the game folder first, then queue the tool's arguments. A refused call
// also becomes a job, already failed with its reason as output, so the caller gets an id either
// way and learns the outcome through rpfModJobState and rpfModJobOutput.
const char kNoGameFolder[] =
    "the game folder was not found: name it in Torvalen.ini [torvrpf] game= (the folder with "
    "game_scarlett_master.exe)";

// True for files and folders alike, since a mod may be either a folder or a zip.
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
}  // namespace

TORVALEN_API int rpfModInfo(char* buffer, int size) {
  const std::wstring tool = rpfmod::findTool();
  const std::wstring game = rpfmod::findGameFolder();
  std::string text = "torvrpf: " + (tool.empty() ? std::string("not found") : core::toUtf8(tool));
  text += "\ngame folder: " + (game.empty() ? std::string("not found") : core::toUtf8(game));
  text += "\nmods folder: " + core::toUtf8(core::hookDir());
  text += "\nloader: ";
  text += rpfmod::isFile(core::hookDir() + L"\\torvrpf_mods.dll") ? "torvrpf_mods.dll present" : "not installed yet";
  return rpfmod::copyOut(text, buffer, size);
}

// A plugin's text, copied (behind a guard) before anything else reads it.
static std::wstring pluginText(const char* utf8) {
  // Null skips the guarded copy and comes back as empty text, which the callers refuse.
  if (!utf8) return rpfmod::fromUtf8(nullptr);
  const std::string text = plugmem::textIn(utf8);
  return rpfmod::fromUtf8(text.c_str());
}

TORVALEN_API int rpfModInstall(const char* path) {
  const std::wstring given = pluginText(path);
  if (given.empty()) return rpfmod::queueJob({}, false, "rpfModInstall: no path given (or it is not UTF-8)");
  const std::wstring mod = rpfmod::resolvePath(given);
  if (!exists(mod)) return rpfmod::queueJob({}, false, "rpfModInstall: no folder or zip at " + core::toUtf8(mod));
  const std::wstring game = rpfmod::findGameFolder();
  if (game.empty()) return rpfmod::queueJob({}, false, kNoGameFolder);
  // The hook's own folder serves as the mods folder. The true asks the job to put the loader DLL
  // there before the tool runs.
  return rpfmod::queueJob({L"mod", L"install", game, mod, L"--mods", core::hookDir()}, true, {});
}

TORVALEN_API int rpfModUninstall(const char* name) {
  const std::wstring mod = pluginText(name);
  if (mod.empty()) return rpfmod::queueJob({}, false, "rpfModUninstall: no mod name given (or it is not UTF-8)");
  for (wchar_t c : mod)
    if (c < 32) return rpfmod::queueJob({}, false, "rpfModUninstall: the name has a control character");
  // The name is passed as a bare argument, so "--mods" given as a name would change the command.
  if (mod[0] == L'-')
    return rpfmod::queueJob({}, false,
                            "rpfModUninstall: a name can't start with - (torvrpf would read it as an option)");
  const std::wstring game = rpfmod::findGameFolder();
  if (game.empty()) return rpfmod::queueJob({}, false, kNoGameFolder);
  return rpfmod::queueJob({L"mod", L"uninstall", game, mod, L"--mods", core::hookDir()}, false, {});
}

// Needs no game folder, so it works where install and uninstall would be refused.
TORVALEN_API int rpfModList(void) {
  return rpfmod::queueJob({L"mod", L"list", L"--json", L"--mods", core::hookDir()}, false, {});
}

TORVALEN_API int rpfModJobState(int id) {
  const auto job = rpfmod::findJob(id);
  // Unknown also covers an old job that has been dropped from the table.
  return job ? job->state.load() : rpfmod::Unknown;
}

TORVALEN_API int rpfModJobOutput(int id, char* buffer, int size) {
  const auto job = rpfmod::findJob(id);
  if (!job) {
    // An unknown id still goes through copyOut with empty text; the -1 tells it from a job without
    // output.
    rpfmod::copyOut({}, buffer, size);
    return -1;
  }
  return rpfmod::copyOut(job->outputCopy(), buffer, size);
}
