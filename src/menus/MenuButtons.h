// Wiring a menu button to a script's operation under a readable name, such as
// `MainUIController.OpenMenu("WeaponStore")`, so the automation driver can
// find a control by the operation it calls. The handler holds a Ref, so a
// click after the script is gone does nothing.
#pragma once

#include <string>
#include <utility>

#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "progress/ClickSound.h"

namespace savanna {

// Adds a click handler on `button` that calls `fn(script)` while `script` lives.
template <class T, class F>
void bindClick(engine::Button* button, T* script, std::string operation, F fn) {
  if (!button || !script) return;
  engine::Ref<T> target(script);
  button->addOnClick(std::move(operation), [target, fn = std::move(fn)] {
    if (T* t = target.get()) fn(*t);
  });
}

// Quotes a string argument the way an operation name shows it: "WeaponStore".
[[nodiscard]] inline std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace savanna
