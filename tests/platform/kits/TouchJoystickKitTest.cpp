#include "platform/kits/TouchJoystickKit.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/StickWidget.h"
#include "platform/kits/TouchField.h"

using namespace engine;

TEST(StickWidget, KnobOffsetWithinTheRadiusGivesTheAxisValues) {
  struct Case {
    Vec2 point;  // where the pointer is, relative to the centre (radius 100)
    float deadZone;
    Vec2 expected;
  };
  const Case cases[] = {
      {{0, 0}, 0.0f, {0, 0}},            // at rest: exactly zero
      {{100, 0}, 0.0f, {1, 0}},          // at the rim
      {{0, -50}, 0.0f, {0, -0.5f}},      // half way down
      {{300, 400}, 0.0f, {0.6f, 0.8f}},  // beyond the rim: clamped onto it
      {{5, 0}, 0.1f, {0, 0}},            // inside the dead zone
      {{55, 0}, 0.1f, {0.5f, 0}},        // past it: rescaled to still reach 1 at the rim
  };
  for (const Case& c : cases) {
    StickWidget stick("Horizontal", "Vertical", {200, 200}, 100);
    stick.setDeadZone(c.deadZone);
    stick.grab(1, Vec2{200, 200} + c.point);
    EXPECT_NEAR(stick.value().x, c.expected.x, 1e-5) << c.point.x << "," << c.point.y;
    EXPECT_NEAR(stick.value().y, c.expected.y, 1e-5) << c.point.x << "," << c.point.y;
    EXPECT_LE(stick.knobOffset().length(), 100.0f + 1e-3f);
    stick.release();
    EXPECT_EQ(stick.value(), (Vec2{0, 0}));
  }
}

namespace {

struct KitScene {
  Engine e;
  Input& input = Input::of(e);
  TouchJoystickKit& kit = TouchJoystickKit::of(e);
  TouchField* field = nullptr;
  KitScene() {
    e.services().setScreenSize(1000, 500);
    kit.addStick(StickWidget("Horizontal", "Vertical", {150, 150}, 100));
    kit.addButton(TouchButton("Jump", {850, 50, 100, 100}));
    field = e.createObject("Look")->addComponent<TouchField>();  // right half
  }
  void frame() { e.step(1.0 / 60.0); }
};

}  // namespace

TEST(TouchJoystickKit, StickButtonAndFieldEachTakeTheirOwnPointer) {
  KitScene s;
  s.frame();
  EXPECT_EQ(s.input.axis("Vertical"), 0.0f);
  EXPECT_EQ(s.input.axis("Horizontal"), 0.0f);

  s.input.setPointer(1, {150, 150}, true);  // on the stick
  s.input.setPointer(2, {700, 300}, true);  // on the look field
  s.frame();
  s.input.setPointer(1, {150, 250}, true);
  s.input.setPointer(2, {710, 295}, true);
  s.frame();
  EXPECT_FLOAT_EQ(s.input.axis("Vertical"), 1.0f);
  EXPECT_EQ(s.field->drag(), (Vec2{10, -5}));
  EXPECT_TRUE(s.field->pressed());

  // The stick's pointer crossing into the field's area stays the stick's.
  s.input.setPointer(1, {600, 150}, true);
  s.frame();
  EXPECT_FLOAT_EQ(s.input.axis("Horizontal"), 1.0f);
  EXPECT_EQ(s.field->drag(), (Vec2{0, 0}));

  s.input.setPointer(1, {600, 150}, false);
  s.input.setPointer(2, {710, 295}, false);
  s.frame();
  EXPECT_EQ(s.input.axis("Horizontal"), 0.0f) << "exactly 0 once let go";
  EXPECT_EQ(s.input.axis("Vertical"), 0.0f);
  EXPECT_FALSE(s.field->pressed());

  // A tap on the button that starts and ends between two frames still presses it.
  s.input.setPointer(3, {900, 100}, true);
  s.input.setPointer(3, {900, 100}, false);
  s.frame();
  EXPECT_TRUE(s.input.buttonDown("Jump"));
  EXPECT_FALSE(s.input.button("Jump"));
  s.input.setPointer(4, {900, 100}, true);
  s.frame();
  EXPECT_TRUE(s.input.button("Jump") && s.input.buttonDown("Jump"));
  s.frame();
  EXPECT_TRUE(s.input.button("Jump") && !s.input.buttonDown("Jump"));
}

TEST(TouchJoystickKit, KeyboardAndGamepadFeedTheSameNames) {
  KitScene s;
  s.input.setKey(Key::W, true);
  s.input.setKey(Key::LeftShift, true);
  s.frame();
  EXPECT_EQ(s.input.axis("Vertical"), 1.0f);
  EXPECT_TRUE(s.input.button("Sprint"));
  s.input.setKey(Key::W, false);
  s.input.setKey(Key::LeftShift, false);
  s.kit.setGamepadAxis(GamepadAxis::LeftX, 0.1f);  // inside the dead zone
  s.kit.setGamepadAxis(GamepadAxis::RightY, -0.7f);
  s.kit.setGamepadButton(GamepadButton::South, true);
  s.frame();
  EXPECT_EQ(s.input.axis("Vertical"), 0.0f);
  EXPECT_EQ(s.input.axis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(s.input.axis("Analog Y"), -0.7f);
  EXPECT_TRUE(s.input.buttonDown("Jump"));
  EXPECT_FALSE(s.input.button("Sprint"));

  // Stick and keys together are clamped.
  s.input.setPointer(1, {150, 250}, true);
  s.input.setKey(Key::Up, true);
  s.frame();
  EXPECT_EQ(s.input.axis("Vertical"), 1.0f);
}

TEST(TouchJoystickKit, WhileIdleItLeavesNamesThatOthersSet) {
  KitScene s;
  s.frame();
  s.input.setAxis("Vertical", 0.5f);
  s.input.setButton("Attack", true);
  s.frame();
  s.frame();
  EXPECT_EQ(s.input.axis("Vertical"), 0.5f);
  EXPECT_TRUE(s.input.button("Attack"));
}
