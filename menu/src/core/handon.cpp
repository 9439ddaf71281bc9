/*
 * Passes short texts between copies through an ini file in the data folder: write stores a text
 * beside the current session id, and take compares that id before handing the text over.
 */
#include "core/handon.h"

#include "core/files.h"
#include "core/folders.h"
#include "core/ini.h"

namespace handon {

namespace {
const char* const kHeader = "# Lumicade runtime state (used to recover after a hot reload)\n";
std::wstring path() { return util::dataFolder() + L"state.ini"; }
std::string sessionKey(const char* key) { return std::string(key) + "_session"; }
}  // namespace

void write(const char* key, const std::string& text) {
  util::Ini ini;
  util::readIni(ini, path());
  // Clearing a key that is already empty skips the file write.
  if (text.empty() && util::iniGet(ini, key, "").empty()) return;
  util::iniSet(ini, key, text);
  util::iniSet(ini, sessionKey(key), text.empty() ? std::string() : util::sessionId());
  util::writeIni(ini, path(), kHeader);
}

std::string take(const char* key) {
  util::Ini ini;
  if (!util::readIni(ini, path())) return {};
  const std::string text = util::iniGet(ini, key, "");
  if (text.empty()) return {};
  const bool thisRun = !util::sessionId().empty() && util::iniGet(ini, sessionKey(key), "") == util::sessionId();
  // Both entries are cleared before the answer, so a second take finds nothing.
  util::iniSet(ini, key, "");
  util::iniSet(ini, sessionKey(key), "");
  util::writeIni(ini, path(), kHeader);
  return thisRun ? text : std::string();
}

}  // namespace handon
