// Torvalen.ini: the [keys] section and the two hook keys.
#include <share.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "core.h"
#include "keynames.h"
#include "keys.h"
#include "torvalen.h"

namespace core {
namespace {
std::atomic<uint32_t> keys[2] = {192, 45};
constexpr const char* kKeyNames[2] = {"console_key", "reload_key"};
constexpr const wchar_t* kKeyNamesW[2] = {L"console_key", L"reload_key"};
constexpr int kDefaults[2] = {192, 45};

bool spaceChar(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f'; }

// The value of key in the first section named section, as the profile
// functions find it: names without case, the value trimmed, one pair of
// matching quotes around it taken off.
bool lookUp(const std::wstring& text, const wchar_t* section, const wchar_t* key, std::wstring& out) {
  bool inSection = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(L'\n', at);
    if (end == std::wstring::npos) end = text.size();
    size_t a = at, b = end;
    at = end + 1;
    while (a < b && spaceChar(text[a])) ++a;
    while (b > a && spaceChar(text[b - 1])) --b;
    if (a == b) continue;
    if (text[a] == L'[') {
      const size_t close = text.rfind(L']', b - 1);
      if (close != std::wstring::npos && close > a) {
        if (inSection) return false;  // only the first section of that name is read
        const std::wstring name = text.substr(a + 1, close - a - 1);
        inSection = _wcsicmp(name.c_str(), section) == 0;
        continue;
      }
    }
    if (!inSection) continue;
    size_t eq = text.find(L'=', a);
    if (eq >= b) eq = b;  // a key without a value: the fallback
    size_t k = eq;
    while (k > a && spaceChar(text[k - 1])) --k;
    if (_wcsicmp(text.substr(a, k - a).c_str(), key) != 0) continue;
    if (eq == b) return false;
    size_t v = eq + 1;
    while (v < b && spaceChar(text[v])) ++v;
    out = text.substr(v, b - v);
    if (out.size() >= 2 && (out[0] == L'"' || out[0] == L'\'') && out.back() == out[0])
      out = out.substr(1, out.size() - 2);
    return true;
  }
  return false;
}

// The file's bytes when it is UTF-8 beyond ASCII (without a mark), else
// false: the profile functions read and write it.
bool utf8Bytes(const std::wstring& path, std::string& bytes) {
  FILE* f = _wfsopen(path.c_str(), L"rb", _SH_DENYNO);
  if (!f) return false;
  bytes.clear();
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && bytes.size() < (1u << 20)) bytes.append(buf, n);
  const bool whole = feof(f) != 0;
  fclose(f);
  if (!whole || bytes.size() > (1u << 20)) return false;
  bool wide = false;
  for (unsigned char c : bytes) wide = wide || c >= 0x80;
  if (!wide || bytes.rfind("\xEF\xBB\xBF", 0) == 0) return false;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), (int)bytes.size(), nullptr, 0) > 0;
}

// The file as UTF-16 when utf8Bytes takes it.
bool utf8Text(const std::wstring& path, std::wstring& text) {
  std::string bytes;
  if (!utf8Bytes(path, bytes)) return false;
  const int count = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), nullptr, 0);
  text.assign((size_t)count, L'\0');
  return MultiByteToWideChar(CP_UTF8, 0, bytes.data(), (int)bytes.size(), text.data(), count) == count;
}

bool spaceByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// key=value put into the first section of that name of a text, as lookUp
// reads it: its line replaced, or a line added after the section's last one,
// or the section added at the end; every other byte kept, with the text's
// own line end.
std::string withKey(const std::string& text, const char* section, const char* key, const std::string& value) {
  const bool crlf = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos;
  const std::string eol = crlf ? "\r\n" : "\n";
  const std::string line = std::string(key) + "=" + value;
  bool inSection = false;
  size_t sectionEnd = std::string::npos;  // where a new line of the section goes
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const size_t next = end < text.size() ? end + 1 : end;
    size_t a = at, b = end;
    while (a < b && spaceByte(text[a])) ++a;
    while (b > a && spaceByte(text[b - 1])) --b;
    if (a < b && text[a] == '[') {
      const size_t close = text.rfind(']', b - 1);
      if (close != std::string::npos && close > a) {
        if (inSection) break;
        inSection = _stricmp(text.substr(a + 1, close - a - 1).c_str(), section) == 0;
        if (inSection) sectionEnd = next;
        at = next;
        continue;
      }
    }
    if (inSection && a < b) {
      size_t k = std::min(text.find('=', a), b);
      while (k > a && spaceByte(text[k - 1])) --k;
      if (_stricmp(text.substr(a, k - a).c_str(), key) == 0) {
        size_t lineEnd = end;
        if (lineEnd > at && text[lineEnd - 1] == '\r') --lineEnd;
        return text.substr(0, at) + line + text.substr(lineEnd);
      }
      sectionEnd = next;
    }
    at = next;
  }
  const bool ended = text.empty() || text.back() == '\n';
  if (sectionEnd == std::string::npos) return text + (ended ? "" : eol) + "[" + section + "]" + eol + line + eol;
  if (sectionEnd == text.size() && !ended) return text + eol + line + eol;
  return text.substr(0, sectionEnd) + line + eol + text.substr(sectionEnd);
}

// The whole file replaced by text through a file beside it.
bool replaceFile(const std::wstring& path, const std::string& text) {
  const std::wstring temp = path + L".new";
  FILE* f = _wfopen(temp.c_str(), L"wb");
  if (!f) return false;
  const bool written = fwrite(text.data(), 1, text.size(), f) == text.size() && fflush(f) == 0;
  const DWORD how = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (fclose(f) == 0 && written && MoveFileExW(temp.c_str(), path.c_str(), how)) return true;
  DeleteFileW(temp.c_str());
  return false;
}

// A [keys] line written in the file's own encoding: a UTF-8 file by hand,
// any other through the profile functions.
bool writeKey(const char* key, const std::string& value) {
  const std::wstring path = iniPath();
  std::string bytes;
  if (utf8Bytes(path, bytes)) return replaceFile(path, withKey(bytes, "keys", key, value));
  return WritePrivateProfileStringW(L"keys", toWide(key).c_str(), toWide(value).c_str(), path.c_str()) != FALSE;
}
}  // namespace

std::wstring iniString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback, size_t size) {
  if (size == 0) return {};
  const std::wstring path = iniPath();
  std::wstring text, value;
  if (utf8Text(path, text)) {
    if (!lookUp(text, section, key, value)) value = fallback;
  } else {
    std::vector<wchar_t> buffer(size);
    GetPrivateProfileStringW(section, key, fallback, buffer.data(), (DWORD)size, path.c_str());
    value = buffer.data();
  }
  if (value.size() > size - 1) value.resize(size - 1);
  return value;
}

void readConfig() {
  const std::wstring path = iniPath();
  if (FILE* f = _wfsopen(path.c_str(), L"rb", _SH_DENYNO)) {
    unsigned char bom[3] = {};
    if (fread(bom, 1, 3, f) == 3 && bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF)
      log("Torvalen.ini starts with a UTF-8 BOM, which hides its first section: save it without one");
    fclose(f);
  }
  for (int i = 0; i < 2; ++i) {
    const std::wstring value = iniString(L"keys", kKeyNamesW[i], L"\x01", 64);
    if (value == L"\x01") continue;
    std::string text = toUtf8(value);
    if (text.size() > 63) text.resize(63);
    int code = parseKeyName(text);
    if (code >= 0 && hookKeyAllowed(code)) {
      keys[i] = (uint32_t)code;
    } else {
      log("Torvalen.ini: %s = %s is not a key Torvalen knows; keeping %s", kKeyNames[i], text.c_str(),
          keyName(kDefaults[i]).c_str());
      keys[i] = (uint32_t)kDefaults[i];
    }
  }
  if (keys[0] != 0 && keys[0] == keys[1]) {
    log("Torvalen.ini: console_key and reload_key are both %s: the console keeps it, reload_key is none",
        keyName((int)keys[0]).c_str());
    keys[1] = 0;
  }
}

int hookKey(int index) { return index == 0 || index == 1 ? (int)keys[index].load() : -1; }

std::string hookKeyName(int index) { return index == 0 || index == 1 ? keyName((int)keys[index].load()) : "none"; }
}  // namespace core

TORVALEN_API int getHookKey(int index) { return core::hookKey(index); }

TORVALEN_API int setHookKey(int index, unsigned int code) {
  if (!core::onGameThread() || (index != 0 && index != 1)) return 0;
  if (code > 254 || !core::hookKeyAllowed((int)code)) return 0;
  if (code != 0 && code == core::keys[1 - index].load()) return 0;
  const int old = (int)core::keys[index].exchange(code);
  if (code != 0) keys::markDown(code);
  const std::string text = core::iniKeyText((int)code);
  const bool ok = core::writeKey(core::kKeyNames[index], text);
  core::log("%s: %s -> %s%s", core::kKeyNames[index], core::keyName(old).c_str(), text.c_str(),
            ok ? " (Torvalen.ini)" : " (Torvalen.ini couldn't be written: for this game run only)");
  return 1;
}
