// The story characters' outfit pages and their row actions: wear, save and
// delete a slot, more slots, the original outfit, a ped outfit as a model
// change, and back from another model into a story outfit.
#include <algorithm>

#include "core/custody.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/log.h"
#include "peds/metaped.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "ui/nav.h"
#include "wardrobe/outfitchange.h"
#include "wardrobe/outfits.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/pedpage.h"
#include "wardrobe/pedpages.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;
// Builds the menu rows for saved outfits from outfits.ini and carries out what the rows do. Each
// page builder reads the file afresh, and its rows capture copies of the texts and numbers they
// need, so a row acts on what the page showed. Saving an outfit, emptying a ped slot and adding
// slots share one path: read the whole file, set one key, write it through written() and only then
// notify success. A change of clothes goes to changeIntoOutfit, a change of model into a queued
// job.
constexpr int kMaxSlots = 200, kMoreSlots = 5;

// Whoever isn't Jason counts as Lucia, so the prefix of the keys is always one of these two words.
std::string who() { return isJason() ? "jason" : "lucia"; }
// Slot 3 gives "jason_3" or "lucia_3", a form the writer of outfits.ini keeps.
std::string slotKey(int n) { return util::format("%s_%d", who().c_str(), n); }
util::Ini readOutfits() {
  util::Ini ini;
  util::readIni(ini, outfitsIniPath());
  return ini;
}
std::string savedValue(const std::string& text) { return tr(isSavedOneToOne(text) ? "saved 1:1" : "saved"); }
std::string displayName(uint64_t model) { return models::prettyName(peds::modelName(model)); }
// The model's name in English: a row's key, whatever the language.
std::string englishName(uint64_t model) {
  // A model that isn't in the list goes in as sixteen hex digits: 0xAB becomes 0x00000000000000AB.
  const models::Model* m = models::find(models::kPeds, model);
  return models::prettyName(m ? peds::modelTitle(*m) : util::formatEnglish("0x%016llX", (unsigned long long)model));
}
// The mended confirmations: a write that didn't reach the file says so.
bool written(const util::Ini& ini) {
  // Callers report success only on true: until this write, their change exists just in their own
  // copy of the file.
  if (writeOutfitsIni(ini)) return true;
  util::log("wardrobe: outfits.ini couldn't be written");
  util::notifyUnsaved("Couldn't write outfits.ini");
  return false;
}
void statusRows(ui::Menu& m) {
  readCharacterWardrobe();
  addUnavailableRow(m);
}
}  // namespace

void buildOutfitsPage(ui::Menu& m) {
  statusRows(m);
  util::Ini ini = readOutfits();
  // The move edits only the copy in memory, so it is written back here, and only when something
  // moved. If the write fails, the old keys are still in the file and the next build of the page
  // moves them again.
  if (moveModelOutfits(ini)) writeOutfitsIni(ini);
  // May be empty. The row is added all the same, and wearOriginalOutfit answers an empty text with
  // a notice.
  const std::string original = util::iniGet(ini, who() + "_original", "");
  m.addAction("Original Outfit", "What the character wore when you first opened the Wardrobe.",
              [original] { wearOriginalOutfit(original); });
  const int count = outfitSlotCount(ini, who());
  bool any = false;
  for (int n = 1; n <= count; ++n) {
    const std::string text = util::iniGet(ini, slotKey(n), "");
    // An empty slot gets no row, but the numbers don't close up: with slots 1 and 3 filled, the
    // rows are Wear Outfit 1 and Wear Outfit 3.
    if (text.empty()) continue;
    any = true;
    m.addAction(util::format(tr("Wear Outfit %d").c_str(), n), "Change into this saved outfit.",
               [text, n] { changeIntoOutfit(text, util::format(tr("outfit %d").c_str(), n)); })
        .rowKey(util::formatEnglish("Wear Outfit %d", n))
        .value([v = savedValue(text)] { return v; });
  }
  if (!any)
    m.addInfo("No Saved Outfits", "Save what the character wears with Save Current As... below: every piece, 1:1.",
              [count] { return util::format("0 / %d", count); });
  // Ped outfits are counted under "slots" and not under who(), so both story characters see the
  // same ones.
  for (int i = 1, slots = outfitSlotCount(ini, "slots"); i <= slots; ++i) {
    const OutfitSlot slot = readOutfitSlot(ini, i);
    const Outfit& o = slot.outfit;
    // The same test by which outfitSlotSummary calls a slot empty: it needs a model and at least a
    // look, a keyed piece or an exact piece. Look 0 counts as a look; only a negative one means
    // none.
    if (!slot.model || (o.look < 0 && o.keyed.empty() && o.exact.empty())) continue;
    const std::string name = displayName(slot.model);
    const std::string help = outfitSlotSummary(slot) + ". " + util::format(tr("You become %s, in this outfit.").c_str(),
                                                                           name.c_str());
    m.addAction(util::format(tr("%s: Outfit %d").c_str(), name.c_str(), i), help,
               [model = slot.model, o, i, name] {
                 becomePedOutfit(model, o, util::format(tr("outfit %d").c_str(), i), name);
               })
        .rowKey(util::formatEnglish("%s: Outfit %d", englishName(slot.model).c_str(), i))
        .experimental();
  }
  m.addLink("Save Current As...", ui::findPage("wardrobe_outfits_save"),
            "Save what the character wears, every piece exact (a worn look too), in one of their outfit slots.", nullptr);
  m.addLink("Delete an Outfit...", ui::findPage("wardrobe_outfits_delete"), "Empty one of the character's outfit slots.",
            nullptr);
  addMoreSlotsRow(m, who());
}

void buildSaveOutfitPage(ui::Menu& m) {
  statusRows(m);
  const util::Ini ini = readOutfits();
  // Empty slots are listed here too, as places to save to. Choosing a filled one replaces its
  // outfit.
  for (int n = 1, count = outfitSlotCount(ini, who()); n <= count; ++n) {
    const std::string key = slotKey(n), text = util::iniGet(ini, key, "");
    m.addAction(util::format(tr("Save Current As Outfit %d").c_str(), n),
               "Remember everything the character is wearing now.", [key, n] { saveStoryOutfit(key, n); })
        .rowKey(util::formatEnglish("Save Current As Outfit %d", n))
        .value([v = text.empty() ? tr("empty") : savedValue(text)] { return v; });
  }
  addMoreSlotsRow(m, who());
}

void buildDeleteOutfitPage(ui::Menu& m) {
  statusRows(m);
  const util::Ini ini = readOutfits();
  bool any = false;
  for (int n = 1, count = outfitSlotCount(ini, who()); n <= count; ++n) {
    const std::string key = slotKey(n);
    if (util::iniGet(ini, key, "").empty()) continue;
    any = true;
    m.addAction(util::format(tr("Delete Outfit %d").c_str(), n), "Empty this slot.",
                [key, n] { deleteStoryOutfit(key, n); })
        .rowKey(util::formatEnglish("Delete Outfit %d", n));
  }
  if (!any) m.addInfo("Outfits", "No saved outfits.", [] { return std::string("0"); });
}

void addMoreSlotsRow(ui::Menu& m, const std::string& suffix) {
  const int a = outfitSlotCount(readOutfits(), suffix);
  // At the maximum the row is left out, since addOutfitSlots could add nothing more.
  if (a >= kMaxSlots) return;
  m.addAction("Add More Slots",
              util::format(tr("%d more outfit slots here (%d now, up to %d).").c_str(), kMoreSlots, a, kMaxSlots),
              [suffix] {
                addOutfitSlots(suffix);
                ui::refresh();
              })
      .value([a] { return util::format("%d", a); });
}

void addOutfitSlots(const std::string& suffix) {
  util::Ini ini = readOutfits();
  // Stops at the maximum: 15 slots become 20, while 198 become 200 and not 203.
  const int now = std::min(outfitSlotCount(ini, suffix) + kMoreSlots, kMaxSlots);
  util::iniSet(ini, "count." + suffix, util::format("%d", now));
  if (written(ini)) util::notify("%d outfit slots", now);
}

void saveStoryOutfit(const std::string& key, int n) {
  // The text to save is made from the wardrobe, so the wardrobe is read first. When that fails,
  // the slot keeps the outfit it had.
  if (!readCharacterWardrobe()) {
    util::notify("Wardrobe unavailable");
    return;
  }
  const std::string text = storyOutfitText();
  util::Ini ini = readOutfits();
  util::iniSet(ini, key, text);
  if (!written(ini)) return;
  util::log("wardrobe: %s saved as outfit %d: %s", isJason() ? "Jason" : "Lucia", n, text.c_str());
  util::notify("Saved outfit %d", n);
  ui::refresh();
}

void deletePedOutfit(int n) {
  util::Ini ini = readOutfits();
  // An empty value is enough to delete the slot, because writeOutfitsIni leaves such keys out of
  // the file.
  util::iniSet(ini, util::format("slot.%d", n), "");
  if (!written(ini)) return;
  util::notify("Outfit %d deleted", n);
  ui::refresh();
}

void wearOriginalOutfit(const std::string& text) {
  if (text.empty()) {
    util::notify("No original outfit saved yet");
    return;
  }
  changeIntoOutfit(text, tr("the original outfit"));
}

void becomePedOutfit(uint64_t model, const Outfit& outfit, const std::string& label, const std::string& modelName) {
  std::string reason;
  // Checked before the job is queued, so the player gets the reason at once and keeps the present
  // model.
  if (!metaped::loaderAvailable(&reason)) {
    util::notify("Clothing for peds: %s", tr(reason).c_str());
    return;
  }
  stopStayUndressed("you changed into an outfit");
  jobs::enqueue((tr("Changing model to") + " " + modelName).c_str(),
                [model, outfit, label] { becomeModelInOutfit(model, outfit, label); });
}

void backIntoStoryOutfit(const std::string& text, int n) {
  stopStayUndressed("you changed into an outfit");
  jobs::enqueue(tr("Restoring your character").c_str(), [text, n] { restoreThenChange(text, n); });
}

void restoreThenChange(const std::string& text, int n) {
  // The outfit change works on the current character, so the story character must be back before
  // it is queued. After a failure nothing is queued, and the story outfit isn't put on another
  // model.
  if (!game::restoreOriginalCharacter()) {
    util::notify("Couldn't switch back (Torvalen.log)");
    return;
  }
  changeIntoOutfit(text, util::format(tr("outfit %d").c_str(), n));
}

}  // namespace wardrobe
