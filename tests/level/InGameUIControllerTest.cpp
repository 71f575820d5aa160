/*
 * Checks pausing, going home, the grenade video panels and the binding of buttons to operations by
 * name. The fixture builds the scene once per test and gives the UI controller four panels whose
 * recorders write to one shared list. The panel test puts those four in a known state, empties the
 * list, runs one operation, then compares the final visibility, the order of the changes, the time
 * scale and the videos shown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InGameTestSupport.h"
#include "level/InGameUIController.h"

namespace inlevel {
namespace {

// Notes each show and hide of its object, so a test sees the order panels change in.
class ShowRecorder : public Script {
 public:
  // Shared, so the list outlives whichever of the test and the engine goes first.
  std::shared_ptr<std::vector<std::string>> into;

 protected:
  void onEnable() override {
    // The fixture assigns the list only after addComponent has returned, so an enable during the
    // add finds it null and goes unrecorded.
    if (into) into->push_back("+" + object().name());
  }
  void onDisable() override {
    if (into) into->push_back("-" + object().name());
  }
};

class InGameUIControllerTest : public InLevelTest {
 protected:
  InGameUIControllerTest() {
    registerPanels(1);
    buildScene();
    auto panel = [&](const char* name) {
      Object* o = e.createObject(name, canvas);
      o->addComponent<ShowRecorder>()->into = changes;
      return o;
    };
    ui->GrenadeVideoPanel = grenade = panel("Grenade");
    ui->VideoPanelRoot = root = panel("Root");
    ui->VideoNotAvaiblePanel = notAvailable = panel("NotAvailable");
    ui->VideoSuccessfulPanle = successful = panel("Successful");
    // The first frame runs only after all four panels are assigned.
    frames(1);
  }
  // The list is cleared last, so the changes made while arranging a case don't count as part of
  // the operation's order.
  void set(bool g, bool r, bool n, bool s) {
    grenade->setActive(g);
    root->setActive(r);
    notAvailable->setActive(n);
    successful->setActive(s);
    changes->clear();
  }
  // Same panel order as the before and after lists in PanelCase; the two must stay in step.
  std::vector<bool> shown() const {
    return {grenade->activeSelf(), root->activeSelf(), notAvailable->activeSelf(),
            successful->activeSelf()};
  }

  Object* grenade = nullptr;
  Object* root = nullptr;
  Object* notAvailable = nullptr;
  Object* successful = nullptr;
  // Created by its initializer, before the constructor body hands it to the recorders.
  std::shared_ptr<std::vector<std::string>> changes = std::make_shared<std::vector<std::string>>();
};

TEST_F(InGameUIControllerTest, PauseBuildsThePanelShowsItsRootAsksForTheAdAndFreezes) {
  ui->PauseMenu();
  ASSERT_TRUE(ui->currentPanel);
  EXPECT_EQ(panelsBuilt, (std::vector<std::string>{"PrefabUI/PausePanel"}));
  EXPECT_EQ(ui->currentPanel->parent(), canvas);
  EXPECT_TRUE(ui->currentPanel->find("PanelRoot")->activeSelf());
  EXPECT_EQ(interstitials(), (std::vector<std::string>{"ShowPauseMenuAd"}));
  EXPECT_EQ(clicksHeard(), 1u);
  EXPECT_EQ(e.timeScale(), 0.0);
  // The panel's own resume closes it, without an ad.
  ui->currentPanel->getComponent<BaseUI>()->Resume();
  frames(1);
  EXPECT_EQ(e.timeScale(), 1.0);
  EXPECT_FALSE(ui->currentPanel);
  EXPECT_EQ(interstitials().size(), 1u);

  // Without the ad placement manager the pause works the same.
  e.destroy(&ads->object());
  frames(1);
  ui->PauseMenu();
  EXPECT_TRUE(ui->currentPanel);
  EXPECT_EQ(e.timeScale(), 0.0);
  // Still the one request from the first pause: with the manager gone, the second pause froze the
  // game without asking for an ad.
  EXPECT_EQ(interstitials().size(), 1u);
}

TEST_F(InGameUIControllerTest, HomeUnfreezesAndSwitchesToTheMainMenuAtOnce) {
  e.setTimeScale(0.0);
  ui->Home();
  EXPECT_EQ(e.timeScale(), 1.0);
  // One frame is enough, although the fixture registers the scene with twelve prepare steps.
  frames(1);
  EXPECT_EQ(e.activeScene(), "MainMenuUI");
  EXPECT_EQ(subjects("scene.load"), (std::vector<std::string>{"MainMenuUI"}));
}

// The order list holds real changes only, "+" for a show and "-" for a hide. In "successful" the
// Grenade panel is already visible and stays so, and therefore has no entry.
struct PanelCase {
  const char* name;
  std::function<void(InGameUIController&)> op;
  std::vector<bool> before;  // Grenade, Root, NotAvailable, Successful
  std::vector<bool> after;
  std::vector<std::string> order;
  double timeScaleAfter;
  bool videoLoaded = false;
};

// Without a video, watching swaps Root for NotAvailable and also hides Successful; with one, no
// panel changes and the adapter shows "Grenade". Resuming hides three panels but leaves Root as it
// was, which is why Root is still true in that case's after list.
TEST_F(InGameUIControllerTest, TheGrenadeVideoPanelsChangeInTheirOrder) {
  const PanelCase cases[] = {
      {"open",
       [](InGameUIController& u) { u.OpenGrenadeVideoPanel(); },
       {false, false, true, true},
       {true, true, false, false},
       {"-NotAvailable", "-Successful", "+Grenade", "+Root"},
       0.0},
      {"watch, no video",
       [](InGameUIController& u) { u.WatchVideoToGetGrenade(); },
       {true, true, false, true},
       {true, false, true, false},
       {"-Root", "-Successful", "+NotAvailable"},
       0.0},
      {"watch, a video",
       [](InGameUIController& u) { u.WatchVideoToGetGrenade(); },
       {true, true, false, false},
       {true, true, false, false},
       {},
       0.0,
       true},
      {"successful",
       [](InGameUIController& u) { u.OpenVideoSuccessful(); },
       {true, true, true, false},
       {true, false, false, true},
       {"-NotAvailable", "-Root", "+Successful"},
       0.0},
      {"resume",
       [](InGameUIController& u) { u.ResumeGameAfterVideo(); },
       {true, true, true, true},
       {false, true, false, false},
       {"-NotAvailable", "-Grenade", "-Successful"},
       1.0},
  };
  for (const PanelCase& c : cases) {
    // Every case starts frozen, so the 1.0 expected after "resume" must come from the operation
    // itself, while 0.0 means the game is still frozen afterwards.
    e.setTimeScale(0.0);
    set(c.before[0], c.before[1], c.before[2], c.before[3]);
    adapter->videoLoaded = c.videoLoaded;
    // The adapter is shared by all cases, so a video shown in an earlier one would otherwise be
    // counted again.
    adapter->shown.clear();
    c.op(*ui);
    EXPECT_EQ(shown(), c.after) << c.name;
    EXPECT_EQ(*changes, c.order) << c.name;
    EXPECT_EQ(e.timeScale(), c.timeScaleAfter) << c.name;
    EXPECT_EQ(adapter->shown,
              c.videoLoaded ? std::vector<std::string>{"Grenade"} : std::vector<std::string>{})
        << c.name;
  }
  // Earlier cases may have added clicks to the event log, so only the difference is compared.
  const size_t clicksBefore = clicksHeard();
  ui->ResumeGameAfterVideo();
  EXPECT_EQ(clicksHeard(), clicksBefore + 1);
}

TEST_F(InGameUIControllerTest, ButtonsCarryTheOperationTheyCall) {
  auto* button = e.createObject("Pause", canvas)->addComponent<Button>();
  EXPECT_TRUE(ui->connectButton(*button, "PauseMenu"));
  // Names are matched by exact case: the wrong one is refused, adds no handler to the button and
  // leaves its name in the log.
  EXPECT_FALSE(ui->connectButton(*button, "pauseMenu"));
  EXPECT_EQ(button->handlerNames(), (std::vector<std::string>{"InGameUIController.PauseMenu()"}));
  button->click();
  EXPECT_EQ(e.timeScale(), 0.0);
  EXPECT_TRUE(log.contains("pauseMenu"));
}

}  // namespace
}  // namespace inlevel
