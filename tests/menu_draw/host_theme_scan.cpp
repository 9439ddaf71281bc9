// Host builds without the theme files (Windows only): the scan that
// ui::open asks for finds no theme file.
#include "ui/theme.h"

int32_t ui::scanThemes() { return 0; }
