/*
 * Sets the cursor state anew each frame from the one flag MouseToggle, so a change made elsewhere
 * lasts only until the next onFrame.
 */
#include "level/HideMouse.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace savanna {

void HideMouse::hide() {
  engine::Input& input = engine::Input::of(engine());
  input.setCursorLock(engine::CursorLock::Locked);
  input.setCursorLock(engine::CursorLock::Confined);
  input.setCursorVisible(false);
}

void HideMouse::onFirstFrame() {
  MouseToggle = true;
  hide();
}

void HideMouse::onFrame() {
  engine::Input& input = engine::Input::of(engine());
  // Flipped before the test below, so Escape takes effect in the same frame.
  if (input.keyDown(engine::Key::Escape)) MouseToggle = !MouseToggle;
  if (MouseToggle) {
    hide();
  } else {
    input.setCursorLock(engine::CursorLock::None);
    input.setCursorVisible(true);
  }
}

}  // namespace savanna
