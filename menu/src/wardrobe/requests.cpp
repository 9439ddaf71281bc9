// Dressing requests: the ped, the restore point, Stay Undressed off, the name
// of the change, and the job.
#include "wardrobe/requests.h"

#include <vector>

#include "body/failsafe.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/wearlook.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pieces.h"
#include "wardrobe/storyclothes.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;

struct Pick {
  game::Entity ped;
  uint32_t item = 0, pack = 0, number = 0;
};
// The last extra piece asked for. Its fields count only while g_pendingOn is true.
Pick g_pending;
bool g_pendingOn = false;

bool isBodyItem(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }
void body() { util::notify("That's the body: it stays"); }
std::string dressing(const std::string& label) { return tr("Dressing") + " " + label; }
std::string undressing(const std::string& label) { return tr("Undressing") + " " + label; }
std::string hexName(uint32_t item) { return util::format("%08X", (unsigned)item); }

void queueTakeOff(const game::Entity& ped, const std::string& label, uint32_t item, uint32_t category,
                  const std::string& name) {
  // Everything is captured by value, because the job runs after this call has returned.
  jobs::enqueue(undressing(label).c_str(), [ped, label, item, category, name] {
    if (takeOffPiece(ped, label, item, category, name, false)) takeCostumeHeadOff(ped, label, item);
  });
}

// The common path for the chosen clothing target. The category matters only for taking off, which
// is why putOnTarget passes 0.
void changeTarget(uint32_t item, uint32_t category, const std::string& name, bool on) {
  if (on && isBodyItem(item)) {
    body();
    return;
  }
  game::Entity ped;
  std::string label;
  if (!clothingTarget(&ped, &label)) return;
  // Outside mode 1 a restore point is kept for either direction, and putting something on ends
  // Stay Undressed. In mode 1 no restore point is made here and only this ped's own setting is
  // ended.
  if (clothingTargetRecord().mode != 1) {
    failsafe::keepPointBefore("a Wardrobe change");
    if (on) stopStayUndressed("you put something on");
  } else if (on) {
    stopPedStayUndressed(ped);
  }
  if (on)
    jobs::enqueue(dressing(label).c_str(), [ped, label, item, name] {
      // The look is kept only when the piece really went on, so a failed attempt doesn't replace
      // what was kept before.
      if (putOnPiece(ped, label, item, name, false, 0)) keepDressedLook(ped);
    });
  else
    queueTakeOff(ped, label, item, category, name);
}
}  // namespace

void dressPed(const game::Entity& ped, uint32_t item) {
  // Silent here; wearItem has already told the player when there is no one to dress.
  if (!isAlive(ped)) return;
  const CatalogRow* row = catalogueEntry(item);
  const std::string name = row ? catalogPieceName(*row) : hexName(item);
  const std::string label = pedLabel(ped);
  jobs::enqueue(dressing(label).c_str(), [ped, label, item, name] { putOnPiece(ped, label, item, name, false, 0); });
}

void wearItem(const game::Entity& ped, uint32_t item) {
  if (!isAlive(ped)) {
    util::notify("No one to dress");
    return;
  }
  const std::string name = pieceTitle(item);
  if (ped == game::playerPed() && isStoryCharacterPed(ped)) {
    // The extra pieces are searched only when the catalogue lacks the item. A match goes straight
    // onto the ped with its pack and doesn't pass through the wardrobe.
    const ExtraRow* row = catalogueEntry(item) ? nullptr : findExtraPiece(item, 0);
    if (row) {
      const std::string label = pedLabel(ped);
      // Copied so that the job holds the number and not a pointer into the extra pieces.
      const uint32_t pack = row->pack;
      jobs::enqueue(dressing(label).c_str(),
                    [ped, label, item, name, pack] { putOnPiece(ped, label, item, name, false, pack); });
      return;
    }
    toggleStoryPiece(item, name, true);
    return;
  }
  dressPed(ped, item);
}

void takeOffItem(const game::Entity& ped, uint32_t item) {
  if (!isAlive(ped)) {
    util::notify("No one to dress");
    return;
  }
  const std::string name = pieceTitle(item);
  if (ped == game::playerPed() && isStoryCharacterPed(ped)) {
    toggleStoryPiece(item, name, false);
    return;
  }
  // takeOffTarget works on the current target and takes no ped, so the target must be set first.
  setClothingTarget(ped);
  for (const WornPiece& p : clothingWorn(ped))
    if (p.item == item) {
      // The category comes from the worn piece itself. An item that clothingWorn doesn't list is
      // reported as not worn.
      takeOffTarget(item, p.category, pieceLogName(item, p.category));
      return;
    }
  util::notify("%s isn't wearing %s", pedLabel(ped).c_str(), name.c_str());
}

void toggleStoryItem(uint32_t item) {
  const CatalogRow* row = catalogueEntry(item);
  toggleStoryPiece(item, row ? catalogPieceName(*row) : hexName(item), true);
}

// Chooses between the wardrobe and the live ped for a story character. The checks that can refuse
// run at once; the change itself is queued.
void toggleStoryPiece(uint32_t item, const std::string& name, bool on) {
  if (isBodyItem(item)) {
    body();
    return;
  }
  failsafe::keepPointBefore("a Wardrobe change");
  if (!on)
    if (const CatalogRow* row = catalogueEntry(item))
      if (row->category < categoryCount() && category(row->category).group == 1 && gameCategoriesOf(item).empty()) {
        const std::string kept = util::toLower(categoryName(row->category, isJason() != 0));
        util::notify("%s stays on: the game keeps %s. Put another one on instead", name.c_str(), kept.c_str());
        return;
      }
  // While another look is worn the wardrobe isn't touched: the piece goes on or comes off the live
  // ped directly.
  if (wearlook::isOnPlayer()) {
    const game::Entity ped = game::playerPed();
    const std::string who = storyCharacterName();
    if (!on) {
      jobs::enqueue(undressing(who).c_str(), [ped, who, item, name] { takeOffOverLook(ped, who, item, name); });
      return;
    }
    stopStayUndressed("you put something on");
    jobs::enqueue(dressing(who).c_str(), [ped, who, item, name] { putOnPiece(ped, who, item, name, false, 0); });
    return;
  }
  if (on) stopStayUndressed("you put something on");
  jobs::enqueue(util::format(tr(on ? "Wearing %s" : "Taking off %s").c_str(), name.c_str()).c_str(),
                [item, name, on] {
                  runPieceChange(item, name, on);
                  // The ped is asked for when the job runs, not at the moment of the click.
                  // runPieceChange returns nothing, so this follows a put-on whether or not it
                  // succeeded.
                  if (on) keepDressedLook(characterPed());
                });
}

void putOnTarget(uint32_t item, const std::string& name) { changeTarget(item, 0, name, true); }
void takeOffTarget(uint32_t item, uint32_t category, const std::string& name) {
  changeTarget(item, category, name, false);
}

void putOnExtraPiece(uint32_t item, uint32_t pack, const std::string& name) {
  game::Entity ped;
  std::string label;
  if (pagesMode()) {
    ped = characterPed();
    label = storyCharacterName();
    if (!isAlive(ped)) {
      util::notify("%s isn't here", label.c_str());
      return;
    }
    failsafe::keepPointBefore("Extra Pieces");
    stopStayUndressed("you put something on");
  } else if (!clothingTarget(&ped, &label)) {
    return;
  }
  // The same piece from the same pack for the same ped is not queued twice. A different pick goes
  // through and overtakes the waiting one.
  if (g_pendingOn && g_pending.ped == ped && g_pending.item == item && g_pending.pack == pack) {
    util::notify("%s: still putting %s on", label.c_str(), name.c_str());
    return;
  }
  // The number lets a waiting job see that it is outdated. With picks 7 and 8 queued, job 7 finds
  // 8 as the newest and skips; job 8 runs.
  const uint32_t number = ++newestPick();
  g_pending = {ped, item, pack, number};
  g_pendingOn = true;
  // If the job can't be queued nothing would ever clear the flag, and the same pick would be
  // turned away as still going on.
  if (!jobs::enqueue(dressing(label).c_str(),
                     [ped, label, item, name, pack, number] { runExtraPiece(ped, label, item, name, pack, number); }))
    g_pendingOn = false;
}

void runExtraPiece(const game::Entity& ped, const std::string& label, uint32_t item, const std::string& name,
                   uint32_t pack, uint32_t pick) {
  if (pick == newestPick()) {
    // Set only around the work of this pick and back to 0 afterwards, which stands for none.
    pickInProgress() = pick;
    if (putOnPiece(ped, label, item, name, false, pack)) keepDressedLook(ped);
    pickInProgress() = 0;
  } else {
    util::log("wardrobe: %s on %s: skipped for a newer pick", name.c_str(), label.c_str());
  }
  // Only the job of the latest pick clears the flag. When job 7 ends while 8 waits, 8 stays
  // pending.
  if (g_pending.number == pick) g_pendingOn = false;
}

bool extraPickPending() { return g_pendingOn; }

void takeOffStoryPiece(uint32_t item, uint32_t category, const std::string& name) {
  const game::Entity ped = storyCharacterPedOrPlayer();
  if (ped.zero() || !game::entityExists(ped)) {
    util::notify("%s isn't here", storyCharacterName().c_str());
    return;
  }
  queueTakeOff(ped, storyCharacterName(), item, category, name);
}

// Works directly and queues nothing, because runPieceChange calls it from within its own job.
void putOnStoryLive(uint32_t item, const std::string& name) {
  const game::Entity ped = storyCharacterPedOrPlayer();
  if (ped.zero() || !game::entityExists(ped)) {
    util::notify("%s isn't here", storyCharacterName().c_str());
    return;
  }
  util::log("wardrobe: the game wouldn't add %08X to %s's wardrobe: putting it on the live look", (unsigned)item,
            isJason() ? "Jason" : "Lucia");
  // Clashing entries leave the wardrobe before the piece goes on, and the re-read lets putOnPiece
  // start from the wardrobe as it now is.
  unequipClashing(item);
  readCharacterWardrobe();
  putOnPiece(ped, storyCharacterName(), item, name, false, 0);
}

void resetRequests() {
  g_pending = Pick{};
  g_pendingOn = false;
}

}  // namespace wardrobe
