// The Body Layers page and the jobs that put layers back.
#include "wardrobe/layerspage.h"

#include <algorithm>

#include "core/format.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/metaped.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/storywardrobe.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
using i18n::tr;

// Decides by exclusion: no item, the two story bodies, wearable categories and the body's base
// parts are ruled out, and what remains is a layer.
bool isLayer(const metaped::Worn& w) {
  if (w.item == 0 || w.item == kJasonBody || w.item == kLuciaBody) return false;
  if (metaped::isWearableCategory(w.category) || metaped::isBodyBaseCategory(w.category)) return false;
  static const char* const kBase[] = {"basetops", "basebottoms", "bodyuppers", "bodylowers", "fullbody",
                                      "heads",    "eyes",        "eyecaps",    "teeth"};
  const std::string base = baseCategoryName(w.category);
  for (const char* b : kBase)
    if (base == b) return false;
  // A piece in the catalogue must also be in a body layer category. One the catalogue doesn't list
  // passes, which is how unnamed layers reach the page.
  return !(catalogueEntry(w.item) && !metaped::isBodyLayerCategory(w.category));
}
WornPiece pieceOf(const BodyLayer& l) { return {l.item, l.category, l.key, l.keyed}; }
// Fills in the ped even when it returns false, so callers must test the result before using it.
bool playerIsStory(game::Entity* ped) {
  *ped = game::playerPed();
  return isAlive(*ped) && isStoryCharacterPed(*ped);
}
void onlyStory() { util::notify("Body Layers: Jason and Lucia only"); }
}  // namespace

// Worn layers come first with worn set, then the kept-off ones with it cleared. A failed read of
// what is worn doesn't stop the kept-off ones from being listed.
std::vector<BodyLayer> bodyLayers(const game::Entity& ped, std::string* reason) {
  std::vector<BodyLayer> out;
  const uint64_t model = game::entityExists(ped) ? game::entityModel(ped) : 0;
  const auto listed = [&](uint32_t item) {
    return std::find_if(out.begin(), out.end(), [&](const BodyLayer& l) { return l.item == item; });
  };
  std::vector<metaped::Worn> worn;
  if (metaped::readWorn(ped, &worn, reason)) {
    for (const metaped::Worn& w : worn) {
      if (!isLayer(w)) continue;
      const bool keyed = w.keySlot >= 0;
      const metaped::Piece key{w.key, w.keyExtra, w.variant};
      auto it = listed(w.item);
      // An item met again adds no second row, but it can supply the key the first one lacked. If
      // it is seen first without a key and then with one, the single row ends up keyed.
      if (it != out.end()) {
        if (!it->keyed && keyed) {
          it->key = key;
          it->keyed = true;
        }
        continue;
      }
      out.push_back({model, w.item, w.category, key, keyed, true});
    }
  }
  // A ped that doesn't exist has model 0 and gets no kept-off layers. A kept-off layer that is
  // worn again is skipped here, so it shows once, as worn.
  if (model)
    for (const BodyLayer& k : keptBodyLayers())
      if (k.model == model && listed(k.item) == out.end()) {
        BodyLayer l = k;
        // Cleared on the copy, since the page and runLayersBack pick out the layers to put back by
        // this flag.
        l.worn = false;
        out.push_back(l);
      }
  return out;
}

void buildBodyLayersPage(ui::Menu& m) {
  const game::Entity ped = game::playerPed();
  if (!isAlive(ped) || !isStoryCharacterPed(ped)) {
    m.addInfo("Body Layers", "Jason and Lucia only: play as one of them.", [] { return tr("unavailable"); })
        .notInThisBuild();
    return;
  }
  std::string why;
  if (!metaped::loaderAvailable(&why)) {
    m.addInfo("Body Layers", why, [] { return tr("unavailable"); }).notInThisBuild();
    return;
  }
  m.addInfo("Character", "Whose body: the character you control.", [] { return pedLabel(game::playerPed()); });
  std::string reason;
  const std::vector<BodyLayer> layers = bodyLayers(ped, &reason);
  if (layers.empty()) {
    // A read error only shows when there is nothing to list. Otherwise the kept-off rows appear
    // without it.
    m.addInfo("Body Layers", reason.empty() ? tr("No layers to list on this body.") : reason,
              [] { return std::string("0"); });
    return;
  }
  bool anyOff = false;
  for (const BodyLayer& l : layers) {
    const std::string name = bodyLayerName(l.item, l.category);
    const std::string help =
        l.worn ? util::format(tr("%s. Select to take it off; select again to put it back. Item 0x%08X.").c_str(),
                              metaped::categoryName(l.category).c_str(), (unsigned)l.item)
               : util::format(tr("Taken off by Lumicade and kept off. Select to put it back. Item 0x%08X.").c_str(),
                              (unsigned)l.item);
    anyOff |= !l.worn;
    // The row's callbacks outlive this list, so they hold copies. On or Off is therefore the state
    // when the page was built, and the jobs below call ui::refresh() after a change.
    const bool worn = l.worn;
    const WornPiece piece = pieceOf(l);
    m.addAction(name, help, [piece, worn] { toggleBodyLayer(piece, !worn); })
        .value([worn] { return tr(worn ? "On" : "Off"); });
  }
  if (anyOff) m.addAction("Put All Back", "Every layer taken off here goes on again.", putAllLayersBack);
  m.addInfo("Note",
            "Body layers that aren't clothing: body hair, brows, lashes, skin details. Unnamed ones show a number; try "
            "one to see. A removed layer stays off until you put it back.",
            nullptr);
}

void putAllLayersBack() {
  game::Entity ped;
  if (!playerIsStory(&ped)) {
    onlyStory();
    return;
  }
  const std::string name = pedLabel(ped);
  // The ped and its name are copied when the row is selected, so the job works on that character
  // even if the player switches before it runs.
  jobs::enqueue(tr("Putting back").c_str(), [ped, name] { runLayersBack(ped, name); });
}

// Only a layer with its own key can be put back alone. The ped is checked again because it may
// have died or gone while the job waited.
void runLayerBack(const game::Entity& ped, const std::string& name, const BodyLayer& layer,
                  const std::string& layerName) {
  if (!isAlive(ped)) {
    util::notify("%s is gone", name.c_str());
    return;
  }
  if (layer.keyed) {
    const int n = putBodyLayersBack(ped, name, {pieceOf(layer)});
    if (n > 0)
      util::notify("%s: %s back on", name.c_str(), layerName.c_str());
    else
      util::notify("%s: the game didn't put %s back", name.c_str(), layerName.c_str());
  } else {
    // Without a key there is nothing to put back by, so the layer's kept-off record is dropped and
    // the change written, leaving it to a full redress or a respawn.
    forgetBodyLayer(game::entityModel(ped), layer.item);
    writeBodyLayers();
    util::notify("%s: %s can't be put back on its own: Put Clothes Back or a respawn brings it back", name.c_str(),
                 layerName.c_str());
  }
  ui::refresh();
}

// A ped that is gone has no model and so no kept-off layers, which gives 0 of 0 instead of a
// failure. The count reported is what putBodyLayersBack returned against the number asked for.
void runLayersBack(const game::Entity& ped, const std::string& name) {
  std::vector<WornPiece> off;
  for (const BodyLayer& l : bodyLayers(ped))
    if (!l.worn) off.push_back(pieceOf(l));
  const int n = putBodyLayersBack(ped, name, off);
  util::notify("%s: %d of %d layers back on", name.c_str(), n, (int)off.size());
  ui::refresh();
}

}  // namespace wardrobe
