// What Spooner Mode draws: the crosshair, the dotted boxes and labels of the
// selection and of what is pointed at, the help line, and the object
// browser's panel.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/world.h"
#include "spawner/spooner.h"
#include "ui/draw.h"
#include "ui/drawsettings.h"
#include "ui/hotkeys.h"
#include "ui/nav.h"
#include "ui/overlaywindow.h"
#include "ui/textmetrics.h"
#include "ui/theme.h"
#include "ui/tick.h"

namespace spooner {

namespace {
// Draws one frame of Spooner Mode from the shared mode state, the tracked records and the browser
// state. drawHud leads to drawOverlay, which draws the crosshair and the boxes, each box projected
// corner by corner through worldToScreen, and then either the browser panel or the help line if
// the menu is closed. Positions and sizes are fractions of the screen, and pxToX and pxToY convert
// pixel measures to them. The help text is cached between frames, and the browser's rows are
// rebuilt here when they are marked dirty.
constexpr int kSpoonerHotkey = 10;
constexpr uint32_t kBoxBack = 0x0A0713B0;
// Pairs of box corners. Bit 0 of a corner number selects x, bit 1 y and bit 2 z, as
// drawSelectionBox builds them, so the two ends of an edge differ in exactly one bit: the first
// four edges run along x, the next four along y, the last four along z.
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The mode state shared with the input code; it is read here and not written.
ModeState& g = mode();

// The last help line with its measured width, and the key of the values it was built from.
struct HelpCache {
  std::string key, text;
  float width = 0;
} g_help;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "90°" is four bytes but three
// characters.
size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Straight-line distance from the camera, not from the player.
float distanceFromCamera(const Vector3& p) {
  const float dx = p.x - g.cameraPosition.x, dy = p.y - g.cameraPosition.y, dz = p.z - g.cameraPosition.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::string pad(int mask) { return ui::padButtonName(mask); }
std::string key(const char* id) { return actionKeyName(id); }

std::string buildHelp() {
  const float turn = turnStepDegrees();
  if (g.padInUse)
    return util::format(
        "SPOONER  %.2fx%s   Left stick fly  Right stick look  %s / %s down / up   %s select, hold drag   %s deselect   "
        "%s / %s turn %.0f° (hold + right stick: rotate)   %s / %s %s   %s ground  %s freeze  %s level  %s copy  "
        "%s attach  %s x2 delete   %s objects   %s fast",
        settings().speed, g.fast ? " FAST" : "", pad(0x0400).c_str(), pad(0x0800).c_str(), pad(0x1000).c_str(),
        pad(0x2000).c_str(), pad(0x0100).c_str(), pad(0x0200).c_str(), turn, pad(0x0001).c_str(),
        pad(0x0002).c_str(), g.dragging ? "nearer / farther" : "faster / slower", pad(0x4000).c_str(),
        pad(0x0010).c_str(), pad(0x0080).c_str(), pad(0x0004).c_str(), pad(0x0008).c_str(), pad(0x0020).c_str(),
        pad(0x8000).c_str(), pad(0x0040).c_str());
  return util::format(
      "SPOONER  %.2fx   LMB/%s select, hold drag   Wheel %s   %s/%s/%s+Wheel turn %.0f°   %s ground  %s freeze  "
      "%s level  %s copy  %s again  %s attach  %s delete   %s objects   %s exit",
      settings().speed, key("grab").c_str(), g.dragging ? "distance" : "speed", key("yaw").c_str(),
      key("pitch").c_str(), key("roll").c_str(), turn, key("ground").c_str(), key("freeze").c_str(),
      key("level").c_str(), key("copy").c_str(), key("again").c_str(), key("attach").c_str(), key("delete").c_str(),
      key("browser").c_str(), ui::hotkeyKeyName(ui::hotkeyKey(kSpoonerHotkey)).c_str());
}

void drawHelp() {
  // Speed enters in hundredths, the precision the text shows: 1.251 and 1.254 both give 125 and
  // both read 1.25, so such a change does not rebuild the line.
  const std::string cacheKey = util::format(
      "%ld|%d|%d|%d|%d|%d|%d", std::lround(settings().speed * 100), ui::hotkeyKey(kSpoonerHotkey), settings().turnStep,
      util::padFamily(), g.fast ? 1 : 0, g.dragging ? 1 : 0, g.padInUse ? 1 : 0);
  if (cacheKey != g_help.key || g_help.text.empty()) {
    g_help.key = cacheKey;
    g_help.text = buildHelp();
    // Measured at full size, plus 24 pixels that leave a margin at both ends of the bar.
    g_help.width = ui::textWidth(g_help.text, 0.0125f) + ui::pxToX(24);
  }
  // The bar stops at 98 percent of the screen, while helpTextSize gets the uncapped width and
  // shrinks the text to match.
  const float w = std::min(g_help.width, 0.98f);
  const float x = 0.5f - w / 2, y = 0.955f;
  ui::drawRect(x, y, w, ui::pxToY(24), kBoxBack);
  ui::drawRect(x, y, w, ui::pxToY(2), ui::accentColor());
  ui::drawText(g_help.text, 0.5f, y + ui::pxToY(13), helpTextSize(g_help.width), 0xE9E4F5FF, 1);
}

// A row holds indices, not copies. Kind 0 is a category (first), kind 1 an entry in it (first,
// second), kind 2 a recent spawn (second), and the rest are tracked records found by id (second).
// The lists can shrink after the rows were built, so an index past the end gives an empty name.
std::string rowName(const BrowserEntry& e) {
  if (e.kind == 0 || e.kind == 1) {
    const std::vector<Category>& cats = catalogue(e.catalogue);
    if (e.first < 0 || e.first >= (int)cats.size()) return "";
    if (e.kind == 0) return categoryTitle(cats[(size_t)e.first].name);
    const std::vector<CatalogueEntry>& entries = cats[(size_t)e.first].entries;
    return e.second >= 0 && e.second < (int)entries.size() ? entries[(size_t)e.second].name : "";
  }
  if (e.kind == 2) return e.second < (int)recent().size() ? recent()[(size_t)e.second].name : "";
  // Found by id rather than position, so removing another record does not make the row point at
  // the wrong one.
  for (const Tracked& t : tracked())
    if (t.id == e.second) return t.name;
  return "";
}

std::string rowSide(const BrowserEntry& e) {
  const BrowserState& b = browser();
  if (e.kind == 0) {
    const std::vector<Category>& cats = catalogue(e.catalogue);
    return e.first < (int)cats.size() ? util::format("%zu  >", cats[(size_t)e.first].entries.size()) : "";
  }
  if (e.kind == 1) {
    const std::vector<Category>& cats = catalogue(e.catalogue);
    // Shown only while filtering, when the rows can come from different categories; otherwise the
    // search line already names the open one.
    return !b.filter.empty() && e.first < (int)cats.size() ? categoryTitle(cats[(size_t)e.first].name) : "";
  }
  if (e.kind == 2) {
    if (e.second >= (int)recent().size()) return "";
    const uint64_t model = recent()[(size_t)e.second].key;
    return i18n::tr(game::isVehicleModel(model) ? "Vehicle" : game::isPedModel(model) ? "Ped" : "Object");
  }
  for (const Tracked& t : tracked())
    if (t.id == e.second)
      return util::format("%s%.0f m", t.spawned ? "" : (i18n::tr("taken") + "  ").c_str(),
                          distanceFromCamera(game::entityCoords(t.entity)));
  return "";
}

std::string rowDescription(const BrowserEntry& e) {
  switch (e.kind) {
    case 0:
      return i18n::tr("Open the category.");
    case 1: {
      const std::vector<Category>& cats = catalogue(e.catalogue);
      uint64_t k = 0;
      // Indices past the end leave the key at 0, and the row then shows sixteen zeros.
      if (e.first < (int)cats.size() && e.second < (int)cats[(size_t)e.first].entries.size())
        k = cats[(size_t)e.first].entries[(size_t)e.second].key;
      return i18n::tr("Spawns at the crosshair; the browser stays open for the next one.") +
             util::format("  0x%016llX", (unsigned long long)k);
    }
    case 2:
      return i18n::tr("Spawns it again at the crosshair.");
    default:
      return i18n::tr("Select it and turn the camera to it. Delete removes it.");
  }
}

// Must name the same keys as the test in actionKeys: there it keeps such a key from closing the
// browser, here it decides which closing key the footer shows.
bool typesIntoFilter(int vk) {
  return vk == ' ' || (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == 189 || vk == 190;
}
}  // namespace

// Gives the number of gaps between dots, one for every 4 pixels: 100 pixels make 25 gaps. The
// minimum of 2 keeps the caller's division by this number valid, and the maximum of 120 bounds the
// rectangles drawn for an edge that comes very close.
int edgeDots(float lengthPx) { return std::clamp((int)(lengthPx * 0.25f), 2, 120); }

// Shrinks in proportion once the line passes 98 percent of the screen: a width of 1.4 gives 0.98 /
// 1.4 * 0.0125 = 0.00875.
float helpTextSize(float width) { return width > 0.98f ? 0.98f / width * 0.0125f : 0.0125f; }

// Takes the browser's tab number, which is one higher than the catalogue's (1 is Objects here, 0
// there). The text comes back untranslated. A filter takes precedence, since an empty result then
// says nothing about the list itself.
const char* emptyTabText(int tab, bool filtered) {
  if (filtered) return "(no matches)";
  switch (tab) {
    case 0:
      return "Nothing spawned yet: what you spawn shows here";
    case 1:
      return "objects.txt is missing or empty";
    case 4:
      return "Nothing placed yet";
    default:
      return "(empty)";
  }
}

// Projects a world point with the mode's own camera angles and field of view. On false, x and y
// are left unset. A true result can still lie outside 0 to 1, so callers that care about the
// screen edge have to check for it.
bool worldToScreen(const Vector3& p, float* x, float* y) {
  const Vector3 f = lookDirection();
  // The right vector comes from yaw alone and stays level, so the projection assumes a camera
  // without roll.
  const Vector3 r = game::makeVector3(std::cos(g.yaw), std::sin(g.yaw), 0);
  // Right cross forward: looking along +y with right along +x gives up along +z.
  const Vector3 u = game::makeVector3(r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x);
  const Vector3 d = game::makeVector3(p.x - g.cameraPosition.x, p.y - g.cameraPosition.y, p.z - g.cameraPosition.z);
  const float depth = d.x * f.x + d.y * f.y + d.z * f.z;
  // Points behind the camera or almost in its plane would come out mirrored or enormously far
  // away.
  if (depth < 0.05f) return false;
  // Half the height of the view at that depth. With a field of view of 90 degrees and a depth of
  // 10, t is 10, and a point 5 above the centre lands at y = 0.5 - 5 / 10 * 0.5 = 0.25.
  const float t = std::tan(settings().fov * 0.017453292f / 2) * depth;
  *x = (d.x * r.x + d.y * r.y + d.z * r.z) / (ui::aspect() * t) * 0.5f + 0.5f;
  *y = 0.5f - (d.x * u.x + d.y * u.y + d.z * u.z) / t * 0.5f;
  return true;
}

void drawLabel(const std::string& text, float x, float y, uint32_t colour) {
  // The width is estimated, not measured: 0.56 of the text size for each character, divided by the
  // aspect ratio to turn a share of the height into a share of the width. Ten characters at 16:9
  // take about 0.043 plus the margin.
  const float w = ui::pxToX(16) + (float)codePoints(text) * 0.0135f * 0.56f / ui::aspect();
  // The box ends 8 pixels above y, so the label floats over the point it belongs to.
  ui::drawRect(x - w / 2, y - ui::pxToY(30), w, ui::pxToY(22), kBoxBack);
  ui::drawText(text, x, y - ui::pxToY(19), 0.0135f, colour, 1);
}

// Draws the model's box as dotted edges around the entity. The result tells only whether the box's
// centre could be projected; cx and cy are set only then, so check it before placing a label.
bool drawSelectionBox(const Entity& entity, uint32_t colour, float* cx, float* cy) {
  const ModelBox box = modelBox(game::entityModel(entity));
  float sx[8], sy[8];
  bool seen[8];
  for (int i = 0; i < 8; ++i) {
    // Corners are in the model's own space; offsetFromEntity carries them into the world, which
    // makes the box follow the entity's rotation.
    const Vector3 corner = game::makeVector3(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                                             i & 4 ? box.max.z : box.min.z);
    seen[i] = spooner::worldToScreen(game::offsetFromEntity(entity, corner.x, corner.y, corner.z), &sx[i], &sy[i]);
  }
  const float dotW = ui::pxToX(2), dotH = ui::pxToY(2);
  for (const auto& e : kEdges) {
    const int a = e[0], b = e[1];
    // An edge with one end behind the camera is left out whole instead of being clipped.
    if (!seen[a] || !seen[b]) continue;
    // Screen fractions are scaled to pixels first, because the same fraction is a different length
    // across and down.
    const float lx = (sx[b] - sx[a]) * ui::drawW(), ly = (sy[b] - sy[a]) * ui::drawH();
    const int n = edgeDots(std::sqrt(lx * lx + ly * ly));
    for (int i = 0; i <= n; ++i) {
      const float t = (float)i / (float)n;
      const float px = sx[a] + (sx[b] - sx[a]) * t, py = sy[a] + (sy[b] - sy[a]) * t;
      // Checked for each dot, so an edge that runs off the screen keeps its visible part.
      if (px < 0 || px > 1 || py < 0 || py > 1) continue;
      ui::drawRect(px - dotW / 2, py - dotH / 2, dotW, dotH, colour);
    }
  }
  // The middle of the box rather than the entity's origin, which need not be at the centre of the
  // model.
  const Vector3 mid = game::makeVector3((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2,
                                        (box.min.z + box.max.z) / 2);
  return spooner::worldToScreen(game::offsetFromEntity(entity, mid.x, mid.y, mid.z), cx, cy);
}

// Draws the panel as bands from top to bottom, and y moves down by the height of each band once it
// is finished.
void drawBrowser() {
  BrowserState& b = browser();
  // Has to happen before the row count is taken below.
  if (b.dirty) browserRebuild();
  const ui::Style st = ui::style();
  const uint32_t accent = ui::accentColor(), accent2 = ui::accent2Color();
  // A selection colour of 0 in the style means: use the accent.
  const uint32_t selection = st.selection ? st.selection : accent;
  // Where the menu stands, held on the screen as a whole.
  const float w = std::max(ui::menuWidth, 0.235f);
  // The sum of the bands drawn below: title, tabs (1.25) and search line (1) in breadcrumb
  // heights, the list, the description (0.95 of a row) and the footer. A band that changes its
  // height must change here too, or the panel can run off the bottom of the screen.
  const float height = st.title_height + 2.25f * st.breadcrumb_height + (kBrowserRows + 0.95f) * st.row_height +
                       st.footer_row_height + ui::pxToY(4);
  // The inner max keeps the upper bound at 0 or more; std::clamp is undefined when the upper bound
  // lies below the lower.
  const float x = std::clamp(ui::menuX, 0.0f, std::max(0.0f, 1.0f - w));
  float y = std::clamp(ui::menuY, 0.0f, std::max(0.0f, 1.0f - height));
  const float inset = st.padding;
  const int n = (int)b.rows.size();

  // Marks where a model would land. It is drawn before the panel, so the panel covers it where
  // they overlap.
  if (g.aimValid) {
    float mx, my;
    const Vector3 at = spawnPoint();
    if (spooner::worldToScreen(at, &mx, &my)) {
      ui::drawRect(mx - ui::pxToX(7), my - ui::pxToY(1), ui::pxToX(14), ui::pxToY(2), accent);
      ui::drawRect(mx - ui::pxToX(1), my - ui::pxToY(7), ui::pxToX(2), ui::pxToY(14), accent);
      ui::drawRect(mx - ui::pxToX(3), my - ui::pxToY(3), ui::pxToX(6), ui::pxToY(6), ui::withAlpha(accent2, 0xC0));
      drawLabel(i18n::tr("Spawns here") + util::format("  %.0f m", distanceFromCamera(at)), mx, my - ui::pxToY(8),
                accent);
    }
  }

  // Title bar.
  ui::drawRect(x, y, w, st.title_height, st.title_bar);
  ui::drawGradient(x, y, w, ui::pxToY(2), accent, accent2);
  ui::drawRect(x, y + ui::pxToY(8), ui::pxToX(3), st.title_height - ui::pxToY(16), accent2);
  const float titleMid = y + st.title_height / 2;
  // Drawn twice: first in the shadow colour one pixel right and down, then the title itself on
  // top.
  ui::drawText(i18n::tr("OBJECT BROWSER"), x + inset + ui::pxToX(1), titleMid + ui::pxToY(1), st.text_title,
               st.text_shadow, 0);
  ui::drawText(i18n::tr("OBJECT BROWSER"), x + inset, titleMid, st.text_title, st.text_selected, 0);
  // selectedRow counts from 0, so it is shown plus one; an empty list shows "0 / 0".
  ui::drawText(util::format("%d / %d", n == 0 ? 0 : b.selectedRow + 1, n), x + w - inset, titleMid, st.text_small,
               st.text_dim, 2);
  y += st.title_height;

  // Tabs.
  const float tabH = 1.25f * st.breadcrumb_height, tabW = w / 5;
  ui::drawRect(x, y, w, tabH, st.breadcrumb);
  for (int t = 0; t < 5; ++t) {
    const float tx = x + tabW * t;
    const bool current = t == b.tab;
    if (current) {
      ui::drawGradient(tx, y, tabW, tabH, selection, ui::withAlpha(selection, 0x40));
      ui::drawRect(tx, y + tabH - ui::pxToY(2), tabW, ui::pxToY(2), accent);
    }
    // The order defines the values of b.tab. Tabs 1 to 3 are catalogue tabs 0 to 2, hence the
    // "b.tab - 1" below.
    const char* const names[] = {"Recent", "Objects", "Vehicles", "Peds", "Placed"};
    ui::drawText(ui::fitText(i18n::tr(names[t]), tabW - ui::pxToX(4), st.text_small), tx + tabW / 2, y + tabH / 2,
                 st.text_small, current ? st.text_selected : st.text_dim, 1);
  }
  y += tabH;

  // Search line.
  const float searchH = st.breadcrumb_height, searchMid = y + searchH / 2;
  ui::drawRect(x, y, w, searchH, ui::withAlpha(st.breadcrumb, 0xFF));
  if (!b.filter.empty()) {
    // The underscore stands in for a text cursor, and 60 pixels are kept free for the number of
    // matches on the right.
    ui::drawText(ui::fitText(i18n::tr("Search:") + " " + b.filter + "_", w - 2 * inset - ui::pxToX(60), st.text_small),
                 x + inset, searchMid, st.text_small, accent2, 0);
    ui::drawText(util::format(i18n::tr("%d found").c_str(), n), x + w - inset, searchMid, st.text_small, st.text_dim, 2);
  } else if (b.tab >= 1 && b.tab <= 3 && b.openCategory >= 0 &&
             b.openCategory < (int)catalogue(b.tab - 1).size()) {
    ui::drawText(ui::fitText(i18n::tr(tabName(b.tab - 1)) + "  >  " +
                                 categoryTitle(catalogue(b.tab - 1)[(size_t)b.openCategory].name),
                             w - 2 * inset, st.text_small),
                 x + inset, searchMid, st.text_small, st.text_dim, 0);
  } else {
    ui::drawText(i18n::tr(g.padInUse ? "Type to search" : "Search with the keyboard: just type"), x + inset,
                 searchMid, st.text_small, st.text_muted, 0);
  }
  y += searchH;

  // The list.
  const float rowH = st.row_height, listH = kBrowserRows * rowH;
  ui::drawRect(x, y, w, listH, st.panel);
  if (n == 0) {
    ui::drawText(i18n::tr(emptyTabText(b.tab, !b.filter.empty())), x + w / 2, y + rowH / 2, st.text_row,
                 st.text_muted, 1);
  }
  for (int i = 0; i < kBrowserRows && b.topRow + i < n; ++i) {
    const int row = b.topRow + i;
    const float ry = y + rowH * i, mid = ry + rowH / 2;
    const bool selected = row == b.selectedRow;
    if (row % 2 == 1) ui::drawRect(x, ry, w, rowH, st.row_stripe);
    const float shift = selected ? ui::pxToX(4) : 0;
    if (selected) {
      ui::drawGradient(x, ry, w, rowH, selection, ui::withAlpha(selection, 0x40));
      ui::drawRect(x, ry, ui::pxToX(4), rowH, accent);
    }
    const BrowserEntry& e = b.rows[(size_t)row];
    // The side text gets at most 38 percent of the width; the name is then cut to whatever is
    // left.
    const std::string side = ui::fitText(rowSide(e), w * 0.38f, st.text_small);
    const float sideW = side.empty() ? 0 : ui::textWidth(side, st.text_small) + ui::pxToX(10);
    ui::drawText(ui::fitText(rowName(e), w - 2 * inset - sideW - shift, st.text_row), x + inset + shift, mid,
                 st.text_row, selected ? st.text_selected : st.text, 0);
    if (!side.empty())
      ui::drawText(side, x + w - inset, mid, st.text_small, selected ? st.text_selected : st.text_dim, 2);
  }
  if (n > kBrowserRows) {
    const float trackTop = y + ui::pxToY(4), trackH = listH - ui::pxToY(8);
    // The knob's share of the track is the share of rows that fit, so twice as many rows as fit
    // give half the track, but never less than 16 pixels, so that it stays visible in long lists.
    const float knobH = std::max(trackH * kBrowserRows / n, ui::pxToY(16));
    // The knob travels the track minus its own height, and touches the bottom when topRow reaches
    // n - kBrowserRows.
    const float knobTop = trackTop + (trackH - knobH) * b.topRow / std::max(n - kBrowserRows, 1);
    ui::drawRect(x + w - ui::pxToX(3), trackTop, ui::pxToX(3), trackH, st.scrollbar);
    ui::drawRect(x + w - ui::pxToX(3), knobTop, ui::pxToX(3), knobH, accent);
  }
  y += listH;

  // Description.
  const float descH = 0.95f * rowH;
  ui::drawRect(x, y, w, descH, st.description);
  ui::drawGradient(x, y, w, ui::pxToY(1), accent, accent2);
  ui::drawRect(x, y, ui::pxToX(2), descH, accent2);
  std::string description;
  // Without a selected row only the unfiltered Objects tab has something to say; elsewhere the
  // band stays empty.
  if (b.selectedRow >= 0 && b.selectedRow < n)
    description = rowDescription(b.rows[(size_t)b.selectedRow]);
  else if (b.tab == 1 && b.filter.empty())
    description = i18n::tr("Not every object in the game: Spooner > Spawn > Spawn by Model Name takes any other.");
  ui::drawText(ui::fitText(description, w - 2 * inset, st.text_description), x + inset, y + descH / 2,
               st.text_description, st.text_dim, 0);
  y += descH;

  // Footer.
  const float footH = st.footer_row_height + ui::pxToY(4);
  ui::drawRect(x, y, w, footH, st.footer);
  ui::drawGradient(x, y + footH - ui::pxToY(2), w, ui::pxToY(2), accent, accent2);
  const int browserKey = actionKey(actionIndex("browser"));
  // A browser key that types a character goes into the search while the browser is open, so the
  // footer names Esc instead.
  const std::string footer =
      g.padInUse ? util::format("%s spawn   %s back   %s / %s tabs   %s delete   %s close", pad(0x1000).c_str(),
                                pad(0x2000).c_str(), pad(0x0100).c_str(), pad(0x0200).c_str(), pad(0x4000).c_str(),
                                pad(0x8000).c_str())
                 : util::format("Enter spawn   Backspace back   Left / Right tabs   Wheel scroll   %s close",
                                typesIntoFilter(browserKey) ? "Esc" : key("browser").c_str());
  ui::drawText(ui::fitText(footer, w - 2 * inset, st.text_footer), x + w / 2, y + footH / 2, st.text_footer,
               st.text_dim, 1);
}

// With the menu open, the crosshair, boxes and labels are still drawn; only the browser and the
// help line give way to it.
void drawOverlay(bool menuOpen) {
  const uint32_t cross = g.pointed.zero() ? 0xFFFFFFA0 : g.pointedIsVehicle ? 0x6FB7FFFF : 0xFFFFFFFF;
  ui::drawRect(0.5f - ui::pxToX(10), 0.5f - ui::pxToY(1), ui::pxToX(20), ui::pxToY(2), cross);
  ui::drawRect(0.5f - ui::pxToX(1), 0.5f - ui::pxToY(10), ui::pxToX(2), ui::pxToY(20), cross);

  const Tracked* r = selectedRecord();
  // A record can outlast its entity, so existence is checked before anything is read from it.
  if (r && game::entityExists(r->entity)) {
    const uint32_t colour = g.dragging ? 0x5DFF8AFF : 0xFFD27AFF;
    float cx, cy;
    if (drawSelectionBox(r->entity, colour, &cx, &cy)) {
      std::string label = r->name;
      if (!r->attachedTo.zero())
        label += "  [attached]";
      else if (r->frozen)
        label += "  [frozen]";
      if (util::now() < g.rotationShownUntil) {
        // An attached record shows its stored rotation, any other the entity's current one.
        const Vector3 rot = r->attachedTo.zero() ? entityRotation(r->entity) : r->rotation;
        label += util::format("   %.0f° / %.0f° / %.0f°", wrapDegrees(rot.x), wrapDegrees(rot.y), wrapDegrees(rot.z));
      }
      drawLabel(label, cx, cy, colour);
    }
  }
  // The selection already has its box, so pointing at it does not draw a second one over it.
  if (!g.pointed.zero() && g.pointed != g.selection && game::entityExists(g.pointed)) {
    const uint32_t colour = g.pointedIsVehicle ? 0x6FB7FFFF : 0xFFFFFFFF;
    float cx, cy;
    if (drawSelectionBox(g.pointed, colour, &cx, &cy))
      drawLabel(modelTitle(game::entityModel(g.pointed)) +
                    util::format("  %.0f m", distanceFromCamera(game::entityCoords(g.pointed))),
                cx, cy, colour);
  }
  if (menuOpen) return;
  if (browserOpen())
    drawBrowser();
  else
    drawHelp();
}

void drawHud() {
  if (!g.active || ui::hudHidden()) return;
  drawOverlay(ui::isOpen());
}

// The same as drawHud; both arguments are ignored.
void drawHudStep(double, float) { drawHud(); }

}  // namespace spooner
