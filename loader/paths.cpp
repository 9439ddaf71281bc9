// Path helpers of the loader (no Windows calls).
#include "loader.h"

namespace loader {

// Splits paths and recognises volume roots from their text alone, without asking the system.
// isVolumeRootForm strips trailing separators, then tests for a drive, a device prefix and a share
// in that order, counting components to tell a root from a folder below it.
std::wstring folderOf(std::wstring_view path) {
  size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring_view::npos) return {};
  return std::wstring(path.substr(0, cut));
}

std::wstring_view fileNameOf(std::wstring_view path) {
  size_t cut = path.find_last_of(L'\\');
  return cut == std::wstring_view::npos ? path : path.substr(cut + 1);
}

namespace {

bool isSep(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isDrive(std::wstring_view p) {
  return p.size() == 2 && p[1] == L':' &&
         ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
}

bool startsWithNoCase(std::wstring_view p, std::wstring_view prefix) {
  if (p.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    wchar_t a = p[i], b = prefix[i];
    if (a >= L'a' && a <= L'z') a = a - L'a' + L'A';
    if (b >= L'a' && b <= L'z') b = b - L'a' + L'A';
    // Either kind of separator matches the other, so "unc/" fits the prefix "UNC\".
    if (a != b && !(isSep(a) && isSep(b))) return false;
  }
  return true;
}

// The number of non-empty components of a path.
size_t components(std::wstring_view p) {
  size_t n = 0;
  bool in = false;
  for (wchar_t c : p) {
    if (isSep(c)) in = false;
    else if (!in) in = true, ++n;
  }
  return n;
}

}  // namespace

bool isVolumeRootForm(std::wstring_view p) {
  // Must come before the stripping, which would leave "\" empty and have it refused below.
  if (!p.empty() && components(p) == 0) return true;  // the current drive's root
  while (!p.empty() && isSep(p.back())) p.remove_suffix(1);
  if (isDrive(p)) return true;
  if (p.size() < 2 || !isSep(p[0]) || !isSep(p[1])) return false;
  if (p.size() >= 4 && (p[2] == L'?' || p[2] == L'.') && isSep(p[3])) {
    std::wstring_view rest = p.substr(4);
    while (!rest.empty() && isSep(rest.front())) rest.remove_prefix(1);
    if (isDrive(rest)) return true;
    // For "\\?\UNC\server\share" the count is 2, a root; a further "\mods" makes it 3, a folder
    // inside the share.
    if (startsWithNoCase(rest, L"UNC\\")) return components(rest.substr(4)) <= 2;
    // A volume by its name ("Volume{guid}") or any other single device name.
    return components(rest) <= 1;
  }
  return components(p) <= 2;  // \\server\share
}

}  // namespace loader
