/*
 * Looks up the character controller once; cc is empty before the first frame.
 */
#include "level/BearAnimations.h"

#include "platform/core/Object.h"
#include "platform/physics/CharacterController.h"

namespace savanna {

void BearAnimations::onFirstFrame() {
  cc = object().getComponentInChildren<engine::CharacterController>();
}

}  // namespace savanna
