// Turns its object slowly about the vertical while it is shown: the store's
// model on show, so the player sees it from every side.
#pragma once

#include "platform/core/Script.h"

namespace savanna {

class Turntable : public engine::Script {
 public:
  float degreesPerSecond = 18.0f;

 protected:
  void onFrame() override;
};

}  // namespace savanna
