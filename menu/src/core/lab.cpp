// The lab step: this build has no lab, so a lab command file only gets a line.
#include "core/files.h"
#include "core/folders.h"
#include "core/log.h"
#include "core/wine.h"

namespace lab {

namespace {
bool g_done = false;
}

void tick() {
  if (g_done) return;
  g_done = true;
  if (util::fileExists(util::dataFolder() + L"lab.run"))
    util::log("lab: the command file is ignored: this build has no lab (build it with build.bat lab)");
}

void resetForTest() { g_done = false; }

}  // namespace lab
