#include "testgame/options.h"

#include <cwchar>

#include "testgame/world_custody.h"
#include "testgame/world_input.h"
#include "testgame/keymessages.h"

namespace options {

namespace {

constexpr int kMaxScenarioDepth = 4;

bool fail(std::wstring* error, const std::wstring& text) {
  *error = text;
  return false;
}

bool number(const std::wstring& s, int64_t lo, int64_t hi, int64_t* out) {
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  long long v = wcstoll(s.c_str(), &end, 10);
  if (*end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool real(const std::wstring& s, double lo, double hi, double* out) {
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  double v = wcstod(s.c_str(), &end);
  if (*end || !(v >= lo && v <= hi)) return false;
  *out = v;
  return true;
}

// Splits a scenario's text into "--name value..." words; '#' starts a comment.
std::vector<std::wstring> scenarioWords(const std::string& text) {
  std::vector<std::wstring> words;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    bool first = true;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      if (j > i) {
        std::wstring w(first ? L"--" : L"");
        for (size_t k = i; k < j; ++k) w += static_cast<wchar_t>(static_cast<unsigned char>(line[k]));
        words.push_back(w);
        first = false;
      }
      i = j;
    }
  }
  return words;
}

bool apply(const std::vector<std::wstring>& args, ReadFile read, Options* o, std::wstring* error,
           int depth) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    auto value = [&](std::wstring* v) {
      if (i + 1 >= args.size()) {
        *error = a + L" needs a value";
        return false;
      }
      *v = args[++i];
      return true;
    };
    std::wstring v, w;
    int64_t n = 0;
    if (a == L"--frames") {
      if (!value(&v) || !number(v, 0, INT64_MAX / 2, &o->frames)) return fail(error, L"--frames: a count of 0 or more");
    } else if (a == L"--fps") {
      if (!value(&v) || !real(v, 0, 10000, &o->fps)) return fail(error, L"--fps: a rate from 0 to 10000");
    } else if (a == L"--threads") {
      if (!value(&v) || !number(v, 2, 3, &n)) return fail(error, L"--threads: 2 or 3");
      o->threads = static_cast<int>(n);
    } else if (a == L"--load-hook") {
      o->loadHook = true;
    } else if (a == L"--dump") {
      if (!value(&o->dump)) return false;
    } else if (a == L"--load") {
      if (!value(&v)) return false;
      o->loads.push_back({0, v});
    } else if (a == L"--load-at") {
      if (!value(&v) || !number(v, 0, INT64_MAX / 2, &n) || !value(&w)) return fail(error, L"--load-at: a frame and a file");
      o->loads.push_back({n, w});
    } else if (a == L"--anticheat-at") {
      if (!value(&v) || !number(v, 0, INT64_MAX / 2, &n)) return fail(error, L"--anticheat-at: a frame");
      o->loads.push_back({n, L"BEClient_x64.dll"});
    } else if (a == L"--stop-thread") {
      int64_t id = 0;
      if (!value(&v) || !number(v, 1, INT32_MAX, &id) || !value(&w) || !number(w, 0, INT64_MAX / 2, &n))
        return fail(error, L"--stop-thread: a script thread id and a frame");
      o->stopThread = static_cast<int32_t>(id);
      o->stopFrame = n;
    } else if (a == L"--story") {
      if (!value(&v) || !value(&w)) return fail(error, L"--story: a setting and its value");
      o->story.emplace_back(v, w);
    } else if (a == L"--traffic") {
      if (!value(&v) || !value(&w)) return fail(error, L"--traffic: a setting and its value");
      o->traffic.emplace_back(v, w);
    } else if (a == L"--drop-pattern") {
      if (!value(&o->dropPattern)) return false;
    } else if (a == L"--drop-native") {
      if (!value(&v)) return false;
      o->dropNatives.emplace_back(v.begin(), v.end());
    } else if (a == L"--world-at") {
      std::wstring key, val;
      int64_t amount = 0;
      if (!value(&v) || !number(v, 1, INT64_MAX / 2, &n) || !value(&key) || !value(&val) ||
          !number(val, INT32_MIN, INT64_MAX / 2, &amount))
        return fail(error, L"--world-at: a frame, a key (dead, vehicle, wanted, ped, peds, vehicles, player) and a number");
      if (key != L"dead" && key != L"vehicle" && key != L"wanted" && key != L"ped" && key != L"peds" &&
          key != L"vehicles" && key != L"player" && !custody::isWorldKey(std::string(key.begin(), key.end())) &&
          !worldinput::isWorldKey(std::string(key.begin(), key.end())))
        return fail(error, L"--world-at: no world key " + key);
      o->changes.push_back({n, std::string(key.begin(), key.end()), amount});
    } else if (a == L"--scenario") {
      if (!value(&v)) return false;
      std::string text;
      if (depth >= kMaxScenarioDepth) return fail(error, L"--scenario: nested too deep");
      if (!read(v, &text)) return fail(error, L"--scenario: cannot read " + v);
      if (!apply(scenarioWords(text), read, o, error, depth + 1)) {
        *error = v + L": " + *error;
        return false;
      }
    } else if (int taken = inputscript::parseOption(args, i, &o->input, error); taken >= 0) {
      if (!taken) return false;
    } else if (int kept = keymessages::parseOption(args, i, error); kept >= 0) {
      if (!kept) return false;
    } else {
      *error = L"unknown option " + a;
      return false;
    }
  }
  return true;
}

}  // namespace

bool parse(const std::vector<std::wstring>& args, ReadFile read, Options* out, std::wstring* error) {
  return apply(args, read, out, error, 0);
}

}  // namespace options
