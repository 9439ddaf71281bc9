// The host build of the framework has no Windows input and no settings
// file: nothing is typed, and saving the settings does nothing.
namespace ui {
bool isTyping() { return false; }
bool isCapturingKey() { return false; }
}  // namespace ui

namespace settings {
void save() {}
}  // namespace settings
