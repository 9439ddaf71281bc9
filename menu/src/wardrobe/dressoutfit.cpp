// A saved outfit put on a ped that exists now, in place: its look, its keyed
// pieces made fit for the ped's body, what doesn't belong taken off, the
// exact pieces of a 1:1 outfit; and the player become a model first.
// Worker jobs only (they wait).
#include <algorithm>

#include "core/custody.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/animals.h"
#include "peds/looks.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/extrapieces.h"
#include "wardrobe/lookups.h"
#include "wardrobe/outfit.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/tolist.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;

bool has(const std::vector<uint32_t>& list, uint32_t item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}
void gone(const std::string& name) { util::notify("%s is gone", name.c_str()); }

// A keyed piece made fit for the ped's body; false when no key fits it.
bool resolve(const game::Entity& ped, const metaped::Piece& p, int32_t body, metaped::Piece* out) {
  // The low 32 bits of a key are the item and the high 32 bits a word handed on to the lookups:
  // 0x1111222233334444 splits into item 0x33334444 and high 0x11112222.
  const uint32_t item = (uint32_t)p.key;
  const uint32_t high = (uint32_t)(p.key >> 32);
  // A nonzero keyExtra carries a body number in bits 4 to 7: for 0x35 that is 3, so on body 3 the
  // saved key is used unchanged. On another body a key is looked up again from the item and the
  // high word.
  if (p.keyExtra != 0) {
    if ((int32_t)((p.keyExtra >> 4) & 0xF) == body) {
      *out = p;
      return true;
    }
    if (metaped::itemKey(ped, item, out, nullptr, high)) return true;
  }
  // Reached with a zero keyExtra or after the lookup above failed. A piece outside the catalogue
  // is tried with its high word first; the last lookup passes 0 for it, so the item alone can
  // still yield a key.
  if (!catalogueEntry(item) && pieceKeyWithWord(ped, item, out, high)) return true;
  return metaped::itemKey(ped, item, out, nullptr, 0);
}
}  // namespace

// The steps build on each other: the look, keys for the body that results, removals, additions,
// deferred removals, then the exact list. Since the job waits between them, the ped is tested
// again along the way, and a ped that has vanished ends the job with the "is gone" notice.
void dressPedInOutfit(const game::Entity& pedIn, const std::string& name, const Outfit& outfit,
                      const std::string& label) {
  game::Entity ped = pedIn;
  if (!isAlive(ped)) return gone(name);
  // Look 0 counts as a look; only a negative one means none. An outfit with nothing but unsure or
  // takenOff items ends here too, and the ped stays as it was.
  if (outfit.look < 0 && outfit.keyed.empty() && outfit.exact.empty()) {
    util::notify("%s: %s has nothing in it", name.c_str(), label.c_str());
    return;
  }
  // The handle is read again after the revert, because the player's ped may be another one by then
  // and the old handle would no longer be the player.
  if (ped == game::playerPed() && wearlook::isOnPlayer()) {
    wearlook::revert(nullptr, 1);
    ped = game::playerPed();
    if (!isAlive(ped)) return gone(name);
  }
  // Comes before the first change below, so that what gets recorded isn't already part of the new
  // outfit.
  rememberOwnClothes(ped);
  std::vector<metaped::Component> before, after;
  metaped::readComponents(ped, &before);

  if (outfit.look >= 0) {
    std::string reason;
    const int s = looks::putOnOwn(ped, outfit.look, &reason);
    // A look that fails ends the whole job: no keyed or exact piece is tried, and the record of
    // the ped isn't rewritten.
    if (s != looks::kDone) {
      util::log("wardrobe: dressing %s in %s: its look %d: %s (%s)", name.c_str(), label.c_str(), (int)outfit.look,
                looks::statusName(s), reason.c_str());
      if (game::entityExists(ped))
        util::notify("%s: look %d didn't go on: %s", name.c_str(), (int)outfit.look, tr(reason).c_str());
      else
        gone(name);
      return;
    }
    waitForChange(ped, before, &after);
    if (!isAlive(ped)) return gone(name);
    learnLookFromPed(ped, outfit.look);
  }

  // The keyed pieces for this body.
  const int32_t body = metaped::bodyVariant(ped);
  std::vector<metaped::Piece> resolved;
  int unresolved = 0;
  // Keys are resolved only now because the look may have changed the body, and a key is chosen by
  // body. Pieces without a key are counted for the messages and don't stop the rest.
  for (const metaped::Piece& p : outfit.keyed) {
    metaped::Piece out;
    if (resolve(ped, p, body, &out)) resolved.push_back(out);
    else ++unresolved;
  }

  // What stays on: with a look, what the look put on (catalogue pieces too:
  // an outfit holds its look's pieces as the look), less those it took off.
  const std::vector<WornPiece> worn = clothingWorn(ped);
  // Unsure items stay on if worn, as the outfit can't say how to put them back. Without a look the
  // list holds just these and the resolved pieces, so other worn clothing is up for removal.
  std::vector<uint32_t> keep = outfit.unsure;
  if (outfit.look >= 0)
    for (const WornPiece& w : worn)
      if (!has(outfit.takenOff, w.item)) keep.push_back(w.item);
  for (const metaped::Piece& p : resolved) keep.push_back((uint32_t)p.key);

  // What doesn't belong comes off; clothing on a ped without a whole body,
  // and hair, only once something replaces it.
  bool whole = isStoryCharacterPed(ped);
  // A failed read of the categories counts as "not whole", which is the cautious side: clothing
  // then waits for a replacement.
  if (!whole) {
    std::vector<uint32_t> categories;
    whole = metaped::readCategories(ped, &categories) && metaped::hasBaseBody(categories);
  }
  int off = 0;
  std::vector<WornPiece> deferred;
  for (const WornPiece& w : worn) {
    if (has(keep, w.item)) continue;
    // On a ped with a whole body only hair is deferred. On one without, a worn shirt is deferred
    // as well, while a piece that is neither clothing nor hair comes off at once.
    if ((!metaped::isClothingCategory(w.category) || whole) && !metaped::isHairCategory(w.category)) {
      if (metaped::removeItem(ped, w.item)) ++off;
    } else {
      deferred.push_back(w);
    }
  }
  if (off > 0) hookapi::scriptWait(200);

  // Put on what isn't worn yet.
  std::vector<metaped::Piece> toPutOn;
  size_t alreadyOn = 0;
  for (const metaped::Piece& p : resolved) {
    // This list was read before the removals but still holds for these pieces: every resolved item
    // is in keep, so the loop above passed it over.
    const bool on = std::any_of(worn.begin(), worn.end(), [&](const WornPiece& w) { return w.item == (uint32_t)p.key; });
    if (on) ++alreadyOn;
    else toPutOn.push_back(p);
  }
  int putOn = 0;
  std::vector<uint32_t> failed;
  if (!toPutOn.empty()) {
    std::vector<metaped::Piece> copy = toPutOn;
    for (metaped::Piece& p : copy) p.keyExtra = (p.keyExtra & 0xFF0FFFFFu) | 0x000F0000u;
    // One piece gets a limit of 6.0, two or more share 10.0. The result is read by the same index
    // as the list passed in.
    const std::vector<bool> loaded = waitForPiece(copy, copy.size() < 2 ? 6.0 : 10.0, ped, nullptr);
    for (size_t i = 0; i < copy.size(); ++i) {
      if (!game::entityExists(ped)) break;
      if (loaded[i] && metaped::applyPiece(ped, copy[i])) {
        ++putOn;
        hookapi::scriptWait(0);
      } else {
        failed.push_back((uint32_t)copy[i].key);
      }
    }
  }

  // Deferred removals: a kept piece took the category.
  if (!deferred.empty()) {
    // Read afresh, since the earlier list doesn't show what was just put on.
    std::vector<metaped::Worn> now;
    metaped::readWorn(ped, &now);
    for (const WornPiece& d : deferred) {
      // The old piece goes only when a different item of the same category is on and is meant to
      // stay. If the new hair failed to load, nothing matches and the old hair remains, so the ped
      // isn't left bald.
      const bool replaced = std::any_of(now.begin(), now.end(), [&](const metaped::Worn& w) {
        return w.category == d.category && w.item != d.item && has(keep, w.item);
      });
      if (replaced && metaped::removeItem(ped, d.item)) ++off;
    }
  }

  waitForChange(ped, before, &after);
  if (!game::entityExists(ped)) return gone(name);

  std::vector<metaped::Worn> notAsSaved;
  // Without an exact list this is true at once and nothing is compared. With one it runs last,
  // because it corrects whatever the steps above left on the ped.
  const bool exact = outfit.exact.empty() || wearPiecesExactly(ped, outfit.exact, name, &notAsSaved);
  if (ped == game::playerPed()) wearlook::noteOwnPieces(ped);

  // keepPiecesOverChange reads the added list to tell pieces put on from here from the ped's
  // others, so pieces that failed to go on are left out.
  PedRecord& record = pedRecord(ped);
  record.putOnLook = outfit.look;
  record.added.clear();
  for (const metaped::Piece& p : resolved)
    if (!has(failed, (uint32_t)p.key)) record.added.push_back((uint32_t)p.key);
  util::log("wardrobe: dressed %s in %s: look %d, %d off, %d of %zu pieces on (%zu already on), %zu didn't load, %d "
            "don't fit this body, %zu kept as they couldn't be saved; look %zu -> %zu",
            name.c_str(), label.c_str(), (int)outfit.look, off, putOn, toPutOn.size(), alreadyOn, failed.size(),
            unresolved, outfit.unsure.size(), before.size(), after.size());
  for (const metaped::Worn& w : outfit.exact)
    if (metaped::isWearableCategory(w.category) && !has(record.added, w.item)) record.added.push_back(w.item);

  // For a 1:1 outfit only the final comparison decides the message; keyed pieces that didn't fit
  // or load then show up in the log alone.
  if (outfit.exact.empty() && unresolved == 0 && failed.empty())
    util::notify("%s is wearing %s", name.c_str(), label.c_str());
  else if (outfit.exact.empty())
    util::notifyResult("%s is wearing %s: %d piece%s on, %d don't fit this body, %d didn't load", name.c_str(),
                       label.c_str(), putOn, i18n::pluralS(putOn), unresolved, (int)failed.size());
  else if (!exact)
    util::notifyResult("%s is wearing %s, except %d piece%s the game wouldn't change (Torvalen.log)", name.c_str(),
                       label.c_str(), (int)notAsSaved.size(), i18n::pluralS((long long)notAsSaved.size()));
  else
    util::notify("%s is wearing %s, exactly as saved", name.c_str(), label.c_str());
  ui::refresh();
}

// True means the model was switched, not that the outfit went on: dressPedInOutfit reports its own
// result to the player.
bool becomeModelInOutfit(uint64_t model, const Outfit& outfit, const std::string& label) {
  const std::string name = peds::modelName(model);
  if (!game::isPedModel(model)) {
    util::notify("%s is not a ped model in this game build", name.c_str());
    return false;
  }
  if (!game::changeModel(model)) {
    util::notify("The game didn't switch to %s (Torvalen.log)", name.c_str());
    return false;
  }
  // Waits up to 20 times 100 ms, about 2 seconds, for a living player. Running out isn't handled
  // here, as dressPedInOutfit tests the ped first.
  for (int i = 0; i < 20; ++i) {
    if (isAlive(game::playerPed())) break;
    hookapi::scriptWait(100);
  }
  // Read after the wait, so that it is the ped that came with the new model.
  const game::Entity player = game::playerPed();
  if (animals::isPlayerAnimal()) animals::onBecome(player);
  util::log("wardrobe: became %s for %s", name.c_str(), label.c_str());
  dressPedInOutfit(player, pedLabel(player), outfit, label);
  return true;
}

}  // namespace wardrobe
