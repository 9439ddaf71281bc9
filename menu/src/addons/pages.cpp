// Addon pages and their items: the slots that make and change them, handles,
// and the menu rows built from them with their callbacks into the addon.
#include <algorithm>
#include <cmath>

#include "addons/host.h"
#include "core/i18n.h"
#include "ui/menu.h"
#include "ui/textentry.h"

namespace addons {

namespace {
constexpr size_t kMaxPageItems = 4096;
// A handle has the handle page from bit 25 up, the generation from bit 17 and a number in the low
// 17 bits. So 0x1FFFF is the largest number, and 127 the largest page that fits the seven bits
// left at the top.
constexpr uint32_t kMaxNumber = 0x1FFFF, kMaxHandlePage = 127;

struct Target {
  Addon* addon = nullptr;
  Page* page = nullptr;
  uint32_t index = 0;
};

// Addons count pages from 1, so the 0 that addPage returns on failure is refused here like any
// other unknown page. The index kept in the target counts from 0, as markPageDirty expects. Only a
// true result means that all three fields are filled in.
bool pageOf(void* ctx, uint32_t page, Target& t) {
  t.addon = caller(ctx);
  if (!t.addon || page < 1 || page > t.addon->pages.size()) return false;
  t.index = page - 1;
  t.page = t.addon->pages[t.index].get();
  return true;
}

// The page's next generation, so that no handle it handed out matches a new
// item (see Page).
void freshHandles(Addon& a, Page& p) {
  if (++p.generation == 0) {
    // The generation has wrapped to 0, so its values come round again. Numbers now start above the
    // highest one used under this handle page: with highest at 40, this and the following
    // generations begin at 41, and no old handle can match.
    p.base = p.highest;
    if (p.base >= kMaxNumber) {
      if (a.nextHandlePage > kMaxHandlePage) {
        // With no numbers and no handle pages left, the page takes no more items for good, since
        // newItem tests this flag first. Items already on it keep working.
        p.spent = true;
        limitReached(a, "item handles");
        return;
      }
      // Live items keep handles made with the old handle page, so findItem must still link that
      // handle page to this page. After clearPage there are no such items and nothing needs
      // remembering.
      if (!p.items.empty()) p.earlierHandlePages.push_back(p.handlePage);
      p.handlePage = a.nextHandlePage++;
      // A new handle page has issued no numbers yet, so counting starts again from 1.
      p.base = p.highest = 0;
    }
  }
  p.next = p.base + 1;
}

// Appends an item of the kind, or null when the page is full or at the limit.
// Only live items count: removed ones have left the page.
ItemPtr newItem(Target& t, int kind, const std::string& label, const char* help) {
  Page& p = *t.page;
  // This cap gives a silent null, while the configurable one below it also reports the limit.
  if (p.spent || p.items.size() >= kMaxPageItems) return nullptr;
  if ((int)p.items.size() >= options().maxItems) {
    limitReached(*t.addon, "items per page");
    return nullptr;
  }
  // Numbers are not reused when single items are removed, so a page that keeps adding and removing
  // can run out with few live items. A new generation then gives fresh numbers while the existing
  // items keep their handles.
  if (p.next > kMaxNumber) {
    freshHandles(*t.addon, p);
    if (p.spent) return nullptr;
  }
  auto item = std::make_shared<Item>();
  item->kind = kind;
  item->label = label;
  item->help = cleanText(help, 512);
  // Handle page 2, generation 3 and number 5 give 0x4000000 | 0x60000 | 5 = 0x4060005.
  item->handle = p.handlePage << 25 | uint32_t(p.generation) << 17 | p.next;
  // The highest number is kept across generations, because freshHandles needs it as the new base
  // when the generation wraps.
  p.highest = std::max(p.highest, p.next);
  ++p.next;
  p.items.push_back(item);
  // The list keeps the row order and the map serves lookups by handle. Both must change together,
  // as removeItem and clearPage do, or a handle could resolve to an item that the page no longer
  // shows.
  p.byHandle[item->handle] = item;
  markPageDirty(*t.addon, t.index);
  return item;
}

// The item of a handle and kind (-1 any kind) of a running addon.
Item* itemOf(void* ctx, uint32_t handle, int kind, Addon** addon = nullptr, uint32_t* pageIndex = nullptr) {
  Addon* a = caller(ctx);
  if (!a) return nullptr;
  Item* item = findItem(*a, handle, pageIndex);
  // A handle of the wrong kind counts as unknown, so setInt on a toggle fails and leaves the item
  // untouched.
  if (!item || (kind >= 0 && item->kind != kind)) return nullptr;
  if (addon) *addon = a;
  return item;
}

// The record, when it runs and the item is still one of its live items.
Addon* liveItem(const void* ctx, const ItemPtr& item) {
  // A menu row can outlive its item's place on the page, because its callback shares ownership of
  // the item. The memory is then still valid, but the handle no longer resolves to this item, so
  // the row does nothing.
  Addon* a = findRunning(ctx);
  return a && findItem(*a, item->handle) == item.get() ? a : nullptr;
}

const char* phaseOf(int kind) {
  switch (kind) {
    case kToggle: return "toggle";
    case kInt: return "int";
    case kFloat: return "float";
    case kList: return "list";
    default: return "action";
  }
}

// The handler a row runs after the menu stored its new value in the item.
std::function<void()> changed(const void* ctx, const ItemPtr& item) {
  // Capturing the shared pointer keeps the item alive as long as the row's callback exists, which
  // matters because the row also holds a plain pointer to the value inside the item.
  return [ctx, item] {
    Addon* a = liveItem(ctx, item);
    if (!a) return;
    // The value is recorded before the addon is called, so a kept value is stored even if the
    // callback removes its own item. Actions have no value to record.
    if (item->kind != kAction) noteValueChanged(*a, *item);
    void* user = item->user;
    switch (item->kind) {
      case kAction:
        if (LumicadeActionFn fn = item->action) callAddon(*a, "action", [fn, user] { fn(user); });
        break;
      case kToggle:
        // Function, user pointer and value are copied out of the item before the call. A callback
        // that sets its own row again therefore still sees the value it was called with.
        if (LumicadeToggleFn fn = item->toggle) {
          const bool on = item->on;
          callAddon(*a, phaseOf(item->kind), [fn, user, on] { fn(user, on); });
        }
        break;
      case kInt:
      case kList:
        if (LumicadeIntFn fn = item->intFn) {
          const int value = item->value;
          callAddon(*a, phaseOf(item->kind), [fn, user, value] { fn(user, value); });
        }
        break;
      case kFloat:
        if (LumicadeFloatFn fn = item->floatFn) {
          const float value = item->floatValue;
          callAddon(*a, "float", [fn, user, value] { fn(user, value); });
        }
        break;
      default:
        break;
    }
  };
}

std::function<std::string()> infoValue(const void* ctx, const ItemPtr& item) {
  return [ctx, item]() -> std::string {
    Addon* a = liveItem(ctx, item);
    if (!a || !item->info) return {};
    // The addon is told it has 128 bytes, and the extra byte is set to zero again after the call.
    // Text that fills all 128 bytes without a terminator still ends inside the buffer.
    char buffer[129] = {};
    LumicadeInfoFn fn = item->info;
    void* user = item->user;
    char* b = buffer;
    callAddon(*a, "info", [fn, user, b] { fn(user, b, 128); });
    buffer[128] = 0;
    return cleanText(buffer, 128);
  };
}

// Typing can take many frames, so the handle is looked up again here. If the addon stopped or the
// item was removed meanwhile, the typed text is dropped.
void finishTextEntry(const void* ctx, uint32_t handle, const std::string& typed) {
  Addon* a = findRunning(ctx);
  uint32_t pageIndex = 0;
  Item* item = a ? findItem(*a, handle, &pageIndex) : nullptr;
  if (!item) return;
  item->text = cleanText(typed.c_str(), 128);
  noteValueChanged(*a, *item);
  markPageDirty(*a, pageIndex);
  LumicadeInputFn fn = item->input;
  if (!fn) return;
  // The callback gets a pointer into this local copy. Should it call setInputText on the same row,
  // item->text changes but the pointer stays valid until the call returns.
  const std::string text = item->text;
  const char* t = text.c_str();
  void* user = item->user;
  callAddon(*a, "text", [fn, user, t] { fn(user, t); });
}

void startTextEntry(const void* ctx, uint32_t handle) {
  Addon* a = findRunning(ctx);
  Item* item = a ? findItem(*a, handle) : nullptr;
  if (!item) return;
  ui::beginTextEntry(item->prompt.empty() ? item->label : item->prompt, item->text,
                     [ctx, handle](const std::string& typed) { finishTextEntry(ctx, handle, typed); });
}

const char* noticeOf(int state) {
  switch (state) {
    case kOff: return "This addon is switched off";
    case kFaulted: return "This addon was switched off after repeated faults";
    case kFailed: return "This addon failed to start";
    default: return "This addon is no longer loaded";
  }
}
}  // namespace

// The first page that uses the handle page, now or for items made earlier, decides the result, and
// the other pages are not searched. Handles below 0x2000000 have handle page 0, so the 0 returned
// by a failed add call is rejected at once.
Item* findItem(Addon& a, uint32_t handle, uint32_t* pageIndex) {
  if (handle < 0x2000000u || (handle & kMaxNumber) == 0) return nullptr;
  const uint32_t handlePage = handle >> 25;
  for (uint32_t i = 0; i < a.pages.size(); ++i) {
    Page& p = *a.pages[i];
    if (p.handlePage != handlePage && std::find(p.earlierHandlePages.begin(), p.earlierHandlePages.end(),
                                                 handlePage) == p.earlierHandlePages.end())
      continue;
    const auto it = p.byHandle.find(handle);
    if (it == p.byHandle.end()) return nullptr;
    if (pageIndex) *pageIndex = i;
    return it->second.get();
  }
  return nullptr;
}

void markPageDirty(Addon& a, uint32_t pageIndex) {
  // Each page is listed once however often it changes within a frame. The frame step refreshes the
  // menu if a listed page is on top, then empties the list.
  if (std::find(a.dirtyPages.begin(), a.dirtyPages.end(), pageIndex) == a.dirtyPages.end())
    a.dirtyPages.push_back(pageIndex);
}

uint32_t addPage(void* ctx, const char* title) {
  Addon* a = caller(ctx);
  if (!a || !title) return 0;
  if ((int)a->pages.size() >= options().maxPages) {
    limitReached(*a, "pages");
    return 0;
  }
  auto page = std::make_unique<Page>();
  page->title = cleanText(title, 96);
  const uint32_t index = (uint32_t)a->pages.size();
  page->handlePage = index + 1;
  // A restarted addon takes over the menu pages of the record it replaced.
  const bool reused = !a->spareMenuPages.empty();
  if (reused) {
    page->menuPage = a->spareMenuPages.front();
    a->spareMenuPages.erase(a->spareMenuPages.begin());
    // The old menu is replaced whole, so no rows or builder of the previous record remain on the
    // page.
    ui::page(page->menuPage) = ui::Menu{};
    ui::page(page->menuPage).title = page->title;
  } else {
    page->menuPage = ui::addPage(page->title, "");
  }
  ui::Menu& m = ui::page(page->menuPage);
  m.remember = false;
  // The builder captures the context and index, not pointers, and looks both up at each build. It
  // can therefore still run after the addon has stopped and show a notice instead of rows.
  m.builder = [ctx, index](ui::Menu& menu) { buildAddonPage(ctx, index, menu); };
  a->pages.push_back(std::move(page));
  // The menu page taken over may be the one on screen, so it must be rebuilt for the new record.
  if (reused) markPageDirty(*a, index);
  // The size after appending is the page's number counted from 1: the first page has index 0 and
  // returns 1.
  return (uint32_t)a->pages.size();
}

int setPageVisible(void* ctx, uint32_t page, int visible) {
  Target t;
  if (!pageOf(ctx, page, t)) return kUnknownHandle;
  t.page->visible = visible != 0;
  // Submenu rows on other pages disappear or return with their target page, so every page of the
  // addon needs a rebuild, not just this one.
  for (uint32_t i = 0; i < t.addon->pages.size(); ++i) markPageDirty(*t.addon, i);
  return kOk;
}

int clearPage(void* ctx, uint32_t page) {
  Target t;
  if (!pageOf(ctx, page, t)) return kUnknownHandle;
  // The items are moved aside, not destroyed, because an addon may clear a page from within a
  // callback of one of its own items. freeRemovedItems lets go of them at the end of the frame
  // step.
  for (ItemPtr& item : t.page->items) t.page->removed.push_back(std::move(item));
  t.page->items.clear();
  t.page->byHandle.clear();
  t.page->earlierHandlePages.clear();
  // This must come after the lists are emptied: freshHandles would otherwise remember an old
  // handle page for items that are gone.
  freshHandles(*t.addon, *t.page);
  markPageDirty(*t.addon, t.index);
  return kOk;
}

uint32_t addAction(void* ctx, uint32_t page, const char* label, const char* help, LumicadeActionFn fn, void* user) {
  Target t;
  if (!pageOf(ctx, page, t) || !label) return 0;
  ItemPtr item = newItem(t, kAction, cleanText(label, 96), help);
  if (!item) return 0;
  item->action = fn;
  item->user = user;
  return item->handle;
}

uint32_t addToggle(void* ctx, uint32_t page, const char* label, const char* help, int on, LumicadeToggleFn fn,
                   void* user) {
  Target t;
  if (!pageOf(ctx, page, t) || !label) return 0;
  ItemPtr item = newItem(t, kToggle, cleanText(label, 96), help);
  if (!item) return 0;
  item->on = on != 0;
  item->toggle = fn;
  item->user = user;
  return item->handle;
}

uint32_t addInt(void* ctx, uint32_t page, const char* label, const char* help, int value, int min, int max, int step,
                const char* format, LumicadeIntFn fn, void* user) {
  Target t;
  // A reversed range is refused because std::clamp needs min <= max, both here and in later calls
  // to setInt.
  if (!pageOf(ctx, page, t) || !label || max < min) return 0;
  std::string fmt = checkFormat(format, "di", "%d");
  ItemPtr item = newItem(t, kInt, cleanText(label, 96), help);
  if (!item) return 0;
  item->min = min;
  item->max = max;
  item->step = step <= 0 ? 1 : step;
  // A start value outside the range is moved to the nearest bound: 15 in a range of 0 to 10
  // becomes 10.
  item->value = std::clamp(value, min, max);
  item->format = std::move(fmt);
  item->intFn = fn;
  item->user = user;
  return item->handle;
}

uint32_t addFloat(void* ctx, uint32_t page, const char* label, const char* help, float value, float min, float max,
                  float step, const char* format, LumicadeFloatFn fn, void* user) {
  Target t;
  // Bounds and steps the row cannot step (infinite or NaN) are refused.
  if (!pageOf(ctx, page, t) || !label || !std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step) ||
      !(max >= min))
    return 0;
  std::string fmt = checkFormat(format, "fFgGeE", "%.2f");
  ItemPtr item = newItem(t, kFloat, cleanText(label, 96), help);
  if (!item) return 0;
  item->floatMin = min;
  item->floatMax = max;
  item->floatStep = step > 0 ? step : 0.1f;
  // std::clamp would pass NaN through, since comparisons with NaN are false, so NaN becomes min.
  // An infinite value is clamped to a bound.
  item->floatValue = std::isnan(value) ? min : std::clamp(value, min, max);
  item->format = std::move(fmt);
  item->floatFn = fn;
  item->user = user;
  return item->handle;
}

// The parameter named options hides the options() function in this body. The option names are
// copied into the item, so the caller's array is not needed after the call.
uint32_t addList(void* ctx, uint32_t page, const char* label, const char* help, const char* const* options,
                 uint32_t count, int index, LumicadeIntFn fn, void* user) {
  Target t;
  if (!pageOf(ctx, page, t) || !label || !options || count < 1 || count > 128) return 0;
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.push_back(cleanText(options[i], 96));
  ItemPtr item = newItem(t, kList, cleanText(label, 96), help);
  if (!item) return 0;
  item->options = std::move(names);
  // A count of at least 1 keeps the upper bound from going below 0. With four options, index 9
  // becomes 3 and -1 becomes 0.
  item->value = std::clamp(index, 0, (int)count - 1);
  item->intFn = fn;
  item->user = user;
  return item->handle;
}

uint32_t addSubmenu(void* ctx, uint32_t page, const char* label, const char* help, uint32_t target) {
  Target t;
  // The target page must already exist, so an addon creates both pages before linking them. Only
  // the number is stored, and buildAddonPage checks the target's visibility at each build.
  if (!pageOf(ctx, page, t) || !label || target < 1 || target > t.addon->pages.size()) return 0;
  ItemPtr item = newItem(t, kSubmenu, cleanText(label, 96), help);
  if (!item) return 0;
  item->target = target;
  return item->handle;
}

uint32_t addInfo(void* ctx, uint32_t page, const char* label, const char* help, LumicadeInfoFn fn, void* user) {
  Target t;
  if (!pageOf(ctx, page, t) || !label) return 0;
  ItemPtr item = newItem(t, kInfo, cleanText(label, 96), help);
  if (!item) return 0;
  item->info = fn;
  item->user = user;
  return item->handle;
}

uint32_t addText(void* ctx, uint32_t page, const char* text) {
  Target t;
  if (!pageOf(ctx, page, t)) return 0;
  ItemPtr item = newItem(t, kText, cleanText(text, 96), nullptr);
  return item ? item->handle : 0;
}

uint32_t addInput(void* ctx, uint32_t page, const char* label, const char* help, const char* prompt, const char* text,
                  LumicadeInputFn fn, void* user) {
  Target t;
  if (!pageOf(ctx, page, t) || !label) return 0;
  std::string p = cleanText(prompt, 96), x = cleanText(text, 128);
  ItemPtr item = newItem(t, kInput, cleanText(label, 96), help);
  if (!item) return 0;
  item->prompt = std::move(p);
  item->text = std::move(x);
  item->input = fn;
  item->user = user;
  return item->handle;
}

int setLabel(void* ctx, uint32_t handle, const char* text) {
  Addon* a = nullptr;
  uint32_t pageIndex = 0;
  Item* item = itemOf(ctx, handle, -1, &a, &pageIndex);
  if (!item || !text) return kUnknownHandle;
  // A kept item goes on using the key that keepValue made from the label of that time, so a new
  // label does not move its stored value.
  item->label = cleanText(text, 96);
  markPageDirty(*a, pageIndex);
  return kOk;
}

int setHelp(void* ctx, uint32_t handle, const char* text) {
  Addon* a = nullptr;
  uint32_t pageIndex = 0;
  Item* item = itemOf(ctx, handle, -1, &a, &pageIndex);
  if (!item || !text) return kUnknownHandle;
  item->help = cleanText(text, 512);
  markPageDirty(*a, pageIndex);
  return kOk;
}

int setAvailability(void* ctx, uint32_t handle, uint32_t level) {
  Addon* a = nullptr;
  uint32_t pageIndex = 0;
  Item* item = itemOf(ctx, handle, -1, &a, &pageIndex);
  if (!item || level > 2) return kUnknownHandle;
  item->availability = (int)level;
  markPageDirty(*a, pageIndex);
  return kOk;
}

int setItemVisible(void* ctx, uint32_t handle, int visible) {
  Addon* a = nullptr;
  uint32_t pageIndex = 0;
  Item* item = itemOf(ctx, handle, -1, &a, &pageIndex);
  if (!item) return kUnknownHandle;
  // A hidden item keeps its handle and can still be changed, and it still counts towards the
  // page's item limit.
  item->hidden = visible == 0;
  markPageDirty(*a, pageIndex);
  return kOk;
}

int removeItem(void* ctx, uint32_t handle) {
  Addon* a = nullptr;
  uint32_t pageIndex = 0;
  Item* item = itemOf(ctx, handle, -1, &a, &pageIndex);
  if (!item) return kUnknownHandle;
  item->removed = true;
  Page& p = *a->pages[pageIndex];
  const auto it = std::find_if(p.items.begin(), p.items.end(), [item](const ItemPtr& i) { return i.get() == item; });
  // Ownership moves to the removed list before the entry is erased, so the item survives a removal
  // made from its own callback.
  p.removed.push_back(std::move(*it));
  p.items.erase(it);
  p.byHandle.erase(handle);
  markPageDirty(*a, pageIndex);
  return kOk;
}

int setToggle(void* ctx, uint32_t handle, int on) {
  Addon* a = nullptr;
  Item* item = itemOf(ctx, handle, kToggle, &a);
  if (!item) return kUnknownHandle;
  // Setting a value from the addon does not run the item's callback. The page needs no rebuild
  // either, as the row was given a pointer to this field.
  item->on = on != 0;
  noteValueChanged(*a, *item);
  return kOk;
}

int setInt(void* ctx, uint32_t handle, int value) {
  Addon* a = nullptr;
  Item* item = itemOf(ctx, handle, kInt, &a);
  if (!item) return kUnknownHandle;
  item->value = std::clamp(value, item->min, item->max);
  noteValueChanged(*a, *item);
  return kOk;
}

int setFloat(void* ctx, uint32_t handle, float value) {
  Addon* a = nullptr;
  Item* item = itemOf(ctx, handle, kFloat, &a);
  if (!item || std::isnan(value)) return kUnknownHandle;
  item->floatValue = std::clamp(value, item->floatMin, item->floatMax);
  noteValueChanged(*a, *item);
  return kOk;
}

int setListIndex(void* ctx, uint32_t handle, int index) {
  Addon* a = nullptr;
  Item* item = itemOf(ctx, handle, kList, &a);
  if (!item) return kUnknownHandle;
  item->value = std::clamp(index, 0, (int)item->options.size() - 1);
  noteValueChanged(*a, *item);
  return kOk;
}

int setInputText(void* ctx, uint32_t handle, const char* text) {
  Addon* a = nullptr;
  uint32_t pageIndex = 0;
  Item* item = itemOf(ctx, handle, kInput, &a, &pageIndex);
  if (!item || !text) return kUnknownHandle;
  item->text = cleanText(text, 128);
  noteValueChanged(*a, *item);
  markPageDirty(*a, pageIndex);
  return kOk;
}

void buildAddonPage(const void* ctx, uint32_t pageIndex, ui::Menu& m) {
  // findRecord is used here, not findRunning, so that a stopped addon's page still shows why it is
  // empty.
  Addon* a = findRecord(ctx);
  if (!a) return;
  if (a->state != kActive) {
    m.addInfo(noticeOf(a->state), "Switch it on in Settings > Advanced > Addon Settings.", nullptr);
    return;
  }
  if (pageIndex >= a->pages.size()) return;
  for (const ItemPtr& item : a->pages[pageIndex]->items) {
    if (item->removed || item->hidden) continue;
    // An item may add no row, such as a submenu whose target is hidden. Comparing the row count
    // keeps its availability mark from landing on the row before it.
    const size_t before = m.rows.size();
    switch (item->kind) {
      case kAction:
        m.addAction(item->label, item->help, changed(ctx, item));
        break;
      case kToggle:
        m.addToggle(item->label, &item->on, item->help, changed(ctx, item));
        break;
      case kInt:
        m.addInt(item->label, &item->value, item->min, item->max, item->step, item->format.c_str(), item->help,
                 changed(ctx, item));
        break;
      case kFloat:
        m.addFloat(item->label, &item->floatValue, item->floatMin, item->floatMax, item->floatStep,
                   item->format.c_str(), item->help, changed(ctx, item));
        break;
      case kList:
        m.addList(item->label, &item->value, item->options, item->help, changed(ctx, item));
        break;
      case kSubmenu:
        if (item->target >= 1 && item->target <= a->pages.size() && a->pages[item->target - 1]->visible)
          m.addLink(item->label, a->pages[item->target - 1]->menuPage, item->help, nullptr);
        break;
      case kInfo:
        m.addInfo(item->label, item->help, infoValue(ctx, item));
        break;
      case kText:
        m.addInfo(item->label.empty() ? std::string("--------") : "---- " + item->label + " ----", item->help,
                  [] { return std::string(); });
        break;
      case kInput: {
        // The action captures the handle, because the text entry it starts may end after the item
        // is gone. The value display captures the item itself and so reads the current text.
        const uint32_t handle = item->handle;
        m.addAction(item->label, item->help, [ctx, handle] { startTextEntry(ctx, handle); })
            .value([item] { return item->text.empty() ? i18n::tr("(empty)") : item->text; });
        break;
      }
      default:
        break;
    }
    if (m.rows.size() == before) continue;
    if (item->availability == 1)
      m.experimental();
    else if (item->availability == 2)
      m.notInThisBuild();
  }
}

// This drops only the pages' own references. An item still captured by a menu row lives on until
// that row's callbacks are destroyed.
void freeRemovedItems() {
  for (const auto& a : records())
    for (const auto& p : a->pages) p->removed.clear();
}

}  // namespace addons
