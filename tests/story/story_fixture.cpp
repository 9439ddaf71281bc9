/*
 * Drives the script machine, the hook and a test's own callback through numbered frames on the
 * calling thread. One-time set-up installs the native handlers and starts the job runner, then
 * runs a first frame. After that a test either steps frames itself or hands over a job and lets
 * frames run until it returns. The frame counter and the callback are shared by the whole process,
 * so tests compare differences in the count.
 */
#include "story_fixture.h"

#include <windows.h>

#include <cstring>

#include "harness.h"
#include "image.h"
#include "natives.h"
#include "patterns.h"
#include "torvalen.h"

// The stand-in's story side (testgame/story.h, whose context type the hook names otherwise).
struct NativeContext;
namespace story {
void start();
void attachThread(int32_t id);
void frame(int64_t f);
bool native(uint64_t id, NativeContext* ctx);
}  // namespace story

namespace fixture {
std::function<void()> onFrame;
namespace {
const HMODULE kPlugin = (HMODULE)0x6200000;
int64_t frameCount = 0;

// The id is a template argument because a handler receives just the context; each instantiation is
// a separate function that passes its own id on.
template <uint64_t Id>
void handler(NativeCallContext* c) {
  story::native(Id, (NativeContext*)c);
}
}  // namespace

void setUp() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  harness::setUp();
  image::findGame();
  image::identifyBuild();
  patterns::resolveAll(GetModuleHandleW(nullptr));
  story::start();
  story::attachThread(12);
  natives::setHandler(0x84FAC91ED5FE7B56ull, (void*)&handler<0x84FAC91ED5FE7B56ull>);
  natives::setHandler(0xE964952958DEF7B3ull, (void*)&handler<0xE964952958DEF7B3ull>);
  natives::setHandler(0xB5D931480F975EE7ull, (void*)&handler<0xB5D931480F975EE7ull>);
  natives::setHandler(0xF6B90B9A3B4F8493ull, (void*)&handler<0xF6B90B9A3B4F8493ull>);
  natives::setHandler(0x37B27ED0E86B4B03ull, (void*)&handler<0x37B27ED0E86B4B03ull>);
  natives::setHandler(0xD1F0E9882BD42914ull, (void*)&handler<0xD1F0E9882BD42914ull>);
  natives::setHandler(0x6C660BB25792A0F9ull, (void*)&handler<0x6C660BB25792A0F9ull>);
  natives::setHandler(0x09692FFDAAB262ACull, (void*)&handler<0x09692FFDAAB262ACull>);
  natives::setHandler(0x1DC2B631B0098B0Aull, (void*)&handler<0x1DC2B631B0098B0Aull>);
  natives::setHandler(0xB8555AB50D3C3625ull, (void*)&handler<0xB8555AB50D3C3625ull>);
  natives::setHandler(0xDDBB343E2839E45Eull, (void*)&handler<0xDDBB343E2839E45Eull>);
  // SET_ENTITY_AS_MISSION_ENTITY, DELETE_PED, DELETE_VEHICLE, DELETE_ENTITY
  natives::setHandler(0xF7D1A79123E63D77ull, (void*)&handler<0xF7D1A79123E63D77ull>);
  natives::setHandler(0x066C9A3A33F10EBFull, (void*)&handler<0x066C9A3A33F10EBFull>);
  natives::setHandler(0x73B58F071DF56F62ull, (void*)&handler<0x73B58F071DF56F62ull>);
  natives::setHandler(0x42E65B68B32C7387ull, (void*)&handler<0x42E65B68B32C7387ull>);
  natives::publish();
  harness::startJobs(kPlugin);
  // Counts as frame 1, so the counter is already above zero when the first test starts.
  frame();
}

// The counter goes up first, so the story side and the callback see the same number; jobs run
// last, after the callback has had its turn.
void frame() {
  ++frameCount;
  story::frame(frameCount);
  if (onFrame) onFrame();
  harness::runFrame();
}

int64_t frames() { return frameCount; }

// Returns the zero-based index of the frame in which the job ended: 0 when it returned in the
// first one. With a limit of 400, up to 401 frames run.
int runJob(std::function<void()> job, int limit) {
  harness::postJob(std::move(job));
  for (int n = 0; n <= limit; ++n) {
    frame();
    if (harness::jobDone()) return n;
  }
  return -1;
}
uint8_t* buildHeader(uint32_t stamp, uint32_t sizeOfImage) {
  static uint8_t* page = nullptr;
  if (!page) page = (uint8_t*)VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  DWORD old;
  // A caller may have changed the page's protection since the last call, so it is made writable
  // again before the clear.
  VirtualProtect(page, 4096, PAGE_READWRITE, &old);
  memset(page, 0, 4096);
  page[0] = 'M', page[1] = 'Z';
  const int32_t lfanew = 0x80;
  memcpy(page + 0x3C, &lfanew, 4);
  // With the header at 0x80, the signature takes 4 bytes, the time stamp sits 4 bytes into the
  // file header at 0x84, and SizeOfImage sits 0x38 into the optional header at 0x98: hence 0x88
  // and 0xD0.
  memcpy(page + 0x80, "PE\0\0", 4);
  memcpy(page + 0x88, &stamp, 4);
  memcpy(page + 0xD0, &sizeOfImage, 4);
  return page;
}

}  // namespace fixture
