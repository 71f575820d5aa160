/*
 * Keeps the field on the kit's list while attached; detaching does nothing if no kit is found.
 */
#include "platform/kits/TouchField.h"

#include "platform/core/Engine.h"
#include "platform/kits/TouchJoystickKit.h"

namespace engine {

void TouchField::onAttached() {
  TouchJoystickKit::of(engine()).addField(this);
}

void TouchField::onDetached() {
  if (auto* kit = engine().findSystem<TouchJoystickKit>()) kit->removeField(this);
}

}  // namespace engine
