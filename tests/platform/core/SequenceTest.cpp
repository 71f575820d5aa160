/*
 * Tests coroutine sequences and delayed member calls on a live Engine by checking what has run
 * after a given number of frames. Scripts append words to a list as their coroutines advance; a
 * test starts one, moves the engine on with step, run or runFor, and compares the list with the
 * expected order. Starting a sequence runs it at once up to its first wait, and whatever follows
 * that wait needs the engine to be stepped. The later tests treat scheduled calls the same way,
 * with a counter in place of the list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Recorder.h"
#include "platform/core/Log.h"

using namespace engine;
using enginetest::kFrame;

namespace {

// A script whose sequences note how far they got.
class Runner : public Script {
 public:
  std::vector<std::string> steps;
  int calls = 0;

  // Two waits in a row on different clocks. The real-time second is counted from the wake-up that
  // ends the scaled one, not from the start of the sequence.
  Sequence scaledThenReal() {
    steps.push_back("start");
    co_await waitSeconds(1.0);
    steps.push_back("scaled");
    co_await waitRealSeconds(1.0);
    steps.push_back("real");
  }
  Sequence realOnly(double s) {
    co_await waitRealSeconds(s);
    steps.push_back("real");
  }
  // Suspends before its first push, so starting it adds nothing and n frames give n ticks. It has
  // no end of its own, so something outside has to end it.
  Sequence forever() {
    for (;;) {
      co_await nextFrame();
      steps.push_back("tick");
    }
  }
  // If a zero wait counted as already over and did not suspend, this loop would never hand control
  // back to startSequence.
  Sequence zeroWaits() {
    for (;;) {
      co_await waitSeconds(0.0);
      steps.push_back("zero");
    }
  }
  Sequence child() {
    co_await waitSeconds(0.5);
    steps.push_back("child");
  }
  Sequence parent() {
    steps.push_back("parent");
    co_await child();
    steps.push_back("after child");
  }
  // Stopping does not cut the body short: it runs on to the next co_await and is simply not
  // resumed there, so "never" must stay out of the list.
  Sequence stopsItself() {
    steps.push_back("before");
    stopAllSequences();
    co_await nextFrame();
    steps.push_back("never");
  }
  // A child that does `act` in its first run, then waits (or ends at once).
  Sequence acting(std::function<void()> act, bool waits) {
    // Runs while the awaiting parent is still inside its co_await expression, before either
    // coroutine has suspended.
    act();
    if (waits) co_await waitSeconds(0.5);
    steps.push_back("child");
  }
  Sequence awaitsActing(std::function<void()> act, bool waits) {
    steps.push_back("parent");
    co_await acting(std::move(act), waits);
    steps.push_back("after child");
  }
  // The child is a coroutine of `other`, so "child" lands in other->steps and this script's list
  // gets the two parent words alone.
  Sequence awaits(Runner* other) {
    steps.push_back("parent");
    co_await other->child();
    steps.push_back("after child");
  }
  // Shares its counter with other(): a total shows how many calls ran, not which, so the tests
  // cancel one member or ask isInvoking to tell them apart.
  void count() { ++calls; }
  void other() { ++calls; }
};

}  // namespace

TEST(Sequences, RunAtOnceUpToTheFirstWait) {
  Engine e;
  auto* r = e.createObject("R")->addComponent<Runner>();
  r->startSequence(r->scaledThenReal());
  EXPECT_EQ(r->steps, (std::vector<std::string>{"start"}));
}

TEST(Sequences, ScaledWaitsFreezeAtTimeScaleZeroWhileRealWaitsRun) {
  Engine e;
  auto* r = e.createObject("R")->addComponent<Runner>();
  r->startSequence(r->scaledThenReal());
  r->startSequence(r->realOnly(0.5));
  // Both sequences are already waiting here, so the new scale has to act on waits in progress. In
  // the 2 s that follow, the 0.5 s real wait ends and the scaled one keeps its full second.
  e.setTimeScale(0.0);
  e.runFor(2.0);
  EXPECT_EQ(r->steps, (std::vector<std::string>{"start", "real"}))
      << "the real-time wait ran out, the scaled one did not move";
  EXPECT_DOUBLE_EQ(e.time(), 0.0);
  e.setTimeScale(1.0);
  // 1.05 s ends the scaled wait, and the real wait that starts then has used about 0.05 s at most,
  // so "scaled" is still the last word. A further 1.05 s finishes it.
  e.runFor(1.05);
  EXPECT_EQ(r->steps.back(), "scaled");
  e.runFor(1.05);
  EXPECT_EQ(r->steps.back(), "real");
  EXPECT_EQ(e.scheduler().sequenceCount(), 0u) << "finished sequences are released";
}

TEST(Sequences, EndWithTheirOwner) {
  struct Case {
    const char* name;
    std::function<void(Engine&, Runner&)> end;
  };
  const Case cases[] = {
      {"destroyed", [](Engine& e, Runner& r) { e.destroy(&r.object()); }},
      {"deactivated", [](Engine&, Runner& r) { r.object().setActive(false); }},
      {"parent deactivated", [](Engine&, Runner& r) { r.object().parent()->setActive(false); }},
      {"stop all", [](Engine&, Runner& r) { r.stopAllSequences(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    Object* parent = e.createObject("P");
    auto* r = e.createObject("R", parent)->addComponent<Runner>();
    r->startSequence(r->forever());
    e.run(2, kFrame);
    // Two frames give two ticks; the same number is expected again after the sequence has been
    // ended and the objects reactivated.
    ASSERT_EQ(r->steps.size(), 2u);
    // In the "destroyed" case r may dangle once more frames have run. The Ref then tests false and
    // the reactivation part is skipped.
    Ref<Runner> ref(r);
    c.end(e, *r);
    e.run(3, kFrame);
    EXPECT_EQ(e.scheduler().sequenceCount(), 0u);
    if (ref) {
      // Reactivation does not bring an ended sequence back.
      parent->setActive(true);
      // Both levels are switched on because the cases switch off one or the other.
      ref->object().setActive(true);
      e.run(2, kFrame);
      EXPECT_EQ(ref->steps.size(), 2u);
    }
  }
}

TEST(Sequences, EndWhenTheObjectWhoseCodeTheyRunGoes) {
  Engine e;
  auto* owner = e.createObject("Owner")->addComponent<Runner>();
  auto* code = e.createObject("Code")->addComponent<Runner>();
  // The owner holds the sequence, but the coroutine's `this` is the other script, so the ticks go
  // to code->steps. The sequence depends on two objects, and the one that goes here is not its
  // owner.
  owner->startSequence(code->forever());
  e.run(2, kFrame);
  EXPECT_EQ(code->steps.size(), 2u);
  e.destroy(&code->object());
  e.run(3, kFrame);  // must not touch the destroyed script (ASan)
  EXPECT_EQ(e.scheduler().sequenceCount(), 0u);
}

TEST(Sequences, AParentStoppedDuringItsChildsFirstRunNeverRunsAgain) {
  struct Case {
    const char* name;
    std::function<void(Engine&, Runner&)> stop;
  };
  const Case cases[] = {
      {"stop all", [](Engine&, Runner& r) { r.stopAllSequences(); }},
      {"deactivated", [](Engine&, Runner& r) { r.object().setActive(false); }},
      {"parent deactivated", [](Engine&, Runner& r) { r.object().parent()->setActive(false); }},
      {"destroyed", [](Engine& e, Runner& r) { e.destroy(&r.object()); }},
  };
  for (const Case& c : cases) {
    // A child that ends at once is the harder case: control goes back towards the parent within
    // the same call, so the stop must already be known there.
    for (bool waits : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (waits ? ", child waits" : ", child ends at once"));
      Engine e;
      auto* r = e.createObject("R", e.createObject("P"))->addComponent<Runner>();
      Ref<Runner> ref(r);
      r->startSequence(r->awaitsActing([&e, r, &c] { c.stop(e, *r); }, waits));
      // A waiting child is suspended before its push and is not resumed, which leaves {"parent"}.
      // Without the wait it runs to its end and leaves {"parent", "child"}.
      std::vector<std::string> expected{"parent"};
      if (!waits) expected.push_back("child");  // the child's own code may finish
      // r is read directly even after the "destroyed" stop, which relies on destroy() leaving the
      // script in place until the engine is stepped. After the run below, the list is reached
      // through ref.
      EXPECT_EQ(r->steps, expected);
      e.run(60, kFrame);
      if (ref) {
        EXPECT_EQ(ref->steps, expected) << "nothing after the co_await ran";
      }
      EXPECT_EQ(e.scheduler().sequenceCount(), 0u);
    }
  }
}

TEST(Sequences, RunningAnotherScriptsCodeEndsWhenThatScriptGoes) {
  Engine e;
  auto* owner = e.createObject("Owner")->addComponent<Runner>();
  auto* code = e.createObject("Code")->addComponent<Runner>();
  // Two ways to depend on `code`: its coroutine started by the owner directly, and the same
  // coroutine awaited by one of the owner's own. The first just ends with the script, while the
  // second has a parent that must be resumed.
  SequenceId direct = owner->startSequence(code->child());
  owner->startSequence(owner->awaits(code));
  e.step(kFrame);
  e.destroy(&code->object());
  e.step(kFrame);
  EXPECT_FALSE(owner->isSequenceRunning(direct)) << "ended with the script, not at its wake-up";
  EXPECT_EQ(e.scheduler().sequenceCount(), 1u) << "only the awaiting parent is left";
  e.step(kFrame);
  EXPECT_EQ(owner->steps, (std::vector<std::string>{"parent", "after child"}))
      << "the parent goes on in the next sequence phase, not when the child's wait would end";
  EXPECT_EQ(e.scheduler().sequenceCount(), 0u);
}

TEST(Sequences, AwaitingAnotherSequenceResumesWhenItEnds) {
  Engine e;
  auto* r = e.createObject("R")->addComponent<Runner>();
  r->startSequence(r->parent());
  // 0.4 s falls short of the child's 0.5 s and the 0.6 s total is past it. The order of the list
  // shows that the child finishes its last line before the parent goes on.
  e.runFor(0.4);
  EXPECT_EQ(r->steps, (std::vector<std::string>{"parent"}));
  e.runFor(0.2);
  EXPECT_EQ(r->steps, (std::vector<std::string>{"parent", "child", "after child"}));
}

TEST(Sequences, ZeroWaitResumesOncePerFrameAndStoppingItselfIsSafe) {
  Engine e;
  auto* r = e.createObject("R")->addComponent<Runner>();
  r->startSequence(r->zeroWaits());
  e.run(3, kFrame);
  EXPECT_EQ(r->steps.size(), 3u) << "a zero wait never spins within a frame";
  // zeroWaits is still running here. stopsItself stops the sequences of the whole script, so that
  // loop ends too; if it survived, it would add "zero" to the cleared list.
  r->steps.clear();
  r->startSequence(r->stopsItself());
  e.run(2, kFrame);
  EXPECT_EQ(r->steps, (std::vector<std::string>{"before"}));
  EXPECT_EQ(e.scheduler().sequenceCount(), 0u);
}

TEST(Sequences, StartingOnAnInactiveObjectIsRefused) {
  Engine e;
  Object* o = e.createObject("R");
  auto* r = o->addComponent<Runner>();
  o->setActive(false);
  Log::Capture cap;
  // An id of 0 tells the caller that nothing was started; the reason goes to the log.
  EXPECT_EQ(r->startSequence(r->forever()), 0u);
  EXPECT_TRUE(cap.contains("inactive"));
  EXPECT_EQ(e.scheduler().sequenceCount(), 0u);
}

namespace {
// Logs the frame's phases, and its sequences' wake-ups, into one list.
struct PhaseLog : EngineSystem {
  // Must be set before the first step, since both hooks write through it unchecked. The test
  // points it at the Phases script's own list.
  std::vector<std::string>* log = nullptr;
  void animate(Engine&, double) override { log->push_back("animate"); }
  void render(Engine&) override { log->push_back("render"); }
};
// One list takes this script's hooks, its wake-ups and, through PhaseLog, the system phases, so
// their order can be compared directly. `frames` holds the frame number before and after the wait
// in oneFrame.
class Phases : public Script {
 public:
  std::vector<std::string> log;
  std::vector<uint64_t> frames;
  Sequence waitsOnce(double s) {
    co_await waitSeconds(s);
    log.push_back("wait");
  }
  Sequence oneFrame() {
    frames.push_back(engine().frameCount());
    co_await nextFrame();
    frames.push_back(engine().frameCount());
  }
  // One-shot requests: the hook that finds a flag set starts oneFrame and clears the flag, so a
  // run of several frames still gives a single pair in `frames`.
  bool startInFrame = false, startInLate = false;

 protected:
  void onPhysicsStep() override { log.push_back("physics"); }
  void onFrame() override {
    log.push_back("frame");
    if (startInFrame) startSequence(oneFrame());
    startInFrame = false;
  }
  void onLateFrame() override {
    log.push_back("late");
    if (startInLate) startSequence(oneFrame());
    startInLate = false;
  }
};
}  // namespace

TEST(Sequences, ADueWaitResumesBetweenOnFrameAndAnimation) {
  Engine e;
  auto* p = e.createObject("P")->addComponent<Phases>();
  e.system<PhaseLog>().log = &p->log;
  p->startSequence(p->waitsOnce(0.02));
  // The wait is as long as the frame, so it is due in this very step. The 0.02 s also holds
  // exactly one physics step, hence the single "physics".
  e.step(0.02);
  EXPECT_EQ(p->log,
            (std::vector<std::string>{"physics", "frame", "wait", "animate", "late", "render"}));
}

TEST(Sequences, WaitingOneFrameResumesExactlyOneFrameLater) {
  struct Case {
    const char* name;
    std::function<void(Engine&, Phases&)> start;
  };
  // onFrame is the delicate case: waits are resumed later in that same frame, so a wait begun
  // there must be held over. Begun in frame n, it has to wake in n + 1, just as from onLateFrame,
  // which comes after the wake-ups.
  const Case cases[] = {
      {"between frames", [](Engine&, Phases& p) { p.startSequence(p.oneFrame()); }},
      {"in onFrame",
       [](Engine& e, Phases& p) {
         p.startInFrame = true;
         e.step(kFrame);
       }},
      {"in onLateFrame",
       [](Engine& e, Phases& p) {
         p.startInLate = true;
         e.step(kFrame);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    auto* p = e.createObject("P")->addComponent<Phases>();
    e.run(3, kFrame);
    c.start(e, *p);
    e.run(3, kFrame);
    ASSERT_EQ(p->frames.size(), 2u);
    EXPECT_EQ(p->frames[1], p->frames[0] + 1);
  }
}

TEST(ScheduledCalls, ARealTimeRepeatingCallKeepsItsRateWhileFrozen) {
  Engine e;
  int calls = 0;
  // The null owner ties the call to no object, and the last argument picks real time. Frames of
  // 0.125 s and an interval of 0.25 s are exact in binary, so the count is exact too: 2 s / 0.25 s
  // = 8.
  e.scheduler().schedule(
      nullptr, "beat", 0.25, 0.25, [&] { ++calls; }, true);
  e.setTimeScale(0.0);
  e.run(16, 0.125);  // 2 s of real time
  EXPECT_EQ(calls, 8);
  e.setTimeScale(2.0);
  // 1 s of real time but 2 s of scaled time: four more calls make 12, where following the scaled
  // clock would give 16.
  e.run(8, 0.125);
  EXPECT_EQ(calls, 12) << "and does not speed up with the time scale";
}

TEST(ScheduledCalls, RunAfterScaledTimeAndSurviveDeactivation) {
  Engine e;
  Object* o = e.createObject("R");
  auto* r = o->addComponent<Runner>();
  r->invoke(&Runner::count, 0.5);
  EXPECT_TRUE(r->isInvoking(&Runner::count));
  EXPECT_FALSE(r->isInvoking(&Runner::other));
  // Deactivation ends a sequence but not a scheduled call. The call is due at 0.5 s, so nothing
  // has run at 0.45 s and it has run by 0.55 s.
  o->setActive(false);
  e.runFor(0.45);
  EXPECT_EQ(r->calls, 0);
  e.runFor(0.1);
  EXPECT_EQ(r->calls, 1) << "a deactivated object's call still runs";
  EXPECT_FALSE(r->isInvoking(&Runner::count));
}

TEST(ScheduledCalls, ReplacedAndCancelled) {
  Engine e;
  auto* r = e.createObject("R")->addComponent<Runner>();
  // The usual "extend the window" idiom: cancel the pending call, schedule anew.
  r->invoke(&Runner::count, 1.0);
  // The first call would be due at 1.0 s. Replaced at 0.6 s, it moves to 1.6 s, so the count is
  // still 0 at 1.2 s and reaches 1 by 1.7 s.
  e.runFor(0.6);
  r->cancelInvoke(&Runner::count);
  r->invoke(&Runner::count, 1.0);
  e.runFor(0.6);
  EXPECT_EQ(r->calls, 0) << "the first call was replaced";
  e.runFor(0.5);
  EXPECT_EQ(r->calls, 1);

  r->invoke(&Runner::count, 0.1);
  r->invoke(&Runner::other, 0.1);
  r->cancelInvoke(&Runner::count);
  e.runFor(0.2);
  EXPECT_EQ(r->calls, 2) << "cancelling one member leaves the other";

  r->invoke(&Runner::count, 0.1);
  r->invoke(&Runner::other, 0.1);
  // Without an argument, the pending calls of both members are dropped and the total stays at 2.
  r->cancelInvoke();
  e.runFor(0.2);
  EXPECT_EQ(r->calls, 2);
}

TEST(ScheduledCalls, FrozenAtTimeScaleZeroAndEndWithTheirOwner) {
  Engine e;
  auto* r = e.createObject("R")->addComponent<Runner>();
  r->invoke(&Runner::count, 0.1);
  e.setTimeScale(0.0);
  e.runFor(1.0);
  EXPECT_EQ(r->calls, 0);
  e.setTimeScale(1.0);
  e.runFor(0.15);
  EXPECT_EQ(r->calls, 1);

  r->invokeRepeating(&Runner::count, 0.1, 0.1);
  // Calls fall due at 0.1, 0.2 and 0.3 s, which with the earlier one makes 4. Stopping at 0.35 s
  // keeps clear of the next due time, so rounding in the summed frames cannot change the count.
  e.runFor(0.35);
  EXPECT_EQ(r->calls, 4);
  e.destroy(&r->object());
  e.runFor(0.5);
  EXPECT_EQ(e.scheduler().pendingCallCount(), 0u);
}

TEST(ScheduledCalls, DelayedDestroyUsesScaledTime) {
  Engine e;
  Ref<Object> o(e.createObject("Popup"));
  e.destroy(o.get(), 1.2);
  e.setTimeScale(0.0);
  // Far longer than the 1.2 s delay, but no scaled time passes, so the whole delay is still ahead
  // when the scale returns to 1.
  e.runFor(3.0);
  EXPECT_TRUE(o);
  e.setTimeScale(1.0);
  e.runFor(1.25);
  EXPECT_FALSE(o);
}
