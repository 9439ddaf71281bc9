// Finding the game's UI texture store: the environment, settings.ini, the
// files the game has open or mapped, its module, the program, the working
// folder and Vodka's launcher settings, each a candidate folder walked up.
// Runs on the picture loader thread only.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/folders.h"
#include "core/hookapi.h"
#include "core/ini.h"
#include "core/text.h"
#include "hook/overlay/gamedir.h"
#include "vehicles/vpreview.h"

namespace vpreview {

namespace {
// Finds the store by collecting folders that probably lie inside the game's own, then climbing
// from each until the store's file turns up. Paths of open and mapped files are first brought to
// one drive-letter form and cut down to distinct folders. findPictureStore tries the sources in a
// fixed order and stops at the first hit, so later and less direct ones are only consulted when
// the earlier ones fail. Nothing is kept between calls.
constexpr size_t kCandidatesMost = 400;
constexpr ULONG kHandleSnapshotClass = 51;
constexpr LONG kLengthMismatch = (LONG)0xC0000004;

// Changes character by character, so the length stays the same and a position found in the result
// also fits the original text.
std::wstring lower(const std::wstring& s) {
  std::wstring out = s;
  for (wchar_t& c : out) c = (wchar_t)std::towlower(c);
  return out;
}
bool startsWith(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }

// The handle values of the process: its handle snapshot, or every multiple
// of 4 below 0x20000 when the snapshot can't be had.
std::vector<HANDLE> handleValues() {
  std::vector<HANDLE> out;
  using Query = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto query = ntdll ? reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationProcess")))
                     : nullptr;
  if (query) {
    std::vector<uint8_t> buffer(1048576, 0);
    // The needed size isn't known beforehand and can grow between calls as handles are opened.
    // Each mismatch therefore at least doubles the buffer, from 1 MB to 2 MB and so on, and after
    // four calls the snapshot is given up.
    for (int call = 0; call < 4; ++call) {
      ULONG needed = 0;
      const LONG status = query(GetCurrentProcess(), kHandleSnapshotClass, buffer.data(), (ULONG)buffer.size(), &needed);
      if (status == kLengthMismatch) {
        buffer.assign(std::max<size_t>((size_t)needed + 65536, buffer.size() * 2), 0);
        continue;
      }
      // A negative status is any other failure; the list stays empty and the fallback below fills
      // it.
      if (status < 0) break;
      uint64_t count = 0;
      memcpy(&count, buffer.data(), 8);
      // The count sits in the first 8 bytes, and entries of 40 bytes begin at byte 16 with the
      // handle value first. The count is capped by what the buffer can hold, 26214 entries at 1
      // MB, so the copy never reads past its end.
      const size_t room = (buffer.size() - 16) / 40;
      for (uint64_t i = 0; i < count && i < room; ++i) {
        uint64_t value = 0;
        memcpy(&value, buffer.data() + 16 + i * 40, 8);
        out.push_back((HANDLE)(uintptr_t)value);
      }
      break;
    }
  }
  // Gives 32767 values from 4 to 0x1FFFC. Many are no handle at all; the file type test in
  // listGameOpenFiles drops them.
  if (out.empty())
    for (uintptr_t h = 4; h < 0x20000; h += 4) out.push_back((HANDLE)h);
  return out;
}

// A text of at most 2047 characters from fn(buffer, room), or empty.
template <typename Fn>
std::wstring shortText(Fn fn) {
  wchar_t buffer[2048] = {};
  const DWORD n = fn(buffer, 2047);
  // For a text that doesn't fit, the environment and working folder calls return the size they
  // need, 2048 or more here, which must not be used as a length.
  return n > 0 && n < 2048 ? std::wstring(buffer, n) : std::wstring();
}
}  // namespace

std::wstring ttpfCandidatePath(const std::wstring& folder) {
  std::wstring f = folder;
  while (!f.empty() && (f.back() == L'\\' || f.back() == L'/' || f.back() == L'"')) f.pop_back();
  // Tries the folder itself and up to four parents. From D:\Game\x64\a it tests that, D:\Game\x64,
  // D:\Game and D:, then stops as no separator is left. Trailing separators and quotes are removed
  // first, or the first cut would only strip a slash and waste a step.
  for (int i = 0; i < 5 && !f.empty(); ++i) {
    const std::wstring candidate = f + gamedir::kUiStoreSuffix;
    if (util::fileExists(candidate)) return candidate;
    const size_t cut = f.find_last_of(L"\\/");
    if (cut == std::wstring::npos) break;
    f.resize(cut);
  }
  return std::wstring();
}

void addCandidateFolder(const std::wstring& path, std::vector<std::wstring>& candidates) {
  std::wstring p = path;
  // Removes the long-path prefix: \\?\UNC\srv\share\f becomes \\srv\share\f, and \\?\D:\f becomes
  // D:\f. Otherwise one folder could be listed under two spellings.
  if (startsWith(p, L"\\\\?\\UNC\\"))
    p = L"\\\\" + p.substr(8);
  else if (startsWith(p, L"\\\\?\\"))
    p = p.substr(4);
  const std::wstring low = lower(p);
  // System files are open in any process and don't lead to the game, so they would only use up
  // places in the list.
  if (low.find(L"\\windows\\") != std::wstring::npos || low.find(L"\\programdata\\") != std::wstring::npos) return;
  std::wstring folder;
  const size_t data = low.rfind(L"\\data\\");
  if (data != std::wstring::npos) {
    folder = p.substr(0, data);
  } else {
    const size_t cut = p.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return;
    folder = p.substr(0, cut);
  }
  if (folder.empty() || candidates.size() >= kCandidatesMost) return;
  const std::wstring key = lower(folder);
  // Compared without case, and the first spelling is kept. Order counts, because tryCandidates
  // returns the first folder that leads to the store.
  for (const std::wstring& c : candidates)
    if (lower(c) == key) return;
  candidates.push_back(folder);
}

void listGameOpenFiles(std::vector<std::wstring>& candidates, int* count) {
  *count = 0;
  std::vector<wchar_t> path(4096);
  for (HANDLE h : handleValues()) {
    // Only disk files have a path worth asking for; pipes, consoles and values that aren't handles
    // are passed over.
    if (GetFileType(h) != FILE_TYPE_DISK) continue;
    const DWORD n = GetFinalPathNameByHandleW(h, path.data(), 4095, 0);
    if (n < 1 || n > 4094) continue;
    // Counts the files that gave a path, not the folders kept; findPictureStore reports the number
    // when nothing is found.
    ++*count;
    addCandidateFolder(std::wstring(path.data(), n), candidates);
  }
}

void listMappedFiles(std::vector<std::wstring>& candidates, int* count) {
  *count = 0;
  using MappedName = DWORD(WINAPI*)(HANDLE, LPVOID, LPWSTR, DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto mappedName = kernel ? reinterpret_cast<MappedName>(reinterpret_cast<void*>(
                                 GetProcAddress(kernel, "K32GetMappedFileNameW")))
                           : nullptr;
  // Looked up at run time; without the function the list stays as it was and the count is zero.
  if (!mappedName) return;
  // Device paths of the drives, in drive order.
  std::vector<std::pair<std::wstring, std::wstring>> devices;
  wchar_t drives[512] = {};
  const DWORD n = GetLogicalDriveStringsW(511, drives);
  // The drives come as one block of texts, each ended by a null, with an empty text after the
  // last. Only the first two characters, such as C:, are used, because QueryDosDeviceW takes the
  // name without a trailing backslash.
  for (const wchar_t* d = drives; n > 0 && n < 512 && *d; d += wcslen(d) + 1) {
    const std::wstring drive(d, std::min<size_t>(2, wcslen(d)));
    wchar_t device[512] = {};
    if (QueryDosDeviceW(drive.c_str(), device, 511)) devices.emplace_back(device, drive);
  }
  uintptr_t at = 0;
  void* lastBase = nullptr;
  // Walks the address space region by region from zero until VirtualQuery refuses an address
  // beyond the process's range.
  for (;;) {
    MEMORY_BASIC_INFORMATION mi{};
    if (!VirtualQuery((void*)at, &mi, sizeof mi)) break;
    // One mapping can span several regions with different protection, all with the same allocation
    // base. They follow one another, so remembering the last base is enough to ask for each name
    // once.
    if ((mi.Type == MEM_MAPPED || mi.Type == MEM_IMAGE) && mi.AllocationBase != lastBase) {
      lastBase = mi.AllocationBase;
      wchar_t name[2048] = {};
      const DWORD len = mappedName(GetCurrentProcess(), mi.BaseAddress, name, 2047);
      if (len > 0 && len < 2048) {
        std::wstring path(name, len);
        const std::wstring low = lower(path);
        // Mapped names start with a device, so \Device\HarddiskVolume3\Game\f becomes D:\Game\f
        // when D: is that volume. The backslash test keeps HarddiskVolume1 from matching a path on
        // HarddiskVolume12.
        for (const auto& [device, drive] : devices)
          if (device.size() < path.size() && low.compare(0, device.size(), lower(device)) == 0 &&
              path[device.size()] == L'\\') {
            path = drive + path.substr(device.size());
            break;
          }
        ++*count;
        addCandidateFolder(path, candidates);
      }
    }
    const uintptr_t next = (uintptr_t)mi.BaseAddress + mi.RegionSize;
    // Ends the walk if the address wraps round or fails to advance, which would otherwise loop for
    // ever.
    if (next <= at) break;
    at = next;
  }
}

std::wstring tryCandidates(const std::vector<std::wstring>& candidates, std::string* where, const char* whereText) {
  for (const std::wstring& c : candidates) {
    const std::wstring hit = ttpfCandidatePath(c);
    if (!hit.empty()) {
      *where = whereText;
      return hit;
    }
  }
  return std::wstring();
}

std::wstring jsonStringValue(const std::string& json, const std::string& key) {
  // A plain text search, not a JSON parser: it takes the first quoted key, the next colon and the
  // next quoted text, at any depth. For gameDir, "D:\\Games\\V" in the file comes back as
  // D:\Games\V, since a backslash is dropped and the character after it kept. A missing piece
  // gives an empty result.
  const size_t at = json.find("\"" + key + "\"");
  if (at == std::string::npos) return std::wstring();
  const size_t colon = json.find(':', at + key.size() + 2);
  if (colon == std::string::npos) return std::wstring();
  const size_t open = json.find('"', colon + 1);
  if (open == std::string::npos) return std::wstring();
  std::string value;
  for (size_t i = open + 1; i < json.size() && json[i] != '"'; ++i) {
    if (json[i] == '\\' && i + 1 < json.size()) ++i;
    value += json[i];
  }
  return util::toWide(value);
}

std::wstring findPictureStore(std::string* where) {
  where->clear();
  const std::wstring sim =
      shortText([](wchar_t* b, DWORD room) { return GetEnvironmentVariableW(L"LUMICADE_SIM_TTPF", b, room + 1); });
  // Taken as it stands, with no check that the file exists and with where left empty.
  if (!sim.empty()) return sim;

  util::Ini ini;
  if (util::readIni(ini, util::dataFolder() + L"settings.ini")) {
    const std::string folder = util::iniGet(ini, "game_folder", "");
    if (!folder.empty()) {
      // The setting may name the game's folder or one up to four levels below it. If it leads
      // nowhere, the search goes on instead of failing.
      const std::wstring hit = ttpfCandidatePath(util::toWide(folder));
      if (!hit.empty()) {
        *where = "settings.ini game_folder=";
        return hit;
      }
    }
  }

  std::vector<std::wstring> candidates;
  int open = 0, mapped = 0;
  listGameOpenFiles(candidates, &open);
  std::wstring hit = tryCandidates(candidates, where, "a file the game has open");
  if (!hit.empty()) return hit;
  // Folders from open files have all been tried by now; clearing them avoids testing them again
  // and gives the mapped files the full 400 places.
  candidates.clear();
  listMappedFiles(candidates, &mapped);
  hit = tryCandidates(candidates, where, "a file mapped into the game");
  if (!hit.empty()) return hit;

  std::vector<std::wstring> places;
  HMODULE game = (HMODULE)hookapi::getGameBase();
  if (game) places.push_back(shortText([game](wchar_t* b, DWORD room) { return GetModuleFileNameW(game, b, room); }));
  places.push_back(shortText([](wchar_t* b, DWORD room) { return GetModuleFileNameW(nullptr, b, room); }));
  places.push_back(shortText([](wchar_t* b, DWORD room) { return GetCurrentDirectoryW(room, b); }));
  const std::wstring appData =
      shortText([](wchar_t* b, DWORD room) { return GetEnvironmentVariableW(L"APPDATA", b, room + 1); });
  if (!appData.empty()) {
    const std::wstring file = appData + L"\\" + gamedir::kLauncherFolder + L"\\launcher-config.json";
    if (FILE* f = _wfopen(file.c_str(), L"rb")) {
      std::string text(gamedir::kJsonReadLimit, '\0');
      // Shrinks the text to what was really read, so a short file leaves no zero bytes behind and
      // a long one is cut at the limit.
      text.resize(fread(&text[0], 1, text.size(), f));
      fclose(f);
      const std::wstring dir = jsonStringValue(text, "gameDir");
      if (!dir.empty()) places.push_back(dir);
    }
  }
  for (const std::wstring& p : places) {
    // A call that failed left an empty text here, which names no folder.
    if (p.empty()) continue;
    hit = ttpfCandidatePath(p);
    if (!hit.empty()) {
      *where = "the game's module, the program or Vodka's settings";
      return hit;
    }
  }
  // With no hit, where carries the list of places searched and the two counts, which searchStore
  // puts in the log.
  char text[256];
  snprintf(text, sizeof text,
           "%d files the game has open, %d mapped, the game's module, the program, the working directory, Vodka's "
           "settings",
           open, mapped);
  *where = text;
  return std::wstring();
}

}  // namespace vpreview
