/*
 * Merges touch widgets, bound keys and gamepad state into named virtual axes and buttons. The
 * first call to of() adds the feeder to the input system, whose feed then drives update: claim
 * assigns pointers to widgets, and write combines all sources by name and sends Input the
 * differences. The values last sent are remembered between frames, while the combined values are
 * rebuilt each time.
 */
#include "platform/kits/TouchJoystickKit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/kits/TouchField.h"

namespace engine {

// Hands the input phase to the kit. The input system shares ownership of its
// sources, and may outlive the kit when the engine shuts down, so the link is
// cut from the kit's side.
struct TouchJoystickKit::Feeder : InputSource {
  explicit Feeder(TouchJoystickKit* k) : kit(k) {}
  [[nodiscard]] InputStage stage() const override { return InputStage::Mapping; }
  void feed(Input& input) override {
    if (kit) kit->update(input);
  }
  TouchJoystickKit* kit;
};

// Each direction axis gets two key pairs whose contributions add up before clamping, so W with Up
// still gives 1, and S with Up cancels to 0.
TouchJoystickKit::TouchJoystickKit() : feeder_(std::make_shared<Feeder>(this)) {
  bindAxisKeys(std::string(kVertical), Key::S, Key::W);
  bindAxisKeys(std::string(kVertical), Key::Down, Key::Up);
  bindAxisKeys(std::string(kHorizontal), Key::A, Key::D);
  bindAxisKeys(std::string(kHorizontal), Key::Left, Key::Right);
  bindButtonKey(std::string(kJump), Key::Space);
  bindButtonKey(std::string(kAttack), Key::E);
  bindButtonKey(std::string(kSprint), Key::LeftShift);
}

TouchJoystickKit::~TouchJoystickKit() {
  feeder_->kit = nullptr;
}

TouchJoystickKit& TouchJoystickKit::of(Engine& engine) {
  TouchJoystickKit& kit = engine.system<TouchJoystickKit>();
  // An unset engine_ doubles as the sign that the feeder is not yet registered, so repeated calls
  // add it only once.
  if (!kit.engine_) {
    kit.engine_ = &engine;
    Input::of(engine).addSource(kit.feeder_);
  }
  return kit;
}

// ---- Widgets ------------------------------------------------------------------------------

StickWidget& TouchJoystickKit::addStick(StickWidget stick) {
  sticks_.push_back(std::move(stick));
  return sticks_.back();
}

TouchButton& TouchJoystickKit::addButton(TouchButton button) {
  buttons_.push_back(std::move(button));
  return buttons_.back();
}

void TouchJoystickKit::clearWidgets() {
  sticks_.clear();
  buttons_.clear();
}

void TouchJoystickKit::useStandardLayout(int screenWidth, int screenHeight) {
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  // Sizes follow the shorter side, so widgets keep their size when the screen is rotated. At
  // 1920x1080 the unit is 1080: the stick has radius 172.8 around (338.4, 302.4), and buttons are
  // 172.8 pixels square.
  const float unit = std::min(w, h);
  sticks_.clear();
  buttons_.clear();
  addStick(StickWidget(std::string(kHorizontal), std::string(kVertical),
                       {0.12f * w + 0.1f * unit, 0.28f * unit}, 0.16f * unit));
  const float size = 0.16f * unit;
  addButton(TouchButton(std::string(kJump), {w - 1.2f * size, 0.15f * unit, size, size}));
  addButton(TouchButton(std::string(kAttack), {w - 2.4f * size, 0.10f * unit, size, size}));
  addButton(
      TouchButton(std::string(kSprint), {w - 1.2f * size, 0.15f * unit + 1.2f * size, size, size}));
}

// ---- Keyboard and gamepad ------------------------------------------------------------------

void TouchJoystickKit::bindAxisKeys(std::string axis, Key negative, Key positive) {
  axisKeys_.push_back({std::move(axis), negative, positive});
}

void TouchJoystickKit::bindButtonKey(std::string button, Key key) {
  buttonKeys_.push_back({std::move(button), key});
}

void TouchJoystickKit::clearKeyBindings() {
  axisKeys_.clear();
  buttonKeys_.clear();
}

void TouchJoystickKit::setGamepadAxis(GamepadAxis axis, float value) {
  // Count is the array size, not an axis, so it and anything above it are ignored.
  if (axis < GamepadAxis::Count) pad_[static_cast<size_t>(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void TouchJoystickKit::setGamepadButton(GamepadButton button, bool held) {
  if (button < GamepadButton::Count) padButtons_[static_cast<size_t>(button)] = held;
}

void TouchJoystickKit::setGamepadDeadZone(float deadZone) {
  padDeadZone_ = std::clamp(deadZone, 0.0f, 0.99f);
}

float TouchJoystickKit::gamepad(GamepadAxis axis) const {
  float v = pad_[static_cast<size_t>(axis)];
  // Unlike the touch stick, values past the dead zone are not rescaled: with 0.2, an input of 0.19
  // reads 0 and 0.2 reads 0.2.
  return std::fabs(v) < padDeadZone_ ? 0.0f : v;
}

// ---- Fields -----------------------------------------------------------------------------------

void TouchJoystickKit::addField(TouchField* field) {
  // The kit holds a plain pointer that claim dereferences every frame, so a field must be removed
  // before it is destroyed.
  fields_.push_back(field);
}

void TouchJoystickKit::removeField(TouchField* field) {
  std::erase(fields_, field);
}

// ---- The input phase -------------------------------------------------------------------------

void TouchJoystickKit::update(Input& input) {
  // Claiming comes first so that a widget grabbed in this frame already counts in what is written.
  claim(input);
  write(input);
}

void TouchJoystickKit::claim(Input& input) {
  const float sw = engine_ ? static_cast<float>(engine_->services().screenWidth()) : 1.0f;
  const float sh = engine_ ? static_cast<float>(engine_->services().screenHeight()) : 1.0f;
  // Cleared up front, so a field whose pointer is gone reports no movement.
  for (TouchField* f : fields_) f->drag_ = {};
  for (const Input::Pointer& p : input.pointers()) {
    bool taken = false;
    // A pointer that went down this frame goes to the first widget under it.
    if (p.pressed) {
      // Buttons are tried before sticks and sticks before fields, and taken stops the search. A
      // widget already held is passed over, so a second finger on it can still reach a field
      // underneath.
      for (TouchButton& b : buttons_) {
        if (!taken && !b.held() && b.contains(p.position)) {
          b.grab(p.id);
          taken = true;
        }
      }
      for (StickWidget& s : sticks_) {
        if (!taken && !s.held() && s.contains(p.position)) {
          s.grab(p.id, p.position);
          taken = true;
        }
      }
      for (TouchField* f : fields_) {
        Rect a = f->area();
        // Fractions become pixels here: the default right half on 1920x1080 is x 960, y 0, 960
        // wide and 1080 high.
        Rect px{a.x * sw, a.y * sh, a.width * sw, a.height * sh};
        // Activity is checked only when grabbing; a field that already has a pointer keeps
        // following it.
        if (!taken && f->pointer_ < 0 && f->object().activeInHierarchy() &&
            px.contains(p.position)) {
          f->pointer_ = p.id;
          taken = true;
        }
      }
    }
    // Widgets follow their pointers, and let go when they are released.
    for (StickWidget& s : sticks_) {
      if (s.pointerId() != p.id) continue;
      s.drag(p.position);
      if (!p.held) s.release();
    }
    for (TouchField* f : fields_) {
      if (f->pointer_ != p.id) continue;
      // The movement is stored before the release check, so the last stretch of a drag is still
      // reported in the frame the pointer lifts.
      f->drag_ = p.delta;
      if (!p.held) f->pointer_ = -1;
    }
  }
  // Pointers that vanished without a release (a host that lost them).
  auto known = [&](int id) { return input.pointer(id) != nullptr; };
  // Buttons are not released here or above. write does that, because it has to recognise a press
  // that ended within the same frame.
  for (StickWidget& s : sticks_) {
    if (s.held() && !known(s.pointerId())) s.release();
  }
  for (TouchField* f : fields_) {
    if (f->pointer_ >= 0 && !known(f->pointer_)) f->pointer_ = -1;
  }
}

void TouchJoystickKit::write(Input& input) {
  // This frame's values: start from zero so every name the kit knows is written.
  auto& axes = frameAxes_;
  axes.clear();
  // Contributions to the same name are summed: a stick at 0.6 plus a held D key gives 1.6, which
  // is limited to 1 only after all sources are in.
  auto addAxis = [&](std::string_view name, float v) {
    for (auto& [n, value] : axes) {
      if (n == name) {
        value += v;
        return;
      }
    }
    axes.emplace_back(std::string(name), v);
  };
  for (std::string_view n : {kHorizontal, kVertical, kAnalogX, kAnalogY}) addAxis(n, 0.0f);
  for (const StickWidget& s : sticks_) {
    Vec2 v = s.value();
    addAxis(s.horizontalAxis(), v.x);
    addAxis(s.verticalAxis(), v.y);
  }
  for (const AxisKeys& k : axisKeys_) {
    float v = (input.key(k.positive) ? 1.0f : 0.0f) - (input.key(k.negative) ? 1.0f : 0.0f);
    addAxis(k.axis, v);
  }
  addAxis(kHorizontal, gamepad(GamepadAxis::LeftX));
  addAxis(kVertical, gamepad(GamepadAxis::LeftY));
  addAxis(kAnalogX, gamepad(GamepadAxis::RightX));
  addAxis(kAnalogY, gamepad(GamepadAxis::RightY));

  auto& held = frameButtons_;
  held.clear();
  // A tap that began and ended within the frame still presses the button.
  auto& tapped = tapped_;
  tapped.clear();
  // A button is on if any source holds it, so letting go of one source does not release it while
  // another is still down.
  auto addButton = [&](std::string_view name, bool on) {
    for (auto& [n, value] : held) {
      if (n == name) {
        value = value || on;
        return;
      }
    }
    held.emplace_back(std::string(name), on);
  };
  for (std::string_view n : {kJump, kAttack, kSprint}) addButton(n, false);
  for (TouchButton& b : buttons_) {
    const Input::Pointer* p = b.held() ? input.pointer(b.pointerId()) : nullptr;
    if (b.held() && (!p || !p->held)) {
      // Pressed but no longer held means the whole tap fell in this frame. A pointer that vanished
      // has no entry and counts as a plain release.
      if (p && p->pressed) tapped.push_back(b.button());
      b.release();
    }
    addButton(b.button(), b.held());
  }
  for (const ButtonKey& k : buttonKeys_) addButton(k.button, input.key(k.key));
  addButton(kJump, padButtons_[static_cast<size_t>(GamepadButton::South)]);
  addButton(kAttack, padButtons_[static_cast<size_t>(GamepadButton::West)]);
  addButton(kSprint, padButtons_[static_cast<size_t>(GamepadButton::LeftStick)] ||
                         padButtons_[static_cast<size_t>(GamepadButton::LeftShoulder)]);

  for (auto& [name, value] : axes) {
    value = std::clamp(value, -1.0f, 1.0f);
    auto it = std::find_if(writtenAxes_.begin(), writtenAxes_.end(),
                           [&key = name](const auto& w) { return w.first == key; });
    if (it == writtenAxes_.end()) {
      // A name starts out as 0, so one first seen at rest sends nothing.
      writtenAxes_.emplace_back(name, 0.0f);
      it = writtenAxes_.end() - 1;
    }
    // Only changes are sent, so an axis set by other code is not overwritten while the kit's own
    // value stays the same.
    if (it->second != value) {
      input.setAxis(name, value);
      it->second = value;
    }
  }
  for (auto& [name, on] : held) {
    auto it = std::find_if(writtenButtons_.begin(), writtenButtons_.end(),
                           [&key = name](const auto& w) { return w.first == key; });
    if (it == writtenButtons_.end()) {
      writtenButtons_.emplace_back(name, false);
      it = writtenButtons_.end() - 1;
    }
    bool tap = std::find(tapped.begin(), tapped.end(), name) != tapped.end();
    // The press and release are sent as a pair only if the button was up and no other source holds
    // it now. The remembered state stays false, which matches the released button; if another
    // source does hold it, the branch below sends an ordinary press.
    if (tap && !on && !it->second) {
      input.setButton(name, true);
      input.setButton(name, false);
    } else if (it->second != on) {
      input.setButton(name, on);
      it->second = on;
    }
  }
}

}  // namespace engine
