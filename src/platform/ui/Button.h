// A tappable UI control. A click runs its handlers in the order added and is
// added to the event record ("ui.click": subject the object's path, detail the
// handler names joined with "; ").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Script.h"
#include "platform/ui/UiHandlers.h"

namespace engine {

class Button : public Script {
 public:
  Button() = default;
  ~Button() override;

  // When false the button ignores clicks (default true).
  [[nodiscard]] bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }

  // Adds a click handler; `operationName` describes what it calls.
  void addOnClick(std::string operationName, std::function<void()> fn);
  // Removes every click handler.
  void removeAllOnClick() { onClick_.clear(); }
  // The handlers' names in the order added.
  [[nodiscard]] std::vector<std::string> handlerNames() const { return onClick_.names(); }

  // Interactable, enabled, on an object active in the hierarchy, not doomed, and no
  // active non-interactable UiGroup on the object or above it.
  [[nodiscard]] bool isClickable() const;
  // A click from code or from a tap: when clickable, records it and runs every handler
  // (which may destroy or deactivate anything, this button included) and returns true;
  // otherwise does nothing and returns false.
  bool click();

 private:
  bool interactable_ = true;
  UiHandlers<> onClick_;
};

}  // namespace engine
