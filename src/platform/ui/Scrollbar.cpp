#include "platform/ui/Scrollbar.h"

#include <cmath>
#include <utility>

#include "platform/core/Math.h"
#include "platform/ui/UiGroup.h"

namespace engine {
namespace {
float unit(float v) {
  return std::isnan(v) ? 0.0f : clamp01(v);
}
}  // namespace

Scrollbar::~Scrollbar() = default;

void Scrollbar::apply(float v, bool notify) {
  const float next = unit(v);
  if (next == value_) return;
  value_ = next;
  if (notify) onValueChanged_.call(next);
}

void Scrollbar::setValue(float v) {
  apply(v, true);
}

void Scrollbar::setValueWithoutNotify(float v) {
  apply(v, false);
}

void Scrollbar::setSize(float s) {
  size_ = unit(s);
}

bool Scrollbar::isInteractableInHierarchy() const {
  return interactable_ && isActiveAndEnabled() && UiGroup::allowsInteraction(object());
}

void Scrollbar::addOnValueChanged(std::string operationName, std::function<void(float)> fn) {
  onValueChanged_.add(std::move(operationName), std::move(fn));
}

}  // namespace engine
