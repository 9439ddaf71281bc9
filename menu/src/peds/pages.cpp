// The Model Changer's page tree: Model Changer, While You're a Model, Wear
// Their Look, the model lists by category, name and animal group, and the
// Ped Spawner.
#include <algorithm>
#include <cstdlib>

#include "body/failsafe.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/story.h"
#include "core/world.h"
#include "peds/animals.h"
#include "peds/asplayer.h"
#include "peds/npc.h"
#include "peds/pages.h"
#include "peds/peds.h"
#include "peds/wearlook.h"
#include "services/favorites.h"
#include "services/hotkeyrows.h"
#include "services/search.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/textentry.h"
#include "wardrobe/wardrobe.h"

namespace peds {

namespace {
// Builds the menu pages for becoming, wearing and spawning ped models. registerPages creates the
// pages and stores their indexes here, then hangs a builder on most of them and fills the rest
// with fixed rows. One category page serves every category and animal group: a link's action first
// writes the shared selection, the filter and, in the chooser, the spawn mode, and
// buildCategoryPage reads them when it fills the page. The indexes stay -1 until registerPages has
// run, so it must come before any builder or page getter here.
struct Pages {
  int32_t changer = -1, limits = -1, wearLook = -1, chooser = -1, spawner = -1, category = -1, search = -1,
          story = -1, animals = -1, animalControls = -1, savedNpcs = -1, savedNpc = -1, savedLooks = -1,
          savedLook = -1;
} g_pages;

// Both the Phone Guard toggle, by address, and phoneGuard(), by reference, use this one flag, so a
// change on either side shows at once on the other.
bool g_phoneGuard = true;
int32_t g_selectedCategory = 0;
// Members and title of the animal group that was opened last. buildCategoryPage reads them only
// while g_selectedCategory is -1, so the three are set together; after a normal category is opened
// they just keep their old content.
std::vector<int32_t> g_group;
std::string g_groupTitle;

// Each string is both the row's label and the key compared with a category's level 1 part. The
// comparison is exact, so rewording one here alone would leave its group empty and its link would
// vanish from the Animals page.
const char* const kClasses[] = {"Mammals", "Birds", "Reptiles", "Fish", "Amphibians", "Crustaceans & Insects"};

// Counts the indexes that may be shown now: inside the list, and not rejected (state below 0)
// unless Show Rejected Models is on. With 8 models and indexes 0, 5 and 9, where 5 is rejected,
// the result is 1, or 2 with rejected models shown; 9 is skipped either way.
int listedCount(const std::vector<int32_t>& indexes) {
  const std::vector<models::Model>& all = models::list(models::kPeds);
  int n = 0;
  for (int32_t i : indexes)
    if (i >= 0 && (size_t)i < all.size() && (all[i].state >= 0 || showRejected())) ++n;
  return n;
}

// The category page is shared, so a search typed in one category would otherwise still narrow the
// next one opened. The check covers a call before the page exists.
void clearCategoryFilter() {
  if (g_pages.category >= 0) ui::page(g_pages.category).filter.clear();
}

// Adds a link to one animal group, or nothing when none of its members can be listed. The members
// are gathered now and copied into the action, so opening the link shows the same set that was
// counted here. An empty key means the whole set, and then the label serves for the translation
// lookup.
void addAnimalGroupLink(ui::Menu& m, const char* label, int level, const std::string& key, const char* help) {
  std::vector<int32_t> members = animalGroupMembers(level, key);
  const int count = listedCount(members);
  if (!count) return;
  const std::string title = label;
  m.addLink(i18n::trName("category", key.empty() ? label : key, label), g_pages.category,
            util::format(i18n::tr(help).c_str(), count), [members, title] {
              // -1 sends buildCategoryPage to g_group instead of the category list; group and
              // title have to be set along with it or the page would show the previous group.
              g_selectedCategory = -1;
              g_group = members;
              g_groupTitle = title;
              clearCategoryFilter();
            })
      .rowKey(label)
      .value([count] { return util::format("%d", count); });
}
}  // namespace

bool& phoneGuard() { return g_phoneGuard; }
int32_t& selectedCategory() { return g_selectedCategory; }

// Shared by the Story row and the link to the limits page, which call it for their value, so both
// give the same answer as the state changes.
std::string storyStatusText() { return game::isAway() ? i18n::tr("story on hold") : "-"; }

// Walks the ped categories, keeps the animal ones that match, and joins their model indexes. With
// an empty key the level plays no part. Nothing removes duplicates, so a model listed in two
// matching categories comes out twice, and rejected models are included; callers filter those
// through listedCount or the row builder.
std::vector<int32_t> animalGroupMembers(int level, const std::string& key) {
  const std::vector<models::Model>& all = models::list(models::kPeds);
  std::vector<int32_t> out;
  for (const models::Category& c : models::categories(models::kPeds)) {
    if (!isAnimalCategory(c.name)) continue;
    if (!key.empty() && categoryPart(c.name, level) != key) continue;
    out.insert(out.end(), c.indices.begin(), c.indices.end());
  }
  // The categories arrive one after another, so without the sort the titles would run A to Z
  // several times over. Models with equal titles keep their category order. The comparison uses
  // the indexes unchecked, so category indexes must be valid positions in the ped list.
  std::stable_sort(out.begin(), out.end(),
                   [&](int32_t a, int32_t b) { return modelTitle(all[a]) < modelTitle(all[b]); });
  return out;
}

// Opens text entry with the page's present filter as the starting text, so a search can be
// refined. The callback keeps the page's index rather than a reference to the page and hands the
// text to ui::setFilterRowAction.
void beginPageSearch(int32_t page) {
  ui::beginTextEntry(i18n::tr("Search peds (part of a model name):"), ui::page(page).filter,
                     [page](const std::string& text) { ui::setFilterRowAction(page, text); });
}

// Fills both the chooser (spawn false) and the lower part of the Ped Spawner (spawn true). The
// links lead to the same pages in both cases, so each one that opens a list or the Animals page
// sets spawnMode first; without that, the rows would act in the mode used last.
void buildModelChooser(ui::Menu& m, bool spawn) {
  m.addLink("Search All Peds", g_pages.search, spawn ? "Find a ped by name and spawn it." : "Find a ped model by name.",
            [spawn] { spawnMode() = spawn; });
  const std::vector<models::Category>& cats = models::categories(models::kPeds);
  bool animalsAdded = false;
  // Summed before the main loop because the single Animals link is added at the first animal
  // category, when the later ones have not been visited yet.
  int animalTotal = 0;
  for (const models::Category& c : cats)
    if (isAnimalCategory(c.name)) animalTotal += listedCount(c.indices);
  for (size_t i = 0; i < cats.size(); ++i) {
    const models::Category& c = cats[i];
    const int count = listedCount(c.indices);
    if (!count) continue;
    if (isAnimalCategory(c.name)) {
      // All animal categories share one link, placed where the first one with listable models
      // stands; the others are skipped.
      if (animalsAdded) continue;
      animalsAdded = true;
      m.addLink("Animals", g_pages.animals,
                util::format(i18n::tr(spawn ? "%d animals by class and habitat (land, water, sky). Select one to spawn it."
                                            : "%d animals by class and habitat (land, water, sky). Select one to become it.")
                                 .c_str(),
                             animalTotal),
                [spawn] { spawnMode() = spawn; })
          .value([animalTotal] { return util::format("%d", animalTotal); });
      continue;
    }
    // The position in the full category list, not among the rows shown. If category 0 has nothing
    // to list, the first link still carries 1, which is what buildCategoryPage looks up.
    const int32_t index = (int32_t)i;
    m.addLink(i18n::trName("category", c.name, c.name), g_pages.category,
              util::format(i18n::tr(spawn ? "%d peds. Select one to spawn it in front of you." : "%d models.").c_str(),
                           count),
              [index, spawn] {
                g_selectedCategory = index;
                spawnMode() = spawn;
                clearCategoryFilter();
              })
        .rowKey(c.name)
        .value([count] { return util::format("%d", count); });
  }
  m.addToggle("Show Rejected Models", &showRejected(), "Also list names the game rejected (they can't be used).",
              [] { ui::refresh(); });
  // Unlike the counts above, these three numbers are read each time the value is asked for, so
  // they follow the background check without a rebuild.
  m.addInfo("Models Checked", "Every name is checked against the running game in the background; rejected ones are hidden.",
            [] {
              return util::format("%d accepted / %d checked / %zu listed", (int)models::acceptedCount(models::kPeds),
                                  (int)models::checkedCount(models::kPeds), models::list(models::kPeds).size());
            });
}

// Resolves the shared selection to a title and a list of indexes: -1 takes the stored animal
// group, a valid position takes that category, and anything else leaves the page without rows. The
// title is translated for display, while the English name is kept for the row key.
void buildCategoryPage(ui::Menu& m) {
  std::vector<int32_t> indexes;
  const std::vector<models::Category>& cats = models::categories(models::kPeds);
  std::string english;
  if (g_selectedCategory == -1) {
    m.title = g_groupTitle;
    english = g_groupTitle;
    indexes = g_group;
  } else if (g_selectedCategory >= 0 && (size_t)g_selectedCategory < cats.size()) {
    m.title = i18n::trName("category", cats[g_selectedCategory].name, cats[g_selectedCategory].name);
    english = cats[g_selectedCategory].name;
    indexes = cats[g_selectedCategory].indices;
  } else {
    return;
  }
  const int32_t self = g_pages.category;
  m.addAction(util::format(i18n::tr("Search in %s").c_str(), m.title.c_str()), "Filter this category by name.",
              [self] { beginPageSearch(self); })
      .rowKey(util::formatEnglish("Search in %s", english.c_str()));
  if (!m.filter.empty()) m.addAction("Clear Search", "Show the whole category.", ui::clearFilterRowAction);
  addModelRows(m, indexes, m.filter);
}

// With no filter the page holds only the Search row, not the whole ped list. Once there is text,
// every index goes to addModelRows, which gets the filter to pick from them.
void buildSearchPage(ui::Menu& m) {
  const int32_t self = g_pages.search;
  m.addAction("Search...", "Type part of a model name, e.g. \"police\" or \"shark\".", [self] { beginPageSearch(self); })
      .value([self] {
        const std::string& f = ui::page(self).filter;
        return f.empty() ? i18n::tr("(type)") : "\"" + f + "\"";
      });
  if (!m.filter.empty()) {
    std::vector<int32_t> all;
    for (size_t i = 0; i < models::list(models::kPeds).size(); ++i) all.push_back((int32_t)i);
    addModelRows(m, all, m.filter);
  }
}

// The same animals can be reached in several ways: by class (level 1), by habitat (level 2) or
// through All Animals, whose empty key matches every animal category. Groups with nothing to list
// add no link.
void buildAnimalsPage(ui::Menu& m) {
  for (const char* c : kClasses) addAnimalGroupLink(m, c, 1, c, "%d animals.");
  addAnimalGroupLink(m, "Land", 2, "Land", "%d animals that live on land.");
  addAnimalGroupLink(m, "Water", 2, "Water", "%d animals that live in the water: become one in the water.");
  addAnimalGroupLink(m, "Sky", 2, "Sky", "%d birds and bats that fly.");
  addAnimalGroupLink(m, "All Animals", 0, "", "%d animals, A to Z.");
  m.addLink("Animal Controls", g_pages.animalControls,
            "Attack, jump, call and fly when you're an animal: keys, pad and buttons.", nullptr);
}

// Puts the spawner's own actions first, then the model lists in spawn mode. The Clothing link is
// left out when the wardrobe reports no page, that is, a negative index.
void buildSpawnerPage(ui::Menu& m) {
  m.addToggle("Despawn Previous", &despawnPrevious(), "Delete the last ped this spawner made when you spawn the next one.",
              nullptr);
  const int32_t clothing = wardrobe::pedClothingPage();
  if (clothing >= 0)
    m.addLink("Clothing", clothing,
              "Dress the ped you spawned last: any piece from the catalog, take things off, or put their clothes back.",
              [] {
                // Spawned peds can disappear from the world between visits, so the list is pruned
                // and the last ped checked before use. Only an existing ped becomes both the NPC
                // selection and the clothing target; otherwise both stay as they were.
                pruneSpawned();
                if (game::entityExists(lastSpawned())) {
                  npc::select(lastSpawned());
                  wardrobe::setClothingTarget(lastSpawned());
                }
              });
  m.addAction("Delete Last Spawned", "Remove the last ped this spawner made.", deleteLastSpawned).value([] {
    return game::entityExists(lastSpawned()) ? lastSpawnedName() : std::string();
  });
  m.addAction("Delete All Spawned", "Remove every ped this spawner made that is still in the world.", deleteAllSpawned)
      .value([] {
        // Pruning before counting keeps peds that are gone out of the number. An empty list gives
        // an empty value instead of 0.
        pruneSpawned();
        return spawned().empty() ? std::string() : util::format("%zu", spawned().size());
      });
  m.addAction("Spawn by Model Name...", "Type an internal model name (e.g. a_c_shark), or a 64-bit key (0x...).",
              beginSpawnByName);
  buildModelChooser(m, true);
}

void buildWearLookPage(ui::Menu& m) {
  m.addInfo("Now",
            "Who your story character looks like. To the game you're still Jason or Lucia, so the story and your money "
            "stay yours.",
            wearlook::statusText);
  m.addLink("Pick a Character", g_pages.chooser,
            "Choose a Model: pick anyone to wear their look (with Mode set to Wear Their Look).", nullptr);
  m.addAction("Next Outfit",
              "The character's next look (each is a whole outfit, including ones the game only uses in scenes).",
              [] { wearlook::stepOutfit(1); })
      .value([] { return wearlook::lookModel() ? util::format("%d", wearlook::lookIndex()) : std::string("-"); });
  m.addAction("Previous Outfit", "The character's previous look.", [] { wearlook::stepOutfit(-1); });
  m.addToggle("Match Body", wearlook::matchBodyOption(),
              "A woman's look goes on Lucia and a man's on Jason, switching characters first if needed, so nothing "
              "stretches. Off: whoever you are wears it.",
              wearlook::saveOptions)
      .noRemember();
  m.addToggle("Keep It On", wearlook::keepItOnOption(),
              "When the game redresses Jason or Lucia (cutscene, safe house, respawn, loading a save), the look goes "
              "back on within a few seconds.",
              wearlook::saveOptions)
      .noRemember();
  m.addAction("Wear Again", "Put the look back on now, after the game took it off or a mission paused Keep It On.",
              wearlook::wearAgain);
  m.addAction("Revert to Yourself",
              "Back to Jason's or Lucia's own look, exactly as before, with nothing of the other look left on.",
              wearlook::revertToSelf);
  m.addInfo("Good to Know",
            "Jason and Lucia each keep their own look, even after loading a save. Revert before using the Wardrobe. "
            "Child or very large looks can still look off.",
            nullptr);
}

// Turns a favorite's stored key, hexadecimal text with or without 0x, into a normal model row.
// Text that isn't a number parses as 0 and is then looked up like any other key; an unknown key
// returns false and adds nothing.
bool addFavoritePedRow(ui::Menu& m, const std::string& keyText) {
  const uint64_t key = strtoull(keyText.c_str(), nullptr, 16);
  const models::Model* model = models::find(models::kPeds, key);
  if (!model) return false;
  const std::vector<models::Model>& all = models::list(models::kPeds);
  // The list position follows from the pointer, which works only as long as models::find returns
  // an element of this same list and not a copy.
  const int32_t index = (int32_t)(model - all.data());
  const bool spawn = spawnMode(), rejected = showRejected();
  // addModelRows goes by these two shared flags, so both are forced for this one call: the row
  // must spawn on Enter, and a favorite should appear even if its model was rejected. The old
  // values go back right after, otherwise the open pages would change mode too.
  spawnMode() = showRejected() = true;
  const size_t before = m.rows.size();
  addModelRows(m, {index}, "");
  spawnMode() = spawn;
  showRejected() = rejected;
  // The Right action is attached to the newest row, so it may only be set when exactly one row was
  // added; otherwise it could land on a row that belongs to something else.
  if (m.rows.size() != before + 1) return false;
  const std::string label = m.rows.back().label;
  m.onRight([key, label] { queueModelChange(key, label); }, "Become");
  return true;
}

// Borrows spawn mode for the length of the call, as addFavoritePedRow does, but leaves
// showRejected alone, so these matches follow the player's own setting.
void addSearchMatches(ui::Menu& m, const std::string& query) {
  const bool spawn = spawnMode();
  spawnMode() = true;
  std::vector<int32_t> all;
  for (size_t i = 0; i < models::list(models::kPeds).size(); ++i) all.push_back((int32_t)i);
  addModelRows(m, all, query);
  spawnMode() = spawn;
}

// Creates the pages first and fills them afterwards. That order matters: the fixed rows further
// down take page indexes from g_pages as they are added, and a link made before its page existed
// would get -1.
int32_t registerPages() {
  g_pages.changer = ui::addPage("Model Changer", "ped_clothing");
  g_pages.limits = ui::addPage("While You're a Model", "ped_model_limits");
  g_pages.wearLook = ui::addPage("Wear Their Look", "ped_wear_look");
  favorites::registerKind("ped", "Peds", "Your favorite peds and animals: Enter spawns one beside you, Right becomes it.",
                          addFavoritePedRow);
  g_pages.chooser = ui::addPage("Choose a Model", "model_changer");
  g_pages.spawner = ui::addPage("Ped Spawner", "ped_spawner");
  g_pages.category = ui::addPage("Category", "ped_category");
  g_pages.search = ui::addPage("Search Peds", "ped_search");
  search::registerSource("Peds", addSearchMatches,
                         [](const std::string& query) {
                           // Opening the full results mirrors addSearchMatches: spawn mode is set,
                           // here for good, and the query becomes the page's filter before the
                           // page opens, so buildSearchPage lists the matches straight away.
                           spawnMode() = true;
                           ui::page(g_pages.search).filter = query;
                           ui::openPage(g_pages.search);
                         },
                         true);
  g_pages.story = ui::addPage("Story Characters", "story_characters");
  g_pages.animals = ui::addPage("Animals", "ped_animals");
  g_pages.animalControls = ui::addPage("Animal Controls", "animal_controls");
  g_pages.savedNpcs = ui::addPage("Saved NPCs", "saved_npcs");
  g_pages.savedNpc = ui::addPage("Saved NPC", "saved_npc");
  g_pages.savedLooks = ui::addPage("Saved Character Looks", "saved_character_looks");
  g_pages.savedLook = ui::addPage("Saved Look", "saved_look");

  // Pages with a builder get their rows from current state when they are built. The story, changer
  // and limits pages get theirs once, here, and stay current only through the functions behind
  // their values.
  ui::page(g_pages.chooser).builder = [](ui::Menu& m) { buildModelChooser(m, false); };
  ui::page(g_pages.spawner).builder = buildSpawnerPage;
  ui::page(g_pages.category).builder = buildCategoryPage;
  ui::page(g_pages.search).builder = buildSearchPage;
  ui::page(g_pages.animals).builder = buildAnimalsPage;
  ui::page(g_pages.wearLook).builder = buildWearLookPage;
  ui::page(g_pages.animalControls).builder = animals::buildControlsPage;
  ui::page(g_pages.savedNpcs).builder = buildSavedNpcsPage;
  ui::page(g_pages.savedNpc).builder = buildSavedNpcPage;
  ui::page(g_pages.savedNpc).itemKey = savedNpcKey;
  ui::page(g_pages.savedNpc).showItem = showSavedNpc;
  registerSavedNpcKeys();
  ui::page(g_pages.savedLooks).builder = buildSavedLooksPage;
  ui::page(g_pages.savedLook).builder = buildSavedLookPage;
  addStoryCharacterRows(ui::page(g_pages.story));

  ui::Menu& c = ui::page(g_pages.changer);
  c.addInfo("Current Model", "The model you're playing as.",
            [] { return modelName(game::entityModel(game::playerPed())); });
  c.addList("Mode", wearlook::modeOption(), {"Wear Their Look", "Become Them"},
            "Wear Their Look (recommended): you stay Jason or Lucia, so missions, the phone, shops and saving keep "
            "working. Become Them: you play their model, for free roam only.",
            [] {
              // Saved first, then refreshed, so that rows which depend on the mode are rebuilt
              // with the new choice.
              wearlook::saveOptions();
              ui::refresh();
            })
      .noRemember()
      .since("0.11.0");
  c.addLink("Wear Their Look", g_pages.wearLook,
            "The look you wear as Jason or Lucia: whose, which outfit, keep it on, or go back to your own.", nullptr)
      .since("0.11.0");
  c.addAction("Restore Original Character",
              "Back to your own story character exactly as you were: from a model, an NPC you took over, or a look. "
              "Works after a restart or a reload too.",
              queueRestore);
  // The failsafe module registers its own page; a negative index means there is none, and the row
  // is left out.
  const int32_t failsafePage = failsafe::registerPage();
  if (failsafePage >= 0)
    c.addLink("Restore Character (Failsafe)", failsafePage,
              "Last resort when Jason or Lucia won't come back (invisible, no head or body): puts back the restore "
              "point Lumicade saved this session.",
              nullptr)
        .since("0.12.0");
  c.addLink("Choose a Model", g_pages.chooser,
            "Become any ped the game accepts: story characters, police, gangs, animals and more, by category or by "
            "name.",
            nullptr);
  c.addLink("Story Characters", g_pages.story,
            "Jason, Lucia and the other persistent story characters: spawn them or become them.", nullptr);
  c.addAction("Play as Nearest NPC",
              "Take over the person you face (within 10 m, else the nearest) and play as them in their own clothes. "
              "Not story characters, guards or animals.",
              playAsNearestNpc);
  c.addAction("Copy Nearest NPC",
              "Become a copy of the person you face: their model and clothes. Works on anyone, story scene cast too; "
              "they stay put.",
              copyNearestNpc);
  c.addLink("Saved NPCs", g_pages.savedNpcs,
            util::format(i18n::tr("Save the person you face with their exact outfit, then spawn or become them any "
                                  "time. %d slots, kept between sessions.")
                             .c_str(),
                         wardrobe::savedNpcSlotCount()),
            nullptr)
      .value([] { return util::format("%d / %d", filledSavedNpcSlots(false), wardrobe::savedNpcSlotCount()); });
  c.addLink("Saved Character Looks", g_pages.savedLooks,
            util::format(i18n::tr("Looks you starred in Character Looks: spawn that model in that look, or become "
                                  "it. Up to %d, kept between sessions.")
                             .c_str(),
                         kMaxStarredLooks),
            nullptr)
      .value([] { return util::format("%zu", starredLooks().size()); });
  c.addLink("While You're a Model", g_pages.limits,
            "What works while you play another ped, and how to get back: Phone Guard, your character's fighting "
            "style, a Restore key.",
            nullptr)
      .value(storyStatusText)
      .since("0.11.0");

  ui::Menu& l = ui::page(g_pages.limits);
  l.addInfo("Story",
            "The real Jason or Lucia is hidden while you're another ped, so the swap, your partner, missions and shops "
            "don't work, and phone Contacts crash the game.",
            storyStatusText);
  l.addToggle("Phone Guard", &g_phoneGuard,
              "When the phone comes up while you're another ped, you go back to your story character before Contacts "
              "can crash the game.",
              nullptr)
      .rememberAs("ped_clothing")
      .since("0.11.0");
  l.addToggle("Fight Like Your Character", asplayer::fightLikeYouOption(),
              "The ped you become gets your fighting style, your side, your health and your weapons. Off: it stays as "
              "the game made it.",
              nullptr)
      .since("0.11.0");
  l.addToggle("Copy Flags", asplayer::copyFlagsOption(),
              "Also copies the ped flags that still differ from your character. Off by default (they're "
              "undocumented). Try it if a model can't do something you can.",
              nullptr)
      .experimental()
      .since("0.11.0");
  l.addAction("Check",
              "Compares the ped you play with your story character and writes the differences to Torvalen.log (\"as "
              "player check\"). Send that line with a report.",
              [] { util::notify("%s", asplayer::check().c_str()); })
      .since("0.11.0");
  // Capture, display and clearing all name hotkey 9. The three numbers must stay equal, or the row
  // would show or clear a different key from the one it sets.
  l.addAction("Restore Character Key",
              "A key for Restore Original Character. Press this, then a key, or hold one pad button and press "
              "another. Esc: no key. Right clears it.",
              [] { settings::startHotkeyCapture(9); })
      .value([] { return settings::hotkeyText(9); })
      .onRight([] { settings::clearHotkey(9); }, "Clear Hotkey")
      .since("0.11.0");
  return g_pages.changer;
}

// Like the two getters below, returns -1 until registerPages has run, so callers should fetch the
// index when they need it and not keep an early copy.
int32_t pedSpawnerPage() { return g_pages.spawner; }
int32_t savedLookPage() { return g_pages.savedLook; }
int32_t savedNpcPage() { return g_pages.savedNpc; }

}  // namespace peds
