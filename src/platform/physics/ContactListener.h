// An interface that scripts implement to hear about the contacts of the
// colliders on their own object. The physics world finds listeners among the
// object's components; a script that is disabled or inactive hears nothing.
//
// Every hook runs in the physics step, after the world has been stepped:
// begin in the first step in which two colliders touch (or a collider enters
// a trigger), stay in every later step while they do, end in the first step
// in which they no longer do, or in which one of them has gone.
#pragma once

#include "platform/physics/Contact.h"

namespace engine {

class ContactListener {
 public:
  virtual ~ContactListener() = default;
  // Two solid colliders started touching.
  virtual void onContactBegin(const Contact& /*contact*/) {}
  // They still touch (every physics step after the first).
  virtual void onContactStay(const Contact& /*contact*/) {}
  // They stopped touching, or one of them was destroyed, disabled or deactivated.
  virtual void onContactEnd(const Contact& /*contact*/) {}
  // A collider entered a trigger (either side may be the trigger).
  virtual void onTriggerBegin(const Contact& /*contact*/) {}
  // ... is still inside it.
  virtual void onTriggerStay(const Contact& /*contact*/) {}
  // ... left it, or one of them went away.
  virtual void onTriggerEnd(const Contact& /*contact*/) {}
};

}  // namespace engine
