// Finding the game's folder and its UI texture store.
#pragma once
#include <cstddef>
#include <string>

namespace gamedir {
// The UI store's place below a game folder.
constexpr const wchar_t* kUiStoreSuffix = L"\\data\\ttdb\\ui\\ttdb_ui.ttpf";
constexpr size_t kUiStoreSuffixLength = 26;
// At most this much of a JSON settings file is read.
constexpr size_t kJsonReadLimit = 65536;
// The Vodka launcher's folder under %APPDATA%.
constexpr const wchar_t* kLauncherFolder = L"io.vodka.launcher";

// The UI store's full path from TORVALEN_GAME_DIR, the start folder, the
// executable's folder, Vodka's settings or the current folder; empty if none.
std::wstring findUiStore(const std::wstring& start);
// The UI store in the folder or one of its first four parents, or empty.
std::wstring searchUp(const std::wstring& folder);
// An environment variable's value, or empty.
std::wstring envValue(const std::wstring& name);
// The game folder named in Vodka's launcher-config.json, or empty.
std::wstring launcherGameDir();
// The "gameDir" value of a JSON text, or empty.
std::wstring scanGameDir(const std::string& text);
// Reads at most limit bytes from the start of a file; false if it can't be opened.
bool readStart(const std::wstring& path, size_t limit, std::string* out);

// The scan itself, on bytes: the first "gameDir" string value with its
// backslash escapes undone (still UTF-8). False for none, a malformed or an
// empty value.
bool scanGameDirBytes(const char* text, size_t size, std::string* value);
}  // namespace gamedir
