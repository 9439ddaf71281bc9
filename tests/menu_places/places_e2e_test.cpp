// The Teleport and Locations pages walked by the menu driver in the stand-in
// game with the shipped sample locations.txt: the waypoint and undo hotkeys,
// typed coordinates, a saved spot, the list pages, a favorite place and Fix
// Last Location; read back from the log and the state dump.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "e2e.h"

using e2e::count;
using e2e::find;
using e2e::writeText;

// One script drives one run of the game, so each step starts from what the steps before it left:
// the undo count, the Recent list and the distances depend on the order of its lines. A jump added
// to the script can change the numbers expected further down.
TEST(PlacesDriver, TeleportPageLocationsAndFixLastLocation) {
  e2e::Game g = e2e::makeGame("places", {});
  e2e::installMenu(g, e2e::winPath(DRIVER_ASI), e2e::winPath(MENU_DATA));
  // The script's key lines press these by number: 74, 75 and 76 are the codes of J, K and L. A
  // letter changed here needs its number changed there.
  writeText(g.mods() + L"\\Lumicade\\settings.ini", "waypoint_key=J\nundo_teleport_key=K\nfavorite_row_key=L\n");
  writeText(g.mods() + L"\\Lumicade\\driver.txt",
            "open\n"
            "key 74\n"  // the waypoint hotkey
            "wait-log Teleported to the waypoint\n"
            "wait-idle\n"
            "go Teleport > Go to Coordinates...\n"
            "type -500, 700; 44\n"
            "select\n"
            "wait-idle\n"
            "go Teleport > Saved Locations > Save Current Location...\n"
            "select\n"  // keeps the offered name, Spot 1
            "wait 3\n"
            "key 74\n"
            "wait-idle\n"
            "go Teleport > Saved Locations > Spot 1 > Teleport Here\n"
            "wait-idle\n"
            "go Teleport > Saved Locations > Spot 1 > Delete\n"
            "select\n"  // the second press within 3 s
            "wait 3\n"
            "key 75\n"  // the undo hotkey: back to the waypoint
            "wait-idle\n"
            "go Teleport > Locations > Search All Locations > Search...\n"
            "type zzq\n"
            "select\n"
            "wait 2\n"
            "rows\n"
            "go Teleport > Locations > Nearest to You\n"
            "wait 2\n"
            "rows\n"
            "go Teleport > Locations > By Region > Vice Beach > Ocean Beach > Tidewater Hotel\n"
            "wait-idle\n"
            "key 76\n"  // Add / Remove Favorite on the place row
            "wait 3\n"
            "go Teleport > Locations > Recent\n"
            "wait 2\n"
            "rows\n"
            "go Teleport > Locations > By Region > Grassrivers > Ranger Station > Ranger Station\n"
            "wait-idle\n"
            "go Teleport > Go to Coordinates...\n"
            "type -6500 -2800 18\n"
            "select\n"
            "wait-idle\n"
            "go Teleport > Locations > Fix Last Location\n"
            "wait 3\n"
            "go Teleport > Go to Coordinates...\n"
            "type -6300 -2800 18\n"
            "select\n"
            "wait-idle\n"
            "go Teleport > Locations > Fix Last Location\n"
            "wait 3\n"
            "go Teleport > Locations > Clear Fix for Last Location\n"
            "wait 3\n");
  const e2e::DriverRun d = e2e::runDriver(
      g, L"testgame.exe", L"--load-hook --fps 60 --frames 200000 --story waypoint 1", 240000);
  const e2e::Run& r = d.run;
  // These two checks don't stop the test, so a run that timed out still reaches the last line,
  // which prints the log.
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(d.done);
  const std::vector<std::string> log = e2e::hookLog(g), dump = e2e::dump(g);
  const std::vector<std::string> bookmarks = e2e::lines(g.mods() + L"\\Lumicade\\bookmarks.txt", false);
  const std::vector<std::string> fixes = e2e::lines(g.mods() + L"\\Lumicade\\locations_fixes.txt", false);

  EXPECT_GE(find(log, "[Lumicade] bookmarks: 0 loaded"), 0);
  int places = 0;
  // Counts the entries by skipping empty lines and # comments, so the two expected counts built
  // from it follow the data file when places are added.
  for (const std::string& l : e2e::lines(e2e::winPath(MENU_DATA) + L"\\locations.txt", false))
    places += !l.empty() && l[0] != '#';
  const std::string rowsOfAll = "[Lumicade] driver: rows of locations: " + std::to_string(places);
  EXPECT_GE(find(log, "[Lumicade] locations: " + std::to_string(places) + " loaded, "), 0);
  // The waypoint hotkey twice, typed coordinates, the saved spot.
  EXPECT_EQ(count(log, "[Lumicade] teleport: the waypoint: (250.0, -420.0) ground 26.1 found in "), 2);
  // The ground plane at the waypoint gives 29.0 + 0.01 * 150 + 0.02 * -220 = 26.1, and a player on
  // foot is put 1 m above it, at 27.1.
  EXPECT_EQ(count(log, "(held at 40 m, collision reported loaded), put at 27.1"), 2);
  EXPECT_EQ(count(log, "[Lumicade] teleport: -500, 700, 44: exact spot (-500.0, 700.0, 44.0), collision reported "
                       "loaded in "),
            1);
  EXPECT_EQ(count(log, "[Lumicade] Saved \"Spot 1\""), 1);
  EXPECT_EQ(count(log, "[Lumicade] teleport: Spot 1: exact spot (-500.0, 700.0, 44.0)"), 1);
  EXPECT_EQ(count(log, "[Lumicade] Press Delete again to confirm"), 1);
  EXPECT_EQ(count(log, "[Lumicade] Deleted \"Spot 1\""), 1);
  EXPECT_GE(find(bookmarks, "# Lumicade bookmarks: name|x|y|z|heading (radians)."), 0);
  EXPECT_EQ(find(bookmarks, "Spot 1|"), -1) << e2e::joined(bookmarks);
  // Four jumps came before the undo: the waypoint, the typed spot, the waypoint again and Spot 1.
  // Undoing the last leaves three and puts the player back at the waypoint, where the Nearest list
  // is then opened.
  EXPECT_EQ(count(log, "[Lumicade] Back where you were (3 more to undo)"), 1);
  // The lists.
  EXPECT_GE(find(log, "[Lumicade] driver: row 2 No matches = "), 0);
  const int nearest = find(log, rowsOfAll);
  EXPECT_GE(nearest, 0) << "Nearest lists every place of a small catalogue";
  EXPECT_GE(find(log, "[Lumicade] driver: row 1 Cafe Palmera = 1.2 km", nearest), 0) << "nearest to the waypoint first";
  EXPECT_EQ(count(log, "[Lumicade] Teleported to Tidewater Hotel"), 1);
  EXPECT_EQ(count(log, "[Lumicade] Added to Favorites > Places (1): Tidewater Hotel"), 1);
  // Starts after the Nearest listing, whose own row count could begin with a 1 and match this
  // text. One row is right because only the hotel had been picked from the locations by then;
  // typed spots and the waypoint don't enter Recent.
  const int recent = find(log, "[Lumicade] driver: rows of locations: 1", nearest + 1);
  EXPECT_GE(find(log, "[Lumicade] driver: row 1 Tidewater Hotel = Ocean Beach", recent), 0);
  // Fix Last Location: 1.6 km is too far, 1.4 km fixes and calibrates.
  EXPECT_EQ(count(log, "[Lumicade] You're 1.6 km from Ranger Station: go there first"), 1);
  // The station's map position works out as (-4900, -2800): x -6500 is 1600 m from it and refused,
  // -6300 is 1400 m and accepted. Jumping to typed coordinates doesn't change which place is the
  // last location.
  EXPECT_EQ(count(log, "[Lumicade] Ranger Station fixed (1400 m from the map position). 1 checked place now "
                       "calibrate the rest."),
            1);
  // A single fix can settle only a shift, so scale and rotation stay at 1 and 0. The shift is
  // -6300 - -4900 = -1400, and one point is matched exactly, hence no error.
  EXPECT_GE(find(log, "[Lumicade] locations: calibrated from 1 fixes: scale 1.0000, rotation 0.000 deg, shift "
                      "-1400.0 0.0, mean error 0.0 m"),
            0);
  EXPECT_EQ(count(log, "[Lumicade] Fix cleared"), 1);
  EXPECT_GE(find(fixes, "# Lumicade: exact spots you saved with Locations > Fix Last Location"), 0);
  EXPECT_EQ(find(fixes, "grassrivers_ranger|"), -1) << "cleared again";
  if (HasFailure()) ADD_FAILURE() << e2e::joined(log) << "\n" << e2e::joined(dump);
}
