// The Story Characters page: the story's persistent characters brought next
// to the player or become.
#include "core/custody_natives.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/world.h"
#include "peds/peds.h"
#include "ui/menu.h"

namespace peds {

// Rows without a name are listed by their id. The first two are the leads, which
// addStoryCharacterRows gives a different Become action.
const StoryCharacter kStoryCharacters[22] = {
    {kJasonCharacter, "Jason"}, {kLuciaCharacter, "Lucia"}, {0x89F3B0F2u, "Chester"},
    {0xBF1039AFu, "Shanese"},   {0xE71C90BBu, "Vicki"},     {0x48AF935Au, "Vinny"},
    {0x0862229Au, "dj_bd"},     {0x7793429Du, "dj_tipdollaz"},
    {0x262B0CC1u, nullptr},     {0x30758620u, nullptr},     {0x3C9CB639u, nullptr},
    {0x02E1BBB1u, nullptr},     {0x0DAA44C8u, nullptr},     {0x3B767561u, nullptr},
    {0x5DB8F15Eu, nullptr},     {0x7E6527FFu, nullptr},     {0xD22B5422u, nullptr},
    {0x032E1164u, nullptr},     {0x187E483Au, nullptr},     {0x275465E6u, nullptr},
    {0x507456D5u, nullptr},     {0x72516FA9u, nullptr},
};

namespace {
// Gives an empty Entity both when the record has no ped and when its ped no longer exists, so
// callers need to test zero() alone.
Entity pedOfRecord(const Entity& record) {
  game::begin(game::kPedOfRecord);
  game::push(record);
  const Entity ped = game::readEntity(game::call());
  return !ped.zero() && game::entityExists(ped) ? ped : Entity{};
}

void notAvailable(const std::string& name) {
  util::notify("%s isn't available at this point of the story", name.c_str());
}
}  // namespace

// A row without a name gets its id as eight hex digits, for example "Character 0x262B0CC1".
std::string storyCharacterName(const StoryCharacter& row) {
  if (row.name) return i18n::trName("category", row.name, row.name);
  return util::format("Character 0x%08X", row.id);
}

// Gets the character's record, takes the ped it already has, and otherwise forces a spawn and
// polls for the result. It can wait for a while, which is why the menu rows reach it through
// queued jobs. An empty Entity means no record or no ped in time.
Entity persistentCharacterPed(uint32_t id) {
  game::begin(game::kCreatePersistent);
  game::push(id);
  const Entity record = game::readEntity(game::call());
  if (record.zero()) return {};
  // An existing ped is returned here, before the forced spawn is asked for.
  if (game::askBool(game::kIsRecordValid, record)) {
    const Entity ped = pedOfRecord(record);
    if (!ped.zero()) return ped;
  }
  game::invokeNative(game::kForceSpawn, record);
  for (int i = 0; i < 60; ++i) {
    // The first try comes without a wait, so 60 tries take at most 59 waits. A ped that is there
    // at once costs no delay.
    if (i) hookapi::scriptWait(50);
    const Entity ped = pedOfRecord(record);
    if (!ped.zero()) return ped;
  }
  return {};
}

// Moves the character's one persistent ped rather than making a copy, so the two cases where that
// ped must not be moved are ruled out first.
void spawnStoryCharacter(uint32_t id, const std::string& name) {
  const Entity ped = persistentCharacterPed(id);
  if (ped.zero()) {
    notAvailable(name);
    return;
  }
  // Found in the player's own body: moving it would move the player.
  if (ped == game::playerPed()) {
    util::notify("You're already %s", name.c_str());
    return;
  }
  // The story ped kept hidden for the way back: it stays where it is.
  if (ped == game::keptStoryPed()) {
    util::notify("%s is kept hidden while you're in another body: Restore Original Character brings you back",
                 name.c_str());
    return;
  }
  // The offset is in the player's own axes: 2.5 m ahead, whichever way they face.
  game::setEntityCoords(ped, game::offsetFromEntity(game::playerPed(), 0, 2.5f, 0));
  util::notify("%s is here", name.c_str());
}

// The ped serves only to read its model. The change itself goes through changeOrWearModel with
// kNoLook, so no particular look is asked for.
void becomeStoryCharacter(uint32_t id, const std::string& name) {
  const Entity ped = persistentCharacterPed(id);
  // A missing ped and an unreadable model both become 0, so one test below covers the two.
  const uint64_t model = ped.zero() ? 0 : game::entityModel(ped);
  if (!model) {
    notAvailable(name);
    return;
  }
  changeOrWearModel(model, name, kNoLook);
}

// The id and name are captured by value, because the caller's string may be gone when the job
// runs.
void queueSpawnStoryCharacter(uint32_t id, const std::string& name) {
  jobs::enqueue(util::format("Spawning %s", name.c_str()).c_str(), [id, name] { spawnStoryCharacter(id, name); });
}

void queueBecomeStoryCharacter(uint32_t id, const std::string& name) {
  jobs::enqueue(util::format("Becoming %s", name.c_str()).c_str(), [id, name] { becomeStoryCharacter(id, name); });
}

// Adds a Spawn and a Become row for each character. Labels are translated, while row keys are
// built from the English name, so a row such as "Spawn Vicki" keeps its key when the language
// changes.
void addStoryCharacterRows(ui::Menu& m) {
  for (const StoryCharacter& row : kStoryCharacters) {
    const uint32_t id = row.id;
    const std::string name = storyCharacterName(row);
    // The English name keys the rows in every language.
    const std::string english = row.name ? row.name : util::formatEnglish("Character 0x%08X", row.id);
    m.addAction(util::format(i18n::tr("Spawn %s").c_str(), name.c_str()),
                "Spawn this story character next to you (only while the game has the character loaded).",
                [id, name] { queueSpawnStoryCharacter(id, name); })
        .rowKey(util::formatEnglish("Spawn %s", english.c_str()))
        .experimental();
    const std::string become = util::format(i18n::tr("Become %s").c_str(), name.c_str());
    // The two leads are switched to with becomeLead instead of a model change. The continue below
    // keeps them from getting a second Become row under the same key.
    if (id == kJasonCharacter || id == kLuciaCharacter) {
      const bool jason = id == kJasonCharacter;
      m.addAction(become,
                  util::format(i18n::tr("Play as %s: the character swap, where you stand (from a model or an NPC, "
                                        "back to your story character first). A save keeps whoever you play.")
                                   .c_str(),
                               name.c_str()),
                  [jason, name] {
                    jobs::enqueue(util::format("Becoming %s", name.c_str()).c_str(), [jason] { becomeLead(jason); });
                  })
          .rowKey(util::formatEnglish("Become %s", english.c_str()));
      continue;
    }
    m.addAction(become,
                "Use this character as Model Changer is set: wear their look as Jason or Lucia, or become their model.",
                [id, name] { queueBecomeStoryCharacter(id, name); })
        .rowKey(util::formatEnglish("Become %s", english.c_str()))
        .experimental();
  }
}

}  // namespace peds
