// The UI step: trainer check, capture hiding, then the input frame. The
// framework's steps (capture, typing, navigation, fade, drawing) join here.
#include "ui/tick.h"

#include "ui/keys.h"
#include "ui/layer.h"
#include "ui/overlaywindow.h"

namespace ui {

void tick(double now, float) {
  brovinmarkNote(now);
  applyCaptureHiding(now);
  inputFrame(now);
}

}  // namespace ui
