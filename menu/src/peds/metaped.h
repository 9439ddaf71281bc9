// The game's clothing system (MetaPed) on build 1.0.2.1: what a ped's look is
// made of, the category tables, item keys and files, and the operations that
// change a look (dress, rebuild, remove, apply, request, strip). Checked once
// per load; the first fault in a game call switches it off until a reload.
// Game thread only; strip waits (jobs only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"

namespace metaped {

struct Component {
  uint32_t category = 0;
  uint64_t component = 0;  // the game's component object (never dereferenced by callers)
};

struct Worn {
  uint32_t item = 0;
  uint32_t category = 0;
  uint64_t component = 0;
  uint64_t key = 0;       // low 32 bits: item; 0 when none was found
  uint32_t keyExtra = 0;  // the word after the key
  int32_t variant = -1;   // body variant of the key, -1 without one
  int32_t keySlot = -1;   // byte offset of the key record in the key area, -1 without one
};

struct Piece {
  uint64_t key = 0;
  uint32_t keyExtra = 0;
  int32_t variant = -1;
};

struct StripResult {
  bool done = false;
  bool bodyListed = false;
  bool bodyIntact = true;
  bool bodyAssumed = false;
  std::vector<uint32_t> categories;
  std::vector<uint32_t> remove;
  std::vector<uint32_t> off;
  std::vector<uint32_t> back;
  std::vector<uint32_t> leftOn;
  std::string reason;
};

// Availability (a reason is written only when one is passed).
bool available(std::string* reason = nullptr);
bool loaderAvailable(std::string* reason = nullptr);
bool dressingAvailable(std::string* reason = nullptr);

// Reading.
bool readComponents(const game::Entity& ped, std::vector<Component>* out, std::string* reason = nullptr);
bool readCategories(const game::Entity& ped, std::vector<uint32_t>* out, std::string* reason = nullptr);
bool readWorn(const game::Entity& ped, std::vector<Worn>* out, std::string* reason = nullptr);
int32_t bodyVariant(const game::Entity& ped);
void* gamePed(const game::Entity& ped);
bool itemKey(const game::Entity& ped, uint32_t item, Piece* out, std::string* reason = nullptr, uint32_t hint = 0);
int32_t hasItemForBody(uint32_t item, uint32_t variant);
int32_t isPieceLoaded(const Piece& piece);

// Category tables.
std::string categoryName(uint32_t hash);
std::string categoryNames(const std::vector<uint32_t>& hashes);
bool isClothingCategory(uint32_t hash);
bool isBodyLayerCategory(uint32_t hash);
bool isHairCategory(uint32_t hash);
bool isBodyBaseCategory(uint32_t hash);
bool isWearableCategory(uint32_t hash);
bool hasBaseBody(const std::vector<uint32_t>& categories);
std::vector<uint32_t> categoriesOf(const std::vector<Component>& components);
bool componentsDiffer(const std::vector<Component>& a, const std::vector<Component>& b);
bool checkSignature(const char* name, uint32_t offset, const uint8_t* expected, size_t count);

// Changing a look.
bool dress(const game::Entity& ped, const std::vector<uint32_t>& items, std::string* reason = nullptr);
bool rebuild(const game::Entity& ped, std::string* reason = nullptr);
bool removeCategories(const game::Entity& ped, const std::vector<uint32_t>& categories, std::string* reason = nullptr);
bool removeItem(const game::Entity& ped, uint32_t item, std::string* reason = nullptr);
bool applyPiece(const game::Entity& ped, const Piece& piece);
bool requestPiece(const Piece& piece, std::string* reason = nullptr);
StripResult planStrip(const std::vector<uint32_t>& categories, bool assumeBody);
int32_t countToStrip(const std::vector<uint32_t>& categories);
StripResult strip(const game::Entity& ped, bool assumeBody);

// Tests: back to the state of a fresh load.
void resetState();

}  // namespace metaped
