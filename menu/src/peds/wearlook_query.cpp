// Wear Their Look: the readers of what a ped wears, who a ped is, the body
// classes, the queries other features ask, and the page's rows.
#include <algorithm>
#include <functional>

#include "core/format.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/story.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/bodytable_synthetic.h"
#include "peds/models.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "ui/nav.h"

namespace wearlook {

// Gives each piece one number to go by: its item if it has one, otherwise its component. On
// failure the list is left empty. A ped with nothing on still returns true, unlike in readItems().
bool readTags(const game::Entity& ped, std::vector<TaggedPiece>* out) {
  out->clear();
  std::vector<metaped::Worn> worn;
  if (!game::entityExists(ped) || !metaped::readWorn(ped, &worn)) return false;
  out->reserve(worn.size());
  for (const metaped::Worn& w : worn) out->push_back({w.category, w.item ? (uint64_t)w.item : w.component});
  return true;
}

// Leaves out pieces without an item number and returns false if none remain, so callers treat an
// empty result as a failed reading and keep what they have stored.
bool readItems(const game::Entity& ped, std::vector<metaped::Worn>* out) {
  out->clear();
  std::vector<metaped::Worn> worn;
  if (!game::entityExists(ped) || !metaped::readWorn(ped, &worn)) return false;
  for (const metaped::Worn& w : worn)
    if (w.item) out->push_back(w);
  return !out->empty();
}

// Covers what a player would change as clothes or accessories. Body layers and hair are left out
// because watchLanding() uses those to recognize the look. Empty can mean a failed read as well as
// no such pieces.
std::vector<metaped::Worn> readOutfitPieces(const game::Entity& ped) {
  std::vector<metaped::Worn> items, out;
  if (!readItems(ped, &items)) return out;
  for (const metaped::Worn& w : items)
    if (metaped::isWearableCategory(w.category) && !metaped::isBodyLayerCategory(w.category) &&
        !metaped::isHairCategory(w.category))
      out.push_back(w);
  return out;
}

int characterOf(const game::Entity& ped) {
  if (!game::entityExists(ped)) return -1;
  if (game::characterPed(kLuciaId) == ped) return kLucia;
  if (game::characterPed(kJasonId) == ped) return kJason;
  return -1;
}

std::string modelTitle(uint64_t modelKey) { return models::prettyName(peds::modelName(modelKey)); }

const BodyRow* bodyTable(size_t* count) {
  *count = sizeof kBodyRows / sizeof kBodyRows[0];
  return kBodyRows;
}

// A binary search, so kBodyRows must stay sorted by rising hash; a row out of order can be missed.
// Returns 0 for a hash that isn't in the table.
char bodyClassOfHash(uint32_t hash) {
  size_t n = 0;
  const BodyRow* rows = bodyTable(&n);
  const BodyRow* end = rows + n;
  const BodyRow* at = std::lower_bound(rows, end, hash, [](const BodyRow& r, uint32_t h) { return r.hash < h; });
  return at != end && at->hash == hash ? at->bodyClass : 0;
}

// The table has the first word, and the name decides only when it has no class for the model. A
// name containing "_m_" then gives 'm', in upper or lower case. Animals, unknown models and names
// with neither mark give 0.
char bodyClass(uint64_t modelKey) {
  const models::Model* m = models::find(1, modelKey);
  if (!m || m->category.rfind("Animals", 0) == 0) return 0;
  if (const char c = bodyClassOfHash(util::joaat(m->name.c_str()))) return c;
  const std::string lower = util::toLower(m->name);
  if (lower.find("_f_") != std::string::npos) return 'f';
  if (lower.find("_m_") != std::string::npos) return 'm';
  return 0;
}

// -1 means no preference, as for the classes 'i' and 'k' and for 0, and wear() then doesn't switch
// character.
int fitFor(char c) {
  if (c == 'f' || c == 'F') return kLucia;
  if (c == 'm' || c == 'M' || c == 'b') return kJason;
  return -1;
}

std::string statusText() {
  load();
  const int c = characterOf(game::storyCharacterPed());
  if (c < 0) return i18n::tr("-");
  const std::string name = i18n::tr(characterName(c));
  if (!wornLook(c).on) return util::format(i18n::tr("%s as themselves").c_str(), name.c_str());
  std::string text = util::format(i18n::tr("%s as %s").c_str(), name.c_str(), modelTitle(wornLook(c).model).c_str());
  if (lookWatch(c).keepPaused) text += " " + i18n::tr("(paused)");
  return text;
}

namespace {
// The player's character when it wears a look; -1 after the notice.
int wearingCharacter() {
  load();
  const int c = characterOf(game::playerPed());
  if (c < 0 || !wornLook(c).on) {
    util::notify("Wear a character's look first (Model Changer > Choose a Model)");
    return -1;
  }
  return c;
}
}  // namespace

void wearAgain() {
  const int c = wearingCharacter();
  if (c < 0) return;
  // Clears the pause and the count that caused it; with the old count left in place, tick() could
  // pause again at the next put-back.
  lookWatch(c).keepPaused = false;
  session().putBacks = 0;
  jobs::enqueue(i18n::tr("Putting the look back").c_str(), [c] {
    // putBack is false because the user asked for this, so a failure is shown. The character is
    // the one from when the job was queued, while the ped is read when it runs.
    build(c, game::playerPed(), false);
    ui::refresh();
  });
}

void stepOutfit(int step) {
  const int c = wearingCharacter();
  if (c < 0) return;
  jobs::enqueue(i18n::tr("Changing the look").c_str(), [c, step] { stepOutfitJob(c, step); });
}

bool isOnPlayer() {
  load();
  const int c = characterOf(game::playerPed());
  return c >= 0 && wornLook(c).on;
}

bool isOn(const game::Entity& ped) {
  load();
  const int c = characterOf(ped);
  return c >= 0 && wornLook(c).on;
}

bool anyOn() {
  load();
  return wornLook(kLucia).on || wornLook(kJason).on;
}

bool anyLookOrGuard() {
  load();
  return anyOn() || wayBack(kLucia).guard || wayBack(kJason).guard;
}

// Lucia is 1 and Jason is 2, so 3 means both wear a look.
int onMask() {
  load();
  return (wornLook(kLucia).on ? 1 : 0) | (wornLook(kJason).on ? 2 : 0);
}

uint64_t lookModel() {
  load();
  const int c = characterOf(game::storyCharacterPed());
  return c >= 0 && wornLook(c).on ? wornLook(c).model : 0;
}

// Unlike lookModel(), this doesn't check that the look is on, and 0 is also the answer when there
// is no story character. Ask lookModel() first to tell these apart.
int lookIndex() {
  load();
  const int c = characterOf(game::storyCharacterPed());
  return c >= 0 ? wornLook(c).look : 0;
}

// -1 is a ped that is neither character. Without a look marked as on, the ped's pieces are
// searched, so leftovers of an earlier look still give 1.
int hasLookPieces(const game::Entity& ped) {
  load();
  const int c = characterOf(ped);
  if (c < 0) return -1;
  if (wornLook(c).on) return 1;
  std::vector<metaped::Worn> pieces;
  return findLookPieces(c, ped, &pieces, false, true) > 0 ? 1 : 0;
}

// True from the start of build() or rebuildAfterChange() until it ends, waits included.
bool isRebuilding() { return session().building; }

}  // namespace wearlook
