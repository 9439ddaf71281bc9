// Spawn by Hash's recent list, kept in spawn_by_hash.ini, the Recent page,
// and loading an entry back into the box.
#include "core/folders.h"
#include "core/format.h"
#include "core/ini.h"
#include "spawner/spawnbyhash.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace spawnByHash {

// Keeps the recent entries newest first in memory and rewrites the ini file from that list when an
// entry is added or the list is cleared. The file is read once, by whichever comes first: loading,
// adding or building the page. Pressing a row goes through loadEntry, which fills the shared typed
// text and type, then resolves them.
void addRecentRow(ui::Menu& m, const Entry& e);

namespace {
constexpr size_t kMostRecent = 20;
std::vector<Entry> g_recent;
bool g_read = false;

std::wstring path() { return util::dataFolder() + L"spawn_by_hash.ini"; }
}  // namespace

void loadRecent() {
  if (g_read) return;
  // Set before the read, so a file that can't be read isn't tried again.
  g_read = true;
  util::Ini ini;
  if (!util::readIni(ini, path())) return;
  for (size_t n = 0; n < kMostRecent; ++n) {
    Entry e;
    // A value that doesn't parse is skipped without ending the loop: a gap at recent.3 doesn't
    // lose recent.4, and the next save closes it.
    if (readRecentValue(util::iniGet(ini, util::format("recent.%zu", n), ""), &e)) g_recent.push_back(e);
  }
}

void saveRecent() {
  util::Ini ini;
  for (size_t n = 0; n < g_recent.size(); ++n) {
    const Entry& e = g_recent[n];
    util::iniSet(ini, util::format("recent.%zu", n),
                 util::format("%d|%s|%s", e.type, hashText(e.hash, isModelType(e.type)).c_str(), e.name.c_str()));
  }
  util::writeIniAsync(ini, path(), kRecentHeader);
}

void addRecent(int type, uint64_t hash, const std::string& name) {
  // Without this read first, the save below would replace the stored entries with the new one
  // alone.
  loadRecent();
  // The new entry leads and an older one with the same type and hash is dropped, even under
  // another name, so a repeat moves to the front.
  std::vector<Entry> kept{{type, hash, name}};
  for (const Entry& e : g_recent)
    if (!(e.type == type && e.hash == hash)) kept.push_back(e);
  if (kept.size() > kMostRecent) kept.resize(kMostRecent);
  g_recent.swap(kept);
  saveRecent();
}

void loadEntry(const Entry& entry) {
  typedText() = hashText(entry.hash, isModelType(entry.type));
  typeIndex() = entry.type;
  resolve();
  ui::back();
}

void buildRecent(ui::Menu& m) {
  loadRecent();
  if (g_recent.empty()) {
    m.addInfo("Nothing yet", "What you spawn, wear, fit or give from Spawn by Hash shows here.", nullptr);
    return;
  }
  for (const Entry& e : g_recent) addRecentRow(m, e);
  m.addAction("Clear Recent", "Forget them all.", [] {
    g_recent.clear();
    saveRecent();
    ui::refresh();
  });
}

std::vector<Entry>& recent() { return g_recent; }

void resetRecentForTests() {
  g_recent.clear();
  g_read = false;
}

}  // namespace spawnByHash
