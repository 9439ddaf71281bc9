// The Clothing page for any ped: its rows by the kind of dressing target,
// Wear Their Clothes and the two Character Looks actions.
#include "wardrobe/pedpage.h"

#include "body/failsafe.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/looks.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pedpages.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/tolist.h"
#include "wardrobe/undress.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
// Index into the ui's page table, -1 until the page is first asked for. Use it through
// pedClothingPage(), which checks the range and the key first, so a number that now belongs to
// another page is not reused.
int32_t g_page = -1;
// A single entry for the last ped asked about. An `at` below zero means nothing is cached. `look`
// can't serve for that, since -1 is also a real answer: this ped wears no recorded look.
struct LookCache {
  game::Entity ped;
  double at = -1;
  int32_t look = -1;
} g_look;

std::string tr(const std::string& text) { return i18n::tr(text); }
// Mode 0 dresses the character you control and mode 1 the selected ped. Mode 2 also goes down the
// player's branches, but blockedByWornLook() may stop a look change there first.
int32_t kind() { return clothingTargetRecord().mode; }
// Adds no row when the target page can't be found, so the sub-pages have to be registered before
// the first call. Passing nullptr for value makes an empty function, and the row then gets no
// value text.
void link(ui::Menu& m, const char* label, const char* id, const char* help, std::function<std::string()> value) {
  const int32_t page = ui::findPage(id);
  if (page < 0) return;
  m.addLink(label, page, help, nullptr);
  if (value) m.value(std::move(value));
}
// The look kept in the ped's record for this very ped and model, else -1.
int32_t recordedLook(const game::Entity& ped) {
  const PedRecord* r = findPedRecord(ped);
  // A look index means something for one model's list alone, so a record made before the ped
  // changed model counts as no look.
  if (!r || r->ped != ped || r->model != game::entityModel(ped)) return -1;
  return r->putOnLook;
}
}  // namespace

// Looks the page up by key before adding it, so repeated calls don't make duplicates. The builder
// is set just when the stored index no longer fits; otherwise the one installed by
// registerPedClothingPages() stays in place.
int32_t pedClothingPage() {
  if (g_page < 0 || g_page >= ui::pageCount() || ui::pageKey(g_page) != "wardrobe_ped") {
    g_page = ui::findPage("wardrobe_ped");
    if (g_page < 0) g_page = ui::addPage("Clothing", "wardrobe_ped");
    ui::page(g_page).builder = buildPedClothingPage;
  }
  return g_page;
}

int32_t targetLook() {
  const game::Entity ped = targetPed();
  const double now = util::now();
  // The ped is compared as well as the age, so a change of target is answered afresh at once. A
  // cached -1 is returned like any other answer.
  if (g_look.ped == ped && g_look.at >= 0 && now - g_look.at < 0.25) return g_look.look;
  g_look.ped = ped;
  g_look.at = now;
  g_look.look = game::entityExists(ped) ? recordedLook(ped) : -1;
  return g_look.look;
}

// Registration comes first because link() leaves out rows whose page doesn't exist yet. Mode, ped
// and alive state are read once at the top, so the rows that depend on them agree with each other
// within one build.
void buildPedClothingPage(ui::Menu& m) {
  registerPedClothingPages();
  const int32_t k = kind();
  const game::Entity ped = targetPed();
  const bool alive = isAlive(ped);
  m.addInfo(k == 0 ? "Character" : "Ped",
            k == 0 ? "The model you control now. Jason and Lucia use their own wardrobe here."
                   : "The ped selected in the NPC Inspector (or the one you spawned last with the Ped Spawner).",
            targetNameValue);
  if (k == 1)
    m.addAction("Select Nearest Ped",
                "Dress someone else here: the person you face within 10 m, else the nearest within 40 m. They also "
                "become the NPC Inspector's ped.",
                selectNearestPed);
  std::string reason;
  // A missing loader adds this row but doesn't end the build. wearTheirClothes() tests the loader
  // again when pressed and gives the reason as a notice.
  if (!metaped::loaderAvailable(&reason))
    m.addInfo("Clothing", reason, [] { return tr("unavailable"); }).notInThisBuild();
  if (k == 1 && alive)
    m.addAction("Wear Their Clothes",
                "Puts everything this ped has on (clothes, accessories, hair) on the character you control. You stay "
                "you: no model change. Pieces made for the other body may not fit. Put Clothes Back undoes it.",
                wearTheirClothes)
        .experimental()
        .since("0.13.1");
  link(m, "Wearing Now", "wardrobe_live_wearing",
       "Every piece on this ped, its own clothes included. Select one to take it off.",
       wearingCountValue);
  m.addAction("Take Off Everything",
              "Takes off every clothing piece and accessory, underwear included. Hair, face and body stay.",
              takeOffEverythingOnTarget);
  if (k == 0) {
    m.addToggle("Stay Undressed", &stayUndressed(),
                "Keeps you undressed: clothes the game puts back come off again within half a second. Turns off when "
                "you put something on.",
                [] {
                  const game::Entity me = game::playerPed();
                  // The own clothes are recorded before toggleStayUndressed() gets control, so the
                  // record can't already reflect what that call changes.
                  if (stayUndressed() && game::entityExists(me)) rememberOwnClothes(me);
                  toggleStayUndressed();
                })
        .experimental()
        .noRemember();
  } else if (alive) {
    const PedRecord* r = findPedRecord(ped);
    // The toggle needs a bool that outlives this build, so it points into the target record. That
    // field is refilled from the ped's own record on each build, which makes it follow a change of
    // ped; a ped without a record shows as off.
    clothingTargetRecord().stayUndressed = r && r->stayUndressed;
    m.addToggle("Stay Undressed", &clothingTargetRecord().stayUndressed,
                "Keeps this ped undressed while they're around. Turning it on also takes everything off now.",
                [ped] { toggleTargetStayUndressed(ped); })
        .experimental()
        .noRemember();
  }
  m.addAction("Put Clothes Back", "Puts this ped back in the clothes they wore before Lumicade changed them.",
              putClothesBackOnTarget);
  link(m, "Character Looks", "wardrobe_live_looks",
       "The game's looks for this ped's model, each a whole outfit, including ones it never picks at random. Select "
       "one to put it on.",
       targetLooksValue);
  link(m, "Clothing", "wardrobe_live_clothing",
       "Every top, jacket, pair of pants, shoes, hat, glasses, jewellery... Select any piece to put it on.", nullptr);
  link(m, "Hair & Body", "wardrobe_live_body",
       "Hairstyles, hair colour, facial hair, makeup, nails, tattoos, piercings, grills. Select any one to put it on.",
       nullptr);
  link(m, "Outfits", "wardrobe_live_outfits",
       "Saved outfits of any model, every piece exact. Wear one and a ped of another model becomes that model in it. "
       "15 slots, more at the bottom.",
       nullptr);
  if (k == 1) {
    m.addAction("Dress Like Me", "Puts what you're wearing on this ped. Pieces with no version for their body are left out.",
                dressLikeMe)
        .experimental();
    m.addAction("Dress Me Like This Ped",
                "Puts this ped's clothes on you when you're a model from Peds (Jason and Lucia dress from their "
                "wardrobe).",
                dressMeLikePed)
        .experimental();
  }
  // Remembered under the ped page's key wherever it is built: on the Wardrobe
  // page (the player another model) it is not the story wardrobe's option.
  m.addToggle("Both Genders", &showEveryPiece(),
              "Also list pieces made for the other gender (they may not fit). Each tagged piece then shows (Men's) or "
              "(Women's).",
              ui::refresh)
      .rememberAs("wardrobe_ped");
  m.addInfo("Note",
            "Put any catalog piece on any ped. A piece made for another body may not show. The game may redress "
            "ambient peds; peds you spawned keep their clothes.",
            nullptr);
}

// Repeats the checks the page made, since the ped can die or the selection change between the
// build and the press. Each failed check gives a notice and returns before anything is changed or
// queued.
void wearTheirClothes() {
  if (kind() != 1) {
    util::notify("Select a ped in the NPC Inspector first");
    return;
  }
  const game::Entity ped = clothingTargetRecord().ped;
  if (!isAlive(ped)) {
    util::notify("No ped to copy: select one first");
    return;
  }
  const game::Entity me = game::playerPed();
  if (!game::entityExists(me) || me == ped) {
    util::notify("That's you: pick another ped");
    return;
  }
  std::string reason;
  if (!metaped::loaderAvailable(&reason)) {
    util::notify("Clothing for peds: %s", tr(reason).c_str());
    return;
  }
  // Read now and copied into the job, so the player gets what the ped wore at the press, even if
  // that ped changes or disappears while the job waits.
  const std::vector<metaped::Worn> pieces = takeablePieces(ped);
  const std::string label = pedLabel(ped);
  if (pieces.empty()) {
    util::notify("%s has no clothes to copy", label.c_str());
    return;
  }
  const std::string name = util::format(tr("%s's clothes").c_str(), label.c_str());
  util::log("wardrobe: wear %s's clothes: %zu pieces [%s]", label.c_str(), pieces.size(), piecesLogText(pieces).c_str());
  failsafe::keepPointBefore("Wear Their Clothes");
  // Has to happen before the pieces go on: with Stay Undressed still active they would come off
  // again.
  stopStayUndressed("you put another ped's clothes on");
  jobs::enqueue(util::format(tr("Dressing in %s").c_str(), name.c_str()).c_str(),
                [me, pieces, name] {
                  reportWearTheirClothes(me, pieces, name);
                  keepDressedLook(me);
                });
}

// The index is handed to putLook() without a range check here; nextCharacterLook() keeps its own
// index below the count. The dressing itself runs later as a job, so returning from this method
// doesn't mean the look is on.
void putCharacterLook(int index) {
  const int32_t k = kind();
  if (k == 2 && blockedByWornLook()) return;
  const game::Entity ped = targetPed();
  if (!isAlive(ped)) {
    util::notify(k == 1 ? "No ped to dress: select one first" : "No character to dress");
    return;
  }
  std::string reason;
  if (!looks::available(&reason)) {
    util::notify("Character Looks: %s", tr(reason).c_str());
    return;
  }
  if (k == 1) {
    // Both flags are cleared because the page refills the first from the second. With the ped's
    // record left set, the toggle would be back on at the next build.
    clothingTargetRecord().stayUndressed = false;
    if (PedRecord* r = findPedRecord(ped)) r->stayUndressed = false;
  } else {
    failsafe::keepPointBefore("Character Looks");
    stopStayUndressed("you put a look on");
  }
  const std::string label = pedLabel(ped);
  jobs::enqueue((tr("Dressing") + " " + label).c_str(), [ped, label, index] {
    if (putLook(ped, label, index, false)) keepDressedLook(ped);
  });
}

void nextCharacterLook() {
  const game::Entity ped = targetPed();
  // With no living target the call is passed on for its checks and notices, so the wording stays
  // in one place.
  if (!isAlive(ped)) {
    putCharacterLook(0);
    return;
  }
  std::string reason;
  const int n = looks::countOwn(ped, &reason);
  // A negative count means the looks couldn't be read, with the text in reason; zero means the
  // model has none. Zero must also be turned away before the modulo below.
  if (n < 0) {
    util::notify("Character Looks: %s", tr(reason).c_str());
    return;
  }
  if (n == 0) {
    util::notify("%s has no looks of its own", pedLabel(ped).c_str());
    return;
  }
  // With 5 looks, no recorded look gives (-1 + 1) % 5 = 0, look 2 gives 3, and look 4 wraps to 0.
  // It reads the record and not targetLook(), whose cached answer could be out of date and repeat
  // a look.
  putCharacterLook((recordedLook(ped) + 1) % n);
}

// Adds nothing once the wardrobe has been read. An empty error text is taken to mean that no read
// has been tried yet.
void addUnavailableRow(ui::Menu& m) {
  if (cachedWardrobeRead()) return;
  const std::string& why = lastWardrobeError();
  m.addInfo("Wardrobe", why.empty() ? "Not read yet." : why, [] { return tr("unavailable"); });
}

void resetPedPage() {
  g_look = LookCache{};
}

}  // namespace wardrobe
