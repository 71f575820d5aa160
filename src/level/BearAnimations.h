// The bear's avatar script: it has no clip rules and only looks up its
// character controller on its first frame.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class Animator;
class CharacterController;
}  // namespace engine

namespace savanna {

class BearAnimations : public engine::Script {
 public:
  // Found on the first frame on this object or below it.
  engine::Ref<engine::CharacterController> cc;
  // Declared as a state-machine animator and never set.
  engine::Ref<engine::Animator> anim;

 protected:
  void onFirstFrame() override;
};

}  // namespace savanna
