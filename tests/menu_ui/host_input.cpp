// The host build of the framework has no Windows input: nothing is typed.
namespace ui {
bool isTyping() { return false; }
}  // namespace ui
