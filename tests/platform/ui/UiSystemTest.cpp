#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGroup.h"

namespace engine {
namespace {

// A 1000 x 500 screen. The HUD canvas holds a full-screen backdrop, two overlapping
// buttons (Shop drawn over Play) and an icon inside Play; the Popup canvas, created
// first but sorted above, covers the right half with a dimmer.
class UiSystemTest : public ::testing::Test {
 protected:
  UiSystemTest() {
    e.services().setScreenSize(1000, 500);
    popup = canvas("Popup", 5);
    dimmer = image("Dimmer", popup, {500, 0, 500, 500});
    hud = canvas("Hud", 0);
    backdrop = image("Backdrop", hud, {0, 0, 1000, 500});
    play = image("Play", hud, {100, 100, 300, 100});
    icon = image("Icon", play, {100, 100, 50, 50});  // in screen terms: parent is at 100,100
    shop = image("Shop", hud, {300, 100, 300, 100});
    label = e.createObject("Label", shop);
    label->addComponent<RectLayout>()->stretchToParent();
    label->addComponent<Text>()->setText("Shop");  // not a raycast target
    playButton = play->addComponent<Button>();
    shopButton = shop->addComponent<Button>();
    playButton->addOnClick("Menu.Play()", [this] { ++playClicks; });
    shopButton->addOnClick("Menu.Shop()", [this] { ++shopClicks; });
  }

  Object* canvas(const char* name, int order) {
    Object* o = e.createObject(name);
    o->addComponent<Canvas>()->setSortOrder(order);
    o->addComponent<RectLayout>();
    return o;
  }
  // An image whose rect, relative to its parent's lower-left corner, is `r`.
  Object* image(const char* name, Object* parent, Rect r) {
    Object* o = e.createObject(name, parent);
    o->addComponentWith<RectLayout>([r](RectLayout& l) {
      l.setAnchors({0, 0}, {0, 0});
      l.setPivot({0, 0});
      l.setAnchoredPosition({r.x, r.y});
      l.setSizeDelta({r.width, r.height});
    });
    o->addComponent<Image>();
    return o;
  }

  Engine e;
  UiSystem& ui = e.system<UiSystem>();
  Object *popup, *dimmer, *hud, *backdrop, *play, *icon, *shop, *label;
  Button *playButton, *shopButton;
  int playClicks = 0, shopClicks = 0;
};

TEST_F(UiSystemTest, TopmostGraphicWins) {
  const struct {
    Vec2 at;
    Object* expected;
  } cases[] = {
      {{150, 150}, play},    // Play alone
      {{350, 150}, shop},    // overlap: the later sibling is on top
      {{220, 220}, icon},    // child over its parent
      {{450, 150}, shop},    // the label is not a target: its parent is hit
      {{50, 50}, backdrop},  // nothing else there
      {{700, 150}, dimmer},  // the higher canvas, though created first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui.hitTest(c.at), c.expected) << c.at.x << "," << c.at.y;
  }
  EXPECT_EQ(ui.hitTest({-1, 10}), nullptr);
  EXPECT_EQ(ui.canvasesInOrder(),
            (std::vector<Canvas*>{hud->getComponent<Canvas>(), popup->getComponent<Canvas>()}));
}

TEST_F(UiSystemTest, TapClicksTheButtonOnTheHitObjectOrItsParents) {
  EXPECT_TRUE(ui.tap({220, 220}));  // the icon belongs to Play
  EXPECT_EQ(playClicks, 1);
  EXPECT_EQ(ui.buttonAt({450, 150}), shopButton);
  EXPECT_FALSE(ui.tap({50, 50}));  // the backdrop has no button
  EXPECT_EQ(ui.buttonAt({50, 50}), nullptr);
}

TEST_F(UiSystemTest, InactiveDisabledAndNonTargetGraphicsAreNotHit) {
  shop->setActive(false);
  EXPECT_EQ(ui.hitTest({350, 150}), play);
  play->getComponent<Image>()->setRaycastTarget(false);
  EXPECT_EQ(ui.hitTest({150, 150}), backdrop);
  backdrop->getComponent<Image>()->setEnabled(false);
  EXPECT_EQ(ui.hitTest({150, 150}), nullptr);
  hud->getComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(ui.hitTest({220, 220}), nullptr);
}

TEST_F(UiSystemTest, GroupsThatDoNotBlockInputLetTapsThroughToWhatLiesBelow) {
  // Move Shop under the popup's dimmer.
  shop->getComponent<RectLayout>()->setAnchoredPosition({550, 100});
  EXPECT_FALSE(ui.tap({600, 150}));
  EXPECT_EQ(shopClicks, 0);

  auto* group = popup->addComponent<UiGroup>();
  group->setBlocksInput(false);
  EXPECT_TRUE(ui.tap({600, 150}));
  EXPECT_EQ(shopClicks, 1);

  // A non-interactable group still takes the hit, but its buttons do not react.
  group->setBlocksInput(true);
  hud->addComponent<UiGroup>()->setInteractable(false);
  popup->setActive(false);
  EXPECT_EQ(ui.hitTest({600, 150}), shop);
  EXPECT_FALSE(ui.tap({600, 150}));
  EXPECT_EQ(shopClicks, 1);
}

TEST_F(UiSystemTest, ReferenceSizeMapsScreenPixelsIntoCanvasUnits) {
  // A 500 x 250 canvas on the 1000 x 500 screen: every canvas unit is two pixels.
  hud->getComponent<Canvas>()->setReferenceSize({500, 250});
  popup->setActive(false);
  EXPECT_EQ(ui.hitTest({250, 250}), play);  // canvas (125, 125)
  EXPECT_EQ(ui.hitTest({150, 150}), backdrop);
  EXPECT_EQ(hud->getComponent<Canvas>()->canvasToScreen({125, 125}), (Vec2{250, 250}));
}

TEST_F(UiSystemTest, ASliderUnderThePointIsFoundAndSetFromWhereThePointLiesAcrossIt) {
  // On a half-size canvas, a bar from x 50 to 150 (screen 100 to 300) with no
  // graphic of its own, over the Play button.
  hud->getComponent<Canvas>()->setReferenceSize({500, 250});
  popup->setActive(false);
  Object* bar = image("Bar", hud, {50, 60, 100, 20});
  bar->getComponent<Image>()->setEnabled(false);
  auto* slider = bar->addComponent<Slider>();
  slider->setMinValue(0.2f);
  slider->setMaxValue(3.0f);
  std::vector<float> seen;
  slider->addOnValueChanged("Screen.Set()", [&](float v) { seen.push_back(v); });
  EXPECT_EQ(ui.sliderAt({200, 140}), slider);
  EXPECT_EQ(ui.sliderAt({200, 200}), nullptr) << "above it";
  UiSystem::slide(*slider, {150, 140});
  EXPECT_FLOAT_EQ(slider->value(), 0.2f + 0.25f * 2.8f);
  UiSystem::slide(*slider, {20, 140});
  EXPECT_FLOAT_EQ(slider->value(), 0.2f) << "clamped at its left end";
  UiSystem::slide(*slider, {20, 140});
  EXPECT_EQ(seen.size(), 2u) << "handlers run only when the value changes";
  // Under the popup's dimmer it cannot be reached.
  popup->setActive(true);
  bar->getComponent<RectLayout>()->setAnchoredPosition({260, 60});
  EXPECT_EQ(ui.sliderAt({600, 140}), nullptr);
  popup->setActive(false);
  EXPECT_EQ(ui.sliderAt({600, 140}), slider);
  // One a player may not drag, or hidden, is not found.
  slider->setInteractable(false);
  EXPECT_EQ(ui.sliderAt({600, 140}), nullptr);
  slider->setInteractable(true);
  bar->setActive(false);
  EXPECT_EQ(ui.sliderAt({600, 140}), nullptr);
}

TEST_F(UiSystemTest, DestroyedCanvasesLeaveTheSystem) {
  e.destroy(popup);
  e.step(1.0 / 60);
  EXPECT_EQ(ui.canvasesInOrder(), (std::vector<Canvas*>{hud->getComponent<Canvas>()}));
  EXPECT_EQ(ui.hitTest({700, 150}), backdrop);
}

}  // namespace
}  // namespace engine
