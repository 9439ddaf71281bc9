// The First Person page's rows.
#include <string>

#include "core/format.h"
#include "core/i18n.h"
#include "player/firstperson.h"
#include "services/hotkeyrows.h"
#include "services/settings.h"
#include "ui/layer.h"
#include "ui/menu.h"

namespace firstperson {

namespace {
// The name is joined in before the translation, so each layer's sentence is looked up as a whole.
// Kinds other than 2 to 4 add nothing.
std::string layerNote() {
  const char* name = nullptr;
  switch (ui::layerKind()) {
    case 2: name = "larp"; break;
    case 3: name = "Vodka"; break;
    case 4: name = "SHADDER"; break;
    default: return "";
  }
  return " " + i18n::tr(std::string(name) + " has its own first person (F7): use one or the other. While " + name +
                           "'s is on, this one can't turn it off.");
}
}  // namespace

void addRows(int32_t page) {
  std::string why;
  // The rows are added even when this fails, so the page can show the reason.
  const bool ok = available(&why);
  ui::Menu& m = ui::page(page);
  // Off at every start and never saved, so Remember Options leaves it alone too.
  m.addToggle("First Person", switchTarget(),
              "The game's hidden first-person view, through your character's eyes. Pauses in the freecam and in "
              "vehicles unless First Person In Vehicles is on. Build 1.0.2.1 only.",
              [] { rowToggled(); })
      .noRemember();
  {
    // The toggle must still be the last row here, so this block has to come before the next row is
    // added.
    ui::Row& r = m.rows.back();
    r.help += layerNote();
    if (!ok) {
      m.notInThisBuild();
      // Looked up again instead of through r, and the reason replaces the whole help text, the
      // layer note included.
      m.rows.back().help = util::format("Not available: %s.", shownReason(why).c_str());
    }
  }
  // The row changes the setting in place; the callback only has to save it.
  m.addToggle("First Person In Vehicles", &inVehicles(),
              "Stay in first person while driving or riding. Off: the normal camera in vehicles, first person again "
              "when you get out.",
              [] { saveSettings(); });
  if (!ok) m.notInThisBuild();
  m.addInfo("First Person View",
            "What the camera is doing now: Off, First person, Paused (freecam or vehicle), or Finding camera just after "
            "you turn it on.",
            [] { return statusRowText(); });
  if (!ok) m.notInThisBuild();
  // The number must equal kHotkey in firstperson.cpp, which tick polls.
  settings::addHotkeyRow(page, 4, "First Person Hotkey");
}

}  // namespace firstperson
