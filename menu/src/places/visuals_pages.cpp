// The Visuals page and its 20 subpages, and the value texts they show.
#include <algorithm>

#include "core/format.h"
#include "core/i18n.h"
#include "core/process.h"
#include "places/visuals.h"
#include "places/visuals_internal.h"
#include "ui/hotkeys.h"
#include "ui/menu.h"
#include "ui/overlaywindow.h"

namespace visuals {

namespace {
// Builds the menu pages through which the player edits the shared Settings object. A builder adds
// a page, takes a reference to it and binds rows to the addresses of Settings fields, mostly with
// save as the callback, so a change takes effect in memory and then goes to settings.ini. List
// rows store a position, so the order of their texts has to agree with the code that reads it.
// registerPages runs the builders once, linked pages before the pages that link them, because a
// link needs its target's index. The text functions at the end work out values for rows to show.
void save() { saveSettings(); }

// Copies the labels in table order, so the position a list row stores is also the index into the
// table. Entries without a game name, such as Style's Own, keep their place; leaving them out
// would shift every choice after them.
std::vector<std::string> labelsOf(const NamedHash* table, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(table[i].label);
  return out;
}
std::vector<std::string> palette() { return std::vector<std::string>(PALETTE_NAMES, PALETTE_NAMES + kPaletteCount); }
// Positions match RANGES, which holds the metres behind each text: position 2 shows 200 m and
// reads 200. A new entry also needs RANGES, kRangeNames, the clamp in drawRadar and the 0 to 3
// limits in intSettings.
const std::vector<std::string> kRanges = {"50 m", "100 m", "200 m", "400 m"};
const std::vector<std::string> kBoxes = {"Off", "Full Box", "Corners"};

// The rows keep addresses inside the object that settings() returns. It lives as long as the
// program, so they stay valid after this function ends.
int32_t pedEspPage() {
  Settings& s = settings();
  const int32_t index = ui::addPage("Ped ESP", "");
  ui::Menu& m = ui::page(index);
  m.addToggle("Show Peds", &s.ped, "Boxes, labels and health over the peds around you that pass the filters below.",
              save);
  // The limits repeat those of vis_ped_dist in intSettings. If only the row were widened, the
  // player could pick 800 and find 500 after the next load, because loading clamps to the table.
  m.addInt("Max Distance", &s.pedDist, 10, 500, 10, "%d m",
           "Peds farther than this aren't drawn. The game only loads peds within a few hundred metres anyway.", save);
  m.addInt("Max Peds Drawn", &s.pedMax, 1, 64, 1, "%d", "Only the nearest this many are drawn.", save);
  m.addToggle("Police & Law", &s.pedPolice, "Show police, security and other law peds.", save);
  m.addToggle("Gangs", &s.pedGangs, "Show gang members.", save);
  m.addToggle("Civilians & Workers", &s.pedCivilians, "Show ambient people and service workers.", save);
  m.addToggle("Animals", &s.pedAnimals,
              "Show animals: birds, dogs, fish and any other ped the game says isn't human.", save);
  m.addToggle("Story Characters", &s.pedStory, "Show story characters.", save);
  m.addToggle("Other Peds", &s.pedOther, "Mission peds and people not in the lists.", save);
  m.addToggle("Your Bodyguards", &s.pedBodyguards, "Show the guards from the Bodyguards page.", save);
  m.addToggle("Only Hostile", &s.pedHostileOnly, "Only peds fighting you.", save);
  m.addToggle("Include Dead", &s.pedDead, "Also draw dead peds.", save);
  m.addToggle("Include Peds In Vehicles", &s.pedInVehicles, "Also draw drivers and passengers.", save);
  m.addList("Box", &s.pedBox, kBoxes, "A full box, corner brackets or none.", save);
  m.addToggle("Type", &s.pedType, "Police, Gang, Civilian... above the box (and \"hostile\" when fighting you).",
              save);
  m.addToggle("Model Name", &s.pedName, "The ped's model name, when it's in the list.", save);
  m.addToggle("Distance", &s.pedDistance, "Metres from you, beside the type.", save);
  m.addToggle("Health Bar", &s.pedHealth, "Green to red, left of the box.", save);
  m.addToggle("Tracer", &s.pedTracer, "A dotted line from the screen edge to the ped (origin in Colours & Style).",
              save);
  m.addToggle("Head Dot", &s.pedHead, "A dot at the head.", save);
  m.addToggle("Off-Screen Threat Arrows", &s.pedArrows,
              "Hostile peds you can't see show as a marker at the screen edge, toward them.", save);
  return index;
}

int32_t vehicleEspPage() {
  Settings& s = settings();
  const int32_t index = ui::addPage("Vehicle ESP", "");
  ui::Menu& m = ui::page(index);
  m.addToggle("Show Vehicles", &s.veh,
              "Boxes and labels over the vehicles around you that pass the filters below (not yours).", save);
  m.addInt("Max Distance", &s.vehDist, 10, 500, 10, "%d m", "Vehicles further away are not drawn.", save);
  m.addInt("Max Vehicles Drawn", &s.vehMax, 1, 48, 1, "%d", "Only the nearest this many are drawn.", save);
  m.addToggle("Cars, SUVs & Trucks", &s.vehCars, "Every road vehicle not listed below.", save);
  m.addToggle("Motorcycles & Bicycles", &s.vehBikes, "Two wheels.", save);
  m.addToggle("Helicopters & Planes", &s.vehAir, "Aircraft.", save);
  m.addToggle("Boats", &s.vehBoats, "Boats.", save);
  m.addToggle("Emergency & Military", &s.vehEmergency, "Police cars, ambulances, fire trucks, military.", save);
  m.addToggle("Trailers & Trains", &s.vehTrailers, "Trailers, trains and carriages.", save);
  m.addList("Box", &s.vehBox, kBoxes,
            "A full box, corner brackets or none. Sized by the kind of vehicle and turned with it.", save);
  m.addToggle("Name", &s.vehName, "The vehicle's name.", save);
  m.addToggle("Distance", &s.vehDistance, "Metres from you.", save);
  m.addToggle("Health Bar", &s.vehHealth, "The vehicle's body health.", save);
  m.addToggle("Tracer", &s.vehTracer, "A dotted line from the screen edge to the vehicle.", save);
  return index;
}

int32_t waypointPage() {
  Settings& s = settings();
  const int32_t index = ui::addPage("Waypoint Marker", "");
  ui::Menu& m = ui::page(index);
  m.addToggle("Show Waypoint", &s.wp, "A marker in the world where your map waypoint is.", save);
  m.addToggle("Distance", &s.wpDistance, "How far away it is.", save);
  m.addToggle("Off-Screen Arrow", &s.wpArrow,
              "When it's behind you or off screen, a marker at the screen edge points to it.", save);
  return index;
}

int32_t crosshairPage() {
  Settings& s = settings();
  const int32_t index = ui::addPage("Crosshair", "");
  ui::Menu& m = ui::page(index);
  m.addToggle("Show Crosshair", &s.ch, "Your own crosshair in the middle of the screen.", save);
  // Positions 0 to 4 are what is saved as vis_ch_style, so a new style belongs at the end, with
  // the upper limit in intSettings raised. One inserted in the middle would change what saved
  // choices mean.
  m.addList("Style", &s.chStyle, {"Dot", "Cross", "Cross + Dot", "T-Shape", "Square"},
            "Dot, cross, cross with a dot, T-shape or square.", save);
  m.addInt("Size", &s.chSize, 1, 30, 1, "%d px", "Arm length.", save);
  m.addInt("Thickness", &s.chThick, 1, 6, 1, "%d px", "Line thickness.", save);
  m.addInt("Gap", &s.chGap, 0, 16, 1, "%d px", "Space in the middle.", save);
  m.addToggle("Outline", &s.chOutline, "A dark edge so it shows on bright scenes.", save);
  m.addToggle("Only When Aiming", &s.chAiming,
              "Only while you aim a weapon (IS_PLAYER_FREE_AIMING, not yet verified in GTA VI).", save)
      .experimental();
  return index;
}

// look indexes both LOOKS and the looks in Settings and has to be below kLookCount, as neither
// access is checked. One body serves people and vehicles; the vehicle flag only picks the icon's
// help text, and both kinds get the full lists.
int32_t lookPage(int look) {
  BlipLook& l = settings().looks[look];
  const int32_t index = ui::addPage(LOOKS[look].label, "");
  ui::Menu& m = ui::page(index);
  m.addList("Style", &l.style, labelsOf(BLIP_STYLES, kStyleCount),
            "The game's own blip style: its color, size and default icon.", save);
  m.addList("Icon", &l.icon, labelsOf(BLIP_ICONS, kIconCount),
            LOOKS[look].vehicle
                ? "The icon on the map. Car, Boat, Plane picks by vehicle type; Style's Own keeps the style's icon."
                : "The icon on the map. X is the game's dead-ped icon. Style's Own keeps the style's.",
            save);
  m.addToggle("Pulse", &l.pulse,
              "The blip pulses (the game's blip_modifier_pulse_forever; not yet tested in game).", save)
      .experimental();
  return index;
}

// Filled after the look pages it links, which are made after it.
void fillBlipLookPage(int32_t index, const int32_t* lookPages) {
  ui::Menu& m = ui::page(index);
  // Each value callback captures i by copy because it is used after the loop has ended; a
  // reference would point at a dead variable. The text is worked out when asked for, so a changed
  // style or icon shows on the link without rebuilding the page.
  for (int i = 0; i < kLookCount; ++i)
    m.addLink(LOOKS[i].label, lookPages[i], LOOKS[i].help, nullptr).value([i] { return lookValueText(i); });
  // Unlike save, this callback first takes the blips off, so none stays on the map at the old
  // size. The doubled percent sign in the format prints a single one: 150 shows as 150%.
  m.addInt("Blip Size", &settings().mmSize, 50, 200, 10, "%d%%",
           "Size of all Lumicade's blips. 100% is each style's own size.",
           [] {
             removeAllBlips();
             saveSettings();
           })
      .experimental();
}

int32_t minimapPage(int32_t blipLook) {
  Settings& s = settings();
  const int32_t index = ui::addPage("Game Minimap Blips", "");
  ui::Menu& m = ui::page(index);
  // This row and the one on the Radar page point at the same flag, so switching either changes
  // both. The flag alone isn't enough: minimapBlipsOn also asks for Experimental Options.
  m.addToggle("Show On Game Minimap", &s.mm,
              "Puts nearby peds and vehicles on the game's minimap and pause map, using the ESP filters. Hide From "
              "Capture can't hide these; Clean Recording Mode does.",
              save)
      .experimental();
  m.addToggle("Peds", &s.mmPeds,
              "A blip on each ped that passes the Ped ESP filters. Peds in vehicles show as the vehicle's blip when "
              "Vehicles is on.",
              save);
  m.addToggle("Vehicles", &s.mmVehicles,
              "A blip on each vehicle that passes the Vehicle ESP filters (not yours), colored by its driver.", save);
  m.addToggle("Dead Peds", &s.mmDead, "Dead peds get the Dead look (an X) instead of disappearing.", save);
  m.addToggle("Wrecked Vehicles", &s.mmWrecks, "Destroyed vehicles get the Wrecked Vehicles look.", save);
  m.addToggle("Only Hostile Peds", &s.mmHostileOnly, "Only peds fighting you.", save);
  m.addList("Range", &s.mmRange, kRanges, "How far from you blips are kept.", save);
  m.addInt("Max Ped Blips", &s.mmMaxPeds, 1, 40, 1, "%d", "The nearest this many peds get a blip.", save);
  m.addInt("Max Vehicle Blips", &s.mmMaxVehicles, 1, 30, 1, "%d", "The nearest this many vehicles get a blip.",
           save);
  m.addLink("Blip Look", blipLook,
            "Blip color and icon for people, police, enemies, bodyguards, the dead and each kind of vehicle.",
            nullptr);
  m.addInfo("Blips On The Map", "How many blips Lumicade has on the game's map now.", blipsValueText);
  // Nothing is saved because no setting changes; only the blips themselves go.
  m.addAction("Refresh Blips", "Takes Lumicade's blips off the map; they come back on the next scan.",
              removeAllBlips);
  return index;
}

int32_t overlayRadarPage() {
  Settings& s = settings();
  const int32_t index = ui::addPage("Overlay Radar", "");
  ui::Menu& m = ui::page(index);
  m.addToggle("Show Overlay Radar", &s.radar,
              "Lumicade's own square radar with the peds, vehicles and waypoint around you.", save);
  // radarRect tests these positions by number: 1 and 3 sit at the bottom, 2 and 3 on the left.
  // Reordering the texts alone would put the radar in a corner other than the one named.
  m.addList("Position", &s.radarPlace, {"Top Right", "Bottom Right", "Top Left", "Bottom Left"},
            "Which corner it sits in.", save);
  m.addList("Size", &s.radarSize, {"Small", "Medium", "Large"}, "How big it is.", save);
  m.addList("Range", &s.radarRange, kRanges, "Distance from the centre to the edge.", save);
  m.addToggle("Turn With Camera", &s.radarRotate, "On: up is where you look. Off: north is up.", save);
  m.addToggle("Peds", &s.radarPeds, "Peds as dots, with the Ped ESP filters and colours.", save);
  m.addToggle("Vehicles", &s.radarVehicles, "Vehicles as small bars, with the Vehicle ESP filters.", save);
  m.addToggle("Waypoint", &s.radarWaypoint, "Your waypoint, held on the edge when it's out of range.", save);
  return index;
}

// Both arguments are page indexes, so the two settings pages have to be built first.
int32_t radarPage(int32_t minimap, int32_t overlay) {
  Settings& s = settings();
  const int32_t index = ui::addPage("Radar", "");
  ui::Menu& m = ui::page(index);
  m.addToggle("Game Minimap Blips", &s.mm,
              "The peds and vehicles around you as blips on the game's own minimap and pause map.", save)
      .experimental();
  m.addLink("Game Minimap Settings", minimap, "What gets a blip, how far, how many, and how they look.", nullptr);
  m.addToggle("Overlay Radar", &s.radar, "Lumicade's own square radar, drawn over the game.", save);
  m.addLink("Overlay Radar Settings", overlay, "Position, size, range, rotation and what it shows.", nullptr);
  return index;
}

int32_t infoPage() {
  Settings& s = settings();
  const int32_t index = ui::addPage("Info Panel", "");
  ui::Menu& m = ui::page(index);
  m.addToggle("Show Info Panel", &s.info, "A small panel with the lines below.", save);
  // These positions aren't the radar's: 2 and 3 mean the centre here but the left corners there.
  // Only 0 and 1 name the same corners in both lists.
  m.addList("Position", &s.infoPlace, {"Top Right", "Bottom Right", "Top Centre", "Bottom Centre"},
            "Where it sits. In the radar's corner it stacks with the radar.", save);
  m.addToggle("Coordinates", &s.infoCoords, "X, Y, Z.", save);
  m.addToggle("Heading", &s.infoHeading, "Degrees and compass direction.", save);
  m.addToggle("Speed", &s.infoSpeed, "Yours, or your vehicle's.", save);
  m.addList("Speed Units", &s.infoUnits, {"mph", "km/h"}, "mph or km/h.", save);
  m.addToggle("Game Time", &s.infoTime, "The in-game clock.", save);
  m.addToggle("FPS", &s.infoFps, "Frames per second.", save);
  m.addToggle("Wanted Level", &s.infoWanted, "Your wanted stars. EXP: may not match the HUD; compare them.", save)
      .experimental();
  m.addToggle("Nearby Counts", &s.infoCounts, "Peds and vehicles within the ESP distances that pass the filters.",
              save);
  return index;
}

int32_t coloursPage() {
  Settings& s = settings();
  const int32_t index = ui::addPage("Colours & Style", "");
  ui::Menu& m = ui::page(index);
  m.addList("Text Size", &s.textSize, {"Small", "Medium", "Large"}, "Labels on the ESP, radar and info panel.", save);
  m.addInt("Line Thickness", &s.thickness, 1, 4, 1, "%d px", "Boxes and tracers.", save);
  // The radar divides this by 100, so the lowest choice, 20, still draws at a factor of 0.2 and
  // the setting can't make it vanish.
  m.addInt("Opacity", &s.opacity, 20, 100, 5, "%d%%", "How solid everything is drawn.", save);
  m.addToggle("Outline", &s.outline, "Dark edges behind boxes and text so they read on any background.", save);
  m.addToggle("Fade With Distance", &s.fade, "Further things are drawn fainter.", save);
  m.addList("Tracer Origin", &s.tracerFrom, {"Bottom", "Centre", "Top"}, "Where tracers start.", save);
  struct Colour {
    const char* label;
    int32_t* target;
    const char* help;
  };
  // The order here only sets the order of the rows. Each colour is saved under its own key in
  // intSettings, so entries can be moved, but a new one also needs a key there to outlast the
  // session.
  const Colour colours[] = {
      {"Police", &s.colPolice, "Colour for police and law."},
      {"Gangs", &s.colGangs, "Colour for gang members."},
      {"Civilians", &s.colCivilians, "Colour for ambient people and workers."},
      {"Animals", &s.colAnimals, "Colour for animals."},
      {"Story Characters", &s.colStory, "Colour for story characters."},
      {"Other Peds", &s.colOther, "Colour for everyone else."},
      {"Bodyguards", &s.colBodyguards, "Colour for your bodyguards."},
      {"Hostile", &s.colHostile, "Any ped fighting you, whatever its type."},
      {"Vehicles", &s.colVehicles, "Colour for vehicles."},
      {"Waypoint", &s.colWaypoint, "Colour for the waypoint marker."},
      {"Crosshair", &s.colCrosshair, "Colour for the crosshair."},
      {"Radar Frame", &s.colRadar, "Colour for the radar's edge and your marker."},
  };
  // Each list stores a palette position; leaving it at 0 makes the colour follow the theme's
  // accent.
  for (const Colour& c : colours) m.addList(c.label, c.target, palette(), c.help, save);
  return index;
}

int32_t capturePage() {
  Settings& s = settings();
  const int32_t index = ui::addPage("Recording & Capture", "");
  ui::Menu& m = ui::page(index);
  // Applied before it is saved, so the overlay is asked to change at once and not at the next
  // load. applyCaptureChoice reads the flag itself, so the row must have written the new value
  // before it runs the callback.
  m.addToggle("Hide From Capture", &s.hideCapture,
              "Screen recordings, OBS, screenshots and screen sharing won't show the menu or visuals, but you still "
              "see them. Windows 10 2004 or later.",
              [] {
                applyCaptureChoice();
                saveSettings();
              })
      .experimental()
      .value(captureValueText);
  m.addToggle("Show In Clean Mode", &s.showInClean,
              "Keep drawing visuals in Clean Recording Mode. Use with Hide From Capture, or they'll be recorded.",
              save);
  // Reading the mode and the bound key inside the callback keeps the text current when either
  // changes. Only On or Off goes through translation here; the key name is added in brackets as
  // hotkeyKeyName gives it.
  m.addInfo("Clean Recording Mode",
            "Hides everything Lumicade draws (menu closed). Switch it with its hotkey or in Creator & Freecam.",
            [] {
              return i18n::tr(app::cleanRecording ? "On" : "Off") + "  (" + ui::hotkeyKeyName(ui::hotkeyKey(1)) +
                     ")";
            });
  return index;
}
}  // namespace

// Shortens a look to one line: Friendly (light blue) with icon 1 becomes Friendly, Person. A style
// label loses its bracketed note, while an icon label is kept whole, so Person (Large) stays as it
// is.
std::string lookValueText(int look) {
  const BlipLook& l = settings().looks[look];
  // Clamped although loading does so too, because the table reads below have no check of their
  // own: -1 reads entry 0 and a value past the end reads the last one.
  const int style = std::max(0, std::min(l.style, kStyleCount - 1));
  const int icon = std::max(0, std::min(l.icon, kIconCount - 1));
  std::string text = BLIP_STYLES[style].label;
  const size_t cut = text.find(" (");
  if (cut != std::string::npos) text.resize(cut);
  // Icon 0 is Style's Own, which would add nothing to the style's name, so it is left out.
  if (icon != 0) text += std::string(", ") + BLIP_ICONS[icon].label;
  return text;
}

// Empty while the option or Experimental Options are off, the same two conditions
// applyCaptureChoice uses, so the row doesn't report on something that wasn't asked for. Otherwise
// 1 gives Hidden, -1 gives Refused and any other state gives Waiting.
std::string captureValueText() {
  if (!settings().hideCapture || !ui::experimentalOptions) return "";
  const int state = ui::overlayCaptureState();
  return i18n::tr(state == 1 ? "Hidden" : state == -1 ? "Refused" : "Waiting");
}

std::string blipsValueText() {
  if (!settings().mm) return i18n::tr("Off");
  return util::format("%d", (int)blips().size());
}

int32_t registerPages() {
  // Static, so a later call returns the first call's index instead of adding the pages again. It
  // is set only after the subpages are built.
  static int32_t visualsPage = -1;
  if (visualsPage >= 0) return visualsPage;
  const int32_t ped = pedEspPage(), vehicle = vehicleEspPage(), waypoint = waypointPage(), cross = crosshairPage();
  // Added before the look pages, though its links can only be made once their indexes are known.
  // Hence three steps: add this page, build the looks, then fill it.
  const int32_t blipLookIndex = ui::addPage("Blip Look", "");
  int32_t lookPages[kLookCount];
  for (int i = 0; i < kLookCount; ++i) lookPages[i] = lookPage(i);
  fillBlipLookPage(blipLookIndex, lookPages);
  const int32_t minimap = minimapPage(blipLookIndex), overlay = overlayRadarPage();
  const int32_t radar = radarPage(minimap, overlay), info = infoPage(), colours = coloursPage(),
                capture = capturePage();
  visualsPage = ui::addPage("Visuals", "");
  ui::Menu& m = ui::page(visualsPage);
  m.addLink("Ped ESP", ped, "Boxes, type, name, distance, health and tracers over the peds you choose.", nullptr);
  m.addLink("Vehicle ESP", vehicle, "Boxes, names and distance over the vehicles you choose.", nullptr);
  m.addLink("Waypoint Marker", waypoint, "Your map waypoint in the world, with distance.", nullptr);
  m.addLink("Crosshair", cross, "Your own crosshair: style, size, gap, colour.", nullptr);
  m.addLink("Radar", radar, "Peds and vehicles on the game's own minimap as blips, and Lumicade's overlay radar.",
            nullptr);
  m.addLink("Info Panel", info, "Coordinates, heading, speed, game time, FPS.", nullptr);
  m.addLink("Colours & Style", colours, "Colours by type, text size, thickness, opacity.", nullptr);
  m.addLink("Recording & Capture", capture, "Hide From Capture, and visuals in Clean Recording Mode.", nullptr);
  // Uses turnAllOffRow and not allOff, because it puts Hide From Capture back afterwards.
  m.addAction("Turn All Visuals Off", "Switches every visual off (your settings stay).", turnAllOffRow);
  return visualsPage;
}

}  // namespace visuals
