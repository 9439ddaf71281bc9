// The Settings pages: Settings, Appearance, Advanced, Hotkeys, Diagnostics
// and About, their row actions, and Turn Everything Off and Unload.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
struct Menu;
}

namespace settings {

// Creates the pages once and returns the Settings page.
int32_t registerPages();
void setLanguage();
void resetHotkeys();
void resetUi();
void turnEverythingOff();
void unload();
// The all-off sequence that Turn Everything Off, Unload and the reset share.
void allOffSequence();

// The Diagnostics page's builder.
void buildDiagnostics(ui::Menu& page);
// The About page's rows, made once.
void fillAbout(ui::Menu& page);
// The clock of the Spawning row's 5 s and the text it takes (tests put their
// own in; null: util::now and vspawn::statusText).
void setDiagnosticsSources(double (*clock)(), std::string (*spawning)());

// The pages forgotten and the Spawning text dropped (tests).
void resetSettingsPages();

}  // namespace settings
