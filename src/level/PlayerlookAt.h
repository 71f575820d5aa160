// Keeps its object turned to the main camera's heading, upright.
#pragma once

#include "platform/core/Script.h"

namespace savanna {

class PlayerlookAt : public engine::Script {
 protected:
  void onFrame() override;
};

}  // namespace savanna
