// Saved NPCs: the person you face or the inspector's ped kept in a slot,
// spawned or become later; the Saved NPCs and Saved NPC pages.
#include <cstdio>

#include "core/clock.h"
#include "core/custody_natives.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/npc.h"
#include "peds/pages.h"
#include "peds/peds.h"
#include "services/itemkeys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "wardrobe/wardrobe.h"

namespace peds {

namespace {
// Keeps people in numbered wardrobe slots and offers them again for spawning or becoming. Saving
// picks a ped and a slot at the press and does the work in a job, with g_saving barring a second
// save meanwhile. The list page sets g_selectedSlot and the page for one NPC reads it. Outside
// these pages an NPC is known by the key npcKey makes from slot and model, so saves of another
// model and deletions must report the old key to itemkeys.
constexpr int kMostSlots = 200;

// Slots count from 1; 0 means that none has been chosen.
int32_t g_selectedSlot = 0;
// Set from the press until the wardrobe has answered. The free slot is chosen before the job runs,
// so two quick saves could otherwise pick the same one.
bool g_saving = false;
int32_t g_filled = 0;
// Negative means not counted yet, which forces a count.
double g_countedAt = -1;

std::string slotName(uint64_t model) { return models::prettyName(modelName(model)); }

std::string npcKey(int32_t n);

void runSaveNpc(const Entity& ped, int32_t slot) {
  std::string message;
  // Read before the save overwrites the slot. Saving the same model there again leaves the key as
  // it was, so nothing is reported.
  const std::string before = npcKey(slot);
  const bool saved = wardrobe::saveNpc(ped, slot, &message);
  // Cleared before the result is looked at, so a failed save also lets the next one in.
  g_saving = false;
  if (!saved) {
    // On failure message holds the reason; on success the notice below shows it after the slot
    // number.
    util::notify("%s", i18n::tr(message).c_str());
    return;
  }
  // Someone of another model in the slot: what followed the one before ends.
  if (!before.empty() && before != npcKey(slot)) itemkeys::change("saved_npc", {{before, std::string()}});
  util::notify("Saved NPC %d: %s", slot, message.c_str());
  ui::refresh();
}

// A saved NPC is named by its slot and model: a later save in the slot is
// another one.
std::string npcKey(int32_t n) {
  // Slot 3 with model 0x2A gives "3. 0x000000000000002A", an empty slot an empty string.
  // registerSavedNpcKeys reads this layout back, so the two must change together.
  const uint64_t model = wardrobe::savedNpcModel(n);
  return model ? util::formatEnglish("%d. 0x%016llX", (int)n, (unsigned long long)model) : std::string();
}

void emptyNotice(int32_t slot) { util::notify("Saved NPC %d is empty", slot); }
}  // namespace

int32_t& selectedSlot() { return g_selectedSlot; }

// Slot 0 asks for the first free slot, any other number for that very slot, replacing who is in
// it. The ped is chosen now, not when the job runs.
void saveNpcToSlot(int32_t slot, bool fromInspector) {
  if (g_saving) {
    util::notify("Still saving the last NPC: a moment");
    return;
  }
  const int count = wardrobe::savedNpcSlotCount();
  if (slot == 0) {
    // Stops at the first empty slot: with 1 and 2 filled and 3 empty, slot becomes 3. If it is
    // still 0 afterwards, all are full.
    for (int n = 1; n <= count && !slot; ++n)
      if (!wardrobe::savedNpcModel(n)) slot = n;
    if (!slot) {
      util::notify("All %d slots are full: open one and replace it, delete one, or Add More Slots", count);
      return;
    }
  }
  Entity ped{};
  // Stays null if a usable ped was found; otherwise it holds the text to translate and show.
  const char* error = nullptr;
  if (fromInspector) {
    ped = npc::selected();
    if (ped.zero() || ped == game::playerPed())
      error = "Select a ped in the NPC Inspector first";
    else if (game::askBool(game::kIsPedDeadOrDying, ped, true))
      error = "The NPC Inspector's ped is dead";
  } else {
    ped = copyTarget();
    if (ped.zero()) error = "Nobody within 10 m to save";
  }
  if (error) {
    util::notify("%s", i18n::tr(error).c_str());
    return;
  }
  g_saving = true;
  // If the queue refuses the job, nothing else would clear the flag, so it is taken back here.
  if (!jobs::enqueue("Saving an NPC", [ped, slot] { runSaveNpc(ped, slot); })) g_saving = false;
}

int32_t filledSavedNpcSlots(bool force) {
  const double now = util::now();
  // The stored count serves for one second. The last test rejects it if the clock reads earlier
  // than at the count, as it could otherwise be kept far too long.
  if (!force && g_countedAt >= 0 && now - g_countedAt <= 1.0 && now >= g_countedAt) return g_filled;
  const int count = wardrobe::savedNpcSlotCount();
  int32_t filled = 0;
  // Each comparison adds 0 or 1.
  for (int n = 1; n <= count; ++n) filled += wardrobe::savedNpcModel(n) != 0;
  g_filled = filled;
  g_countedAt = now;
  return filled;
}

void spawnSavedNpc(int32_t slot) {
  const uint64_t model = wardrobe::savedNpcModel(slot);
  if (!model) {
    emptyNotice(slot);
    return;
  }
  // The outfit is put on by the follow-up, after runSpawn has made the ped. Passing one also keeps
  // this spawn from removing the previous ped, whatever the despawn option says.
  queueSpawn(model, slotName(model), [slot](const Entity& ped) { wardrobe::dressInSavedNpc(ped, slot); });
}

void becomeSavedNpc(int32_t slot) {
  const uint64_t model = wardrobe::savedNpcModel(slot);
  if (!model) {
    emptyNotice(slot);
    return;
  }
  // Only the job's title uses the model read here; the job itself goes by slot number.
  jobs::enqueue(util::format("Changing model to %s", slotName(model).c_str()).c_str(),
                [slot] { wardrobe::becomeSavedNpc(slot); });
}

void buildSavedNpcsPage(ui::Menu& m) {
  const int count = wardrobe::savedNpcSlotCount();
  m.addAction("Save Person You're Facing",
              util::format(i18n::tr("Save the person in front of you (within 10 m, else the nearest) with their model "
                                    "and exact outfit, in the first free slot of %d.")
                               .c_str(),
                           count),
              [] { saveNpcToSlot(0, false); });
  m.addAction("Save NPC Inspector's Ped",
              "Save the ped selected in the NPC Inspector, with their model and exact outfit, in the first free slot.",
              [] { saveNpcToSlot(0, true); });
  // Forced, because the page is also rebuilt right after a save, when the stored count may be a
  // moment old.
  const int32_t filled = filledSavedNpcSlots(true);
  // With nothing saved the page ends here, so the row for more slots doesn't appear either.
  if (!filled) {
    m.addInfo("No Saved NPCs", "Save someone with one of the two rows above. They're kept between game sessions.",
              [count] { return util::format("0 / %d", count); });
    return;
  }
  const std::string more = i18n::tr(". Select: spawn them, become them, replace or delete. Right: spawn them now.");
  for (int n = 1; n <= count; ++n) {
    // Empty slots get no row, so a row's place says nothing about its slot; the actions carry the
    // slot number instead.
    if (!wardrobe::savedNpcModel(n)) continue;
    // Its key names this one: two of one model and outfit share a label.
    m.addLink(wardrobe::savedNpcLabel(n), savedNpcPage(), wardrobe::savedNpcSummary(n) + more,
              [n] { g_selectedSlot = n; })
        .rowKey(npcKey(n))
        .value([n] { return util::format(i18n::tr("Slot %d").c_str(), n); })
        .onRight([n] { spawnSavedNpc(n); }, "Spawn");
  }
  m.addInfo("Slots Used", "Saved NPCs are kept between game sessions (Lumicade\\saved_npcs.ini).",
            [filled, count] { return util::format("%d / %d", filled, count); });
  // Offered below the 200 limit only.
  if (count < kMostSlots)
    m.addAction("Add More Slots",
                util::format(i18n::tr("10 more Saved NPC slots (%d now, up to 200).").c_str(), count), [] {
                  wardrobe::addSavedNpcSlots();
                  // The rows hold the old count, so the page is built again.
                  ui::refresh();
                });
}

void buildSavedNpcPage(ui::Menu& m) {
  // Copied into the rows, which go on acting on this slot even if another is selected later.
  const int32_t n = g_selectedSlot;
  if (!wardrobe::savedNpcModel(n)) {
    m.addInfo("Slot", "This slot is empty now.", [n] { return util::format(i18n::tr("%d, empty").c_str(), n); });
    return;
  }
  const std::string label = wardrobe::savedNpcLabel(n);
  m.addInfo("Who", wardrobe::savedNpcSummary(n) + ".", [label] { return label; });
  m.addAction("Spawn Them", "Spawn them 3 m in front of you, dressed as they were saved.", [n] { spawnSavedNpc(n); });
  m.addAction("Become Them", "Become them, in their outfit. Model Changer > Restore Original Character brings you back.",
              [n] { becomeSavedNpc(n); });
  m.addAction("Replace With Person You're Facing", "Save the person in front of you (else the nearest) in this slot "
              "instead.",
              [n] { saveNpcToSlot(n, false); });
  m.addAction("Replace With NPC Inspector's Ped", "Save the ped selected in the NPC Inspector in this slot instead.",
              [n] { saveNpcToSlot(n, true); });
  m.addAction("Delete", "Empty this slot.", [n] {
    // Both are read before the deletion; afterwards the slot is empty and npcKey would give an
    // empty string.
    const std::string before = wardrobe::savedNpcLabel(n), key = npcKey(n);
    if (!wardrobe::deleteSavedNpc(n)) {
      util::notifyUnsaved("Couldn't write saved_npcs.ini");
      return;
    }
    // An empty new key ends what was tied to this NPC, as in runSaveNpc when another model takes
    // the slot.
    itemkeys::change("saved_npc", {{key, std::string()}});
    util::notify("Deleted saved NPC %d (%s)", n, before.c_str());
    ui::back();
  });
}

// Empty when the selected slot holds nobody.
std::string savedNpcKey() { return npcKey(g_selectedSlot); }

// Finds the slot whose present key matches, so a key from before another model took the slot is
// not found. With select false it only answers whether the NPC is still there.
bool showSavedNpc(const std::string& key, bool select) {
  const int count = wardrobe::savedNpcSlotCount();
  for (int n = 1; n <= count; ++n)
    if (ui::keyEquals(npcKey(n), key)) {
      if (select) g_selectedSlot = n;
      return true;
    }
  return false;
}

void registerSavedNpcKeys() {
  itemkeys::Items items;
  items.itemPage = "saved_npc";
  items.listPages = {"saved_npcs"};
  // "3. 0x…" names the model: a binding shows its name.
  items.label = [](const std::string& key) {
    int slot = 0;
    unsigned long long model = 0;
    char rest = 0;
    // Exactly two values must be read. Text left after the number fills rest and makes it three,
    // so "3. 0x000000000000002A!" is turned down, as are slot 0 and model 0.
    if (sscanf(key.c_str(), "%d. 0x%16llX%c", &slot, &model, &rest) != 2 || slot <= 0 || !model) return std::string();
    // Named from the model in the key, not from the slot, so the label stays right for a key whose
    // slot has since changed.
    return util::formatEnglish("%d. %s", slot, slotName(model).c_str());
  };
  itemkeys::registerItems("saved_npc", items);
}

void resetSavedNpcs() {
  g_selectedSlot = 0;
  g_saving = false;
  g_filled = 0;
  // Back to not counted, so the next call counts afresh even without force.
  g_countedAt = -1;
}

}  // namespace peds
