// The hook's exports that the core calls, behind one seam: hookapi.cpp
// forwards to Torvalen.dll; tests link a recording double instead.
#pragma once

namespace hookapi {

void logLine(const char* text);
void drawRect(float x, float y, float w, float h, unsigned int rgba);
void drawText(const char* text, float x, float y, float size, unsigned int rgba, int align);

}  // namespace hookapi
