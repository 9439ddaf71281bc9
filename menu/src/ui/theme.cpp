// The built-in themes, the default values and reading a theme file's keys.
#include "ui/theme.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/text.h"
#include "ui/draw.h"

namespace ui {

// The position counts: entry 0 is the start value and the fallback for an unknown base, and
// kHolidayTheme is an index into this list.
const BuiltinTheme kBuiltinTheme[kBuiltinThemes] = {
    {"Vice Violet", 0xA66BFFFF, 0xFF5FA8FF},  {"Neon Pink", 0xFF3EA5FF, 0x2EE6FFFF},
    {"Ocean Cyan", 0x2EE6FFFF, 0xFF3EA5FF},   {"Sunset Drive", 0xFF8A3DFF, 0xFF3E7EFF},
    {"Miami Mint", 0x3CF5BEFF, 0x2EE6FFFF},   {"Christmas (Limited)", 0xFF3B4EFF, 0x34D67AFF},
};

int32_t chosenTheme = kHolidayTheme;

namespace {
// Gives usable values before any theme file is read. The table it copies from is defined above in
// the same file, so it is ready when this runs.
ThemeValues g_values = [] {
  ThemeValues v;
  v.accent = kBuiltinTheme[0].accent;
  v.accent2 = kBuiltinTheme[0].accent2;
  return v;
}();

using Colour = uint32_t ThemeValues::*;
using Size = float ThemeValues::*;
using Switch = bool ThemeValues::*;

// Ties a file key to a member of ThemeValues, so one loop in readThemeKeys reads them all and a
// new colour key takes one more row.
struct ColourKey {
  const char* key;
  Colour field;
};
const ColourKey kColours[] = {
    {"accent", &ThemeValues::accent},
    {"accent2", &ThemeValues::accent2},
    {"banner_top", &ThemeValues::banner_top},
    {"banner_bottom", &ThemeValues::banner_bottom},
    {"title_bar", &ThemeValues::title_bar},
    {"breadcrumb", &ThemeValues::breadcrumb},
    {"panel", &ThemeValues::panel},
    {"row_stripe", &ThemeValues::row_stripe},
    {"description", &ThemeValues::description},
    {"footer", &ThemeValues::footer},
    {"scrollbar", &ThemeValues::scrollbar},
    {"text", &ThemeValues::text},
    {"text_selected", &ThemeValues::text_selected},
    {"text_dim", &ThemeValues::text_dim},
    {"text_muted", &ThemeValues::text_muted},
    {"text_shadow", &ThemeValues::text_shadow},
    {"toggle_on", &ThemeValues::toggle_on},
    {"toggle_off", &ThemeValues::toggle_off},
    {"toggle_track", &ThemeValues::toggle_track},
    {"badge_exp", &ThemeValues::badge_exp},
    {"badge_na", &ThemeValues::badge_na},
    {"border_color", &ThemeValues::border_color},
    {"badge_new", &ThemeValues::badge_new},
    {"selection_color", &ThemeValues::selection_color},
    {"glow_color", &ThemeValues::glow_color},
};

// textSize only matters when scaled is true; padding, border_width and glow_size are taken as the
// file gives them.
struct SizeKey {
  const char* key;
  Size field;
  bool textSize;  // scaled by text_scale, else by size_scale when scaled
  bool scaled;
};
const SizeKey kSizes[] = {
    {"banner_height", &ThemeValues::banner_height, false, true},
    {"title_height", &ThemeValues::title_height, false, true},
    {"breadcrumb_height", &ThemeValues::breadcrumb_height, false, true},
    {"row_height", &ThemeValues::row_height, false, true},
    {"padding", &ThemeValues::padding, false, false},
    {"footer_row_height", &ThemeValues::footer_row_height, false, true},
    {"text_title", &ThemeValues::text_title, true, true},
    {"text_row", &ThemeValues::text_row, true, true},
    {"text_description", &ThemeValues::text_description, true, true},
    {"text_small", &ThemeValues::text_small, true, true},
    {"text_footer", &ThemeValues::text_footer, true, true},
    {"border_width", &ThemeValues::border_width, false, false},
    {"glow_size", &ThemeValues::glow_size, false, false},
};

struct SwitchKey {
  const char* key;
  Switch field;
};
const SwitchKey kSwitches[] = {
    {"snow", &ThemeValues::snow},
    {"candy_cane", &ThemeValues::candy_cane},
    {"row_stripes", &ThemeValues::row_stripes},
    {"banner_lines", &ThemeValues::banner_lines},
    {"show_site", &ThemeValues::show_site},
    {"show_version", &ThemeValues::show_version},
    {"page_title_images", &ThemeValues::page_title_images},
    {"selection_bar", &ThemeValues::selection_bar},
};

// The limits hold for the default as well, so a value already in ThemeValues is clamped too when
// the file lacks the key.
float readFactor(const util::Ini& ini, const char* key, float def, float lo, float hi) {
  return std::clamp(util::iniGetFloat(ini, key, def), lo, hi);
}
}  // namespace

// Hands out the one shared object, not a copy: a change through the reference is seen by each
// later caller.
ThemeValues& themeValues() { return g_values; }

// Case and outer blanks do not matter: " neon pink " gives 1. An empty or unknown name gives -1.
int builtinThemeIndex(const std::string& name) {
  const std::string want = util::toLower(util::trim(name));
  for (int i = 0; i < kBuiltinThemes; ++i)
    if (util::toLower(kBuiltinTheme[i].name) == want) return i;
  return -1;
}

// Goes from general to particular: base theme, holiday extras, then the file's own keys. Pass a v
// with fresh defaults, since sizes missing from the file are taken from v and scaled again: a
// row_height of 0.04 under a size_scale of 1.5 is 0.06 after one read and 0.09 after a second into
// the same v.
void readThemeKeys(const util::Ini& ini, ThemeValues& v, const PictureLookup& picture) {
  int base = builtinThemeIndex(util::iniGet(ini, "base", ""));
  if (base < 0) base = 0;
  v.accent = kBuiltinTheme[base].accent;
  v.accent2 = kBuiltinTheme[base].accent2;
  // Set before the key loops, so a file based on the holiday theme can still turn the snow off or
  // choose its own banner colours.
  if (base == kHolidayTheme) {
    v.snow = v.candy_cane = true;
    v.banner_top = 0x7A1426FF;
    v.banner_bottom = 0x0D2617FF;
  }
  for (const ColourKey& c : kColours) {
    // An absent or empty key keeps the colour v has by now, be it the base's accent or the
    // default.
    const std::string text = util::iniGet(ini, c.key, "");
    if (!text.empty()) parseColor(text, v.*c.field);
  }
  // Both scales must be read before the size loop, which multiplies by them.
  v.text_scale = readFactor(ini, "text_scale", 1.0f, 0.5f, 2.0f);
  v.size_scale = readFactor(ini, "size_scale", 1.0f, 0.5f, 2.0f);
  for (const SizeKey& s : kSizes) {
    // The limit of 0.3 applies before scaling, so a scaled size can reach 0.6. A text_row of 0.02
    // with a text_scale of 1.5 ends as 0.03.
    float x = readFactor(ini, s.key, v.*s.field, 0.0f, 0.3f);
    if (s.scaled) x *= s.textSize ? v.text_scale : v.size_scale;
    v.*s.field = x;
  }
  // Unlike the sizes, a missing key gives 11 here whatever v held before.
  v.rows_visible = std::clamp(util::iniGetInt(ini, "rows_visible", 11), 4, 20);
  // The present value serves as the default, so a missing key keeps the holiday theme's snow while
  // snow=0 clears it; any other number means on.
  for (const SwitchKey& s : kSwitches) v.*s.field = util::iniGetInt(ini, s.key, v.*s.field ? 1 : 0) != 0;
  // Without a lookup the image fields keep what they had. With one, it is called for each image,
  // also with an empty name when the file has no such key, and its result replaces the field.
  if (picture) {
    v.logo_image = picture("logo_image", util::iniGet(ini, "logo_image", ""));
    v.banner_image = picture("banner_image", util::iniGet(ini, "banner_image", ""));
    v.background_image = picture("background_image", util::iniGet(ini, "background_image", ""));
    v.selection_image = picture("selection_image", util::iniGet(ini, "selection_image", ""));
    v.description_image = picture("description_image", util::iniGet(ini, "description_image", ""));
    v.footer_image = picture("footer_image", util::iniGet(ini, "footer_image", ""));
  }
  v.logo_scale = readFactor(ini, "logo_scale", 1.0f, 0.2f, 1.5f);
  v.banner_image_opacity = readFactor(ini, "banner_image_opacity", 1.0f, 0.0f, 1.0f);
  v.background_image_opacity = readFactor(ini, "background_image_opacity", 1.0f, 0.0f, 1.0f);
  v.selection_image_opacity = readFactor(ini, "selection_image_opacity", 1.0f, 0.0f, 1.0f);
}

// The result is a snapshot: later changes to the theme values need a new call to show up in a
// Style.
Style styleOf(const ThemeValues& v) {
  Style s;
  s.title_bar = v.title_bar;
  s.breadcrumb = v.breadcrumb;
  s.panel = v.panel;
  s.row_stripe = v.row_stripe;
  s.description = v.description;
  s.footer = v.footer;
  s.scrollbar = v.scrollbar;
  s.text = v.text;
  s.text_selected = v.text_selected;
  s.text_dim = v.text_dim;
  s.text_muted = v.text_muted;
  // A selection_color of 0 counts as not set, and the selection then follows the accent.
  s.selection = v.selection_color ? v.selection_color : v.accent;
  s.text_shadow = v.text_shadow;
  s.title_height = v.title_height;
  s.breadcrumb_height = v.breadcrumb_height;
  s.row_height = v.row_height;
  s.padding = v.padding;
  s.footer_row_height = v.footer_row_height;
  s.text_title = v.text_title;
  s.text_row = v.text_row;
  s.text_description = v.text_description;
  s.text_small = v.text_small;
  s.text_footer = v.text_footer;
  return s;
}

}  // namespace ui
