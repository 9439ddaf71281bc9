// Torvalen plugin API.
//
// Plugins (*.asi beside Torvalen.dll) include this header and link against
// Torvalen.dll. Every function is a plain C export; texts are UTF-8.
//
// Where code runs:
// - Scripts (scriptRegister) run as fibers on the game's script thread, once
//   a frame or after the wait they ask for. Natives may be called only there,
//   or from a callback the hook runs for a plugin (keyboard, event and menu
//   callbacks). A native call anywhere else returns zeros.
// - Functions marked "Any thread" may be called from anywhere, including a
//   plugin's DllMain and its own threads.
// - Texts written into a caller's buffer are cut to fit (always ended with a
//   zero byte); the function returns the text's full length, so a caller can
//   ask for the length with a null buffer first.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#ifdef __cplusplus
#define TORVALEN_EXTERN_C extern "C"
#else
#define TORVALEN_EXTERN_C
#endif

#if defined(TORVALEN_BUILDING_HOOK)
#define TORVALEN_API TORVALEN_EXTERN_C __declspec(dllexport)
#else
#define TORVALEN_API TORVALEN_EXTERN_C __declspec(dllimport)
#endif

// ---- Log -------------------------------------------------------------------

// Writes text as one line of Torvalen.log (time-stamped, flushed at once).
// Any thread.
TORVALEN_API void logLine(const char* text);

// Writes the full path of Torvalen.log into out; returns the path's length.
// Any thread.
TORVALEN_API int getLogPath(char* out, int outSize);

// Switches the perf log on (non-zero) or off: every 10 s while on, the hook
// logs the game thread's share of the frame. Any thread.
TORVALEN_API void setPerfLog(int on);

// ---- Game image and build ----------------------------------------------------

// The base address of the game image, or null before the hook found it.
// Any thread.
TORVALEN_API void* getGameBase(void);

// The game image's base; its size in bytes goes to *sizeOut when sizeOut is
// not null (0 while there is no image). Any thread.
TORVALEN_API void* getGameImage(uint64_t* sizeOut);

// The game build id (the image's PE time stamp), 0 before it is known.
// Any thread.
TORVALEN_API uint32_t getGameVersion(void);

// 1 when the running build is one whose memory layout the hook knows
// (Xbox Series 1.0.2.1), else 0. Check it before touching game memory.
// Any thread.
TORVALEN_API int gameStoryKnown(void);

// Writes the build's name ("Xbox Series 1.0.2.1"), or an empty text for an
// unknown build; returns its length. Any thread.
TORVALEN_API int getGameBuildName(char* out, int outSize);

// Writes which emulation layer runs the game, for example
// "larp (larp.exe; game image larp-image-game.exe)"; returns its length.
// Any thread.
TORVALEN_API int getLayerName(char* out, int outSize);

// ---- Natives ---------------------------------------------------------------
//
// A native call: nativeInit(id), then one nativePush64 per 64-bit argument
// (at most 32), then nativeCall. Push a 32-bit int, bool or hash
// zero-extended, a float as its 32-bit pattern in the low half, an entity as
// its two words, a position as two words (x and y, then z and 0).

// 1 when the native has a handler in the running game, else 0. Any thread.
TORVALEN_API int nativeExists(uint64_t id);

// How many natives the hook bound in the running game (0 before binding).
// Any thread.
TORVALEN_API uint32_t getNativeCount(void);

// Starts a native call. Script thread only (ignored elsewhere).
TORVALEN_API void nativeInit(uint64_t id);

// Appends one 64-bit argument; a 33rd and later one is dropped. Script thread
// only (ignored elsewhere).
TORVALEN_API void nativePush64(uint64_t value);

// Calls the native and returns the hook's 16 result words. They last only
// until the next native call: copy what you need. Zeros when the call was
// refused (not on the script thread, native not in this build) or the native
// faulted; a native that faults 3 calls in a row is not called again until
// the game restarts. Calling again without nativeInit repeats the call.
TORVALEN_API uint64_t* nativeCall(void);

// A watcher of a native: runs after the game's handler for every call the
// game's own scripts make of the native (never for calls of the hook or of
// plugins). args is a copy of the call's argument words, argCount how many
// were copied (at most 32), results the call's own result area: a watcher
// may change what the game's script reads. It runs on whichever game thread
// called the native and must not call natives.
typedef void (*NativeWatcher)(uint64_t nativeId, const uint64_t* args, int32_t argCount, uint64_t* results);

// Adds fn as a watcher of the native; at most 4 watchers a native. 1 when fn
// watches it (also when it already did), 0 when refused (not in a script or
// callback, null fn, native not bound, PLAYER_PED_ID, no room). A watcher
// cannot be removed: one that faults is dropped and counted as a fault of
// its plugin, and every watcher goes at a plugin reload (register again
// after loading). Script thread only.
TORVALEN_API int nativeWatch(uint64_t nativeId, NativeWatcher fn);

// ---- Scripts ---------------------------------------------------------------

// Registers a script: fn runs as a fiber on the game's script thread from the
// next frame on. It should loop forever and call scriptWait in every round.
// A fault stops the script and counts against the plugin. module is the
// plugin's own module handle (from its DllMain). Any thread.
TORVALEN_API void scriptRegister(HMODULE module, void (*fn)(void));

// The same as scriptRegister: one more script of the same plugin.
TORVALEN_API void scriptRegisterAdditionalThread(HMODULE module, void (*fn)(void));

// Stops every script of the module; a script waiting in scriptWait does not
// come back from it. Any thread.
TORVALEN_API void scriptUnregister(HMODULE module);

// Gives the frame back to the game: the script goes on after at least ms
// milliseconds (0: next frame). Only inside a script; elsewhere it returns
// at once.
TORVALEN_API void scriptWait(unsigned int ms);

// ---- Plugins ---------------------------------------------------------------
//
// A plugin may export `void TorvalenOnLoad(void)`: the hook calls it once,
// right after loading the plugin. At the game's start it runs on the hook's
// init thread, before any script does (natives and the exports meant for the
// game's script thread refuse there; phoneAppAdd is the exception); after a
// plugin reload it runs on the game's script thread, inside the frame's tick.
// A plugin's DllMain runs on the same thread. Plugins load from copies under the
// temporary folder, so their files can be replaced while the game runs; a
// plugin's GetModuleFileName of its own module still gives its real path.

// Asks for a reload of every plugin at the next frame (unload handlers run,
// scripts stop, modules are freed and loaded again from fresh copies).
// Returns 1 when a reload was already asked for, else 0. Any thread.
TORVALEN_API int pluginsReload(void);

// The same as pluginsReload, noting in the log that a plugin asked.
TORVALEN_API int requestPluginReload(void);

// Registers a handler that runs once at the next reload, before the module
// is freed; it may call natives. Any thread.
TORVALEN_API void unloadHandlerRegister(HMODULE module, void (*handler)(void));

// The number of plugin files of the last loading pass. Any thread.
TORVALEN_API int getPluginCount(void);

// Writes plugin index's file name into out and its status into *status
// (0 loaded, a Windows error code when it did not load, 0x20545601 when it
// was switched off after 3 faults, 0x20545602 when a reload kept its module
// (a hook of it stayed on, or another thread was in its code) and it stays
// stopped until the game restarts);
// returns the name's length. An index out of range writes an empty text,
// stores 1168 and returns -1. Any thread.
TORVALEN_API int getPluginInfo(int index, char* out, int outSize, int* status);

// Plugin index's smoothed time per frame in ms, its recent peak in *peak;
// -1.0 for a plugin not measured (not loaded) and for an index out of range
// (then *peak is left alone). Any thread.
TORVALEN_API float getPluginTime(int index, float* peak);

// ---- Hook keys -------------------------------------------------------------

// The virtual-key code of the console key (index 0) or the plugin reload key
// (index 1); 0 for none, -1 for another index. Any thread.
TORVALEN_API int getHookKey(int index);

// Sets hook key index (0 console, 1 reload) to a virtual-key code (0 for
// none) and saves it in Torvalen.ini. Script thread only. Returns 1 when the
// key changed, 0 when refused (another thread, bad index, a mouse or pad
// code, or the other hook key's code).
TORVALEN_API int setHookKey(int index, unsigned int code);

// ---- Keyboard handlers -------------------------------------------------------
//
// Once a frame the hook compares every key's state (codes 1 to 254, mouse
// buttons included) with the frame before and sends each change to every
// registered handler, in registration order, on the script thread (natives
// may be called from a handler). Pad buttons come as the codes 0xC3 to 0xDA
// (VK_GAMEPAD_A ...; 0xC9 and 0xCA are the left and right triggers). A key
// pressed and released between two frames gives no event. Keyboard keys
// count only while the game's window is in front; losing it releases them.
// The console key and the reload key never reach handlers, and no key does
// while the console is open.
//
// Arguments: vk, repeats (always 1), scanCode, isExtended (always 0),
// isWithAlt (Alt held), wasDownBefore and isUpNow (both 0 for a press, both
// 1 for a release).
typedef void (*KeyboardHandler)(uint32_t vk, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                                int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow);

// Adds a handler (the same one twice gets every event twice). A handler that
// faults is unregistered at once and counts one fault against its plugin.
// Any thread.
TORVALEN_API void keyboardHandlerRegister(KeyboardHandler handler);

// Removes every registration of the handler. Any thread.
TORVALEN_API void keyboardHandlerUnregister(KeyboardHandler handler);

// ---- Game input ----------------------------------------------------------------
//
// Keeping input from the game: a block asked for during a frame takes effect
// at the end of that frame's tick and holds until the end of the next one, so
// ask again every frame for as long as it should last (it lapses 500 ms after
// the ticks stop). Blocks never hide anything from plugins: keyboard handlers,
// getPadState and getMouseState still see it all.

// Kinds for blockGameInput, ORed.
#define TORVALEN_BLOCK_KEYBOARD 1 /* every GetAsyncKeyState read returns 0 */
#define TORVALEN_BLOCK_PADS 2     /* the game's pads lose the D-pad, A and B */
#define TORVALEN_BLOCK_MOUSE 4    /* clicks and the wheel over the game window */

// Blocks the kinds for this frame. Any thread.
TORVALEN_API void blockGameInput(int kinds);

// Blocks one virtual key (1 to 255; other values are ignored) from the game's
// GetAsyncKeyState for this frame. Any thread.
TORVALEN_API void blockGameKey(int vk);

// One pad, in the XInput gamepad layout (12 bytes). Buttons: 0x0001 up,
// 0x0002 down, 0x0004 left, 0x0008 right, 0x0010 start, 0x0020 back, 0x0040
// left stick, 0x0080 right stick, 0x0100 left shoulder, 0x0200 right
// shoulder, 0x1000 A, 0x2000 B, 0x4000 X, 0x8000 Y. Triggers 0 to 255; sticks
// up and right positive.
typedef struct GamepadState {
  uint16_t buttons;
  uint8_t leftTrigger;
  uint8_t rightTrigger;
  int16_t leftX, leftY, rightX, rightY;
} GamepadState;

// The state of every pad the game reads (XInput pads, and pads the emulation
// layer reads through SDL 3) merged into one: buttons ORed, the larger
// trigger, the stick pushed furthest. Returns 1 when a pad was read, 0 when
// none was. Script thread only: elsewhere (and for a null out) it returns 0,
// zeroing *out when out is not null.
TORVALEN_API int getPadState(GamepadState* out);

// The kind of pad last used: 0 none seen yet, 1 XInput, 2 a PlayStation pad
// (through SDL), 3 another SDL pad. Script thread only (elsewhere 0).
TORVALEN_API int getPadKind(void);

// The mouse over the game window. Set size to sizeof(MouseState) first.
typedef struct MouseState {
  uint32_t size;     // set by the caller, at least 24
  float x, y;        // cursor over the client area, 0..1 inside it
  int32_t inside;    // 1 when the cursor is inside the client area
  uint32_t buttons;  // bit 0 left, bit 1 right, bit 2 middle (blocked or not)
  int32_t wheel;     // sum of every wheel turn since the start, 120 a notch
} MouseState;

// Fills *out and returns 1 while a window of the game is in front; returns
// 0 (with only buttons and wheel set) when it is not, and 0 without writing
// for a null out or a size below 24. Any thread.
TORVALEN_API int getMouseState(MouseState* out);

// ---- Hook information ------------------------------------------------------

// The hook's version packed as (major << 16) | (minor << 8) | patch.
// Any thread.
TORVALEN_API int getHookVersion(void);

// Writes the hook's build text, for example "0.13.0 dev 48e0e7f"; returns its
// length. Any thread.
TORVALEN_API int getHookBuild(char* out, int outSize);

// Whether an export of this hook works in the running game: 1 it exists and
// works, 0 it exists but cannot work now (hook off, unknown build, an
// engine pattern it needs was not found, or, for the vehicle-part exports,
// the game's part code is not as expected), -1 no such export (or a null or
// empty name). Ask before relying on a newer export. Any thread.
TORVALEN_API int getHookFeature(const char* exportName);

// ---- Memory and code hooks -----------------------------------------------------
//
// Game memory may be read and written only through these (or behind your own
// checks): a range that is not all committed and accessible is refused, a
// fault during the copy is caught.

// Copies n bytes (1 to 64 MiB) from address to out; 1 done, 0 refused (null
// out, a range outside 0x10000..0x7FFFFFFEFFFF or not all readable) or the
// copy faulted (out may then hold part of it). Any thread.
TORVALEN_API int memRead(const void* address, void* out, size_t n);

// Copies n bytes from in to address; 1 done, 0 refused: only pages that are
// plainly writable (not executable) are written; change code with
// hookInstall. Any thread.
TORVALEN_API int memWrite(void* address, const void* in, size_t n);

// Detours target to detour; *trampoline receives the way to the target's own
// code (use it only after a non-zero result). When length is 1 to 64, the
// length bytes at target must equal expected or nothing is hooked (logged);
// length 0 skips the check. One plugin hook per target. Returns the hook's id
// (1 or more, never reused) or 0. module is the plugin's own module: its
// hooks are removed when it is switched off or plugins reload. Any thread.
TORVALEN_API int hookInstall(HMODULE module, void* target, void* detour, void** trampoline, const void* expected,
                             int length);

// Writes length bytes (1 to 64) of code at address with every other thread of
// the process held, under the same lock as the hook's own code hooks, so two
// writers never hold each other. The threads are listed again once all are
// held; a thread that appeared meanwhile, or one that could not be held,
// refuses the write. Returns the number of threads held (0 or more), or: -1
// the threads could not be listed, -2 a held thread was stopped inside the
// bytes, -3 the protection could not be changed, -4 a thread could not be
// held, did not stop in time or appeared meanwhile (nothing written: try
// again later), -5 refused
// (bad arguments, or the hook is standing down). Any thread.
TORVALEN_API int codeWrite(void* address, const void* bytes, int length);

// Removes a hook by id: 1 removed cleanly, 0 no such hook or it could not be
// undone (the id is gone either way). Any thread.
TORVALEN_API int hookRemove(int id);

// The first place in the game image's code where pattern matches, or null.
// pattern: bytes as two hex digits, "?" or "??" for any byte, spaces between
// tokens optional; at least 4 fixed bytes. *count (when count is not null)
// gets the number of matches, at most 16. Any thread, once the game image is
// known.
TORVALEN_API void* patternFind(const char* pattern, int* count);

// Writes the report on the hook's engine patterns, for example "7 of 7
// engine patterns resolved" or "6 of 7 engine patterns resolved; not found:
// pin"; returns its length. Any thread.
TORVALEN_API int getPatterns(char* buffer, int size);

// ---- Game saves --------------------------------------------------------------
//
// The game's save requests (the save operations 0 and 1 and the free-roam
// autosave) can be kept waiting while a plugin changes something that must
// not reach a save. A held request is answered "queued" to the game and is
// handed to the game when the hold ends.

// Holds the game's save requests from now for ms milliseconds (a later call
// moves the end: renew it every frame for as long as needed); 0 ends the
// hold, and the waiting requests go to the game on the next frame. Returns
// the waiting requests' bits (0x1 save op 0, 0x2 save op 1, 0x4 autosave),
// 0 for a first call with 0, -1 when not in a script or callback or when the
// game's save natives cannot be hooked (a hook a thread hold refused is tried
// again by a later call). Script thread only.
TORVALEN_API int32_t holdGameSaves(uint32_t ms);

// Forgets waiting requests (bits as holdGameSaves gives them): they never
// reach the game. Any thread.
TORVALEN_API void dropHeldSaves(uint32_t bits);

// 1 while the game's autosave job runs, 0 when it does not, -1 when this game
// build's autosave job was not found. Any thread.
TORVALEN_API int32_t autosaveRunning(void);

// ---- Events ------------------------------------------------------------------
//
// Plugins talk to each other through named events. An event is a name (1 to
// 128 bytes of a-z, A-Z, 0-9, '-', '.', ':' and '_'; compared case-sensitively)
// and a UTF-8 JSON payload of at most 32768 bytes (not parsed). Events posted
// in one frame (at most 1024) reach the subscribers on the game's script
// thread during the next frame, in posting order; a handler may call natives.
// The hook posts its own events when the story game changes:
// "player_spawned", "player_died", "entered_vehicle", "left_vehicle" and
// "mission_started", "mission_ended", "save_started", "save_done" (payload
// {}), and "wanted_changed" with {"level":N,"was":M}.

// A subscriber: both texts are valid only during the call.
typedef void (*EventHandler)(const char* name, const char* json, void* user);

// Queues an event (json null means the text "null"). Returns 1 when queued,
// and also when nobody subscribes (then it is dropped unseen); 0 for a bad
// name or payload, or when 1024 events wait already. Any thread.
TORVALEN_API int eventEmit(const char* name, const char* json);

// Subscribes fn to one event name, or to every event with "*"; user is
// handed back to fn. A handler that faults is unsubscribed and counts as a
// fault of the plugin. Returns the subscription id (1 or more, never
// reused), or 0 when refused (null fn or name, bad name, 4096 subscriptions
// exist). A plugin's subscriptions go when it is switched off or reloaded.
// Any thread.
TORVALEN_API int eventSubscribe(HMODULE module, const char* name, EventHandler fn, void* user);

// Removes a subscription: 1 done, 0 when no subscription has that id.
// Any thread.
TORVALEN_API int eventUnsubscribe(int id);

// ---- Menu registry -------------------------------------------------------------
//
// Plugins contribute menu pages and items; a menu plugin lists, shows and
// uses them. The hook draws nothing: it keeps the records, checks them,
// clamps values and runs item callbacks behind a fault guard. A callback that
// faults removes its page and counts as a fault of the plugin. A plugin's
// pages go when it is switched off or reloaded (it adds them again after a
// reload, with new ids). All functions: any thread.

// An item callback: the page id, the item's index in the page, the value.
typedef void (*MenuItemCallback)(int32_t page, int32_t item, int32_t value, void* user);

// Item kinds (MenuItemDesc.kind) and the value the hook keeps:
//   0 action: always 0 (menuItemUse passes its value on untouched)
//   1 toggle: 0 or 1
//   2 list: the index of a line of text (the choices, one per line)
//   3 integer slider: min .. max (step, above 0, is for the menu)
//   4 link to page target: always 0, cannot be used
//   5 shown only: always 0, cannot be used

// An item's description, 64 bytes. Set size to sizeof(MenuItemDesc) (at
// least 64). label: 1 to 256 bytes. text: for a list 1 to 4096 bytes, else
// may be null.
typedef struct MenuItemDesc {
  uint32_t size;
  int32_t kind;
  const char* label;
  const char* text;
  int32_t value;
  int32_t min;
  int32_t max;
  int32_t step;
  int32_t target;
  uint8_t reserved[4];
  MenuItemCallback callback;
  void* user;
} MenuItemDesc;

// Adds a page titled title (1 to 128 bytes); returns its id (1 or more,
// never reused), or 0 when refused (1024 pages exist).
TORVALEN_API int menuPageAdd(HMODULE module, const char* title);

// Adds an item at the end of a page (at most 2000); the value is clamped as
// its kind says. Returns the item's index, or -1 when refused.
TORVALEN_API int menuItemAdd(int page, const MenuItemDesc* desc);

// Reads an item: fills *out (its size set to at least 64 by the caller;
// label, text, callback and user come back null) and copies the label and
// text into the buffers when not null (cut to fit, never inside a
// character). Returns the kind, or -1 when there is no such item.
TORVALEN_API int menuItemInfo(int page, int item, MenuItemDesc* out, char* label, int labelSize, char* text,
                              int textSize);

// Sets an item's value (clamped; no callback runs). 1 done, 0 no such item.
TORVALEN_API int menuItemSet(int page, int item, int value);

// Uses an item on the user's behalf: stores the clamped value (toggle, list,
// slider) and calls its callback with it (an action gets value as given).
// Natives may be called from the callback only when this is called on the
// game's script thread. 1 done, 0 no such item, a link or info item, or the
// callback faulted (its page is then removed).
TORVALEN_API int menuItemUse(int page, int item, int value);

// A page's item count, its title copied into title; -1 when no such page.
TORVALEN_API int menuPageInfo(int page, char* title, int titleSize);

// The number of pages; writes the first capacity page ids (in the order
// added) into ids when not null.
TORVALEN_API int menuPageList(int* ids, int capacity);

// Asks the menu to open a page: 1 when the page exists, else 0.
TORVALEN_API int menuPageOpen(int page);

// Takes the page asked for (the request is cleared); 0 when none or gone.
TORVALEN_API int menuTakeOpen(void);

// The registry's change counter: re-read the registry when it changed.
TORVALEN_API uint32_t menuRegistryVersion(void);

// ---- Drawing, textures and notifications -------------------------------------
//
// The overlay is a transparent window over the game. Positions and sizes are
// fractions of the game window (x and widths of its width, y, heights, text
// sizes and line widths of its height); values outside 0..1 are clipped.
// Colours are 0xRRGGBBAA. Every drawing call queues one command for the
// current frame only: draw again every frame (from a script, after
// scriptWait) to keep something on screen. A frame equal to the one before
// costs the painter nothing. Drawing calls never fail; a refused call (alpha
// 0, a null text, a value that is not a number or beyond +-1,000,000 where
// checked) draws nothing. Any thread, but only calls made during the game's
// frame (from scripts and handlers) are shown.

// A filled rectangle.
TORVALEN_API void drawRect(float x, float y, float w, float h, unsigned int rgba);

// A UTF-8 text in font 0; size is the line height as a fraction of the window
// height (at least 6 pixels); align 0 starts at x, 1 centres on x, 2 ends at
// x; y is the top of the line.
TORVALEN_API void drawText(const char* utf8, float x, float y, float size, unsigned int rgba, int align);

// The same in one of six fonts: 0 Segoe UI semibold, 1 Impact, 2 Bahnschrift
// bold condensed, 3 Bahnschrift semibold semi-condensed, 4 Bahnschrift light,
// 5 Georgia (above 5: 0). A font the system lacks is drawn in an installed
// one.
TORVALEN_API void drawTextFont(const char* utf8, float x, float y, float size, unsigned int rgba, int align,
                               unsigned int font);

// The width of a text in font 0 at this size, as a fraction of the game
// window's width (trailing blanks count); 0 for a null text or while no game
// window is known.
TORVALEN_API float getTextWidth(const char* utf8, float size);

// A texture (from createTexture...) in the rectangle; h <= 0 keeps the
// picture's aspect ratio. alpha is the opacity 0..1. An id without a texture
// draws nothing.
TORVALEN_API void drawImage(int texture, float x, float y, float w, float h, float alpha);

// A texture added onto what lies beneath (light, glow), tinted by the colour;
// the alpha byte is the strength (128 adds it once, 255 nearly twice).
// Skipped inside a mask section.
TORVALEN_API void drawImageAdd(int texture, float x, float y, float w, float h, unsigned int rgba);

// A line from (x1, y1) to (x2, y2); width is a fraction of the window height.
TORVALEN_API void drawLine(float x1, float y1, float x2, float y2, float width, unsigned int rgba);

// A filled polygon of count points (3..64), xy holding x, y pairs; crossing
// shapes fill even-odd.
TORVALEN_API void drawPoly(const float* xy, int count, unsigned int rgba);

// Starts a mask section: what is drawn until the matching endMask is kept
// only where the mask is opaque. alpha holds width x height bytes (1..512
// each), row by row from the top, stretched over the whole window. A null or
// bad mask still opens a section, drawn without a mask. Sections nest.
TORVALEN_API void beginMask(const unsigned char* alpha, int width, int height);

// Ends the innermost mask section (ignored when none is open).
TORVALEN_API void endMask(void);

// A texture from a picture file (PNG, JPEG, BMP, ... through the Windows
// Imaging Component), UTF-8 path, relative to the hook's folder unless
// absolute. Returns its id (the same id for the same path), or -1 when the
// file does not exist. Decoding happens when first drawn; a damaged picture
// or one larger than 8192 on a side draws nothing (and is logged).
// Any thread.
TORVALEN_API int createTexture(const char* utf8Name);

// A texture from width x height pixels (1..8192 each), 32-bit words
// 0xAARRGGBB with the colour already multiplied by alpha, rows from the top.
// The pixels are copied. Returns its id, or -1. Any thread.
TORVALEN_API int createTextureFromPixels(const unsigned int* pixels, int width, int height);

// Replaces the pixels of a texture made from pixels (the size may change);
// shown with the next repaint. 1 done, 0 refused. Any thread.
TORVALEN_API int setTexturePixels(int texture, const unsigned int* pixels, int width, int height);

// Frees a texture's decoded data; the id stays valid and draws again after
// decoding anew. Any thread.
TORVALEN_API void releaseTexture(int texture);

// Decodes file textures ahead on a thread of the hook (at most 64 queued), so
// that their first drawing does not wait for the file. Any thread.
TORVALEN_API void preloadTextures(const int* textures, int count);

// Shows a short notification card in the lower left of the game window for
// 4.5 s of the game being in view (at most five at a time; later ones wait,
// except that one added while five are showing takes the oldest one's place).
// Nothing for a null or empty text. Any thread.
TORVALEN_API void showNotification(const char* text);

// 1 while the game can be seen: a window of the game is in front, or the
// game is in plain view behind another program; else 0. Any thread.
TORVALEN_API int gameInView(void);

// ---- Console -----------------------------------------------------------------

// Writes the text that key vk types with the Shift, Ctrl and Alt keys as they
// are now held (for example "A" for 0x41 with Shift), cut to fit and always
// ended with a zero byte; returns the text's full length (1 to 31), or 0 for
// a key that types nothing (Enter, Tab, arrows, dead keys, vk 256 and up).
// Any thread.
TORVALEN_API int keyToText(unsigned int vk, char* buffer, int size);

// ---- Archive mods -----------------------------------------------------------
//
// Mods that change the game's archives are installed, listed and removed by
// the archive-mod tool torvrpf.exe (found through Torvalen.ini [torvrpf]
// exe=, %LOCALAPPDATA%\Torvalen\torvrpf\ or a torvrpf folder beside the
// hook). A request never waits for the tool: it returns a job id (1 or more)
// at once; poll rpfModJobState and rpfModJobOutput in later frames. Jobs run
// one at a time in the order asked. A refused request also gets a job, failed
// from the start, whose output says why. A tool run that does not end within
// 10 minutes is stopped and its job fails. All six: any thread.

// Writes a summary (the tool, the game folder, the mods folder and whether
// the tool's mod loader is in place), four lines; returns its length.
TORVALEN_API int rpfModInfo(char* buffer, int size);

// Installs the mod folder or zip at path (UTF-8; relative to the hook's
// folder unless absolute). Returns the job id.
TORVALEN_API int rpfModInstall(const char* path);

// Removes the installed mod of that name. Returns the job id.
TORVALEN_API int rpfModUninstall(const char* name);

// Lists the installed mods; the job's output is the tool's JSON list.
// Returns the job id.
TORVALEN_API int rpfModList(void);

// A job's state: -1 failed, 0 queued, 1 running, 2 done; -2 when no job of
// that id is held (the last 256 jobs are).
TORVALEN_API int rpfModJobState(int id);

// Writes what a job has to tell so far (the tool's output and the hook's own
// lines, the last 256 KiB at most); returns its full length, or -1 (and an
// empty text) when no job of that id is held.
TORVALEN_API int rpfModJobOutput(int id, char* buffer, int size);

// ---- Story services: entities, weapons, map markers -----------------------------
//
// An entity is the game's handle of a ped, vehicle or object: two 64-bit
// words, both zero for none. Pass it to natives as its two words. Lumicade's
// addon header defines the same type under the same guard.
#ifndef TORVALEN_ENTITY_DEFINED
#define TORVALEN_ENTITY_DEFINED
typedef struct Entity {
  uint64_t a;
  uint64_t b;
} Entity;
#endif

// Positions are four floats x, y, z, w. The four functions below wait frames
// for the game, so they work only inside a script (scriptRegister); anywhere
// else they return 0 and log why. On the known game build only. A model key is
// what GET_ENTITY_MODEL gives for an entity of that model. Each returns 1 on
// success, 0 otherwise (Torvalen.log says why). A wait ends when the game ends
// the task, or gives up after 300 frames and 12 s both: what a create makes
// after that is deleted as it lands (no one has its handle).

// Creates a ped at the position facing heading (degrees) and makes it
// visible; *out gets it (the empty entity on failure).
TORVALEN_API int spawnPed(uint64_t modelKey, const float* position, float heading, Entity* out);

// Creates a vehicle (only x, y and z of the position are read).
TORVALEN_API int spawnVehicle(uint64_t modelKey, const float* position, float heading, Entity* out);

// Creates an object (objects take no heading).
TORVALEN_API int spawnObject(uint64_t modelKey, const float* position, Entity* out);

// Gives the ped the weapon of that hash; 0 when the game turned the give down.
TORVALEN_API int giveWeapon(const Entity* ped, uint32_t weaponHash);

// Map markers: where natives may be called (a script or a plugin callback);
// elsewhere they return 0. All markers made through these go at a plugin
// reload. style 0 is the default marker.

// A marker at the position; returns its id, 0 when the game made none.
TORVALEN_API uint32_t mapMarkerAdd(const float* position, uint32_t style);

// A marker that follows the entity every frame until it is moved by
// mapMarkerMove or the entity is gone; 0 for an empty or missing entity.
TORVALEN_API uint32_t mapMarkerAddForEntity(const Entity* entity, uint32_t style);

// Moves a marker made here (it stops following its entity); 1 done, else 0.
TORVALEN_API int mapMarkerMove(uint32_t id, const float* position);

// Gives a marker made here a name value (handed to the game unchanged);
// 1 done, 0 for a name of 0 or an unknown id.
TORVALEN_API int mapMarkerName(uint32_t id, uint32_t name);

// Removes a marker made here; 1 when the game removed it, else 0 (then it
// stays, and may be removed later).
TORVALEN_API int mapMarkerRemove(uint32_t id);

// Vehicle parts, on the known game build: call these from a script or plugin
// callback on the game's script thread (elsewhere they refuse). They don't wait
// frames. The first call checks the game's part code; when it is not what
// Torvalen knows, all three stay off (Torvalen.log says why).

// Adds the part of that id to the vehicle; 1 when the game was asked to, else 0
// (also for a part the game's catalogue lacks).
TORVALEN_API int addVehiclePart(const Entity* vehicle, uint32_t partId);

// Writes the ids of the vehicle's parts (installed and not being removed, then
// being added) to out, at most max of them; returns how many there are (may
// exceed max), or -1 when refused. max 0 with a null out only counts.
TORVALEN_API int getVehicleParts(const Entity* vehicle, uint32_t* out, int max);

// Removes the part of that id from the vehicle; 1 when the game was asked to, else 0.
TORVALEN_API int removeVehiclePart(const Entity* vehicle, uint32_t partId);

// ---- Story flow ----------------------------------------------------------------
//
// The story is driven by the game's flow runner: its active flow nodes are
// the points the story stands at. These four work on the known game build
// only and on the game's script thread only (a script or plugin callback);
// elsewhere they refuse. The three that read or steer the runner log why
// they refused in Torvalen.log (a refusal repeated call after call is logged
// once). flowRun, getFlowActiveNodes and setFlowRunning search the script
// heaps for the runner on every call, so they are for occasional use, not
// every frame.

// The flow's state as getFlowState reads it.
typedef struct FlowState {
  int32_t isRunning;       // 1 while the flow controller runs the flow
  int32_t runnerTicking;   // 1 while the runner ticks (0 while a mission holds it)
  int32_t controllerBusy;  // 1 while a flow jump runs
  int32_t activeNodes;     // number of active flow nodes
} FlowState;

// Runs a "flow" console command without its first word (null or "" runs
// "flow" alone, the status) and writes its output lines, joined by line
// feeds, into out (cut to fit; out may be null). Returns 1 when every line
// reports success (also when there is none), 0 otherwise or when refused.
TORVALEN_API int flowRun(const char* command, char* out, int outSize);

// Writes the ids of the active flow nodes into ids, at most capacity of them
// (ids may be null); returns how many there are (may exceed capacity), or -1
// when refused.
TORVALEN_API int getFlowActiveNodes(int* ids, int capacity);

// Fills *state; returns 1, or 0 when refused (the record is then all zero).
// Cheap enough to poll: the runner found once is checked again on each call
// and searched for only when it no longer checks out.
TORVALEN_API int getFlowState(FlowState* state);

// Starts (running non-zero) or stops (0) the story flow. Returns 1 when the
// flow is in the wanted state afterwards, else 0. Refused while a flow jump
// runs, and a start is refused while a mission holds the runner, unless the
// hook itself stopped the flow (this function, "flow stop" or a flow jump).
TORVALEN_API int setFlowRunning(int running);

// ---- Story services: cash and phone app tiles ----------------------------------

// Runs the game's own "playercash" cheat for the player (what it gives and how
// far carried cash has room is the game's). On the game's script thread
// only (a script or plugin callback); 1 when the cheat ran, 0 when refused or
// failed (Torvalen.log says why).
TORVALEN_API int addStoryCash(void);

// Registers an app tile for the story character's phone (at most 6): the
// next time the game builds the phone's app list, a tile of this id (non-zero)
// carrying value is put after the game's last standard tile. A new id can be
// registered only on the game's script thread, or in TorvalenOnLoad or DllMain
// while the plugins load at the game's start; an id already registered gets
// its value replaced (any thread). 1 registered, 0 refused. Tiles are forgotten
// at a plugin reload.
TORVALEN_API int phoneAppAdd(int32_t appId, uint64_t value);

// Forgets a tile (one already on the phone stays until the game builds the
// list again); 1 removed, 0 when no such tile. Any thread.
TORVALEN_API int phoneAppRemove(int32_t appId);

// How many times the tile was put into an app list, or -1 when no such tile.
// Any thread.
TORVALEN_API int phoneAppShown(int32_t appId);
