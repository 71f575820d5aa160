// Wiring an on-screen button to a script's operation under a readable name,
// such as `MainUIController.OpenMenu("WeaponStore")`, by which the automation
// driver finds the control. The handler holds the script by a Ref, so a click
// after the script is gone does nothing. A scene built from data names the
// operation instead ("this button calls HomeButtonClicked") and looks it up
// in the script's table of operations.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace engine {

// Adds a click handler named `operation` on `button` that calls `fn(script)`
// while `script` lives; a missing button or script wires nothing.
template <class T, class F>
void bindClick(Button* button, T* script, std::string operation, F fn) {
  if (!button || !script) return;
  Ref<T> target(script);
  button->addOnClick(std::move(operation), [target, fn = std::move(fn)] {
    if (T* t = target.get()) fn(*t);
  });
}

template <class T>
struct ButtonOperation {
  std::string_view name;
  void (T::*op)();
};

// Adds to `button` the operation of `table` named `operation`, under the name
// "<Class>.<operation>()"; an unknown name is an error that names the class
// and wires nothing.
template <class T, size_t N>
bool connectOperation(T& script, std::string_view className, Button& button,
                      std::string_view operation, const ButtonOperation<T> (&table)[N]) {
  for (const ButtonOperation<T>& e : table) {
    if (e.name != operation) continue;
    bindClick(&button, &script, std::string(className) + "." + std::string(e.name) + "()",
              [op = e.op](T& s) { (s.*op)(); });
    return true;
  }
  Log::error(std::string(className) + " has no button operation \"" + std::string(operation) +
             "\"; the button \"" + button.object().path() + "\" was not wired");
  return false;
}

}  // namespace engine
