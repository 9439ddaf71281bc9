// The hook's exports that the menu calls, behind one seam: hookapi.cpp
// forwards to Torvalen.dll; tests link a recording double instead, or the
// hook's runtime itself.
#pragma once

#include <cstdint>

namespace hookapi {

void logLine(const char* text);
void drawRect(float x, float y, float w, float h, unsigned int rgba);
void drawText(const char* text, float x, float y, float size, unsigned int rgba, int align);
// A texture in the rectangle at opacity 0 to 1; createTexture gives -1 when
// it refuses the file.
void drawImage(int texture, float x, float y, float w, float h, float opacity);
int createTexture(const char* utf8Path);

void scriptRegister(void* module, void (*fn)());
void scriptUnregister(void* module);
void scriptWait(unsigned int ms);
uint32_t getGameVersion();
uint32_t getHookVersion();
void nativeInit(uint64_t id);
void nativePush64(uint64_t value);
uint64_t* nativeCall();
bool nativeExists(uint64_t id);
void* getGameBase();
// The hook's own spawns (position as four floats); true when made.
bool spawnPed(uint64_t model, const float* position, float heading, uint64_t* out);
bool spawnVehicle(uint64_t model, const float* position, float heading, uint64_t* out);
bool spawnObject(uint64_t model, const float* position, uint64_t* out);

// Bound at run time by name; false (nothing done) when the hook lacks them.
bool setPerfLog(int on);
// The hook's holding of the game's saves (0.9.1 and newer), looked up by
// name: 1 bound, 0 the loaded hook lacks holdGameSaves, -1 no hook loaded.
// Once bound, holdGameSaves
// holds for ms (0 ends the hold): -1 when the hook couldn't hook the saves,
// else the bits of the saves waiting; autosaveRunning 1, 0, or -1 unknown
// (also while unbound).
int bindSaveHolding();
int32_t holdGameSaves(uint32_t ms);
int32_t autosaveRunning();
// Tests: stand-ins for the two save calls (both null: bound by name again).
void setSaveCallsForTests(int32_t (*hold)(uint32_t), int32_t (*running)());
// The overlay's own width of a text at a size (fractions of the game
// window); 0 when the hook lacks it or knows no game window yet.
float getTextWidth(const char* text, float size);
bool unloadHandlerRegister(void* module, void (*handler)());
// The textures made from pixels (0xAARRGGBB, colour premultiplied by alpha):
// both functions of the pair, callable from any thread, or false (both
// left null) when the hook lacks either.
using TextureFromPixels = int (*)(const unsigned int* pixels, int width, int height);
using TexturePixels = int (*)(int texture, const unsigned int* pixels, int width, int height);
bool texturePixelCalls(TextureFromPixels* create, TexturePixels* set);
// Game code written with the process's other threads held, under the lock of
// the hook's own code hooks (codeWrite, bound by name): threads held, -1 to
// -5 as the hook answers, -6 when the loaded hook lacks it.
int codeWrite(void* address, const void* bytes, int length);

// Keys and the game window (bound at run time; an older hook may lack them).
using KeyHandler = void (*)(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                            int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow);
void keyboardHandlerRegister(KeyHandler handler);
void keyboardHandlerUnregister(KeyHandler handler);
// 1 or 0, -1 when the hook lacks gameInView.
int gameInView();
// getHookKey and setHookKey count as a pair: false when either is missing.
bool hookKeysBound();
int getHookKey(int index);                 // -1 without the pair
int setHookKey(int index, unsigned int vk);  // 0 without the pair
bool canRequestPluginReload();
bool requestPluginReload();  // false (nothing called) without the export
// Keeps input kinds (1 keyboard, 2 pads) from the game for this frame.
void blockGameInput(int kinds);

}  // namespace hookapi
