// The touch-joystick kit: on-screen sticks and buttons, touch fields, and the
// keyboard and gamepad mapped onto the same virtual names:
//
//   axes     "Horizontal", "Vertical"  (movement; exactly 0 at rest)
//            "Analog X", "Analog Y"    (looking; the gamepad's right stick)
//   buttons  "Jump", "Attack", "Sprint"
//
// Every frame, in the input phase, the kit gives each newly pressed pointer to
// the first widget under it (buttons, then sticks, then touch fields), moves
// the widgets with their pointers, and writes the combined state into the
// input system: each axis is the sum of the stick, the keys and the gamepad,
// clamped to −1..1; each button is held while any of its widget, keys or
// gamepad buttons is. The kit writes a name only when its own value for it
// changes, so something else (the automation driver) may hold the same name
// while the kit is idle.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/input/Key.h"
#include "platform/kits/StickWidget.h"
#include "platform/kits/TouchButton.h"

namespace engine {

class Engine;
class Input;
class TouchField;

// Gamepad controls the host reports.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, Count };
enum class GamepadButton {
  South,
  East,
  West,
  North,
  LeftShoulder,
  RightShoulder,
  LeftStick,
  Count
};

class TouchJoystickKit : public EngineSystem {
 public:
  static constexpr std::string_view kHorizontal = "Horizontal";
  static constexpr std::string_view kVertical = "Vertical";
  static constexpr std::string_view kAnalogX = "Analog X";
  static constexpr std::string_view kAnalogY = "Analog Y";
  static constexpr std::string_view kJump = "Jump";
  static constexpr std::string_view kAttack = "Attack";
  static constexpr std::string_view kSprint = "Sprint";

  TouchJoystickKit();
  ~TouchJoystickKit() override;

  // The engine's kit (made on first use and hooked into its input system).
  [[nodiscard]] static TouchJoystickKit& of(Engine& engine);

  // ---- On-screen widgets ------------------------------------------------------------------
  // Adds a stick or a button (in screen pixels); returns it for later placement.
  StickWidget& addStick(StickWidget stick);
  TouchButton& addButton(TouchButton button);
  // Replaces the widgets with the standard layout for a screen of this size:
  // the movement stick at the lower left, Jump, Attack and Sprint at the lower right.
  void useStandardLayout(int screenWidth, int screenHeight);
  // Removes every on-screen stick and button (keys and gamepad stay bound).
  void clearWidgets();
  [[nodiscard]] const std::vector<StickWidget>& sticks() const { return sticks_; }
  [[nodiscard]] std::vector<StickWidget>& sticks() { return sticks_; }
  [[nodiscard]] const std::vector<TouchButton>& buttons() const { return buttons_; }

  // ---- Keyboard and gamepad ----------------------------------------------------------------
  // Keys that push an axis to −1 / +1, and keys that hold a button. The
  // defaults: W/S and Up/Down for "Vertical", A/D and Left/Right for
  // "Horizontal", Space for "Jump", E for "Attack", LeftShift for "Sprint".
  void bindAxisKeys(std::string axis, Key negative, Key positive);
  void bindButtonKey(std::string button, Key key);
  void clearKeyBindings();
  // The host reports the gamepad's sticks (−1..1) and buttons. The left stick
  // feeds "Horizontal"/"Vertical", the right one "Analog X"/"Analog Y"; South
  // is "Jump", West "Attack", the left stick's click and the left shoulder "Sprint".
  void setGamepadAxis(GamepadAxis axis, float value);
  void setGamepadButton(GamepadButton button, bool held);
  // Stick deflections below this read as 0 (0.15 by default).
  void setGamepadDeadZone(float deadZone);

  // ---- The engine's side -----------------------------------------------------------------------
  // Runs in the input phase (called by the input system).
  void update(Input& input);

 private:
  friend class TouchField;
  struct Feeder;
  struct AxisKeys {
    std::string axis;
    Key negative, positive;
  };
  struct ButtonKey {
    std::string button;
    Key key;
  };

  void addField(TouchField* field);
  void removeField(TouchField* field);
  void claim(Input& input);
  void write(Input& input);
  [[nodiscard]] float gamepad(GamepadAxis axis) const;

  Engine* engine_ = nullptr;
  std::shared_ptr<Feeder> feeder_;
  std::vector<StickWidget> sticks_;
  std::vector<TouchButton> buttons_;
  std::vector<TouchField*> fields_;
  std::vector<AxisKeys> axisKeys_;
  std::vector<ButtonKey> buttonKeys_;
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> pad_{};
  std::array<bool, static_cast<size_t>(GamepadButton::Count)> padButtons_{};
  float padDeadZone_ = 0.15f;
  // This frame's values, kept to reuse their storage.
  std::vector<std::pair<std::string, float>> frameAxes_;
  std::vector<std::pair<std::string, bool>> frameButtons_;
  std::vector<std::string> tapped_;
  // What the kit last wrote per name, to write only changes.
  std::vector<std::pair<std::string, float>> writtenAxes_;
  std::vector<std::pair<std::string, bool>> writtenButtons_;
};

}  // namespace engine
