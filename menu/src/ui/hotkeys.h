// The fifteen hotkeys: settings, the key each resolves to under the layer,
// the per-frame trigger test, key names and pad combos, keys kept by the
// layer and the hook, and the hook's own console and reload keys.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

constexpr int kHotkeyCount = 15;
constexpr int kReloadHotkey = 11;

// Settings: below 0 none, 0 automatic, above 0 a key; combos 0 or a
// two-button mask; the combo window in milliseconds.
extern int32_t hotkeyKeys[kHotkeyCount];
extern int32_t hotkeyPadCombos[kHotkeyCount];
extern int32_t padComboWindow;

std::string hotkeyName(int id);
std::string hotkeyIniKey(int id);
std::string hotkeyPadIniKey(int id);

int hotkeyKey(int id);
// The resolution without the cache, as written (tests compare the two).
int hotkeyKeyDirect(int id);
bool hotkeyPressed(int id);
int hotkeyPadCombo(int id);
bool padComboPressed(int mask);
bool padComboDone(int mask);
int layerDefaultKey(int id);

std::string hotkeyKeyName(int vk);
std::string bindKeyName(int vk);
int parseHotkeyKey(const std::string& text);
int parseBindKey(const std::string& text);
bool isHotkeyKeyUsable(int vk);
bool keyReservedBy(int vk, std::string* who = nullptr);
bool padComboReservedBy(int mask, std::string* who = nullptr);
std::string padButtonName(int mask);
std::string padComboName(int mask, bool compact);
int parsePadCombo(const std::string& text);

int hookKey(int index);
bool hookCanSetKey();
bool setHookKey(int index, int vk);
bool hookCanReload();
bool requestPluginReload();

// The settings back to their start values (tests).
void resetHotkeySettings();

}  // namespace ui
