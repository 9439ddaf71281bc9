// One piece on or off a live ped: keying, alias candidates, loading waits,
// the on-screen check, and the bookkeeping that keeps later tries short.
#include "wardrobe/dressing.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/clock.h"
#include "core/format.h"
#include "core/hash.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/wearlook.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "wardrobe/catalogue.h"
#include "wardrobe/lookups.h"
#include "wardrobe/pieces.h"
#include "wardrobe/savednpcs.h"
#include "wardrobe/wardrobe.h"

namespace wardrobe {
namespace {
// Puts a piece on a ped or takes it off, and judges the result by comparing the ped's components
// before and after. putOnPiece turns an item into a key, widens an extra piece into alias
// candidates, waits for them to load and applies them in order until one changes the look; it then
// removes what the piece replaced and updates the ped's record and wearlook. State shared between
// calls remembers keys that didn't load, missing versions and the alias that worked. The waits let
// the ped vanish or a newer pick arrive, so both are checked again after them.
constexpr double kBudget = 6.0;
constexpr uint32_t kCostume = 0x596DBAB8;

// Full key and extra word of candidates that didn't load in time. On the next try such a key is
// requested once instead of each second.
std::set<std::pair<uint64_t, uint32_t>> g_unloaded;
// A failed kit registration, by time and reason; for 60 seconds it stands in for trying again.
struct NoVersion {
  double at;
  std::string reason;
};
std::map<std::pair<uint32_t, int32_t>, NoVersion> g_noVersion;
// From an extra piece's item and pack to the item that visibly worked, which goes to the front of
// the next try.
std::map<std::pair<uint32_t, uint32_t>, uint32_t> g_aliasChoice;
std::string g_loaderReason;
// A pick in progress of 0 means the work isn't tied to a pick, so it can't be superseded.
uint32_t g_newestPick = 0, g_pickInProgress = 0;
bool g_batch = false;

// Clears bits 20 to 23 and sets bits 16 to 19, leaving the rest: 0x00A10030 becomes 0x000F0030.
void forceExtra(metaped::Piece& p) { p.keyExtra = (p.keyExtra & 0xFF0FFFFFu) | 0x000F0000u; }
// Bits 4 to 7 hold the variant, which forceExtra doesn't touch: 0x000F0030 gives 3.
int32_t variantOf(const metaped::Piece& p) { return (int32_t)((p.keyExtra >> 4) & 0xF); }
void say(bool quiet, const char* fmt, const std::string& a, const std::string& b = std::string(),
         const std::string& c = std::string()) {
  if (!quiet) util::notify(i18n::tr(fmt).c_str(), a.c_str(), b.c_str(), c.c_str());
}
void frames(int n) {
  for (int i = 0; i < n; ++i) hookapi::scriptWait(0);
}
bool componentsOf(const game::Entity& ped, std::vector<metaped::Component>* out) {
  out->clear();
  return metaped::readComponents(ped, out);
}
void dropAdded(PedRecord& r, uint32_t item) { r.added.erase(std::remove(r.added.begin(), r.added.end(), item), r.added.end()); }
// The two extra-piece pages are left as they are; other pages are redrawn.
void refreshPage() {
  const std::string key = ui::pageKey(ui::currentPage());
  if (key != "wardrobe_extra" && key != "wardrobe_extra_group") ui::refresh();
}

// Candidates of a row: try state 2 new, 1 didn't load earlier, 0 done.
struct Candidate {
  metaped::Piece key;
  int state = 2;
  // tried means handed to the game, loaded seen in memory, givenUp that a request was refused, and
  // noVersion that no version for the body could be registered.
  bool tried = false, noVersion = false, loaded = false, givenUp = false;
};

// The wait for a row's candidates; returns true when it timed out. checking
// gets the time spent on version checks.
bool waitForPieces(std::vector<Candidate>& cands, double budget, const game::Entity& ped, int* requests,
                   double* checking) {
  const double c0 = util::now();
  // Each registration below starts with an empty g_loaderReason, so the earlier text is held here
  // and restored if none fails. Otherwise the last failure's reason wins.
  std::string setAside = g_loaderReason, failed;
  for (Candidate& c : cands) {
    if (c.state == 0 || catalogueEntry((uint32_t)c.key.key) || metaped::isPieceLoaded(c.key) == 1) continue;
    const uint32_t item = (uint32_t)c.key.key;
    const int32_t variant = variantOf(c.key);
    auto it = g_noVersion.find({item, variant});
    // A remembered failure counts only while the game still lacks the item for this body. If it
    // has appeared meanwhile, registration runs again even within the 60 seconds.
    if (it != g_noVersion.end() && util::now() - it->second.at < 60.0 &&
        metaped::hasItemForBody(item, (uint32_t)variant) == 0) {
      c.noVersion = true;
      c.state = 0;
      failed = it->second.reason;
      continue;
    }
    g_loaderReason.clear();
    if (registerKitPiece(item, variant, ped)) {
      g_noVersion.erase({item, variant});
      continue;
    }
    c.noVersion = true;
    c.state = 0;
    failed = g_loaderReason;
    // A failure that comes after a newer pick isn't remembered, so the next try registers the item
    // afresh. Storing one also sweeps out expired entries, which keeps the map from growing.
    if (!pickSuperseded()) {
      const double now = util::now();
      for (auto e = g_noVersion.begin(); e != g_noVersion.end();)
        e = now - e->second.at > 60.0 ? g_noVersion.erase(e) : std::next(e);
      g_noVersion[{item, variant}] = {now, g_loaderReason};
    }
  }
  g_loaderReason = failed.empty() ? setAside : failed;
  *checking = util::now() - c0;

  // The budget starts here, after the registrations; their time is reported through checking
  // instead.
  const double start = util::now();
  double lastAsk = -10.0, firstLoaded = -1.0;
  for (int cycle = 0;; ++cycle) {
    const double now = util::now();
    // Requests repeat once a second, while the loaded state is polled about every 100 ms.
    if (cycle == 0 || now - lastAsk >= 1.0) {
      bool kept = false;
      for (Candidate& c : cands) {
        // Candidates that failed earlier (state 1) are requested in the first cycle only; new ones
        // in every round until loaded or refused.
        if (c.loaded || c.givenUp || c.noVersion || !(c.state == 2 || (cycle == 0 && c.state == 1))) continue;
        if (metaped::requestPiece(c.key)) kept = true;
        else c.givenUp = true;
      }
      if (kept && requests) ++*requests;
      lastAsk = now;
    }
    for (Candidate& c : cands)
      if (!c.loaded && !c.noVersion && metaped::isPieceLoaded(c.key) == 1) {
        c.loaded = true;
        if (firstLoaded < 0) firstLoaded = util::now();
      }
    const Candidate* first = nullptr;
    bool loading = false;
    for (const Candidate& c : cands) {
      // After the first cycle a state 1 candidate counts only if it has loaded, so it can't hold
      // up the wait.
      const bool considered = c.state != 0 && (c.loaded || c.state == 2 || cycle == 0);
      if (!considered) continue;
      if (!first) first = &c;
      if (c.state == 2 && !c.loaded && !c.givenUp && !c.noVersion) loading = true;
    }
    // The first candidate in order is the preferred one, so nothing is gained by waiting for the
    // others.
    if (first && first->loaded) return false;
    if (cycle > 0 && !loading) return false;
    // A later candidate gives the preferred ones 1.5 seconds more. If the second of two loads at
    // 0.4 s and the first never does, the wait ends at about 1.9 s with the second usable.
    if (firstLoaded >= 0 && util::now() - firstLoaded >= 1.5) return false;
    if (util::now() - start >= budget) return true;
    // This also returns false; the caller must check the ped and the pick itself.
    if (!game::entityExists(ped) || pickSuperseded()) return false;
    hookapi::scriptWait(100);
  }
}
}  // namespace

uint32_t& newestPick() { return g_newestPick; }
uint32_t& pickInProgress() { return g_pickInProgress; }
bool pickSuperseded() { return g_pickInProgress != 0 && g_newestPick != g_pickInProgress; }
bool& dressingBatch() { return g_batch; }
std::string& loaderReason() { return g_loaderReason; }
bool isKnownUnloaded(uint64_t key, uint32_t word) { return g_unloaded.count({key, word}) != 0; }
void forgetUnloaded(const std::vector<uint32_t>& items) {
  // Compares the low 32 bits of the key, the item, so its marks go whatever the upper half or the
  // extra word.
  for (auto it = g_unloaded.begin(); it != g_unloaded.end();)
    it = std::find(items.begin(), items.end(), (uint32_t)it->first) != items.end() ? g_unloaded.erase(it) : std::next(it);
}

std::vector<bool> waitForPiece(const std::vector<metaped::Piece>& keys, double seconds, const game::Entity& ped,
                               int* requests) {
  std::vector<bool> loaded(keys.size(), false), givenUp(keys.size(), false);
  // Extra items that aren't loaded need their kit registered first. One that can't be registered
  // is given up and stays false in the result. This happens before the clock starts, so the call
  // may last longer than seconds.
  for (size_t i = 0; i < keys.size(); ++i) {
    const uint32_t item = (uint32_t)keys[i].key;
    if (!catalogueEntry(item) && metaped::isPieceLoaded(keys[i]) != 1 &&
        !registerKitPiece(item, variantOf(keys[i]), ped))
      givenUp[i] = true;
  }
  const double start = util::now();
  double lastAsk = -10.0;
  for (int cycle = 0;; ++cycle) {
    // Checked before any request: keys already loaded, or an empty list, return without a wait.
    bool all = true;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (!loaded[i] && !givenUp[i] && metaped::isPieceLoaded(keys[i]) == 1) loaded[i] = true;
      if (!loaded[i] && !givenUp[i]) all = false;
    }
    if (all || util::now() - start >= seconds || !game::entityExists(ped) || pickSuperseded()) break;
    if (cycle == 0 || util::now() - lastAsk >= 1.0) {
      bool kept = false;
      for (size_t i = 0; i < keys.size(); ++i) {
        if (loaded[i] || givenUp[i]) continue;
        if (metaped::requestPiece(keys[i])) kept = true;
        else givenUp[i] = true;
      }
      if (kept && requests) ++*requests;
      lastAsk = util::now();
    }
    hookapi::scriptWait(100);
  }
  // After a timeout, a lost ped or a newer pick the flags may be partly set.
  return loaded;
}

int applyPieces(const game::Entity& ped, std::vector<metaped::Piece> keys, std::vector<uint32_t>* notOn) {
  for (metaped::Piece& k : keys) forceExtra(k);
  // All keys share one wait, so several pieces take up to ten seconds together, not six each.
  const std::vector<bool> loaded = waitForPiece(keys, keys.size() < 2 ? 6.0 : 10.0, ped, nullptr);
  int on = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    // The pieces left when the ped vanishes are not added to notOn.
    if (!game::entityExists(ped)) break;
    if (loaded[i] && metaped::applyPiece(ped, keys[i])) {
      ++on;
      hookapi::scriptWait(0);
    } else if (notOn) {
      notOn->push_back((uint32_t)keys[i].key);
    }
  }
  return on;
}

std::vector<uint32_t> gameCategoriesOf(uint32_t item) {
  static const std::pair<const char*, const char*> kTable[] = {
      {"T-Shirts & Tops", "tshirts tanktops"}, {"Shirts", "shirts"}, {"Sweatshirts", "sweatshirts"},
      {"Hoodies", "hoodies sweatshirts"}, {"Jackets & Coats", "jackets coats"}, {"Vests & Gilets", "vests gilets"},
      {"Bras & Bikini Tops", "bras"}, {"Bodysuits & Swimsuits", "swimsuit lingerie"}, {"Dresses & Jumpsuits", "dress"},
      {"Coveralls & Unitards", "costume cycling"}, {"Pants", "pants"}, {"Shorts", "shorts cycling"},
      {"Skirts", "skirts"}, {"Bikini Bottoms & Leggings", "undies"}, {"Leggings", "pants cycling"},
      {"Shoes", "shoes boots"}, {"Socks", "socks"}, {"Hats & Caps", "hats"}, {"Helmets", "helmets"},
      {"Masks", "masks bandanas"}, {"Glasses", "shades goggles"}, {"Headphones & Earbuds", "headphones"},
      {"Necklaces & Chains", "necklaces neckwear"}, {"Watches", "watches"}, {"Bracelets", "bracelets"},
      {"Rings", "rings"}, {"Gloves", "gloves"}, {"Bags", "backpacks handbags dufflebags bagstraps slings"},
      {"Body Armor", "armortorso armorarm armorleg"}, {"Piercings & Earrings", "piercings"},
  };
  const CatalogRow* row = catalogueEntry(item);
  // An item outside the catalogue, or with a slot category out of range, gives an empty list, as
  // does a category the table doesn't name.
  if (!row || row->slotCategory >= categoryCount()) return {};
  const std::string name = category(row->slotCategory).key;
  for (const auto& [cat, names] : kTable) {
    if (name != cat) continue;
    std::vector<uint32_t> out;
    std::string list = names;
    // Splits the names at spaces and hashes each in three forms. "Jackets & Coats" gives six
    // hashes: jackets, altjackets, proxyjackets, coats, altcoats and proxycoats.
    for (size_t at = 0; at < list.size();) {
      size_t end = list.find(' ', at);
      if (end == std::string::npos) end = list.size();
      const std::string n = list.substr(at, end - at);
      for (const char* prefix : {"", "alt", "proxy"}) out.push_back(util::joaat((prefix + n).c_str()));
      at = end + 1;
    }
    return out;
  }
  return {};
}

// Returns true when the piece is on, including when it already was, and also when the last
// candidate was accepted without a visible change. A false may also come after the piece went on,
// if the wearlook rebuild fails.
bool putOnPiece(const game::Entity& ped, const std::string& pedName, uint32_t item, const std::string& pieceName,
                bool quiet, uint32_t pack) {
  const char* who = pedName.c_str();
  const char* what = pieceName.c_str();
  if (!isAlive(ped)) {
    say(quiet, "%s is gone", pedName);
    return false;
  }
  metaped::Piece piece;
  std::string reason;
  bool keyed = false;
  // Pack 0 asks for the item's own key first and falls back to the extra pieces. A given pack is
  // looked up in the extra pieces alone.
  if (pack == 0) {
    keyed = metaped::itemKey(ped, item, &piece, &reason, 0);
    if (!keyed && !catalogueEntry(item)) keyed = extraPieceKey(ped, item, 0, &piece);
  } else {
    keyed = extraPieceKey(ped, item, pack, &piece);
    if (!keyed && reason.empty()) reason = "it isn't in the extra pieces of that pack";
  }
  if (!keyed) {
    util::log("wardrobe: %s on %s: no key: %s", what, who, reason.c_str());
    say(quiet, "%s: %s can't go on: %s", pedName, pieceName, i18n::tr(reason));
    return false;
  }
  // Null for catalogue items; the alias candidates, the unloaded marks and the repeated rounds
  // below all depend on a row.
  const ExtraRow* row = catalogueEntry(item) ? nullptr : findExtraPiece(item, pack);
  std::vector<uint32_t> items{(uint32_t)piece.key};
  if (row) {
    const std::vector<uint32_t> aliases = pieceAliases(row->item, row->pack);
    // The order here is the order of trying: kind 4 puts its own item before the aliases, kinds 1
    // and 2 put it after them, and other kinds use the key's item alone.
    if (row->kind == 4) {
      items = {row->item};
      items.insert(items.end(), aliases.begin(), aliases.end());
    } else if ((row->kind == 1 || row->kind == 2) && !aliases.empty()) {
      items = aliases;
      items.push_back(row->item);
    }
    auto choice = g_aliasChoice.find({row->item, row->pack});
    // Moves the remembered item to the front: A, B, C with B remembered becomes B, A, C.
    if (choice != g_aliasChoice.end()) {
      items.erase(std::remove(items.begin(), items.end(), choice->second), items.end());
      items.insert(items.begin(), choice->second);
    }
  }
  std::vector<Candidate> cands;
  for (uint32_t i : items) {
    Candidate c;
    c.key = piece;
    // Swaps only the item in the low half: key 0x00000001AAAAAAAA with item 0x7505EF42 becomes
    // 0x000000017505EF42.
    c.key.key = (piece.key & 0xFFFFFFFF00000000ull) | i;
    forceExtra(c.key);
    cands.push_back(c);
  }
  // Already on?
  std::vector<metaped::Worn> worn;
  if (metaped::readWorn(ped, &worn)) {
    for (const metaped::Worn& w : worn) {
      // Wearing an alias counts as wearing the piece.
      if (w.item != item && std::none_of(items.begin(), items.end(), [&](uint32_t i) { return i == w.item; })) continue;
      util::log("wardrobe: %s on %s: already on (item %08X)", what, who, (unsigned)w.item);
      if (row && w.category == kCostume && putCostumeHead(ped, pedName, item, row))
        say(quiet, "%s: %s, with its head", pedName, pieceName);
      else
        say(quiet, "%s is already wearing %s", pedName, pieceName);
      return true;
    }
  }
  // Has to come before the first removal, while the ped's clothes are still unchanged.
  rememberOwnClothes(ped);
  g_loaderReason.clear();
  const double start = util::now();
  double checking = 0;
  // Version checks don't count against the six seconds, but the removals and change checks between
  // the waits do.
  const auto elapsed = [&] { return util::now() - start - checking; };
  bool allMarked = true;
  if (row)
    for (Candidate& c : cands) {
      c.state = g_unloaded.count({c.key.key, c.key.keyExtra}) ? 1 : 2;
      allMarked = allMarked && c.state == 1;
    }
  int requests = 0, triedCount = 0, refused = 0, noChange = 0;
  bool timedOut = false, firstTry = true, changed = false, anyLoaded = false;
  std::vector<uint32_t> cleared;
  std::vector<metaped::Component> before, after;
  Candidate* on = nullptr;
  for (;;) {
    if (row) {
      double spent = 0;
      // The floor of 0.1 s leaves time for at least a short wait when the budget is nearly spent.
      timedOut = waitForPieces(cands, std::max(kBudget - elapsed(), 0.1), ped, &requests, &spent);
      checking += spent;
    } else {
      const std::vector<bool> loaded = waitForPiece({cands[0].key}, kBudget, ped, &requests);
      cands[0].loaded = loaded[0];
      timedOut = !loaded[0];
    }
    if (!game::entityExists(ped)) {
      say(quiet, "%s is gone", pedName);
      return false;
    }
    if (pickSuperseded()) {
      util::log("wardrobe: %s on %s: given up after %.1f s for a newer pick", what, who, util::now() - start);
      return false;
    }
    for (size_t i = 0; i < cands.size() && !on; ++i) {
      Candidate& c = cands[i];
      if (c.state == 0 || !c.loaded) continue;
      anyLoaded = true;
      // Done whatever the outcome, so later rounds and waits pass it over.
      c.state = 0;
      c.tried = true;
      ++triedCount;
      // Categories are cleared once, and only when a candidate has loaded, so a piece that never
      // loads costs the ped nothing.
      if (firstTry) {
        firstTry = false;
        cleared = categoriesToClear(ped, item, isStoryCharacterPed(ped));
        if (!cleared.empty() && metaped::removeCategories(ped, cleared)) frames(3);
      }
      // Read again for each candidate and after the clearing, so the clearing itself doesn't pass
      // for a change.
      componentsOf(ped, &before);
      if (!metaped::applyPiece(ped, c.key)) {
        ++refused;
        util::log("wardrobe: %s on %s: the game refused it (key %016llX %08X, gender %d)", what, who,
                  (unsigned long long)c.key.key, (unsigned)c.key.keyExtra, (int)c.key.variant);
        continue;
      }
      changed = waitForChange(ped, before, &after);
      // With no other candidate left to try, this one stays on even if nothing changed. With A and
      // B loaded and neither visible, A is taken off again, B is kept and the method goes on to
      // its success part.
      const bool othersLeft = std::any_of(cands.begin(), cands.end(), [&](const Candidate& o) {
        return o.state != 0 && (o.loaded || (!timedOut && !o.tried));
      });
      if (changed || !othersLeft) {
        on = &c;
        break;
      }
      ++noChange;
      util::log("wardrobe: %s on %s: key %016llX %08X taken but nothing changed: trying its next item", what, who,
                (unsigned long long)c.key.key, (unsigned)c.key.keyExtra);
      // Taken off before the next candidate, or the ineffective items would pile up on the ped.
      metaped::removeItem(ped, (uint32_t)c.key.key);
      frames(3);
    }
    // A piece without a row gets one round. An extra piece goes round again only while a new
    // candidate is unfinished and there is budget; candidates marked earlier don't prolong it.
    if (on || !row || timedOut || elapsed() >= kBudget ||
        std::none_of(cands.begin(), cands.end(), [](const Candidate& c) { return c.state == 2; }))
      break;
  }
  std::string untried;
  if (row)
    for (Candidate& c : cands) {
      const auto k = std::make_pair(c.key.key, c.key.keyExtra);
      if (c.tried) g_unloaded.erase(k);
      else if (!c.noVersion && (c.state == 1 || allMarked || timedOut || elapsed() >= kBudget)) g_unloaded.insert(k);
      if (!c.tried) untried += util::format("%s%016llX", untried.empty() ? "" : " ", (unsigned long long)c.key.key);
    }
  if (!on) {
    if (!anyLoaded) {
      util::log("wardrobe: %s on %s: not loaded after %.1f s (%d requests; %zu key%s%s%s)%s%s", what, who,
                util::now() - start, requests, cands.size(), cands.size() == 1 ? "" : "s", untried.empty() ? "" : ": ",
                untried.c_str(), g_loaderReason.empty() ? "" : ": ", g_loaderReason.c_str());
      if (!g_loaderReason.empty())
        say(quiet, "%s: the game didn't load %s (%s)", pedName, pieceName, g_loaderReason);
      else if (row && allMarked)
        say(quiet, "%s: the game didn't load %s earlier, so it isn't waited for again", pedName, pieceName);
      else
        say(quiet, "%s: the game didn't load %s", pedName, pieceName);
    } else if (noChange == 0) {
      say(quiet, "%s: the game wouldn't put %s on (the ped may be too far away to change)", pedName, pieceName);
    } else {
      util::log("wardrobe: %s on %s: none of its %zu loaded items changed anything on screen", what, who,
                (size_t)triedCount);
      say(quiet, "%s: %s was put on, but nothing changed on screen (it may not fit this body)", pedName, pieceName);
    }
    return false;
  }
  // Success.
  const uint32_t m = (uint32_t)on->key.key;
  // Only a visible change teaches the choice. When the row's own item worked, the remembered alias
  // is dropped instead.
  if (row && changed) {
    if (m == row->item) g_aliasChoice.erase({row->item, row->pack});
    else g_aliasChoice[{row->item, row->pack}] = m;
  }
  worn.clear();
  metaped::readWorn(ped, &worn);
  // into collects the categories the new item now occupies; pieces sharing one of them are
  // candidates for removal.
  std::vector<uint32_t> into, wornCats;
  for (const metaped::Worn& w : worn) {
    wornCats.push_back(w.category);
    if (w.item == m && std::find(into.begin(), into.end(), w.category) == into.end()) into.push_back(w.category);
  }
  const bool mayReplace = isStoryCharacterPed(ped) || metaped::hasBaseBody(wornCats);
  std::vector<uint32_t> replaced;
  for (const metaped::Worn& w : worn) {
    if (!w.item || w.item == m || metaped::isBodyLayerCategory(w.category)) continue;
    if (std::find(into.begin(), into.end(), w.category) == into.end()) continue;
    // On a ped without a base body, clothing in the same category stays, unless the ped is a story
    // character.
    if (metaped::isClothingCategory(w.category) && !mayReplace) continue;
    if (std::find(replaced.begin(), replaced.end(), w.item) == replaced.end()) replaced.push_back(w.item);
  }
  // The 2 s sweep may drop the record while a wait runs: look it up again after
  // each, and write only while it is still the record of the ped it dressed.
  const uint64_t model = pedRecord(ped).model;
  if (!replaced.empty()) {
    std::vector<metaped::Component> mid = after;
    for (uint32_t r : replaced) metaped::removeItem(ped, r);
    // A look that changes only once the replaced pieces are gone still counts as a change.
    if (waitForChange(ped, mid, &after)) changed = true;
  }
  PedRecord* record = findPedRecord(ped);
  // The model is compared in both the record and the live ped, so a ped that changed model during
  // a wait isn't given this piece.
  if (record && record->ped == ped && record->model == model && game::entityModel(ped) == model) {
    for (uint32_t r : replaced) dropAdded(*record, r);
    if (std::find(record->added.begin(), record->added.end(), m) == record->added.end()) record->added.push_back(m);
  }
  std::string intoText, replacedText;
  for (uint32_t c : into) intoText += (intoText.empty() ? "" : " ") + metaped::categoryName(c);
  for (uint32_t r : replaced) replacedText += util::format(replacedText.empty() ? "%08X" : " %08X", (unsigned)r);
  util::log("wardrobe: %s on %s: key %016llX %08X gender %d, loaded in %.2f s (%d requests), took off [%s], went into "
            "[%s], replaced [%s], look %zu -> %zu components, %s",
            what, who, (unsigned long long)on->key.key, (unsigned)on->key.keyExtra, (int)on->key.variant,
            util::now() - start, requests, metaped::categoryNames(cleared).c_str(), intoText.c_str(),
            replacedText.c_str(), before.size(), after.size(), changed ? "changed" : "UNCHANGED");
  // Warns when a colour is put on while a worn hair or beard piece is from outside the catalogue;
  // hair accessories and caps don't count.
  bool hairWarning = false;
  if (const CatalogRow* cat = catalogueEntry(item)) {
    const std::string fit = cat->slotCategory < categoryCount() ? category(cat->slotCategory).key : "";
    if (fit == "Hair Color" || fit == "Facial Hair & Brow Color")
      for (const metaped::Worn& w : worn) {
        if (catalogueEntry(w.item)) continue;
        const std::string n = metaped::categoryName(w.category);
        if ((n.find("hair") != std::string::npos || n.find("beard") != std::string::npos) &&
            n.find("hairaccessor") == std::string::npos && n.find("haircap") == std::string::npos)
          hairWarning = true;
      }
  }
  // For a piece without a row this passes null, which makes putCostumeHead take off an old head
  // and restore what it had displaced.
  const bool head = changed && std::find(into.begin(), into.end(), kCostume) != into.end() &&
                    putCostumeHead(ped, pedName, item, row);
  metaped::Worn wornPiece;
  // wearlook gets the item that was asked for but the key that went on, while the record's added
  // list holds the item that went on, possibly an alias.
  wornPiece.item = item;
  wornPiece.category = into.empty() ? 0 : into[0];
  wornPiece.key = on->key.key;
  wornPiece.keyExtra = on->key.keyExtra;
  wornPiece.variant = on->key.variant;
  wearlook::putOn(ped, wornPiece);
  // One rebuild covers all the categories, hence the break. In a batch it is skipped for each
  // piece. A failed rebuild returns without a message.
  if (!g_batch)
    for (uint32_t c : into)
      if (metaped::isClothingCategory(c)) {
        if (wearlook::isOn(ped) && !wearlook::isRebuilding() && !wearlook::rebuildAfterChange(ped)) return false;
        break;
      }
  if (!quiet) {
    if (hairWarning)
      say(quiet, "%s: %s is on, but colours only show on the catalog's hairstyles. Put one on from Hair & Body > "
                 "Hairstyles first", pedName, pieceName);
    else if (changed)
      say(quiet, head ? "%s: %s, with its head" : "%s: %s", pedName, pieceName);
    else
      say(quiet, "%s: %s was put on, but nothing changed on screen (it may not fit this body)", pedName, pieceName);
    refreshPage();
  }
  return true;
}

// Returns whether the look changed, not whether the game accepted the removal. If removing the
// item shows nothing, its category is cleared as a second way.
bool takeOffPiece(const game::Entity& ped, const std::string& pedName, uint32_t item, uint32_t category,
                  const std::string& pieceName, bool quiet) {
  if (!isAlive(ped)) {
    say(quiet, "%s is gone", pedName);
    return false;
  }
  rememberOwnClothes(ped);
  std::vector<metaped::Component> before, after;
  componentsOf(ped, &before);
  std::string reason;
  if (!metaped::removeItem(ped, item, &reason)) {
    say(quiet, "%s: couldn't take %s off: %s", pedName, pieceName, i18n::tr(reason));
    return false;
  }
  bool changed = waitForChange(ped, before, &after);
  const char* way = "by its item";
  if (!changed && category) {
    std::vector<metaped::Worn> worn;
    metaped::readWorn(ped, &worn);
    // Clearing a category would strip anything else in it, so it is done only when no other item
    // is worn there.
    const bool other = std::any_of(worn.begin(), worn.end(),
                                   [&](const metaped::Worn& w) { return w.category == category && w.item != item; });
    if (!other && metaped::removeCategories(ped, {category})) {
      changed = waitForChange(ped, before, &after);
      way = "by its category";
    }
  }
  // The record forgets the item even if the look stayed the same; wearlook is told only of a
  // visible change.
  dropAdded(pedRecord(ped), item);
  if (changed) wearlook::takeOff(ped, item);
  // A failed rebuild returns false here although the piece did come off.
  if (!g_batch && changed && category && metaped::isClothingCategory(category) && wearlook::isOn(ped) &&
      !wearlook::isRebuilding() && !wearlook::rebuildAfterChange(ped))
    return false;
  util::log("wardrobe: took %s (%08X) off %s %s: look %zu -> %zu components, %s", pieceName.c_str(), (unsigned)item,
            pedName.c_str(), way, before.size(), after.size(), changed ? "changed" : "unchanged");
  if (!quiet) {
    say(quiet, changed ? "%s took off %s" : "%s: the game keeps %s on", pedName, pieceName);
    ui::refresh();
  }
  return changed;
}

void resetDressing() {
  g_unloaded.clear();
  g_noVersion.clear();
  g_aliasChoice.clear();
  g_loaderReason.clear();
  g_newestPick = g_pickInProgress = 0;
  g_batch = false;
}

}  // namespace wardrobe
