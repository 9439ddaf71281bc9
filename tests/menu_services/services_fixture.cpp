/*
 * Backs the service tests with a real settings.ini in the data folder and a fake game that answers
 * three natives from two flags. SetUp deletes the old file, resets menu and service state and
 * hooks in the answers; tests then flip the flags, write or read the file, and match notices and
 * log lines by exact text. Pending writes are flushed before the file is touched.
 */
#include "services_fixture.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/files.h"
#include "core/folders.h"
#include "core/notices.h"
#include "hook_double.h"
#include "services/hotkeyrows.h"
#include "services/keybinds.h"
#include "services/remember.h"
#include "services/settings.h"
#include "ui/drawsettings.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/theme.h"

namespace svcfx {

bool pedExists = false;
bool inVehicle = false;

namespace {
constexpr uint64_t kPlayerPedId = 0x6471F11FF69D8A77ull;
constexpr uint64_t kDoesEntityExist = 0xD1F0E9882BD42914ull;
constexpr uint64_t kVehiclePedIsUsing = 0xE5D157829F6B52FEull;

void answer(uint64_t id, uint64_t* r) {
  // With no match r is left as it was, so without a ped the caller keeps its own initial value.
  if (id == kPlayerPedId && pedExists) r[0] = 0x100;
  if (id == kDoesEntityExist && pedExists) r[0] = 1;
  if (id == kVehiclePedIsUsing && pedExists && inVehicle) r[0] = 0x200;
}

std::wstring path() { return util::dataFolder() + L"settings.ini"; }
}  // namespace

void writeSettings(const std::string& text) {
  util::flushWrites();
  // Binary mode keeps "\n" as one byte, so the text reaches the disk unchanged.
  std::ofstream f(std::filesystem::path(path()), std::ios::binary | std::ios::trunc);
  f << text;
}

std::string readSettings() {
  util::flushWrites();
  std::ifstream f(std::filesystem::path(path()), std::ios::binary);
  std::stringstream s;
  // A missing file gives an empty string, just like an empty one; settingsExists tells them apart.
  s << f.rdbuf();
  return s.str();
}

bool settingsExists() {
  util::flushWrites();
  return GetFileAttributesW(path().c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> notices() {
  std::vector<std::string> out;
  for (const ui::Notice& n : ui::noticeList()) out.push_back(n.text);
  return out;
}

bool hasNotice(const std::string& text) {
  for (const std::string& n : notices())
    if (n == text) return true;
  return false;
}

std::vector<std::string> logs() {
  std::vector<std::string> out;
  for (std::string l : hookdouble::logLines()) {
    const std::string prefix = "[Lumicade] ";
    // Only a leading prefix is cut: "[Lumicade] remember: on" becomes "remember: on".
    if (l.rfind(prefix, 0) == 0) l = l.substr(prefix.size());
    out.push_back(l);
  }
  return out;
}

bool hasLog(const std::string& text) {
  for (const std::string& l : logs())
    if (l == text) return true;
  return false;
}

void Services::SetUp() {
  keysfx::Keys::SetUp();
  CreateDirectoryW(util::dataFolder().c_str(), nullptr);
  util::flushWrites();
  DeleteFileW(path().c_str());
  ui::resetPages();
  ui::resetNavigation();
  ui::clearNotices();
  keybinds::resetKeybinds();
  remember::resetRemember();
  settings::resetSettings();
  ui::resetDrawSettings();
  ui::chosenTheme = 5;
  ui::experimentalOptions = true;
  ui::warningNotifications = true;  // every notice shows
  // Flags set before this call are lost, so tests set them afterwards.
  pedExists = false;
  inVehicle = false;
  hookdouble::nativeAnswer = answer;
}

void Services::TearDown() {
  util::flushWrites();
  hookdouble::nativeAnswer = nullptr;
  keysfx::Keys::TearDown();
}

}  // namespace svcfx
