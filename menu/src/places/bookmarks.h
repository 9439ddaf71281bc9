// The Teleport page and what hangs from it: saved spots (bookmarks.txt),
// typed coordinates, the waypoint jump and the undo-teleport stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/native.h"
#include "places/namedspot.h"

namespace bookmarks {

constexpr size_t kMaxUndo = 10;

struct Bookmark {
  std::string name;
  game::Vector3 position{};
  float heading = 0.0f;  // degrees, as the game gives it (radians in the file)
};
struct UndoEntry {
  game::Vector3 position{};
  float heading = 0.0f;
  int character = -1;  // the story character who jumped, in any body: only they undo it
};

int32_t registerPages();
void load();
// Writes bookmarks.txt; false, with a notice, when it can't.
bool save();
std::vector<NamedSpot> list();

void pushUndo();
void dropLastUndo();
void undoTeleport();
void teleportToWaypoint();
void goToCoordinates(const std::string& text);
// Both hotkeys, at most one jump a frame.
void tickHotkeys();
void tickHotkeysStep(double now, float dt);

// The key a saved spot's rows carry: its name, and for the second and later
// of one name "#2 " and so on before it (a name never begins with "#").
std::string itemKey(const std::vector<Bookmark>& list, size_t index);
std::string cleanName(const std::string& text);
// "stem N" with the first N from `from` up that no saved spot has.
std::string freeName(const char* stem, size_t from);
void saveCurrent(const std::string& name);
void saveCamera(const std::string& name, const game::Vector3& position);
// The selected bookmark.
void rename(const std::string& text);
void overwrite();
void remove();
void teleportHere();

// The file's form.
std::vector<Bookmark> parseLines(const std::vector<std::string>& lines);
std::string fileText(const std::vector<Bookmark>& list);
// Up to three numbers separated by blanks, commas or semicolons; the count read.
int readCoordinates(const std::string& text, float out[3]);

std::vector<Bookmark>& saved();
const std::vector<UndoEntry>& undoStack();
// The newest entry of the character played now (null: none).
const UndoEntry* newestUndo();
int32_t& selected();
// The page indices (Teleport, Saved Locations, Bookmark).
int32_t teleportPage();
int32_t savedPage();
int32_t bookmarkPage();
void resetForTests();
void resetPageState();

}  // namespace bookmarks
