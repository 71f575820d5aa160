/*
 * Presses a virtual button on tap() and releases it in a later late frame; held_ and pressedFrame_
 * carry the press across.
 */
#include "scenes/VirtualButtonTap.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace savanna::scenes {

void VirtualButtonTap::tap() {
  engine::Input::of(engine()).setButton(button, true);
  held_ = true;
  pressedFrame_ = engine().frameCount();
}

void VirtualButtonTap::onLateFrame() {
  // A tap in frame 10 survives that frame's late pass and is released in frame 11's.
  if (held_ && engine().frameCount() > pressedFrame_) {
    engine::Input::of(engine()).setButton(button, false);
    held_ = false;
  }
}

// A disabled script gets no late frames, so the button would otherwise stay pressed.
void VirtualButtonTap::onDisable() {
  if (held_) engine::Input::of(engine()).setButton(button, false);
  held_ = false;
}

}  // namespace savanna::scenes
