// A keyboard-driven mover: while W is held it pushes its object forward at
// 10 units per second, moving both the transform and the rigid body.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {
class Rigidbody;
}  // namespace engine

namespace savanna {

class flyingScript : public engine::Script {
 public:
  // The object's rigid body, taken on the first frame.
  engine::Ref<engine::Rigidbody> rb;

 protected:
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace savanna
