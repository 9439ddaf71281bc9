// The hook's exports that the menu calls, behind one seam: hookapi.cpp
// forwards to Torvalen.dll; tests link a recording double instead, or the
// hook's runtime itself.
#pragma once

#include <cstdint>

namespace hookapi {

void logLine(const char* text);
void drawRect(float x, float y, float w, float h, unsigned int rgba);
void drawText(const char* text, float x, float y, float size, unsigned int rgba, int align);

void scriptRegister(void* module, void (*fn)());
void scriptUnregister(void* module);
void scriptWait(unsigned int ms);
uint32_t getGameVersion();
uint32_t getHookVersion();
void nativeInit(uint64_t id);
void nativePush64(uint64_t value);
uint64_t* nativeCall();
bool nativeExists(uint64_t id);

// Bound at run time by name; false (nothing done) when the hook lacks them.
bool setPerfLog(int on);
bool unloadHandlerRegister(void* module, void (*handler)());

}  // namespace hookapi
