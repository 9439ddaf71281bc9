// Starred looks: looks starred in the wardrobe's Character Looks, kept in
// saved_character_looks.ini, and the Saved Character Looks pages.
#include <cstdlib>

#include "core/folders.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "peds/pages.h"
#include "peds/peds.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "wardrobe/wardrobe.h"

namespace peds {

namespace {
constexpr const char* kHeader =
    "# Lumicade saved character looks (Model Changer > Saved Character Looks): <model key>.<look> = 1\n";

// Set before the file is read, so a missing or unreadable file isn't tried again on each call.
// Only resetStarred clears it.
bool g_loaded = false;
// Kept in file order, with new stars at the end. After loading, it changes only once the file has
// been written, so memory never runs ahead of the disk.
std::vector<StarredLook> g_list;
// Set by a row's link in buildSavedLooksPage and read by buildSavedLookPage, which has no other
// way to learn which look was picked.
StarredLook g_selected;

// Needed before strtoull, which would also take leading spaces, a sign or an "0x" prefix. An empty
// string fails too.
bool allOf(const std::string& s, bool hex) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(hex && letter)) return false;
  }
  return true;
}

// "<hex key>.<decimal look>"; false for anything else, a zero key or a look
// past 32 bits.
bool parseKey(const std::string& text, StarredLook* out) {
  // Splits at the first dot. A second one ends up in the look part and fails the digit check
  // there.
  const size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return false;
  const std::string key = text.substr(0, dot), look = text.substr(dot + 1);
  if (!allOf(key, true) || !allOf(look, false)) return false;
  // Leading zeros don't count towards the 16 digits that fit 64 bits, so the padded keys
  // writeStarredLooks makes pass. A key of nothing but zeros has no first digit and is refused.
  const size_t lead = key.find_first_not_of('0');
  if (lead == std::string::npos || key.size() - lead > 16) return false;
  // Ten digits can't overflow strtoull, so the range check below sees the true number. Here all
  // zeros is fine: look 0 is valid.
  const size_t lookLead = look.find_first_not_of('0');
  if (lookLead != std::string::npos && look.size() - lookLead > 10) return false;
  const unsigned long long index = strtoull(look.c_str(), nullptr, 10);
  // The cast to int32_t needs this bound: 2147483647 passes, while 2147483648 is refused instead
  // of turning negative.
  if (index > 0x7FFFFFFFull) return false;
  out->key = strtoull(key.c_str(), nullptr, 16);
  out->look = (int32_t)index;
  return true;
}

bool contains(const std::vector<StarredLook>& list, const StarredLook& s) {
  for (const StarredLook& x : list)
    if (x == s) return true;
  return false;
}

std::string lookName(uint64_t key) { return models::prettyName(modelName(key)); }
// Used for row keys. A key models::find doesn't know is shown as 16 hex digits, such as
// 0x00000000000000AB.
std::string englishLookName(uint64_t key) {
  const models::Model* m = models::find(models::kPeds, key);
  return models::prettyName(m ? modelTitle(*m) : util::formatEnglish("0x%016llX", (unsigned long long)key));
}
}  // namespace

std::wstring starredLooksPath() { return util::dataFolder() + L"saved_character_looks.ini"; }

void loadStarredLooks() {
  if (g_loaded) return;
  g_loaded = true;
  g_list.clear();
  util::Ini ini;
  if (!util::readIni(ini, starredLooksPath())) return;
  for (const auto& [key, value] : ini.pairs) {
    if ((int)g_list.size() >= kMaxStarredLooks) break;
    StarredLook s;
    // Skipped lines never enter g_list, so they aren't in the list a later toggle writes either.
    // Duplicates must go because toggleStarredLook erases a single match.
    if (util::trim(value) != "1" || !parseKey(key, &s) || contains(g_list, s)) continue;
    g_list.push_back(s);
  }
}

const std::vector<StarredLook>& starredLooks() {
  loadStarredLooks();
  return g_list;
}

// Takes the list as a parameter so that a caller can write a changed copy before adopting it. Key
// 0xAB with look 3 becomes "00000000000000AB.3", which parseKey reads back.
bool writeStarredLooks(const std::vector<StarredLook>& list) {
  util::Ini ini;
  for (const StarredLook& s : list)
    ini.pairs.emplace_back(util::format("%016llX.%d", (unsigned long long)s.key, s.look), "1");
  return util::writeIni(ini, starredLooksPath(), kHeader);
}

// Changes a copy, writes it, and only then makes it the list. If the write fails, the star stays
// as it was in memory.
void toggleStarredLook(uint64_t key, int32_t look) {
  if (!key || look < 0) return;
  loadStarredLooks();
  std::vector<StarredLook> copy = g_list;
  const StarredLook s{key, look};
  const bool starring = !contains(copy, s);
  // The limit applies to adding only, so a full list can still be made shorter.
  if (starring) {
    if ((int)copy.size() >= kMaxStarredLooks) {
      util::notify("Saved Character Looks is full (%d): take a star off first", kMaxStarredLooks);
      return;
    }
    copy.push_back(s);
  } else {
    for (size_t i = 0; i < copy.size(); ++i)
      if (copy[i] == s) {
        copy.erase(copy.begin() + (ptrdiff_t)i);
        break;
      }
  }
  if (!writeStarredLooks(copy)) {
    util::notifyUnsaved("Couldn't write saved_character_looks.ini");
    return;
  }
  g_list = std::move(copy);
  util::notify(starring ? "Look %d starred in Model Changer > Saved Character Looks"
                        : "Look %d taken out of Saved Character Looks",
               look);
  ui::refresh();
}

bool isLookStarred(uint64_t key, int32_t look) { return contains(starredLooks(), {key, look}); }

// The reference is writable, so a caller can choose the look the single-look page will show.
StarredLook& selectedLook() { return g_selected; }

// The look goes on in the callback, because it needs the ped that the spawn hands over.
void spawnStarredLook(uint64_t key, int32_t look) {
  queueSpawn(key, lookName(key), [look](const Entity& ped) { wardrobe::putLookOn(ped, look); });
}

void queueBecomeLook(uint64_t key, int32_t look) {
  const std::string name = lookName(key);
  jobs::enqueue(util::format("Changing model to %s", name.c_str()).c_str(),
                [key, name, look] { changeOrWearModel(key, name, look); });
}

void buildSavedLooksPage(ui::Menu& m) {
  const std::vector<StarredLook>& list = starredLooks();
  if (list.empty()) {
    m.addInfo("No Saved Looks", "Star a look to keep it here: open Character Looks and press Right on a look.",
              [] { return util::format("0 / %d", kMaxStarredLooks); });
    return;
  }
  for (const StarredLook& s : list) {
    // The row's callbacks hold their own copy. A reference into g_list would dangle once
    // toggleStarredLook replaces the list.
    const StarredLook look = s;
    m.addLink(util::format("%s, Look %d", lookName(s.key).c_str(), s.look), savedLookPage(),
              "Select: spawn it, become it or take the star off. Right: spawn it now.",
              [look] { g_selected = look; })
        .rowKey(util::formatEnglish("%s, Look %d", englishLookName(s.key).c_str(), s.look))
        .onRight([look] { spawnStarredLook(look.key, look.look); }, "Spawn");
  }
  m.addInfo("Saved", "Starred looks are kept between game sessions (Lumicade\\saved_character_looks.ini).",
            [] { return util::format("%zu / %d", starredLooks().size(), kMaxStarredLooks); });
}

void buildSavedLookPage(ui::Menu& m) {
  // A copy, so the page's actions stay with the look it was built for even if another is selected
  // later.
  const StarredLook s = g_selected;
  // Covers a page built again after its star was removed: it shows a plain row instead of actions.
  if (!isLookStarred(s.key, s.look)) {
    m.addInfo("Look", "The star was taken off this look.", [] { return i18n::tr("none"); });
    return;
  }
  const std::string name = lookName(s.key);
  m.addInfo("Look", "The model and its look.", [name, s] { return util::format("%s, Look %d", name.c_str(), s.look); });
  m.addAction("Spawn in This Look", "Spawn this model 3 m in front of you, in this look.",
              [s] { spawnStarredLook(s.key, s.look); });
  m.addAction("Become This Look",
              "Wear Their Look: you stay Jason or Lucia in this look. Become Them: you become this model (Restore "
              "Original Character brings you back).",
              [s] { queueBecomeLook(s.key, s.look); });
  m.addAction("Remove Star", "Take this look out of Saved Character Looks.", [s] {
    toggleStarredLook(s.key, s.look);
    ui::back();
  });
}

// Writes nothing. The next use of the list reads the file again.
void resetStarred() {
  g_loaded = false;
  g_list.clear();
  g_selected = {};
}

}  // namespace peds
