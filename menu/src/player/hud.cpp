/*
 * Draws a centred text box whose width is estimated from the character count, and keeps integer
 * values in an ini file through read, change and write-back.
 */
#include "player/hud.h"

#include "core/folders.h"
#include "core/hookapi.h"
#include "core/ini.h"
#include "ui/nav.h"
#include "ui/overlaywindow.h"
#include "ui/draw.h"
#include "ui/theme.h"
#include "ui/tick.h"

namespace phud {

namespace {
constexpr const char* kStateHeader = "# Lumicade runtime state (used to recover after a hot reload)\n";
std::wstring statePath() { return util::dataFolder() + L"state.ini"; }

// Skips UTF-8 continuation bytes, so a two-byte letter such as é widens the box by one character,
// not two.
size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

bool shown() { return !ui::hudHidden() && !ui::isOpen(); }

void drawBox(const std::string& text) {
  const float size = 0.0125f;
  // Twenty characters give 20 * 0.0125 * 0.56 = 0.14, divided by the aspect ratio, plus the
  // padding.
  const float w = ui::pxToX(24) + float(codePoints(text)) * size * 0.56f / ui::aspect();
  const float x = 0.5f - w / 2, y = 0.955f;
  hookapi::drawRect(x, y, w, ui::pxToY(24), 0x0A0713B0u);
  hookapi::drawRect(x, y, w, ui::pxToY(2), ui::accentColor());
  hookapi::drawText(text.c_str(), 0.5f, y + ui::pxToY(13) - size / 2, size, 0xE9E4F5FFu, 1);
}

void writeState(const char* key, int value, const char* key2, int value2) {
  util::Ini ini;
  util::readIni(ini, statePath());
  util::iniSetInt(ini, key, value);
  if (key2) util::iniSetInt(ini, key2, value2);
  util::writeIni(ini, statePath(), kStateHeader);
}

// A missing key still returns true, with 0 as the value.
bool readState(const char* key, int* value) {
  util::Ini ini;
  if (!util::readIni(ini, statePath())) return false;
  *value = util::iniGetInt(ini, key, 0);
  return true;
}

}  // namespace phud
