// Putting a story character back as a restore point keeps them: back to the
// character, rebuilt from the story record, head and body put back, dressed
// exactly, the wardrobe as at the point, and the result kept as the game's
// outfits. Worker jobs only (they wait), except startRestoreJob.
#include <algorithm>

#include "body/failsafe.h"
#include "core/custody.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/wearlook.h"
#include "player/player.h"
#include "ui/nav.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace failsafe {
namespace {
// The first two are polled before a restore starts, the third refuses one while the player is
// dead, and the last shows the ped again at the end.
constexpr uint64_t kScreenFadedOut = 0x20D007B80AB8D37Full, kSwitchInProgress = 0xAD6886E212DF34E0ull,
                   kIsEntityDead = 0x18AFB44582A4E077ull, kSetVisible = 0x37B27ED0E86B4B03ull;

// Only the low 32 bits of the result count as the answer, so anything above them can't turn a no
// into a yes.
bool ask(uint64_t id) { return (uint32_t)game::invokeNative(id) != 0; }
// Characters are 0 for Lucia and 1 for Jason throughout. These helpers take any other number, even
// a negative one, as Jason, so callers settle the character first.
uint32_t idOf(int c) { return c == 0 ? game::kLuciaId : game::kJasonId; }
const char* nameOf(int c) { return c == 0 ? "Lucia" : "Jason"; }
// The translated name is for messages to the player; log lines use nameOf, which stays the same in
// every language.
std::string shownName(int c) { return i18n::trName("category", nameOf(c), nameOf(c)); }
std::string status(const LookSummary& s, int c) { return statusText(s.head, bodyOk(s, c, false)); }
// A look that couldn't be read counts as not whole, so success is never reported on a failed
// reading.
bool whole(const LookSummary& s, int c) { return s.readable && s.head && bodyOk(s, c, false); }
// The point asked for comes first and the other kind stands in when it is empty: with no golden
// point but a latest one, fromGolden = true still gives the latest. Null means neither is kept.
// The pointer leads into the stored points, so copy the point before waiting.
const RestorePoint* pick(int c, bool fromGolden) {
  const RestorePoint& first = fromGolden ? golden(c) : latest(c);
  const RestorePoint& second = fromGolden ? latest(c) : golden(c);
  if (!first.empty()) return &first;
  if (!second.empty()) return &second;
  return nullptr;
}
bool has(const std::vector<uint32_t>& list, uint32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }
}  // namespace

// Shares the restoreBusy flag with restoreCharacter: it is raised here, before the worker picks
// the job up, so a second press in between shows the toast but queues nothing.
void startRestoreJob(const std::string& name, std::function<void()> action) {
  const std::string toast = i18n::tr("Restoring your character...");
  util::toast("%s", toast.c_str());
  if (restoreBusy()) return;
  restoreBusy() = true;
  const bool queued = jobs::enqueue(name.c_str(), [action] {
    struct Clear {
      // Lowered in a destructor so that the flag drops however the job ends, and only after the
      // page refresh. A flag left up would block every later restore from the menu.
      ~Clear() { restoreBusy() = false; }
    } clear;
    action();
    ui::refresh();
  });
  // A job that was refused never runs its Clear, so the flag has to come down here.
  if (!queued) restoreBusy() = false;
}

// Changes only the difference between the point and what is worn. With the point holding items A
// and B and B and C worn, C goes off, A goes on and B is left alone.
void syncWardrobe(int c, const RestorePoint& point) {
  // An empty list would otherwise read as "wear nothing" and take off every worn item.
  if (point.lookItems.empty()) return;
  bool read = false;
  const std::vector<uint32_t> worn = wardrobe::wornStoryItems(&read);
  wardrobe::CharacterWardrobe w;
  std::string why;
  // Both readings must succeed before anything changes: with the worn list missing, every item of
  // the point would look absent.
  if (!read || !wardrobe::findCharacterWardrobe(game::playerPed(), w, &why, c)) {
    util::log("failsafe: %s's wardrobe can't be read now: left as it is", nameOf(c));
    return;
  }
  int off = 0, on = 0;
  for (const wardrobe::WardrobeEntry& e : w.entries)
    if (e.equipped && has(worn, e.item) && !has(point.lookItems, e.item))
      off += wardrobe::equipItemByGuid(w.inventoryId, e.guid, false, 0) != 0;
  // The equipped marks come from the list read before the take-off loop. An item with no
  // unequipped entry is passed over, and the break puts on one entry even when several hold the
  // same item.
  for (const uint32_t item : point.lookItems) {
    if (has(worn, item)) continue;
    for (const wardrobe::WardrobeEntry& e : w.entries) {
      if (e.item != item || e.equipped) continue;
      on += wardrobe::equipItemByGuid(w.inventoryId, e.guid, true, 0) != 0;
      break;
    }
  }
  if (off > 0 || on > 0) util::log("failsafe: %s's wardrobe as at the restore point: %d off, %d on", nameOf(c), off, on);
}

// Tries the gentlest repair first and looks again after each: nothing if the look is whole, then
// the point's head and body pieces, then look 0 of the model. Returns whether the ped ended whole;
// an unreadable look returns false with nothing touched. Waits, so it must run on a worker.
bool repairCharacter(int c, const game::Entity& ped, const RestorePoint* point) {
  LookSummary s = lookSummary(ped);
  if (!s.readable) return false;
  if (s.head && bodyOk(s, c, false)) return true;
  util::log("failsafe: %s has %s: repairing", nameOf(c), status(s, c).c_str());
  uint64_t model = game::entityModel(ped);
  if (point && !point->pieces.empty()) {
    std::vector<metaped::Worn> worn;
    if (game::entityExists(ped)) metaped::readWorn(ped, &worn);
    int put = 0;
    for (const metaped::Worn& p : point->pieces) {
      // Clothes are left out here; restoreCharacter dresses the ped later with wearPiecesExactly.
      if (!metaped::isBodyLayerCategory(p.category)) continue;
      if (std::any_of(worn.begin(), worn.end(), [&](const metaped::Worn& w) { return w.item == p.item; })) continue;
      metaped::Piece key{p.key, p.keyExtra, p.variant};
      // A negative keySlot means the stored key isn't used as it stands: the key is looked up from
      // the item, and the piece is skipped if that fails.
      if (p.keySlot < 0 && !metaped::itemKey(ped, p.item, &key)) continue;
      // Waits up to 40 x 50 ms, about 2 seconds, for each piece, asking again on tries 0, 10, 20
      // and 30. After that the piece is applied anyway, and only a success is counted.
      for (int attempt = 0; attempt < 40; ++attempt) {
        if (metaped::isPieceLoaded(key) != 0) break;
        if (attempt % 10 == 0) metaped::requestPiece(key);
        hookapi::scriptWait(50);
      }
      put += metaped::applyPiece(ped, key) ? 1 : 0;
    }
    hookapi::scriptWait(300);
    s = lookSummary(ped);
    util::log("failsafe: %s: %d head and body pieces put back by key: %s", nameOf(c), put, status(s, c).c_str());
    if (s.head && bodyOk(s, c, false)) return true;
    // The ped may be in another model by now, so the model kept with the point wins when there is
    // one.
    if (point->modelKey) model = point->modelKey;
  }
  std::string reason;
  // The result code is only logged; the look read afterwards decides whether the repair worked.
  const int result = looks::putOn(ped, model, 0, &reason);
  hookapi::scriptWait(500);
  s = lookSummary(ped);
  util::log("failsafe: %s in their own model's look 0: %s%s%s; %s", nameOf(c), looks::statusName(result),
            reason.empty() ? "" : ", ", reason.c_str(), status(s, c).c_str());
  return whole(s, c);
}

// The look is written to the game's outfits only once it is whole, so a broken body is never kept
// from here.
void repairHeadBody(int c, const game::Entity& ped) {
  load();
  if (repairCharacter(c, ped, characterPoint(c))) wardrobe::keepLookAsGameOutfit(ped, idOf(c));
}

bool restoreCharacter(int c, bool fromGolden, bool automatic) {
  load();
  // The earlier value is put back at both exits, so a call from inside a queued job leaves the
  // flag up for that job to clear.
  const bool wasBusy = restoreBusy();
  restoreBusy() = true;
  const RestorePoint* chosen = pick(c, fromGolden);
  const bool hasPoint = chosen != nullptr;
  // Copied because the steps below wait many times, and the stored point could change in the
  // meantime.
  const RestorePoint point = hasPoint ? *chosen : RestorePoint{};
  // Gives a fade or character switch up to 100 x 100 ms, about 10 seconds, then goes on
  // regardless.
  for (int i = 0; i < 100 && (ask(kScreenFadedOut) || ask(kSwitchInProgress)); ++i) hookapi::scriptWait(100);
  const game::Entity me = game::playerPed();
  if (game::entityExists(me) && (uint32_t)game::invokeNative(kIsEntityDead, me) != 0) {
    util::notify("Restore Character: not while you're down. Try again once you're back on your feet");
    restoreBusy() = wasBusy;
    return false;
  }
  util::log("failsafe: restoring %s from %s (%s)", nameOf(c),
            !hasPoint ? "no restore point (their own look only)" : fromGolden ? "the first good point" : "the latest point",
            hasPoint ? pointSummary(point).c_str() : "-");
  wardrobe::stopStayUndressed("you restored your character");
  wearlook::switchOffAll();
  // Set back to true at the end, on success and failure alike. The return for a dead player comes
  // before this, so it has nothing to undo.
  wardrobe::holdStoryOutfitSave(false);

  std::string error;
  // Coming back from another body has to precede the switch of lead. Neither return value is
  // checked: the storyCharacter test below decides, and error only feeds the failure message.
  if (game::isAway() || game::isInOtherBody()) game::restoreOriginalCharacter(&error);
  if (game::storyCharacter() != c) game::switchLead(c == 1, &error);
  bool result = false;
  const std::string name = shownName(c);
  if (game::storyCharacter() == c) {
    if (hasPoint) syncWardrobe(c, point);
    wardrobe::clearStoryOutfitOverride();
    const bool rebuilt = game::rebuildStoryCharacter(idOf(c));
    util::log("failsafe: %s built afresh from their story record: %s", nameOf(c), rebuilt ? "ok" : "FAILED");
    hookapi::scriptWait(300);
    repairCharacter(c, game::playerPed(), hasPoint ? &point : nullptr);
    // Fetched again after the rebuild and its waits, so the later steps work on the ped the player
    // has now.
    const game::Entity ped = game::playerPed();
    std::vector<metaped::Worn> differ;
    if (hasPoint) wardrobe::wearPiecesExactly(ped, point.pieces, name, &differ);
    LookSummary s = lookSummary(ped);
    // Dressing can disturb the head or body, so the look is checked once more and repaired a
    // second time if needed.
    if (!whole(s, c)) {
      repairCharacter(c, ped, hasPoint ? &point : nullptr);
      s = lookSummary(ped);
    }
    const bool ok = whole(s, c);
    // Skipped when the player has chosen to be invisible, so a restore doesn't override that
    // option.
    if (game::entityExists(ped) && !player::options().invisible) game::invokeNative(kSetVisible, ped, 1);
    if (ok) {
      std::vector<metaped::Worn> read;
      metaped::readWorn(ped, &read);
      std::vector<uint32_t> items;
      std::vector<metaped::Worn> pieces;
      // Drops pieces without an item and repeats, up to kMostPieces: items 5, 0, 5, 9 leave 5 and
      // 9. The items list exists only for the repeat check.
      for (const metaped::Worn& w : read)
        if (w.item && items.size() < kMostPieces && !has(items, w.item)) items.push_back(w.item), pieces.push_back(w);
      wearlook::setCleanLook(c, pieces);
    }
    util::log("failsafe: %s restored: %s; %zu piece%s differ from the point", nameOf(c), status(s, c).c_str(),
              differ.size(), differ.size() == 1 ? "" : "s");
    if (ok) {
      std::string why;
      // A failure here doesn't fail the restore; it changes the closing advice of the automatic
      // messages from "your next save keeps it" to "save the game".
      const bool kept = wardrobe::keepLookAsGameOutfit(ped, idOf(c), &why);
      if (!kept) util::log("failsafe: %s's look not written as their held outfits: %s", nameOf(c), why.c_str());
      const std::string tail = " " + i18n::tr(kept ? "Your next save keeps it." : "Save the game so it stays.");
      if (automatic && !hasPoint)
        util::notify("%s had no head or body (a save made in another look): Lumicade put their own back.%s",
                     name.c_str(), tail.c_str());
      else if (automatic)
        util::notify("%s had no head or body (a save made in another look): Lumicade put them back as at %s.%s",
                     name.c_str(), pointTime(point).c_str(), tail.c_str());
      else if (!hasPoint)
        util::notify("%s's head and body are back (their own look). Save the game now so it stays in your save",
                     name.c_str());
      else if (differ.empty())
        util::notify("%s is restored from the restore point of %s. Save the game now so it stays in your save",
                     name.c_str(), pointTime(point).c_str());
      else
        util::notifyResult(
            "%s is restored from the restore point of %s, except %d piece%s the game wouldn't put back. Save the game "
            "now so it stays in your save",
            name.c_str(), pointTime(point).c_str(), (int)differ.size(), i18n::pluralS((long long)differ.size()));
      result = true;
    } else {
      util::notifyResult(
          "Restore Character: %s still has %s. The save's record of them is damaged: load an earlier save "
          "(Torvalen.log, \"failsafe\")",
          name.c_str(), i18n::tr(status(s, c)).c_str());
    }
  } else {
    util::notify("Restore Character: couldn't get back to %s: %s", name.c_str(),
                 error.empty() ? i18n::tr("try again on foot, outside a mission").c_str() : error.c_str());
  }
  wardrobe::holdStoryOutfitSave(true);
  restoreBusy() = wasBusy;
  return result;
}

// A negative character means the one being played, or, when that is neither of the two, the one
// the original character id names.
bool restore(int character, bool fromGolden) {
  load();
  int c = character;
  if (c < 0) {
    c = game::storyCharacter();
    if (c < 0) c = game::originalCharacterId() == game::kLuciaId ? 0 : 1;
  }
  return restoreCharacter(c, fromGolden, false);
}

namespace {
int restoreInOrder(bool fromGolden, bool* any) {
  load();
  int lead = game::leadCharacter();
  if (lead < 0) lead = game::originalCharacterId() == game::kLuciaId ? 0 : 1;
  int restored = 0;
  *any = false;
  // The lead goes last because each restore switches to its character, so the player ends on the
  // one they began with: lead 1 gives the order 0, 1. A character with no point of either kind is
  // skipped.
  for (const int c : {1 - lead, lead}) {
    if (!pick(c, fromGolden)) continue;
    *any = true;
    restored += restoreCharacter(c, fromGolden, false) ? 1 : 0;
  }
  return restored;
}
}  // namespace

int restoreBoth(bool fromGolden) {
  bool any = false;
  return restoreInOrder(fromGolden, &any);
}

void restoreBothLatest() {
  bool any = false;
  restoreInOrder(false, &any);
  // Shown only when neither character had a point; a restore that was tried and failed has already
  // given its own message.
  if (!any) util::notify("Restore Character: no restore point kept yet. Play Jason or Lucia for a few seconds first");
}

}  // namespace failsafe
