// The Teleport, Saved Locations and Bookmark pages, and saving and editing
// the saved spots.
#include <cstdio>

#include "core/i18n.h"
#include "core/log.h"
#include "core/world.h"
#include "places/bookmarks.h"
#include "places/locations.h"
#include "places/teleport.h"
#include "player/freecam.h"
#include "services/hotkeyrows.h"
#include "services/itemkeys.h"
#include "ui/menu.h"
#include "ui/nav.h"
#include "ui/secondpress.h"
#include "ui/textentry.h"

namespace bookmarks {

namespace {
// Builds the three pages and carries out what their rows ask for. The Teleport page is filled once
// at registration and its changing parts are value callbacks, while the other two have builders
// that make their rows from the saved list. selected() links them: a row of the list sets it, and
// the Bookmark page and its actions work on that spot. Edits change the list, then write the file;
// rename and delete first move the keys that bindings and favorites hang on.
int32_t g_teleportPage = -1, g_savedPage = -1, g_bookmarkPage = -1;
ui::SecondPress g_deletePress;  // on the bookmark's key

// What follows each saved spot by its key (its bindings and favorites) goes
// with it into the list as it will be.
void moveKeys(const std::vector<Bookmark>& after, size_t removed) {
  // Must run before saved() changes, since it reads the old keys from there. Moves are gathered
  // first and handed over together, because one spot's new key may be another's old one.
  itemkeys::Moves moves;
  for (size_t i = 0, j = 0; i < saved().size(); ++i) {
    const std::string now = itemKey(saved(), i);
    // j advances just for spots that stay, which keeps both lists in step; an empty new key stands
    // for the deleted spot. Deleting the first of two Piers moves "Pier" to nothing and "#2 Pier"
    // to "Pier".
    const std::string next = i == removed ? std::string() : itemKey(after, j++);
    if (now != next) moves.emplace_back(now, next);
  }
  itemkeys::change("bookmark", moves);
}

game::Vector3 here() { return game::entityCoords(game::playerVehicleOrPed()); }

std::string distanceText(float d, const char* suffix) {
  char text[48];
  // 320 shows as "320 m" and 1500 as "1.5 km", each followed by the suffix.
  if (d < 1000.0f)
    snprintf(text, sizeof text, "%.0f m%s", d, suffix);
  else
    snprintf(text, sizeof text, "%.1f km%s", d / 1000.0f, suffix);
  return text;
}

std::string countText(size_t n) {
  char text[24];
  snprintf(text, sizeof text, "%zu", n);
  return text;
}

void beginCoordinates() { ui::beginTextEntry("Coordinates X Y Z (or X Y):", "", goToCoordinates); }

void buildSaved(ui::Menu& m) {
  m.rows.clear();
  const size_t n = saved().size();
  // Worked out when the page is built and copied into the callbacks; with two spots saved they
  // offer "Spot 3" and "Shot 3", unless those are taken.
  const std::string spotText = freeName("Spot", n + 1), shotText = freeName("Shot", n + 1);
  m.addAction("Save Current Location...",
              "Name it, and it's saved to bookmarks.txt (vehicle position when driving).",
              [spotText] { ui::beginTextEntry("Name this location:", spotText, saveCurrent); });
  m.addAction("Save Camera Location...", "Save where the freecam is (freecam must be on).", [shotText] {
    game::Vector3 at;
    // The camera's position is taken at the press and carried along, so moving it while typing
    // changes nothing. saveCurrent, by contrast, reads the player's position once the name is
    // entered.
    if (!freecam::cameraPosition(&at)) {
      util::notify("Turn the freecam on first");
      return;
    }
    ui::beginTextEntry("Name this camera spot:", shotText,
                       [at](const std::string& name) { saveCamera(name, at); });
  });
  if (n == 0)
    m.addInfo("No saved locations yet",
              "Save Current Location above keeps where you stand; Save Camera Location where the freecam is.",
              nullptr);
  for (size_t i = 0; i < n; ++i) {
    const Bookmark& b = saved()[i];
    char help[96];
    snprintf(help, sizeof help, "%.1f, %.1f, %.1f", b.position.x, b.position.y, b.position.z);
    // From where the player is while the row is shown.
    m.addLink(b.name, g_bookmarkPage, help, [i] { selected() = (int32_t)i; })
        .rowKey(itemKey(saved(), i))
        .value([i] {
          // The callback runs after the build, when the list may have become shorter, so the index
          // is checked again.
          return i < saved().size() ? distanceText(game::distance(here(), saved()[i].position), "") : std::string();
        });
  }
}

void buildBookmark(ui::Menu& m) {
  m.rows.clear();
  // With no valid selection the page stays without rows.
  if (selected() < 0 || selected() >= (int32_t)saved().size()) return;
  m.title = saved()[(size_t)selected()].name;
  m.addAction("Teleport Here", "Go to this bookmark (your vehicle comes with you).", teleportHere);
  m.addAction("Rename...", "Give it a new name.", [] {
    // Checked again at the press, as the selection may have changed since the page was built.
    if (selected() < 0 || selected() >= (int32_t)saved().size()) return;
    ui::beginTextEntry("New name:", saved()[(size_t)selected()].name, rename);
  });
  m.addAction("Overwrite With Current Position", "Replace its coordinates with where you are now.", overwrite);
  m.addAction("Delete", "Press twice to delete this bookmark.", remove);
  m.addInfo("Coordinates", "", [] {
    const int32_t n = (int32_t)saved().size();
    if (n == 0) return std::string();
    // Pulled into range instead of refused: -1 shows the first spot, and 5 of three spots shows
    // index 2.
    const int32_t i = selected() < 0 ? 0 : selected() >= n ? n - 1 : selected();
    const game::Vector3& p = saved()[(size_t)i].position;
    char text[96];
    snprintf(text, sizeof text, "%.2f  %.2f  %.2f", p.x, p.y, p.z);
    return std::string(text);
  });
}

void fillTeleport(int32_t index) {
  ui::Menu& m = ui::page(index);
  m.rows.clear();
  m.addAction("Teleport to Waypoint", "Puts you on the ground at the waypoint (or on the water) once it has loaded.",
              teleportToWaypoint);
  m.addAction("Undo Last Teleport",
              "Go back to where you were before your last teleport. Press again to keep going back, up to 10 jumps.",
              undoTeleport)
      .value([] {
        // Looks at the played character's own entries, so it says "none" even when the other
        // character still has some.
        const UndoEntry* newest = newestUndo();
        if (!newest) return i18n::tr("none");
        return distanceText(game::distance(here(), newest->position), " back");
      });
  m.addLink("Locations", locations::pageId(),
            "1,400+ named places in Leonida: search, nearest, by region or category, interiors.", nullptr);
  m.addLink("Saved Locations", g_savedPage,
            "Your own saved spots, by name: save where you stand or where the freecam is, then go back to them.",
            nullptr)
      .value([] { return saved().empty() ? std::string() : countText(saved().size()); });
  m.addAction("Go to Coordinates...", "Type X Y Z for an exact spot, or X Y to land on the ground there.",
              beginCoordinates);
  m.addInfo("Current Position", "Where you are now.", [] {
    const game::Vector3 p = here();
    char text[96];
    snprintf(text, sizeof text, "%.1f  %.1f  %.1f", p.x, p.y, p.z);
    return std::string(text);
  });
  // 5 and 6 have to match kWaypointHotkey and kUndoHotkey in bookmarks.cpp, or the rows would set
  // other keys than tickHotkeys reads.
  settings::addHotkeyRow(index, 5, "Waypoint Hotkey");
  settings::addHotkeyRow(index, 6, "Undo Teleport Hotkey");
}
}  // namespace

void saveCurrent(const std::string& name) {
  // Read once, so that position and heading come from the same vehicle or ped.
  const game::Entity e = game::playerVehicleOrPed();
  Bookmark b;
  b.name = cleanName(name);
  b.position = game::entityCoords(e);
  b.heading = game::entityHeading(e);
  saved().push_back(b);
  // When the write fails, save() gives its own notice and the spot stays in the list.
  if (save()) util::notify("Saved \"%s\"", b.name.c_str());
  ui::refresh();
}

void saveCamera(const std::string& name, const game::Vector3& position) {
  Bookmark b;
  b.name = cleanName(name);
  b.position = position;
  // No heading is taken from the camera, so teleportHere will ask for heading 0 at this spot.
  b.heading = 0.0f;
  saved().push_back(b);
  if (save()) util::notify("Saved \"%s\"", b.name.c_str());
  ui::refresh();
}

void rename(const std::string& text) {
  if (selected() < 0 || selected() >= (int32_t)saved().size()) return;
  // The new name goes into a copy first, because moveKeys needs the list before and after side by
  // side.
  std::vector<Bookmark> after = saved();
  after[(size_t)selected()].name = cleanName(text);
  // An index past the end matches no spot, so nothing counts as removed. Renaming Dock to Pier
  // behind another Pier moves "Dock" to "#2 Pier".
  moveKeys(after, saved().size());
  saved()[(size_t)selected()].name = after[(size_t)selected()].name;
  save();
  ui::refresh();
}

void overwrite() {
  if (selected() < 0 || selected() >= (int32_t)saved().size()) return;
  Bookmark& b = saved()[(size_t)selected()];
  const game::Entity e = game::playerVehicleOrPed();
  b.position = game::entityCoords(e);
  b.heading = game::entityHeading(e);
  // The name stays, and with it the key, so no keys have to move here.
  if (save()) util::notify("Updated \"%s\"", b.name.c_str());
}

void remove() {
  if (selected() < 0 || selected() >= (int32_t)saved().size()) return;
  const double now = teleport::clockNow();
  const std::string key = itemKey(saved(), (size_t)selected());
  // The second press counts only on the bookmark that asked.
  if (!g_deletePress.confirm(key, now)) return;
  // Copied now for the notice, which comes after the spot is erased.
  const std::string name = saved()[(size_t)selected()].name;
  std::vector<Bookmark> after = saved();
  after.erase(after.begin() + selected());
  moveKeys(after, (size_t)selected());
  saved().erase(saved().begin() + selected());
  // The old index would now name the following spot, or none, and another delete would hit the
  // wrong one.
  selected() = -1;
  if (save()) util::notify("Deleted \"%s\"", name.c_str());
  ui::back();
}

void teleportHere() {
  if (selected() < 0 || selected() >= (int32_t)saved().size()) return;
  const Bookmark& b = saved()[(size_t)selected()];
  teleport::Request r;
  r.position = b.position;
  // The saved height is used as it is, without a search for the ground.
  r.mode = 1;
  r.label = b.name;
  r.setHeading = true;
  r.heading = b.heading;
  r.pushUndo = true;
  teleport::start(r);
}

namespace {
// The Bookmark page shows one bookmark, named by its key.
std::string shownBookmark() {
  // Gives the key and not the index, since an index shifts when an earlier spot is deleted.
  const int32_t i = selected();
  return i >= 0 ? itemKey(saved(), (size_t)i) : std::string();
}

// With select false it just answers whether a spot has this key and leaves the selection alone.
bool showBookmark(const std::string& key, bool select) {
  for (size_t i = 0; i < saved().size(); ++i)
    if (ui::keyEquals(itemKey(saved(), i), key)) {
      if (select) selected() = (int32_t)i;
      return true;
    }
  return false;
}
}  // namespace

int32_t registerPages() {
  // The three indices must exist before fillTeleport runs, because its link row takes g_savedPage
  // at once.
  g_teleportPage = ui::addPage("Teleport", "teleport");
  g_savedPage = ui::addPage("Saved Locations", "saved_locations");
  g_bookmarkPage = ui::addPage("Bookmark", "bookmark");
  fillTeleport(g_teleportPage);
  ui::page(g_savedPage).builder = buildSaved;
  ui::page(g_bookmarkPage).builder = buildBookmark;
  ui::page(g_bookmarkPage).itemKey = shownBookmark;
  ui::page(g_bookmarkPage).showItem = showBookmark;
  // The page ids are those given to addPage above, and "bookmark" is the kind moveKeys reports its
  // changes under.
  itemkeys::Items items;
  items.itemPage = "bookmark";
  items.listPages = {"saved_locations"};
  itemkeys::registerItems("bookmark", items);
  return g_teleportPage;
}

int32_t teleportPage() { return g_teleportPage; }
int32_t savedPage() { return g_savedPage; }
int32_t bookmarkPage() { return g_bookmarkPage; }

void resetPageState() {
  g_deletePress.clear();
  g_teleportPage = g_savedPage = g_bookmarkPage = -1;
}

}  // namespace bookmarks
