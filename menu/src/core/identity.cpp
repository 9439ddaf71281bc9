// Which story character a ped or model is, and whether the player is in the
// character's own body.
#include "core/clock.h"
#include "core/listeners.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"

namespace game {
namespace {
// Tells which story character the player's ped or a model belongs to, 1 for kJasonId, 0 for
// kLuciaId and -1 for neither, and whether the player still has that character's own body. Ped
// questions go through natives that turn a character id into a record and a record into a ped.
// Model questions compare built-in models, the learned ones and those the player became, all kept
// in storyState(). bodyState combines both and its verdict feeds isAway and isInOtherBody, which
// load the saved state first.
constexpr uint64_t kGetPersistent = 0xCFF4391AEED220A9ull;
constexpr uint64_t kCreatePersistent = 0x9A7C26AEB0891C98ull;
constexpr uint64_t kPedOfRecord = 0x9351E011CE38F58Eull;
constexpr uint64_t kRecordOfPed = 0xC2AFEF69CD5E1C47ull;
constexpr uint64_t kCharacterHash = 0xE14D40F7F7B2B95Dull;
constexpr uint64_t kModelName = 0x39FE8C2E5FF208F9ull;
constexpr uint64_t kScreenFaded = 0x20D007B80AB8D37Full;
constexpr uint64_t kSwitchActive = 0xAD6886E212DF34E0ull;
constexpr size_t kLearnedPerCharacter = 6;
constexpr size_t kBecameKept = 24;

// The last judgement of bodyState.
Entity g_judgedPed;
// Negative means no judgement is kept, so bodyState has to judge afresh.
double g_judgedAt = -1;
int g_judged = 0;

Entity record(uint64_t native, uint32_t id) {
  begin(native);
  push(id);
  return readEntity(call());
}
// A zero record gives a zero entity without a native call, so a failed lookup simply comes out as
// no ped.
Entity pedOfRecord(const Entity& rec) {
  if (rec.zero()) return {};
  begin(kPedOfRecord);
  push(rec);
  return readEntity(call());
}
bool flagNative(uint64_t id) {
  begin(id);
  return readBool(call());
}
// The 0 for an unknown id cannot match in modelIsTheirs, which turns away a zero model first.
uint64_t builtIn(uint32_t id) { return id == kJasonId ? kJasonModel : id == kLuciaId ? kLuciaModel : 0; }
bool became(uint64_t model) {
  for (uint64_t m : storyState().becameModels)
    if (m == model) return true;
  return false;
}
}  // namespace

// The kept judgement goes too, or bodyState could answer from the old state for up to half a
// second.
void resetStoryState() {
  storyState() = StoryState{};
  g_judgedPed = {};
  g_judgedAt = -1;
  g_judged = 0;
}

Entity characterPed(uint32_t id) { return pedOfRecord(record(kGetPersistent, id)); }

Entity characterPedOrCreate(uint32_t id) {
  Entity rec = record(kGetPersistent, id);
  if (rec.zero()) rec = record(kCreatePersistent, id);
  return pedOfRecord(rec);
}

// One record for either character is enough; without any, a ped that matches nobody proves
// nothing.
bool storyCharactersKnown() {
  for (uint32_t id : {kJasonId, kLuciaId}) {
    if (!record(kGetPersistent, id).zero()) return true;
    if (!record(kCreatePersistent, id).zero()) return true;
  }
  return false;
}

uint32_t pedCharacterId(const Entity& ped) {
  if (!entityExists(ped)) return 0;
  begin(kRecordOfPed);
  push(ped);
  const Entity rec = readEntity(call());
  if (rec.zero()) return 0;
  begin(kCharacterHash);
  push(rec);
  return (uint32_t)call()[0];
}

// Looks only at records that exist already, while storyCharacterOfPed may create them.
int storyCharacter() {
  const Entity player = playerPed();
  if (player.zero() || !entityExists(player)) return -1;
  if (characterPed(kJasonId) == player) return 1;
  if (characterPed(kLuciaId) == player) return 0;
  return -1;
}

int storyCharacterOfPed(const Entity& ped) {
  if (ped.zero() || !entityExists(ped)) return -1;
  if (characterPedOrCreate(kJasonId) == ped) return 1;
  if (characterPedOrCreate(kLuciaId) == ped) return 0;
  // A ped that is not the one its character's record points to can still carry a record with that
  // character's hash.
  const uint32_t id = pedCharacterId(ped);
  return id == kJasonId ? 1 : id == kLuciaId ? 0 : -1;
}

// 1 is theirs, 0 is not theirs, -1 is not known. A 0 needs evidence: another model learned for
// this character, or the model being one the player became.
int modelIsTheirs(uint32_t id, uint64_t model) {
  if (!model) return -1;
  if (model == builtIn(id)) return 1;
  bool any = false;
  for (const StoryModel& m : storyState().learnedModels) {
    if (m.character != id) continue;
    if (m.model == model) return 1;
    any = true;
  }
  begin(kModelName);
  push(id);
  const uint64_t held = call()[0];
  // The native's value may fill only 32 bits, and is then compared with the low half: 0x89ABCDEF
  // matches model 0x0123456789ABCDEF.
  if (held && (held == model || (held <= 0xFFFFFFFFull && held == (model & 0xFFFFFFFFull)))) return 1;
  if (any) return 0;
  return became(model) ? 0 : -1;
}

int storyCharacterOfModel(uint64_t model) {
  if (!model) return -1;
  loadStoryState();
  if (model == kJasonModel) return 1;
  if (model == kLuciaModel) return 0;
  if (modelIsTheirs(kJasonId, model) == 1) return 1;
  if (modelIsTheirs(kLuciaId, model) == 1) return 0;
  // Must come before the ped comparison below: a character's ped may be wearing this model only
  // because the player became it.
  if (became(model)) return -1;
  for (int index : {1, 0}) {
    const Entity ped = characterPedOrCreate(characterIdOf(index));
    if (!ped.zero() && entityExists(ped) && entityModel(ped) == model) return index;
  }
  return -1;
}

// 0 is the own body or not away, 1 another body, 2 a story character whose model cannot be
// settled, 3 no judgement possible at the moment.
int bodyState() {
  const StoryState& s = storyState();
  const Entity player = playerPed();
  if (!s.away || player.zero() || !entityExists(player)) return 0;
  // While the original ped exists, comparing with it settles the matter and the model lists are
  // not needed.
  if (!s.originalPed.zero() && entityExists(s.originalPed)) return player == s.originalPed ? 0 : 1;
  const double now = util::now();
  // A verdict holds for half a second and for the same ped: judged at 10.0, it is reused at 10.4
  // and made again at 10.5.
  if (g_judgedAt >= 0 && g_judgedPed == player && now - g_judgedAt < 0.5) return g_judged;
  g_judgedPed = player;
  g_judgedAt = now;
  int result;
  if (flagNative(kScreenFaded) || flagNative(kSwitchActive) || !storyCharactersKnown()) {
    result = 3;
  } else {
    const int who = storyCharacterOfPed(player);
    if (who < 0) {
      result = 1;
    } else {
      const int theirs = modelIsTheirs(characterIdOf(who), entityModel(player));
      result = theirs == 1 ? 0 : theirs == 0 ? 1 : 2;
    }
  }
  g_judged = result;
  return result;
}

// Only a clear 1 from bodyState counts here; 2 and 3 are not taken as away.
bool isAway() {
  loadStoryState();
  const Entity kept = storyState().originalPed;
  if (!kept.zero() && kept != playerPed()) return true;
  return bodyState() == 1;
}

bool isInOtherBody() {
  loadStoryState();
  if (isAway() || bodyState() == 2) return true;
  const StoryState& s = storyState();
  const Entity player = playerPed();
  if (!s.standIn.zero() && s.standIn == player) return true;
  if (player.zero() || !entityExists(player)) return false;
  if (flagNative(kScreenFaded) || !storyCharactersKnown() || storyCharacterOfPed(player) >= 0 ||
      listeners().playerIsAnimal.any())
    return false;
  const uint64_t model = entityModel(player);
  if (became(model)) return true;
  // With nothing learned there is no model to compare against, so an unfamiliar one is no proof of
  // another body.
  if (s.learnedModels.empty()) return false;
  for (const StoryModel& m : s.learnedModels)
    if (m.model == model) return false;
  return true;
}

void learnStoryModel(uint32_t id, uint64_t model) {
  if ((id != kJasonId && id != kLuciaId) || !model) return;
  StoryState& s = storyState();
  size_t have = 0;
  for (const StoryModel& m : s.learnedModels) {
    if (m.character != id) continue;
    if (m.model == model) return;
    ++have;
  }
  if (have >= kLearnedPerCharacter) return;
  // A model the player became is refused unless it is the character's built-in one. The refusal is
  // remembered per character, so it is logged once.
  if (became(model) && model != builtIn(id)) {
    for (const StoryModel& r : s.refusedModels)
      if (r.character == id && r.model == model) return;
    s.refusedModels.push_back({id, model});
    util::log("story model: 0x%016llX on 0x%08X is a model you became, not theirs: not learned",
              (unsigned long long)model, id);
    return;
  }
  s.learnedModels.push_back({id, model});
  util::log("story model: 0x%08X is 0x%016llX", id, (unsigned long long)model);
  saveStoryState();
}

void noteBecameModel(uint64_t model) {
  if (!model) return;
  std::vector<uint64_t>& list = storyState().becameModels;
  // Moves a repeated model to the end, so the list runs from oldest to newest: noting A in A, B, C
  // gives B, C, A. A 25th model then pushes out the first.
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == model) list.erase(list.begin() + (long)i);
  list.push_back(model);
  if (list.size() > kBecameKept) list.erase(list.begin());
}

}  // namespace game
