// The Favorites pages, the = and Shift+= keys and the Favorites hotkey.
#include <memory>

#include "core/clock.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/log.h"
#include "services/favorites.h"
#include "services/hotkeyrows.h"
#include "ui/hotkeys.h"
#include "ui/nav.h"
#include "ui/textentry.h"

namespace favorites {

namespace {
// Builds the four favorites pages from the store's lists and answers the keys that add, remove and
// open favorites. registerPages loads the store, makes the pages and hooks the two toggle keys
// into the ui services. A link on one page puts an index into g_selected or g_kind, and the
// builder of the page it opens reads that index to know what to show. Handlers change the store's
// lists and then call ui::refresh or ui::back, since the rows are a picture of the lists taken at
// build time. Row order carries meaning: row numbers are used as indexes into the lists.
int32_t g_favPage = -1, g_organizePage = -1, g_itemPage = -1, g_kindPage = -1;
// An index and not a reference, so it can outlive its entry: builders and actions check its range
// again before they index with it. -1 means none.
int g_selected = -1;                // entry of the Favorite page
int g_kind = -1;                    // kind of the kind page
// Filled by buildKindPage with one element per thing row, in row order from row 0. swapThings and
// toggleRow use it to get from a row back to the store.
std::vector<int> g_rowThings;       // kind page row -> thing index
double (*g_clock)() = util::now;

// A press-twice action's arm: which action and when; one press of another
// action arms that one instead.
enum Armed { kNone = 0, kRemoveAllEntries = 1, kRemoveAllOfKind = 2 };
struct Arm {
  int which = kNone;
  int kind = -1;
  double at = -1.0;
};
Arm g_arm;

// True on the second press within 3 s of this action's own first press.
bool pressTwice(int which, int kind) {
  // With a first press at 10.0, a second at 12.5 is 2.5 s later and fires; one at 13.5 is too late
  // and counts as a new first press.
  const double now = g_clock();
  if (g_arm.which == which && g_arm.kind == kind && g_arm.at >= 0.0 && now - g_arm.at <= 3.0) {
    // Disarmed on firing, so a third press has to start over.
    g_arm = Arm{};
    return true;
  }
  g_arm = Arm{which, kind, now};
  return false;
}

const char kGone[] = "Couldn't find it in the menu: it may not be there now";

void goTo(const ui::RowRef& ref, bool activate) {
  if (!ui::RowRef::goTo(ref, activate)) util::notify(kGone);
}

// What a ref leads to now. Page and row stay -1 when not found, and a page can be found without a
// row.
struct Resolved {
  int32_t page = -1, row = -1;
  bool plain = false, through = false;
  // Points into the page's row vector, so it holds only until that vector changes. Null unless
  // both page and row were found.
  const ui::Row* live() const { return page >= 0 && row >= 0 ? &ui::page(page).rows[(size_t)row] : nullptr; }
};

Resolved resolve(const ui::RowRef& ref) {
  Resolved r;
  r.page = ui::RowRef::resolve(ref, &r.row, &r.plain, &r.through);
  return r;
}

// A favorite whose saved item was deleted resolves to nothing, whatever is
// saved under its key now.
Resolved resolve(const Entry& e) { return e.gone ? Resolved{} : resolve(e.ref); }

// Toggle, number and list rows give false even without a right action, so addEntryRow leaves Right
// alone on them.
bool noRightAction(const ui::Row& row) {
  return (row.type == ui::RowType::Action || row.type == ui::RowType::Link || row.type == ui::RowType::Info) &&
         !row.rightAction;
}

// Needs at least one row; the reference is good until the next row is added.
ui::Row& lastRow(ui::Menu& m) { return m.rows.back(); }

// Each of the three branches adds exactly one row. That keeps row i of Favorites equal to entry i,
// which toggleRow and moveOnPage count on.
void addEntryRow(ui::Menu& m, const Entry& e) {
  const Resolved r = resolve(e);
  const ui::Row* live = r.live();
  const std::string where = whereText(e);
  const std::string begin = util::format(live && live->type == ui::RowType::Link ? "A page, in %s." : "In %s.",
                                         where.c_str());
  // One copy of the ref shared by the row and its callbacks, so they don't depend on the entry
  // staying in the list.
  auto ref = std::make_shared<ui::RowRef>(e.ref);
  // A plain row is copied whole, callbacks and targets included, so it works right here; the
  // label, help, ref and perhaps Right are then replaced.
  if (live && r.plain) {
    ui::Row copy = *live;
    copy.label = displayName(e, live);
    copy.help = live->help.empty() ? begin : begin + " " + live->help;
    if (noRightAction(copy)) {
      copy.rightAction = [ref] { goTo(*ref, false); };
      copy.rightLabel = i18n::tr("Go To");
    }
    copy.ref = ref;
    m.rows.push_back(std::move(copy));
    return;
  }
  // No copy is made for these: Enter goes to the real row and uses it. A ref that resolves
  // "through" counts even when it has no live row.
  if (r.page >= 0 && (live || r.through)) {
    std::string help = begin + " " + i18n::tr("Enter goes there and uses it; Right only goes there.");
    if (live && !live->help.empty()) help += " " + live->help;
    m.addAction(e.ref.rowKey, "", [ref] { goTo(*ref, true); })
        .onRight([ref] { goTo(*ref, false); }, "Go To")
        .value([] { return i18n::tr("Go"); })
        .noRemember();
    // The row is created with the stored rowKey, and the shown name, which may be the user's own,
    // is put on afterwards.
    lastRow(m).label = displayName(e, live);
    lastRow(m).help = help;
  } else {
    m.addInfo(e.ref.rowKey, "", [] { return i18n::tr("Not found"); }).noRemember();
    lastRow(m).label = displayName(e, nullptr);
    lastRow(m).help =
        begin + " " + i18n::tr("Not in the menu now (a saved item deleted, or a row of another version). = takes it off.");
  }
  // Set on the not-found row too. toggleRow and addFavorite prefer this ref's rowKey to the row's
  // own key.
  lastRow(m).ref = ref;
}

// A gone entry fails here as well, since it resolves to page -1. rowOut may be null when just the
// answer is wanted; it is written only on true.
bool isPlainSwitch(const Entry& e, ui::Row** rowOut) {
  const Resolved r = resolve(e);
  if (!r.plain || r.page < 0 || r.row < 0) return false;
  ui::Row& row = ui::page(r.page).rows[(size_t)r.row];
  if (row.type != ui::RowType::Toggle || !row.boolTarget) return false;
  if (rowOut) *rowOut = &row;
  return true;
}

void addFavorite() {
  // Tested before the pick starts, so a full list ends here and the page stays open.
  if (entryCount() >= kMaxEntries) {
    util::notify("Favorites is full (%d): take one off first (= on it)", kMaxEntries);
    return;
  }
  util::notify("Go to the row and press Enter (Right on a page's row adds the page)");
  ui::pickRow([](int32_t page, int32_t row) {
    ui::RowRef ref;
    if (!ui::RowRef::fromSelectedRow(ref)) {
      util::notify("That row can't be a favorite");
      return;
    }
    const ui::Row& r = ui::page(page).rows[(size_t)row];
    addEntry(ref, r.ref ? r.ref->rowKey : r.key, r.type == ui::RowType::Link);
  });
  ui::back();
}

// Entries must come first, before links and actions, so their row numbers match their indexes. The
// "No favorites yet" row can't shift them, as it appears only when there are no entries.
void buildFavoritesPage(ui::Menu& m) {
  if (entries().empty() && things().empty())
    m.addInfo("No favorites yet",
              "Press = on any row to add it here, or Shift+= to add the page you're on (up to 50). = on a vehicle, ped, "
              "weapon, item, place or animation adds that thing to its own list.",
              nullptr);
  for (const Entry& e : entries()) addEntryRow(m, e);
  const auto& ks = kinds();
  for (size_t i = 0; i < ks.size(); ++i) {
    const int n = thingCountOfKind(ks[i].id);
    // A kind without things gets no link. The count n is taken at build time, so it changes with
    // the next rebuild.
    if (n == 0) continue;
    const int kind = (int)i;
    m.addLink(ks[i].title, g_kindPage, ks[i].help, [kind] { g_kind = kind; }).value([n] {
      return util::format("%d", n);
    });
  }
  int switches = 0;
  for (const Entry& e : entries())
    if (isPlainSwitch(e, nullptr)) ++switches;
  // Offered from two plain switches up; a single one is as quickly switched on its own row.
  if (switches > 1) {
    m.addAction("All Switches On", "Turns on every switch in Favorites (EXP ones only with Experimental Features on).",
                [] {
                  const int n = setAllSwitches(true);
                  if (n > 0)
                    util::notify("Turned on %d switches", n);
                  else
                    util::notify("Every favorite switch is on already");
                  ui::refresh();
                });
    m.addAction("All Switches Off", "Turns every switch on Favorites off.", [] {
      const int n = setAllSwitches(false);
      if (n > 0)
        util::notify("Turned off %d switches", n);
      else
        util::notify("Every favorite switch is off already");
      ui::refresh();
    });
  }
  // Unlike the counts on the kind links, this value reads entryCount() each time it is asked for.
  m.addAction("Add Favorite...",
              "Go to any row and press Enter to add it (Right on a page's row adds the page). Quicker: = on any row, "
              "Shift+= for the page you're on.",
              addFavorite)
      .value([] { return util::format("%d / %d", entryCount(), kMaxEntries); });
  m.addLink("Organize Favorites", g_organizePage, "Move them, give one a name of your own, take one or all off.",
            nullptr);
  // Hotkey 13 is the one tick() polls to open and close Favorites.
  settings::addHotkeyRow(g_favPage, 13, "Favorites Hotkey");
  settings::addHotkeyRow(g_favPage, 14, "Add / Remove Favorite Key");
  settings::addHotkeyRow(g_favPage, 12, "Search All Hotkey");
}

// Gone entries and refs that don't resolve both lack a live row and read "Not found"; row types
// without a case of their own read "Action".
std::string kindText(const Entry& e) {
  const ui::Row* live = resolve(e).live();
  if (!live) return i18n::tr("Not found");
  switch (live->type) {
    case ui::RowType::Toggle: return i18n::tr("Switch");
    case ui::RowType::Int:
    case ui::RowType::Float: return i18n::tr("Number");
    case ui::RowType::List: return i18n::tr("List");
    case ui::RowType::Link: return i18n::tr("Page");
    case ui::RowType::Info: return i18n::tr("Info");
    default: return i18n::tr("Action");
  }
}

// One link per entry in list order, so a row number is an entry index here too. moveOnPage and
// followOnOrganize depend on it.
void buildOrganizePage(ui::Menu& m) {
  if (entries().empty()) {
    m.addInfo("No favorites yet", "Press = on any row of any page to add it.", nullptr);
    return;
  }
  for (size_t i = 0; i < entries().size(); ++i) {
    const Entry& e = entries()[i];
    const int index = (int)i;
    const std::string text = kindText(e);
    m.addLink(e.ref.rowKey, g_itemPage, "", [index] { g_selected = index; }).value([text] { return text; });
    // Numbered from 1 for the reader: entry 0 shows as "1. " and its name.
    lastRow(m).label = util::format("%d. %s", index + 1, displayName(e, resolve(e).live()).c_str());
    lastRow(m).help = util::format("In %s. Move it, rename it or take it off. Shift+Up / Shift+Down moves it here too.",
                                   whereText(e).c_str());
  }
  m.addAction("Remove All Favorites", "Press twice to take every favorite off.", [] {
    // Read before the list is cleared, because the closing notice still needs the number.
    const int n = entryCount();
    if (!pressTwice(kRemoveAllEntries, -1)) {
      util::notify("Press Remove All Favorites again to take all %d off", n);
      return;
    }
    entries().clear();
    save();
    util::notify("Removed all %d favorites", n);
    ui::refresh();
  });
}

// After a move from a favorite's own page, Organize Favorites below it in
// the stack keeps its cursor on that favorite (its rows are the entries in
// order), as Shift+Up / Shift+Down on the list does.
void followOnOrganize() {
  // The top of the stack, the page being shown, is left out by i + 1. Callers update g_selected
  // first: after entry 4 moves up, Organize's cursor is set to 3.
  auto& stack = ui::navStack();
  for (size_t i = 0; i + 1 < stack.size(); ++i)
    if (stack[i].page == g_organizePage && g_selected >= 0) stack[i].selected = g_selected;
}

void buildItemPage(ui::Menu& m) {
  if (g_selected < 0 || g_selected >= entryCount()) {
    m.addInfo("Gone", "That favorite isn't there any more.", nullptr);
    return;
  }
  // The callbacks below don't capture this reference. They look the entry up again through
  // g_selected when pressed, as the list may have changed since the build.
  const Entry& e = entries()[(size_t)g_selected];
  m.title = displayName(e, resolve(e).live());
  const std::string where = whereText(e);
  m.addInfo("Where", "The page it's on, as you reach it from the Main Menu.", [where] { return where; });
  m.addAction("Go To", "The menu goes to it: its page, the row selected.", [] {
    if (g_selected < 0 || g_selected >= entryCount()) return;
    const Entry& chosen = entries()[(size_t)g_selected];
    // Checked before the jump, because another item may be saved under the same key now and the
    // ref would lead to that one.
    if (chosen.gone)
      util::notify(kGone);
    else
      goTo(chosen.ref, false);
  });
  m.addAction("Move Up", "One place up in Favorites.", [] {
    // The ends of the list are left to moveEntry: from the first place this asks for -1. The index
    // follows only when the move is reported done.
    if (moveEntry(g_selected, g_selected - 1)) --g_selected;
    followOnOrganize();
    ui::refresh();
  });
  m.addAction("Move Down", "One place down in Favorites.", [] {
    if (moveEntry(g_selected, g_selected + 1)) ++g_selected;
    followOnOrganize();
    ui::refresh();
  });
  m.addAction("Move to Top", "First in Favorites.", [] {
    if (moveEntry(g_selected, 0)) g_selected = 0;
    followOnOrganize();
    ui::refresh();
  });
  const std::string custom = e.customName;
  m.addAction("Rename...", "A name of your own for it, shown on Favorites.", [custom] {
    // Fixed when typing starts, so the name goes to this index even if g_selected changes
    // meanwhile. The range is tested again when the text arrives; an empty text brings the row's
    // own name back.
    const int at = g_selected;
    ui::beginTextEntry(i18n::tr("Name for this favorite:"), custom, [at](const std::string& text) {
      if (at < 0 || at >= entryCount()) return;
      entries()[(size_t)at].customName = text;
      save();
      ui::refresh();
    });
  }).value([custom] { return custom; });
  if (!custom.empty())
    m.addAction("Use Its Own Name", "Back to the row's own name.", [] {
      if (g_selected < 0 || g_selected >= entryCount()) return;
      entries()[(size_t)g_selected].customName.clear();
      save();
      ui::refresh();
    });
  m.addAction("Remove from Favorites", "Takes it off Favorites (the row itself stays where it is).", [] {
    removeEntry(g_selected);
    // Cleared before going back: the next entry has slid into this index, and the page would
    // otherwise show that one as selected.
    g_selected = -1;
    ui::back();
  });
}

void buildKindPage(ui::Menu& m) {
  // Emptied before the early return, so an unknown kind leaves no old rows for swapThings or
  // toggleRow to act on.
  g_rowThings.clear();
  if (g_kind < 0 || g_kind >= (int)kinds().size()) return;
  const Kind& k = kinds()[(size_t)g_kind];
  m.title = i18n::tr(k.title);
  const std::string id = k.id;
  for (size_t i = 0; i < things().size(); ++i) {
    const ThingEntry t = things()[i];
    if (t.kind != id) continue;
    const size_t before = m.rows.size();
    // The order of the tests matters: a gone thing never reaches addRow, whose key might now name
    // something else. Adding no row or several counts as failure.
    const bool added = !t.gone && k.addRow && k.addRow(m, t.key) && m.rows.size() == before + 1;
    if (!added) {
      // Drops whatever a failed addRow left behind; a stray row would put g_rowThings out of step
      // with the page.
      m.rows.resize(before);
      m.addInfo(t.label, "Not in the game or the lists now. = takes it off.", [] { return i18n::tr("Not found"); })
          .thing(t.kind, t.key);
      lastRow(m).label = t.label;
    }
    lastRow(m).remember = false;
    lastRow(m).since = nullptr;
    // The list holds all kinds mixed. With ped, vehicle, ped, the ped page gets {0, 2}.
    g_rowThings.push_back((int)i);
  }
  if (g_rowThings.empty()) {
    m.addInfo("None left", "= on one of them anywhere in the menu adds it again.", nullptr);
    return;
  }
  const int kind = g_kind;
  // The label is translated, while the row key is formatted in English and so doesn't change with
  // the language.
  m.addAction(util::format("Remove All %s", i18n::tr(k.title).c_str()), "Press twice to take every one of these off.",
              [kind, id] {
                // The kind is part of the arm, so a first press on one kind's page can't be
                // completed on another's.
                if (!pressTwice(kRemoveAllOfKind, kind)) {
                  util::notify("Press it again to take all %d off", thingCountOfKind(id));
                  return;
                }
                auto& list = things();
                // Runs from the end, so an erase moves only elements already looked at.
                for (size_t i = list.size(); i-- > 0;)
                  if (list[i].kind == id) list.erase(list.begin() + (long)i);
                save();
                ui::back();
              })
      .rowKey(util::formatEnglish("Remove All %s", k.title.c_str()));
}

// Serves Favorites and Organize alike. Rows below the entries are refused: with 3 entries, moving
// row 2 to row 3 gives false.
bool moveOnPage(int from, int to) {
  if (from >= entryCount() || to >= entryCount()) return false;
  if (!moveEntry(from, to)) return false;
  ui::refresh();
  return true;
}

int32_t makePage(const char* title, const char* id, std::function<void(ui::Menu&)> builder,
                 std::function<bool(int, int)> mover) {
  const int32_t p = ui::addPage(title, id);
  ui::Menu& m = ui::page(p);
  m.remember = false;
  // togglePage refuses pages marked generated, so these can't become favorites themselves.
  m.generated = true;
  m.builder = std::move(builder);
  m.rowMover = std::move(mover);
  return p;
}

}  // namespace

bool isFavoritesPage(int32_t page) {
  // The first test is needed because unregistered page ids are -1, which would match a page
  // argument of -1.
  return page >= 0 && (page == g_favPage || page == g_organizePage || page == g_itemPage || page == g_kindPage);
}
int32_t favoritesPage() { return g_favPage; }

// The builders read the page ids when they run, so all four must be registered before one of the
// pages is built.
int32_t registerPages() {
  load();
  g_favPage = makePage("Favorites", "favorites", buildFavoritesPage, moveOnPage);
  g_organizePage = makePage("Organize Favorites", "favorites_organize", buildOrganizePage, moveOnPage);
  g_itemPage = makePage("Favorite", "favorites_item", buildItemPage, nullptr);
  g_kindPage = makePage("Favorites", "favorites_kind", buildKindPage, swapThings);
  ui::services().toggleFavoriteRow = toggleRow;
  ui::services().toggleFavoritePage = togglePage;
  return g_favPage;
}

// The user's own name wins, then the live row's label, then the stored English label translated,
// which still names a row that can't be found.
std::string displayName(const Entry& e, const ui::Row* resolved) {
  if (!e.customName.empty()) return e.customName;
  if (resolved) return resolved->label;
  return i18n::tr(e.englishLabel);
}

// A ref by key shows its page's title, or the raw key if no page has it. A ref by path is walked
// from page 0, link by link, and joined as "A > B"; an empty path is the Main Menu.
std::string whereText(const Entry& e) {
  if (!e.ref.byPath) {
    for (int32_t p = 0; p < ui::pageCount(); ++p)
      if (ui::pageKey(p) == e.ref.pageKey) return i18n::tr(ui::page(p).title);
    return e.ref.pageKey;
  }
  std::string out;
  int32_t p = 0;
  bool walking = ui::pageCount() > 0;
  for (const std::string& label : e.ref.path) {
    std::string shown = i18n::tr(label);
    if (walking) {
      const int32_t link = ui::findLinkRow(p, label);
      if (link >= 0) {
        const ui::Row& row = ui::page(p).rows[(size_t)link];
        shown = row.label;
        p = row.targetPage;
        // A link without a valid target still shows its label, but the labels after it are just
        // translated, not looked up.
        walking = p >= 0 && p < ui::pageCount();
      } else {
        walking = false;
      }
    }
    out += out.empty() ? shown : " > " + shown;
  }
  return out.empty() ? i18n::tr("Main Menu") : out;
}

// Returns how many switches really changed. Rows of availability 2 are passed over in both
// directions.
int setAllSwitches(bool on) {
  int changed = 0;
  for (const Entry& e : entries()) {
    ui::Row* row = nullptr;
    if (!isPlainSwitch(e, &row)) continue;
    // An experimental switch may always be switched off.
    if (row->availability == 2 || (row->availability == 1 && !ui::experimentalOptions && on)) continue;
    // Switches already in the wanted state are skipped, so their action doesn't run again and they
    // aren't counted.
    if (*row->boolTarget == on) continue;
    *row->boolTarget = on;
    if (row->action) {
      // Called through a copy, since an action that rebuilds the page's rows would destroy the
      // function object while it runs.
      auto action = row->action;
      action();
    }
    ++changed;
  }
  return changed;
}

// Trades two places and leaves things of other kinds where they are: with g_rowThings {0, 2, 5},
// rows 1 and 2 swap things 2 and 5. The bounds also keep the Remove All row out.
bool swapThings(int fromRow, int toRow) {
  const int n = (int)g_rowThings.size();
  if (fromRow < 0 || toRow < 0 || fromRow >= n || toRow >= n || fromRow == toRow) return false;
  std::swap(things()[(size_t)g_rowThings[(size_t)fromRow]], things()[(size_t)g_rowThings[(size_t)toRow]]);
  save();
  ui::refresh();
  return true;
}

// The key closes the menu only when Favorites is the page showing; from another page, or with the
// menu closed, it leads to Favorites.
void tick() {
  if (!ui::hotkeyPressed(13) || g_favPage < 0) return;
  if (ui::isOpen() && ui::currentPage() == g_favPage) {
    ui::close();
    return;
  }
  if (!ui::isOpen()) ui::open();
  ui::stopTyping();
  if (ui::currentPage() != g_favPage) ui::openPage(g_favPage);
}

void tickStep(double, float) { tick(); }

// Works from the most specific case down: a row of the kind page, a gone favorite, a row carrying
// a thing, then an ordinary row. On Organize and a favorite's own page it does nothing.
void toggleRow() {
  const int32_t p = ui::currentPage();
  if (p < 0 || p == g_organizePage || p == g_itemPage) return;
  const int32_t sel = ui::selectedRow();
  // A thing's row on its kind page, and a favorite of a deleted item on
  // Favorites, stand for that one (another may carry the same key now).
  if (p == g_kindPage && sel >= 0 && sel < (int32_t)g_rowThings.size()) {
    // Removed by list index and not by key, through the map of the last build; the refresh then
    // renews that map.
    removeThing(g_rowThings[(size_t)sel], ui::page(p).rows[(size_t)sel].label);
    ui::refresh();
    return;
  }
  if (p == g_favPage && sel >= 0 && sel < entryCount() && entries()[(size_t)sel].gone) {
    removeEntry(sel);
    ui::refresh();
    return;
  }
  if (sel >= 0) {
    const ui::Row& row = ui::page(p).rows[(size_t)sel];
    // A thing whose kind isn't registered falls through and is treated as an ordinary row.
    if (row.thing && findKind(row.thing->kind)) {
      const ui::Thing thing = *row.thing;
      toggleThing(thing, row.label);
      if (p == g_kindPage || p == g_favPage) ui::refresh();
      return;
    }
  }
  ui::RowRef ref;
  if (!ui::RowRef::fromSelectedRow(ref)) {
    util::notify("This row can't be a favorite");
    return;
  }
  const int at = findEntry(ref);
  if (at >= 0) {
    removeEntry(at);
    // Only Favorites shows the entry as a row, so other pages need no rebuild here.
    if (p == g_favPage) ui::refresh();
    return;
  }
  const ui::Row& row = ui::page(p).rows[(size_t)sel];
  addEntry(ref, row.ref ? row.ref->rowKey : row.key, row.type == ui::RowType::Link);
}

void togglePage() {
  const int32_t p = ui::currentPage();
  if (p < 0) return;
  if (ui::page(p).generated) {
    util::notify("This page can't be a favorite");
    return;
  }
  ui::RowRef ref;
  if (!ui::RowRef::fromCurrentPage(ref)) {
    // Page 0 changes just the wording of the refusal; fromCurrentPage has already said no.
    if (p == 0)
      util::notify("The Main Menu is always there: open a page and press Shift+= on it");
    else
      util::notify("Add this page with = on the row that opens it");
    return;
  }
  const int at = findEntry(ref);
  if (at >= 0)
    removeEntry(at);
  else
    addEntry(ref, ref.rowKey, true);
}

void useClock(double (*clock)()) { g_clock = clock ? clock : util::now; }

// With the page ids back at -1, tick() and isFavoritesPage() answer no until registerPages runs
// again. The ui's pages and service hooks are not touched here.
void resetFavorites() {
  resetStore();
  g_favPage = g_organizePage = g_itemPage = g_kindPage = -1;
  g_selected = g_kind = -1;
  g_rowThings.clear();
  g_arm = Arm{};
  g_clock = util::now;
}

}  // namespace favorites
