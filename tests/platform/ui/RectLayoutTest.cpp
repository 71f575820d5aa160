/*
 * Checks how a RectLayout's anchors, pivot, position and size delta become a world rect, then a
 * few Image and Text settings. World rects give the lower-left corner with y growing upwards, plus
 * width and height. The parent area comes from a layout further up the tree, from the root canvas
 * or, with no canvas at all, from the screen, and the tests cover each of these sources in turn.
 */
#include "platform/ui/RectLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {

// Readable rects in failure messages (found by argument-dependent lookup).
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

class RectLayoutTest : public ::testing::Test {
 protected:
  // The screen differs from each reference size used below, so a rect measured against the wrong
  // one shows up.
  RectLayoutTest() { e.services().setScreenSize(1280, 720); }

  // Makes one child with every layout value given; a null parent puts it at the top of the tree,
  // outside the canvas.
  RectLayout* layout(Object* parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    return e.createObject("R", parent)->addComponentWith<RectLayout>([&](RectLayout& r) {
      r.setAnchors(aMin, aMax);
      r.setPivot(pivot);
      r.setAnchoredPosition(pos);
      r.setSizeDelta(size);
    });
  }

  // The engine must be declared before canvas, whose initialiser uses it.
  Engine e;
  Object* canvas = e.createObject("Canvas");
};

// The size is the span between the anchors plus the size delta, and the pivot point sits at its
// fraction of that span plus the position. For "right half, shifted" the span is x 500 to 1000, so
// the pivot lies at 750 + 25 = 775 and the left edge at 775 - 250 = 525.
TEST_F(RectLayoutTest, AnchorsPivotAndOffsetsPlaceTheRectInItsParent) {
  canvas->addComponentWith<Canvas>([](Canvas& c) { c.setReferenceSize({1000, 500}); });
  canvas->addComponent<RectLayout>();
  const struct {
    const char* what;
    Vec2 aMin, aMax, pivot, pos, size;
    Rect expected;
  } cases[] = {
      {"centred point",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 50},
       {450, 225, 100, 50}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {890, 440, 100, 50}},
      {"pivot at top-left",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 1},
       {0, 0},
       {100, 50},
       {500, 200, 100, 50}},
      {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1000, 500}},
      {"stretch minus margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-40, -20},
       {20, 10, 960, 480}},
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-20, 80}, {10, 10, 980, 80}},
      {"right half, shifted", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {25, 0}, {0, 0}, {525, 0, 500, 500}},
  };
  for (const auto& c : cases) {
    RectLayout* r = layout(canvas, c.aMin, c.aMax, c.pivot, c.pos, c.size);
    EXPECT_EQ(r->worldRect(), c.expected) << c.what;
  }
}

TEST_F(RectLayoutTest, NestedRectsUseTheirParentAndOffsetsRoundTrip) {
  canvas->addComponent<Canvas>();  // no reference size: the screen, 1280 x 720
  RectLayout* panel = layout(canvas, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200});
  RectLayout* inner = layout(&panel->object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  // Offsets run from the anchor corners to the rect's corners. The panel covers 100,100 to
  // 500,300, so the corners land at 110,120 and 470,260, which is 360 x 140.
  inner->setOffsets({10, 20}, {-30, -40});
  EXPECT_EQ(inner->worldRect(), (Rect{110, 120, 360, 140}));
  EXPECT_EQ(inner->offsetMin(), (Vec2{10, 20}));
  EXPECT_EQ(inner->offsetMax(), (Vec2{-30, -40}));

  // Changing the pivot keeps the corners when the offsets are set again.
  inner->setPivot({0, 1});
  inner->setOffsets({10, 20}, {-30, -40});
  EXPECT_EQ(inner->worldRect(), (Rect{110, 120, 360, 140}));

  inner->stretchToParent();
  EXPECT_EQ(inner->worldRect(), panel->worldRect());
}

TEST_F(RectLayoutTest, TopOfTheTreeIsTheCanvasOrTheScreen) {
  // A root canvas spans its own size whatever its layout says.
  canvas->addComponentWith<Canvas>([](Canvas& c) { c.setReferenceSize({800, 600}); });
  RectLayout* own = canvas->addComponentWith<RectLayout>([](RectLayout& r) {
    r.setSizeDelta({10, 10});
  });
  EXPECT_EQ(own->worldRect(), (Rect{0, 0, 800, 600}));
  // An object between the canvas and the rect without a layout of its own is looked through.
  Object* group = e.createObject("Group", canvas);
  RectLayout* r = layout(group, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  EXPECT_EQ(r->worldRect(), (Rect{0, 0, 800, 600}));

  RectLayout* loose = layout(nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  EXPECT_EQ(loose->worldRect(), (Rect{0, 0, 1280, 720}));
  // The same layout must follow the new screen size at once, with no step in between, so a
  // remembered rect would fail here.
  e.services().setScreenSize(640, 480);
  EXPECT_EQ(loose->worldRect(), (Rect{0, 0, 640, 480}));
}

TEST(GraphicTest, FillAmountIsClampedAndDefaultsSuitTheirUse) {
  Engine e;
  Image* img = e.createObject("Bar")->addComponent<Image>();
  const struct {
    float in, out;
  } cases[] = {
      {-0.5f, 0.0f}, {0.3f, 0.3f}, {1.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  // One image serves all cases, and NaN comes right after 1.5 has left the amount at 1; a setter
  // that merely ignored NaN would still read 1, not 0.
  for (const auto& c : cases) {
    img->setFillAmount(c.in);
    EXPECT_EQ(img->fillAmount(), c.out) << c.in;
  }
  EXPECT_TRUE(img->raycastTarget());
  EXPECT_FALSE(e.createObject("Label")->addComponent<Text>()->raycastTarget());
}

}  // namespace
}  // namespace engine
