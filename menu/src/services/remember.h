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
// Turn Everything Off, Unload and Reset: the values still waiting for their
// rows are applied no more (their keys stay until their rows show them).
void dropPending();
// Turn Everything Off, after the turn-offs: the values of rows on no page now
// (a row built only in a car, another body's rows) are forgotten as those of
// the rows it switched off on their pages are, and the waiting marks go.
void everythingOff();
// True while the key's row has not been on its page since the restore.
bool pending(const std::string& key);
// The value the next copy's remembered row bound at value holds once its
// restore has run, as a number (a toggle 0 or 1, a list its index): the value
// it restores from what it reads (what the undo chain writes once this copy
// has restored and Unload has not come; the file as it stands before, as
// nothing is written before the restore), else its start value. False with
// Remember Options off, or no such row (the next copy restores nothing).
bool nextCopyValue(const void* value, double* out);
// True when the next copy's row holds the value the option bound at value has
// now, or the option holds its start value (nothing of this copy's to keep).
bool restoresNextTime(const void* value);
// restoresNextTime for the undo chain's options step: an option it keeps in
// the game holding something of this copy's (not its start value) is noted,
// and handOverKept writes those notes to state.ini for the next copy.
bool keptForNextCopy(const void* value);
void handOverKept();
// At the start of a copy, once the pages are walked: the options the copy
// before kept in the game (state.ini, this run of the game only) take the
// values they were kept with, so that the rows show them and every way off
// reaches them. The restore counts such an option, still holding that value,
// as restored, and leaves it alone once it was changed.
void adoptKept();

// A feature that holds switches for the moment (Ghost Observer) names, for a
// switch bound at value, the value the player set, which is what the check
// keeps; null for a switch it does not hold. Null: none held.
void setHeldValues(const bool* (*playerSet)(const void* value));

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
