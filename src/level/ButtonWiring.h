// Wiring an on-screen button to a script's operation by the operation's name,
// so a scene built from data can say "this button calls HomeButtonClicked".
// Every handler carries the readable name "<Class>.<operation>()", by which
// the automation driver finds the control; the script is held by a Ref, so a
// click after the script is gone does nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"

namespace savanna {

template <class T>
struct ButtonOperation {
  std::string_view name;
  void (T::*op)();
};

// Adds to `button` the operation of `table` named `operation`; an unknown name
// is an error that names the class and wires nothing.
template <class T, size_t N>
bool connectOperation(T& script, std::string_view className, engine::Button& button,
                      std::string_view operation, const ButtonOperation<T> (&table)[N]) {
  for (const ButtonOperation<T>& e : table) {
    if (e.name != operation) continue;
    engine::Ref<T> self(&script);
    button.addOnClick(std::string(className) + "." + std::string(e.name) + "()", [self, op = e.op] {
      if (T* s = self.get()) (s->*op)();
    });
    return true;
  }
  engine::Log::error(std::string(className) + " has no button operation \"" +
                     std::string(operation) + "\"; the button \"" + button.object().path() +
                     "\" was not wired");
  return false;
}

}  // namespace savanna
