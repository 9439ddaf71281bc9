/*
 * Takes single body layers off the player's story character, remembers them per model and item,
 * and takes them off again when the game restores them. A menu row only queues a job; the job
 * changes the ped, then updates the kept list and writes the ini file. The upkeep runs on the
 * tick, compares the ped's components with the last settled state and acts only when they differ.
 * It stands back while a job is busy, since both work on the same list and ped. Writing the list
 * also clears that settled state, so each change leads to a fresh check.
 */
#include "wardrobe/bodylayers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/ini.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/wearlook.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/dressing.h"
#include "wardrobe/layerspage.h"
#include "wardrobe/lookups.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
constexpr const char* kHeader =
    "# Lumicade Body Layers: the layers of Jason's and Lucia's body taken off in Wardrobe > Body Layers, kept off\n"
    "# model.item = category key-lo key-hi key-gender keyed (hex; delete a line, or the file, to stop)\n";
// At most one entry for a model and item: code that adds one calls forgetBodyLayer for the pair
// first.
std::vector<BodyLayer> g_kept;
// The components of g_seenPed at the last check that took nothing off. Empty means the next check
// must read the worn items.
std::vector<metaped::Component> g_seen;
game::Entity g_seenPed;
// g_nextCheck limits how often the upkeep runs; g_windowStart is when the current count of
// put-backs began.
double g_nextCheck = 0, g_windowStart = 0;
int g_count = 0;

std::wstring path() { return util::dataFolder() + L"body_layers.ini"; }
}  // namespace

// A reference to the live list, so don't hold on to its elements while layers are taken off or put
// back.
const std::vector<BodyLayer>& keptBodyLayers() { return g_kept; }

void loadBodyLayers() {
  g_kept.clear();
  util::Ini ini;
  // A file that can't be read leaves nothing kept, as the list is already cleared.
  if (!util::readIni(ini, path())) return;
  for (const auto& [key, value] : ini.pairs) {
    unsigned long long model = 0, k = 0;
    unsigned item = 0, category = 0, extra = 0;
    int variant = 0, keyed = 0;
    // The line's key is model.item in hex. A zero or unreadable model or item drops the line, as
    // do fewer than five values.
    if (sscanf(key.c_str(), "%16llx.%8x", &model, &item) != 2 || !model || !item) continue;
    if (sscanf(value.c_str(), "%x %llx %x %d %d", &category, &k, &extra, &variant, &keyed) != 5) continue;
    // When the same model and item stand in the file twice, the later line wins.
    forgetBodyLayer(model, item);
    g_kept.push_back({model, item, category, {k, extra, variant}, keyed != 0, false});
  }
  if (!g_kept.empty()) util::log("wardrobe: body layers: %zu kept off (body_layers.ini)", g_kept.size());
}

void writeBodyLayers() {
  // Without this the upkeep could see unchanged components and return before it looks at the new
  // list.
  g_seen.clear();
  util::Ini ini;
  for (const BodyLayer& l : g_kept)
    util::iniSet(ini, util::format("%016llX.%08X", (unsigned long long)l.model, (unsigned)l.item),
                 util::format("%08X %016llX %08X %d %d", (unsigned)l.category, (unsigned long long)l.key.key,
                              (unsigned)l.key.keyExtra, (int)l.key.variant, l.keyed ? 1 : 0));
  if (!util::writeIni(ini, path(), kHeader)) util::log("wardrobe: couldn't write body_layers.ini");
}

void forgetBodyLayer(uint64_t model, uint32_t item) {
  g_kept.erase(std::remove_if(g_kept.begin(), g_kept.end(),
                              [&](const BodyLayer& l) { return l.model == model && l.item == item; }),
               g_kept.end());
}

// Matches by the ped's model, not by the ped itself, so the answer holds across respawns.
bool isBodyLayerKept(const game::Entity& ped, uint32_t item) {
  if (g_kept.empty() || !game::entityExists(ped)) return false;
  const uint64_t model = game::entityModel(ped);
  return std::any_of(g_kept.begin(), g_kept.end(),
                     [&](const BodyLayer& l) { return l.model == model && l.item == item; });
}

std::string bodyLayerName(uint32_t item, uint32_t category) {
  static const uint32_t kPubic[] = {0x1058A252, 0x3ABED547, 0x5A0A328B, 0x76978833,
                                    0x7E843F4D, 0x87F58D72, 0xAB811A72, 0xD3D9803D};
  // Tested before the catalogue and the category, so these items get this name whatever those say.
  if (std::find(std::begin(kPubic), std::end(kPubic), item) != std::end(kPubic)) return i18n::tr("Pubic hair");
  if (const CatalogRow* row = catalogueEntry(item)) return catalogPieceName(*row);
  const std::string name = baseCategoryName(category);
  char hex[12];
  snprintf(hex, sizeof hex, "%08X", (unsigned)category);
  // A category name that is just its own eight hex digits tells the player nothing, so only the
  // item is shown: item 0xABCD becomes "Layer 0000ABCD".
  if (name == hex) return util::format("Layer %08X", (unsigned)item);
  return util::format("%s layer %08X", name.c_str(), (unsigned)item);
}

void toggleBodyLayer(const WornPiece& row, bool keptOff) {
  const game::Entity ped = game::playerPed();
  if (!isAlive(ped) || !isStoryCharacterPed(ped)) {
    util::notify("Body Layers: Jason and Lucia only");
    return;
  }
  const std::string label = pedLabel(ped), name = bodyLayerName(row.item, row.category);
  if (keptOff) {
    const BodyLayer layer{game::entityModel(ped), row.item, row.category, row.key, row.keyed, false};
    // The job runs later, so the lambda holds its own copies; row may be gone by then.
    jobs::enqueue((i18n::tr("Putting back") + " " + name).c_str(),
                  [ped, label, layer, name] { runLayerBack(ped, label, layer, name); });
    return;
  }
  // Checked only for taking off: putting a layer back is queued above even while another look is
  // worn.
  if (wearlook::isOnPlayer()) {
    util::notify(
        "Body Layers change %s's own body: Revert the look first (Model Changer > Wear Their Look). To change the "
        "look, use the Wardrobe",
        label.c_str());
    return;
  }
  jobs::enqueue((i18n::tr("Taking off") + " " + name).c_str(),
                [ped, label, row, name] { takeOffBodyLayer(ped, label, row, name); });
}

void takeOffBodyLayer(const game::Entity& ped, const std::string& label, const WornPiece& layer,
                      const std::string& name) {
  // Checked again because the ped may have died or gone while the job was queued.
  if (!isAlive(ped)) {
    util::notify("%s is gone", label.c_str());
    return;
  }
  metaped::Piece key = layer.key;
  bool keyed = layer.keyed;
  // The key must be asked for while the layer is still on the ped. Without one the layer can still
  // come off, but can't be put back on its own.
  if (!keyed) keyed = metaped::itemKey(ped, layer.item, &key);
  std::vector<metaped::Component> before, after;
  metaped::readComponents(ped, &before);
  std::string reason;
  if (!metaped::removeItem(ped, layer.item, &reason)) {
    util::notify("%s: couldn't take %s off: %s", label.c_str(), name.c_str(), i18n::tr(reason).c_str());
    return;
  }
  // before was read ahead of the removal so there is something to compare with. Nothing is
  // recorded until the change shows, so a layer the game holds on to is never listed as kept off.
  if (!waitForChange(ped, before, &after)) {
    util::notify("%s: the game keeps %s on", label.c_str(), name.c_str());
    return;
  }
  const uint64_t model = game::entityModel(ped);
  forgetBodyLayer(model, layer.item);
  g_kept.push_back({model, layer.item, layer.category, key, keyed, false});
  writeBodyLayers();
  // A new choice by the player starts a new count, so earlier put-backs don't bring the limit
  // nearer.
  g_windowStart = util::now();
  g_count = 0;
  util::log("wardrobe: body layer %s (%08X, %s) off %s, %s", name.c_str(), (unsigned)layer.item,
            metaped::categoryName(layer.category).c_str(), label.c_str(), keyed ? "key kept" : "no key to put it back");
  if (keyed)
    util::notify("%s: %s off", label.c_str(), name.c_str());
  else
    util::notifyResult(
        "%s: %s off. It can't be put back on its own: select it again, then Put Clothes Back or a respawn brings it "
        "back",
        label.c_str(), name.c_str());
  ui::refresh();
}

// Returns what applyPieces reports as put on; 0 when the ped isn't alive or no layer has a key.
int putBodyLayersBack(const game::Entity& ped, const std::string& label, const std::vector<WornPiece>& layers) {
  const uint64_t model = game::entityModel(ped);
  std::vector<metaped::Piece> keys;
  std::vector<const WornPiece*> keyedLayers;
  size_t unkeyed = 0;
  for (const WornPiece& l : layers) {
    // Layers without a key are forgotten too: they can't be put on here, but the upkeep no longer
    // removes them when the game brings them back.
    forgetBodyLayer(model, l.item);
    if (l.keyed) {
      keys.push_back(l.key);
      keyedLayers.push_back(&l);
    } else {
      ++unkeyed;
    }
  }
  // Saved before the ped is checked, so the layers stop being kept off even if it is gone.
  writeBodyLayers();
  if (!isAlive(ped) || keys.empty()) return 0;
  std::vector<uint32_t> notOn;
  const int on = applyPieces(ped, keys, &notOn);
  bool again = false;
  for (const WornPiece* l : keyedLayers)
    if (std::find(notOn.begin(), notOn.end(), l->item) != notOn.end()) {
      // A layer that didn't go on is listed again, so it still shows as off and can be tried
      // again.
      g_kept.push_back({model, l->item, l->category, l->key, true, false});
      again = true;
    }
  if (again) writeBodyLayers();
  util::log("wardrobe: body layers back on %s: %d of %zu (%zu can't go back on their own)", label.c_str(), on,
            layers.size(), unkeyed);
  return on;
}

void keepBodyLayersOff(double now) {
  if (g_kept.empty() || now < g_nextCheck) return;
  // Stands before g_nextCheck is set, so a busy job doesn't use up the interval and the check
  // follows soon after it ends.
  if (jobs::busy()) return;
  g_nextCheck = now + 0.4;
  const game::Entity ped = game::playerPed();
  if (!isAlive(ped)) return;
  if (wearlook::isOnPlayer()) {
    // The body shown isn't the character's own now. Clearing this forces a full check once the
    // look is reverted.
    g_seen.clear();
    return;
  }
  const uint64_t model = game::entityModel(ped);
  if (std::none_of(g_kept.begin(), g_kept.end(), [&](const BodyLayer& l) { return l.model == model; })) return;
  std::vector<metaped::Component> current;
  metaped::readComponents(ped, &current);
  // The same ped with unchanged components needs no further work, which spares reading the worn
  // items on most quiet checks.
  if (ped == g_seenPed && !g_seen.empty() && !metaped::componentsDiffer(g_seen, current)) return;
  std::vector<metaped::Worn> worn;
  metaped::readWorn(ped, &worn);
  bool removed = false, counted = false;
  // The loop runs over a copy, so erasing from g_kept inside it can't upset the iteration.
  const std::vector<BodyLayer> kept = g_kept;
  for (const BodyLayer& l : kept) {
    if (l.model != model ||
        std::none_of(worn.begin(), worn.end(), [&](const metaped::Worn& w) { return w.item == l.item; }))
      continue;
    // One count for each time the game put layers back, however many.
    if (!counted) {
      counted = true;
      // With a put-back at 100 s after a long quiet time, the window starts there with count 1.
      // The 31st put-back up to 160 s passes the limit; one at 161 s starts a new window instead.
      if (now - g_windowStart > 60.0) {
        g_windowStart = now;
        g_count = 1;
      } else {
        ++g_count;
      }
    }
    if (g_count > 30) {
      util::log("wardrobe: body layers: the game keeps putting them back, left on");
      util::notify("Body Layers: the game keeps putting them back, so they're left on");
      // Gives up on all layers of this model, and in the file too, so the struggle doesn't start
      // again at the next load. Other models keep theirs.
      g_kept.erase(std::remove_if(g_kept.begin(), g_kept.end(), [&](const BodyLayer& b) { return b.model == model; }),
                   g_kept.end());
      writeBodyLayers();
      ui::refresh();
      return;
    }
    std::string reason;
    const bool ok = metaped::removeItem(ped, l.item, &reason);
    removed = removed || ok;
    util::log("wardrobe: body layer %08X back on, %s", (unsigned)l.item, ok ? "taken off again" : reason.c_str());
  }
  g_seenPed = ped;
  // After a removal, current is out of date, so the next check reads afresh. If every removal
  // failed, current is stored and nothing is tried again until the components change.
  if (removed) g_seen.clear();
  else g_seen = current;
}

void resetBodyLayers() {
  // Memory only: the ini file is left as it is.
  g_kept.clear();
  g_seen.clear();
  g_seenPed = game::Entity{};
  g_nextCheck = g_windowStart = 0;
  g_count = 0;
}

}  // namespace wardrobe
