// Forwarders to the hook's plugin API.
#include "core/hookapi.h"

#include "hook/include/torvalen.h"

namespace hookapi {

void logLine(const char* text) { ::logLine(text); }
void drawRect(float x, float y, float w, float h, unsigned int rgba) { ::drawRect(x, y, w, h, rgba); }
void drawText(const char* text, float x, float y, float size, unsigned int rgba, int align) {
  ::drawText(text, x, y, size, rgba, align);
}

}  // namespace hookapi
