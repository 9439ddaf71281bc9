// Off states of interfaces whose areas are not in the menu yet; each goes
// when its area lands.
#include <vector>

#include "core/hookapi.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "spawner/spooner.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/pads.h"
#include "wardrobe/wardrobe.h"
#include "weapons/wallet.h"


namespace spooner {
// Replaced when the spooner lands.
bool isActive() { return false; }
}  // namespace spooner

namespace wardrobe {
// Replaced when the wardrobe lands.
void toggleStoryItem(uint32_t item) { util::log("wardrobe: not in this build: %08X not put on", (unsigned)item); }
// Replaced when the wardrobe lands.
void dressPed(const game::Entity&, uint32_t item) {
  util::log("wardrobe: not in this build: %08X not put on", (unsigned)item);
}
// Replaced when the wardrobe lands.
bool isStoryCharacter(const game::Entity&) { return false; }
}  // namespace wardrobe

namespace wallet {
namespace {
constexpr int kNotAvailable = 1;
}
// All replaced when cash editing lands: not available on any build.
int addCash(int64_t, int64_t*, int64_t*, int) { return kNotAvailable; }
int setCash(int64_t, int64_t*, int64_t*, int) { return kNotAvailable; }
bool available(std::string* why) {
  if (why) *why = resultText(kNotAvailable);
  return false;
}
int balances(int64_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  return kNotAvailable;
}
bool canPayBuckMe(std::string* why) { return available(why); }
bool canPayCharacter(std::string* why) { return available(why); }
int characterCash(const game::Entity&, int64_t*) { return kNotAvailable; }
int payBuckMe(int64_t, int64_t*, int64_t*) { return kNotAvailable; }
int payCharacter(const game::Entity&, int64_t, int64_t*, int64_t*) { return kNotAvailable; }
std::string resultText(int code) {
  static const char* const kTexts[] = {
      "ok",
      "not available on this game build",
      "no player character right now",
      "the inventory isn't ready yet",
      "no cash item in your wallet (it's empty at $0): use Add Cash first, it works from $0",
      "that amount can't be applied (it has to leave at least $1)",
      "already full (the wallet holds at most $20,000)",
      "the game code faulted; cash editing is off until you restart",
      "this character has no wallet of its own",
      "the game didn't take the payment",
      "the game took the payment, but the balance didn't go up in time",
      "the account is full for now (the game's limit for it grows with the story)",
      "BuckMe only goes up from here: the game takes money out of it when you spend or transfer it",
  };
  return code >= 0 && code <= 12 ? kTexts[code] : "?";
}
int setBuckMe(int64_t, int64_t*, int64_t*) { return kNotAvailable; }
}  // namespace wallet
