// Pictures of the data folder through the hook's textures.
#include "core/files.h"
#include "core/folders.h"
#include "core/hookapi.h"
#include "core/text.h"
#include "ui/draw.h"

namespace ui {

int loadPicture(const std::string& relativePath) {
  const std::wstring full = util::dataFolder() + util::toWide(relativePath);
  if (!util::fileExists(full)) return -1;
  const int tex = hookapi::createTexture(util::toUtf8(full).c_str());
  return tex < 0 ? -1 : tex;
}

}  // namespace ui
