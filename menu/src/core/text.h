// Small text helpers: split, trim, ASCII case, UTF-8 length, prefix and cuts,
// and UTF-8 <-> UTF-16 conversion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace util {

std::vector<std::string> split(std::string_view text, char sep);
std::string trim(std::string_view text);
// The same without copies: views into text, valid while text is.
std::vector<std::string_view> splitViews(std::string_view text, char sep);
std::string_view trimView(std::string_view text);
std::string toLower(std::string text);
std::string toUpper(std::string text);

size_t utf8Length(std::string_view text);
std::string utf8Prefix(std::string_view text, size_t count);

// Length of text with an unfinished UTF-8 sequence at its end dropped; for
// texts cut at a byte limit.
size_t utf8Fit(std::string_view text);
// The first maxBytes bytes of text at most, never ending inside a sequence.
std::string utf8Cut(std::string_view text, size_t maxBytes);

// Lines of a file's text: a UTF-8 byte order mark skipped, LF or CR LF ends,
// empty lines kept, no empty last line after a final LF.
std::vector<std::string> splitLines(std::string_view text);

// Windows only.
std::string toUtf8(const std::wstring& text);
std::wstring toWide(const std::string& text);
// The text with its letters lower-cased over the whole of Unicode by the
// system's own case mapping (the same in every language), for searching and
// sorting what the player sees; an ASCII text as toLower gives it, and a
// text that is no valid UTF-8 with only its ASCII letters lower-cased.
std::string foldCase(std::string text);
// A key for sorting what the player sees in alphabet order over the whole of
// Unicode ("Éte" with "ete", before "Zoll"); compare keys by their bytes.
std::string sortKey(const std::string& text);

}  // namespace util
