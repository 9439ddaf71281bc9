// The piece-change job of the story wardrobe and the job that takes a piece
// off over a worn look.
#include "wardrobe/piecechange.h"

#include <algorithm>
#include <set>

#include "core/clock.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "peds/wearlook.h"
#include "ui/nav.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfitslots.h"
#include "wardrobe/outfitchange.h"
#include "wardrobe/pieces.h"
#include "wardrobe/requests.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"

namespace wardrobe {
namespace {
using i18n::tr;

bool has(const std::vector<uint32_t>& list, uint32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }
bool isBodyItem(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }
const char* who() { return isJason() ? "Jason" : "Lucia"; }
bool slotKey(const CatalogRow& row, const char* key) {
  return row.slotCategory < categoryCount() && std::string(category(row.slotCategory).key) == key;
}
// Records are found by entity alone, so the model is compared here. A record made while the entity
// had another model gives -1, the same answer as having no look.
int knownLookOf(const game::Entity& ped) {
  const PedRecord* r = findPedRecord(ped);
  return r && r->model == game::entityModel(ped) ? r->putOnLook : -1;
}
// An item without an entry counts as not equipped, so a wait for "off" also ends when the entry
// itself disappears.
bool equipped(uint32_t item) {
  const WardrobeEntry* e = wardrobeEntryOf(item);
  return e && e->equipped;
}
// Equips or unequips the entry, then up to 30 checks 50 ms apart.
void setEquipped(const WardrobeEntry& entry, bool on) {
  equipItemByGuid(cachedWardrobe().inventoryId, entry.guid, on, 0);
  // The item is copied out because the loop reads the wardrobe again, and the entry passed in may
  // belong to the list being replaced.
  const uint32_t item = entry.item;
  for (int i = 0; i < 30; ++i) {
    hookapi::scriptWait(50);
    readCharacterWardrobe();
    // Running out of checks, after about 1.5 s, isn't reported. runPieceChange asks equipped()
    // again at its end and words its message from that.
    if (equipped(item) == on) return;
  }
}
void refuse(uint32_t item) {
  refusedItems().insert(item);
  util::log("wardrobe: the game wouldn't add %08X to %s's wardrobe: it goes on as a live piece", (unsigned)item, who());
}
}  // namespace

bool takesLivePath(const game::Entity& ped, uint32_t item) {
  const std::vector<uint32_t> categories = gameCategoriesOf(item);
  if (!isAlive(ped) || !metaped::dressingAvailable() || stayUndressed()) return false;
  if (stillWearsLook(ped, knownLookOf(ped))) return false;
  for (const WornPiece& w : clothingWorn(ped)) {
    if (!metaped::isWearableCategory(w.category) && !metaped::isHairCategory(w.category)) continue;
    // Catalogue pieces and body layers never block the path.
    if (catalogueEntry(w.item) || metaped::isBodyLayerCategory(w.category)) continue;
    // An uncatalogued worn piece blocks it unless it sits in a category of the new item.
    // runPieceChange builds from catalogue items alone, so such a piece would otherwise be missing
    // from the build list.
    if (!has(categories, w.category)) return false;
  }
  return true;
}

bool isRefusedItem(uint32_t item) { return refusedItems().count(item) != 0; }

bool giveToWardrobe(uint32_t item) {
  if (wardrobeEntryOf(item)) return true;
  const game::Entity ped = storyCharacterPedOrPlayer();
  if (ped.zero() || !game::entityExists(ped)) return false;
  noteGivenItem(item);
  std::string error;
  const bool gave = vspawn::giveItem(ped, item, 1, &error);
  for (int i = 0; i < 20; ++i) {
    // The first check follows a wait of 0 and the other 19 come 50 ms apart, so failure takes
    // about 950 ms. The entry decides the result; what giveItem returned is only logged.
    hookapi::scriptWait(i == 0 ? 0 : 50);
    readCharacterWardrobe();
    if (wardrobeEntryOf(item)) return true;
  }
  util::log("wardrobe: give %08X -> %d %s", (unsigned)item, gave ? 1 : 0, error.c_str());
  return false;
}

// For a piece taken off, row is null and only the first test counts: the item itself, the entries
// taken off with it and the items of the worn look. A piece put on goes on to categories,
// catalogue clashes and the special cases for headwear and hair.
bool keepOffAfterChange(const PieceChange& c, const metaped::Worn& w) {
  if (w.item == c.item || has(c.takenOff, w.item) || has(c.lookItems, w.item)) return true;
  if (!c.row) return false;
  if (has(c.categories, w.category)) return true;
  if (const CatalogRow* worn = catalogueEntry(w.item))
    if (clashesWith(*c.row, *worn)) return true;
  // The upper half of the 64-bit clash bits is tested here: 0x0000008000000000 shifted down by 32
  // gives 0x80, and then a worn piece in one of the six hat or helmet categories stays off.
  const uint32_t replaces = (uint32_t)(clashBits(c.row->item) >> 32);
  if (replaces & 0x80) {
    for (const char* n : {"hats", "althats", "proxyhats", "helmets", "althelmets", "proxyhelmets"})
      if (w.category == util::joaat(n)) return true;
  }
  if ((slotKey(*c.row, "Hairstyles") || slotKey(*c.row, "Facial Hair")) && metaped::isHairCategory(w.category))
    return true;
  return false;
}

// Collects the categories the item could fill, then keeps those the ped really has. Order follows
// the candidates, and a category named twice is returned once.
std::vector<uint32_t> categoriesToClear(const game::Entity& ped, uint32_t item, bool assumeBody) {
  std::vector<uint32_t> present;
  // A failed read may leave part of a list behind. Clearing it makes the result empty, since a
  // candidate must be present to be returned.
  if (!metaped::readCategories(ped, &present)) present.clear();
  const metaped::StripResult plan = metaped::planStrip(present, assumeBody);
  const CatalogRow* row = catalogueEntry(item);
  const bool hairstyle = row && slotKey(*row, "Hairstyles"), beard = row && slotKey(*row, "Facial Hair");
  std::vector<uint32_t> candidates = gameCategoriesOf(item);
  const auto addName = [&](const char* name) {
    // One name becomes three candidates: "hair" gives the hashes of "hair", "althair" and
    // "proxyhair".
    for (const char* prefix : {"", "alt", "proxy"}) candidates.push_back(util::joaat((std::string(prefix) + name).c_str()));
  };
  if (hairstyle) {
    addName("hair");
    addName("hairstrands");
  }
  if (beard) addName("beard");
  std::vector<uint32_t> out;
  for (const uint32_t c : candidates) {
    if (has(out, c) || !has(present, c)) continue;
    // Hairstyles and beards clear their categories without asking the strip plan. Other items
    // clear only what the plan would remove.
    if (hairstyle || beard || has(plan.remove, c)) out.push_back(c);
  }
  return out;
}

// Changes the wardrobe first and then shows the result on the ped. Putting on tries one build over
// the worn clothes, then the live look for an item the wardrobe won't hold, and otherwise dresses
// in place, as taking off does. It waits between steps, so it has to run inside a job.
void runPieceChange(uint32_t item, const std::string& label, bool on) {
  if (!readCharacterWardrobe()) {
    util::notify("Wardrobe unavailable: %s", tr(lastWardrobeError()).c_str());
    return;
  }
  const std::string name = storyCharacterName();
  // A give or a live piece needs the character's own ped.
  const game::Entity subject = storyCharacterPedOrPlayer();
  // An item that has an entry and wasn't refused may go on without a ped: it is equipped in the
  // wardrobe and reported as worn the next time the character appears.
  if (on && (subject.zero() || !game::entityExists(subject)) && (isRefusedItem(item) || !wardrobeEntryOf(item))) {
    util::notify("%s isn't here to put %s on", name.c_str(), label.c_str());
    return;
  }
  const CatalogRow* row = on ? catalogueEntry(item) : nullptr;
  std::vector<uint32_t> keepLive;
  for (const LivePiece& p : storyLivePieces()) {
    const CatalogRow* lr = catalogueEntry(p.item);
    // Only a live piece that clashes with the new one is left out. When taking off, row is null
    // and the whole live list is kept.
    if (row && lr && clashesWith(*row, *lr)) continue;
    keepLive.push_back(p.item);
  }
  const game::Entity ped = characterPed();
  const bool alive = isAlive(ped);
  // Taken before anything is equipped or unequipped. keepPiecesOverChange compares against this
  // list, so reading it later would lose pieces the change had already removed.
  const std::vector<metaped::Worn> before = alive ? wornPieces(ped) : std::vector<metaped::Worn>{};
  PieceChange change;
  change.item = item;
  change.row = row;
  if (alive) change.lookItems = wornLookItems(ped);
  std::vector<uint32_t> putOn;

  if (on) {
    change.categories = gameCategoriesOf(item);
    if (takesLivePath(ped, item)) {
      bool wardrobePiece = false;
      if (!isRefusedItem(item) && giveToWardrobe(item)) wardrobePiece = true;
      else refuse(item);
      std::vector<uint32_t> unequipped;
      for (const WardrobeEntry& e : unequipClashing(item)) unequipped.push_back(e.item);
      change.takenOff = unequipped;
      // unequipClashing changed the wardrobe, so it is read again before the entry is looked up.
      readCharacterWardrobe();
      if (wardrobePiece)
        if (const WardrobeEntry* e = wardrobeEntryOf(item))
          if (!e->equipped) {
            equipItemByGuid(cachedWardrobe().inventoryId, e->guid, true, 0);
            waitForEquipped(item, true);
          }
      // items is the full list for the build; byHand holds those without a wardrobe entry. With A
      // in the wardrobe and B not, both worn, and a refused C going on, items is A, B, C and
      // byHand is B, C.
      std::vector<uint32_t> items, byHand;
      for (const WornPiece& w : clothingWorn(ped)) {
        const CatalogRow* wr = catalogueEntry(w.item);
        if (!wr || isBodyItem(w.item) || w.item == item || has(unequipped, w.item) || has(items, w.item)) continue;
        if (row && clashesWith(*row, *wr)) continue;
        items.push_back(w.item);
        if (!wardrobeEntryOf(w.item)) byHand.push_back(w.item);
      }
      items.push_back(item);
      if (!wardrobePiece) byHand.push_back(item);
      const BuildResult built = dressInOneBuild(ped, items, byHand, false);
      if (built.built) {
        bool wentOn = !has(built.didntGoOn, item);
        // A new item without an entry goes through putOnPiece as well, after the build, and counts
        // as on only when both steps succeed.
        if (has(byHand, item) && !putOnPiece(ped, name, item, label, true, 0)) wentOn = false;
        if (ped == game::playerPed()) wearlook::noteOwnPieces(ped);
        if (wentOn)
          util::notify("%s: %s", name.c_str(), label.c_str());
        else
          util::notify("%s: %s didn't go on. Try again", name.c_str(), label.c_str());
        ui::refresh();
        return;
      }
      // When the build fails, an item without an entry goes on live. One with an entry falls
      // through to the in-place dressing below, with takenOff still holding what was unequipped
      // here.
      if (!wardrobePiece) {
        putOnStoryLive(item, label);
        return;
      }
    } else if (isRefusedItem(item) || !giveToWardrobe(item)) {
      // Nothing has been unequipped on this branch; putOnStoryLive does that itself.
      refusedItems().insert(item);
      putOnStoryLive(item, label);
      return;
    }
    for (const WardrobeEntry& e : unequipClashing(item)) change.takenOff.push_back(e.item);
    readCharacterWardrobe();
    // Looked up afresh, because a pointer from before the re-read can't be relied on and the entry
    // may have gone.
    const WardrobeEntry* entry = wardrobeEntryOf(item);
    if (!entry) {
      util::notify("%s: %s left the wardrobe", name.c_str(), label.c_str());
      return;
    }
    if (!entry->equipped) setEquipped(*entry, true);
    putOn.push_back(item);
  } else {
    const WardrobeEntry* entry = wardrobeEntryOf(item);
    if (!entry || !entry->equipped) {
      util::notify("%s isn't wearing %s", name.c_str(), label.c_str());
      return;
    }
    setEquipped(*entry, false);
    change.takenOff.push_back(item);
  }

  // Noted before dressing, so that a changed time afterwards shows this call dressed the ped. t
  // stays 0 when nothing was dressed, and the keeping steps are then skipped.
  const double stamped = lastInPlaceDressing();
  const std::vector<uint32_t> takenOff = change.takenOff;
  const int r = dressStoryInPlace(false, putOn, takenOff);
  const double t = r == kInPlaceRebuilt ? util::now() : lastInPlaceDressing() != stamped ? lastInPlaceDressing() : 0;
  if (t > 0 && (r == kInPlaceDone || r == kInPlaceRebuilt) && isAlive(ped)) {
    // This also runs with an empty keepLive while live pieces are still listed, as when the only
    // live piece clashes with the new one.
    if (!keepLive.empty() || !storyLivePieces().empty()) {
      const LiveLookResult kept = keepLiveLook(ped, keepLive, name, t);
      if (!keepLive.empty())
        util::log("wardrobe: %s kept on the live look over the change: %zu of %zu (%d put back)", who(),
                  keepLive.size() - std::min(keepLive.size(), kept.missing.size()), keepLive.size(), (int)kept.putOn);
    }
    keepPiecesOverChange(ped, before, [change](const metaped::Worn& w) { return keepOffAfterChange(change, w); }, t,
                         false);
  }
  // Read from the wardrobe, not from the ped. The messages below can therefore say the wardrobe
  // changed even when nothing could be shown.
  const bool worn = equipped(item);
  switch (r) {
    case kInPlaceFailed: {
      const std::string why = dressingReason().empty() ? lastWardrobeError() : dressingReason();
      util::notifyResult("%s: %s %s the wardrobe, but it couldn't be shown: %s", name.c_str(), label.c_str(),
                         tr(worn ? "is on in" : "is off in").c_str(), tr(why).c_str());
      break;
    }
    case kInPlaceUndressed:
      util::notify(worn ? "%s: %s is on in the wardrobe (Stay Undressed is on)"
                        : "%s: %s is off in the wardrobe (Stay Undressed is on)",
                   name.c_str(), label.c_str());
      break;
    case kInPlaceNoPed:
      util::notify(worn ? "%s: %s is on in the wardrobe; worn the next time %s appears"
                        : "%s: %s is off in the wardrobe; worn the next time %s appears",
                   name.c_str(), label.c_str(), name.c_str());
      break;
    default:
      if (on) {
        util::notify("%s: %s", name.c_str(), label.c_str());
        if (!worn) util::log("wardrobe: %s shows, but the game didn't mark it worn in the wardrobe", label.c_str());
      } else if (worn) {
        util::notify("%s can't go without %s (that slot stays filled)", name.c_str(), label.c_str());
      } else {
        util::notify("%s took off %s", name.c_str(), label.c_str());
      }
      break;
  }
  ui::refresh();
}

void takeOffOverLook(const game::Entity& ped, const std::string& name, uint32_t item, const std::string& label) {
  bool found = false;
  uint32_t category = 0;
  // wornPieces lists an item once, so at most one piece matches and its category is the one to
  // clear.
  for (const metaped::Worn& w : wornPieces(ped))
    if (w.item == item) {
      found = true;
      category = w.category;
    }
  if (!found) {
    util::notify("%s isn't wearing %s", name.c_str(), label.c_str());
    return;
  }
  // The costume head comes off only after the piece itself did.
  if (takeOffPiece(ped, name, item, category, label, false)) takeCostumeHeadOff(ped, name, item);
}

void resetPieceChange() {
  resetGivenItems();
  refusedItems().clear();
}

}  // namespace wardrobe
