/*
 * Checks when input fed between frames can be read, and for how long. The tests feed buttons,
 * keys, axes and pointers through the engine's Input, or queue them in a ScriptedInput, then
 * advance the engine and read the result. The first two read from inside script hooks, because
 * physics steps and frames do not run one to one: a press has to wait for a late step, yet must
 * not repeat when one frame runs several.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/ScriptedInput.h"

using namespace engine;

namespace {

// Notes, in every hook, whether "Jump" reads as pressed.
class PressProbe : public Script {
 public:
  // One entry per hook call that saw the press, in call order, such as "step@3"; comparing the
  // whole list catches missing, repeated and misordered sightings alike.
  std::vector<std::string> seen;

 protected:
  void onPhysicsStep() override { note("step"); }
  void onFrame() override { note("frame"); }
  void onLateFrame() override { note("late"); }

 private:
  void note(const char* hook) {
    Input& in = Input::of(engine());
    if (in.buttonDown("Jump"))
      seen.push_back(std::string(hook) + "@" + std::to_string(engine().frameCount()));
  }
};

}  // namespace

TEST(Input, APressReachesEveryHookOfItsFrameAndExactlyOnePhysicsStep) {
  struct Case {
    const char* name;
    // With steps 0.02 s apart, two frames of 0.012 s add up to 0.024 s and the first step falls in
    // frame 2; the next needs 0.04 s, reached in frame 4 at 0.048 s.
    double frame;      // real seconds per frame
    bool pausedPress;  // the time scale is 0 from the press until after frame 4
    std::vector<std::string> expected;
  };
  // The press is fed before frame 3.
  const Case cases[] = {
      // 0.012 s frames: steps fall in frames 2 and 4, none in frame 3.
      {"short frames", 0.012, false, {"frame@3", "late@3", "step@4"}},
      {"one step per frame", 0.02, false, {"step@3", "frame@3", "late@3"}},
      // A jump applied on the press must happen once, however many steps the frame runs.
      {"two steps per frame", 0.04, false, {"step@3", "frame@3", "late@3"}},
      {"three steps per frame", 0.06, false, {"step@3", "frame@3", "late@3"}},
      // Pressed during a pause: the first step after resuming does not see it.
      {"pressed while paused", 0.02, true, {"frame@3", "late@3"}},
      {"pressed while paused, short frames", 0.012, true, {"frame@3", "late@3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Input& input = Input::of(e);
    auto* probe = e.createObject("Probe")->addComponent<PressProbe>();
    e.run(2, c.frame);
    if (c.pausedPress) e.setTimeScale(0.0);
    // Both calls come before frame 3, so the button is already up when the hooks run; buttonDown
    // must still report the press.
    input.setButton("Jump", true);
    input.setButton("Jump", false);  // a tap between frames
    e.run(2, c.frame);
    e.setTimeScale(1.0);
    // Even at 0.012 s, three frames add 0.036 s of game time, enough for a physics step to run and
    // reveal a press left over from the pause.
    e.run(3, c.frame);
    EXPECT_EQ(probe->seen, c.expected);
  }
}

TEST(Input, KeysAndReleasesReachOnePhysicsStepToo) {
  struct Counter : Script {
    int keyDowns = 0, buttonUps = 0;
    void onPhysicsStep() override {
      Input& in = Input::of(engine());
      keyDowns += in.keyDown(Key::Space) ? 1 : 0;
      buttonUps += in.buttonUp("Fire") ? 1 : 0;
    }
  };
  Engine e;
  Input& input = Input::of(e);
  auto* c = e.createObject("C")->addComponent<Counter>();
  input.setButton("Fire", true);
  e.step(0.06);
  input.setKey(Key::Space, true);
  input.setButton("Fire", false);
  // This frame runs three physics steps, so an edge visible to each of them would count 3. The
  // extra frame after it shows that nothing lingers, although Space is still held.
  e.step(0.06);
  e.step(0.06);
  EXPECT_EQ(c->keyDowns, 1);
  EXPECT_EQ(c->buttonUps, 1);
}

TEST(Input, HeldPressedAndReleasedFollowWhatWasFed) {
  Engine e;
  Input& input = Input::of(e);
  auto frame = [&] { e.step(1.0 / 60.0); };
  input.setButton("Attack", true);
  input.setKey(Key::W, true);
  frame();
  EXPECT_TRUE(input.button("Attack") && input.buttonDown("Attack") && !input.buttonUp("Attack"));
  EXPECT_TRUE(input.key(Key::W) && input.keyDown(Key::W));
  frame();
  EXPECT_TRUE(input.button("Attack") && !input.buttonDown("Attack"));
  input.setButton("Attack", false);
  input.setKey(Key::W, false);
  frame();
  EXPECT_TRUE(!input.button("Attack") && input.buttonUp("Attack"));
  EXPECT_TRUE(!input.key(Key::W) && input.keyUp(Key::W));
  frame();
  EXPECT_FALSE(input.buttonUp("Attack") || input.keyUp(Key::W));
  // Names that were never fed read as up and zero, so callers need not register them first.
  EXPECT_FALSE(input.button("Never fed") || input.buttonDown("Never fed"));
  EXPECT_EQ(input.axis("Never fed"), 0.0f);
}

TEST(Input, PointersReportTheirMovementSinceTheLastFrame) {
  Engine e;
  Input& input = Input::of(e);
  input.setPointer(1, {10, 10}, true);
  e.step(0.02);
  ASSERT_NE(input.pointer(1), nullptr);
  EXPECT_TRUE(input.pointer(1)->pressed);
  EXPECT_EQ(input.pointer(1)->delta, (Vec2{0, 0})) << "no drag on the press itself";
  input.setPointer(1, {13, 11}, true);
  // Moves within one frame add up: from (10, 10) to (15, 12) gives (5, 2), not just the last hop
  // of (2, 1).
  input.setPointer(1, {15, 12}, true);
  e.step(0.02);
  EXPECT_EQ(input.pointer(1)->delta, (Vec2{5, 2}));
  e.step(0.02);
  EXPECT_EQ(input.pointer(1)->delta, (Vec2{0, 0})) << "still held, not moved";
  input.setPointer(1, {16, 12}, false);
  e.step(0.02);
  // A released pointer stays readable for one frame, so look it up again after each step and
  // expect null later.
  ASSERT_NE(input.pointer(1), nullptr);
  EXPECT_TRUE(input.pointer(1)->released);
  e.step(0.02);
  EXPECT_EQ(input.pointer(1), nullptr) << "forgotten after its release";
  // Lifted and put down elsewhere within one frame: a new press, not a drag.
  input.setPointer(2, {10, 10}, true);
  e.step(0.02);
  input.setPointer(2, {10, 10}, false);
  // Measured as a drag, this would give a delta of (70, 30).
  input.setPointer(2, {80, 40}, true);
  e.step(0.02);
  ASSERT_NE(input.pointer(2), nullptr);
  EXPECT_TRUE(input.pointer(2)->pressed);
  EXPECT_EQ(input.pointer(2)->delta, (Vec2{0, 0}));
}

TEST(Input, AScriptedTimelineFeedsTheFramesToCome) {
  Engine e;
  Input& input = Input::of(e);
  auto script = std::make_shared<ScriptedInput>();
  // Entries before the wait land in the first frame; wait(2) puts Escape and the axis reset in the
  // third, leaving the second without a new press.
  script->axis("Vertical", 1).tap("Jump").wait(2).tapKey(Key::Escape).axis("Vertical", 0);
  input.addSource(script);
  e.step(0.02);
  EXPECT_EQ(input.axis("Vertical"), 1.0f);
  // A tap goes down and up within one frame, so both edges are set while the button itself reads
  // as up.
  EXPECT_TRUE(input.buttonDown("Jump") && input.buttonUp("Jump") && !input.button("Jump"));
  e.step(0.02);
  EXPECT_FALSE(input.buttonDown("Jump"));
  EXPECT_FALSE(input.keyDown(Key::Escape));
  e.step(0.02);
  EXPECT_TRUE(input.keyDown(Key::Escape));
  EXPECT_EQ(input.axis("Vertical"), 0.0f);
  EXPECT_TRUE(script->done());
}

TEST(Input, KeyNames) {
  EXPECT_EQ(keyFromName("Escape"), Key::Escape);
  EXPECT_EQ(keyName(Key::LeftShift), "LeftShift");
  // Lookup is case-sensitive, and an unknown name gives an empty result rather than some default
  // key.
  EXPECT_FALSE(keyFromName("escape"));
}
