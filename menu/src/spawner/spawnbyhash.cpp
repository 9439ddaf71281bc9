// Spawn by Hash: resolving the typed text (hash lookups, model kinds with
// their cache and check job), the Spawn by Hash page with its action rows,
// and the preset job.
#include "spawner/spawnbyhash.h"

#include <map>

#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/text.h"
#include "core/world.h"
#include "peds/models.h"
#include "peds/npc.h"
#include "peds/peds.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "vehicles/modshop.h"
#include "vehicles/presets.h"
#include "vehicles/vehicles.h"
#include "wardrobe/wardrobe.h"
#include "weapons/items.h"
#include "weapons/weapons.h"

namespace spawnByHash {

void resetRecentForTests();
void resetObjectsForTests();
void buildResults(ui::Menu& m);
void buildRecent(ui::Menu& m);
void addObjectRows(ui::Menu& m);

namespace {
constexpr size_t kCacheLimit = 256;
constexpr const char* kNotAHash =
    "That's not a hash: use 0x and up to 16 hex digits (0x8AB4E6C3), a decimal number, or a name.";
constexpr const char* kNeedKey =
    "Vehicles, peds and objects use 16-digit model keys (0x...16 digits), or type the model's name.";
constexpr const char* kNeedHash =
    "Clothing, parts, weapons and presets use 8-digit hashes; a 16-digit key is a model.";
constexpr const char* kUnknownHash =
    "Lumicade doesn't know this hash and the game says it's no weapon or vehicle part. Pick a Type to try it anyway "
    "(Clothing & Accessory: pieces outside Lumicade's lists still go on).";
constexpr const char* kNoPart = "The game has no vehicle part with this hash.";
constexpr const char* kNoWeapon = "The game has no weapon with this hash.";
constexpr const char* kNoModel = "The game has no model with this key.";
constexpr const char* kAsking = "Asking the game (loading the model)...";
constexpr const char* kNoName = "Nothing by that name: check the spelling, or paste its hash.";

// The typed text and the type are the input. resolve() rebuilds g_found and g_results from them,
// and the page is built from those.
std::string g_typed;
int32_t g_type = 0;
Found g_found;
std::vector<Entry> g_results;
// The kinds checkModel has found by key. A 0 is stored too, so a key that isn't a model isn't
// loaded and asked about again.
std::map<uint64_t, int> g_cache;
// The key being checked by the job, or 0. There is just one check at a time.
uint64_t g_pending = 0;
int32_t g_pages[3] = {-1, -1, -1};

std::string trShort(int type) { return i18n::tr(shortName(type)); }

// The kind the game gives for a key: 1 vehicle, 2 ped, 3 object, 0 none.
int modelKind(uint64_t key) {
  // Vehicles and peds are asked about first, because a valid model that is neither counts as an
  // object.
  if (game::isVehicleModel(key)) return 1;
  if (game::isPedModel(key)) return 2;
  if (game::isModelValid(key)) return 3;
  return 0;
}

bool clothingLookup(uint32_t h, Found& r, bool force) {
  const int k = wardrobe::pieceKind(h);
  // Without force, an unknown hash returns before r is touched, so the next lookup gets the record
  // as it was. With force it is accepted, with its hash as title and a message saying it isn't in
  // the lists.
  if (k == 0 && !force) return false;
  r.type = Clothing;
  r.named = k != 0;
  r.title = k != 0 ? wardrobe::pieceName(h) : hashText(h, false);
  r.detail = wardrobe::pieceCategoryName(h);
  if (k == 0)
    r.message = "Not in Lumicade's lists: the game decides when you put it on (a piece made for the other body won't "
                "go on).";
  return true;
}
bool weaponLookup(uint32_t h, Found& r) {
  if (!weapons::isValidWeapon(h)) return false;
  r.type = Weapon;
  r.title = weapons::displayName(h);
  // named tells a real name from a hash standing in as the title.
  r.named = !r.title.empty();
  if (r.title.empty()) r.title = hashText(h, false);
  return true;
}
bool partLookup(uint32_t h, Found& r) {
  // Slot 0 means the hash isn't a vehicle part. The part may still lack a known name, which is
  // what named records.
  const uint32_t slot = modshop::slotOfPart(h);
  if (slot == 0) return false;
  r.type = VehiclePart;
  r.named = modshop::isKnownPart(h);
  r.title = modshop::partName(h);
  r.detail = modshop::slotName(slot);
  return true;
}
bool itemLookup(uint32_t h, Found& r, bool force) {
  const bool c = items::isCatalogItem(h);
  // The same rule as in clothingLookup: an unlisted item is taken only if the user picked the type
  // themselves.
  if (!c && !force) return false;
  r.type = Item;
  r.named = c;
  r.title = c ? items::displayName(h) : hashText(h, false);
  r.detail = items::categoryText(h);
  if (!c) r.message = "Not in the Item Spawner's list: the game decides whether it takes it.";
  return true;
}

// A name of a model: no space, and at least one '_' or digit.
bool looksLikeModelName(const std::string& n) {
  // Used to decide whether a name is worth loading a model for: a_c_shark is, banshee isn't. A
  // plain word still resolves if the game knows its model without loading.
  if (n.find(' ') != std::string::npos) return false;
  for (char c : n)
    if (c == '_' || (c >= '0' && c <= '9')) return true;
  return false;
}

// The hit of a one-hit search into a record.
void resolveEntry(const Entry& e, Found& r) {
  // Model keys need all 64 bits. The other types use 32-bit hashes, so the cut loses nothing they
  // need.
  if (isModelType(e.type))
    resolveModel(e.hash, e.type, r, nullptr, nullptr, true);
  else
    resolveHash((uint32_t)e.hash, e.type, r);
}

std::string vehicleText() {
  const game::Entity v = game::playerVehicle();
  if (!game::entityExists(v)) return i18n::tr("not in a vehicle");
  const uint64_t key = game::entityModel(v);
  std::string name = models::vehicleName(key);
  return name.empty() ? hashText(key, true) : name;
}

void confirmText(const std::string& text) {
  // The trimmed text has to be stored before resolve(), which reads it, and the refresh comes last
  // so the rows are built from the new result.
  g_typed = util::trim(text);
  resolve();
  ui::refresh();
}

std::string foundHelp() {
  if (g_found.type != 0) {
    std::string help = hashText(g_found.hash, isModelType(g_found.type));
    if (!g_found.detail.empty()) help += " - " + g_found.detail;
    if (!g_found.message.empty()) help += ". " + i18n::tr(g_found.message);
    return help;
  }
  return g_found.message.empty() ? i18n::tr("Type or paste a hash or a name above.") : i18n::tr(g_found.message);
}
std::string foundValue() {
  if (g_found.type != 0) return trShort(g_found.type) + ": " + g_found.title;
  if (g_typed.empty()) return std::string();
  // Tested before the empty results, or the row would say nothing was found while the game is
  // still being asked.
  if (g_pending != 0) return "...";
  return g_results.empty() ? i18n::tr("nothing") : i18n::tr("several");
}

void addActionRows(ui::Menu& m) {
  // A copy for the callbacks below. They run later, when g_found may already hold something else,
  // and so act on what the row showed.
  const Found f = g_found;
  const uint32_t h = (uint32_t)f.hash;
  switch (f.type) {
    case Vehicle:
      m.addAction("Spawn Vehicle",
                  "As the Vehicle Spawner spawns: its rules (Despawn Previous, Spawn Inside, No Trackers) apply.", [f] {
                    addRecent(f.type, f.hash, f.title);
                    vehicles::spawnByModel(f.hash, f.title);
                  });
      break;
    case Ped:
      m.addAction("Spawn Ped", "In front of you, facing you, as the Ped Spawner does. The NPC Inspector selects it.",
                  [f] {
                    addRecent(f.type, f.hash, f.title);
                    peds::spawnPed(f.hash, f.title);
                  });
      m.addAction("Become",
                  "Works like Model Changer: you wear their look or become them, as Model Changer is set. Restore "
                  "Original Character brings you back.",
                  [f] {
                    addRecent(f.type, f.hash, f.title);
                    peds::queueModelChange(f.hash, f.title);
                  });
      break;
    case Object:
      m.addAction("Spawn Object", "On the ground in front of you, past its own size. It stays until you delete it here.",
                  [f] {
                    addRecent(f.type, f.hash, f.title);
                    spawnObject(f.hash, f.title);
                  });
      break;
    case Clothing:
      m.addAction("Wear It", "On you: Jason or Lucia through their wardrobe (it stays), anyone else on their look.",
                  [f, h] {
                    addRecent(f.type, f.hash, f.title);
                    wardrobe::wearItem(game::playerPed(), h);
                  });
      m.addAction("Take It Off", "Off you.", [h] { wardrobe::takeOffItem(game::playerPed(), h); });
      m.addAction("Put It on Selected NPC", "On the ped the NPC Inspector has selected (a ped you spawned is selected).",
                  [f, h] {
                    // The selection is read at the click, as it can change while the page is open.
                    const game::Entity ped = npc::selected();
                    if (!game::entityExists(ped)) {
                      util::notify("Select a ped in the NPC Inspector first (or spawn one)");
                      return;
                    }
                    addRecent(f.type, f.hash, f.title);
                    wardrobe::wearItem(ped, h);
                  })
          .value([] {
            const game::Entity ped = npc::selected();
            return game::entityExists(ped) ? peds::modelName(game::entityModel(ped)) : i18n::tr("none");
          });
      break;
    case VehiclePart:
      m.addAction("Fit to Your Vehicle",
                  "Fits it in its slot on your vehicle. A part made for another model goes on but may not show. Back "
                  "to Stock is in the Mod Shop.",
                  [f, h] {
                    // Below 0 means no vehicle, 0 that the hash isn't a part and above 0 that it
                    // was fitted. Only a fitted part goes into Recent.
                    const int r = modshop::fitOnCurrentVehicle(h);
                    if (r < 0)
                      util::notify("Get in a vehicle first");
                    else if (r > 0)
                      addRecent(f.type, f.hash, f.title);
                    else
                      util::notify("The game says %s isn't a vehicle part", f.title.c_str());
                  })
          .value(vehicleText);
      break;
    case Weapon:
      m.addAction("Give Weapon",
                  "Puts it in your hands with full ammo. If that kind of slot is full, it replaces one; nothing is "
                  "dropped.",
                  [f, h] {
                    addRecent(f.type, f.hash, f.title);
                    weapons::give(h);
                  });
      break;
    case VehiclePreset:
      m.addAction("Apply to Your Vehicle",
                  "The game's preset (a police, taxi or livery kit and its parts) on the car you're in.", [f, h] {
                    addRecent(f.type, f.hash, f.title);
                    applyPreset(h, f.title);
                  })
          .value(vehicleText);
      break;
    case Item:
      m.addAction("Add to Inventory",
                  "Into Jason's or Lucia's inventory, as the Item Spawner gives (its Amount and Mark Found in "
                  "Collection apply).",
                  [f, h] {
                    addRecent(f.type, f.hash, f.title);
                    items::give(h);
                  });
      break;
    default:
      break;
  }
}

void buildPage(ui::Menu& m) {
  loadRecent();
  m.addAction("Hash or Name",
              "A hash (0x8AB4E6C3 or a 16-digit model key), a decimal hash, or a name (banshee, a_c_shark). Ctrl+V "
              "pastes.",
              [] { ui::beginTextEntry(i18n::tr("Hash or name (Ctrl+V pastes):"), g_typed, confirmText); })
      .value([] { return g_typed.empty() ? i18n::tr("(type or paste)") : g_typed; });
  std::vector<std::string> labels;
  // The list writes its index into g_type, so the labels must stay in the order of the type
  // numbers.
  for (int t = 0; t < kTypeCount; ++t) labels.push_back(typeLabel(t));
  m.addList("Type", &g_type, labels,
            "Auto asks the game what it is. Pick a type to say what you mean (a clothing piece, a vehicle preset...).",
            [] {
              resolve();
              ui::refresh();
            })
      .noRemember();
  // The help text is made once when the page is built, while the value is passed as a function. A
  // new result therefore needs ui::refresh() for both to agree.
  m.addInfo("Found", foundHelp(), foundValue);
  addActionRows(m);
  // Shown only for several matches: resolve() loads a single hit directly and empties the list.
  if (!g_results.empty())
    m.addLink("Search Results", g_pages[1], "Everything by that name: pick one to load it.", nullptr).value([] {
      return std::to_string(g_results.size());
    });
  m.addLink("Recent", g_pages[2], "The last ones you used (kept between sessions): pick one to load it.", nullptr)
      .value([] { return recent().empty() ? std::string() : std::to_string(recent().size()); });
  // The object rows stay while spawned objects exist, so those can still be managed after
  // something else is typed.
  if (g_found.type == Object || !spawnedObjects().empty()) addObjectRows(m);
  if (!g_typed.empty())
    m.addAction("Clear", "Empty the box.", [] {
      g_typed.clear();
      resolve();
      ui::refresh();
    });
}
}  // namespace

int32_t registerPages() {
  // A second call returns the page already there. The id is checked as well, since the stored
  // index could belong to another page if the pages were built anew.
  if (g_pages[0] >= 0 && g_pages[0] < ui::pageCount() && ui::page(g_pages[0]).id == "spawn_by_hash") return g_pages[0];
  const char* const titles[3] = {"Spawn by Hash", "Search Results", "Recent"};
  for (int i = 0; i < 3; ++i) {
    g_pages[i] = ui::addPage(titles[i], "spawn_by_hash");
    ui::page(g_pages[i]).remember = false;
  }
  ui::page(g_pages[0]).builder = buildPage;
  ui::page(g_pages[1]).builder = buildResults;
  ui::page(g_pages[2]).builder = buildRecent;
  return g_pages[0];
}

void setType(unsigned t) {
  // As t is unsigned, a negative number arrives as a huge one and is refused too. An unchanged
  // type returns early, which saves a needless resolve().
  if (t > 8 || (int32_t)t == g_type) return;
  g_type = (int32_t)t;
  resolve();
}

void resolve() {
  // Cleared before anything else, so an early return leaves no result of the previous text behind.
  g_found = Found{};
  g_results.clear();
  const Parsed p = parse(g_typed);
  const int t = g_type;
  if (p.kind == 0) return;
  if (p.kind == 1) {
    g_found.message = kNotAHash;
    return;
  }
  if (p.kind == 2) {
    // For a number the width decides. The short 0x8AB4E6C3 gives kNeedKey under Vehicle and a hash
    // lookup under Auto. A 16-digit key goes to resolveModel under Auto, Vehicle, Ped or Object,
    // and gives kNeedHash under Weapon.
    if (isModelType(t) && !p.wide)
      g_found.message = kNeedKey;
    else if (t == Auto && !p.wide)
      resolveHash((uint32_t)p.value, Auto, g_found);
    else if (t <= Object)
      resolveModel(p.value, t, g_found, nullptr, nullptr, true);
    else if (!p.wide)
      resolveHash((uint32_t)p.value, t, g_found);
    else
      g_found.message = kNeedHash;
    return;
  }
  const std::string& n = p.text;
  // Names are tried as models first, as Auto and the three model types are the numbers up to
  // Object. The result is kept in r until it is clear that it should be shown.
  if (t <= Object) {
    Found r;
    bool known = false, pending = false;
    const bool ok =
        resolveModel(util::nameHash(util::toLower(n)), t, r, &known, &pending, looksLikeModelName(n));
    // known without ok means a model of another type than asked, whose message says more than a
    // search would. pending keeps the waiting message until checkModel resolves again. Otherwise r
    // is dropped and the other lookups follow.
    if (ok || known || pending) {
      if (r.type != 0 && !r.named) r.title = util::toLower(n);
      g_found = r;
      return;
    }
  }
  // Vehicle presets are left out, since resolveHash accepts any hash as a preset and a misspelt
  // name would seem to be found. Clothing and items are first checked against their lists for the
  // same reason.
  if (t == Auto || t == Clothing || t == VehiclePart || t == Weapon || t == Item) {
    const uint32_t h = util::joaat(n.c_str());
    Found r;
    bool ok = false;
    if (t == Clothing)
      ok = wardrobe::pieceKind(h) != 0 && clothingLookup(h, r, true);
    else if (t == Item)
      ok = items::isCatalogItem(h) && itemLookup(h, r, true);
    else
      ok = resolveHash(h, t, r);
    if (ok) {
      g_found = r;
      return;
    }
  }
  g_results = search(n, t);
  if (g_results.size() == 1) {
    // Copied before the list is cleared, as a reference into it would no longer be valid.
    const Entry hit = g_results[0];
    g_results.clear();
    resolveEntry(hit, g_found);
  } else if (g_results.empty()) {
    g_found.message = kNoName;
  } else {
    g_found.message = util::format("%zu matches: pick one in Search Results.", g_results.size());
  }
}

bool resolveHash(uint32_t h, int type, Found& r) {
  r.hash = h;
  switch (type) {
    case Clothing:
      return clothingLookup(h, r, true);
    case VehiclePart:
      if (partLookup(h, r)) return true;
      r.message = kNoPart;
      return false;
    case Weapon:
      if (weaponLookup(h, r)) return true;
      r.message = kNoWeapon;
      return false;
    case VehiclePreset:
      r.type = VehiclePreset;
      r.named = false;
      r.title = hashText(h, false);
      r.message = "Presets are checked when applied: get in the vehicle it's for.";
      return true;
    case Item:
      return itemLookup(h, r, true);
    default:
      // Auto takes the first lookup that knows the hash, in this order. None is forced, so an
      // unknown hash falls through to the message and isn't taken as a piece of clothing.
      if (clothingLookup(h, r, false) || weaponLookup(h, r) || partLookup(h, r) || itemLookup(h, r, false))
        return true;
      r.message = kUnknownHash;
      return false;
  }
}

// Returns true with r filled in if the key is a model of the asked type. known and pending may be
// null. When a check is still running, pending is set and known is left alone.
bool resolveModel(uint64_t key, int asked, Found& r, bool* known, bool* pending, bool allowAsking) {
  int kind = modelKind(key);
  if (kind == 0) {
    const auto cached = g_cache.find(key);
    // The cache is used for keys the game can't tell about right now. If there is no entry and
    // asking isn't allowed, the kind stays 0 and the key counts as no model.
    if (cached != g_cache.end()) {
      kind = cached->second;
    } else if (allowAsking) {
      // While another key is being checked no second job is queued. This key still gets the
      // waiting message, and when checkModel ends, its resolve() comes back here and queues it.
      if (g_pending == 0) {
        g_pending = key;
        if (!jobs::enqueue("Checking a model", [key] { checkModel(key); })) g_pending = 0;
      }
      if (pending) *pending = true;
      r.hash = key;
      r.message = kAsking;
      return false;
    }
  }
  if (known) *known = kind != 0;
  r.hash = key;
  if (kind == 0) {
    r.message = kNoModel;
    return false;
  }
  // An asked type of 0 is Auto and takes any kind.
  if (asked != 0 && asked != kind) {
    r.message = util::format("That's a %s, not a %s: Type Auto takes it as what it is.",
                             util::toLower(trShort(kind)).c_str(), util::toLower(trShort(asked)).c_str());
    return false;
  }
  r.type = kind;
  describeModel(r);
  return true;
}

void describeModel(Found& r) {
  if (r.type == Vehicle) {
    const std::string name = models::vehicleName(r.hash);
    // Returning early leaves named as it was, so only models without a known name, and all
    // objects, reach the fallback to the hash below. For typed names resolve() then replaces that
    // title with the text.
    if (!name.empty()) {
      r.title = name;
      return;
    }
  } else if (r.type == Ped) {
    if (const models::Model* m = models::find(models::kPeds, r.hash)) {
      r.title = peds::modelName(r.hash);
      r.detail = m->name + " (" + i18n::trName("category", m->category, m->category) + ")";
      return;
    }
  }
  r.named = false;
  r.title = hashText(r.hash, true);
}

void checkModel(uint64_t key) {
  const bool loaded = game::loadModel(key, 3000);
  // Asked after the load and before the release, while the model is in memory.
  const int kind = modelKind(key);
  game::releaseModel(key);
  // Must come before resolve(), which would otherwise find neither a kind nor a cached answer and
  // queue the same check again, without end.
  rememberKind(key, kind);
  util::log("spawn by hash: 0x%016llX loaded %d: %s", (unsigned long long)key, loaded ? 1 : 0,
            kind ? shortName(kind) : "no model");
  // Cleared before resolve(), so that the text typed meanwhile can start its own check.
  g_pending = 0;
  resolve();
  ui::refresh();
}

void rememberKind(uint64_t key, int kind) {
  // A full cache is emptied as a whole. The cost is that a key may be checked once more.
  if (g_cache.size() >= kCacheLimit) g_cache.clear();
  g_cache[key] = kind;
}

void applyPreset(uint32_t hash, const std::string& title) {
  const game::Entity v = game::playerVehicle();
  if (!game::entityExists(v)) {
    util::notify("Get in a vehicle first");
    return;
  }
  // The job keeps the vehicle the player was in at the click, even if they change cars before it
  // runs.
  jobs::enqueue(util::format("Applying %s", title.c_str()).c_str(), [v, hash, title] {
    // The vehicle can be gone by the time the job runs, which then ends without a message.
    if (!game::entityExists(v)) return;
    if (presets::apply(v, hash)) {
      // Recorded only after the game took the preset. The kit cache is dropped too, as it
      // describes the vehicle before the change.
      vehicles::presetPutOn(v, hash, title);
      modshop::dropKitCache();
      util::notify("%s applied", title.c_str());
    } else {
      util::notify("The game didn't apply %s to this vehicle (a preset only fits its own model's kits)",
                   title.c_str());
    }
  });
}

// These give direct access to the page's state. Changing the text or the type through them does
// nothing more until resolve() is called.
std::string& typedText() { return g_typed; }
int32_t& typeIndex() { return g_type; }
Found& found() { return g_found; }
std::vector<Entry>& results() { return g_results; }
uint64_t pendingKey() { return g_pending; }
size_t cacheSize() { return g_cache.size(); }
int32_t resultsPage() { return g_pages[1]; }
int32_t recentPage() { return g_pages[2]; }

void resetForTests() {
  g_typed.clear();
  g_type = 0;
  g_found = Found{};
  g_results.clear();
  g_cache.clear();
  g_pending = 0;
  // With the indexes at -1, the next registerPages adds the pages again.
  for (int32_t& p : g_pages) p = -1;
  resetRecentForTests();
  resetObjectsForTests();
}

}  // namespace spawnByHash
