/* Lumicade addon API, version 1.2.
 *
 * An addon is a plugin in the game's process (an .asi beside Lumicade.asi in
 * the mods folder) that adds pages and rows to Lumicade's menu. This header
 * is all an addon needs: plain C, also valid C++.
 *
 * Exports (plain C names, no decoration):
 *   int  lumicade_addon_info(AddonInfo *info);        required
 *   int  lumicade_addon_init(const AddonApi *api);    required
 *   void lumicade_addon_shutdown(void *ctx);          optional
 * Declare them with LUMICADE_ADDON_EXPORT.
 *
 * How an addon lives:
 * - Lumicade finds the module a minute or two after the game starts (and on
 *   Settings > Advanced > Addon Settings > Rescan Addons) and calls
 *   lumicade_addon_info once with a zeroed AddonInfo whose size is set. Fill
 *   in api_major/api_minor (LUMICADE_ADDON_API_MAJOR/MINOR), the id, a name
 *   and a version, and return 0. Anything else, or a fault, rejects it.
 * - The id: 1 to 64 bytes of ASCII letters, digits, '-', '.' and '_', not
 *   starting or ending with '.', without "..". Two loaded addons never share
 *   an id. An empty name shows the id.
 * - lumicade_addon_init receives the function table. Keep the pointer: it
 *   stays valid while the addon runs. Create pages and rows and set a tick
 *   here; return 0. Non-zero (or a fault) leaves the addon "Failed".
 * - Then, while it runs: the tick once a frame, row callbacks when the user
 *   uses a row. lumicade_addon_shutdown is called (with api->ctx) when the
 *   user or the master switch turns it off and when the menu unloads; never
 *   after unregister_addon, a failed init, repeated faults or an unload of
 *   the addon's own module.
 * - Every call into the addon runs behind a fault guard: a crash (access
 *   violation, illegal instruction, an exception nobody caught) is counted
 *   and the game goes on. Three faults inside 30 s (settings) switch the
 *   addon off for good, until the user switches it on again.
 * - Call the table's functions only on the thread and from inside the calls
 *   Lumicade makes into the addon (init, tick, callbacks, jobs). Pass api->ctx
 *   as the first argument of every one. After the addon was switched off, and
 *   for a call from another thread or from outside those calls (logged once),
 *   every function does nothing and answers LUMICADE_NOT_RUNNING (or 0 / the
 *   value noted beside it).
 * - Texts are UTF-8 and NUL-terminated; they are copied, so they need not
 *   outlive the call. Control characters are dropped and long texts cut.
 * - Nothing may be thrown out of a callback or entry point.
 */
#ifndef LUMICADE_ADDON_H
#define LUMICADE_ADDON_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
#define LUMICADE_ADDON_EXPORT extern "C" __declspec(dllexport)
extern "C" {
#else
#define LUMICADE_ADDON_EXPORT __declspec(dllexport)
#endif

#define LUMICADE_ADDON_API_MAJOR 1
#define LUMICADE_ADDON_API_MINOR 2

/* The game's handle of a ped, vehicle or object: two 64-bit words, both zero
 * for none. The same type as torvalen.h's; either header may come first. */
#ifndef TORVALEN_ENTITY_DEFINED
#define TORVALEN_ENTITY_DEFINED
typedef struct Entity {
  uint64_t a;
  uint64_t b;
} Entity;
#endif

/* Filled by lumicade_addon_info. 212 bytes. */
typedef struct AddonInfo {
  uint32_t size;      /* 212, set by Lumicade */
  uint32_t api_major; /* must be 1 */
  uint32_t api_minor; /* 0 to 2 */
  uint32_t reserved;
  char id[65];      /* see above; byte 64 is forced to 0 */
  char name[97];    /* shown in the menu; byte 96 is forced to 0 */
  char version[33]; /* shown as given; byte 32 is forced to 0 */
  char reserved2;
} AddonInfo;

/* Handed to event handlers. 32 bytes; valid during the handler call only. */
typedef struct AddonEvent {
  uint32_t size; /* 32 */
  uint32_t type; /* LUMICADE_EVENT_... */
  double time;   /* seconds (only differences mean anything) */
  const void *data;
  uint64_t data_size;
} AddonEvent;

/* Results of the functions that return an int code. */
#define LUMICADE_OK 0
#define LUMICADE_NOT_DONE 1       /* the game did not do it */
#define LUMICADE_BAD_ARGUMENT 2   /* null pointer, bad text or number */
#define LUMICADE_UNKNOWN_HANDLE 3 /* no such page, item, subscription or entity of this addon */
#define LUMICADE_QUEUE_FULL 4
#define LUMICADE_LIMIT_REACHED 7
#define LUMICADE_NOT_RUNNING 8 /* the addon is not running (switched off, gone) */
#define LUMICADE_NOT_IN_JOB 9

/* api->start_reason */
#define LUMICADE_START_FIRST 0   /* just found */
#define LUMICADE_START_RESTART 3 /* switched on again by the user */

/* Event types (subscribe_event). */
#define LUMICADE_EVENT_MENU_OPENED 1
#define LUMICADE_EVENT_MENU_CLOSED 2
#define LUMICADE_EVENT_ENTITY_SPAWNED 3 /* u32 kind (0 ped, 1 vehicle), u32 0, u64 model, Entity */
#define LUMICADE_EVENT_MODEL_CHANGED 4  /* u64 old model, u64 new model */
#define LUMICADE_EVENT_EFFECTS_OFF 5
#define LUMICADE_EVENT_DATA_RELOADED 6
#define LUMICADE_EVENT_TELEPORTED 7      /* f32 x, y, z, u32 in water */
#define LUMICADE_EVENT_CLEAN_RECORDING 8 /* u32 1 on, 0 off */

/* set_availability levels. */
#define LUMICADE_NORMAL 0
#define LUMICADE_EXPERIMENTAL 1
#define LUMICADE_NOT_IN_THIS_BUILD 2

/* Handles: a page handle counts from 1 in creation order. An item handle is
 * page << 25 | generation << 17 | item number; clear_page makes every old
 * item handle of the page unknown, however often it is called, and no item
 * handle is handed out twice while the addon runs (a page that has handed
 * out some 33 million goes on with another page part in its item handles).
 * After the addon is switched off and on again, page and item handles count
 * from 1 again: drop every handle kept from before. 0 is never a handle. */
typedef uint32_t LumicadePage;
typedef uint32_t LumicadeItem;

/* Callbacks; each gets the user pointer given with it first. */
typedef void (*LumicadeTickFn)(void *user, double dt);
typedef void (*LumicadeJobFn)(void *user, void *ctx);
typedef void (*LumicadeActionFn)(void *user);
typedef void (*LumicadeToggleFn)(void *user, bool on);
typedef void (*LumicadeIntFn)(void *user, int value);   /* int sliders and lists */
typedef void (*LumicadeFloatFn)(void *user, float value);
typedef void (*LumicadeInputFn)(void *user, const char *text);
typedef void (*LumicadeInfoFn)(void *user, char *buffer, uint32_t size); /* size 128 */
typedef void (*LumicadeEventFn)(void *user, const AddonEvent *event);

/* The table handed to lumicade_addon_init. 376 bytes; slot n at 48 + 8n. */
typedef struct AddonApi {
  uint32_t size;         /* 376 */
  uint32_t api_major;    /* 1 */
  uint32_t api_minor;    /* 2: the table is always complete */
  uint32_t start_reason; /* LUMICADE_START_... */
  uint32_t menu_major, menu_minor, menu_patch;
  uint32_t game_build; /* the game image's time stamp */
  const char *menu_version;
  void *ctx; /* first argument of every function below */

  /* 0: the per-frame tick (null stops it). OK or NOT_RUNNING. */
  int (*set_tick)(void *ctx, LumicadeTickFn fn, void *user);
  /* 1: stop for good (shutdown is not called). */
  int (*unregister_addon)(void *ctx);
  /* 2: a job for the menu's worker (name, fn, user): fn(user, ctx) runs
   * later, where it may wait for the game; the spawns work only there.
   * BAD_ARGUMENT for a null fn, QUEUE_FULL past 8 waiting jobs (settings). */
  int (*queue_job)(void *ctx, const char *name, LumicadeJobFn fn, void *user);
  /* 3: a new page; its handle, 0 for a null title or past the page limit. */
  LumicadePage (*add_page)(void *ctx, const char *title);
  /* 4: a hidden page gets no link rows. */
  int (*set_page_visible)(void *ctx, LumicadePage page, int visible);
  /* 5-11: rows, appended to the page; each gives the item, or 0 when refused
   * (bad page, null label, past the item limit, bad range, or a page whose
   * item handles are spent: that page refuses every add from then on, also
   * after clear_page). */
  LumicadeItem (*add_action)(void *ctx, LumicadePage page, const char *label, const char *help, LumicadeActionFn fn,
                             void *user);
  LumicadeItem (*add_toggle)(void *ctx, LumicadePage page, const char *label, const char *help, int on,
                             LumicadeToggleFn fn, void *user);
  /* format: one %d or %i with flags, width and precision of up to two digits
   * and text around it; anything else gives "%d". */
  LumicadeItem (*add_int)(void *ctx, LumicadePage page, const char *label, const char *help, int value, int min,
                          int max, int step, const char *format, LumicadeIntFn fn, void *user);
  /* format: one of %f %F %g %G %e %E (as for add_int); default "%.2f".
   * Bounds and steps that are infinite or NaN are refused. */
  LumicadeItem (*add_float)(void *ctx, LumicadePage page, const char *label, const char *help, float value,
                            float min, float max, float step, const char *format, LumicadeFloatFn fn, void *user);
  /* 1 to 128 options. */
  LumicadeItem (*add_list)(void *ctx, LumicadePage page, const char *label, const char *help,
                           const char *const *options, uint32_t count, int index, LumicadeIntFn fn, void *user);
  /* A link to another page of this addon. */
  LumicadeItem (*add_submenu)(void *ctx, LumicadePage page, const char *label, const char *help,
                              LumicadePage target);
  /* A row whose value fn writes (128 bytes) whenever the row is drawn. */
  LumicadeItem (*add_info)(void *ctx, LumicadePage page, const char *label, const char *help, LumicadeInfoFn fn,
                           void *user);
  /* 12-18: change an item; OK or UNKNOWN_HANDLE. The set_ value functions do
   * not call the item's callback. */
  int (*set_label)(void *ctx, LumicadeItem item, const char *text);
  int (*set_availability)(void *ctx, LumicadeItem item, uint32_t level);
  int (*set_toggle)(void *ctx, LumicadeItem item, int on);
  int (*set_int)(void *ctx, LumicadeItem item, int value);
  int (*set_float)(void *ctx, LumicadeItem item, float value);
  int (*set_list_index)(void *ctx, LumicadeItem item, int index);
  int (*remove_item)(void *ctx, LumicadeItem item);
  /* 19: an on-screen notice (at most one per 400 ms, settings). */
  void (*notify_user)(void *ctx, const char *text);
  /* 20: a line of Torvalen.log; level 0 info, 1 warning, 2 error (40 lines
   * per 10 s, settings). */
  void (*write_log)(void *ctx, int level, const char *text);
  /* 21-22: events (LUMICADE_EVENT_..., handed over once a frame). subscribe
   * gives the subscription's id, 0 when refused; unsubscribe OK or
   * UNKNOWN_HANDLE. */
  int (*subscribe_event)(void *ctx, uint32_t type, LumicadeEventFn fn, void *user);
  int (*unsubscribe_event)(void *ctx, int id);
  /* 23-25: pages and items. */
  int (*clear_page)(void *ctx, LumicadePage page);
  int (*set_item_visible)(void *ctx, LumicadeItem item, int visible);
  int (*set_help)(void *ctx, LumicadeItem item, const char *text);
  /* 26-29: this addon's folder (UTF-8, ending in a backslash; LIMIT_REACHED
   * and "" when out is too small); the menu's state (1 open, 2 Clean
   * Recording, 4 overlay hidden from capture); entries for the catalogues
   * (list 0 vehicles, 1 peds, 2 scenarios; key 0 hashes the name) and places:
   * names of 1 to 64 bytes, categories up to 48, no '|' or control bytes. */
  int (*get_data_folder)(void *ctx, char *out, uint32_t size);
  uint32_t (*get_ui_state)(void *ctx);
  int (*add_data_entry)(void *ctx, int list, const char *category, const char *name, uint64_t key);
  int (*add_location)(void *ctx, const char *name, float x, float y, float z, const char *region,
                      const char *district, const char *category);
  /* 30: a heading row. 31: a row that asks for a text (prompt, start text). */
  LumicadeItem (*add_text)(void *ctx, LumicadePage page, const char *text);
  LumicadeItem (*add_input)(void *ctx, LumicadePage page, const char *label, const char *help, const char *prompt,
                            const char *text, LumicadeInputFn fn, void *user);
  int (*set_input_text)(void *ctx, LumicadeItem item, const char *text);
  /* 33: keep a toggle, int, float, list or input row's value across game
   * starts (values.ini in the folder); a saved value comes back through the
   * row's callback at the next frame. 34-37: spawn (inside a job only, else
   * NOT_IN_JOB) and delete what this addon spawned. 38-39: a model's key by
   * name, and its kind (0 ped, 1 vehicle, 2 object, -1 none). 40: the
   * player's x, y, z and heading; NOT_DONE without a player. */
  int (*keep_value)(void *ctx, LumicadeItem item, int keep);
  int (*spawn_vehicle)(void *ctx, uint64_t model, float x, float y, float z, float heading, Entity *out);
  int (*spawn_ped)(void *ctx, uint64_t model, float x, float y, float z, float heading, Entity *out);
  int (*spawn_object)(void *ctx, uint64_t model, float x, float y, float z, float heading, Entity *out);
  int (*delete_entity)(void *ctx, const Entity *entity);
  uint64_t (*model_hash)(void *ctx, const char *name);
  int (*model_kind)(void *ctx, uint64_t model);
  int (*get_player_position)(void *ctx, float out[4]);
} AddonApi;

#ifdef __cplusplus
}
#define LUMICADE_ADDON_ASSERT(c, m) static_assert(c, m)
#else
#define LUMICADE_ADDON_ASSERT(c, m) _Static_assert(c, m)
#endif

LUMICADE_ADDON_ASSERT(sizeof(void *) == 8, "addons are 64-bit");
LUMICADE_ADDON_ASSERT(sizeof(AddonInfo) == 212, "AddonInfo is 212 bytes");
LUMICADE_ADDON_ASSERT(offsetof(AddonInfo, id) == 16, "AddonInfo.id at 16");
LUMICADE_ADDON_ASSERT(offsetof(AddonInfo, name) == 81, "AddonInfo.name at 81");
LUMICADE_ADDON_ASSERT(offsetof(AddonInfo, version) == 178, "AddonInfo.version at 178");
LUMICADE_ADDON_ASSERT(sizeof(AddonEvent) == 32, "AddonEvent is 32 bytes");
LUMICADE_ADDON_ASSERT(offsetof(AddonEvent, time) == 8, "AddonEvent.time at 8");
LUMICADE_ADDON_ASSERT(offsetof(AddonEvent, data) == 16, "AddonEvent.data at 16");
LUMICADE_ADDON_ASSERT(offsetof(AddonEvent, data_size) == 24, "AddonEvent.data_size at 24");
LUMICADE_ADDON_ASSERT(sizeof(Entity) == 16, "Entity is 16 bytes");
LUMICADE_ADDON_ASSERT(sizeof(AddonApi) == 376, "AddonApi is 376 bytes");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, start_reason) == 12, "start_reason at 12");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, game_build) == 28, "game_build at 28");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, menu_version) == 32, "menu_version at 32");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, ctx) == 40, "ctx at 40");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_tick) == 48 + 8 * 0, "slot 0");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, unregister_addon) == 48 + 8 * 1, "slot 1");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, queue_job) == 48 + 8 * 2, "slot 2");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_page) == 48 + 8 * 3, "slot 3");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_page_visible) == 48 + 8 * 4, "slot 4");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_action) == 48 + 8 * 5, "slot 5");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_toggle) == 48 + 8 * 6, "slot 6");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_int) == 48 + 8 * 7, "slot 7");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_float) == 48 + 8 * 8, "slot 8");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_list) == 48 + 8 * 9, "slot 9");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_submenu) == 48 + 8 * 10, "slot 10");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_info) == 48 + 8 * 11, "slot 11");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_label) == 48 + 8 * 12, "slot 12");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_availability) == 48 + 8 * 13, "slot 13");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_toggle) == 48 + 8 * 14, "slot 14");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_int) == 48 + 8 * 15, "slot 15");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_float) == 48 + 8 * 16, "slot 16");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_list_index) == 48 + 8 * 17, "slot 17");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, remove_item) == 48 + 8 * 18, "slot 18");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, notify_user) == 48 + 8 * 19, "slot 19");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, write_log) == 48 + 8 * 20, "slot 20");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, subscribe_event) == 48 + 8 * 21, "slot 21");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, unsubscribe_event) == 48 + 8 * 22, "slot 22");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, clear_page) == 48 + 8 * 23, "slot 23");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_item_visible) == 48 + 8 * 24, "slot 24");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_help) == 48 + 8 * 25, "slot 25");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, get_data_folder) == 48 + 8 * 26, "slot 26");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, get_ui_state) == 48 + 8 * 27, "slot 27");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_data_entry) == 48 + 8 * 28, "slot 28");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_location) == 48 + 8 * 29, "slot 29");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_text) == 48 + 8 * 30, "slot 30");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, add_input) == 48 + 8 * 31, "slot 31");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, set_input_text) == 48 + 8 * 32, "slot 32");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, keep_value) == 48 + 8 * 33, "slot 33");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, spawn_vehicle) == 48 + 8 * 34, "slot 34");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, spawn_ped) == 48 + 8 * 35, "slot 35");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, spawn_object) == 48 + 8 * 36, "slot 36");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, delete_entity) == 48 + 8 * 37, "slot 37");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, model_hash) == 48 + 8 * 38, "slot 38");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, model_kind) == 48 + 8 * 39, "slot 39");
LUMICADE_ADDON_ASSERT(offsetof(AddonApi, get_player_position) == 48 + 8 * 40, "slot 40");

#endif /* LUMICADE_ADDON_H */
