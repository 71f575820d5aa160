// A popup opened by the menu's navigator, which sits outside every canvas,
// still reaches the screen: a tap where its buttons are drawn hits them, not
// the menu beneath.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiSystem.h"

namespace scenestest {
namespace {

// The screen point at the centre of an object's rectangle.
engine::Vec2 centreOnScreen(engine::Object& o) {
  auto* rect = o.getComponent<engine::RectLayout>();
  auto* canvas = o.getComponentInParent<engine::Canvas>();
  if (!rect || !canvas) return {-1, -1};
  engine::Rect r = rect->worldRect();
  return canvas->canvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
}

TEST(PopUpOnScreen, TheFreeCashPopUpTakesTheTapOverTheMenu) {
  Game g;
  toMainMenu(g);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/FreeCashButton"));
  g.frames(2);
  auto* ui = g.e.findSystem<engine::UiSystem>();
  ASSERT_NE(ui, nullptr);
  for (const char* path :
       {"MainUIController/PopUp/Dialog/MainButton", "MainUIController/PopUp/Dialog/ExitButton"}) {
    SCOPED_TRACE(path);
    engine::Object* button = g.find(path);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ui->buttonAt(centreOnScreen(*button)), button->getComponent<engine::Button>());
  }
}

}  // namespace
}  // namespace scenestest
