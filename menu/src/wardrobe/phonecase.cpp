// Phone cases: a case put on the story character's phone, given into their
// inventory first when they don't hold it; and the items given so far.
#include <algorithm>
#include <vector>

#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/vspawn.h"
#include "core/world.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
constexpr uint32_t kPhoneType = 0x851847C4;
// Holds each item once, since noteGivenItem() looks before it adds.
std::vector<uint32_t> g_given;
}  // namespace

void noteGivenItem(uint32_t item) {
  if (!isGivenItem(item)) g_given.push_back(item);
}
bool isGivenItem(uint32_t item) { return std::find(g_given.begin(), g_given.end(), item) != g_given.end(); }

// The work is queued because it may wait several times for the item to arrive. The name is copied
// into the job.
void changePhoneCase(uint32_t caseItem, const std::string& name) {
  jobs::enqueue(i18n::tr("Changing the phone case").c_str(), [caseItem, name] { runPhoneCase(caseItem, name); });
}

// The character is looked up when the job runs, so a switch made while it was queued decides whose
// phone is changed.
void runPhoneCase(uint32_t item, const std::string& label) {
  const game::Entity ped = characterPed();
  const std::string name = storyCharacterName();
  const char* who = isJason() ? "Jason" : "Lucia";
  if (!isAlive(ped)) {
    util::notify("%s isn't here", name.c_str());
    return;
  }
  const uint32_t inventory = inventoryIdOf(ped);
  if (!game::entityExists(ped) || inventory == 0xFFFFFFFFu) {
    util::notify("No inventory to put a phone case in");
    return;
  }
  uint8_t guid[16] = {};
  bool found = itemGuidOf(inventory, item, kPhoneType, guid);
  if (!found) {
    // Noted before the attempt, so the item counts as given even if it doesn't turn up below.
    noteGivenItem(item);
    std::string error;
    vspawn::giveItem(ped, item, 1, &error);
    // Looks up to 20 times, as the item may not appear at once. The first wait is 0 and the other
    // 19 are 100 each, 1,900 at most, and the loop ends as soon as the guid is found.
    for (int check = 0; check < 20 && !found; ++check) {
      hookapi::scriptWait(check == 0 ? 0 : 100);
      found = itemGuidOf(inventory, item, kPhoneType, guid);
    }
    util::log("wardrobe: phone case %08X for %s: given, %s", (unsigned)item, who,
              found ? "in the inventory" : "never arrived");
  }
  if (!found) {
    util::notify("%s: the game wouldn't add %s", name.c_str(), label.c_str());
    return;
  }
  // Needs the guid filled in by the successful lookup above. Any result other than 0 is reported
  // as success.
  const int32_t result = equipItemByGuid(inventory, guid, true, 0);
  util::log("wardrobe: phone case %08X on %s's phone: equip -> %d", (unsigned)item, who, (int)result);
  if (result != 0)
    util::notify("%s's phone: %s", name.c_str(), label.c_str());
  else
    util::notify("%s: the game wouldn't put %s on the phone", name.c_str(), label.c_str());
}

void resetGivenItems() { g_given.clear(); }

}  // namespace wardrobe
