// Each story case starts and ends with the story record, custody and the
// stand-in's entities emptied, and state.ini gone; the menu's runtime is set
// up and the stand-in's natives bound once per program.
#pragma once
#include <windows.h>

#include <string>

#include "core/custody.h"
#include "core/folders.h"
#include "core/story.h"
#include "core/world.h"
#include "menu_fixture.h"
#include "testgame/entities.h"
#include "world_natives.h"

namespace storyfx {
inline std::wstring statePath() { return util::dataFolder() + L"state.ini"; }

// extra: what a program empties besides (run after the shared part).
class Reset {
 public:
  explicit Reset(void (*extra)() = nullptr) : extra_(extra) {
    menufx::setUp();
    static bool bound = false;
    if (!bound) worldfx::bind();
    bound = true;
    clean();
  }
  ~Reset() { clean(); }
  Reset(const Reset&) = delete;
  Reset& operator=(const Reset&) = delete;

 private:
  void clean() {
    world::setPlayer({0, 0});
    custody::reset();
    entities::resetAll();
    game::resetStoryState();
    if (extra_) extra_();
    DeleteFileW(statePath().c_str());
    worldfx::clear();
  }
  void (*extra_)();
};
}  // namespace storyfx
