/*
 * Checks that a script's methods can be wired to a button by name and that objects can be shown or
 * hidden through a Ref, above all that both do nothing once the target has been destroyed.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonWiring.h"
#include "platform/ui/Shown.h"

namespace engine {
namespace {

struct Counter : Script {
  int opens = 0;
  int closes = 0;
  void Open() { ++opens; }
  void Close() { ++closes; }
};

// Pairs each name with its method. A name not listed here makes connectOperation return false.
constexpr ButtonOperation<Counter> kOps[] = {{"Open", &Counter::Open}, {"Close", &Counter::Close}};

TEST(ScreenHelpers, AnOperationIsWiredByNameAndStopsWithItsScript) {
  Engine e;
  Object* host = e.createObject("Host");
  Counter* counter = host->addComponent<Counter>();
  Object* buttonObject = e.createObject("Open");
  Button* button = buttonObject->addComponent<Button>();

  ASSERT_TRUE(connectOperation(*counter, "Counter", *button, "Open", kOps));
  EXPECT_EQ(button->handlerNames(), (std::vector<std::string>{"Counter.Open()"}));
  EXPECT_FALSE(connectOperation(*counter, "Counter", *button, "Missing", kOps));
  ASSERT_TRUE(button->click());
  EXPECT_EQ(counter->opens, 1);

  e.destroy(host);
  // The button sits on another object, so it outlives the script and can still be clicked after
  // this step.
  e.step(0.02);
  button->click();  // the script is gone: the handler does nothing, and nothing crashes
}

TEST(ScreenHelpers, ShowingThroughARefLeavesAGoneObjectAlone) {
  Engine e;
  Object* panel = e.createObject("Panel");
  Ref<Object> ref(panel);
  setShown(ref, false);
  EXPECT_FALSE(panel->activeSelf());
  setShown(ref, true);
  EXPECT_TRUE(panel->activeSelf());
  e.destroy(panel);
  // The step completes the destruction and empties the Ref; from here on panel dangles and only
  // ref may be used.
  e.step(0.02);
  setShown(ref, true);  // empty Ref: no effect
  setShown(Ref<Object>(), false);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine
