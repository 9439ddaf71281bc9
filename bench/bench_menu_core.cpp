// Menu core: a settings.ini of 2000 keys loaded and saved, against reading and
// writing the same bytes raw; translation lookups against the English path.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/i18n.h"
#include "core/ini.h"

namespace {

// Reads in binary 4096-byte blocks with no parsing, the floor that readIni is held against. A file
// that can't be opened gives an empty string, the same as an empty file.
std::string rawRead(const std::wstring& path) {
  std::string out;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

// Writes a sibling .tmp and renames it over path, so path keeps its old bytes until the rename.
// False when the temporary can't be opened or the rename fails.
bool rawWrite(const std::wstring& path, const std::string& text) {
  std::wstring tmp = path + L".tmp";
  FILE* f = _wfopen(tmp.c_str(), L"wb");
  if (!f) return false;
  fwrite(text.data(), 1, text.size(), f);
  // Closed before the rename, because Windows won't move a file that this handle still holds open.
  fclose(f);
  return MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace

// Measured under Wine: load 1.8 ms, about 6x the raw read; save 1 ms, about
// the raw write; a lookup 300-360 ns, 4-5x copying the English text.
int main() {
  std::wstring path = util::dataFolder() + L"bench_settings.ini";
  util::Ini ini;
  for (int i = 0; i < 2000; ++i)
    util::iniSet(ini, "key_number_" + std::to_string(i), "value " + std::to_string(i * 7));
  const char* header = "# Lumicade settings (benchmark)\n";
  util::writeIni(ini, path, header);
  // Built once, outside the timing, so the raw save pays for file work alone and not for
  // formatting 2000 lines.
  std::string text = util::iniText(ini, header);
  // Volatile, so the compiler must keep each read and write of it and can't drop the timed loops
  // as unused work.
  volatile size_t sink = 0;

  bench::compare(
      "load settings.ini of 2000 keys (readIni vs raw read)", 20.0, 20,
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) {
          // A new Ini per pass: each load starts from empty, and its construction and destruction
          // count in the time.
          util::Ini in;
          util::readIni(in, path);
          sink = sink + in.pairs.size();
        }
      },
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) sink = sink + rawRead(path).size();
      });
  bench::compare(
      "save settings.ini of 2000 keys (writeIni vs raw write)", 3.0, 20,
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) util::writeIni(ini, path, header);
      },
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) rawWrite(path, text);
      });

  // A language with 2000 translations.
  std::vector<std::string> english;
  i18n::Table table;
  for (int i = 0; i < 2000; ++i) {
    english.push_back("Menu text number " + std::to_string(i) + " with some words");
    table.emplace(i18n::textKey(english.back()), "Texte du menu " + std::to_string(i));
  }
  i18n::setTable("fr-FR", table);
  // A reference into the vector, valid because english no longer grows after the loop above.
  const std::string& one = english[777];
  bench::compare(
      "tr, same text each call (vs copying the English)", 8.0, 200000,
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) sink = sink + i18n::tr(one).size();
      },
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) sink = sink + std::string(one).size();
      });
  bench::compare(
      "tr, 2000 texts in turn (vs copying the English)", 12.0, 200000,
      [&](uint64_t n) {
        // 7919 shares no factor with 2000, so the index visits all 2000 texts before one repeats:
        // 0, 1919, 1838, 1757 and so on. Neighbouring calls therefore never ask for the same text.
        for (uint64_t i = 0; i < n; ++i) sink = sink + i18n::tr(english[(i * 7919) % 2000]).size();
      },
      [&](uint64_t n) {
        // The same index arithmetic as the tr side, so its cost weighs on both.
        for (uint64_t i = 0; i < n; ++i) sink = sink + std::string(english[(i * 7919) % 2000]).size();
      });
  double perCall = bench::bestNs(
      [&](uint64_t n) {
        for (uint64_t i = 0; i < n; ++i) sink = sink + i18n::tr(english[(i * 7919) % 2000]).size();
      },
      200000);
  printf("tr lookup: %.0f ns a call (2000-entry table)\n", perCall);
  i18n::setTable("en-US", {});
  DeleteFileW(path.c_str());
  return bench::finish();
}
