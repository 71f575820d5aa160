/*
 * Checks the pause menu: freezing and unfreezing the game, the ad request on pause, and the
 * loading bar shown while Home or Restart switches scenes. The fixture wires the script to a
 * hidden panel, a hidden loading screen and an empty bar; the loading test builds its own set
 * again after changing scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "InGameTestSupport.h"
#include "level/PauseMenuScript.h"

namespace inlevel {
namespace {

class PauseMenuScriptTest : public InLevelTest {
 protected:
  PauseMenuScriptTest() {
    panel = e.createObject("PausePanel", canvas, false);
    loading = e.createObject("Loading", canvas, false);
    bar = e.createObject("Bar", loading)->addComponent<Image>();
    bar->setFillAmount(0.0f);
    pause = e.createObject("Pause")->addComponentWith<PauseMenuScript>([&](PauseMenuScript& p) {
      p.pausePanel = panel;
      p.LoadingPanle = loading;
      p.LoadingBar = bar;
    });
    frames(1);
  }
  Object* panel = nullptr;
  Object* loading = nullptr;
  Image* bar = nullptr;
  PauseMenuScript* pause = nullptr;
};

TEST_F(PauseMenuScriptTest, PauseFreezesAndAsksForTheAdResumeUnfreezesWithoutOne) {
  // A second round shows that pausing works again after a resume. Each round adds two clicks but
  // one ad request, hence four clicks and two requests in total.
  for (int round = 0; round < 2; ++round) {
    pause->pauseBtnClick();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(e.timeScale(), 0.0);
    pause->closePauseBtnClick();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(e.timeScale(), 1.0);
  }
  EXPECT_EQ(interstitials(), (std::vector<std::string>{"ShowPauseMenuAd", "ShowPauseMenuAd"}));
  EXPECT_EQ(clicksHeard(), 4u);
}

TEST_F(PauseMenuScriptTest, HomeAndRestartLoadBehindABarThatFillsInRealTime) {
  const struct {
    const char* operation;
    const char* scene;
  } cases[] = {{"HomeButtonClicked", "MainMenuUI"}, {"restartButtonClicked", "GamePlay"}};
  for (const auto& c : cases) {
    // Played in another gameplay scene: restart still loads "GamePlay".
    e.loadScene("GamePlay-Light");
    frames(1);
    // The fixture's pointers are set to new objects made in the loaded scene, so nothing below
    // relies on those from the previous one.
    canvas = e.createObject("Canvas");
    loading = e.createObject("Loading", canvas, false);
    bar = e.createObject("Bar", loading)->addComponent<Image>();
    bar->setFillAmount(0.0f);
    pause = e.createObject("Pause")->addComponentWith<PauseMenuScript>([&](PauseMenuScript& p) {
      p.pausePanel = e.createObject("PausePanel", canvas, false);
      p.LoadingPanle = loading;
      p.LoadingBar = bar;
    });
    auto* button = e.createObject("Button", canvas)->addComponent<Button>();
    ASSERT_TRUE(pause->connectButton(*button, c.operation));
    EXPECT_EQ(button->handlerNames(),
              (std::vector<std::string>{std::string("PauseMenuScript.") + c.operation + "()"}));
    // Freezes the game first, so the time scale of 1.0 after the click shows that the button
    // itself unfreezes it.
    pause->pauseBtnClick();
    // The loadScene call above is already in the event log, so the loop waits for the count to
    // rise past this value.
    const size_t loadsBefore = e.events().count("scene.load");
    button->click();
    EXPECT_EQ(e.timeScale(), 1.0) << c.operation;
    EXPECT_TRUE(loading->activeSelf());
    std::vector<float> fills;
    while (e.events().count("scene.load") == loadsBefore && fills.size() < 200) {
      // Only changed values are kept, so two entries mean the bar really moved. It is read before
      // the frame is stepped, while the load has not yet been recorded.
      if (fills.empty() || fills.back() != bar->fillAmount()) fills.push_back(bar->fillAmount());
      frames(1);
    }
    EXPECT_EQ(e.activeScene(), c.scene) << c.operation;
    EXPECT_GE(fills.size(), 2u) << "the bar moved while loading";
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
  }
}

}  // namespace
}  // namespace inlevel
