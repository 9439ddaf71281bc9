// Pieces the game knows for a body only once an NPC model whose kit holds
// them has loaded: the kit models asked for one after another until it does.
#include "core/clock.h"
#include "core/hookapi.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/looks.h"
#include "peds/metaped.h"
#include "wardrobe/dressing.h"
#include "wardrobe/lookups.h"
#include "wardrobe/storywardrobe.h"

namespace wardrobe {
namespace {
// Seconds. The total caps the per-model limit: if the first model uses its full 8, the second has
// 4 left.
constexpr double kPerModel = 8.0, kInAll = 12.0;
}

bool registerKitPiece(uint32_t item, int32_t variant, const game::Entity& ped) {
  const int32_t known = metaped::hasItemForBody(item, (uint32_t)variant);
  if (known == 1) {
    // A piece already known gets no new pin. It is only added to the first of its kit models that
    // is pinned already.
    if (!kitPins().empty())
      for (uint64_t model : kitModels(item))
        for (const KitPin& p : kitPins())
          if (p.model == model) {
            pinKit(model, item);
            return true;
          }
    return true;
  }
  // Only 0 means the game doesn't know the piece. An answer that is neither 0 nor 1 is taken as
  // registered, so nothing is loaded on a guess.
  if (known != 0) return true;
  const std::vector<uint64_t> models = kitModels(item);
  if (models.empty()) {
    loaderReason() = "no NPC kit the game has defines it for this body";
    util::log("wardrobe: kit for %08X: the game doesn't know it for gender %d and no kit to register is listed",
              (unsigned)item, (int)variant);
    return false;
  }
  const double start = util::now();
  for (uint64_t model : models) {
    const double t0 = util::now();
    double nextAsk = 0;
    int asks = 0;
    std::string reason;
    while (util::now() - t0 < kPerModel) {
      // This leaves only the inner loop, but a passed total limit or a missing ped stops each
      // later model at the same test, before it is asked for.
      if (util::now() - start >= kInAll || !game::entityExists(ped) || pickSuperseded()) break;
      // Starting at 0 makes the first pass ask at once. After that the request is repeated at most
      // once a second, while the check for the piece runs on every pass.
      if (util::now() >= nextAsk) {
        // A result below 1 gives up on this model and moves on to the next, keeping the reason for
        // the log.
        if (looks::requestDefaultLook(model, &reason) < 1) break;
        ++asks;
        nextAsk = util::now() + 1.0;
      }
      if (metaped::hasItemForBody(item, (uint32_t)variant) == 1) {
        pinKit(model, item);
        util::log("wardrobe: kit for %08X: registered with model %016llX's kit in %.1f s (%d asks)", (unsigned)item,
                  (unsigned long long)model, util::now() - t0, asks);
        return true;
      }
      hookapi::scriptWait(100);
    }
    util::log("wardrobe: kit for %08X: model %016llX's kit didn't register it (%d asks, %.1f s)%s%s", (unsigned)item,
              (unsigned long long)model, asks, util::now() - t0, reason.empty() ? "" : ": ", reason.c_str());
  }
  loaderReason() = "the NPC kit it comes from didn't load";
  return false;
}

}  // namespace wardrobe
