// Ped model names, outfit variants, the model rows and the model change job.
#include "peds/peds.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/custody.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/story.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/animals.h"
#include "peds/looks.h"
#include "peds/wearlook.h"
#include "player/pages.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "wardrobe/wardrobe.h"

namespace peds {

namespace {
// Names ped models, groups them into outfit variants, lists them as menu rows and carries out a
// change of the player's model. Models come from models::list(models::kPeds) and are looked up by
// key. A row built by addModelRows ends in queueSpawn or queueModelChange; the latter's job runs
// changeOrWearModel, which wears a look, becomes a saved look, changes the model outright or hands
// Jason and Lucia to becomeLead. The two flags below steer only the rows, and are read while these
// are built.
bool g_spawnMode = false;
bool g_showRejected = false;

// A negative state means rejected. Zero, not checked yet, is listed like an accepted model.
bool listed(const models::Model& m) { return m.state >= 0 || g_showRejected; }

std::string stripDigits(const std::string& name) {
  // Cuts only the digits at the end: "ab_012" gives "ab_", and a name of digits alone gives an
  // empty string, which nextOutfit tests for.
  size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  return name.substr(0, end);
}

// Models not rejected that pass the test, one per key, sorted by name.
std::vector<const models::Model*> variantsWhere(bool (*test)(const std::string&, const std::string&),
                                                const std::string& arg) {
  std::vector<const models::Model*> out;
  std::set<uint64_t> seen;
  for (const models::Model& m : models::list(models::kPeds)) {
    // The insert stands last on purpose: a rejected or unmatched entry must not claim its key and
    // hide a later entry that would pass.
    if (m.state < 0 || !test(m.name, arg) || !seen.insert(m.key).second) continue;
    out.push_back(&m);
  }
  // Plain text order, so with uneven digits "ab_10" comes before "ab_2".
  std::sort(out.begin(), out.end(), [](const models::Model* a, const models::Model* b) { return a->name < b->name; });
  return out;
}

bool stemAndDigits(const std::string& name, const std::string& stem) {
  // At least one character must follow the stem, so the bare stem is no variant of itself.
  if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return false;
  for (size_t i = stem.size(); i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}
bool startsWith(const std::string& name, const std::string& prefix) { return name.rfind(prefix, 0) == 0; }

// Whether text holds want (already folded, util::foldCase), case folded over
// the whole text; without a copy while the text is ASCII.
bool holdsLower(const std::string& text, const std::string& want) {
  // Read as unsigned char, because where char is signed a byte of 0x80 or more would be negative
  // and miss the test.
  for (unsigned char c : text)
    if (c >= 0x80) return util::foldCase(text).find(want) != std::string::npos;
  if (want.size() > text.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; };
  for (size_t i = 0; i + want.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < want.size() && lower(text[i + j]) == want[j]) ++j;
    if (j == want.size()) return true;
  }
  return false;
}

// "%016llX" of the key, without the formatter (one per model row).
void appendHex(std::string& out, uint64_t key) {
  static const char kHex[] = "0123456789ABCDEF";
  // Sixteen digits from the highest four bits down, leading zeros kept: 0x2A gives fourteen zeros
  // and then 2A.
  for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(key >> shift) & 15];
}

bool isAnimalKey(uint64_t key) {
  const models::Model* m = models::find(models::kPeds, key);
  // A key outside the catalogue counts as no animal, so changeOrWearModel may still try to wear
  // it.
  return m && isAnimalCategory(m->category);
}
}  // namespace

bool& spawnMode() { return g_spawnMode; }
bool& showRejected() { return g_showRejected; }

std::string modelTitle(const models::Model& model) {
  const size_t at = model.tags.find("name=");
  if (at == std::string::npos) return models::prettyName(model.name);
  // The 5 skips "name=" itself. Tags of "a=1;name=Old Man;b=2" give "Old Man"; without a closing
  // semicolon the title runs to the end.
  const size_t from = at + 5, end = model.tags.find(';', from);
  return model.tags.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string modelName(uint64_t key) {
  const models::Model* m = models::find(models::kPeds, key);
  if (m) return i18n::trName("ped", m->name, modelTitle(*m));
  return util::format("0x%016llX", (unsigned long long)key);
}

// Tries two groupings: names that differ only in their closing digits, then, if that finds fewer
// than two, names alike up to their fifth underscore. Steps wrap round at both ends, and the two
// results are written only when true is returned.
bool nextOutfit(uint64_t key, int step, uint64_t* outKey, std::string* outName) {
  const models::Model* m = models::find(models::kPeds, key);
  if (!m) return false;
  std::vector<const models::Model*> variants;
  const std::string stem = stripDigits(m->name);
  // Needs closing digits and something before them; an empty stem would group every name made of
  // digits alone.
  if (stem.size() < m->name.size() && !stem.empty()) variants = variantsWhere(stemAndDigits, stem);
  if (variants.size() < 2) {
    size_t pos = std::string::npos;
    int found = 0;
    // Finds the fifth underscore. In "a_b_c_d_e_x" it is at 9, so the shared prefix is
    // "a_b_c_d_e_". With fewer underscores pos stays npos and no second grouping is tried.
    for (size_t i = 0; i < m->name.size() && found < 5; ++i)
      if (m->name[i] == '_' && ++found == 5) pos = i;
    if (pos != std::string::npos) variants = variantsWhere(startsWith, m->name.substr(0, pos + 1));
  }
  const size_t n = variants.size();
  if (n < 2) return false;
  // Stays 0 when the model itself is not among the variants, as variantsWhere leaves out rejected
  // ones; the step then counts from the first variant.
  size_t j = 0;
  for (size_t i = 0; i < n; ++i)
    if (variants[i]->key == key) {
      j = i;
      break;
    }
  // Any step below 1, zero included, goes back. Adding n before taking 1 keeps the unsigned index
  // from wrapping: with n = 3, j = 0 goes back to 2, and j = 2 goes forward to 0.
  const models::Model* answer = variants[step >= 1 ? (j + 1) % n : (j + n - 1) % n];
  if (outKey) *outKey = answer->key;
  if (outName) *outName = answer->name;
  return true;
}

// The slash in the prefix keeps out a category that merely begins with the same letters.
bool isAnimalCategory(const std::string& path) { return path == "Animals" || path.rfind("Animals/", 0) == 0; }

std::string categoryPart(const std::string& path, int n) {
  const std::vector<std::string> parts = util::split(path, '/');
  return n >= 0 && (size_t)n < parts.size() ? parts[n] : std::string();
}

void addModelRows(ui::Menu& page, const std::vector<int32_t>& indexes, const std::string& filter) {
  const std::string want = util::foldCase(filter);
  const std::vector<models::Model>& all = models::list(models::kPeds);
  // Every ped model can be listed here: the texts that are the same for every
  // row are translated once.
  const std::string verb =
      i18n::tr(g_spawnMode ? "Spawn" : (*wearlook::modeOption() == 1 ? "Become" : "Wear the look of"));
  const std::string states[3] = {i18n::tr("REJECTED by this game build"), i18n::tr("not checked yet"),
                                 i18n::tr("accepted by the game")};
  // Holds the keys of this call only; a second call for the same page starts with an empty set.
  std::unordered_set<uint64_t> added;
  added.reserve(indexes.size());
  page.rows.reserve(page.rows.size() + indexes.size());
  for (int32_t index : indexes) {
    if (index < 0 || (size_t)index >= all.size()) continue;
    const models::Model& m = all[index];
    if (!listed(m)) continue;
    const std::string title = modelTitle(m);
    const std::string label = i18n::trName("ped", m.name, title);
    // The filter may match the raw model name, the title or the translated label. An empty filter
    // lets every row through.
    if (!want.empty() && !holdsLower(m.name, want) && !holdsLower(title, want) && !holdsLower(label, want)) continue;
    // Comes after the filter, so an entry that failed it doesn't block a later one with the same
    // key that matches.
    if (!added.insert(m.key).second) continue;
    const std::string& state = states[m.state > 0 ? 2 : m.state < 0 ? 0 : 1];
    const uint64_t key = m.key;
    // Copied while the row is built, so that a press does what the help text says even if the mode
    // has been switched since.
    const bool spawn = g_spawnMode;
    // "%s this ped. Model \"%s\", key 0x%016llX, %s."
    std::string help;
    // The fixed text takes 18 + 9 + 2 + 1 characters and the key 16, 46 in all, so 48 avoids
    // growing the string again.
    help.reserve(verb.size() + m.name.size() + state.size() + 48);
    help.append(verb).append(" this ped. Model \"").append(m.name).append("\", key 0x");
    appendHex(help, key);
    help.append(", ").append(state).append(".");
    std::string hex;
    hex.reserve(16);
    appendHex(hex, key);
    page.addAction(label, help, [key, label, spawn] {
      if (spawn)
        queueSpawn(key, label);
      else
        queueModelChange(key, label);
    });
    page.thing("ped", hex);
    if (m.state < 0) page.notInThisBuild();
  }
}

void becomeLead(bool isJason);

void noteBecame(const std::string& name) {
  // Counts on the ped the player has now, so the body change must be finished before this is
  // called.
  const int count = looks::countOwn(game::playerPed());
  if (count < 2)
    util::notify("You are now %s", name.c_str());
  else
    util::notify("You are now %s: %d looks in Wardrobe > Character Looks", name.c_str(), count);
}

// Runs the loop body once, or twice when a look of a lead not yet played is wanted: the first pass
// swaps to that lead, the second applies the look. It belongs in a job, as queueModelChange does
// it.
void changeOrWearModel(uint64_t key, const std::string& name, int look) {
  while (game::isPedModel(key)) {
    const int lead = game::storyCharacterOfModel(key);
    // Either no story character's model, or the lead being played right now in their own body. Any
    // other lead goes through the character swap below.
    if (lead == -1 || (!game::isAway() && lead == game::storyCharacter())) {
      if (*wearlook::modeOption() == 0 && !isAnimalKey(key)) {
        std::string reason;
        // Zero means the look can't be worn, and the code goes on to become the model instead;
        // other results end the job here.
        const int worn = wearlook::wear(key, look == kNoLook ? 0 : look, &reason);  // none: its first look
        if (worn != 0) return;  // -1: it failed after its own notice
        util::log("wear look: %s: %s; becoming it instead", name.c_str(), reason.c_str());
        util::notifyResult(
            "%s can't be worn as a look (%s): you became %s instead. Missions and the phone need Restore Original "
            "Character",
            name.c_str(), i18n::tr(reason).c_str(), name.c_str());
      }
      // A numbered look is left wholly to the wardrobe, without the notice and animal step that
      // follow a plain change.
      if (look != kNoLook) {
        wardrobe::becomeSavedLook(key, look);
        return;
      }
      if (!game::changeModel(key)) {
        util::notify("The game didn't switch to %s (Torvalen.log)", name.c_str());
        return;
      }
      noteBecame(name);
      // The player's ped is asked for again after the change, and the animal step is skipped while
      // nothing listens for it.
      if (game::listeners().playerIsAnimal.any()) animals::onBecome(game::playerPed());
      return;
    }
    becomeLead(lead == 1);
    // Goes round again only if a look was asked for and the swap really led to that character.
    // Otherwise a failed swap would repeat without end.
    if (!(look != kNoLook && !game::isAway() && lead == game::storyCharacter())) return;
  }
  util::notify("%s is not a ped model in this game build", name.c_str());
}

// In their own body, the lead already played only loses a story character's look or is told so. In
// every other case the character swap runs, and its result is 1 for swapped, 0 for already there
// and negative for failed.
void becomeLead(bool isJason) {
  const char* who = isJason ? "Jason" : "Lucia";
  const bool storyLook = wearlook::isOnPlayer() && game::storyCharacterOfModel(wearlook::lookModel()) >= 0;
  std::string reason;
  if (!game::isAway()) {
    if (game::storyCharacter() == (isJason ? 1 : 0)) {
      if (storyLook) {
        wearlook::revert(&reason, 0);
        util::notify("You're %s, as yourself again", i18n::tr(who).c_str());
      } else {
        util::notify("You're already %s", i18n::tr(who).c_str());
      }
      return;
    }
    // A look that won't come off is logged but doesn't hold up the swap.
    if (storyLook && wearlook::revert(&reason, 0) < 0)
      util::log("become %s: the other lead's look didn't come off yet; swapping anyway", who);
  }
  std::string error;
  const int result = player::swapCharacter(isJason ? 1 : 0, &error);
  // The error text is added for a negative result only, where the line ends in "couldn't: ".
  util::log("become %s: %s%s", who, result == 1 ? "swapped" : result == 0 ? "already" : "couldn't: ",
            result < 0 ? error.c_str() : "");
  player::swapNotice(isJason ? 1 : 0, result, error);
  ui::refresh();
}

void queueModelChange(uint64_t key, const std::string& name) {
  // Key and name are copied into the job, since it runs after this call has returned.
  jobs::enqueue(util::format("Changing model to %s", name.c_str()).c_str(),
                [key, name] { changeOrWearModel(key, name, kNoLook); });
}

// resetStarred is not called here because resetStory already does it.
void resetState() {
  g_spawnMode = false;
  g_showRejected = false;
  resetSpawner();
  resetNearby();
  resetStory();
  resetSavedNpcs();
}

}  // namespace peds
