// Key/value store of the menu's ini files, and the file functions that read
// and write them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace util {

// Ordered (key, value) pairs; keys unique and case-sensitive.
struct Ini {
  std::vector<std::pair<std::string, std::string>> pairs;
};

// One line of the ini format into the store (skipped lines do nothing).
void iniParseLine(Ini& ini, std::string_view line);
void iniParseLines(Ini& ini, const std::vector<std::string>& lines);
// The file text: header as given, then key=value LF per pair.
std::string iniText(const Ini& ini, const char* header);

std::string iniGet(const Ini& ini, std::string_view key, std::string_view def);
int iniGetInt(const Ini& ini, std::string_view key, int def);
float iniGetFloat(const Ini& ini, std::string_view key, float def);
void iniSet(Ini& ini, std::string_view key, std::string_view value);
void iniSetInt(Ini& ini, std::string_view key, int value);
void iniSetFloat(Ini& ini, std::string_view key, float value);

// Windows only: through the file writer (files.h).
bool readIni(Ini& ini, const std::wstring& path, const char* instead = nullptr);  // instead: as readFile's
bool writeIni(const Ini& ini, const std::wstring& path, const char* header);
// writeIni for a write the caller does not report: a failure is handled as a
// queued write's (saveFileNow).
bool saveIni(const Ini& ini, const std::wstring& path, const char* header);
void writeIniAsync(const Ini& ini, const std::wstring& path, const char* header);

}  // namespace util
