// The head-and-body test and taking a restore point from the player's ped.
#include <algorithm>
#include <ctime>

#include "body/failsafe.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/wearlook.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/storywardrobe.h"

namespace failsafe {
// A restore point is built in stages: canTakePoint checks the moment, takeLook copies the worn
// pieces and insists on a head and body, fillPoint adds keys, story items and stamps, and setPoint
// receives the result. keepPointBefore does this ahead of a change, saveCurrentAsPoint on the
// player's request. Characters are 0 for Lucia and 1 for Jason, and a negative number means
// neither.
void resetPoints();

namespace {
constexpr uint64_t kIsEntityDead = 0x18AFB44582A4E077ull, kScreenFadedOut = 0x20D007B80AB8D37Full,
                   kSwitchInProgress = 0xAD6886E212DF34E0ull;
bool g_tried[2] = {};
// Handed out by reference through restoreBusy(), so code elsewhere can set it; keepPointBefore
// takes nothing while it is true.
bool g_restoreBusy = false;

bool ask(uint64_t id) { return (uint32_t)game::invokeNative(id) != 0; }
}  // namespace

std::string statusText(bool head, bool body) {
  if (head && body) return "head, body ok";
  if (head) return "no body";
  if (body) return "no head";
  return "no head and no body";
}

bool triedThisSession(int c) { return (c == 0 || c == 1) && g_tried[c]; }
bool& restoreBusy() { return g_restoreBusy; }

LookSummary lookSummary(const game::Entity& ped) {
  std::vector<metaped::Worn> read;
  if (!game::entityExists(ped) || !metaped::readWorn(ped, &read)) return LookSummary{};
  return summaryOf(read);
}

bool bodyOk(const LookSummary& s, int c, bool strict) {
  if (s.bodyBase > 0 || s.costume) return true;
  const RestorePoint* p = characterPoint(c);
  // With no point to compare against, the strict test wants at least four body layers and the
  // loose one accepts the body.
  if (!p) return !(strict && s.bodyLayers < 4);
  const LookSummary had = summaryOf(p->pieces);
  // The kept point had a body base and the ped now has none, so layers alone don't make up for it.
  if (had.bodyBase > 0) return false;
  // At least half the kept layers must remain: of 6, 3 pass (6 >= 6) and 2 fail (4 < 6).
  return s.bodyLayers * 2 >= had.bodyLayers;
}

// Returns 1 for whole, 0 for a missing head or body, 255 when the look can't be read and -1 when c
// is neither character.
int32_t checkHeadBody(const game::Entity& ped, int c) {
  if (c != 0 && c != 1) return -1;
  load();
  const LookSummary s = lookSummary(ped);
  if (!s.readable) return 255;
  return s.head && bodyOk(s, c, false) ? 1 : 0;
}

bool playedLacksHeadOrBody() {
  const int c = game::storyCharacter();
  // Only a definite 0 counts, so an unreadable look isn't reported as a missing part.
  return c >= 0 && checkHeadBody(game::playerPed(), c) == 0;
}

bool canTakePoint(const game::Entity& ped, std::string* reason) {
  const auto no = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (!game::entityExists(ped) || (uint32_t)game::invokeNative(kIsEntityDead, ped) != 0) return no("not in control");
  if (ask(kScreenFadedOut) || ask(kSwitchInProgress)) return no("a fade or a switch");
  if (game::isAway() || game::isInOtherBody()) return no("not in their own body");
  if (wearlook::isOnPlayer()) return no("wearing a character's look");
  return true;
}

bool takeLook(int c, const game::Entity& ped, RestorePoint* point, std::string* reason) {
  std::vector<metaped::Worn> read;
  if (game::entityExists(ped)) metaped::readWorn(ped, &read);
  const LookSummary s = summaryOf(read);
  for (const metaped::Worn& w : read) {
    // Empty items and repeats are dropped and the first copy of an item wins. The list isn't
    // cleared here, so the caller passes a fresh point.
    if (!w.item || point->pieces.size() >= kMostPieces) continue;
    if (std::any_of(point->pieces.begin(), point->pieces.end(),
                    [&](const metaped::Worn& o) { return o.item == w.item; }))
      continue;
    point->pieces.push_back(w);
  }
  if (!s.readable || point->pieces.empty()) {
    if (reason) *reason = "the look can't be read now";
    return false;
  }
  // Strict, because a point taken here is what bodyOk measures later looks against.
  const bool body = bodyOk(s, c, true);
  if (s.head && body) {
    point->modelKey = game::entityModel(ped);
    point->signature = lookSignature(point->pieces, point->modelKey);
    return true;
  }
  if (reason) *reason = statusText(s.head, body);
  return false;
}

void fillPoint(RestorePoint* point, const game::Entity& ped, const std::string& reason) {
  for (metaped::Worn& w : point->pieces) {
    // Keys are looked up only for pieces without one, and body layers are left out. If the lookup
    // fails the piece stays in the point without a key.
    if (w.keySlot >= 0 || metaped::isBodyLayerCategory(w.category)) continue;
    metaped::Piece key;
    if (wardrobe::pieceKey(ped, w.item, &key)) {
      w.key = key.key;
      w.keyExtra = key.keyExtra;
      w.variant = key.variant;
      w.keySlot = 0;
    }
  }
  point->lookItems = wardrobe::wornStoryItems(nullptr);
  if (point->lookItems.size() > kMostLookItems) point->lookItems.resize(kMostLookItems);
  point->time = (int64_t)::time(nullptr);
  point->session = util::sessionId();
  point->reason = reason;
}

void keepPointBefore(const char* change) {
  if (g_restoreBusy) return;
  load();
  const int c = game::storyCharacter();
  if (c < 0) return;
  // Both must hold to skip: an attempt that saved nothing is repeated at the next change, and a
  // point from elsewhere still allows one attempt here.
  if (g_tried[c] && savedThisSession(c)) return;
  g_tried[c] = true;
  const game::Entity ped = game::playerPed();
  RestorePoint point;
  std::string reason;
  // Cheap checks run first. Once this session has a point, a look with the same signature isn't
  // stored again.
  if (canTakePoint(ped, &reason) && takeLook(c, ped, &point, &reason) &&
      (!savedThisSession(c) || point.signature != latest(c).signature) && wearlook::hasLookPieces(ped) <= 0) {
    fillPoint(&point, ped, change ? change : "");
    setPoint(c, point, false);
  }
}

void saveCurrentAsPoint() {
  load();
  const int c = game::storyCharacter();
  if (c < 0) {
    util::notify("Save Current As Restore Point works as Jason or Lucia in their own body");
    return;
  }
  const char* name = c == 1 ? "Jason" : "Lucia";
  const std::string shown = i18n::trName("category", name, name);
  const game::Entity ped = game::playerPed();
  RestorePoint point;
  std::string reason;
  if (canTakePoint(ped, &reason) && takeLook(c, ped, &point, &reason) && wearlook::hasLookPieces(ped) <= 0) {
    fillPoint(&point, ped, "saved by you");
    setPoint(c, point, true);
    util::notify("%s's restore point saved: %d pieces", shown.c_str(), (int)point.pieces.size());
    ui::refresh();
    return;
  }
  // The look-pieces test is the one condition that sets no reason, so an empty reason here means
  // that it failed.
  if (reason.empty()) reason = "wearing a character's look";
  util::notify("Not saved: %s's look has %s. Restore them first", shown.c_str(), i18n::tr(reason).c_str());
}

void resetState() {
  resetPoints();
  g_tried[0] = g_tried[1] = false;
  g_restoreBusy = false;
}

}  // namespace failsafe
