// Remember Options: the values of switches, sliders and lists that differ
// from the menu's start values, kept in settings.ini as remember.<page>.<row>
// and put back 5 s after the player ped first exists.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
struct Row;
}

namespace remember {

void load();
void walkAllPages();
void walkPage(int32_t page);
void noteChange();
void tick(double now);
void setEnabled(bool on);
void forgetAll();
int count();
bool* enabledFlag();
// Before the copy goes (the undo chain): once the restore has run, the values
// now are written, so that the next copy restores what is on; after Unload
// nothing is written.
void saveBeforeUnload();
// True when the next copy restores the option bound at value: Remember
// Options is on and a remembered row is bound to it, not changed before this
// copy's own restore ran (nothing is written before it).
bool restoresNextTime(const void* value);

// Steps the tick runs, open for the tests and the benchmark.
void check();
void restore();
void save();

std::string clean(const std::string& text);
std::string valueText(const ui::Row& row);
// True when the text parses for the row's kind and gives a value other than
// the row's; the row then holds it.
bool parseValue(ui::Row& row, const std::string& text, bool apply);
// The remember keys of a page's remembered rows, in row order (empty keys
// for rows that take no part).
void pageKeys(int32_t page, std::string* keys, size_t count);
// The remembered value of a key, or null.
const std::string* remembered(const std::string& key);

// Everything back to the start (tests).
void resetRemember();

}  // namespace remember
