/*
 * Converts between Key values and their names through one table indexed by the enum's value, so
 * both directions agree.
 */
#include "platform/input/Key.h"

#include <array>

namespace engine {
namespace {

// The order must match the Key enum, as position is the only link: Num1 has value 27 and its name
// sits at index 27. Too few entries would still compile and leave empty names at the end.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "A",         "B",         "C",          "D",           "E",
    "F",         "G",         "H",          "I",           "J",
    "K",         "L",         "M",          "N",           "O",
    "P",         "Q",         "R",          "S",           "T",
    "U",         "V",         "W",          "X",           "Y",
    "Z",         "Num0",      "Num1",       "Num2",        "Num3",
    "Num4",      "Num5",      "Num6",       "Num7",        "Num8",
    "Num9",      "Escape",    "Space",      "Return",      "Tab",
    "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt",   "RightAlt",  "Up",         "Down",        "Left",
    "Right"};

}  // namespace

std::string_view keyName(Key key) {
  size_t i = static_cast<size_t>(key);
  // Key::Count and anything above it give an empty view.
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<Key> keyFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

}  // namespace engine
