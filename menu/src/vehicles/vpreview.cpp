// Vehicle picture cards: the card provider on the UI script, and the loader
// thread that finds and opens the game's picture store, decodes the newest
// request first and uploads it into one of 24 reused textures.
#include "vehicles/vpreview.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

#include "common/texstore/texstore.h"
#include "core/clock.h"
#include "core/format.h"
#include "core/hookapi.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "peds/models.h"
#include "services/settings.h"

namespace vpreview {

namespace {
// Draws a vehicle's picture card without blocking the UI script, by passing work to a loader
// thread through a cache of states. A card request looks its model up in g_cache; a New model is
// queued and shown as loading, and later requests find it Ready, NoPicture or Failed. The loader
// takes names from g_queue, decodes outside g_mutex, then takes the mutex again to fill a texture
// slot and write the result. A Ready entry and its slot name each other, so both change under that
// mutex. The loader ends when idle, and a later request starts another.
constexpr const char* kOldHook = "needs Lumicade 0.13.0's Torvalen.dll (it draws pictures from memory)";
constexpr const char* kNotFound = "The game's picture file wasn't found (Torvalen.log says where Lumicade looked)";
constexpr double kSearchEvery = 30.0;

std::mutex g_mutex;
std::condition_variable g_wake;
std::map<std::string, Entry> g_cache;
std::deque<std::string> g_queue;  // newest at the front
TextureSlot g_slots[kSlotCount];
// A running number stamped on a slot whenever it is filled or shown, so the smallest lastUse marks
// the picture unused for longest. No clock is involved.
uint64_t g_uses = 0;
std::string g_status;
bool g_storeOpen = false;
// Both are written under g_mutex; g_running is atomic because loaderRunning reads it without the
// lock.
std::atomic<bool> g_running{false}, g_shutdown{false};
// Starts so far in the past that the first search passes the 30 second test whatever the clock
// reads.
std::atomic<double> g_lastSearch{-1000000000.0};
int g_decodesLogged = 0;
bool g_held = false;
std::atomic<int> g_idleMs{20000};

bool g_bindTried = false;
TextureFromPixels g_create = nullptr;
TexturePixels g_set = nullptr;
double (*g_clock)() = nullptr;

double clockNow() { return g_clock ? g_clock() : util::now(); }
double msSince(LARGE_INTEGER start) {
  LARGE_INTEGER now, freq;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&freq);
  return 1000.0 * (double)(now.QuadPart - start.QuadPart) / (double)freq.QuadPart;
}

// The lookup is made once and its outcome kept, so a failure isn't tried again on later cards.
void bindOnce() {
  if (g_bindTried) return;
  g_bindTried = true;
  if (hookapi::texturePixelCalls(&g_create, &g_set)) return;
  g_status = kOldHook;
  util::log("vpreview: off: %s", kOldHook);
}

// The texture calls take the colour multiplied by alpha.
void premultiply(std::vector<uint32_t>& pixels) {
  for (uint32_t& p : pixels) {
    const uint32_t a = p >> 24;
    if (a == 255) continue;
    // Adding 127 before the division rounds to the nearest value: colour 200 at alpha 128 gives
    // (25600 + 127) / 255 = 100. Alpha 0 clears the colour, and alpha 255 was skipped above
    // because it would change nothing.
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    p = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
  }
}

void loader();

// The work sits in loader() so that its locals, the lock among them, are destroyed before the exit
// call, which doesn't return. Releasing the module and ending the thread must be one call: after a
// plain FreeLibrary the code to return to could already be unmapped.
DWORD WINAPI loaderEntry(void* self) {
  loader();
  FreeLibraryAndExitThread(static_cast<HMODULE>(self), 0);
  return 0;
}

// Under the mutex.
void startLoaderLocked() {
  if (g_running || g_shutdown) return;
  HMODULE self = nullptr;
  // Takes a reference on the module holding this code, so it stays loaded while the thread runs.
  // loaderEntry gives the reference back, or the failure branch below does when no thread was
  // made.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&loaderEntry), &self))
    return;
  g_running = true;
  // With this flag the 256 KB is the stack's reserved size, not memory committed at once.
  HANDLE thread = CreateThread(nullptr, 262144, loaderEntry, self, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) {
    g_running = false;
    FreeLibrary(self);
    return;
  }
  // Closing the handle doesn't stop the thread; nothing here joins it.
  CloseHandle(thread);
}

// At most every 30 s while the store is closed: the search and the open.
void searchStore() {
  if (texstore::isOpen()) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_storeOpen = true;
    g_status.clear();
    return;
  }
  const double now = clockNow();
  if (now - g_lastSearch.load() <= kSearchEvery) return;
  // Set before the search, so the gap counts from its start: after a search at 100 s, one at 130 s
  // is refused and one at 130.1 s goes ahead.
  g_lastSearch = now;
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  std::string where, error;
  const std::wstring path = findPictureStore(&where);
  const bool opened = !path.empty() && texstore::open(path, &error);
  const double ms = msSince(start);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_storeOpen = opened;
  // Three outcomes: no message when opened, the store's own error when a file was found but didn't
  // open, and kNotFound when there was no path.
  g_status = opened ? "" : !path.empty() ? error : kNotFound;
  if (opened) {
    util::log("vpreview: %s", util::format("the game's vehicle pictures, from %s (found through %s, %.0f ms)",
                                           util::toUtf8(path).c_str(), where.c_str(), ms)
                                  .c_str());
    return;
  }
  for (auto& [name, e] : g_cache)
    if (e.state == State::NoPicture) e = Entry();
  util::log("vpreview: %s",
            util::format("%s (looked at: %s; settings.ini game_folder= can name the game's folder)", g_status.c_str(),
                         where.c_str())
                .c_str());
}

// Under the mutex: the slot for a new picture, the model it held sent back to New.
size_t chooseSlot(const std::string& model) {
  // A slot without a model is taken first; only when all are in use does the one with the smallest
  // lastUse give way. With stamps 40, 12 and 31 the slot stamped 12 is reused. Its old model must
  // go back to New, or its entry would still point at a texture showing another vehicle.
  size_t pick = 0;
  bool freeFound = false;
  for (size_t i = 0; i < kSlotCount && !freeFound; ++i)
    if (g_slots[i].model.empty()) pick = i, freeFound = true;
  if (!freeFound)
    for (size_t i = 1; i < kSlotCount; ++i)
      if (g_slots[i].lastUse < g_slots[pick].lastUse) pick = i;
  TextureSlot& s = g_slots[pick];
  if (!s.model.empty() && s.model != model) g_cache[s.model] = Entry();
  return pick;
}

void loader() {
  searchStore();
  std::unique_lock<std::mutex> lock(g_mutex);
  for (;;) {
    // The deadline is worked out anew on each pass, so the idle time counts from the last finished
    // request and not from the thread's start.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_idleMs.load());
    g_wake.wait_until(lock, until, [] { return g_shutdown || (!g_held && !g_queue.empty()); });
    if (g_shutdown || g_queue.empty()) break;
    const std::string model = g_queue.front();
    g_queue.pop_front();
    // Decoding happens unlocked, otherwise provideCard would stall on the mutex for its whole
    // length.
    lock.unlock();

    const std::string picture = vehiclePictureName(model);
    const uint64_t key = texstore::textureKey(picture);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    bool inStore = false, decoded = false;
    texstore::Picture pic;
    std::string error;
    // With the store closed this counts as not in the store, so the model ends as NoPicture and
    // its card shows the search's status text.
    if (texstore::isOpen() && texstore::has(key)) {
      inStore = true;
      decoded = texstore::decode(key, &pic, 1, &error) && pic.width >= 1 && pic.height >= 1;
      if (decoded) premultiply(pic.pixels);
    }

    lock.lock();
    // Shut down during the decode: a texture made now would belong to a
    // module that is going.
    if (g_shutdown) break;
    Entry& e = g_cache[model];
    if (!inStore) {
      e.state = State::NoPicture;
      continue;
    }
    if (!decoded) {
      e.state = State::Failed;
      e.message = error;
      util::log("vpreview: %s (%s): %s", model.c_str(), picture.c_str(), error.c_str());
      continue;
    }
    const size_t index = chooseSlot(model);
    TextureSlot& s = g_slots[index];
    bool ok = false;
    // A slot keeps its texture number when its model is cleared or replaced, so a texture is
    // created once per slot and afterwards only refilled. After a failed creation the number stays
    // -1, and the next use of the slot tries again.
    if (s.texture < 0) {
      s.texture = g_create ? g_create(pic.pixels.data(), pic.width, pic.height) : -1;
      ok = s.texture >= 0;
    } else {
      ok = g_set && g_set(s.texture, pic.pixels.data(), pic.width, pic.height) != 0;
    }
    Entry& done = g_cache[model];  // chooseSlot may have added an entry
    if (!ok) {
      s.model.clear();  // the texture no longer holds a known picture
      done.state = State::Failed;
      done.message = "Torvalen didn't take the picture";
      continue;
    }
    s.model = model;
    s.lastUse = ++g_uses;
    done = Entry{State::Ready, (int)index, ""};
    if (g_decodesLogged < 3) {
      ++g_decodesLogged;
      util::log("vpreview: %s decoded in %.1f ms (%dx%d)", model.c_str(), msSince(start), pic.width, pic.height);
    }
  }
  // The mutex is still held here, since the loop is left only with the lock taken. A request
  // therefore either gets into the queue before the emptiness check or finds g_running false and
  // starts a new loader; none falls between.
  g_running = false;
}
}  // namespace

void registerCardProvider() { ui::registerCard("vehicle", provideCard); }

bool* previewsFlag() { return &settings::picturePreviews; }

bool provideCard(const std::string& key, ui::Card& card) {
  // The key "1a2b|x" gives "1a2b", read as hex 6699; a key without "|" is used whole. Anything
  // left over after the hex digits means no card.
  const std::string hex = key.substr(0, key.find('|'));
  if (hex.empty()) return false;
  char* end = nullptr;
  const uint64_t modelKey = strtoull(hex.c_str(), &end, 16);
  if (*end) return false;
  const models::Model* m = models::find(models::kVehicles, modelKey);
  if (!m || !settings::picturePreviews) return false;
  card.lines.clear();
  if (!m->category.empty()) card.lines.push_back(i18n::trName("category", m->category, m->category));
  card.lines.push_back(m->name);
  card.aspect = 2.0f;
  bindOnce();
  // Without the texture calls the card still has its text and a note, and nothing is queued.
  if (!g_create) {
    card.note = i18n::tr(g_status);
    return true;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  Entry& e = g_cache[m->name];
  // Uses the same limit as searchStore, so a loader started by this request isn't refused its
  // search. While the store is closed, NoPicture says nothing certain about the model.
  if (e.state == State::NoPicture && !g_storeOpen && clockNow() - g_lastSearch.load() > kSearchEvery) e = Entry();
  switch (e.state) {
    case State::New:
      startLoaderLocked();
      e.state = State::Queued;
      g_queue.push_front(m->name);
      // A ninth request pushes out the oldest one, whose entry returns to New so that showing it
      // again queues it again. The model just added is at the front and can't be the one dropped.
      // The reference e stays valid, as std::map doesn't move its entries.
      if (g_queue.size() > kQueueMost) {
        g_cache[g_queue.back()] = Entry();
        g_queue.pop_back();
      }
      g_wake.notify_one();
      [[fallthrough]];
    case State::Queued:
      // Does nothing while a loader runs; it matters when an earlier thread start failed and the
      // request is still waiting.
      startLoaderLocked();
      card.loading = true;
      break;
    case State::Ready:
      card.texture = g_slots[e.slot].texture;
      // Each showing renews the stamp, which keeps pictures on view from being the first replaced.
      g_slots[e.slot].lastUse = ++g_uses;
      break;
    case State::NoPicture:
      card.note = g_status.empty() ? i18n::tr("The game has no picture of this one") : i18n::tr(g_status);
      break;
    // Final for the model: nothing turns Failed back into New.
    case State::Failed:
      card.note = i18n::tr("The picture couldn't be read (the log says why)");
      break;
  }
  return true;
}

// Lets the store be searched before the first card is asked for; with no request the loader then
// ends after its idle time.
void startLoader() {
  std::lock_guard<std::mutex> lock(g_mutex);
  startLoaderLocked();
}

void shutdown() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Set under the mutex so that the loader can't miss it between testing its wait condition and
    // going to sleep.
    g_shutdown = true;
  }
  g_wake.notify_all();
}

std::string vehiclePictureName(const std::string& model) {
  static const std::map<std::string, const char*> kNames = {
      {"cometretro", "GRID_SML_L_VEH_COMET_RETRO"},
      {"italirsx", "GRID_SML_L_VEH_ITALI_RSX"},
      {"wymankitcar", "GRID_SML_L_VEH_WYMAN_KITCAR"},
      {"216cstreamer", "GRID_SML_L_VEH_216C_STREAMER"},
      {"comet7", "GRID_SML_L_VEH_COMET7_EXCON_MOTEL_SALTON_PRESET1"},
      {"gauntlet5", "GRID_SML_L_VEH_GAUNTLET5_EXCON_SHIPPINGCONTAINER_PRESET1"},
      {"tulip2", "GRID_SML_L_VEH_TULIP2_CMP_S4S_IMPORTGARAGE_PRESET01"},
      {"baller8", "GRID_SML_L_VEH_BALLER8_UNIQUE_WASHINGTONBEACH_BLACK_PRESET1"},
      {"coastguard", "GRID_SML_L_VEH_COASTGUARD_POLICE"},
      {"polmav", "GRID_SML_L_VEH_POLMAV_UNIQUE_POLICESPECIAL_PRESET1"},
      {"digger", "GRID_SML_L_VEH_DIGGER_BUCKET"},
      {"taco", "GRID_SML_L_VEH_TACO_TRUCK"},
  };
  // The table holds models whose picture isn't simply the prefix and the name in capitals. Others
  // are built: "adder" becomes GRID_SML_L_VEH_ADDER. The lookup is case-sensitive, and only a to z
  // are changed, so digits stay.
  const auto it = kNames.find(model);
  if (it != kNames.end()) return it->second;
  std::string out = "GRID_SML_L_VEH_";
  for (char c : model) out += (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
  return out;
}

Entry entryOf(const std::string& model) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto it = g_cache.find(model);
  return it == g_cache.end() ? Entry() : it->second;
}
TextureSlot slotAt(size_t index) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return index < kSlotCount ? g_slots[index] : TextureSlot();
}
std::vector<std::string> queued() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::vector<std::string>(g_queue.begin(), g_queue.end());
}
std::string statusText() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_status;
}
bool loaderRunning() { return g_running; }
void holdLoader(bool held) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_held = held;
  }
  // Wakes the loader to test its condition again, so requests that piled up are taken as soon as
  // the hold ends.
  g_wake.notify_all();
}
void useClock(double (*clock)()) { g_clock = clock; }
// Read when a wait begins, so a wait already under way keeps its old deadline.
void useIdleTimeout(int milliseconds) { g_idleMs = milliseconds; }
void useTextureCalls(TextureFromPixels create, TexturePixels set) {
  // Keeps bindOnce from replacing these calls with the hook's own. A lone call counts as none,
  // because slots need both creating and refilling.
  g_bindTried = true;
  g_create = create && set ? create : nullptr;
  g_set = create && set ? set : nullptr;
  if (!g_create) {
    g_status = kOldHook;
    util::log("vpreview: off: %s", kOldHook);
  }
}

}  // namespace vpreview
