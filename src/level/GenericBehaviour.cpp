#include "level/GenericBehaviour.h"

#include <typeinfo>

#include "level/BasicBehaviour.h"
#include "platform/anim/Animator.h"

namespace savanna {

void GenericBehaviour::onCreate() {
  behaviourManager = getComponent<BasicBehaviour>();
  speedFloat = engine::Animator::stringToHash("Speed");
  canSprint = true;
  // typeid of the dynamic type: every subclass gets its own code.
  behaviourCode = engine::Animator::stringToHash(typeid(*this).name());
}

}  // namespace savanna
