// The menus' button helpers: the named, Ref-guarded click wiring, the click
// sound, and operation names with quoted arguments.
#pragma once

#include <string>

#include "platform/ui/ButtonWiring.h"
#include "progress/ClickSound.h"

namespace savanna {

// Quotes a string argument the way an operation name shows it: "WeaponStore".
[[nodiscard]] inline std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace savanna
