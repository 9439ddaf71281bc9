/*
 * Carries what the player's old ped had over to a new body, so that it fights and is treated like
 * the old one. onLeavingBody takes a snapshot into g_pending, and onBodyChanged uses it up through
 * apply. A borrowed ped's own settings are kept in g_own, by onTakingOver or at the latest by
 * apply, until onGivingBack writes them back. The order matters: the snapshot has to be taken
 * while the old ped exists, and a ped's own settings have to be read before apply changes them.
 * check only compares the player's body with the story character and reports the differences.
 */
#include "peds/asplayer.h"

#include "core/format.h"
#include "core/i18n.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/unlisted.h"
#include "player/calls.h"
#include "ui/menu.h"
#include "weapons/weapons.h"

namespace asplayer {

using game::Entity;

// The ranks arrays in Settings and Snapshot follow this list by position, not by id: id 19 is at
// index 4. rankIndex turns an id into its position.
const int kRankIds[kRankCount] = {0, 1, 2, 3, 19, 20, 24, 25, 26, 27, 29, 30, 31, 32, 33, 35};
// The flags apply switches off on a new body when they are on there, and giveBack switches on
// again. Settings::flags follows this order.
const int kFlagIds[kFlagCount] = {25, 131, 197, 724};

namespace {
constexpr uint64_t kGetGroup = 0x9D26A0FB82422FB7ull;         // GET_PED_RELATIONSHIP_GROUP_HASH
constexpr uint64_t kGetHome = 0xE84E1C71BD022F0Full;          // GET_PED_RELATIONSHIP_GROUP_DEFAULT_HASH
constexpr uint64_t kSetGroup = 0x7D62226D37F58B53ull;         // SET_PED_RELATIONSHIP_GROUP_HASH
constexpr uint64_t kSetHome = 0xAE786617524C0DF9ull;          // SET_PED_RELATIONSHIP_GROUP_DEFAULT_HASH
constexpr uint64_t kGetMaxHealth = 0x92E8F3C3EA28A89Full;     // GET_ENTITY_MAX_HEALTH
constexpr uint64_t kSetMaxHealth = 0x7A68274AE9918309ull;     // SET_ENTITY_MAX_HEALTH
constexpr uint64_t kGetHealth = 0x158C3F087DC97878ull;        // GET_ENTITY_HEALTH
constexpr uint64_t kSetHealth = 0x742054EA53D89812ull;        // SET_ENTITY_HEALTH
constexpr uint64_t kGetRank = 0xD6FBF21F5B371DC1ull;          // GET_ATTRIBUTE_RANK
constexpr uint64_t kSetRank = 0xA2B82B1AA25ED1FDull;          // SET_ATTRIBUTE_BASE_RANK
constexpr uint64_t kSetCombat = 0xF86A1FE660886B8Cull;        // SET_PED_COMBAT_ATTRIBUTES
constexpr uint64_t kSetWeapon = 0xAB6883F352096D4Dull;        // SET_CURRENT_PED_WEAPON
constexpr uint64_t kInMelee = 0xE152AEA6B1DF64D3ull;          // IS_PED_IN_MELEE_COMBAT

// Orders by a, then by b, so two entities share a map entry only when both parts are equal.
struct Less {
  bool operator()(const Entity& x, const Entity& y) const { return x.a != y.a ? x.a < y.a : x.b < y.b; }
};
// What each borrowed ped had before it was changed. An entry stays until giveBack takes it out,
// even if the ped disappears in between.
std::map<Entity, Settings, Less> g_own;
bool g_fight = true, g_copyFlags = false;
// Holds a single snapshot, from leaving the old body to arriving in the new one. Leaving again
// before that overwrites it.
Snapshot g_pending;

uint32_t word32(uint64_t id, const Entity& e) { return (uint32_t)game::invokeNative(id, e); }
bool flagOf(const Entity& ped, int id) { return (uint32_t)unlisted::call(unlisted::kGetConfigFlag, ped, id) != 0; }
bool combatOf(const Entity& ped, int id) {
  return (uint32_t)unlisted::call(unlisted::kGetCombatAttribute, ped, id) != 0;
}
bool exists(const Entity& e) { return !e.zero() && game::entityExists(e); }
// A getter without an id in this build answers 0 for everything: nothing to compare.
bool readable(unlisted::Native n) {
  if (unlisted::id(n)) return true;
  unlisted::noteSkipped(n);
  return false;
}
const char* kNotAvailable = "not available in this game build";
int rankIndex(int id) {
  for (int i = 0; i < kRankCount; ++i)
    if (kRankIds[i] == id) return i;
  return -1;
}
void add(std::string& text, const std::string& entry) {
  if (!text.empty()) text += ' ';
  text += entry;
}
}  // namespace

bool* fightLikeYouOption() { return &g_fight; }
bool* copyFlagsOption() { return &g_copyFlags; }

// Used for recording a ped's own settings, for snapshots, and again after the changes to log what
// the game really took. Values whose getter has no id in this build come back as 0, which is why
// the writers skip zeros.
Settings readSettings(const Entity& ped) {
  Settings s;
  s.group = word32(kGetGroup, ped);
  s.defaultGroup = word32(kGetHome, ped);
  s.personality = (uint32_t)unlisted::call(unlisted::kGetPersonality, ped);
  s.brawlingStyle = (uint32_t)unlisted::call(unlisted::kGetBrawlingStyle, ped);
  s.maxHealth = pcall::integer(kGetMaxHealth, ped, false);
  for (int i = 0; i < kRankCount; ++i) s.ranks[i] = pcall::integer(kGetRank, ped, kRankIds[i]);
  for (int i = 0; i < kFlagCount; ++i) s.flags[i] = flagOf(ped, kFlagIds[i]);
  return s;
}

Snapshot snapshot(const Entity& ped) {
  Snapshot snap;
  // A missing ped gives a snapshot that isn't valid, and apply then does nothing.
  if (!exists(ped)) return snap;
  const Settings s = readSettings(ped);
  snap.group = s.group;
  snap.defaultGroup = s.defaultGroup;
  snap.personality = s.personality;
  snap.brawlingStyle = s.brawlingStyle;
  snap.maxHealth = s.maxHealth;
  for (int i = 0; i < kRankCount; ++i) snap.ranks[i] = s.ranks[i];
  snap.valid = true;
  // The ped is kept as well as its values, since apply compares all flags and combat attributes
  // live, if it still exists by then.
  snap.ped = ped;
  snap.health = pcall::integer(kGetHealth, ped);
  snap.weapons = weapons::carriedWeapons(ped);
  return snap;
}

void rememberOwn(const Entity& ped) {
  // The first reading wins. Taking over the same ped twice must not replace its own settings with
  // the ones apply gave it.
  if (!exists(ped) || g_own.count(ped)) return;
  g_own[ped] = readSettings(ped);
}

// Writes the snapshot onto body, which has to be the player's current ped. own is what the body
// had before any change; it decides which flags to clear and whether the maximum health goes up,
// and the log shows it as the old value. Animals keep their brawling style and get neither the
// health config nor weapons.
void apply(const Entity& body, const Snapshot& snap, bool borrowed, bool isAnimal) {
  if (!g_fight || !snap.valid || !exists(body) || body != game::playerPed()) return;
  Settings own;
  auto it = g_own.find(body);
  // If onTakingOver has already recorded this ped, that record is used. Otherwise the settings are
  // read now, before the first write below, and stored for giveBack if the body is borrowed.
  if (borrowed && it != g_own.end()) {
    own = it->second;
  } else {
    own = readSettings(body);
    if (borrowed) g_own[body] = own;
  }
  // Zero means there was nothing to carry over, so the body keeps its own value.
  if (snap.group) game::invokeNative(kSetGroup, body, snap.group);
  if (snap.defaultGroup) game::invokeNative(kSetHome, body, snap.defaultGroup);
  if (snap.personality) unlisted::call(unlisted::kSetPersonality, body, snap.personality);
  if (snap.brawlingStyle && !isAnimal) unlisted::call(unlisted::kSetBrawlingStyle, body, snap.brawlingStyle);
  // A rank is written when it is above zero and differs from the body's, so it can go down as well
  // as up: 2 replaces 4, while 0 leaves 4 alone.
  for (int i = 0; i < kRankCount; ++i)
    if (snap.ranks[i] > 0 && snap.ranks[i] != own.ranks[i])
      game::invokeNative(kSetRank, body, kRankIds[i], snap.ranks[i]);
  if (!isAnimal) unlisted::call(unlisted::kSetHealthConfig, body, kHealthConfig);
  std::string cleared;
  for (int i = 0; i < kFlagCount; ++i) {
    // Only flags that were on are touched. With flags on, off, off, on, just 25 and 724 are
    // cleared, and giveBack later sets the same two.
    if (!own.flags[i]) continue;
    unlisted::call(unlisted::kSetConfigFlag, body, kFlagIds[i], false);
    add(cleared, util::format("%d", kFlagIds[i]));
  }
  // The maximum is only raised: a body with 400 keeps it when the snapshot says 300. It comes
  // before the health because most, the cap used below, has to be the new maximum.
  int most = own.maxHealth;
  if (snap.maxHealth > most) {
    game::invokeNative(kSetMaxHealth, body, snap.maxHealth);
    most = snap.maxHealth;
  }
  if (snap.health > 0) {
    const int current = pcall::integer(kGetHealth, body);
    // The higher of the two healths, capped at most. A snapshot with 250 of 300, put on a body
    // with 200 of 200, first raises the maximum to 300 and then sets 250.
    const int wanted = snap.health > current ? snap.health : current;
    game::invokeNative(kSetHealth, body, wanted < most ? wanted : most, Entity{}, false, false);
  }
  int given = 0;
  if (!isAnimal) {
    for (uint32_t w : snap.weapons) given += weapons::giveTo(body, w) ? 1 : 0;
    // Giving weapons may leave one in the hands, so the body is switched to unarmed after the
    // loop.
    const uint32_t unarmed = (uint32_t)unlisted::call(unlisted::kGetDefaultUnarmed, body);
    if (unarmed) game::invokeNative(kSetWeapon, body, unarmed, true, 0, false, false, 0);
  }
  std::string flagsText, combatText;
  int copied = 0;
  // An experimental row: nothing copied while Experimental Options are off.
  const bool copy = g_copyFlags && ui::experimentalOptions;
  const bool flagsKnown = readable(unlisted::kGetConfigFlag), combatKnown = readable(unlisted::kGetCombatAttribute);
  if (!flagsKnown) flagsText = kNotAvailable;
  if (!combatKnown) combatText = kNotAvailable;
  // Needs the old ped to be still there. It runs after the steps above, so the lists show what
  // differs in spite of them. An entry such as "25=1" gives the old ped's value, meaning that the
  // body has the flag off.
  if (exists(snap.ped) && snap.ped != body) {
    for (int id = 0; flagsKnown && id <= kLastConfigFlag; ++id) {
      const bool was = flagOf(snap.ped, id);
      if (was == flagOf(body, id)) continue;
      add(flagsText, util::format("%d=%d", id, was ? 1 : 0));
      // The difference is logged either way; the setting only decides whether it is also written
      // to the body.
      if (copy) {
        unlisted::call(unlisted::kSetConfigFlag, body, id, was);
        ++copied;
      }
    }
    for (int id = 0; combatKnown && id <= kLastCombatAttribute; ++id) {
      const bool was = combatOf(snap.ped, id);
      if (was == combatOf(body, id)) continue;
      add(combatText, util::format("%d=%d", id, was ? 1 : 0));
      if (copy) {
        game::invokeNative(kSetCombat, body, id, was);
        ++copied;
      }
    }
  }
  // Read again so the log shows what the game holds now, not what was asked for. Each "A -> B
  // (yours C)" is the body before, the body after and the snapshot.
  const Settings now = readSettings(body);
  // Used as an index without a check, so id 2 has to stay in kRankIds.
  const int stamina = rankIndex(2);
  util::log("as player: %s ped %llX:%llX: side %08X -> %08X (yours %08X), personality %08X -> %08X (yours %08X), "
            "brawling style %08X -> %08X (yours %08X), melee stamina %d -> %d (yours %d), max health %d -> %d, "
            "blocking flags cleared [%s], %d of %zu weapons given%s",
            borrowed ? "borrowed" : isAnimal ? "animal" : "new", (unsigned long long)body.a,
            (unsigned long long)body.b, own.group, now.group, snap.group, own.personality, now.personality,
            snap.personality, own.brawlingStyle, now.brawlingStyle, snap.brawlingStyle, own.ranks[stamina],
            now.ranks[stamina], snap.ranks[stamina], own.maxHealth, now.maxHealth, cleared.c_str(), given,
            snap.weapons.size(), isAnimal ? " (animal: none)" : "");
  util::log("as player: flags differ from the ped you were [%s]; combat attributes differ [%s]%s", flagsText.c_str(),
            combatText.c_str(), copy ? util::format(": %d copied (Copy Flags)", copied).c_str() : "");
}

// Undoes apply's changes to the recorded settings of a borrowed ped. A ped without an entry is
// left alone, so a second call does nothing.
void giveBack(const Entity& ped) {
  auto it = g_own.find(ped);
  if (it == g_own.end()) return;
  const Settings s = it->second;
  // Taken out before the check below, so a ped that no longer exists doesn't leave its entry
  // behind.
  g_own.erase(it);
  if (!exists(ped)) return;
  if (s.group) game::invokeNative(kSetGroup, ped, s.group);
  if (s.defaultGroup) game::invokeNative(kSetHome, ped, s.defaultGroup);
  if (s.personality) unlisted::call(unlisted::kSetPersonality, ped, s.personality);
  if (s.brawlingStyle) unlisted::call(unlisted::kSetBrawlingStyle, ped, s.brawlingStyle);
  for (int i = 0; i < kRankCount; ++i)
    if (s.ranks[i] > 0) game::invokeNative(kSetRank, ped, kRankIds[i], s.ranks[i]);
  // Only flags that were on are set again; the clearing step in apply left the others as they
  // were.
  for (int i = 0; i < kFlagCount; ++i)
    if (s.flags[i]) unlisted::call(unlisted::kSetConfigFlag, ped, kFlagIds[i], true);
  // Once the maximum is back, health above it is brought down too. A ped raised from 200 to 300
  // and now at 280 ends with 200, while one at 150 stays at 150.
  if (s.maxHealth > 0 && s.maxHealth != pcall::integer(kGetMaxHealth, ped, false)) {
    game::invokeNative(kSetMaxHealth, ped, s.maxHealth);
    if (pcall::integer(kGetHealth, ped) > s.maxHealth)
      game::invokeNative(kSetHealth, ped, s.maxHealth, Entity{}, false, false);
  }
  util::log("as player: %llX:%llX given back its side %08X and personality %08X", (unsigned long long)ped.a,
            (unsigned long long)ped.b, s.group, s.personality);
}

// Compares the player's body with the story character, changes neither, writes the details to the
// log and returns a short translated summary. It needs two different peds that both exist.
std::string check() {
  const Entity me = game::playerPed(), story = game::storyCharacterPed();
  if (!exists(me) || me == story || !exists(story)) return i18n::tr("you're your own character: nothing to compare");
  const Settings s = readSettings(story), m = readSettings(me);
  // Asked once up front, because two getters without an id both answer 0 and would look like a
  // match.
  const bool flagsKnown = readable(unlisted::kGetConfigFlag), combatKnown = readable(unlisted::kGetCombatAttribute),
             stylesKnown = readable(unlisted::kGetBrawlingStyle),
             personalitiesKnown = readable(unlisted::kGetPersonality);
  std::string flags = flagsKnown ? "" : kNotAvailable, ranks;
  int flagCount = 0, combatCount = 0;
  for (int id = 0; flagsKnown && id <= kLastConfigFlag; ++id) {
    const bool theirs = flagOf(story, id);
    if (theirs == flagOf(me, id)) continue;
    ++flagCount;
    add(flags, util::format("%d=%d", id, theirs ? 1 : 0));
  }
  for (int id = 0; combatKnown && id <= kLastCombatAttribute; ++id) combatCount += combatOf(story, id) != combatOf(me, id);
  // Each entry is id=body/story character, so "2=3/5" means that the body has rank 3 for id 2
  // where the story character has 5.
  for (int i = 0; i < kRankCount; ++i)
    if (m.ranks[i] != s.ranks[i]) add(ranks, util::format("%d=%d/%d", kRankIds[i], m.ranks[i], s.ranks[i]));
  const bool melee = (uint32_t)game::invokeNative(kInMelee, me) != 0;
  const size_t mine = weapons::carriedWeapons(me).size(), theirs = weapons::carriedWeapons(story).size();
  const std::string combat = combatKnown ? util::format("%d combat attributes differ", combatCount)
                                         : std::string("combat attributes ") + kNotAvailable;
  util::log("as player check: side %08X / yours %08X, home %08X / %08X, personality %08X / %08X, brawling style "
            "%08X / %08X, attribute ranks differ [%s], max health %d / %d, flags differ [%s], %s, weapons carried "
            "%zu / %zu, in melee %d",
            m.group, s.group, m.defaultGroup, s.defaultGroup, m.personality, s.personality, m.brawlingStyle,
            s.brawlingStyle, ranks.c_str(), m.maxHealth, s.maxHealth, flags.c_str(), combat.c_str(), mine, theirs,
            melee ? 1 : 0);
  // known is tested first, so a value that can't be read is reported as not available even though
  // both sides came back equal.
  const auto yours = [](bool known, bool same) { return i18n::tr(!known ? kNotAvailable : same ? "yours" : "NOT yours"); };
  const std::string side = yours(true, m.group == s.group), moves = yours(stylesKnown, m.brawlingStyle == s.brawlingStyle),
                    personality = yours(personalitiesKnown, m.personality == s.personality);
  // The full sentence with both counts is used only if both could be read. Otherwise the last part
  // is built separately and names what is missing.
  if (flagsKnown && combatKnown)
    return util::format(i18n::tr("side %s, moves %s, personality %s, max health %d/%d, %d flags and %d combat "
                                 "attributes differ (Torvalen.log)")
                            .c_str(),
                        side.c_str(), moves.c_str(), personality.c_str(), m.maxHealth, s.maxHealth, flagCount,
                        combatCount);
  const std::string differ =
      flagsKnown    ? util::format(i18n::tr("%d flags differ, combat attributes not available in this game build").c_str(),
                                   flagCount)
      : combatKnown ? util::format(i18n::tr("%d combat attributes differ, flags not available in this game build").c_str(),
                                   combatCount)
                    : i18n::tr("flags and combat attributes not available in this game build");
  return util::format(i18n::tr("side %s, moves %s, personality %s, max health %d/%d, %s (Torvalen.log)").c_str(),
                      side.c_str(), moves.c_str(), personality.c_str(), m.maxHealth, s.maxHealth, differ.c_str());
}

void onLeavingBody(const Entity& body) { g_pending = snapshot(body); }
void onTakingOver(const Entity& ped) { rememberOwn(ped); }
void onBodyChanged(const Entity& body, bool borrowed) {
  // Moved out and reset, so a snapshot serves one change of body. If no onLeavingBody came before,
  // the pending one isn't valid and apply returns at once.
  const Snapshot snap = std::move(g_pending);
  g_pending = Snapshot{};
  apply(body, snap, borrowed, game::listeners().playerIsAnimal.any());
}
void onGivingBack(const Entity& ped) { giveBack(ped); }

size_t rememberedCount() { return g_own.size(); }

void resetForTests() {
  g_own.clear();
  g_fight = true;
  g_copyFlags = false;
  g_pending = Snapshot{};
}

}  // namespace asplayer
