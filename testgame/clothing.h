// The known build's clothing system (MetaPed) and model looks: the routines
// of clothing_layout.h at their fixed addresses (their checked bytes as real
// instructions, then the stand-in's working code), the ped pool, model
// records, look records with component lists and key areas, look
// inventories and builds landing over frames, files that load late, and the
// natives that apply a piece and rebuild a look. Without room in the image
// (programs that aren't laid out as the game) nothing is placed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "testgame/world.h"

#include "testgame/joaat.h"

struct NativeContext;

namespace tgclothing {

// Settings ("story KEY VALUE"): clothing-remove-detoured 0|1 ("remove" under
// a jmp and five nops), clothing-changed-byte NAME (one checked byte of the
// routine changed; '-' for blanks in NAME), clothing-fault NAME (the routine
// faults when called), clothing-files-frames N (frames a requested file takes,
// default 2), clothing-refuse N (the next N file requests are turned away),
// clothing-build-frames N (frames from a started build to the new look,
// default 2), clothing-untied 0|1 (an inventory can't be tied to a ped),
// clothing-no-version ITEM:V (hex item; the game has no version of it for
// body variant V), clothing-kit ITEM:MODEL (hex; an extra piece the game
// knows only once the files of MODEL's look 0 are in), clothing-layers-back S
// (every S seconds the body layers taken off a ped are put back on it),
// clothing-extra ITEM:PACK:CATEGORY:SHOWS (hex; an extra piece the game knows
// for both bodies, which shows on a ped or not),
// clothing-headless-at F (a broken save: at frame F the player's ped loses
// its head; a rebuilt ped has one), clothing-put-on-at-log ITEM:TEXT (hex
// item of the synthetic set; once mods\Torvalen.log holds TEXT the game puts
// it on the newest ped other than the player),
// clothing-own-head-back N (N frames after a
// look lands on the player the game puts their own head back),
// clothing-redress-at F[:E] (at frame F, and every E frames after, the game
// dresses the player in their own model's outfit; repeatable),
// clothing-redress-at-log TEXT (the same, once, when mods\Torvalen.log first
// holds TEXT; the dump gives its frame and the frame and milliseconds after
// which clothing next came off the player's ped),
// clothing-rebuild-drops ITEM|head (a rebuild leaves that item, or the head,
// out), clothing-returns ITEM (hex; the game puts the item back a frame
// after it is taken off by item), clothing-keeps ITEM:CATEGORY (hex; the game
// keeps putting the piece on the player's ped, every frame, through builds and
// rebuilds; 0:0 ends all of them). The look models of testgame/bodytable.h
// have two looks and a body, head and hair of their own; the costumes and
// their heads are extra pieces. clothing-body-layers 0|1 (Jason's body
// wears brows twice, lashes and a keyless skin layer; Lucia's brows).
// 1 taken, -1 bad, 0 not ours.
int configure(const std::string& key, const std::string& value);
void place();
bool placed();
void frame(int64_t f);
void reset();
void dump(FILE* f);
bool native(uint64_t id, NativeContext* c);

// Whether the clothing system knows the item.
bool isItem(uint32_t item);
// What a ped wears, in the game's order (the truth the look record is made from).
struct Piece {
  uint32_t item, category;
};
std::vector<Piece> worn(const world::Entity& ped);
// The ped's object (made when first asked), 0 for none.
uint64_t object(const world::Entity& ped);
// Tests: a ped's look id (0: no MetaPed look), n synthetic components, a ped
// too far away for the dressing to change it.
void setLookId(const world::Entity& ped, uint32_t id);
void setComponentCount(const world::Entity& ped, int n);
void setFar(const world::Entity& ped, bool distant);
// Tests: the ped wears exactly these pieces (items outside the synthetic set have no key).
void setPieces(const world::Entity& ped, const std::vector<Piece>& pieces);
// The items an outfit set holds; false for no such set.
bool collectionItems(uint32_t id, std::vector<uint32_t>* out);
// After removal r (1 = the first), the categories it took off are back at the
// s-th look read after it.
void setComeBack(const std::vector<std::pair<int, int>>& removalAndRead);
// Calls of a routine by its layout name; removals so far.
int calls(const char* routine);
int removals();
// Body layers the game has put back so far (clothing-layers-back).
int layersPutBack();
// The game's key of an item for a body variant.
uint64_t itemKey(uint32_t item);
uint32_t keyExtra(int variant);
// The look keys of a model (empty for none).
std::vector<uint32_t> lookKeys(uint64_t model);
std::vector<Piece> lookPieces(uint64_t model, int look);
using tghash::joaat;

}  // namespace tgclothing
