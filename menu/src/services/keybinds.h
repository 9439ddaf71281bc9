// Key bindings: any menu row on a key (with Ctrl, Alt, Shift) or a two-button
// pad combo, fired with the menu closed; kept as keybind.N lines of
// settings.ini.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keybinds {

constexpr int kMaxBindings = 30;

struct Binding {
  int32_t key = 0;
  int32_t modifiers = 0;  // 1 Ctrl, 2 Alt, 4 Shift
  int32_t padCombo = 0;
  int32_t when = 0;  // 0 Always, 1 On Foot, 2 In a Vehicle
  bool keepFromGame = true;
  std::string page;
  std::string row;
  std::string title;
  // The item of a page of one item (a bookmark, a loadout) it was made on;
  // empty for other pages.
  std::string item;
  // The thing ("kind:key") of a row that stands for one, such as a place of
  // a list; run through its kind's row when its page no longer shows it.
  std::string thing;
  // Its saved item was deleted: it names nothing now (itemkeys).
  bool gone = false;
  // The key and combo settings.ini gives while a clash found at start keeps
  // them off; written back until the binding gets another.
  int32_t fileKey = 0;
  int32_t fileModifiers = 0;
  int32_t filePadCombo = 0;
};

std::vector<Binding>& list();

void load();
// False when settings.ini did not take the bindings (the player is told).
bool save();
void tick(double now);
// Runs the binding's row as its key does (the log line, the row run, or the
// notice that it is not there).
void fire(const Binding& binding);
// A mode that takes the keys for its own (the spooner's): while it says so,
// no binding runs. Set by the app; null for none.
void setKeysTakenBy(bool (*taken)());

bool checkKey(int key, int modifiers, int ownIndex, std::string* text);
bool checkPadCombo(int padCombo, int ownIndex, std::string* text);
bool keyBound(int key, int modifiers, std::string* text);
bool padComboBound(int padCombo, std::string* text);
int padCombos(int32_t* out, int capacity);
// Every key the bindings hold, settings.ini's kept-off ones too, in list
// order, at most capacity; an automatic hotkey key passes over them.
int boundKeys(int32_t* out, int capacity);
// On a page of one item that item is shown first; `gone` tells that the
// binding's item is there no more.
void findRow(const Binding& binding, int32_t* page, int32_t* row, bool* gone = nullptr);

std::string rowText(const Binding& b);
std::string keyText(const Binding& b);
std::string padText(const Binding& b);
std::string triggerText(const Binding& b);

// The value of one keybind. line, and the key field's parse.
std::string lineValue(const Binding& b);
// False when the value is no binding (1 to 4 fields) or its page or row is
// empty; `logged` tells which.
bool parseLine(const std::string& value, Binding* out, bool* tooFewFields);
void parseKey(const std::string& text, int32_t* key, int32_t* modifiers);

// The pages.
int32_t registerPages();
void startCapture(int index, int target, const Binding& binding);
void onCaptured(int code);
void onRowPicked(int32_t page, int32_t row);
int selectedBinding();

// Everything back to the start (tests).
void resetKeybinds();
void resetPageState();

}  // namespace keybinds
