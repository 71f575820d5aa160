/*
 * Checks that the engine's list of systems may grow while the engine is walking through it, and
 * where scene loading calls its systems. Counting probes are created in the middle of a chosen
 * phase, and their counters then show which phases they joined. A system listed after the creating
 * one shows whether the walk went on correctly past the change. Scene loads are requested first
 * and carried out by the following step.
 */
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "Recorder.h"
#include "platform/core/Log.h"

using namespace engine;
using enginetest::kFrame;

namespace {

enum class Phase { Begin, Physics, Animate, Render, Unloaded, Loaded };

struct Counts {
  int begin = 0, physics = 0, animate = 0, render = 0, unloaded = 0, loaded = 0;
  // Returns a reference to the counter for a phase, so one test body can check any of the six. It
  // is not const, which is why the tests loop over copies of Counts.
  int& of(Phase p) {
    switch (p) {
      case Phase::Begin:
        return begin;
      case Phase::Physics:
        return physics;
      case Phase::Animate:
        return animate;
      case Phase::Render:
        return render;
      case Phase::Unloaded:
        return unloaded;
      case Phase::Loaded:
        return loaded;
    }
    // Reached by no named phase; it gives the function a return value on the path after the
    // switch.
    return begin;
  }
};

// A system that only counts the phases it takes part in. Distinct types, so
// that a spawner can make enough of them to move the engine's system list.
template <int N>
struct Probe : EngineSystem {
  Counts counts;
  void beginFrame(Engine&) override { ++counts.begin; }
  void physicsStep(Engine&, double) override { ++counts.physics; }
  void animate(Engine&, double) override { ++counts.animate; }
  void render(Engine&) override { ++counts.render; }
  void sceneUnloaded(Engine&) override { ++counts.unloaded; }
  void sceneLoaded(Engine&) override { ++counts.loaded; }
};

constexpr int kProbes = 24;

template <int... N>
void makeProbes(Engine& e, std::integer_sequence<int, N...>) {
  (e.system<Probe<N>>(), ...);
}
// Looks the probes up with findSystem, so reading the counts does not create the systems under
// test. A probe that does not exist yet reads as zeros.
template <int... N>
std::array<Counts, sizeof...(N)> probeCounts(Engine& e, std::integer_sequence<int, N...>) {
  return {e.findSystem<Probe<N>>() ? e.findSystem<Probe<N>>()->counts : Counts{}...};
}

// Makes every probe the first time its phase comes round, the way a contact
// callback plays the first sound of the process or a render pass makes the
// first canvas.
struct Spawner : EngineSystem {
  Phase when = Phase::Begin;
  bool done = false;
  void spawn(Engine& e, Phase p) {
    // Acts once, in the chosen phase. `done` is set before the probes are made, so later rounds of
    // that phase create nothing.
    if (p != when || done) return;
    done = true;
    makeProbes(e, std::make_integer_sequence<int, kProbes>{});
  }
  void beginFrame(Engine& e) override { spawn(e, Phase::Begin); }
  void physicsStep(Engine& e, double) override { spawn(e, Phase::Physics); }
  void animate(Engine& e, double) override { spawn(e, Phase::Animate); }
  void render(Engine& e) override { spawn(e, Phase::Render); }
  void sceneUnloaded(Engine& e) override { spawn(e, Phase::Unloaded); }
  void sceneLoaded(Engine& e) override { spawn(e, Phase::Loaded); }
};

}  // namespace

TEST(Systems, ASystemMadeDuringAPhaseJoinsFromTheNextPhaseOn) {
  const Phase phases[] = {Phase::Begin,  Phase::Physics,  Phase::Animate,
                          Phase::Render, Phase::Unloaded, Phase::Loaded};
  for (Phase p : phases) {
    SCOPED_TRACE(static_cast<int>(p));
    Engine e;
    e.registerScene("Next", nullptr);
    e.system<Spawner>().when = p;
    // Index -1 lies outside the 0 to 23 that makeProbes uses, so this is a separate system. The
    // reference is read again after the list has grown, so the system itself must stay where it
    // is.
    auto& after = e.system<Probe<-1>>();  // a system listed after the spawner
    e.step(0.02);                         // one physics step
    // An ordinary step does not reach the two scene phases, so they need a load and one more step.
    // The same is done in the second round.
    if (p == Phase::Unloaded || p == Phase::Loaded) {
      ASSERT_TRUE(e.loadScene("Next"));
      e.step(0.02);
    }
    auto counts = probeCounts(e, std::make_integer_sequence<int, kProbes>{});
    ASSERT_NE(e.findSystem<Probe<0>>(), nullptr);
    for (Counts c : counts) EXPECT_EQ(c.of(p), 0) << "not in the phase that made it";
    e.step(0.02);
    if (p == Phase::Unloaded || p == Phase::Loaded) {
      ASSERT_TRUE(e.loadScene("Next"));
      e.step(0.02);
    }
    counts = probeCounts(e, std::make_integer_sequence<int, kProbes>{});
    for (Counts c : counts) EXPECT_GE(c.of(p), 1) << "in that phase the next time round";
    // One run per round. A walk upset by the growing list could skip this system, giving 1, or
    // visit it twice, giving 3.
    EXPECT_EQ(after.counts.of(p), 2) << "the later system ran each time";
  }
}

TEST(Systems, AScriptsPhysicsStepMayMakeTheFirstSystems) {
  Engine e;
  bool made = false;
  struct Maker : Script {
    bool* made;
    void onPhysicsStep() override {
      if (*made) return;
      *made = true;
      makeProbes(engine(), std::make_integer_sequence<int, kProbes>{});
    }
  };
  // The pointer is set through the initialiser, as onPhysicsStep reads it without a check.
  e.createObject("Maker")->addComponentWith<Maker>([&](Maker& m) { m.made = &made; });
  e.step(0.06);  // three steps
  ASSERT_TRUE(made);
  auto counts = probeCounts(e, std::make_integer_sequence<int, kProbes>{});
  for (Counts c : counts) {
    // The probes are made in the script half of the first of three steps and still take part in
    // that step, hence 3 and not 2. The frame's begin phase is already over, so it stays at 0,
    // while animate is yet to come.
    EXPECT_EQ(c.physics, 3) << "the systems' half of the step follows the scripts' half";
    EXPECT_EQ(c.begin, 0);
    EXPECT_EQ(c.animate, 1);
  }
}

TEST(Systems, SceneLoadedComesBeforeTheNewSceneIsBuilt) {
  // The physics world makes its new world here, for the colliders the build adds.
  struct Watcher : EngineSystem {
    std::string scene;
    // Starts at a value the test does not expect, so a hook that did not run cannot pass for an
    // empty scene.
    size_t objects = 99;
    void sceneLoaded(Engine& e) override {
      scene = e.activeScene();
      objects = e.objectCount();
    }
  };
  Engine e;
  e.registerScene("Level", [](Engine& en) { en.createObject("Ground"); });
  // Gives the old scene an object, so the count of 0 also proves that it was removed before
  // sceneLoaded.
  e.createObject("Old");
  auto& w = e.system<Watcher>();
  e.loadScene("Level");
  e.step(kFrame);
  EXPECT_EQ(w.scene, "Level") << "the new scene is already the active one";
  EXPECT_EQ(w.objects, 0u) << "the old objects are gone, the new ones not yet made";
  EXPECT_NE(e.findObject("Ground"), nullptr);
}
