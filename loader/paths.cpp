// Path helpers of the loader (no Windows calls).
#include "loader.h"

namespace loader {

std::wstring folderOf(std::wstring_view path) {
  size_t cut = path.find_last_of(L"\\/");
  if (cut == std::wstring_view::npos) return {};
  return std::wstring(path.substr(0, cut));
}

std::wstring_view fileNameOf(std::wstring_view path) {
  size_t cut = path.find_last_of(L'\\');
  return cut == std::wstring_view::npos ? path : path.substr(cut + 1);
}

}  // namespace loader
