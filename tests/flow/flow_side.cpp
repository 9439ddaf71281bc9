#include "flow_side.h"

#include "console.h"
#include "harness.h"
#include "natives.h"

struct NativeContext;
namespace story {
bool native(uint64_t id, NativeContext* ctx);
}

namespace side {
namespace {
// The call context doesn't say which native was called, so each id gets its own instance with the
// id built in.
template <uint64_t Id>
void handler(NativeCallContext* c) {
  story::native(Id, (NativeContext*)c);
}
}  // namespace

void setUpNatives() {
  natives::setHandler(0xF7049FB4CE6EA969ull, (void*)&handler<0xF7049FB4CE6EA969ull>);
  natives::setHandler(0xB3482A05B38622A2ull, (void*)&handler<0xB3482A05B38622A2ull>);
  natives::setHandler(0xD247C0815238CA93ull, (void*)&handler<0xD247C0815238CA93ull>);
}

uint64_t mark() { return harness::mark(); }
int countLines(uint64_t mark, const std::string& text) { return harness::countLines(mark, text); }

// The whole text must match; a line that merely contains it doesn't count.
bool printed(const std::string& text) {
  for (const console::ConsoleLine& l : console::outputLines())
    if (l.text == text) return true;
  return false;
}

std::vector<std::pair<std::string, bool>> captured(const std::string& line) {
  std::vector<std::pair<std::string, bool>> out;
  for (const console::CapturedLine& l : console::runCaptured(line)) out.push_back({l.text, l.error});
  return out;
}
}  // namespace side
