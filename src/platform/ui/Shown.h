// Showing or hiding a scene object through a Ref: an object that is gone (or
// was never given) is left alone, as the screens' editor data may be partial.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace engine {

inline void setShown(const Ref<Object>& object, bool on) {
  if (Object* o = object.get()) o->setActive(on);
}

}  // namespace engine
