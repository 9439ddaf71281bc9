// Character Looks and the outfit slots of any ped: the pages, saving the
// target's outfit into a slot, its Original Look, and deleting a story
// character's saved outfit.
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/outfits.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pedpages.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;

// A slot needs both a model and something to wear. A stored model with no look and no pieces still
// counts as empty.
bool slotEmpty(const OutfitSlot& s) {
  return !s.model || (s.outfit.look < 0 && s.outfit.keyed.empty() && s.outfit.exact.empty());
}
std::string slotValue(const OutfitSlot& s) { return slotEmpty(s) ? tr("empty") : peds::modelName(s.model); }
void noPedRow(ui::Menu& m) {
  m.addInfo("Ped", "No ped selected.", [] { return tr("none"); });
}
// Reads the file on each call, so pages and actions see what was written last and share no copy in
// memory.
util::Ini readOutfits() {
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  return ini;
}
}  // namespace

// Looks are numbered from 0, so the last number is one less than the count. For 5 looks this gives
// "5 looks" while none is on and "4 of 4" for the last.
std::string nextLookValue(int looks) {
  const int32_t k = targetLook();
  if (k < 0) return util::format(tr("%d looks").c_str(), looks);
  return util::format(tr("%d of %d").c_str(), (int)k, looks - 1);
}

// Starred and put on are independent, so there are four results. Neither gives an empty text.
std::string lookRowValue(uint64_t model, int look) {
  const bool starred = peds::isLookStarred(model, look);
  const bool on = targetLook() == look;
  if (starred && on) return tr("Starred, Put On");
  if (on) return tr("Put On");
  if (starred) return tr("Starred");
  return std::string();
}

// Ends early with a single info row in three cases: no living ped, looks that can't be listed
// (with the reason) and a model with no looks. Past those checks there is at least one look.
void buildPedLooksPage(ui::Menu& m) {
  const game::Entity ped = targetPed();
  if (!isAlive(ped)) {
    noPedRow(m);
    return;
  }
  const std::string label = pedLabel(ped);
  m.addInfo(clothingTargetRecord().mode == 1 ? "Ped" : "Character", "Whose looks these are: the ped this page dresses.",
            [label] { return label; });
  std::vector<uint32_t> keys;
  std::string reason;
  if (!looks::listOwn(ped, &keys, &reason)) {
    m.addInfo("Character Looks", reason, [] { return tr("unavailable"); }).notInThisBuild();
    return;
  }
  if (keys.empty()) {
    m.addInfo("Character Looks",
              "This model has no looks of its own: dress it from Clothing and Hair & Body instead.",
              [] { return std::string("0"); });
    return;
  }
  const int n = (int)keys.size();
  // The star action and row value capture this model, so they stay with the looks listed here even
  // if the target changes before the page is built again.
  const uint64_t model = game::entityModel(ped);
  // A model that isn't in the list is shown by its number in hex.
  const models::Model* record = models::find(models::kPeds, model);
  const std::string outfitName =
      record ? record->name : util::format("0x%016llX", (unsigned long long)model);
  m.addAction("Next Look",
              util::format(tr("Put on the next of this model's %d looks (after the last one, the first again).").c_str(),
                           n),
              nextCharacterLook)
      .value([n] { return nextLookValue(n); });
  // The row number is the look's own index, starting at 0, and the same index picks its id from
  // keys.
  for (int i = 0; i < n; ++i) {
    m.addAction(util::format(tr("Look %d").c_str(), i),
                util::format(tr("Puts look %d of %s on (outfit:%s#look=%d, id 0x%08X) in place of what it wears. "
                                "Right: star it for Saved Character Looks.")
                                 .c_str(),
                             i, label.c_str(), outfitName.c_str(), i, (unsigned)keys[(size_t)i]),
                [i] { putCharacterLook(i); })
        .rowKey(util::formatEnglish("Look %d", i))
        .onRight([model, i] { peds::toggleStarredLook(model, i); }, "Star")
        .value([model, i] { return lookRowValue(model, i); });
  }
  m.addInfo("Note",
            "Puts the whole look on. When the game redresses the ped (a cutscene, a respawn), pick it again. Put "
            "Clothes Back undoes it.",
            nullptr);
}

// Offers the original look, the numbered slots and, for the player alone, a story character's
// saved outfits. Empty slots are listed too, with their number and the value "empty".
void buildPedOutfitsPage(ui::Menu& m) {
  const game::Entity ped = targetPed();
  if (!isAlive(ped)) {
    noPedRow(m);
    return;
  }
  util::Ini ini = readOutfits();
  // The file is written only when moveModelOutfits returns true, so simply opening the page
  // doesn't rewrite it.
  if (moveModelOutfits(ini)) writeOutfitsIni(ini);
  m.addAction("Original Look", "Put Clothes Back: what this ped wore before Lumicade's first change.",
              putTargetOriginalLook);
  const int32_t mode = clothingTargetRecord().mode;
  const uint64_t own = game::entityModel(ped);
  const int count = outfitSlotCount(ini, "slots");
  for (int n = 1; n <= count; ++n) {
    const OutfitSlot slot = readOutfitSlot(ini, n);
    std::string help = outfitSlotSummary(slot);
    if (!slotEmpty(slot)) {
      const std::string name = peds::modelName(slot.model);
      // The help tells what wearing the slot does to the model. With the ped's own model only the
      // clothes change. With another, a ped that isn't the player is swapped where it stands,
      // while in mode 0 the player becomes that model.
      if (slot.model == own) help += ". " + tr("Change into this saved outfit.");
      else if (mode != 0)
        help += ". " + util::format(tr("This ped is swapped for %s where it stands, in this outfit.").c_str(), name.c_str());
      else
        help += ". " + util::format(tr("You become %s, in this outfit.").c_str(), name.c_str());
    }
    const std::string value = slotValue(slot);
    m.addAction(util::format(tr("Outfit %d").c_str(), n), help, [n] { wearOutfit(n); })
        .rowKey(util::formatEnglish("Outfit %d", n))
        .value([value] { return value; });
  }
  // The way back to Jason or Lucia makes sense only for the player's own ped while the game says
  // they are away from the story character.
  if (mode == 0 && game::isAway()) {
    const bool jason = isJason() != 0;
    const std::string who = storyCharacterName();
    const int stories = outfitSlotCount(ini, jason ? "jason" : "lucia");
    for (int n = 1; n <= stories; ++n) {
      // Keys look like "jason_2". An empty text means nothing is saved there, which is also how
      // deleteStoryOutfit leaves a slot.
      const std::string text = util::iniGet(ini, util::format("%s_%d", jason ? "jason" : "lucia", n), "");
      if (text.empty()) continue;
      // The action carries the saved text itself, so it wears what was listed even if the file
      // changes before the row is selected.
      m.addAction(util::format(tr("%s Outfit %d").c_str(), who.c_str(), n),
                  util::format(tr("Back to %s, in their saved outfit %d.").c_str(), who.c_str(), n),
                  [text, n] { backIntoStoryOutfit(text, n); })
          .rowKey(util::formatEnglish("%s Outfit %d", jason ? "Jason" : "Lucia", n));
    }
  }
  // Either page may be missing for this target; its row is then left out.
  const int32_t save = pedSubPage("wardrobe_outfit_save"), remove = pedSubPage("wardrobe_outfit_delete");
  if (save >= 0)
    m.addLink("Save Current As...", save, "Save what this ped wears, with its model, in any slot: every piece, 1:1.",
              nullptr);
  if (remove >= 0) m.addLink("Delete an Outfit...", remove, "Empty a slot.", nullptr);
  addMoreSlotsRow(m, "slots");
}

// Doesn't check the ped. The slots are listed regardless, and saveTargetOutfit looks for a living
// target when one is selected.
void buildPedSaveOutfitPage(ui::Menu& m) {
  const util::Ini ini = readOutfits();
  const int count = outfitSlotCount(ini, "slots");
  for (int n = 1; n <= count; ++n) {
    const OutfitSlot slot = readOutfitSlot(ini, n);
    const std::string help =
        slotEmpty(slot) ? tr("Save what this ped wears here.")
                        : util::format(tr("Holds %s: saving here replaces it.").c_str(), outfitSlotSummary(slot).c_str());
    const std::string value = slotValue(slot);
    m.addAction(util::format(tr("Outfit %d").c_str(), n), help, [n] { saveTargetOutfit(n); })
        .rowKey(util::formatEnglish("Outfit %d", n))
        .value([value] { return value; });
  }
  addMoreSlotsRow(m, "slots");
}

// Works on the target at the moment of selection, which may differ from the one when the page was
// built.
void saveTargetOutfit(int n) {
  const game::Entity ped = targetPed();
  if (!isAlive(ped)) {
    util::notify("No ped to dress: select one first");
    return;
  }
  std::string reason;
  if (!saveOutfit(ped, n, &reason)) {
    util::notify("%s", tr(reason).c_str());
    return;
  }
  // Read back from the file, so the notice describes what was stored rather than what was meant to
  // be.
  const OutfitSlot slot = readOutfitSlot(readOutfits(), n);
  util::notify("Saved outfit %d: %s", n, outfitSlotSummary(slot).c_str());
  ui::refresh();
}

// Lists filled slots only, under their own numbers: with 1 and 3 filled, the rows are Delete
// Outfit 1 and Delete Outfit 3.
void buildPedDeleteOutfitPage(ui::Menu& m) {
  const util::Ini ini = readOutfits();
  const int count = outfitSlotCount(ini, "slots");
  bool any = false;
  for (int n = 1; n <= count; ++n) {
    const OutfitSlot slot = readOutfitSlot(ini, n);
    if (slotEmpty(slot)) continue;
    any = true;
    const std::string value = peds::modelName(slot.model);
    m.addAction(util::format(tr("Delete Outfit %d").c_str(), n), outfitSlotSummary(slot), [n] { deletePedOutfit(n); })
        .rowKey(util::formatEnglish("Delete Outfit %d", n))
        .value([value] { return value; });
  }
  if (!any) m.addInfo("Outfits", "No saved outfits.", [] { return std::string("0"); });
}

// Empties the value and leaves the key in place, so the other outfits keep their numbers. The key
// picks the outfit; n is used only for the notice.
void deleteStoryOutfit(const std::string& key, int n) {
  util::Ini ini = readOutfits();
  util::iniSet(ini, key, "");
  // After a failed write only the notice is shown. The change was made in a local copy, so nothing
  // in memory has to be undone.
  if (!writeOutfitsIni(ini)) {
    util::notifyUnsaved("Couldn't write outfits.ini");
    return;
  }
  util::notify("Outfit %d deleted", n);
  ui::refresh();
}

// Without a target nothing is queued. The job holds copies of the ped and label, as both are
// locals here.
void putTargetOriginalLook() {
  game::Entity ped;
  std::string label;
  if (!clothingTarget(&ped, &label)) return;
  jobs::enqueue(tr("Putting clothes back").c_str(), [ped, label] { putClothesBack(ped, label); });
}

}  // namespace wardrobe
