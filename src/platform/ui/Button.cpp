#include "platform/ui/Button.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/ui/UiGroup.h"

namespace engine {

Button::~Button() = default;

void Button::addOnClick(std::string operationName, std::function<void()> fn) {
  onClick_.add(std::move(operationName), std::move(fn));
}

bool Button::isClickable() const {
  return interactable_ && isActiveAndEnabled() && UiGroup::allowsInteraction(object());
}

bool Button::click() {
  if (!isClickable()) return false;
  // Recorded before the handlers run: they may rename, move or destroy this object,
  // and their own records should follow the click that caused them.
  engine().record("ui.click", object().path(), onClick_.joinedNames());
  onClick_.call();
  return true;
}

}  // namespace engine
