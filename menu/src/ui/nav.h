// The navigation stack, opening and closing the menu, row activation with
// its limits and refusals, running rows from outside and picking a row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/menu.h"

namespace ui {

struct NavEntry {
  int32_t page = 0;
  int32_t selected = 0;
  int32_t top = 0;
  std::shared_ptr<const std::vector<std::string>> path;  // none: reached another way
};

std::vector<NavEntry>& navStack();
// Rows a page shows at once (the theme's, 4 to 20).
extern int32_t rowsVisible;

bool isOpen();
// The open flag alone (runRow's show-at-row, tests).
void setOpen(bool open);
bool justClosed();
void clearJustClosed();
// Set when the selection jumps; the tick takes it.
bool takeSnap();
void setSnap();

int32_t currentPage();
void open();
void close();
void back();
void openPage(int32_t page);
void refresh();
void rebuildPage(int32_t page);
void selectRow(int32_t row);
int32_t selectedRow();
void keepSelectionVisible(NavEntry& entry, int32_t rowCount);

bool runRow(int32_t page, int32_t row);
void pickRow(std::function<void(int32_t, int32_t)> callback);
bool isPickingRow();
void pickAt(int32_t page, int32_t row);

// The per-frame navigation step (the menu open, nothing typed).
void navigate();

// The stack, flags and pick slot back to the start (tests).
void resetNavigation();

}  // namespace ui
