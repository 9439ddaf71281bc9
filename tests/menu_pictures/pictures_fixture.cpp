/*
 * Lets the picture loader run without a game, on a store file written to disk, a small vehicle
 * catalogue and texture calls that record what they get. A test writes the store, loads the same
 * model names into the catalogue, installs the recording calls, then asks for cards and polls
 * their state. Uploads are recorded under a mutex and handed out as a copy, so a test can read
 * them while the loader works.
 */
#include "pictures_fixture.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "common/texstore/texstore.h"
#include "core/files.h"
#include "core/folders.h"
#include "peds/models.h"
#include "tests/menu_core/hook_double.h"
#include "tests/previews/storefixture.h"

namespace picfx {

double clock = 1000.0;
double now() { return clock; }

namespace {
std::mutex g_mutex;
std::vector<Upload> g_uploads;
int g_next = 100;

int create(const unsigned int* pixels, int, int) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_uploads.push_back({true, g_next, pixels[0]});
  return g_next++;
}
// Records the id it was given with created false, by which the tests tell a reused texture from a
// new one.
int set(int texture, const unsigned int* pixels, int, int) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_uploads.push_back({false, texture, pixels[0]});
  return 1;
}

// Creates each folder along the path in turn, starting past the drive root. For C:\a\b it makes
// C:\a, then C:\a\b. A folder that already exists makes the call fail, which does no harm here.
void makeFolders(const std::wstring& path) {
  for (size_t i = 3; i <= path.size(); ++i)
    if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}
}  // namespace

std::vector<Upload> uploads() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_uploads;
}
void useRecordingCalls() { vpreview::useTextureCalls(create, set); }

std::wstring freshFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                           std::to_wstring(GetTickCount64());
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

bool writeFile(const std::wstring& path, const std::string& bytes) {
  // The path needs a backslash: without one the whole of it would be taken for the folder.
  makeFolders(path.substr(0, path.find_last_of(L'\\')));
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  fclose(f);
  return ok;
}

std::vector<std::vector<uint32_t>> writeStore(const std::wstring& folder, const std::vector<Picture>& pictures) {
  std::vector<pvfix::Tex> texs;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    // Every picture its own colour, half transparent.
    const unsigned r = (unsigned)(i * 5) & 127, g = 100, b = (unsigned)(i * 11) & 127;
    texs.push_back({texstore::textureKey(vpreview::vehiclePictureName(p.model)), p.width, p.height,
                    [r, g, b](uint32_t, uint32_t) { return pvfix::BlockColour{r, g, b, 64, 1}; }, p.format});
  }
  std::vector<std::vector<uint32_t>> decoded;
  writeFile(folder + L"\\data\\ttdb\\ui\\ttdb_ui.ttpf", pvfix::buildStore(texs, &decoded));
  return decoded;
}

void loadVehicles(const std::string& lines) {
  writeFile(util::dataFolder() + L"pictures_vehicles.txt", lines);
  models::loadKind(models::kVehicles, L"pictures_vehicles.txt", nullptr, 0);
}

std::string keyOf(const std::string& model) {
  for (const models::Model& m : models::list(models::kVehicles))
    if (m.name == model) {
      char hex[20];
      snprintf(hex, sizeof hex, "%llX", (unsigned long long)m.key);
      return hex;
    }
  return "0";
}

// Asking counts as showing the card: it can queue a decode and makes the picture the most recently
// shown.
ui::Card card(const std::string& model, bool* drawn) {
  ui::Card c;
  const bool d = vpreview::provideCard(keyOf(model), c);
  if (drawn) *drawn = d;
  return c;
}

// Only watches, so card() has to be called first for the state to change.
bool waitFor(const std::string& model, vpreview::State state) {
  for (int i = 0; i < 2500; ++i) {
    if (vpreview::entryOf(model).state == state) return true;
    Sleep(2);
  }
  return false;
}

// Counts lines, not occurrences, and doesn't clear the log, so lines from earlier tests are
// included.
int logCount(const std::string& text) {
  int n = 0;
  for (const std::string& l : hookdouble::logLines()) n += l.find(text) != std::string::npos;
  return n;
}

}  // namespace picfx
