// Finding the game's picture store: the picture names, the walk up from a
// folder, candidate folders from file paths, the launcher's JSON, the
// search's sources in order; a hook without the texture functions; and a
// game started without the store, whose folder settings.ini names later.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "core/folders.h"
#include "core/text.h"
#include "pictures_fixture.h"
#include "tests/menu_core/hook_double.h"

using vpreview::State;

namespace {
// Where the store lies below a game folder. It has to match the path picfx::writeStore writes to,
// or the search for a later store would find nothing.
const std::wstring kSuffix = L"\\data\\ttdb\\ui\\ttdb_ui.ttpf";

// A null value removes the variable from this process's environment.
void setEnv(const wchar_t* name, const std::wstring* value) {
  SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}
// Replaces the whole file, so an empty text takes away a game_folder= written by an earlier step.
void writeSettings(const std::string& text) { picfx::writeFile(util::dataFolder() + L"settings.ini", text); }

TEST(Finder, PictureNames) {
  // The first three names have word breaks that the model name lacks, so they come from a table.
  // The others get the prefix and the model in capitals, with dashes and underscores kept.
  const std::pair<const char*, const char*> cases[] = {
      {"cometretro", "GRID_SML_L_VEH_COMET_RETRO"},
      {"taco", "GRID_SML_L_VEH_TACO_TRUCK"},
      {"216cstreamer", "GRID_SML_L_VEH_216C_STREAMER"},
      {"adder2", "GRID_SML_L_VEH_ADDER2"},
      {"tg-bike_a", "GRID_SML_L_VEH_TG-BIKE_A"},
      {"CometRetro", "GRID_SML_L_VEH_COMETRETRO"},  // the table is exact
  };
  for (const auto& [model, picture] : cases) EXPECT_EQ(vpreview::vehiclePictureName(model), picture) << model;
}

TEST(Finder, WalkingUpFromAFolder) {
  const std::wstring game = picfx::freshFolder(L"vpreview-walk");
  ASSERT_TRUE(picfx::writeFile(game + kSuffix, "x"));
  const std::wstring hit = game + kSuffix;
  // The walk tries the folder itself and then up to four parents: from a\b\c\d these are c, b, a
  // and the game folder, while from e the game folder would be the fifth. None of these subfolders
  // exists on disk, so the steps go by the text of the path alone. Slashes and quotes at the end
  // are trimmed first.
  const struct {
    std::wstring folder;
    bool found;
  } cases[] = {
      {game, true},
      {game + L"\\\\//\"", true},
      {L"\"" + game + L"\"", false},  // a leading quote stays
      {game + L"\\bin\\game.exe", true},  // the file name itself first, then up
      {game + L"\\a\\b\\c\\d", true},  // four parents up
      {game + L"\\a\\b\\c\\d\\e", false},  // five is too far
      {L"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vpreview::ttpfCandidatePath(c.folder), c.found ? hit : L"") << util::toUtf8(c.folder);
}

TEST(Finder, CandidateFolders) {
  std::vector<std::wstring> list;
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"\\\\?\\UNC\\server\\share\\Game\\data\\x.rpf", L"\\\\server\\share\\Game"},
      {L"\\\\?\\D:\\Games\\VI\\data\\ttdb\\ui\\ttdb_ui.ttpf", L"D:\\Games\\VI"},
      {L"E:\\a\\data\\b\\data\\c.bin", L"E:\\a\\data\\b"},  // the last \data\ .
      {L"F:\\Games\\Other\\game.exe", L"F:\\Games\\Other"},
      {L"G:/x/y.bin", L"G:/x"},
  };
  for (const auto& [path, folder] : cases) {
    list.clear();
    vpreview::addCandidateFolder(path, list);
    ASSERT_EQ(list.size(), 1u) << util::toUtf8(path);
    EXPECT_EQ(list[0], folder) << util::toUtf8(path);
  }
  list.clear();
  // Left out are files under the Windows and ProgramData folders, a name with no folder, and a
  // path whose folder part is empty.
  for (const wchar_t* dropped : {L"C:\\Windows\\System32\\kernel32.dll", L"C:\\ProgramData\\x\\data\\y",
                                 L"nothing-here", L"\\x.bin"})
    vpreview::addCandidateFolder(dropped, list);
  EXPECT_TRUE(list.empty());
  vpreview::addCandidateFolder(L"D:\\Games\\VI\\data\\a", list);
  vpreview::addCandidateFolder(L"d:\\games\\vi\\data\\b", list);
  EXPECT_EQ(list.size(), 1u) << "one folder in two letter cases";
  // One folder is already listed, so 399 of these 450 fit before the list stops at 400.
  for (int i = 0; i < 450; ++i) vpreview::addCandidateFolder(L"H:\\f" + std::to_wstring(i) + L"\\x", list);
  EXPECT_EQ(list.size(), 400u);
}

TEST(Finder, LauncherJson) {
  // Spaces around the colon are allowed and a doubled backslash comes back as one.
  EXPECT_EQ(vpreview::jsonStringValue(R"({"a": 1, "gameDir" : "C:\\Games\\VI"})", "gameDir"), L"C:\\Games\\VI");
  EXPECT_EQ(vpreview::jsonStringValue(R"({"gameDir":"say \"hi\""})", "gameDir"), L"say \"hi\"");
  EXPECT_EQ(vpreview::jsonStringValue(R"({"other":"x"})", "gameDir"), L"");
  EXPECT_EQ(vpreview::jsonStringValue(R"({"gameDir":"\u00e9"})", "gameDir"), L"u00e9");
}

// Each source in turn, the earlier ones left empty.
TEST(Finder, TheSearchsSourcesInOrder) {
  const std::wstring game = picfx::freshFolder(L"vpreview-find");
  const std::wstring store = game + kSuffix;
  ASSERT_TRUE(picfx::writeFile(store, "store"));
  std::string where;

  const std::wstring sim = L"Z:\\anything.ttpf";
  setEnv(L"LUMICADE_SIM_TTPF", &sim);
  // The path from the variable comes back as it stands, with no look at the disk, and the source
  // text stays empty.
  EXPECT_EQ(vpreview::findPictureStore(&where), sim);
  EXPECT_EQ(where, "");
  setEnv(L"LUMICADE_SIM_TTPF", nullptr);

  // Two backslashes and a quote after the folder are trimmed, as in the walk.
  writeSettings("game_folder=" + util::toUtf8(game) + "\\\\\"\n");
  EXPECT_EQ(vpreview::findPictureStore(&where), store);
  EXPECT_EQ(where, "settings.ini game_folder=");
  writeSettings("game_folder=\"" + util::toUtf8(game) + "\"\n");
  EXPECT_EQ(vpreview::findPictureStore(&where), L"") << "a value in quotes";
  // When nothing is found the text lists what was looked at and opens with a count, so this phrase
  // has to begin at the first space.
  EXPECT_EQ(where.find(" files the game has open, "), where.find(' ')) << where;
  writeSettings("");

  // This test process plays the game: a handle it holds on the store is what the search finds
  // among the open files.
  HANDLE open = CreateFileW(store.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  EXPECT_EQ(vpreview::findPictureStore(&where), store);
  EXPECT_EQ(where, "a file the game has open");
  HANDLE section = CreateFileMappingW(open, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_TRUE(section);
  void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
  ASSERT_TRUE(view);
  // The view keeps the file mapped after both handles are closed. With the handles gone the search
  // can't stop at the open files and has to reach the mapped ones.
  CloseHandle(section);
  CloseHandle(open);
  // Wine names mapped files by their NT path (\??\C:\...), which its file calls take.
  const std::wstring mappedHit = vpreview::findPictureStore(&where);
  EXPECT_TRUE(mappedHit == store || mappedHit == L"\\??\\" + store) << util::toUtf8(mappedHit);
  EXPECT_EQ(where, "a file mapped into the game");
  // Has to go before the next source is tried, as a mapped store would answer first.
  UnmapViewOfFile(view);

  wchar_t old[2048] = {};
  GetEnvironmentVariableW(L"APPDATA", old, 2048);
  const std::wstring appData = picfx::freshFolder(L"vpreview-appdata");
  std::string doubled;
  // JSON needs each backslash doubled: C:\Temp is written as C:\\Temp.
  for (char c : util::toUtf8(game)) doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
  ASSERT_TRUE(picfx::writeFile(appData + L"\\io.vodka.launcher\\launcher-config.json",
                               "{\"version\": 3, \"gameDir\": \"" + doubled + "\"}"));
  setEnv(L"APPDATA", &appData);
  EXPECT_EQ(vpreview::findPictureStore(&where), store);
  EXPECT_EQ(where, "the game's module, the program or Vodka's settings");
  const std::wstring back = old;
  setEnv(L"APPDATA", &back);

  EXPECT_EQ(vpreview::findPictureStore(&where), L"");
  // Both start at -1, so a number that wasn't read can't pass for a count. The count of open files
  // varies between runs and isn't checked, but some mapped files are certain, since the program
  // itself is one.
  int files = -1, mapped = -1;
  ASSERT_EQ(sscanf(where.c_str(), "%d files the game has open, %d mapped, the game's module,", &files, &mapped), 2)
      << where;
  EXPECT_GT(mapped, 0) << "the program and its libraries at least";
  EXPECT_NE(where.find(", the program, the working directory, Vodka's settings"), std::string::npos) << where;
}

TEST(Cards, AHookWithoutTheTextureFunctions) {
  picfx::loadVehicles("Super|vp_old\n");
  vpreview::useTextureCalls(nullptr, nullptr);
  bool drawn = false;
  // The card is still drawn, with a note in place of the picture. It must not say loading, because
  // without the texture calls no decode is queued that could end the wait.
  const ui::Card c = picfx::card("vp_old", &drawn);
  EXPECT_TRUE(drawn);
  EXPECT_FALSE(c.loading);
  EXPECT_EQ(c.note, "needs Lumicade 0.13.0's Torvalen.dll (it draws pictures from memory)");
  EXPECT_EQ(picfx::logCount("[Lumicade] vpreview: off: needs Lumicade 0.13.0's Torvalen.dll (it draws pictures from "
                            "memory)"),
            1);
  EXPECT_FALSE(vpreview::loaderRunning());
  EXPECT_TRUE(vpreview::queued().empty());
}

// Started without the store: the note, then settings.ini names the folder,
// and the next card after 30 s searches again.
TEST(Cards, TheStoreFoundOnALaterSearch) {
  const std::wstring game = picfx::freshFolder(L"vpreview-later");
  picfx::writeStore(game, {{"vp_later", 4, 4}});
  picfx::loadVehicles("Super|vp_later\n");
  picfx::useRecordingCalls();
  vpreview::useClock(picfx::now);
  // A short timeout, so that the idle loader ends well within the 5 s the loop below waits for it.
  vpreview::useIdleTimeout(100);
  writeSettings("");
  EXPECT_TRUE(picfx::card("vp_later").loading);
  ASSERT_TRUE(picfx::waitFor("vp_later", State::NoPicture));
  const char* const missing = "The game's picture file wasn't found (Torvalen.log says where Lumicade looked)";
  EXPECT_EQ(picfx::card("vp_later").note, missing);
  // Two cards were drawn without the store, but the failed search is logged once.
  EXPECT_EQ(picfx::logCount(std::string("[Lumicade] vpreview: ") + missing + " (looked at: "), 1);
  EXPECT_EQ(picfx::logCount("; settings.ini game_folder= can name the game's folder)"), 1);

  writeSettings("game_folder=" + util::toUtf8(game) + "\n");
  // The loader ends when idle; the next one searches again.
  for (int i = 0; i < 2500 && vpreview::loaderRunning(); ++i) Sleep(2);
  ASSERT_FALSE(vpreview::loaderRunning());
  // The tests' clock stands still unless moved, so the steps are exact: 29 s after the failed
  // search the old note stays, and at 31 s a card starts a new search.
  picfx::clock += 29.0;
  EXPECT_EQ(picfx::card("vp_later").note, missing) << "not again within 30 s";
  picfx::clock += 2.0;
  EXPECT_TRUE(picfx::card("vp_later").loading);
  ASSERT_TRUE(picfx::waitFor("vp_later", State::Ready));
  EXPECT_EQ(picfx::logCount("(found through settings.ini game_folder=, "), 1);
  // Recorded texture ids start at 100, so this tells a real texture from the -1 of a card without
  // one.
  EXPECT_GE(picfx::card("vp_later").texture, 100);
  vpreview::shutdown();
}

}  // namespace
