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
// right after loading the plugin. Plugins load from copies under the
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
// was switched off after 3 faults); returns the name's length. An index out
// of range writes an empty text, stores 1168 and returns -1. Any thread.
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

// ---- Hook information ------------------------------------------------------

// The hook's version packed as (major << 16) | (minor << 8) | patch.
// Any thread.
TORVALEN_API int getHookVersion(void);

// Writes the hook's build text, for example "0.13.0 dev 48e0e7f"; returns its
// length. Any thread.
TORVALEN_API int getHookBuild(char* out, int outSize);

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
// 4.5 s of the game being in view (at most five at a time; later ones wait).
// Nothing for a null or empty text. Any thread.
TORVALEN_API void showNotification(const char* text);

// 1 while the game can be seen: a window of the game is in front, or the
// game is in plain view behind another program; else 0. Any thread.
TORVALEN_API int gameInView(void);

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
