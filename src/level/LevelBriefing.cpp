/*
 * Shows the panel on the first frame, then checks clock and input each frame until one of them
 * closes it. Real time is used, so the countdown runs on even if game time is stopped.
 */
#include "level/LevelBriefing.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Shown.h"

namespace savanna {

bool LevelBriefing::anyInput(engine::Engine& e) {
  engine::Input& input = engine::Input::of(e);
  for (size_t k = 0; k < engine::kKeyCount; ++k) {
    if (input.keyDown(static_cast<engine::Key>(k))) return true;
  }
  for (const auto& p : input.pointers()) {
    if (p.pressed) return true;
  }
  for (const char* axis : {"Horizontal", "Vertical", "Analog X", "Analog Y"}) {
    // Small stick drift is ignored in both directions: 0.15 does not count, -0.5 does.
    if (std::abs(input.axis(axis)) > 0.2f) return true;
  }
  for (const char* button : {"Attack", "Jump", "Sprint"}) {
    if (input.buttonDown(button)) return true;
  }
  return false;
}

void LevelBriefing::onFirstFrame() {
  engine::setShown(panel, true);
  shownAt_ = engine().realTime();
  showing_ = true;
}

void LevelBriefing::onFrame() {
  if (!showing_) return;
  if (engine().realTime() - shownAt_ >= seconds || anyInput(engine())) Close();
}

// Clearing showing_ makes onFrame return early, so input is no longer polled.
void LevelBriefing::Close() {
  engine::setShown(panel, false);
  showing_ = false;
}

}  // namespace savanna
