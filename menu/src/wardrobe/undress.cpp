// Take Off Everything, Put Clothes Back and Stay Undressed.
#include "wardrobe/undress.h"

#include <algorithm>

#include "body/failsafe.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/metaped.h"
#include "peds/wearlook.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "wardrobe/bodylayers.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
constexpr double kCheckEvery = 0.4, kWindow = 60.0, kWearingEvery = 0.25, kSweepEvery = 2.0;
// Passes allowed in one window. With a check every 0.4 s, clothes that return each time use up the
// 100 passes in about 40 s, and the next pass in that window switches Stay Undressed off.
constexpr int kMostPasses = 100;

bool g_stay = false;
// The per-ped step's clocks and what it saw last.
double g_nextWearing = 0, g_nextSweep = 0;
int32_t g_wearingPage = -1;
// Fingerprint of what the wearing page showed last; 0 means nothing noted yet, so the first
// comparison stores it instead of refreshing.
uint64_t g_wearingSignature = 0;
game::Entity g_seenPlayer;

using i18n::tr;
bool isStoryName(const std::string& name) { return name == "Jason" || name == "Lucia"; }
bool contains(const std::vector<uint32_t>& list, uint32_t v) { return std::find(list.begin(), list.end(), v) != list.end(); }

// A removal pass in a 60 s window; the count of passes in it.
int countPass(double now, double* windowStart, int32_t* passes) {
  // The window starts with the first pass after the old one ran out, not on a fixed beat. Clothes
  // that return only now and then therefore don't add up to the limit.
  if (now - *windowStart > kWindow) {
    *windowStart = now;
    *passes = 0;
  }
  return ++*passes;
}

// Refreshes an open wearing page when the clothes changed behind its back. Leaving the page clears
// the noted fingerprint, so coming back starts a new comparison.
void refreshWearingNow(double now) {
  if (now < g_nextWearing) return;
  g_nextWearing = now + kWearingEvery;
  if (!ui::isOpen()) return;
  const int32_t page = ui::currentPage();
  const std::string key = page >= 0 ? ui::pageKey(page) : std::string();
  if (key != "wardrobe_wearing" && key != "wardrobe_live_wearing") {
    g_wearingPage = -1;
    g_wearingSignature = 0;
    return;
  }
  // A running job may still be changing the clothes, so the comparison waits until it is done.
  if (jobs::busy()) return;
  const uint64_t signature = wearingFingerprint(page);
  if (page == g_wearingPage && g_wearingSignature != 0 && signature != g_wearingSignature) {
    ui::refresh();  // its builder notes what it shows now
    return;
  }
  g_wearingPage = page;
  g_wearingSignature = signature;
}

void keepPedsUndressed(double now) {
  // Stay Undressed is experimental: with Experimental Options off no one is kept undressed.
  if (!ui::experimentalOptions) return;
  for (const game::Entity& ped : recordedPeds()) {
    PedRecord* r = findPedRecord(ped);
    if (!r || !r->stayUndressed || r->nextCheck > now) continue;
    // Moved on before anything can fail, so a ped whose categories can't be read is tried again
    // after 0.4 s and not on every tick.
    r->nextCheck = now + kCheckEvery;
    if (!isAlive(ped)) {
      stopPedStayUndressed(ped);
      continue;
    }
    std::vector<uint32_t> categories;
    if (!metaped::readCategories(ped, &categories)) continue;
    const metaped::StripResult plan = metaped::planStrip(categories, false);
    // A check that finds nothing to take off is not a pass and doesn't count towards the limit.
    if (plan.remove.empty()) continue;
    const std::string label = pedLabel(ped);
    if (countPass(now, &r->windowStart, &r->removalAttempts) > kMostPasses) {
      stopPedStayUndressed(ped);
      util::notify("Stay Undressed off for %s: the game keeps putting them back", label.c_str());
      continue;
    }
    std::string reason;
    const bool off = metaped::removeCategories(ped, plan.remove, &reason);
    util::log("wardrobe: stay undressed (%s): %zu back [%s], %s", label.c_str(), plan.remove.size(),
              metaped::categoryNames(plan.remove).c_str(), off ? "taken off" : reason.c_str());
  }
}

// The player's Stay Undressed: its clock, its window and the ped it saw last.
struct PlayerUpkeep {
  double nextCheck = 0, windowStart = 0;
  int32_t passes = 0;
  game::Entity ped;
  bool story = false;
} g_player;

// Takes returning clothes off the player. For a story character the third pass in a window goes to
// undressToStay, which also changes the outfit the game stores; the other passes just remove the
// categories.
void keepPlayerUndressed(double now) {
  if (!g_stay || !ui::experimentalOptions || now < g_player.nextCheck) return;
  g_player.nextCheck = now + kCheckEvery;
  const game::Entity ped = game::playerPed();
  if (jobs::busy() || ped.zero()) return;
  // The clothes of a borrowed look are meant to stay on, so Stay Undressed ends here instead of
  // stripping them.
  if (wearlook::isOn(ped)) {
    stopStayUndressed("a look from Wear Their Look is on (its clothes stay)");
    return;
  }
  std::vector<uint32_t> categories;
  if (!metaped::readCategories(ped, &categories)) {
    // One failed read is simply tried again at the next check; only when the clothing code is
    // unavailable altogether is Stay Undressed switched off.
    if (!metaped::available()) stopStayUndressed("the game's clothing code switched off");
    return;
  }
  // The name is looked up once per ped and the answer kept, not asked for at every check.
  if (ped != g_player.ped) {
    g_player.ped = ped;
    g_player.story = isStoryName(pedName(ped));
  }
  const metaped::StripResult plan = metaped::planStrip(categories, g_player.story);
  if (plan.remove.empty()) return;
  const int pass = countPass(now, &g_player.windowStart, &g_player.passes);
  if (pass > kMostPasses) {
    stopStayUndressed("the game keeps putting them back");
    return;
  }
  // Tested for exactly 3, so the job is queued once per window at most. It has to be a job because
  // undressToStay waits.
  if (g_player.story && pass == 3) {
    const std::string name = pedName(ped);
    const std::vector<uint32_t> remove = plan.remove;
    jobs::enqueue(tr("Taking clothes off").c_str(), [ped, name, remove] {
      // The job runs later; by then the player may be another ped or have changed model, and the
      // captured categories would no longer fit.
      if (game::playerPed() != ped || !isStoryName(pedName(ped))) return;
      std::string report;
      undressToStay(ped, name, remove, &report);
    });
    return;
  }
  std::string reason;
  const bool off = metaped::removeCategories(ped, plan.remove, &reason);
  util::log("wardrobe: stay undressed: %zu back [%s], %s%s%s", plan.remove.size(),
            metaped::categoryNames(plan.remove).c_str(), off ? "taken off" : "failed", off ? "" : ": ",
            off ? "" : reason.c_str());
}

// The own piece's key: recorded, built from the extra-pieces table, or the game's.
bool ownKey(const game::Entity& ped, const WornPiece& p, metaped::Piece* out) {
  if (p.keyed) {
    *out = p.key;
    return true;
  }
  // The extra-pieces table is used only for items the catalogue doesn't have; all others get their
  // key from the game.
  if (!catalogueEntry(p.item))
    if (const ExtraRow* row = findExtraPiece(p.item, 0)) {
      int32_t variant = metaped::bodyVariant(ped);
      // With the ped's variant unknown, the row's gender decides: 1 gives variant 1, anything else
      // 0.
      if (variant < 0) variant = row->gender == 1 ? 1 : 0;
      // The pack fills the upper 32 bits and the item the lower 32; a row without a pack uses
      // kDefaultPack.
      out->key = ((uint64_t)(row->pack ? row->pack : kDefaultPack) << 32) | p.item;
      // The variant goes in from bit 4 up: variant 0 leaves 0xFF0F0401, variant 1 makes it
      // 0xFF0F0411.
      out->keyExtra = 0xFF0F0401u | ((uint32_t)variant << 4);
      out->variant = variant;
      return true;
    }
  return metaped::itemKey(ped, p.item, out);
}

void gone(const std::string& label) { util::notify("%s is gone", label.c_str()); }
}  // namespace

bool& stayUndressed() { return g_stay; }

// Does nothing when already off, so callers such as putStoryClothesBack can call it without
// checking and no needless notice appears.
void stopStayUndressed(const char* reason) {
  if (!g_stay) return;
  g_stay = false;
  util::log("wardrobe: stay undressed off: %s", reason);
  util::notify("Stay Undressed off: %s", tr(reason).c_str());
  ui::refresh();
}

// The setting is held twice, in the ped's record and in the dressing target shown by the pages;
// both are cleared, or the page would go on showing it as on. The record itself stays, so this may
// be called while going through recordedPeds.
void stopPedStayUndressed(const game::Entity& ped) {
  if (PedRecord* r = findPedRecord(ped)) r->stayUndressed = false;
  ClothingTarget& target = clothingTargetRecord();
  if (target.mode == 1 && target.ped == ped) target.stayUndressed = false;
}

// Expects g_stay to hold the new value already, and acts on it. When the clothing code isn't
// available the switch is turned back off.
void toggleStayUndressed() {
  if (!g_stay) {
    util::notify("Stay Undressed off: Put Clothes Back dresses you");
    return;
  }
  std::string reason;
  if (!metaped::available(&reason)) {
    g_stay = false;
    util::notify("Stay Undressed: %s", tr(reason).c_str());
    return;
  }
  // Starts with a new window and no passes, so passes from an earlier use don't count towards the
  // limit.
  g_player = PlayerUpkeep{};
  util::notify("Stay Undressed on: clothes that come back are taken off again");
  takeOffEverythingOnPlayer();
}

void takeOffEverythingOnPlayer() {
  failsafe::keepPointBefore("Take Off Everything");
  const game::Entity ped = game::playerPed();
  if (ped.zero() || !game::entityExists(ped)) {
    util::notify("No character to undress");
    return;
  }
  std::string reason;
  if (!metaped::available(&reason)) {
    util::notify("Take Off Everything: %s", tr(reason).c_str());
    return;
  }
  const uint64_t model = game::entityModel(ped);
  const std::string name = pedName(ped);
  // Ped, model and name are captured by value as they are now, since the job runs after this
  // function has returned.
  jobs::enqueue(tr("Taking clothes off").c_str(), [ped, model, name] { runTakeOffEverything(ped, model, name); });
}

void takeOffEverything(const game::Entity& ped, const std::string& label) {
  if (!isAlive(ped)) {
    gone(label);
    return;
  }
  // Has to come before the strip: putClothesBack works from the clothes remembered here, and
  // afterwards they would be gone from the ped.
  rememberOwnClothes(ped);
  const metaped::StripResult r = metaped::strip(ped, isStoryCharacterPed(ped));
  const char* body = r.bodyAssumed ? "assumed" : r.bodyListed && r.bodyIntact ? "there" : "missing";
  util::log("wardrobe: take off everything on %s: %s; body layers %s; asked %zu [%s], off %zu, back %zu, left on %zu "
            "[%s]",
            label.c_str(), r.done ? "ran" : "failed", body, r.remove.size(), metaped::categoryNames(r.remove).c_str(),
            r.off.size(), r.back.size(), r.leftOn.size(), metaped::categoryNames(r.leftOn).c_str());
  if (!r.done) {
    util::notify("Couldn't take %s's clothes off: %s", label.c_str(), tr(r.reason).c_str());
    return;
  }
  PedRecord& record = pedRecord(ped);
  // Pieces added earlier and a look put on earlier no longer describe the ped after the strip, so
  // both are forgotten; the remembered own clothes stay in the record.
  record.added.clear();
  forgetCostume(ped);
  record.putOnLook = -1;
  // Nothing to remove has two causes, told apart by leftOn: empty means there was nothing that
  // comes off, otherwise clothes were left on because no body is under them.
  if (r.remove.empty()) {
    util::notify(r.leftOn.empty() ? "%s isn't wearing anything that comes off"
                                  : "%s has no body under its clothes: only accessories come off, and it wears none",
                 label.c_str());
  } else {
    const bool body = r.bodyAssumed || (r.bodyListed && r.bodyIntact);
    const std::string suffix = body ? "" : " " + tr("(accessories only: this model has no body under its clothes)");
    util::notify("%s: %d piece%s off%s", label.c_str(), (int)r.off.size(), i18n::pluralS((long long)r.off.size()),
                 suffix.c_str());
  }
  ui::refresh();
}

void putStoryClothesBack() {
  if (wearlook::isOnPlayer()) {
    wearlook::dropChanges();
    return;
  }
  failsafe::keepPointBefore("Put Clothes Back");
  // Switched off before the dressing job is queued; otherwise keepPlayerUndressed would take the
  // clothes off again at its next check.
  stopStayUndressed("you asked for the clothes back");
  const std::string name = pedName(game::playerPed());
  if (isStoryName(name)) {
    const int selector = name == "Jason" ? 1 : 2;
    jobs::enqueue(tr("Putting clothes back").c_str(), [selector, name] { runPutClothesBack(selector, name); });
    return;
  }
  util::notify("%s isn't a story character: pick the model again in Model Changer to dress it", tr(name).c_str());
}

// Puts a ped back into its remembered clothes, in one of two ways: its whole own look when a
// missing piece has no key and the model has looks, otherwise piece by piece. It waits for the
// game in between, so it belongs in a job.
void putClothesBack(const game::Entity& ped, const std::string& label) {
  if (!isAlive(ped)) {
    gone(label);
    return;
  }
  PedRecord& record = pedRecord(ped);
  if (!record.ownRemembered) {
    util::notify("%s is in its own clothes: Lumicade hasn't changed them", label.c_str());
    return;
  }
  // Copied, not referenced: the code below waits, and after each wait the record is asked for
  // anew.
  const std::vector<WornPiece> own = record.own;
  int32_t ownLook = record.ownLook;
  std::vector<uint32_t> ownItems;
  for (const WornPiece& p : own) ownItems.push_back(p.item);
  // If the look wasn't recorded, it is searched for by the remembered items; a negative result
  // means it stays unknown.
  if (ownLook < 0) ownLook = lookWithItems(record.model, ownItems);

  std::vector<metaped::Component> before, after;
  // The state before any change, which waitForChange compares against to tell when the new clothes
  // have arrived.
  metaped::readComponents(ped, &before);
  std::vector<uint32_t> wornNow;
  const std::vector<WornPiece> worn = clothingWorn(ped);
  for (const WornPiece& p : worn) wornNow.push_back(p.item);

  std::vector<metaped::Piece> keys;
  int keyless = 0;
  for (const WornPiece& p : own) {
    // Own pieces still worn are left alone. With A, B and C as its own and B still on, keys are
    // sought for A and C only.
    if (contains(wornNow, p.item)) continue;
    metaped::Piece key;
    if (ownKey(ped, p, &key)) keys.push_back(key);
    else ++keyless;
  }
  // If the model has no looks, the keyless pieces are just counted, and the final notice reports
  // them as failed.
  if (keyless > 0 && looks::countOwn(ped) > 0) {
    if (ownLook < 0) {
      util::log("wardrobe: put clothes back on %s: %d of its own pieces have no key and its look isn't known",
                label.c_str(), keyless);
      util::notify("%s's own clothes can't be put back piece by piece: put on the look it wore in Character Looks",
                   label.c_str());
      return;
    }
    std::string reason;
    const int status = looks::putOnOwn(ped, ownLook, &reason);
    if (status != 0) {
      util::log("wardrobe: put clothes back on %s: its look %d: %s (%s)", label.c_str(), (int)ownLook,
                looks::statusName(status), reason.c_str());
      if (game::entityExists(ped))
        util::notify("%s: look %d didn't go on: %s", label.c_str(), (int)ownLook, tr(reason).c_str());
      else
        gone(label);
      return;
    }
    waitForChange(ped, before, &after);
    if (!game::entityExists(ped)) {
      gone(label);
      return;
    }
    PedRecord& now = pedRecord(ped);
    now.added.clear();
    now.putOnLook = ownLook;
    util::log("wardrobe: put clothes back on %s: its own look %d; look %zu -> %zu", label.c_str(), (int)ownLook,
              before.size(), after.size());
    util::notify("%s is back in its own clothes (look %d)", label.c_str(), (int)ownLook);
    ui::refresh();
    return;
  }

  int removed = 0;
  for (const WornPiece& p : worn)
    if (!contains(ownItems, p.item) && metaped::removeItem(ped, p.item)) ++removed;
  if (removed > 0) hookapi::scriptWait(200);
  std::vector<uint32_t> notLoaded;
  const int on = keys.empty() ? 0 : applyPieces(ped, keys, &notLoaded);
  waitForChange(ped, before, &after);
  // The ped may have vanished during the waits. This is checked before pedRecord, so that no
  // record is asked for on behalf of a ped that is gone.
  if (!game::entityExists(ped)) {
    gone(label);
    return;
  }
  PedRecord& now = pedRecord(ped);
  now.added.clear();
  now.putOnLook = -1;
  util::log("wardrobe: put clothes back on %s: %d off, %d of %zu back on, %zu didn't load, %d without a key; look %zu "
            "-> %zu",
            label.c_str(), removed, on, keys.size(), notLoaded.size(), keyless, before.size(), after.size());
  // Pieces that didn't load and pieces without a key count together: 1 and 2 are reported as 3.
  const int failed = (int)notLoaded.size() + keyless;
  if (failed == 0)
    util::notify("%s is back in its own clothes", label.c_str());
  else
    util::notifyResult("%s is back in its own clothes, except %d piece%s the game wouldn't load", label.c_str(), failed,
                       i18n::pluralS(failed));
  ui::refresh();
}

game::Entity& seenPlayer() { return g_seenPlayer; }

void stayUndressedTick(double now) {
  keepBodyLayersOff(now);
  refreshWearingNow(now);
  if (now >= g_nextSweep) {
    g_nextSweep = now + kSweepEvery;
    // Records of gone peds are dropped first, because releaseUnwornKitPins counts the pieces in a
    // record as worn when its ped can't be read.
    dropStaleRecords();
    releaseUnwornKitPins(now);
  }
  const game::Entity player = game::playerPed();
  // A new player ped makes the remembered body out of date. The page is rebuilt only when it is
  // open and set to the player (mode 0); other targets don't depend on who the player is.
  if (player != g_seenPlayer) {
    g_seenPlayer = player;
    forgetTargetBody();
    if (ui::isOpen() && clothingTargetRecord().mode == 0) ui::refresh();
  }
  // The steps above run during a job as well; taking clothes off peds waits, so that it doesn't
  // work against a job that is dressing one.
  if (jobs::busy()) return;
  keepPedsUndressed(now);
}

// Called when a wearing page has been built. Noting its fingerprint here keeps refreshWearingNow
// from taking the content just shown for a change and refreshing again.
void noteWearingShown(const char* key) {
  g_wearingPage = ui::findPage(key);
  g_wearingSignature = g_wearingPage >= 0 ? wearingFingerprint(g_wearingPage) : 0;
}

// All clocks run on the now passed in, so it has to come from one steadily rising time source.
void tick(double now) {
  refreshKitPins(now);
  stayUndressedTick(now);
  keepPlayerUndressed(now);
}

void resetUndress() {
  g_stay = false;
  g_nextWearing = g_nextSweep = 0;
  g_wearingPage = -1;
  g_wearingSignature = 0;
  g_seenPlayer = game::Entity{};
  g_player = PlayerUpkeep{};
}

}  // namespace wardrobe
