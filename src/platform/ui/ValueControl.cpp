/*
 * Funnels value changes through apply, which constrains, compares, stores and then notifies.
 */
#include "platform/ui/ValueControl.h"

#include <utility>

#include "platform/ui/UiGroup.h"

namespace engine {

ValueControl::~ValueControl() = default;

void ValueControl::apply(float v, bool notify) {
  const float next = constrain(v);
  // Compared after constraining: a slider already at its maximum of 1 runs no handlers when set to
  // 5.
  if (next == value_) return;
  value_ = next;
  // Comes last, since a handler may destroy this control.
  if (notify) onValueChanged_.call(next);
}

bool ValueControl::isInteractableInHierarchy() const {
  return interactable_ && isActiveAndEnabled() && UiGroup::allowsInteraction(object());
}

void ValueControl::addOnValueChanged(std::string operationName, std::function<void(float)> fn) {
  onValueChanged_.add(std::move(operationName), std::move(fn));
}

}  // namespace engine
