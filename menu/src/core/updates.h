// The update check: three release sources asked in turn over HTTPS for the
// latest release tag, compared with the menu's version by Semantic Versioning
// 2.0.0 precedence. The tag readers and the comparison are pure (updates_tags);
// the network work runs on a thread of its own (Windows only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace updates {

struct Source {
  const wchar_t* host;
  const wchar_t* path;
  const char* label;
  bool redirect;  // the tag comes from the Location of a 3xx answer
};
// The three sources in the order they are tried; the tests point the hosts
// at a local server.
extern Source sources[3];

struct Response {
  uint32_t status = 0;
  std::string body;      // at most a little over 64 KiB
  std::string location;  // UTF-8, empty when absent
};

struct Version {
  int32_t major = 0, minor = 0, patch = 0;
  std::string pre;  // empty for a normal release
};

// Pure: the readers of a tag, the version reader and the precedence. A tag
// holding a byte outside printable ASCII is none.
bool tagFromJson(std::string_view body, std::string* tag);
bool tagFromLocation(std::string_view location, std::string* tag);
bool parseVersion(std::string_view text, Version* out);
// < 0 when a is lower than b, 0 when they have equal precedence, > 0 above.
int compareVersions(const Version& a, const Version& b);
// The tag as shown: empty stays empty, a leading v or V is kept, else one is
// put in front.
std::string displayTagOf(std::string_view tag);

// Result of a finished check: 0 nothing known, 1 up to date or newer, 2 an
// update is out.
enum Result : uint32_t { kNothing = 0, kCurrent = 1, kUpdateOut = 2 };
// The check's state word: 0 not started, 1 checking, 2 finished.
enum State : uint32_t { kNotStarted = 0, kChecking = 1, kFinished = 2 };

// Windows only below.
void tick(double now);
bool& checkSetting();
void checkAgain();
std::string statusText();
std::string displayTag();
// The result for the banner's version colour (0 while the setting is off).
uint32_t shownResult();
uint32_t state();
uint32_t result();

bool httpGet(const wchar_t* host, const wchar_t* path, Response* out);

// Tests: the state as at load (the notice flag too); a result as if reported.
void resetForTest();
void setResultForTest(uint32_t result);

}  // namespace updates
