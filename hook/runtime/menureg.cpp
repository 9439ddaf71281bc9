// Menu registry: pages and items, clamps, item callbacks behind a guard.
#include "menureg.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core.h"
#include "plugins.h"
#include "plugmem.h"

// menuItemAdd accepts a desc of 64 bytes or more and then reads sizeof d bytes, so the struct must
// not grow past that size.
static_assert(sizeof(MenuItemDesc) == 64, "MenuItemDesc is 64 bytes");
static_assert(offsetof(MenuItemDesc, value) == 24 && offsetof(MenuItemDesc, target) == 40 &&
                  offsetof(MenuItemDesc, callback) == 48 && offsetof(MenuItemDesc, user) == 56,
              "MenuItemDesc layout");

namespace menureg {
namespace {
constexpr size_t kMaxPages = 1024;
constexpr size_t kMaxItems = 2000;
constexpr size_t kMaxTitle = 128;
constexpr size_t kMaxLabel = 256;
constexpr size_t kMaxList = 4096;

// desc.label and desc.text point into this same item's strings, so they must be set again whenever
// the item moves in memory.
struct Item {
  MenuItemDesc desc;
  std::string label;
  std::string text;
};
// An item's number is its index in items. Items are only appended, so a number stays valid as long
// as its page exists.
struct Page {
  int32_t id;
  HMODULE module;
  std::string title;
  std::vector<Item> items;
};

// Guards the page list, both id variables and the version. It is not recursive, so it must be
// released before plugin code runs.
std::mutex regMutex;
std::vector<Page> pages;
// Ids count up from 1 and are not handed out again after a removal. That leaves 0 free to mean
// failure or no page.
int32_t nextPage = 1;
// Goes up when pages, items or stored values change, so a menu can compare it with the last number
// it saw instead of reading everything again.
uint32_t version = 1;
int32_t pendingOpen = 0;

// The caller holds regMutex.
Page* findPage(int32_t id) {
  for (Page& p : pages)
    if (p.id == id) return &p;
  return nullptr;
}
Item* findItem(int32_t page, int32_t item) {
  Page* p = findPage(page);
  if (!p || item < 0 || (size_t)item >= p->items.size()) return nullptr;
  return &p->items[(size_t)item];
}

// Cuts text into a plugin's out (size bytes with the zero) without splitting
// a UTF-8 character; false when writing there faulted.
bool copyText(const std::string& text, char* out, int size) {
  // A text nobody asked for counts as written, so callers may pass null or a size of 0.
  if (!out || size <= 0) return true;
  size_t n = text.size();
  if (n > (size_t)size - 1) {
    n = (size_t)size - 1;
    // Back off continuation bytes, then the lead byte of a cut character.
    size_t lead = n;
    while (lead > 0 && ((unsigned char)text[lead] & 0xC0) == 0x80) --lead;
    // For 61 C3 A9 and size 3, n starts at 2, inside the two-byte character. lead backs off to 1,
    // so only 61 and the zero are written.
    if (lead < n || ((unsigned char)text[n] & 0xC0) == 0x80) n = lead;
  }
  return plugmem::copy(out, text.data(), n) && plugmem::copy(out + n, "", 1);
}

// Raises the failed copy's fault once the texts hold no memory.
[[noreturn]] void raiseFreeing(std::string& a, std::string& b) {
  // Swapping with an empty temporary gives the memory back, which clear need not do.
  std::string().swap(a);
  std::string().swap(b);
  plugmem::raise();
}

// Carries the callback and its arguments through the single void pointer of a guarded call, and
// brings the fault code back in code.
struct Use {
  MenuItemCallback fn;
  int32_t page, item, value;
  void* user;
  uint32_t code;
};
void callUse(void* p) {
  Use* u = (Use*)p;
  u->fn(u->page, u->item, u->value, u->user);
}
// Runs inside runAs, so the context and the time are put back after a fault.
void useGuarded(void* p) {
  Use* u = (Use*)p;
  u->code = core::callGuarded(callUse, u);
}
}  // namespace

int32_t clampValue(const MenuItemDesc& item, int32_t value) {
  switch (item.kind) {
    case 1:
      return value != 0 ? 1 : 0;
    case 2: {
      // A list of three lines such as "A\nB\nC" has two line feeds, so its values run from 0 to 2
      // and a 7 becomes 2.
      int32_t lines = 0;
      if (item.text)
        for (const char* c = item.text; *c; ++c) lines += *c == '\n';
      return value < 0 ? 0 : value > lines ? lines : value;
    }
    case 3:
      // The step plays no part: with min 0, max 10 and step 5, a 7 stays 7. menuItemAdd has
      // already refused min above max.
      return value > item.max ? item.max : value < item.min ? item.min : value;
    default:
      return 0;
  }
}

void removeModule(HMODULE module) {
  std::lock_guard<std::mutex> lock(regMutex);
  const size_t before = pages.size();
  // Kept pages slide down over removed ones in their old order. The keep != i test avoids moving a
  // page onto itself, which could lose its contents.
  size_t keep = 0;
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].module != module) {
      if (keep != i) pages[keep] = std::move(pages[i]);
      ++keep;
    }
  pages.resize(keep);
  if (keep != before) ++version;
}
}  // namespace menureg

using menureg::regMutex;

// What the plugin hands in is copied before regMutex is taken, and what goes
// back is written after it is released.
TORVALEN_API int menuPageAdd(HMODULE module, const char* title) {
  if (!title) return 0;
  // The limit is one above the maximum so that the size check can tell a title that is too long
  // from one of exactly 128 bytes.
  std::string t = plugmem::textIn(title, menureg::kMaxTitle + 1);
  if (t.empty() || t.size() > menureg::kMaxTitle) return 0;
  std::lock_guard<std::mutex> lock(regMutex);
  if (menureg::pages.size() >= menureg::kMaxPages) return 0;
  const int32_t id = menureg::nextPage++;
  menureg::pages.push_back({id, module, std::move(t), {}});
  ++menureg::version;
  return id;
}

TORVALEN_API int menuItemAdd(int page, const MenuItemDesc* desc) {
  if (!desc) return -1;
  uint32_t size = 0;
  // The size is read on its own first, so that a smaller struct is refused before bytes past its
  // end are read.
  plugmem::in(&size, &desc->size, sizeof size);
  if (size < 64) return -1;
  MenuItemDesc d;
  plugmem::in(&d, desc, sizeof d);
  if (!d.label) return -1;
  std::string label, text;
  if (!plugmem::text(d.label, label, menureg::kMaxLabel + 1)) menureg::raiseFreeing(label, text);
  if (label.empty() || label.size() > menureg::kMaxLabel) return -1;
  // The unsigned cast refuses negative kinds too, as -1 becomes 4294967295.
  if ((uint32_t)d.kind > 5) return -1;
  if (d.kind == 2) {
    if (!d.text) return -1;
    if (!plugmem::text(d.text, text, menureg::kMaxList + 1)) menureg::raiseFreeing(label, text);
    if (text.empty() || text.size() > menureg::kMaxList) return -1;
  } else if (d.text) {
    if (!plugmem::text(d.text, text)) menureg::raiseFreeing(label, text);
  }
  if (d.kind == 3 && (d.min > d.max || d.step <= 0)) return -1;
  d.size = 64;
  // These pointers serve clampValue, which reads d.text. They stop being valid once the strings
  // are moved into the item below.
  d.label = label.c_str();
  d.text = d.text ? text.c_str() : nullptr;
  d.value = menureg::clampValue(d, d.value);

  std::lock_guard<std::mutex> lock(regMutex);
  menureg::Page* p = menureg::findPage(page);
  if (!p || p->items.size() >= menureg::kMaxItems) return -1;
  // A kind 4 item names another page, which has to be registered before the item is added.
  if (d.kind == 4 && !menureg::findPage(d.target)) return -1;
  p->items.push_back({d, std::move(label), std::move(text)});
  // push_back may move the whole vector, and a short string keeps its characters inside the
  // object. So all items get fresh pointers, not just the new one. An item without text ends up
  // with an empty string here, not null.
  for (menureg::Item& it : p->items) {
    it.desc.label = it.label.c_str();
    it.desc.text = it.text.c_str();
  }
  ++menureg::version;
  return (int)p->items.size() - 1;
}

TORVALEN_API int menuItemInfo(int page, int item, MenuItemDesc* out, char* label, int labelSize, char* text,
                              int textSize) {
  if (!out) return -1;
  uint32_t size = 0;
  plugmem::in(&size, &out->size, sizeof size);
  if (size < 64) return -1;
  MenuItemDesc d;
  std::string l, t;
  {
    std::lock_guard<std::mutex> lock(regMutex);
    const menureg::Item* it = menureg::findItem(page, item);
    if (!it) return -1;
    d = it->desc;
    if (label && labelSize > 0) l = it->label;
    if (text && textSize > 0) t = it->text;
  }
  d.size = 64;
  // The copied label and text pointers lead into the registry, whose strings may go once the lock
  // is released. The caller gets the texts through its own buffers instead.
  d.label = nullptr;
  d.text = nullptr;
  d.callback = nullptr;
  d.user = nullptr;
  if (!plugmem::copy(out, &d, sizeof d) || !menureg::copyText(l, label, labelSize) ||
      !menureg::copyText(t, text, textSize))
    menureg::raiseFreeing(l, t);
  // Kind 0 is a valid answer, which is why failure is -1 here.
  return d.kind;
}

TORVALEN_API int menuItemSet(int page, int item, int value) {
  std::lock_guard<std::mutex> lock(regMutex);
  menureg::Item* it = menureg::findItem(page, item);
  if (!it) return 0;
  const int32_t v = menureg::clampValue(it->desc, value);
  // Setting the value an item already has succeeds but leaves the version alone, so the menu sees
  // no change.
  if (v != it->desc.value) {
    it->desc.value = v;
    ++menureg::version;
  }
  return 1;
}

TORVALEN_API int menuItemUse(int page, int item, int value) {
  menureg::Use u{nullptr, page, item, value, nullptr, 0};
  HMODULE owner;
  {
    std::lock_guard<std::mutex> lock(regMutex);
    menureg::Item* it = menureg::findItem(page, item);
    if (!it || it->desc.kind == 4 || it->desc.kind == 5) return 0;
    // Kind 0 stores nothing, and its callback gets the caller's value unclamped. For kinds 1 to 3
    // the clamped value is stored first and then passed on.
    if (it->desc.kind != 0) {
      const int32_t v = menureg::clampValue(it->desc, value);
      if (v != it->desc.value) {
        it->desc.value = v;
        ++menureg::version;
      }
      u.value = v;
    }
    // Everything the call needs is copied out under the lock. The callback then runs unlocked and
    // can call menuItemSet or menuPageAdd without deadlocking.
    u.fn = it->desc.callback;
    u.user = it->desc.user;
    owner = menureg::findPage(page)->module;
  }
  // An item without a callback still counts as used, since its value has been stored.
  if (!u.fn) return 1;
  // Off the game thread the callback runs plainly: the game thread's context
  // and plugin times are not touched, and a fault is charged at the tick.
  const bool game = core::onGameThread();
  if (game)
    plugins::runAs(owner, menureg::useGuarded, &u);
  else
    menureg::useGuarded(&u);
  if (!u.code) return 1;
  core::log("menu item %d of page %d (module %p) faulted in its callback: the page is removed", item, page,
            (void*)owner);
  {
    // The page is looked up again because the registry was unlocked during the callback, so the
    // page may have moved or gone.
    std::lock_guard<std::mutex> lock(regMutex);
    for (auto p = menureg::pages.begin(); p != menureg::pages.end(); ++p)
      if (p->id == page) {
        menureg::pages.erase(p);
        break;
      }
    ++menureg::version;
  }
  if (game)
    plugins::fault(owner, "a menu callback");
  else
    plugins::queueFault(owner, "a menu callback");
  return 0;
}

TORVALEN_API int menuPageInfo(int page, char* title, int titleSize) {
  std::string t, none;
  int items;
  {
    std::lock_guard<std::mutex> lock(regMutex);
    const menureg::Page* p = menureg::findPage(page);
    if (!p) return -1;
    if (title && titleSize > 0) t = p->title;
    items = (int)p->items.size();
  }
  if (!menureg::copyText(t, title, titleSize)) menureg::raiseFreeing(t, none);
  return items;
}

TORVALEN_API int menuPageList(int* ids, int capacity) {
  // menuPageAdd stops at kMaxPages, so the ids of all pages fit here.
  int taken[menureg::kMaxPages];
  int total, n = 0;
  {
    std::lock_guard<std::mutex> lock(regMutex);
    total = (int)menureg::pages.size();
    // Copying stops at capacity, but total still counts all pages: with 10 pages and room for 4, 4
    // ids are written and 10 is returned.
    for (; ids && n < total && n < capacity; ++n) taken[n] = menureg::pages[(size_t)n].id;
  }
  if (n) plugmem::out(ids, taken, sizeof(int) * (size_t)n);
  return total;
}

TORVALEN_API int menuPageOpen(int page) {
  std::lock_guard<std::mutex> lock(regMutex);
  if (!menureg::findPage(page)) return 0;
  // Only one request is held, so a later one replaces it until menuTakeOpen collects it.
  menureg::pendingOpen = page;
  return 1;
}

TORVALEN_API int menuTakeOpen(void) {
  std::lock_guard<std::mutex> lock(regMutex);
  const int32_t id = menureg::pendingOpen;
  menureg::pendingOpen = 0;
  // The page may have been removed since the request, so it is looked up again before its id is
  // handed out.
  return id && menureg::findPage(id) ? id : 0;
}

TORVALEN_API uint32_t menuRegistryVersion(void) {
  std::lock_guard<std::mutex> lock(regMutex);
  return menureg::version;
}
