/*
 * Runs the level script inside a real engine, one simulated frame at a time, and checks the clock,
 * the two endings, the continue bar and the scene-changing buttons by what they do to the scene.
 * The fixture builds the objects, start() attaches a script wired to them, and frames() or
 * seconds() then advance the engine, since nothing happens until it is stepped. The script's flags
 * such as timeUp are static, so they outlive a single script and are expected to be reset by its
 * first frame. Both endings set the time scale to zero, so a test that needs game time afterwards
 * has to set it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/GamePlayScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using namespace engine;
using savanna::GamePlayScript;

constexpr double kFrame = 1.0 / 60.0;

// A driving scene: twelve controls (the last a charge control with a fill and a
// button), two vehicles, the dialogs, the continue panel and bar, the loading
// screen and the sixteen layouts.
class GamePlayScriptTest : public ::testing::Test {
 protected:
  // Declared first and therefore destroyed last; the raw pointers below refer to objects this
  // engine created.
  Engine e;
  std::vector<Object*> buttons;
  std::vector<Object*> vehicles;
  Text* clock = nullptr;
  Object* completeDialog = nullptr;
  Object* failDialog = nullptr;
  Object* continuePanel = nullptr;
  Image* continueFill = nullptr;
  Object* loadingPanel = nullptr;
  Image* loadingFill = nullptr;
  std::vector<std::string> layoutsBuilt;
  std::vector<float> loadingFills;  // the loading bar's fill at each 0.1 s report
  GamePlayScript* game = nullptr;
  // Constructed before the constructor body runs, so it is already in place while the scene is
  // built.
  Log::Capture log;

  GamePlayScriptTest() {
    for (int i = 1; i <= 16; ++i) {
      const std::string path = "Level" + std::to_string(i);
      // The path is captured by value because the loop's string is gone by the time a layout is
      // built. Recording the name here shows which layout was requested and how many times.
      e.registerTemplate(path, [this, path](Engine& eng, Object* parent) {
        layoutsBuilt.push_back(path);
        return eng.createObject(path, parent);
      });
    }

    Object* canvas = e.createObject("Canvas");
    for (int i = 0; i < 12; ++i)
      buttons.push_back(e.createObject("Btn" + std::to_string(i), canvas));
    // Index 11 is the charge control, the one entry that needs an image for its fill and a button
    // to enable or disable.
    buttons[11]->addComponent<Image>();
    buttons[11]->addComponent<Button>();
    for (int i = 0; i < 2; ++i) {
      vehicles.push_back(e.createObject("Car" + std::to_string(i)));
      // The scene has no floor, so gravity would make the vehicles fall during the longer tests.
      vehicles.back()->addComponent<Rigidbody>()->setUseGravity(false);
    }
    clock = e.createObject("Clock", canvas)->addComponent<Text>();
    clock->setText("--");
    completeDialog = e.createObject("Complete", canvas, false);
    failDialog = e.createObject("Fail", canvas, false);
    continuePanel = e.createObject("Continue", canvas, false);
    Object* bar = e.createObject("Bar", continuePanel);
    continueFill = bar->addComponent<Image>();
    loadingPanel = e.createObject("Loading", canvas, false);
    loadingFill = e.createObject("LoadingBar", loadingPanel)->addComponent<Image>();
    loadingFill->setFillAmount(0.0f);
  }

  // Adds the script with the scene's references, `tune` setting the level's values.
  template <class Tune>
  void start(Tune tune) {
    // The references are read from the fixture at this moment, so a test that wants a different
    // scene, such as fewer controls, must change the lists before calling start(). The tune
    // callback runs last and can override anything set here.
    game = e.createObject("GamePlay")->addComponentWith<GamePlayScript>([&](GamePlayScript& g) {
      for (Object* b : buttons) g.gameBtns.push_back(b);
      for (Object* v : vehicles) g.players.push_back(v);
      // Selects the second vehicle, the same one that vehicleFrozen() looks at.
      g.index = 1;
      g.timeText = clock;
      g.completeDialog = completeDialog;
      g.failDialog = failDialog;
      g.watchVideoPanel = continuePanel;
      // Two fields differ only in case: loadingBar takes the object holding the continue bar,
      // while LoadingBar takes the image of the loading screen. Swapping them would mix up the two
      // bars.
      g.loadingBar = &continueFill->object();
      g.LoadingPanle = loadingPanel;
      g.LoadingBar = loadingFill;
      tune(g);
    });
  }
  void start() {
    start([](GamePlayScript&) {});
  }

  void frames(int n) { e.run(n, kFrame); }
  // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number does
  // not lose a frame: 0.2 s gives 12.
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
  bool buttonsShown() const {
    for (Object* b : buttons) {
      if (!b->activeSelf()) return false;
    }
    return true;
  }
  // Not the negation of buttonsShown(): with some controls on and others off, both return false,
  // so a half-finished switch fails either check.
  bool buttonsHidden() const {
    for (Object* b : buttons) {
      if (b->activeSelf()) return false;
    }
    return true;
  }
  // Compares the whole line, so a test can tell a message logged once from one logged twice.
  size_t logged(const char* line) const {
    size_t n = 0;
    for (const LogLine& l : log.lines()) n += l.text == line ? 1 : 0;
    return n;
  }
  bool vehicleFrozen() const { return vehicles[1]->getComponent<Rigidbody>()->isKinematic(); }
};

// Fractions are cut off, not rounded, so 59.99 stays at 59 seconds. Seconds are padded to two
// digits, minutes are not, and a time slightly below zero shows as zero without a sign.
TEST(GamePlayScriptClockTest, TimeTextIsWholeMinutesAndTwoDigitSeconds) {
  const struct {
    float time;
    const char* text;
  } cases[] = {
      {75.9f, "1 : 15"},  {65.0f, "1 : 05"},   {9.5f, "0 : 09"}, {-0.01f, "0 : 00"},
      {59.99f, "0 : 59"}, {600.0f, "10 : 00"}, {0.0f, "0 : 00"}, {70.0f, "1 : 10"},
  };
  for (const auto& c : cases) EXPECT_EQ(GamePlayScript::toMinuteSeconds(c.time), c.text) << c.time;
}

TEST_F(GamePlayScriptTest, FirstFrameClampsTheLevelAndLoadsItsLayout) {
  // levelNo counts from zero while the layouts count from one: 4 loads Level5. Out-of-range values
  // go to the nearest end, so 20 becomes 15 and loads Level16, and -3 becomes 0 and loads Level1.
  const struct {
    int levelNo;
    const char* layout;
  } cases[] = {{20, "Level16"}, {-3, "Level1"}, {4, "Level5"}, {15, "Level16"}};
  for (const auto& c : cases) {
    layoutsBuilt.clear();
    start([&](GamePlayScript& g) { g.levelNo = c.levelNo; });
    frames(1);
    EXPECT_EQ(layoutsBuilt, (std::vector<std::string>{c.layout})) << c.levelNo;
    // Removes this round's script so that it does not run beside the next one.
    e.destroy(&game->object());
  }
}

TEST_F(GamePlayScriptTest, FirstFrameResetsTheStaticsTheClockTextAndTheChargeControl) {
  // Each value starts out opposite to what the first frame must leave, so a reset that did not
  // happen would show.
  GamePlayScript::timeUp = true;
  GamePlayScript::isGameStarted = false;
  e.setTimeScale(0.0);
  start([](GamePlayScript& g) { g.nitro = true; });
  frames(1);
  EXPECT_TRUE(*GamePlayScript::isGameStarted);
  EXPECT_TRUE(*GamePlayScript::isResetButtonActive);
  EXPECT_FALSE(*GamePlayScript::timeUp);
  EXPECT_FALSE(game->nitro);
  EXPECT_EQ(e.timeScale(), 1.0);
  EXPECT_EQ(clock->text(), "");  // no clock: the label is only cleared
  EXPECT_EQ(buttons[11]->getComponent<Image>()->fillAmount(), 0.0f);
  EXPECT_FALSE(buttons[11]->getComponent<Button>()->interactable());
}

TEST_F(GamePlayScriptTest, TooFewControlsIsAnErrorButTheLevelStillStarts) {
  // Only the list handed to the script shrinks; index 11, the charge control, no longer exists in
  // it.
  buttons.resize(5);
  start([](GamePlayScript& g) { g.levelTime = 10.0f; });
  frames(1);
  EXPECT_TRUE(log.contains("charge control"));
  EXPECT_EQ(layoutsBuilt.size(), 1u);
  // One frame has already been taken from the 10 seconds, and 9.98 is cut to 9.
  EXPECT_EQ(clock->text(), "0 : 09");
}

TEST_F(GamePlayScriptTest, TheClockRunsOutOnceAndFailsOneSecondLater) {
  start([](GamePlayScript& g) { g.levelTime = 65.0f; });
  frames(1);
  EXPECT_EQ(clock->text(), "1 : 04");
  // Together with the first frame this makes 3901 frames, about 65.02 s, just past the limit.
  seconds(65.0);  // the frame in which the time passes below 0
  EXPECT_EQ(clock->text(), "0 : 00");
  EXPECT_TRUE(buttonsHidden());
  EXPECT_TRUE(*GamePlayScript::timeUp);
  // The continue offer brings the controls back; a second time-out would hide them again.
  game->callBackFromWatchVideoContinue();
  frames(3);
  EXPECT_TRUE(buttonsShown());
  EXPECT_FALSE(failDialog->activeSelf());
  seconds(1.0);
  EXPECT_TRUE(failDialog->activeSelf());
  EXPECT_TRUE(game->isGameOver);
  EXPECT_TRUE(vehicleFrozen());
  EXPECT_EQ(e.timeScale(), 0.0);
  EXPECT_EQ(logged("Mission Failed Called"), 1u);
}

TEST_F(GamePlayScriptTest, NoClockWhenTheLevelStartsAtZero) {
  // Zero means no time limit, not a limit that has already expired.
  start([](GamePlayScript& g) { g.levelTime = 0.0f; });
  seconds(5.0);
  EXPECT_EQ(clock->text(), "");
  EXPECT_FALSE(*GamePlayScript::timeUp);
  EXPECT_TRUE(buttonsShown());
  EXPECT_FALSE(failDialog->activeSelf());
}

TEST_F(GamePlayScriptTest, ACompletionBeforeTheTimeOutWinsAndTheFailureNeverShows) {
  // The clock runs out around frame 31, which puts the failure near frame 91. The completion
  // requested after frame 1 shows its dialog by frame 61 and stops game time, so the failure is
  // still pending at that point.
  start([](GamePlayScript& g) { g.levelTime = 0.5f; });
  frames(1);
  game->showComplete();
  EXPECT_TRUE(vehicleFrozen());
  EXPECT_TRUE(buttonsHidden());
  seconds(0.5);  // the clock runs out: a failure is scheduled for 1 s later
  EXPECT_TRUE(*GamePlayScript::timeUp);
  EXPECT_FALSE(completeDialog->activeSelf());
  seconds(0.5);
  EXPECT_TRUE(completeDialog->activeSelf());
  EXPECT_EQ(e.timeScale(), 0.0);
  // Even when game time runs again, the scheduled failure does nothing.
  e.setTimeScale(1.0);
  seconds(2.0);
  EXPECT_FALSE(failDialog->activeSelf());
  EXPECT_FALSE(game->isGameOver);
  EXPECT_EQ(logged("Mission Completed Called"), 1u);
  EXPECT_EQ(logged("Mission Failed Called"), 0u);
}

TEST_F(GamePlayScriptTest, TheContinueBarFailsTheLevelWhenItsAmountReachesOne) {
  const struct {
    float amount;
    float speed;
    bool fails;
  } cases[] = {
      {1.0f, 0.0f, true},   // fill 0.01
      {1.1f, 0.0f, false},  // fill 0.011
      {0.1f, 0.0f, false},  // below 0.2 nothing is drawn: the full bar never empties
      {3.0f, 60.0f, true},  // drains one unit a frame
  };
  for (const auto& c : cases) {
    // The previous case may have hidden the panel and controls and stopped time, so all of it is
    // restored. The full bar matters for the 0.1 case: nothing is drawn there, so the script still
    // sees a fill of 1.
    continuePanel->setActive(true);
    continueFill->setFillAmount(1.0f);
    for (Object* b : buttons) b->setActive(true);
    failDialog->setActive(false);
    e.setTimeScale(1.0);
    start([&](GamePlayScript& g) {
      g.startSlider = true;
      g.currentAmount = c.amount;
      g.speed = c.speed;
    });
    // At one unit a frame, 3.0 comes down to 1 well within four frames. The panel and controls are
    // checked now, the dialog only 0.2 s later.
    frames(4);
    EXPECT_EQ(continuePanel->activeSelf(), !c.fails) << c.amount;
    EXPECT_EQ(buttonsHidden(), c.fails) << c.amount;
    seconds(0.2);
    EXPECT_EQ(failDialog->activeSelf(), c.fails) << c.amount;
    e.destroy(&game->object());
    frames(1);
  }
}

TEST_F(GamePlayScriptTest, TheContinueCountdownRunsOnlyWhileEnabledAndItsPanelIsShown) {
  start([](GamePlayScript& g) {
    g.startSlider = true;
    g.currentAmount = 50.0f;
    // Sixty units a second is one unit a frame, so ten counted frames take 50 to 40, and the bar
    // shows amount / 100, here 0.4.
    g.speed = 60.0f;
  });
  frames(10);  // panel hidden
  EXPECT_EQ(game->currentAmount, 50.0f);
  continuePanel->setActive(true);
  frames(10);
  EXPECT_NEAR(game->currentAmount, 40.0f, 1e-3f);
  EXPECT_NEAR(continueFill->fillAmount(), 0.4f, 1e-5f);
  game->startSlider = false;
  frames(10);
  EXPECT_NEAR(game->currentAmount, 40.0f, 1e-3f);
}

TEST_F(GamePlayScriptTest, LeavingButtonsLoadTheirSceneBehindTheLoadingBarEvenWhilePaused) {
  const struct {
    const char* operation;
    const char* scene;
  } cases[] = {
      {"NextButtonClicked", "GamePlay"},
      {"restartButtonClicked", "GamePlay"},
      {"HomeButtonClicked", "MainMenuUI"},
  };
  for (const auto& c : cases) {
    // Loading replaces the active scene, so each case gets its own engine instead of the
    // fixture's.
    Engine fresh;
    // Twelve empty preparation steps give the load intermediate progress, so the bar can be seen
    // partly filled before the scene changes.
    fresh.registerScene(
        c.scene, [](Engine&) {}, std::vector<Engine::PrepareStep>(12, [] {}));
    Object* loading = fresh.createObject("Loading", nullptr, false);
    auto* fill = fresh.createObject("Bar", loading)->addComponent<Image>();
    fill->setFillAmount(0.0f);
    auto* g = fresh.createObject("Game")->addComponentWith<GamePlayScript>([&](GamePlayScript& s) {
      s.LoadingPanle = loading;
      s.LoadingBar = fill;
    });
    auto* button = fresh.createObject("Button")->addComponent<Button>();
    ASSERT_TRUE(g->connectButton(*button, c.operation));
    EXPECT_EQ(button->handlerNames(),
              (std::vector<std::string>{std::string("GamePlayScript.") + c.operation + "()"}));
    fresh.run(1, kFrame);
    // Stops game time first, because these buttons are pressed from a dialog that pauses the game;
    // the click has to set the time scale back to 1.
    g->showCompleteDialog();
    ASSERT_EQ(fresh.timeScale(), 0.0);
    button->click();
    EXPECT_EQ(fresh.timeScale(), 1.0);
    EXPECT_TRUE(loading->activeSelf());
    fresh.runFor(0.12);  // the first report after 0.1 s of real time
    EXPECT_GT(fill->fillAmount(), 0.0f) << c.operation;
    EXPECT_NE(fresh.activeScene(), c.scene);
    fresh.runFor(1.0);
    EXPECT_EQ(fresh.activeScene(), c.scene) << c.operation;
  }
  // An unknown operation wires nothing.
  start();
  auto* button = e.createObject("Other")->addComponent<Button>();
  // A misspelt operation is reported by the return value and a log line naming it, and the button
  // is left without a handler.
  EXPECT_FALSE(game->connectButton(*button, "Jump"));
  EXPECT_TRUE(button->handlerNames().empty());
  EXPECT_TRUE(log.contains("Jump"));
}

}  // namespace
