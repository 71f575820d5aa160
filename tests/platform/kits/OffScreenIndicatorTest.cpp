// Off-screen indicators: registration by style, and where each target's marker
// or edge arrow goes for a camera at the origin looking along +z.
#include "platform/kits/OffScreenIndicator.h"

#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace engine;

namespace {

// Fresh engine with a 1280x720 screen, a tagged main camera and a component holding two styles.
// Style 0 keeps its default visibility and off-screen colour; style 1 hides the marker while its
// target is in view.
struct IndicatorScene {
  Engine e;
  OffScreenIndicator* ind = nullptr;
  IndicatorScene() {
    e.services().setScreenSize(1280, 720);
    Object* cam = e.createObject("Main Camera");
    cam->setTag(Camera::kMainCameraTag);
    cam->addComponent<Camera>()->setFieldOfView(60.0f);
    ind = e.createObject("Hud")->addComponent<OffScreenIndicator>();
    IndicatorStyle hidden;
    hidden.showOnScreen = false;
    hidden.onScreenColor = {0, 1, 0, 1};
    hidden.offScreenColor = {0, 0, 1, 1};
    ind->styles = {IndicatorStyle{}, hidden};
    // Red here and green in style 1 let a colour check tell which style was applied.
    ind->styles[0].onScreenColor = {1, 0, 0, 1};
  }
  Object* target(Vec3 at) {
    Object* o = e.createObject("Target");
    o->transform().setPosition(at);
    return o;
  }
};

}  // namespace

TEST(OffScreenIndicator, PlacesMarkersOverVisibleTargetsAndArrowsOnTheEdgeForTheRest) {
  struct Case {
    const char* name;
    Vec3 at;
    bool onScreen;
    Vec2 position;
    float angle;
  };
  // The expected arrows sit 40 px inside the screen, so they move within 600 by 320 px either side
  // of the centre (640, 360). For "high left" the direction is (-5, 50): y reaches its limit of
  // 320 first, x shrinks to -320 * 5 / 50 = -32, which gives (608, 680), and the angle is
  // atan2(50, -5) = 95.71 degrees. A target straight behind has no sideways direction and goes to
  // the bottom edge, pointing down.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, true, {640, 360}, 0},
      {"far right", {100, 0, 1}, false, {1240, 360}, 0},
      {"high left", {-5, 50, 10}, false, {640 - 320 * 5.0f / 50.0f, 680}, 95.71f},
      {"behind", {0, 0, -10}, false, {640, 40}, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case keeps this case's target at index 0.
    IndicatorScene s;
    Object* t = s.target(c.at);
    ASSERT_TRUE(s.ind->addTarget(t, 0));
    s.e.run(1, 0.02);
    const IndicatorState& st = s.ind->indicators().at(0);
    EXPECT_EQ(st.onScreen, c.onScreen);
    EXPECT_NEAR(st.screenPosition.x, c.position.x, 0.5f);
    EXPECT_NEAR(st.screenPosition.y, c.position.y, 0.5f);
    EXPECT_NEAR(st.arrowAngle, c.angle, 0.05f);
    EXPECT_EQ(st.color,
              c.onScreen ? s.ind->styles[0].onScreenColor : s.ind->styles[0].offScreenColor);
  }
}

TEST(OffScreenIndicator, StylesDecideColourAndVisibilityAndBadInputIsRefused) {
  IndicatorScene s;
  Object* t = s.target({0, 0, 10});
  s.ind->labelFont = "Bold";
  // Must exist before the refused calls, so that the message naming the style id is captured.
  Log::Capture log;
  // Two styles make 0 and 1 the valid ids, so 2 is the first one out of range.
  EXPECT_FALSE(s.ind->addTarget(t, 2));
  EXPECT_FALSE(s.ind->addTarget(nullptr, 0));
  EXPECT_TRUE(log.contains("style id 2"));
  EXPECT_EQ(s.ind->targetCount(), 0u);
  // An unknown style id yields white instead of reading past the list.
  EXPECT_EQ(s.ind->onScreenColor(5), Color::white());

  ASSERT_TRUE(s.ind->addTarget(t, 0));
  ASSERT_TRUE(s.ind->addTarget(t, 1));  // the same target takes the new style
  EXPECT_EQ(s.ind->targetCount(), 1u);
  s.e.run(1, 0.02);
  const IndicatorState& st = s.ind->indicators()[0];
  EXPECT_EQ(st.style, 1);
  EXPECT_FALSE(st.visible);  // style 1 draws no marker on screen
  // The colour is still filled in while the marker is hidden.
  EXPECT_EQ(st.color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(st.labelFont, "Bold");
  EXPECT_EQ(s.ind->onScreenColor(1), (Color{0, 1, 0, 1}));

  EXPECT_TRUE(s.ind->removeTarget(t));
  EXPECT_FALSE(s.ind->removeTarget(t));
}

TEST(OffScreenIndicator, DestroyedTargetsAreDropped) {
  IndicatorScene s;
  Object* a = s.target({0, 0, 10});
  Object* b = s.target({0, 0, 20});
  s.ind->addTarget(a, 0);
  s.ind->addTarget(b, 0);
  s.e.destroy(a);
  s.e.run(2, 0.02);
  ASSERT_EQ(s.ind->targetCount(), 1u);
  EXPECT_EQ(s.ind->indicators()[0].target.get(), b);
  // The distance shows that the entry's data, and not just its target pointer, belongs to the
  // survivor.
  EXPECT_NEAR(s.ind->indicators()[0].distance, 20.0f, 1e-3f);
}
