// Stand-in for torvrpf.exe, the archive-mod tool:
//   torvrpf mod install <game folder> <mod folder or zip> --mods <mods folder>
//   torvrpf mod uninstall <game folder> <mod name> --mods <mods folder>
//   torvrpf mod list --json --mods <mods folder>
// Installed mods are names kept in <mods folder>\torvrpf-standin.txt. Every
// run writes the arguments it received (CommandLineToArgvW), one a line, to
// torvrpf-args.txt beside itself. The mode (TORVRPF_STANDIN_MODE, else the
// first line of torvrpf-mode.txt beside it) changes what it does:
//   fail   writes to both streams and exits with 3
//   hang   writes its process id to torvrpf-pid.txt beside it, a line, and never ends
//   flood  writes 300000 bytes of two-byte characters and the line "flood ends"
//   wait   writes a line, waits (up to 20 s) for torvrpf-go beside it, writes another
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {
// The folder of the running program, without a trailing separator. wmain fills it before anything
// builds a path from it.
std::wstring selfDir;

std::string utf8(const std::wstring& w) {
  // A zero length is an error for WideCharToMultiByte, so empty text returns early. The first call
  // below measures and the second fills; with explicit lengths no terminator is counted.
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
  return s;
}

// Writes straight to the handle, with no runtime buffering or newline translation, so "hanging" is
// out before the endless sleep and byte counts stay exact.
void put(DWORD which, const std::string& text) {
  DWORD wrote = 0;
  WriteFile(GetStdHandle(which), text.data(), (DWORD)text.size(), &wrote, nullptr);
}
void out(const std::string& text) { put(STD_OUTPUT_HANDLE, text + "\n"); }
// Hands the code back so that wmain can print and exit in one return statement.
int error(int code, const std::string& text) {
  put(STD_ERROR_HANDLE, "torvrpf: " + text + "\n");
  return code;
}

bool exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool isFile(const std::wstring& p) {
  DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool readFile(const std::wstring& path, std::string* text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char buf[4096];
  DWORD got = 0;
  text->clear();
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) text->append(buf, got);
  CloseHandle(f);
  return true;
}

// Replaces the whole file; a short write counts as failure.
bool writeFile(const std::wstring& path, const std::string& text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = WriteFile(f, text.data(), (DWORD)text.size(), &wrote, nullptr) && wrote == text.size();
  CloseHandle(f);
  return ok;
}

std::string mode() {
  wchar_t buf[64];
  DWORD n = GetEnvironmentVariableW(L"TORVRPF_STANDIN_MODE", buf, 64);
  // A result of 64 or more is the size needed, with the value not delivered, so that case falls
  // through to the file, as an unset or empty variable does.
  if (n > 0 && n < 64) return utf8(std::wstring(buf, n));
  std::string text;
  if (!readFile(selfDir + L"\\torvrpf-mode.txt", &text)) return {};
  // Cuts at either line-end character, so "fail\r\n" becomes "fail".
  size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

// Splits at newlines and drops empty lines: "a\n\nb" gives "a" and "b", the last one needing no
// newline.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> got;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) got.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return got;
}

std::string jsonString(const std::string& s) {
  std::string j = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      j += '\\';
      j += (char)c;
    } else if (c < 32) {
      // Six characters and the terminator take seven of the eight bytes.
      char esc[8];
      wsprintfA(esc, "\\u%04x", c);
      j += esc;
    } else {
      j += (char)c;
    }
  }
  return j + "\"";
}

// Trailing separators go first, or the last component would be empty: "mods\Blue\" gives "Blue",
// and so does "mods\Blue.zip" in any case of the extension. A bare ".zip" is kept, as its size
// isn't above 4.
std::wstring modName(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  size_t cut = path.find_last_of(L"\\/");
  std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
  if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".zip") == 0) name.resize(name.size() - 4);
  return name;
}

int usage() {
  return error(64, "usage: torvrpf mod install|uninstall <game> <mod> --mods <folder> | mod list --json --mods <folder>");
}
}  // namespace

int wmain() {
  wchar_t self[4096];
  DWORD n = GetModuleFileNameW(nullptr, self, 4096);
  selfDir.assign(self, n);
  selfDir.resize(selfDir.find_last_of(L"\\/"));

  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  LocalFree(argv);
  std::string record;
  for (const std::wstring& a : args) record += utf8(a) + "\n";
  // Written before the mode is looked at, so failing and hanging runs leave their arguments too.
  writeFile(selfDir + L"\\torvrpf-args.txt", record);

  const std::string m = mode();
  if (m == "fail") {
    out("opening the archives");
    return error(3, "the archive is damaged");
  }
  if (m == "hang") {
    // The id is written before the line goes out, so whoever has read "hanging" can already look
    // for the file.
    writeFile(selfDir + L"\\torvrpf-pid.txt", std::to_string(GetCurrentProcessId()));
    out("hanging");
    Sleep(INFINITE);
  }
  if (m == "flood") {
    std::string block;
    for (int i = 0; i < 2000; ++i) block += "\xC3\xA9";  // é
    // 2000 characters of two bytes make a 4000-byte block, and 75 blocks make 300000 bytes. With
    // the last line that is 300011; keeping the final 262144 starts at offset 37867, which is odd
    // and so splits a character.
    for (int i = 0; i < 75; ++i) put(STD_OUTPUT_HANDLE, block);
    out("flood ends");  // 11 bytes: the 256 KiB cut falls inside a character
    return 0;
  }
  if (m == "wait") {
    out("first part");
    // 200 sleeps of 100 ms give the 20 seconds. The second line and exit code 0 follow whether or
    // not the file appeared.
    for (int i = 0; i < 200 && !exists(selfDir + L"\\torvrpf-go"); ++i) Sleep(100);
    out("second part");
    return 0;
  }

  if (args.size() < 2 || args[0] != L"mod") return usage();
  const std::wstring& verb = args[1];
  const bool list = verb == L"list";
  // Exact counts make the fixed indexes below valid: list has five words, the other two verbs six,
  // and the mods folder is last in both forms.
  if (list ? args.size() != 5 || args[2] != L"--json" || args[3] != L"--mods"
           : (verb != L"install" && verb != L"uninstall") || args.size() != 6 || args[4] != L"--mods")
    return usage();
  const std::wstring mods = args.back();
  if (!exists(mods)) return error(2, "no mods folder at " + utf8(mods));
  const std::wstring recordPath = mods + L"\\torvrpf-standin.txt";
  std::string kept;
  // The result is ignored on purpose of a first run: with no record file, kept stays empty and the
  // list starts with no names.
  readFile(recordPath, &kept);
  std::vector<std::string> names = lines(kept);

  if (list) {
    std::string json = "{\"mods\":[";
    for (size_t i = 0; i < names.size(); ++i)
      json += (i ? ",{\"name\":" : "{\"name\":") + jsonString(names[i]) + "}";
    out(json + "]}");
    return 0;
  }
  const std::wstring& game = args[2];
  if (!isFile(game + L"\\game_scarlett_master.exe")) return error(2, "not a game folder: " + utf8(game));
  if (verb == L"install") {
    if (!exists(args[3])) return error(2, "no mod at " + utf8(args[3]));
    if (!isFile(mods + L"\\torvrpf_mods.dll")) return error(5, "torvrpf_mods.dll is not in the mods folder");
    const std::string name = utf8(modName(args[3]));
    // Installing a name twice succeeds and prints the same lines, but keeps one entry. Names are
    // compared byte for byte, so case matters.
    bool have = false;
    for (const std::string& k : names) have |= k == name;
    if (!have) names.push_back(name);
    out("installing " + name);
    out("installed " + name);
  } else {
    // Taken as typed, without modName: a mod installed from "Blue.zip" is removed as "Blue".
    const std::string name = utf8(args[3]);
    bool have = false;
    std::vector<std::string> rest;
    for (const std::string& k : names) {
      if (k == name)
        have = true;
      else
        rest.push_back(k);
    }
    if (!have) return error(4, "no mod named " + name);
    names = rest;
    out("uninstalled " + name);
  }
  // The whole list is rewritten, one name a line, which is the form lines() reads back.
  std::string text;
  for (const std::string& k : names) text += k + "\n";
  if (!writeFile(recordPath, text)) return error(6, "could not write " + utf8(recordPath));
  return 0;
}
