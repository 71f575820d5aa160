// Showing or hiding a scene object through a Ref: an object that is gone (or
// was never given) is left alone, as the screens' editor data may be partial.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace savanna {

inline void setShown(const engine::Ref<engine::Object>& object, bool on) {
  if (engine::Object* o = object.get()) o->setActive(on);
}

}  // namespace savanna
