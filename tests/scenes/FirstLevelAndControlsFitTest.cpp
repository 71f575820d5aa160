// A level's opening briefing, the first level's step-by-step controls, and
// the on-screen controls fitted to the last input, in the game's own level
// scene, driven as a player would.
#include <gtest/gtest.h>

#include <string>

#include "GameFixture.h"
#include "level/ControlsTutorial.h"
#include "platform/core/HostSettings.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiSystem.h"

namespace scenestest {
namespace {

using engine::InputKind;

// From a fresh install into level `level` (1-based) of the first mission.
void playLevel(Game& g, int level = 1) {
  // A failed ASSERT in this helper returns from the helper alone, and the calling test runs on.
  toMainMenu(g);
  // The stored level counts from 0, so level 2 is saved as 1. It is written before the taps that
  // start the level.
  g.e.prefs().setInt("Savanna Trail", level - 1);
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/PlayButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
}

// Runs until the briefing has gone by itself; false when it stays.
bool briefingGone(Game& g) {
  // Waits at most 300 frames. The loop ends either when the briefing goes or at the limit, so the
  // result is looked up again below.
  for (int i = 0; i < 5 * 60 && g.find("HUD/Briefing"); ++i) g.frames(1);
  return !g.find("HUD/Briefing");
}

// Whether a tap at the centre of the control at `path` reaches it.
bool tappable(Game& g, const char* path) {
  engine::Object* o = g.find(path);
  auto* b = o ? o->getComponent<engine::Button>() : nullptr;
  auto* ui = g.e.findSystem<engine::UiSystem>();
  // Checked before the rect and canvas are used, so a missing object or one without a button gives
  // false instead of a crash.
  if (!b || !ui || !b->isClickable()) return false;
  engine::Rect r = o->getComponent<engine::RectLayout>()->worldRect();
  auto* canvas = o->getComponentInParent<engine::Canvas>();
  // False when another button, or none, answers at that point.
  return ui->buttonAt(canvas->canvasToScreen({r.x + r.width / 2, r.y + r.height / 2})) == b;
}

// Each pass builds its own Game, so the briefing is met fresh both times.
TEST(LevelBriefing, NamesTheObjectiveWithTheKindsIconsAndGoesAtTheFirstInputOrByItself) {
  for (bool press : {true, false}) {
    SCOPED_TRACE(press ? "a key pressed" : "left alone");
    Game g;
    playLevel(g);
    g.frames(2);
    ASSERT_TRUE(g.find("HUD/Briefing")) << "the level opens with its briefing";
    EXPECT_EQ(g.text("HUD/Briefing/Title"), "LEVEL 1");
    EXPECT_EQ(g.text("HUD/Briefing/Kind1/Label"), "3 ZEBRA");
    EXPECT_EQ(g.find("HUD/Briefing/Kind1/Icon")->getComponent<engine::Image>()->spriteId(),
              "icons/zebra");
    if (press) {
      // The key is held for one frame so the game can see it down, then released.
      engine::Input::of(g.e).setKey(engine::Key::W, true);
      g.frames(1);
      engine::Input::of(g.e).setKey(engine::Key::W, false);
      g.frames(1);
      EXPECT_FALSE(g.find("HUD/Briefing")) << "the first input takes it down";
    } else {
      // With the two frames above, the briefing must last at least 62 frames, and briefingGone
      // then allows it 300 more.
      g.frames(60);
      EXPECT_TRUE(g.find("HUD/Briefing")) << "a second in, it is still up";
      EXPECT_TRUE(briefingGone(g));
    }
  }
}

// Holds an input for 40 frames (longer than a step asks), then lets go.
template <class Hold, class Release>
void doFor(Game& g, Hold hold, Release release) {
  // hold receives the frame number so that a drag can move: 1000 + 4 * i takes the pointer from x
  // 1000 to 1156, and the release comes at 1160.
  for (int i = 0; i < 40; ++i) {
    hold(i);
    g.frames(1);
  }
  release();
  // Gives the tutorial time to see the release and update its text before the caller reads it.
  g.frames(2);
}

TEST(FirstLevelTeaching, StepsOnAsThePlayerDoesEachAndNeverShowsAgainOnceDoneOrSkipped) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "done");
    Game g;
    // The instructions are worded for the last input used, so it is set to the keyboard before the
    // level loads.
    g.e.services().setLastInput(InputKind::Keyboard);
    engine::Input& input = engine::Input::of(g.e);
    playLevel(g);
    ASSERT_TRUE(briefingGone(g));
    g.frames(1);
    ASSERT_TRUE(g.find("HUD/Tutorial")) << "shown on a fresh install, after the briefing";
    EXPECT_EQ(g.text("HUD/Tutorial/Progress"), "1 / 4");
    EXPECT_EQ(g.text("HUD/Tutorial/Text"), "MOVE WITH W A S D");
    if (skip) {
      ASSERT_TRUE(g.tap("HUD/Tutorial/SkipButton"));
    } else {
      // Looking does not count for moving: each step wants its own control.
      doFor(
          g,
          [&](int i) {
            input.setPointer(1, {1000.0f + 4.0f * i, 360}, true);
          },
          [&] {
            input.setPointer(1, {1160, 360}, false);
          });
      EXPECT_EQ(g.text("HUD/Tutorial/Progress"), "1 / 4");
      doFor(
          g, [&](int) { input.setAxis("Vertical", 1); }, [&] { input.setAxis("Vertical", 0); });
      EXPECT_EQ(g.text("HUD/Tutorial/Progress"), "2 / 4");
      doFor(
          g,
          [&](int i) {
            input.setPointer(1, {1000.0f + 4.0f * i, 360}, true);
          },
          [&] {
            input.setPointer(1, {1160, 360}, false);
          });
      EXPECT_EQ(g.text("HUD/Tutorial/Progress"), "3 / 4");
      EXPECT_EQ(g.text("HUD/Tutorial/Text"), "HOLD SHIFT WHILE MOVING TO SPRINT");
      doFor(
          g,
          [&](int) {
            // The sprint step wants movement and the button together, as its text says.
            input.setAxis("Vertical", 1);
            input.setButton("Sprint", true);
          },
          [&] {
            input.setAxis("Vertical", 0);
            input.setButton("Sprint", false);
          });
      EXPECT_EQ(g.text("HUD/Tutorial/Progress"), "4 / 4");
      EXPECT_FALSE(g.e.services().hostSettings().getBool("tutorialDone"))
          << "not done until the last step";
      // One frame of attack is enough for the last step, unlike the held inputs above.
      input.setButton("Attack", true);
      g.frames(1);
      input.setButton("Attack", false);
      EXPECT_EQ(g.text("HUD/Tutorial/Text"), "YOU ARE READY. GOOD HUNTING!");
      // Leaves time for the closing message to go, so that both passes reach the checks below with
      // no tutorial on screen.
      g.frames(2 * 60);
    }
    EXPECT_FALSE(g.find("HUD/Tutorial"));
    EXPECT_TRUE(g.e.services().hostSettings().getBool("tutorialDone"));

    // The level again: the briefing, but no teaching.
    g.e.loadScene("GamePlay-Light");
    ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
    g.frames(2);
    EXPECT_TRUE(g.find("HUD/Briefing"));
    ASSERT_TRUE(briefingGone(g));
    // Checks frame by frame, because a tutorial that flashed up and vanished would escape a single
    // look at the end.
    for (int i = 0; i < 120; ++i) {
      g.frames(1);
      ASSERT_FALSE(g.find("HUD/Tutorial")) << "frame " << i;
    }
    EXPECT_EQ(g.errors(), "");
  }
}

TEST(FirstLevelTeaching, OnlyTheFirstLevelTeaches) {
  Game g;
  playLevel(g, 2);
  ASSERT_TRUE(briefingGone(g));
  g.frames(30);
  EXPECT_FALSE(g.find("HUD/Tutorial"));
  // A level that does not teach must leave the flag unset, or the first level would lose its
  // teaching.
  EXPECT_FALSE(g.e.services().hostSettings().getBool("tutorialDone"));
}

TEST(ControlsFit, TouchControlsFollowTheLastInputOrTheSettingAndNameTheBoundKeys) {
  Game g;
  engine::HostSettings& settings = g.e.services().hostSettings();
  // LeftShift is the stored name of the key, while the captions show it as SHIFT.
  settings.setString("key.Attack", "F");
  settings.setString("key.Sprint", "LeftShift");
  playLevel(g);
  // Mode and last input together decide whether the touch controls show, but the captions follow
  // the last input alone: "never" with Touch hides the button and still names it plain ATTACK, and
  // "always" with Keyboard shows it as ATTACK  F. The last row repeats the first to prove that
  // hidden controls come back.
  struct Case {
    const char* mode;
    InputKind last;
    bool shown;
    const char* attack;  // the fire button's caption
    const char* run;
    bool helpKey;  // "F1 HELP" in the corner
  } cases[] = {
      {"auto", InputKind::Touch, true, "ATTACK", "RUN", false},
      {"auto", InputKind::Keyboard, false, "ATTACK  F", "RUN  SHIFT", true},
      {"auto", InputKind::Mouse, false, "ATTACK  F", "RUN  SHIFT", true},
      {"auto", InputKind::Gamepad, false, "ATTACK  X", "RUN  LB", false},
      {"always", InputKind::Keyboard, true, "ATTACK  F", "RUN  SHIFT", true},
      {"never", InputKind::Touch, false, "ATTACK", "RUN", false},
      {"auto", InputKind::Touch, true, "ATTACK", "RUN", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(static_cast<int>(c.last)));
    settings.setString("touchControls", c.mode);
    g.e.services().setLastInput(c.last);
    g.frames(1);
    for (const char* path : {"HUD/Controls/FireButton", "HUD/Controls/JumpButton",
                             "HUD/Controls/SprintButton", "HUD/Controls/Joystick"}) {
      engine::Object* o = g.find(path);
      ASSERT_TRUE(o) << path;
      // Hidden controls stay in the scene at alpha 0, so they are still found by path.
      EXPECT_EQ(engine::UiGroup::alphaInHierarchy(*o), c.shown ? 1.0f : 0.0f) << path;
    }
    // An invisible button must not take taps either, which the alpha alone does not prove.
    EXPECT_EQ(tappable(g, "HUD/Controls/FireButton"), c.shown);
    EXPECT_TRUE(tappable(g, "HUD/Controls/PauseButton")) << "the pause stays in reach";
    EXPECT_EQ(g.text("HUD/Controls/FireButton/Label"), c.attack);
    EXPECT_EQ(g.text("HUD/Controls/SprintButton/Label"), c.run);
    // The hint belongs to keyboard and mouse; after touch or gamepad input it must be gone from
    // the scene.
    EXPECT_EQ(g.find("HUD/HelpHint") != nullptr, c.helpKey);
  }
  // A key bound anew is named at once.
  settings.setString("touchControls", "always");
  g.e.services().setLastInput(InputKind::Keyboard);
  settings.setString("key.Attack", "K");
  // A single frame must be enough for the new binding to reach the caption, with no reload of the
  // level.
  g.frames(1);
  EXPECT_EQ(g.text("HUD/Controls/FireButton/Label"), "ATTACK  K");
  EXPECT_EQ(g.text("HUD/HelpHint"), "F1 HELP");
}

}  // namespace
}  // namespace scenestest
