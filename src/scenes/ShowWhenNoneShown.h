// Shows its target exactly while none of the watched objects is shown: a layer
// that lies beneath a set of screens and appears whenever they are all closed.
// Checked after every frame's updates.
#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace savanna::scenes {

class ShowWhenNoneShown : public engine::Script {
 public:
  engine::Ref<engine::Object> target;
  std::vector<engine::Ref<engine::Object>> watched;

  void onLateFrame() override;
};

}  // namespace savanna::scenes
