// Themes: the six built-in themes, the values every theme starts from, the
// theme files (their keys, clamps and pictures), the theme list, reloading a
// changed file, and the Style snapshot for other heads-up displays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ini.h"

namespace ui {

struct BuiltinTheme {
  const char* name;
  uint32_t accent, accent2;
};
constexpr int kBuiltinThemes = 6;
constexpr int kHolidayTheme = 5;
extern const BuiltinTheme kBuiltinTheme[kBuiltinThemes];

// The theme values, named as the theme file's keys.
struct ThemeValues {
  uint32_t accent = 0, accent2 = 0;
  uint32_t banner_top = 0x2A1450FF, banner_bottom = 0x0F0A1CFF, title_bar = 0x0A0713F5, breadcrumb = 0x140E22F0,
           panel = 0x0E0A17E0, row_stripe = 0xFFFFFF07, description = 0x0A0712F0, footer = 0x07050DF5,
           scrollbar = 0xFFFFFF16, text = 0xE9E4F5FF, text_selected = 0xFFFFFFFF, text_dim = 0xA59CBDFF,
           text_muted = 0x6E6585FF, text_shadow = 0x000000B0, toggle_on = 0x3CF5BEFF, toggle_off = 0x857C99FF,
           toggle_track = 0x2C2639FF, badge_exp = 0xFFB547FF, badge_na = 0x7A7290FF, border_color = 0,
           badge_new = 0, selection_color = 0, glow_color = 0;
  float text_scale = 1, size_scale = 1;
  float banner_height = 0.088f, title_height = 0.036f, breadcrumb_height = 0.024f, row_height = 0.0335f,
        padding = 0.012f, footer_row_height = 0.021f, text_title = 0.022f, text_row = 0.018f,
        text_description = 0.015f, text_small = 0.0135f, text_footer = 0.0125f, border_width = 0, glow_size = 0;
  int32_t rows_visible = 11;
  bool snow = false, candy_cane = false, row_stripes = true, banner_lines = true, show_site = true,
       show_version = true, page_title_images = true, selection_bar = true;
  int32_t logo_image = -1, banner_image = -1, background_image = -1, selection_image = -1, description_image = -1,
          footer_image = -1;
  float logo_aspect = 1, logo_scale = 1, banner_image_opacity = 1, background_image_opacity = 1,
        selection_image_opacity = 1;
};

struct ThemeEntry {
  std::string fileId;
  std::string name;
};

// The snapshot other heads-up displays draw with.
struct Style {
  uint32_t title_bar, breadcrumb, panel, row_stripe, description, footer, scrollbar, text, text_selected, text_dim,
      text_muted, selection, text_shadow;
  float title_height, breadcrumb_height, row_height, padding, footer_row_height, text_title, text_row,
      text_description, text_small, text_footer;
};

// The chosen theme: 0-5 built in (5 the holiday theme), 6 and up the files.
extern int32_t chosenTheme;

// The values of the applied theme as they stand (no apply first).
ThemeValues& themeValues();
// The applied values, applying the chosen theme first when it changed.
const ThemeValues& currentTheme();
Style styleOf(const ThemeValues& v);

// Index of a built-in theme by name (trimmed, letters lower-cased), -1.
int builtinThemeIndex(const std::string& name);
// Steps of a file's apply on values that start at the defaults: base, the
// colours, sizes with their clamps and scales, rows, switches, pictures
// (picture(key, value) gives the handle) and the factors.
using PictureLookup = std::function<int32_t(const char* key, const std::string& value)>;
void readThemeKeys(const util::Ini& ini, ThemeValues& v, const PictureLookup& picture);

// Windows side (themefiles.cpp).
int32_t scanThemes();
// The running addons as (id, display name), whose themes folders the scan
// reads too; set by the app (none: no addon themes).
using AddonList = std::vector<std::pair<std::string, std::string>> (*)();
void setAddonList(AddonList list);
// A theme file chosen in settings.ini that no scan has found yet (an addon's,
// before the addon is up): it stays the choice, and the first scan that finds
// it chooses it again, until the player chooses a theme (themeChosen).
void waitForThemeFile(const std::string& fileId);
const std::string& waitingThemeFile();
void themeChosen();
int32_t themeCount();
std::vector<std::string> themeNames();
std::vector<ThemeEntry> themeList();
std::string themeFileId(int32_t index);
int32_t findThemeFile(const std::string& fileId);
void applyTheme();
uint32_t accentColor();
uint32_t accent2Color();
Style style();
int32_t themeImage(const char* key);
std::wstring themesFolder();
std::wstring themeFolder(const std::string& fileId);
std::wstring themeFilePath(const std::string& fileId);
void reloadThemeIfChanged();
// The theme state back to the start (tests).
void resetThemes();

}  // namespace ui
