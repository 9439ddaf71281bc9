// Kept values: rows an addon asked to remember, stored in values.ini in its
// folder and handed back through the row's callback at the next start.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "addons/host.h"
#include "core/files.h"
#include "core/folders.h"
#include "core/format.h"
#include "core/log.h"
#include "core/text.h"

namespace addons {

namespace {
constexpr const char* kHeader = "# Lumicade: values this addon asked to keep (page/label = value)\n";

bool keepable(int kind) { return kind == kToggle || kind == kInt || kind == kFloat || kind == kList || kind == kInput; }

// values.ini in the ini line format, but with every key as written: the
// settings files' rule that drops a leading "Lumicade settings" from keys
// would lose the values of a page of that title.
void readValues(util::Ini& values, const std::wstring& path) {
  values.pairs.clear();
  std::unordered_map<std::string, size_t> index;
  for (const std::string& raw : util::readLines(path)) {
    const std::string line = util::trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = util::trim(std::string_view(line).substr(0, eq));
    std::string value = util::trim(std::string_view(line).substr(eq + 1));
    auto [it, added] = index.emplace(key, values.pairs.size());
    if (added)
      values.pairs.emplace_back(std::move(key), std::move(value));
    else
      values.pairs[it->second].second = std::move(value);
  }
}

// values.ini read into the record, once per record.
void loadValues(Addon& a) {
  if (a.valuesLoaded) return;
  a.valuesLoaded = true;
  readValues(a.values, folderOf(a) + L"values.ini");
}
}  // namespace

std::string keptKey(const std::string& title, const std::string& label) {
  std::string key = title + "/" + label;
  for (char& c : key)
    if (c == '\n' || c == '\r' || c == '=') c = '_';
  if (!key.empty() && (key[0] == '#' || key[0] == ';' || key[0] == '[')) key[0] = '_';
  // The file is read with keys trimmed: blanks at either end would never match.
  const size_t from = key.find_first_not_of(" \t"), to = key.find_last_not_of(" \t");
  return from == std::string::npos ? std::string() : key.substr(from, to - from + 1);
}

std::string valueText(const Item& item) {
  switch (item.kind) {
    case kToggle: return item.on ? "1" : "0";
    case kInt:
    case kList: return std::to_string(item.value);
    case kFloat: return util::format("%.6g", item.floatValue);
    case kInput: return item.text;
    default: return {};
  }
}

bool applySavedValue(Item& item, const std::string& text) {
  switch (item.kind) {
    case kToggle:
      item.on = text == "1";
      return true;
    case kInt:
      item.value = (int)std::clamp(strtol(text.c_str(), nullptr, 10), (long)item.min, (long)item.max);
      return true;
    case kFloat: {
      const float v = strtof(text.c_str(), nullptr);
      if (!std::isfinite(v)) return false;
      item.floatValue = std::clamp(v, item.floatMin, item.floatMax);
      return true;
    }
    case kList: {
      const long v = strtol(text.c_str(), nullptr, 10);
      item.value = (int)std::clamp(v, 0L, (long)item.options.size() - 1);
      return true;
    }
    case kInput:
      item.text = cleanText(text.c_str(), 128);
      return true;
    default: return false;
  }
}

int keepValue(void* ctx, uint32_t handle, int keep) {
  Addon* a = caller(ctx);
  uint32_t pageIndex = 0;
  Item* item = a ? findItem(*a, handle, &pageIndex) : nullptr;
  if (!item || !keepable(item->kind)) return kUnknownHandle;
  if (!keep) {
    item->kept = false;
    return kOk;
  }
  // Kept whatever Save Addon Values says: it is honoured from the moment the
  // setting is on, and nothing is given back while it is off.
  item->key = keptKey(a->pages[pageIndex]->title, item->label);
  item->kept = true;
  if (!options().saveValues) return kOk;
  loadValues(*a);
  for (const auto& [key, saved] : a->values.pairs) {
    if (key != item->key) continue;
    const std::string before = valueText(*item);
    if (applySavedValue(*item, saved) && valueText(*item) != before) {
      a->restoredItems.push_back(handle);
      markPageDirty(*a, pageIndex);
    }
    break;
  }
  return kOk;
}

void noteValueChanged(Addon& a, const Item& item) {
  if (!item.kept || !options().saveValues) return;
  // The file's other values stay when the first store comes after a start
  // with the setting off.
  loadValues(a);
  util::iniSet(a.values, item.key, valueText(item));
  a.valuesDirty = true;
}

// Still dirty after a failed write: the step tries again 2 s later.
void writeValues(Addon& a) {
  if (!a.valuesDirty) return;
  a.lastValuesWrite = now();
  CreateDirectoryW((util::dataFolder() + L"addons").c_str(), nullptr);
  const std::wstring dir = folderOf(a);
  CreateDirectoryW(dir.substr(0, dir.size() - 1).c_str(), nullptr);
  if (util::writeIni(a.values, dir + L"values.ini", kHeader))
    a.valuesDirty = false;
  else
    util::log("addon %s: could not write values.ini", a.info.id);
}

void writePendingValues() {
  for (const auto& a : records()) writeValues(*a);
}

void giveBackRestored(Addon& a) {
  if (a.restoredItems.empty()) return;
  const std::vector<uint32_t> handles = std::move(a.restoredItems);
  a.restoredItems.clear();
  for (uint32_t handle : handles) {
    if (a.state != kActive) return;
    Item* item = findItem(a, handle);
    if (!item) continue;
    void* user = item->user;
    switch (item->kind) {
      case kToggle:
        if (LumicadeToggleFn fn = item->toggle) {
          const bool on = item->on;
          callAddon(a, "restore", [fn, user, on] { fn(user, on); });
        }
        break;
      case kInt:
      case kList:
        if (LumicadeIntFn fn = item->intFn) {
          const int v = item->value;
          callAddon(a, "restore", [fn, user, v] { fn(user, v); });
        }
        break;
      case kFloat:
        if (LumicadeFloatFn fn = item->floatFn) {
          const float v = item->floatValue;
          callAddon(a, "restore", [fn, user, v] { fn(user, v); });
        }
        break;
      case kInput:
        if (LumicadeInputFn fn = item->input) {
          const std::string text = item->text;
          const char* t = text.c_str();
          callAddon(a, "restore", [fn, user, t] { fn(user, t); });
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace addons
