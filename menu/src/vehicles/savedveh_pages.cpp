// The Saved Vehicles pages: the saved slots with Save, Save As, Rename,
// Delete and Add More Slots.
#include "core/folders.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "services/itemkeys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "vehicles/savedveh.h"

namespace savedveh {
// Builds four menu pages over the numbered slots: a main list that spawns a saved vehicle or puts
// it on the current one, and three pages that pick a slot to save into, rename or empty.
// registerPages adds the pages and hooks in the builders. Each builder reads the slots again when
// it runs, so its rows follow what is stored at that moment. Rows carry a slot number into the
// actions declared in the header. The builders link pages through the ids in g_pages, so those
// must be set before a builder runs.
void resetCountsForTests();

namespace {
constexpr int kMaxSlots = 200;
// An id of -1 means the page isn't added yet; registerPages tests main for this.
struct Pages {
  int32_t main = -1, saveAs = -1, rename = -1, remove = -1;
} g_pages;

// Parses whole lines, not just heads, because each row's help text counts the record's slots and
// parts.
void buildMainPage(ui::Menu& m) {
  const int count = slotCount();
  // Passes 0, which is no slot's number since they start at 1, to ask for the first free one.
  m.addAction("Save Current Vehicle",
              util::format("Saves the vehicle you're in exactly as it is (paint, parts, wheels...) in the first free "
                           "slot of %d. You name it.",
                           count),
              [] { saveCurrent(0); });
  m.addLink("Save Current As...", g_pages.saveAs,
            "Saves the vehicle you're in into a slot you pick, replacing what's there.", nullptr);
  util::Ini ini;
  util::readIni(ini, util::dataFolder() + L"vehicles_saved.ini");
  int rows = 0;
  for (int n = 1; n <= count; ++n) {
    const std::string value = util::iniGet(ini, "slot." + std::to_string(n), "");
    // Gaps stay visible: with only slots 1 and 3 filled, the rows are numbered 1 and 3 and the
    // count ends at 2.
    if (value.empty()) continue;
    const SavedVehicle r = parseLine(value);
    m.addAction(util::format("%d. %s", n, r.name.c_str()),
                util::format("%s: %zu slots and %zu parts saved 1:1. Select to spawn it; Right: put it on the vehicle "
                             "you're in (same model).",
                             r.model.c_str(), r.slots.size(), r.parts.size()),
                [n] { spawnSlot(n); })
        .rowKey(rowKeyOf(n, r.name))
        .onRight([n] { putOnCurrentVehicle(n); }, "Put On This Vehicle");
    ++rows;
  }
  if (!rows)
    m.addInfo("No Saved Vehicles",
              "Sit in a vehicle and press Save Current Vehicle: everything on it is saved 1:1.", nullptr);
  m.addLink("Rename a Slot...", g_pages.rename, "Gives a saved vehicle a new name.", nullptr);
  m.addLink("Delete a Slot...", g_pages.remove, "Empties a slot.", nullptr);
  const std::string used = util::format("%d / %d", rows, count);
  m.addInfo("Slots Used", "Saved vehicles are kept between game sessions (Lumicade\\vehicles_saved.ini).",
            [used] { return used; });
  if (count < kMaxSlots)
    m.addAction("Add More Slots",
                util::format("10 more Saved Vehicle slots (%d now, up to %d).", count, kMaxSlots), addSlots);
}

// Mode 0 saves over a slot, 1 renames and any other value deletes; only mode 0 also lists empty
// slots.
void buildSlotPage(ui::Menu& m, int mode) {
  // One read of the file for the whole page; the rows need only the names.
  const std::vector<SavedVehicle> slots = loadSlotHeads();
  int rows = 0;
  for (int n = 1; n <= (int)slots.size(); ++n) {
    const SavedVehicle& r = slots[n - 1];
    if (mode == 0) {
      m.addAction(r.modelKey ? util::format("%d. %s", n, r.name.c_str()) : util::format("%d. (empty)", n),
                  r.modelKey ? "Replaces this one with the vehicle you're in." : "Saves the vehicle you're in here.",
                  [n] {
                    saveCurrent(n);
                    // Leaves the page whatever came of the save, as saveCurrent returns no result.
                    ui::back();
                  })
          .rowKey(r.modelKey ? rowKeyOf(n, r.name) : util::formatEnglish("%d. (empty)", n));
      ++rows;
      continue;
    }
    if (!r.modelKey) continue;
    const std::string label = util::format("%d. %s", n, r.name.c_str());
    if (mode == 1)
      m.addAction(label, "Type a new name.", [n, name = r.name] {
        ui::beginTextEntry(i18n::tr("New name:"), name, [n](const std::string& text) { renameSlot(n, text); });
      });
    else
      m.addAction(label, "Empties this slot.", [n, r] { deleteSlot(n, r); });
    // Sets the key of the row just added by either branch above.
    m.rowKey(rowKeyOf(n, r.name));
    ++rows;
  }
  // Mode 0 counts a row for each slot, so with slots present this shows only on the rename and
  // delete pages.
  if (!rows) m.addInfo("No Saved Vehicles", "", nullptr);
}
}  // namespace

int32_t registerPages() {
  if (g_pages.main >= 0) return g_pages.main;
  // Each page its own key: a binding or favorite on a slot row of one is not
  // the main page's row of that slot (keys saved before all name the main page).
  g_pages.main = ui::addPage("Saved Vehicles", "vehicle_saved");
  g_pages.saveAs = ui::addPage("Save Current As...", "vehicle_saved_as");
  g_pages.rename = ui::addPage("Rename a Slot...", "vehicle_saved_rename");
  g_pages.remove = ui::addPage("Delete a Slot...", "vehicle_saved_delete");
  for (int32_t p : {g_pages.main, g_pages.saveAs, g_pages.rename, g_pages.remove}) ui::page(p).remember = false;
  ui::page(g_pages.main).builder = buildMainPage;
  ui::page(g_pages.saveAs).builder = [](ui::Menu& m) { buildSlotPage(m, 0); };
  ui::page(g_pages.rename).builder = [](ui::Menu& m) { buildSlotPage(m, 1); };
  ui::page(g_pages.remove).builder = [](ui::Menu& m) { buildSlotPage(m, 2); };
  itemkeys::Items items;
  // These keys must match the ones given to addPage above.
  items.listPages = {"vehicle_saved", "vehicle_saved_as", "vehicle_saved_rename", "vehicle_saved_delete"};
  itemkeys::registerItems("vehicle_saved", items);
  return g_pages.main;
}

void resetForTests() {
  // Forgetting the ids makes the next registerPages add the pages again.
  g_pages = Pages{};
  resetCountsForTests();
}
}  // namespace savedveh
