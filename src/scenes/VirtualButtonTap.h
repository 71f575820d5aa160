// Turns a tap on an on-screen button into a short press of a virtual button
// ("Attack", "Jump", "Sprint"): held from the tap until the end of the next
// frame, so the next physics step and every update in between see it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Script.h"

namespace savanna::scenes {

class VirtualButtonTap : public engine::Script {
 public:
  std::string button;  // the virtual button pressed

  // Presses the virtual button now.
  void tap();

 protected:
  void onLateFrame() override;
  void onDisable() override;

 private:
  bool held_ = false;
  uint64_t pressedFrame_ = 0;
};

}  // namespace savanna::scenes
