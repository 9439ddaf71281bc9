/*
 * Converts outfits to and from their comma-separated text, and replaces a ped by a new one of
 * another model that is then dressed in an outfit. There are two readers: parseOutfit takes what
 * outfitText writes, while readStoryOutfit takes the story character's form, in which a bare hash
 * is a wardrobe item. Both hand each part to readPieceToken first and pass over parts they don't
 * recognise, so a damaged part costs only itself.
 */
#include "wardrobe/outfit.h"

#include "core/create.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/made.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/npc.h"
#include "peds/peds.h"
#include "ui/menu.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/pieces.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
constexpr uint64_t kSetMissionEntity = 0xF7D1A79123E63D77ull, kSetHeading = 0xBA3B9AE430D463F9ull;
}

std::string outfitText(const Outfit& o) {
  std::string out;
  const auto token = [&](const std::string& t) { out += (out.empty() ? "" : ",") + t; };
  if (o.look >= 0) token(util::format("look:%d", (int)o.look));
  for (const metaped::Piece& p : o.keyed)
    token(util::format("%016llX:%08X", (unsigned long long)p.key, (unsigned)p.keyExtra));
  for (uint32_t item : o.takenOff) token(util::format("-%08X", (unsigned)item));
  for (uint32_t item : o.unsure) token(util::format("?%08X", (unsigned)item));
  const std::string exact = piecesText(o.exact);
  // piecesText starts with a separator, which is right after other tokens but has to be cut off
  // when the exact pieces come first.
  out += out.empty() && !exact.empty() ? exact.substr(1) : exact;
  return out;
}

// The order of the tests matters: "look:" also contains a colon and must be recognised before the
// general KEY:EXTRA case. Items that read as 0 are dropped, and of several looks the last wins.
Outfit parseOutfit(const std::string& text) {
  Outfit o;
  for (const std::string& part : util::split(text, ',')) {
    const std::string t = util::trim(part);
    if (t.empty() || readPieceToken(t, &o.exact)) continue;
    if (t.rfind("look:", 0) == 0) {
      o.look = readDecimal(t.substr(5));
    } else if (t[0] == '-') {
      if (const uint32_t item = readHex32(t.substr(1))) o.takenOff.push_back(item);
    } else if (t[0] == '?') {
      if (const uint32_t item = readHex32(t.substr(1))) o.unsure.push_back(item);
    } else if (t.find(':') != std::string::npos) {
      metaped::Piece p;
      p.key = readHex64(t.substr(0, t.find(':')));
      p.keyExtra = readHex32(t.substr(t.find(':') + 1));
      if ((uint32_t)p.key) o.keyed.push_back(p);  // no item half: no piece
    }
  }
  return o;
}

StoryOutfit readStoryOutfit(const std::string& text) {
  StoryOutfit o;
  for (const std::string& part : util::split(text, ',')) {
    const std::string t = util::trim(part);
    if (t.empty() || readPieceToken(t, &o.exact)) continue;
    if (t.rfind("wear:", 0) == 0) {
      const std::string rest = t.substr(5);
      const size_t colon = rest.find(':');
      // A missing look part gives look 0: "wear:1F:3" is model 0x1F with look 3, while "wear:1F"
      // is the same model with look 0. Without a colon, substr takes the whole rest.
      o.wornModel = readHex64(rest.substr(0, colon));
      o.wornLook = colon == std::string::npos ? 0 : readDecimal(rest.substr(colon + 1));
    } else if (t.rfind("live:", 0) == 0) {
      if (const uint32_t item = readHex32(t.substr(5))) o.live.push_back(item);
    } else if (t.rfind("look:", 0) == 0) {
      o.look = readDecimal(t.substr(5));
    } else if (const uint32_t item = readHex32(t)) {
      o.items.push_back(item);
    }
  }
  return o;
}

bool hasWornLook(const std::string& text) { return text.rfind("wear:", 0) == 0 || text.find(",wear:") != std::string::npos; }

// The old ped is deleted only once the new one exists, so a wrong model or a failed spawn leaves
// it standing.
void swapModel(const game::Entity& ped, uint64_t model, const Outfit& outfit, const std::string& reason) {
  // Read now, because the messages further down still need the name after the ped is deleted.
  const std::string old = pedLabel(ped);
  if (!isAlive(ped)) {
    util::notify("%s is gone", old.c_str());
    return;
  }
  const game::Vector3 at = game::entityCoords(ped);
  const float heading = game::entityHeading(ped);
  // A failed load doesn't stop the swap; the result only goes into the log line if no ped is made.
  // Each way out below releases the model.
  const bool loaded = game::loadModel(model, 6000);
  const std::string name = peds::modelName(model);
  if (!game::isPedModel(model)) {
    game::releaseModel(model);
    util::notify("%s is not a ped model in this game build", name.c_str());
    return;
  }
  game::Entity made;
  const bool ok = game::createPed(model, at, heading, &made);
  game::releaseModel(model);
  if (!ok || made.zero()) {
    util::log("wardrobe: swapping %s for %s: no ped made (loaded %d)", old.c_str(), name.c_str(), loaded ? 1 : 0);
    util::notify("Couldn't spawn %s (Torvalen.log)", name.c_str());
    return;
  }
  game::invokeNative(kSetMissionEntity, made, true, true);
  // It stands in for a ped of the game's: the game's again when the copy goes.
  ::made::note(::made::kToGame, made);
  game::invokeNative(kSetHeading, made, heading);
  game::Entity gone = ped;
  game::deleteEntity(gone);
  // Selection and clothing target still point at the deleted ped and must move to the new one
  // before it is dressed.
  npc::select(made);
  setClothingTarget(made);
  const int32_t page = ui::findPage("wardrobe_ped");
  // A filter typed for the old ped's pieces could hide those of the new one.
  if (page >= 0) ui::page(page).filter.clear();
  util::log("wardrobe: swapped %s for %s for %s", old.c_str(), name.c_str(), reason.c_str());
  dressPedInOutfit(made, pedLabel(made), outfit, reason);
}

}  // namespace wardrobe
