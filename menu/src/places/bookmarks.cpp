// Saved spots in bookmarks.txt, typed coordinates, the waypoint jump, the
// undo-teleport stack and the two hotkeys.
#include "places/bookmarks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/engine.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/story.h"
#include "core/text.h"
#include "core/world.h"
#include "places/teleport.h"
#include "ui/hotkeys.h"
#include "ui/inputcontext.h"
#include "ui/menu.h"

namespace bookmarks {

namespace {
// Keeps the saved spots in one list, read from bookmarks.txt and written back whole, and beside it
// a stack of the places jumps began at. A jump from here fills a teleport::Request and hands it to
// teleport::start. Undo entries carry the story character who jumped, so undo takes the newest
// entry of the one played now and leaves the other's alone. The pages edit the same list through
// saved() and selected(), and have to call save() themselves.
constexpr int kWaypointHotkey = 5;
constexpr int kUndoHotkey = 6;
constexpr float kRadians = 3.14159265358979f / 180.0f;

std::vector<Bookmark> g_saved;
std::vector<UndoEntry> g_undo;
// The oldest entry the newest push dropped (a failed jump puts it back).
bool g_hasDropped = false;
UndoEntry g_dropped;
int32_t g_selected = -1;

std::wstring filePath() { return util::dataFolder() + L"bookmarks.txt"; }

// The story character the player belongs to: in another body, the one kept
// hidden for them.
int jumper() {
  // A negative lead means the player is in another body, so the character is looked up from the
  // story ped instead.
  const int lead = game::leadCharacter();
  return lead >= 0 ? lead : game::storyCharacterOfPed(game::storyCharacterPed());
}

// The index of the played character's newest undo entry, -1 for none.
int newestUndoIndex() {
  const int who = jumper();
  // Counting down inside the condition keeps the unsigned index from wrapping at 0. With entries
  // of characters 0, 1, 1, character 0 gets index 0 and character 1 gets index 2.
  for (size_t i = g_undo.size(); i-- > 0;)
    if (g_undo[i].character == who) return (int)i;
  return -1;
}

// The longest number at the start of the field (leading blanks allowed), 0 for none.
float number(const std::string& field) { return strtof(field.c_str(), nullptr); }
}  // namespace

std::vector<Bookmark> parseLines(const std::vector<std::string>& lines) {
  std::vector<Bookmark> out;
  for (const std::string& raw : lines) {
    const std::string line = util::trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = util::split(line, '|');
    // Name and three numbers are enough: "Pier|10|20|5" loads with heading 0.
    if (f.size() < 4) continue;
    Bookmark b;
    b.name = util::trim(f[0]);
    const float x = number(f[1]), y = number(f[2]), z = number(f[3]);
    const float radians = f.size() >= 5 ? number(f[4]) : 0.0f;
    // One NaN spot would carry on into every distance shown.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(radians)) continue;
    b.position = game::makeVector3(x, y, z);
    // The file holds radians, the list degrees: 1.5708 in the file becomes 90 here, and fileText
    // turns it back.
    b.heading = radians / kRadians;
    out.push_back(b);
  }
  return out;
}

std::string fileText(const std::vector<Bookmark>& list) {
  std::string text = "# Lumicade bookmarks: name|x|y|z|heading (radians). Edit freely while the game is closed.\n";
  // The name whole; the numbers fit the buffer at any float.
  char numbers[256];
  for (const Bookmark& b : list) {
    snprintf(numbers, sizeof numbers, "|%.3f|%.3f|%.3f|%.4f\n", b.position.x, b.position.y, b.position.z,
             b.heading * kRadians);
    text += b.name;
    text += numbers;
  }
  return text;
}

void load() {
  g_saved = parseLines(util::readLines(filePath()));
  // The index pointed into the old list and could now name a different spot.
  g_selected = -1;
  util::log("bookmarks: %zu loaded", g_saved.size());
}

// A failed write leaves the list in memory as changed; callers hold back their success notice on
// false.
bool save() {
  if (util::writeFileNow(filePath(), fileText(g_saved))) return true;
  util::notifyUnsaved("Couldn't save bookmarks.txt");
  return false;
}

std::vector<NamedSpot> list() {
  std::vector<NamedSpot> out;
  for (const Bookmark& b : g_saved) out.push_back({b.name, b.position});
  return out;
}

void pushUndo() {
  const game::Entity e = game::playerVehicleOrPed();
  if (!game::entityExists(e)) return;
  g_undo.push_back({game::entityCoords(e), game::entityHeading(e), jumper()});
  // Set anew on each push, so a push that dropped nothing also forgets an older dropped entry. At
  // 10 entries the push makes 11, and the oldest moves to g_dropped.
  g_hasDropped = g_undo.size() > kMaxUndo;
  if (g_hasDropped) {
    g_dropped = g_undo.front();
    g_undo.erase(g_undo.begin());
  }
}

// Takes back the newest push. The flag is cleared afterwards, so the dropped entry can return to
// the bottom just once.
void dropLastUndo() {
  if (g_undo.empty()) return;
  g_undo.pop_back();
  if (g_hasDropped) g_undo.insert(g_undo.begin(), g_dropped);
  g_hasDropped = false;
}

void undoTeleport() {
  const int at = newestUndoIndex();
  if (at < 0) {
    util::notify("No teleport to undo");
    return;
  }
  if (teleport::isBusy()) {
    util::notify("Still teleporting");
    return;
  }
  // A copy, because the erase below ends the entry's life in the stack while its values are still
  // needed.
  const UndoEntry entry = g_undo[(size_t)at];
  g_undo.erase(g_undo.begin() + at);
  // The stack no longer stands as the last push left it, so the entry that push dropped must not
  // come back.
  g_hasDropped = false;
  teleport::Request r;
  r.position = entry.position;
  r.mode = 1;
  r.setHeading = true;
  r.heading = entry.heading;
  r.quiet = true;
  if (!teleport::start(r)) {
    // A refused jump puts the entry back at its old index, which keeps the order among both
    // characters' entries.
    g_undo.insert(g_undo.begin() + at, entry);
    return;
  }
  // Counts this character's entries alone: with three left, two of them theirs, the notice says 2.
  const size_t left = (size_t)std::count_if(g_undo.begin(), g_undo.end(),
                                            [&](const UndoEntry& u) { return u.character == entry.character; });
  if (left == 0)
    util::notify("Back where you were");
  else
    util::notify("Back where you were (%zu more to undo)", left);
}

void teleportToWaypoint() {
  engine::Vector3 w;
  if (!engine::waypointCoords(&w)) {
    util::notify("No waypoint set");
    return;
  }
  teleport::Request r;
  r.position = game::fromEngine(w);
  // Mode 0 is for a target without a known height, which is put on the ground; mode 1 keeps the
  // height given.
  r.mode = 0;
  r.label = i18n::tr("the waypoint");
  r.pushUndo = true;
  teleport::start(r);
}

// "120.5, -340; 21" gives 3 and "12x 5" gives 1. A comma separates, so "1,5" is two numbers. Slots
// of out past the count stay untouched, and text after a third number is ignored.
int readCoordinates(const std::string& text, float out[3]) {
  std::string t = text;
  for (char& c : t)
    if (c == ',' || c == ';') c = ' ';
  const char* p = t.c_str();
  int n = 0;
  while (n < 3) {
    char* end = nullptr;
    const float v = strtof(p, &end);
    // strtof leaves end at the start when it finds no number, as at the end of the text.
    if (end == p) break;
    out[n++] = v;
    p = end;
    // Numbers are separated by blanks: "12x" ends the reading after 12.
    if (*p && *p != ' ' && *p != '\t') break;
  }
  return n;
}

void goToCoordinates(const std::string& text) {
  float v[3] = {0, 0, 0};
  const int n = readCoordinates(text, v);
  // strtof also accepts "nan" and "inf", hence the finite checks. With two numbers typed, v[2] is
  // still its starting 0 and passes.
  if (n < 2 || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
    util::notify("Type two or three numbers, e.g. 120.5 -340 21");
    return;
  }
  teleport::Request r;
  char label[96];
  if (n == 3) {
    r.position = game::makeVector3(v[0], v[1], v[2]);
    r.mode = 1;
    snprintf(label, sizeof label, "%.0f, %.0f, %.0f", v[0], v[1], v[2]);
  } else {
    r.position = game::makeVector3(v[0], v[1], 0.0f);
    r.mode = 0;
    snprintf(label, sizeof label, "%.0f, %.0f", v[0], v[1]);
  }
  r.label = label;
  r.pushUndo = true;
  teleport::start(r);
}

void tickHotkeys() {
  // Keys pressed while typing or while choosing a hotkey must not cause a jump.
  if (ui::isTyping() || ui::isCapturingKey()) return;
  if (ui::hotkeyPressed(kWaypointHotkey))
    teleportToWaypoint();
  else if (ui::hotkeyPressed(kUndoHotkey))
    undoTeleport();
}

void tickHotkeysStep(double, float) { tickHotkeys(); }

// Two spots named Pier get "Pier" and "#2 Pier". The number depends on the order in the list, so
// deleting or renaming one can change the key of another.
std::string itemKey(const std::vector<Bookmark>& list, size_t index) {
  if (index >= list.size()) return std::string();
  const std::string& name = list[index].name;
  size_t before = 0;
  for (size_t i = 0; i < index; ++i) before += ui::keyEquals(list[i].name, name);
  return before ? "#" + std::to_string(before + 1) + " " + name : name;
}

std::string cleanName(const std::string& text) {
  std::string t = text;
  // A line break or '|' inside a name would split its line or shift its fields when the file is
  // read again.
  for (char& c : t)
    if (c == '\r' || c == '\n' || c == '|') c = ' ';
  t = util::trim(t);
  // A leading '#' would make the line a comment in the file.
  while (!t.empty() && t[0] == '#') t = util::trim(t.substr(1));
  // A name of nothing but blanks and '#' ends up empty and gets a free one, such as "Spot 4" with
  // three saved.
  if (t.empty()) t = freeName("Spot", g_saved.size() + 1);
  return t;
}

std::string freeName(const char* stem, size_t from) {
  for (size_t n = from;; ++n) {
    char name[48];
    snprintf(name, sizeof name, "%s %zu", stem, n);
    bool taken = false;
    for (const Bookmark& b : g_saved) taken = taken || b.name == name;
    if (!taken) return name;
  }
}

void resetForTests() {
  g_saved.clear();
  g_undo.clear();
  g_hasDropped = false;
  g_selected = -1;
  resetPageState();
}

std::vector<Bookmark>& saved() { return g_saved; }
const std::vector<UndoEntry>& undoStack() { return g_undo; }
// Points into the stack, so it holds just until the next push or undo.
const UndoEntry* newestUndo() {
  const int at = newestUndoIndex();
  return at < 0 ? nullptr : &g_undo[(size_t)at];
}
int32_t& selected() { return g_selected; }

}  // namespace bookmarks
