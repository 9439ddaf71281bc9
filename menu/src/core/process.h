// Process-wide switches of the menu. The app sets them; every layer reads
// them, so they stand here, below everything.
#pragma once

namespace app {

// The menu's version text, one constant for every use.
extern const char kVersion[];

// Clean Recording Mode: nothing of the menu is drawn or shown.
extern bool cleanRecording;
// Set by "Unload Lumicade": the frame does no work, the claim holds.
extern bool unloaded;

// The plug-in's module handle, stored first at attach.
void* module();
void setModule(void* m);

}  // namespace app
