// Keyboard keys the game and its hosts know by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Key : uint8_t {
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Escape,
  Space,
  Return,
  Tab,
  Backspace,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Up,
  Down,
  Left,
  Right,
  Count  // number of keys, not a key
};

inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

// The key's name as the automation driver spells it ("W", "Escape", "LeftShift", "Num1").
[[nodiscard]] std::string_view keyName(Key key);
// The key of that name (exact, case-sensitive), or nothing.
[[nodiscard]] std::optional<Key> keyFromName(std::string_view name);

}  // namespace engine
