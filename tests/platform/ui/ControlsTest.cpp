/*
 * Drives buttons, sliders and scrollbars by direct calls on a live Engine, without a pointer or a
 * hit test, and compares what their handlers saw. The button tests start from one small object
 * tree whose counting handler shows whether a click got through, and read the engine's event log,
 * where an accepted click appears as "ui.click". The slider and scrollbar tests collect every
 * notified value in a vector, so a missing or extra notification fails just as a wrong value does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiGroup.h"

namespace engine {
namespace {

// Canvas/Menu/Play with a counting handler.
struct Menu {
  // Members are initialised in declaration order, so the engine has to come first and each object
  // before the child or component made from it.
  Engine e;
  Object* canvas = e.createObject("Canvas");
  Object* menu = e.createObject("Menu", canvas);
  Object* play = e.createObject("Play", menu);
  Button* button = play->addComponent<Button>();
  int clicks = 0;
  Menu() {
    // The handler captures this, so a Menu must stay at the address where it was built for as long
    // as its button can be clicked.
    button->addOnClick("MainUIController.OpenMenu(\"Play\")", [this] { ++clicks; });
  }
};

TEST(ButtonTest, ClickRunsHandlersInOrderAndRecordsThem) {
  Menu m;
  std::vector<std::string> order;
  // Drops the counting handler from Menu, since the whole list of names is compared below.
  m.button->removeAllOnClick();
  m.button->addOnClick("MainUIController.OpenMenu(\"WeaponStore\")", [&] { order.push_back("a"); });
  m.button->addOnClick("Sound.Click()", [&] { order.push_back("b"); });
  m.button->addOnClick("Analytics.Log()", nullptr);  // kept by name, does nothing
  EXPECT_EQ(m.button->handlerNames(),
            (std::vector<std::string>{"MainUIController.OpenMenu(\"WeaponStore\")", "Sound.Click()",
                                      "Analytics.Log()"}));
  ASSERT_TRUE(m.button->click());
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  const auto clicks = m.e.events().ofKind("ui.click");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].subject, "Canvas/Menu/Play");
  EXPECT_EQ(clicks[0].detail,
            "MainUIController.OpenMenu(\"WeaponStore\"); Sound.Click(); Analytics.Log()");
}

TEST(ButtonTest, TheClickIsRecordedBeforeWhatItsHandlersDo) {
  Menu m;
  m.button->addOnClick("MainUIController.OpenPopup()", [&m] {
    m.e.record("popup.open", "Settings");
    // If the subject were worked out after the handlers ran, this rename would turn it into
    // Canvas/Menu/Renamed.
    m.play->setName("Renamed");
  });
  ASSERT_TRUE(m.button->click());
  const auto& all = m.e.events().entries();
  std::vector<std::string> kinds;
  for (const Event& ev : all) kinds.push_back(ev.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"ui.click", "popup.open"}));
  EXPECT_EQ(all.front().subject, "Canvas/Menu/Play") << "named as it was when clicked";
}

TEST(ButtonTest, ClickIsRefusedWhenTheButtonCannotReact) {
  const struct {
    const char* what;
    std::function<void(Menu&)> breakIt;
  } cases[] = {
      {"not interactable", [](Menu& m) { m.button->setInteractable(false); }},
      {"disabled", [](Menu& m) { m.button->setEnabled(false); }},
      {"inactive parent", [](Menu& m) { m.menu->setActive(false); }},
      {"being destroyed", [](Menu& m) { m.e.destroy(m.play); }},
      {"group above not interactable",
       [](Menu& m) { m.canvas->addComponent<UiGroup>()->setInteractable(false); }},
      {"group on the button's object",
       [](Menu& m) { m.play->addComponent<UiGroup>()->setInteractable(false); }},
  };
  // A fresh Menu per case keeps one obstacle from hiding another. The destroyed case is checked
  // before any step, while the doomed button can still be asked.
  for (const auto& c : cases) {
    Menu m;
    c.breakIt(m);
    EXPECT_FALSE(m.button->isClickable()) << c.what;
    EXPECT_FALSE(m.button->click()) << c.what;
    EXPECT_EQ(m.clicks, 0) << c.what;
    EXPECT_EQ(m.e.events().count("ui.click"), 0u) << c.what;
  }
}

TEST(ButtonTest, GroupsOnlyCountWhileActiveAndEnabled) {
  Menu m;
  auto* group = m.menu->addComponent<UiGroup>();
  group->setInteractable(false);
  EXPECT_FALSE(m.button->click());
  // The group still says not interactable here; disabling the component alone lifts its veto. That
  // click and the one after re-enabling make the two counted at the end.
  group->setEnabled(false);
  EXPECT_TRUE(m.button->click());
  group->setEnabled(true);
  group->setInteractable(true);
  EXPECT_TRUE(m.button->click());
  EXPECT_EQ(m.clicks, 2);
}

TEST(ButtonTest, AHandlerMayDestroyOrRewireTheButtonMidClick) {
  Menu m;
  Ref<Button> ref(m.button);
  m.button->removeAllOnClick();
  int later = 0;
  int rewired = 0;
  m.button->addOnClick("Popup.Close()", [&] {
    // Destruction is completed by the step further down, so the button can still be rewired inside
    // its own handler and asked again after the click.
    m.e.destroy(m.menu);
    // Replacing the handlers grows the list past its old storage.
    m.button->removeAllOnClick();
    for (int i = 0; i < 16; ++i) m.button->addOnClick("Popup.Other()", [&rewired] { ++rewired; });
  });
  m.button->addOnClick("Counter.Add()", [&later] { ++later; });
  EXPECT_TRUE(m.button->click());
  EXPECT_EQ(later, 1);    // the handlers there when the click began all run...
  EXPECT_EQ(rewired, 0);  // ...and only those
  EXPECT_FALSE(m.button->click());
  // After this step the Ref reads as empty, while the raw m.button pointer must no longer be used.
  m.e.step(1.0 / 60);
  EXPECT_FALSE(ref);
  EXPECT_EQ(m.e.findObject("Canvas/Menu"), nullptr);
}

TEST(SliderTest, ValueIsClampedRoundedAndNotifiedOnlyOnChange) {
  Engine e;
  auto* s = e.createObject("Volume")->addComponent<Slider>();
  std::vector<float> seen;
  s->addOnValueChanged("Settings.SetVolume(float)", [&](float v) { seen.push_back(v); });
  s->setMinValue(0.0f);
  s->setMaxValue(10.0f);
  EXPECT_TRUE(seen.empty());  // range changes that leave the value alone are silent

  // From 0, the value goes to 4.25 once, then 25 clamps to 10 and -3 clamps to 0. The repeat and
  // the NaN change nothing and add no entry.
  s->setValue(4.25f);
  s->setValue(4.25f);
  s->setValue(25.0f);
  s->setValue(-3.0f);
  s->setValue(std::numeric_limits<float>::quiet_NaN());  // the minimum, already there
  EXPECT_EQ(seen, (std::vector<float>{4.25f, 10.0f, 0.0f}));

  s->setWholeNumbers(true);
  seen.clear();
  // The value is 0 before this, so 6.6 rounding to 7 is the one change; the next two calls also
  // round to 7 and stay silent.
  s->setValue(6.6f);
  s->setValue(7.4f);  // rounds to 7: a change
  s->setValue(6.9f);  // rounds to 7: no change
  EXPECT_EQ(seen, (std::vector<float>{7.0f}));
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.7f);

  seen.clear();
  // Moves the value to 2 silently, so the single entry expected below can come only from the clamp
  // to the new maximum.
  s->setValueWithoutNotify(2.0f);
  EXPECT_EQ(s->value(), 2.0f);
  s->setMaxValue(1.0f);  // re-clamps, and that is a change
  EXPECT_EQ(seen, (std::vector<float>{1.0f}));
  EXPECT_EQ(s->handlerNames(), (std::vector<std::string>{"Settings.SetVolume(float)"}));
}

TEST(ScrollbarTest, ValueAndSizeAreClampedAndChangesNotified) {
  Engine e;
  auto* bar = e.createObject("Bar")->addComponent<Scrollbar>();
  std::vector<float> seen;
  bar->addOnValueChanged("List.Scroll(float)", [&](float v) { seen.push_back(v); });
  bar->setValue(0.5f);
  bar->setValue(0.5f);
  bar->setValue(2.0f);
  bar->setValueWithoutNotify(0.0f);
  bar->setValue(-1.0f);
  // 0.5 is reported once and 2 is clamped to 1. The silent reset to 0 leaves no entry, and -1 then
  // clamps to the 0 already held.
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
  bar->setSize(1.5f);
  EXPECT_EQ(bar->size(), 1.0f);
}

}  // namespace
}  // namespace engine
