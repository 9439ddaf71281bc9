/*
 * Turns command-line options into the events and settings of a Script. The one entry point,
 * parseOption, compares args[i] with each known option name, has the option's numbers checked
 * against a table of ranges, and stores the result in the Script. Numbers pass through two
 * helpers: one converts a single string, the other applies it to a run of arguments and moves i
 * forward. Events are appended in the order the options come, and nothing here sorts them by
 * frame.
 */
#include "testgame/inputscript.h"

#include <cwchar>

namespace inputscript {

namespace {

// Accepts decimal, or hex behind 0x: "0x1F" gives 31. A sign before the prefix fails, since
// "-0x10" is read in base 10 and stops at the x. *out is written only on success.
bool integer(const std::wstring& s, int64_t lo, int64_t hi, int64_t* out) {
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  long long v = s.size() > 2 && s[0] == L'0' && (s[1] == L'x' || s[1] == L'X') ? wcstoll(s.c_str() + 2, &end, 16)
                                                                                   : wcstoll(s.c_str(), &end, 10);
  // A character left over at end means the string wasn't a whole number. wcstoll clamps on
  // overflow, and the clamped value then falls outside the ranges used here.
  if (*end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Reads n integers after args[i] into out.
bool values(const std::vector<std::wstring>& args, size_t& i, size_t n, int64_t* out, const int64_t (*range)[2]) {
  // The last value needed is args[i + n], so with i at 2 and n at 9 the list must hold at least 12
  // strings.
  if (i + n >= args.size()) return false;
  for (size_t k = 0; k < n; ++k)
    if (!integer(args[i + 1 + k], range[k][0], range[k][1], &out[k])) return false;
  // Moves i only once all n values passed, leaving it on the last one taken. After a failure i is
  // unchanged, though out may be partly filled.
  i += n;
  return true;
}

// Half the 64-bit range, so two such frame numbers can be added without overflow.
constexpr int64_t kFrame[2] = {0, INT64_MAX / 2};
constexpr int64_t kShort[2] = {-32768, 32767};
constexpr int64_t kByte[2] = {0, 255};

}  // namespace

int parseOption(const std::vector<std::wstring>& args, size_t& i, Script* s, std::wstring* error) {
  const std::wstring& a = args[i];
  int64_t v[12] = {};
  Event e;
  if (a == L"--input-start-event") {
    // The comma operator sets the error text first and then returns 0; the other options report
    // bad values the same way.
    if (i + 1 >= args.size() || args[i + 1].empty()) return *error = L"--input-start-event: a name", 0;
    s->startEvent = args[++i];
    return 1;
  }
  if (a == L"--end-after") {
    const int64_t r[1][2] = {{1, INT64_MAX / 2}};
    if (!values(args, i, 1, v, r)) return *error = L"--end-after: a frame count of 1 or more", 0;
    s->endAfter = v[0];
    return 1;
  }
  if (a == L"--key-at") {
    const int64_t r[1][2] = {{kFrame[0], kFrame[1]}};
    const int64_t k[1][2] = {{1, 254}};
    // The first call moves i to the frame and the second to the key, so args[i + 1] is then the
    // down or up word.
    if (!values(args, i, 1, v, r) || !values(args, i, 1, v + 1, k) || i + 1 >= args.size() ||
        (args[i + 1] != L"down" && args[i + 1] != L"up"))
      return *error = L"--key-at: a frame, a virtual key (1 to 254) and down or up", 0;
    e.kind = Kind::Key;
    e.frame = v[0];
    e.code = (int32_t)v[1];
    e.down = args[++i] == L"down";
    s->events.push_back(e);
    return 1;
  }
  if (a == L"--pad-at") {
    // frame user buttons lt rt lx ly rx ry
    const int64_t r[9][2] = {{kFrame[0], kFrame[1]}, {0, 3}, {0, 0xFFFF}, {kByte[0], kByte[1]}, {kByte[0], kByte[1]},
                             {kShort[0], kShort[1]}, {kShort[0], kShort[1]}, {kShort[0], kShort[1]},
                             {kShort[0], kShort[1]}};
    // The short form, such as "--pad-at 100 0 off", is tested first because "off" would fail as
    // the buttons number of the long form.
    if (i + 3 < args.size() && args[i + 3] == L"off") {
      if (!values(args, i, 2, v, r)) return *error = L"--pad-at: a frame, a user (0 to 3) and off", 0;
      // Steps onto "off", which values() did not take.
      ++i;
      e.kind = Kind::Pad, e.frame = v[0], e.code = (int32_t)v[1], e.down = false;
      s->events.push_back(e);
      return 1;
    }
    if (!values(args, i, 9, v, r))
      return *error = L"--pad-at: frame, user (0 to 3), buttons, two triggers, four stick values (or: frame user off)",
             0;
    e.kind = Kind::Pad, e.frame = v[0], e.code = (int32_t)v[1], e.down = true, e.buttons = (uint32_t)v[2];
    // v[3] to v[8] are the two triggers and four stick values, already in the order Event::axes
    // documents for pads.
    for (int k = 0; k < 6; ++k) e.axes[k] = (int16_t)v[3 + k];
    s->events.push_back(e);
    return 1;
  }
  if (a == L"--sdl-pad-at") {
    // frame index type buttons lx ly rx ry lt rt
    const int64_t r[10][2] = {{kFrame[0], kFrame[1]}, {0, 3},           {0, 10},           {0, 0xFFFFFFFFll},
                              {kShort[0], kShort[1]}, {kShort[0], kShort[1]}, {kShort[0], kShort[1]},
                              {kShort[0], kShort[1]}, {kShort[0], kShort[1]}, {kShort[0], kShort[1]}};
    if (!values(args, i, 10, v, r))
      return *error = L"--sdl-pad-at: frame, pad (0 to 3), type, buttons, six axis values", 0;
    e.kind = Kind::SdlPad, e.frame = v[0], e.code = (int32_t)v[1], e.type = (int32_t)v[2], e.buttons = (uint32_t)v[3];
    // The SDL form has a type before the buttons, so its axes start at v[4], and the triggers come
    // last.
    for (int k = 0; k < 6; ++k) e.axes[k] = (int16_t)v[4 + k];
    s->events.push_back(e);
    return 1;
  }
  if (a == L"--mouse-at") {
    // frame x y action [amount]
    const int64_t r[3][2] = {{kFrame[0], kFrame[1]}, {-10000, 10000}, {-10000, 10000}};
    static const struct { const wchar_t* name; MouseAction action; } names[] = {
        {L"move", MouseAction::Move},         {L"ldown", MouseAction::LeftDown},  {L"lup", MouseAction::LeftUp},
        {L"rdown", MouseAction::RightDown},   {L"rup", MouseAction::RightUp},     {L"mdown", MouseAction::MiddleDown},
        {L"mup", MouseAction::MiddleUp},      {L"wheel", MouseAction::Wheel}};
    bool named = false;
    if (values(args, i, 3, v, r) && i + 1 < args.size()) {
      for (const auto& n : names)
        if (args[i + 1] == n.name) e.action = n.action, named = true;
    }
    // One message covers bad numbers, a missing action and an unknown action, as named stays false
    // in each case.
    if (!named) return *error = L"--mouse-at: a frame, client x and y, and move, ldown, lup, rdown, rup, mdown, mup or wheel", 0;
    ++i;
    e.kind = Kind::Mouse, e.frame = v[0], e.x = (int32_t)v[1], e.y = (int32_t)v[2];
    if (e.action == MouseAction::Wheel) {
      const int64_t w[1][2] = {{-1200, 1200}};
      // The amount is optional. "wheel -240" takes -240, while "wheel --end-after" keeps 120 and
      // leaves the next argument to be parsed as an option of its own.
      e.amount = 120;
      if (i + 1 < args.size() && integer(args[i + 1], w[0][0], w[0][1], &v[3])) {
        e.amount = (int32_t)v[3];
        ++i;
      }
    }
    s->events.push_back(e);
    return 1;
  }
  // i has not moved here, so the caller can try args[i] as another kind of option.
  return -1;
}

}  // namespace inputscript
