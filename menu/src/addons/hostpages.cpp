// The host's own pages: Addons, Addon Settings and Addon Limits.
#include "addons/host.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/instance.h"
#include "core/log.h"
#include "services/settings.h"
#include "ui/menu.h"
#include "ui/nav.h"

namespace addons {

namespace {
// Builds three menu pages from the addon records and the shared Options: a list that links to each
// running addon's first page, a settings page and a page of limits. registerPages creates the
// pages and hands their builders to the menu. The two list builders also note which addon each row
// belongs to, and refreshKeepingAddon uses those notes to put the selection back on the same addon
// after a rebuild. Rows write straight into Options or an addon's enabled flag, and their
// callbacks then save or apply the change.
int32_t g_addonsPage = -1, g_settingsPage = -1, g_limitsPage = -1;

void save() { settings::save(); }

// Whose each row of the two lists is, as last built: the addon's id and the
// row's place among its rows; empty for the host's own rows.
struct RowOwner {
  // The id and not a pointer, since a restart puts a new record in the old one's place and the id
  // is what both share.
  std::string id;
  // On the settings page 0 is the switch, 1 the status and 2 the last error; on the addon list
  // each addon has only row 0.
  int place = -1;
};
std::vector<RowOwner> g_addonsOwners, g_settingsOwners;

// Call right after adding the row it is for. The list grows to the menu's row count and the last
// entry gets the owner, so rows added without a call get empty owners and index i stays row i.
// After the settings page's 7 host rows, the first addon's switch makes the size 8 and lands at
// index 7.
void owned(std::vector<RowOwner>& owners, const ui::Menu& m, const Addon& a, int place) {
  owners.resize(m.rows.size());
  if (!owners.empty()) owners.back() = RowOwner{a.id(), place};
}

struct LimitRow {
  const char* label;
  int Options::*field;
  int min, max, step;
  const char* format;
  const char* help;
};
// The bounds equal the ones loadSettings clamps to. A wider range here would let a value be set
// that shrinks on the next load: 20 pending jobs would come back as 16.
const LimitRow kLimitRows[] = {
    {"Max Pending Jobs", &Options::jobCap, 1, 16, 1, "%d",
     "Jobs one addon may have waiting for the worker. Above that it is told the queue is full."},
    {"Max Items Per Page", &Options::maxItems, 8, 512, 8, "%d",
     "Items one addon page shows at once. Removed items don't count."},
    {"Max Pages Per Addon", &Options::maxPages, 1, 64, 1, "%d", "Pages (menus) one addon may create."},
    {"Max Event Subscriptions", &Options::maxSubscriptions, 1, 128, 1, "%d",
     "Events one addon may subscribe to at once."},
    {"Max Queued Events", &Options::maxEvents, 16, 512, 16, "%d",
     "Events waiting to be delivered on the next frame; more are dropped."},
    {"Notification Interval", &Options::notifyMs, 0, 5000, 50, "%d ms",
     "The least time between two notifications of one addon (0: no limit)."},
    {"Max Data Entries", &Options::maxData, 100, 10000, 100, "%d",
     "Vehicles, peds and scenarios one addon may add, each."},
    {"Max Spawned Entities", &Options::maxSpawns, 1, 512, 1, "%d",
     "How many vehicles, peds and objects one addon can have spawned at once. Past this, its spawns are refused."},
    {"Log Lines Per 10 s", &Options::logLines, 5, 500, 5, "%d",
     "How many log lines one addon may write in 10 seconds."},
};

void rescan() {
  // Records of replaced and gone addons stay in the list, so its growth is the number of records
  // this scan added. An addon loaded again counts too, as it gets a record of its own.
  const size_t before = records().size();
  instance::scanModulesNow();
  util::notify("Rescan done: %d new addon(s)", (int)(records().size() - before));
}
}  // namespace

// Until this has run the three ids are -1, and both the Limits link and refreshKeepingAddon depend
// on them.
int32_t registerPages() {
  g_addonsPage = ui::addPage("Addons", "addons");
  g_settingsPage = ui::addPage("Addon Settings", "addon_settings");
  g_limitsPage = ui::addPage("Addon Limits", "addon_limits");
  for (int32_t p : {g_addonsPage, g_settingsPage, g_limitsPage}) ui::page(p).remember = false;
  ui::page(g_addonsPage).builder = buildAddonsPage;
  ui::page(g_settingsPage).builder = buildSettingsPage;
  ui::page(g_limitsPage).builder = buildLimitsPage;
  return g_addonsPage;
}

int32_t settingsPageId() { return g_settingsPage; }
int32_t addonsPageId() { return g_addonsPage; }

// A running addon shows its version in place of a state. The default case serves kGone here,
// because knownList leaves kReplaced out.
std::string statusText(const Addon& a) {
  switch (a.state) {
    case kActive: return a.version();
    case kOff: return i18n::tr("off");
    case kFaulted: return i18n::tr("faulted");
    case kFailed: return i18n::tr("failed");
    default: return i18n::tr("gone");
  }
}

std::string statusWord(const Addon& a) {
  switch (a.state) {
    case kActive: return i18n::tr("Active");
    case kFailed: return i18n::tr("Failed");
    case kOff: return i18n::tr("Off");
    case kFaulted: return i18n::tr("Faulted");
    default: return i18n::tr("Gone");
  }
}

void buildAddonsPage(ui::Menu& m) {
  // Cleared before the early return, so an empty list leaves no owners from the build before.
  g_addonsOwners.clear();
  const std::vector<Addon*> list = knownList();
  if (list.empty()) {
    m.addInfo("No addons loaded",
              "Plugins that use Lumicade's addon API show up here a minute or two after the game starts. Rescan "
              "Addons looks again.",
              nullptr);
    return;
  }
  for (Addon* a : list) {
    // Captured by value, so the row never reads the record later; a new state shows once the page
    // is built again.
    const std::string status = statusText(*a);
    // The order of the tests matters: pages[0] may only be read once the list is known not to be
    // empty.
    if (a->state != kActive || a->pages.empty() || !a->pages[0]->visible) {
      m.addInfo(a->name(),
                a->state != kActive ? "This addon is not running: Settings > Advanced > Addon Settings switches it "
                                      "on and says why."
                                    : "This addon has no pages to show.",
                [status] { return status; });
      owned(g_addonsOwners, m, *a, 0);
      continue;
    }
    m.addLink(a->name(), a->pages[0]->menuPage,
              util::format("%s %s (%s)", a->info.name, a->info.version, a->info.id), nullptr)
        .value([status] { return status; });
    owned(g_addonsOwners, m, *a, 0);
  }
}

void buildSettingsPage(ui::Menu& m) {
  g_settingsOwners.clear();
  Options& o = options();
  m.addToggle("Addons Enabled", &o.enabled, "Master switch. Off: every addon is stopped and none is started.",
              applyMasterSwitch)
      .addToggle("Save Addon Values", &o.saveValues,
                 "Keep the values an addon saves and give them back next time. Off: it starts from its own defaults.",
                 save)
      .addAction("Rescan Addons",
                 "Look for new addons now. Lumicade also checks on its own after the game starts, then every 2 "
                 "minutes.",
                 rescan)
      .addLink("Limits", g_limitsPage, "How much one addon may use: items, pages, jobs, events, messages.", nullptr)
      .addInt("Fault Limit", &o.faultLimit, 1, 10, 1, "%d",
              "Faults (crashes) inside the window that switch an addon off.", save)
      .addInt("Fault Window", &o.faultWindow, 5, 120, 5, "%d s", "How many seconds the faults are counted over.",
              save)
      .addInt("Slow Callback Warning", &o.slowMs, 0, 50, 1, "%d ms",
              "Log an addon call that takes longer than this (0 is off). It is never stopped.", save);
  for (Addon* a : knownList()) {
    const void* ctx = a;
    m.addToggle(a->name(), &a->enabled,
                util::format("%s %s (%s)", a->info.version, a->info.id, a->entry.fileName.c_str()), [ctx] {
                  // The record is looked up again by its address when the switch is used, as it
                  // may have been cleared since the page was built. The toggle has already changed
                  // r->enabled by then.
                  if (Addon* r = findRecord(ctx)) setEnabled(*r, r->enabled);
                });
    owned(g_settingsOwners, m, *a, 0);
    const std::string word = statusWord(*a);
    m.addInfo("    Status", "", [word] { return word; });
    owned(g_settingsOwners, m, *a, 1);
    // This optional row comes last, so the places of the switch and the status are the same with
    // or without it.
    if (!a->lastError.empty()) {
      const std::string error = a->lastError;
      m.addInfo("    Last error", "The latest fault of this addon.", [error] { return error; });
      owned(g_settingsOwners, m, *a, 2);
    }
  }
}

void refreshKeepingAddon() {
  const int32_t top = ui::currentPage();
  const std::vector<RowOwner>* owners =
      top < 0 ? nullptr : top == g_addonsPage ? &g_addonsOwners : top == g_settingsPage ? &g_settingsOwners : nullptr;
  if (!owners) return;
  const int32_t selected = ui::selectedRow();
  // Copied before the refresh, because the builder clears and refills the list that owners points
  // to. A row of the host's own gives an empty id, and the selection is then left alone.
  const RowOwner was = selected >= 0 && (size_t)selected < owners->size() ? (*owners)[(size_t)selected] : RowOwner{};
  ui::refresh();
  if (was.id.empty()) return;
  // The same row of that addon, or the nearest one above it among its rows.
  int32_t best = -1;
  // With "Last error" (place 2) selected and that row gone after the refresh, places 0 and 1 both
  // qualify and the higher one, the status row, wins.
  for (size_t i = 0; i < owners->size(); ++i) {
    const RowOwner& o = (*owners)[i];
    if (o.id == was.id && o.place <= was.place && (best < 0 || o.place > (*owners)[(size_t)best].place))
      best = (int32_t)i;
  }
  if (best >= 0 && best != ui::selectedRow()) ui::selectRow(best);
}

void buildLimitsPage(ui::Menu& m) {
  Options& o = options();
  // The rows edit Options in place; options() returns one static object, so these addresses hold
  // however often the page is rebuilt.
  for (const LimitRow& r : kLimitRows) m.addInt(r.label, &(o.*r.field), r.min, r.max, r.step, r.format, r.help, save);
}

}  // namespace addons
