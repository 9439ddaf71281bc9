// The stand-in's story characters: the persistent records of Jason and Lucia
// (their ped, character hash, valid and dead flags, the model name the record
// holds), the screen fade and character switch flags, and the player's
// switches between peds.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct NativeContext;
#include "testgame/world.h"

namespace custody {
constexpr uint32_t kJason = 0x072B3FF4u, kLucia = 0xD058819Fu;
constexpr uint64_t kJasonModel = 0xFBF1DAE41545B75Dull, kLuciaModel = 0x6B13B6B43F959856ull;
// Synthetic outfit models of each (peds of the world's model list).
constexpr uint64_t kJasonOutfit = 0x4A534E4F55544631ull, kLuciaOutfit = 0x4C5543494F555431ull;
// The story's other persistent characters, each absent until a setting makes
// it spawnable or valid.
constexpr uint32_t kOtherCharacters[] = {
    0x89F3B0F2u, 0xBF1039AFu, 0xE71C90BBu, 0x48AF935Au, 0x0862229Au, 0x7793429Du, 0x262B0CC1u,
    0x30758620u, 0x3C9CB639u, 0x02E1BBB1u, 0x0DAA44C8u, 0x3B767561u, 0x5DB8F15Eu, 0x7E6527FFu,
    0xD22B5422u, 0x032E1164u, 0x187E483Au, 0x275465E6u, 0x507456D5u, 0x72516FA9u};
// The synthetic ped model such a character's record holds ("STCH" and the id).
constexpr uint64_t characterModel(uint32_t id) { return 0x5354434800000000ull | id; }

// True when the native is one of these (its results are set).
bool native(uint64_t id, NativeContext* ctx);
// Settings ("story KEY VALUE"): 1 taken, -1 bad value, 0 not one of these.
// perschar-none 0|1 (no records, none can be made), perschar-model32 0|1 (the
// model name as its low 32 bits), perschar-jason-model HEX and
// perschar-lucia-model HEX (the model a record holds; default the built-in),
// perschar-no-reverse 0|1 (a ped's record is not found from the ped),
// perschar-jason-valid 0|1 and perschar-lucia-valid 0|1, perschar-HEXID
// absent|spawnable|valid for one of the other characters (absent: no record
// and none can be made, the default; spawnable: a record without a ped, the
// force spawn brings one; valid: the record and its ped beside the player),
// spawn-frames N and
// despawn-frames N (frames a forced spawn or despawn takes; -1 never;
// default 3 and 2), spawn-away M (a spawned ped stands M m from the player
// along +y; default 2), the body settings of world_bodies.h,
// screen-faded 0|1, switch-active 0|1, end-at-log TEXT (the run ends, its
// dump written, once mods\Torvalen.log holds a line containing TEXT).
int configure(const std::string& key, const std::string& value);
// "--world-at" keys: lucia 1 (Lucia's ped brought in beside the player and
// made the player), lucia-in 1 (brought in only), reload-save 1 (the story
// ped, when the player is elsewhere, is gone and Jason stands there afresh),
// faded 0|1, switching 0|1, and the keys of world_bodies.h.
bool isWorldKey(const std::string& key);
bool change(const std::string& key, int64_t value);
void frame(int64_t f);
// True once the run should end (end-at-log seen).
bool endNow();
// Back to the start: Jason's record on the story ped, Lucia's out of the world.
void reset();
void dump(FILE* f);

// Tests: a character's ped as its record names it (zero when none), and
// setting it.
world::Entity characterPed(uint32_t id);
void setCharacterPed(uint32_t id, const world::Entity& ped);
// The character's live ped, spawned beside the player when it has none.
world::Entity bringIn(uint32_t id);
void setDead(uint32_t id, bool dead);
}  // namespace custody
