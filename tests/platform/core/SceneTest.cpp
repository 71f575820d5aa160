/*
 * Checks how the engine replaces one scene by another, at once or spread over frames, and how it
 * builds copies from registered templates. A fixture registers a menu and a level whose objects
 * and preparation steps write to one log, so the order of teardown, preparation and build can be
 * compared as a list. A load is only asked for by the call; the work is done inside step, and an
 * asynchronous load reports through the handle it returned. The template tests look at what
 * scripts see in onCreate and when that hook runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Recorder.h"
#include "platform/core/Log.h"

using namespace engine;
using enginetest::HookLog;
using enginetest::kFrame;
using enginetest::Recorder;

namespace {

// Two scenes whose objects log their hooks, and one persistent manager.
struct SceneFixture : ::testing::Test {
  // Declared before the engine, so it is destroyed after it; the recorders' last hooks still write
  // here during teardown.
  HookLog log;
  Engine e;
  SceneFixture() {
    // The build function runs at each load of the scene, not at registration, so the log stays
    // empty until then.
    e.registerScene("Menu", [this](Engine& en) {
      en.createObject("MenuRoot")->addComponent<Recorder>(&log, "menu");
    });
    e.registerScene("Level",
                    [this](Engine& en) {
                      Object* root = en.createObject("LevelRoot");
                      en.createObject("Child", root)->addComponent<Recorder>(&log, "level");
                    },
                    {[this] { log.push_back("prepare1"); }, [this] { log.push_back("prepare2"); },
                     [this] { log.push_back("prepare3"); }});
  }
};

}  // namespace

TEST_F(SceneFixture, LoadDestroysTheOldSceneBeforeBuildingTheNew) {
  e.loadScene("Menu");
  e.step(kFrame);
  // Made outside any build function while Menu is active, so it would go with that scene if it
  // weren't kept.
  Object* keeper = e.createObject("Manager");
  keeper->addComponent<Recorder>(&log, "manager");
  e.keepAcrossLoads(keeper);
  Ref<Object> keeperRef(keeper);
  e.setTimeScale(0.5);
  // Drops the create and enable entries. Menu was built at the end of the last step, so its
  // onFirstFrame is still to come and shows up below.
  log.clear();

  ASSERT_TRUE(e.loadScene("Level"));
  EXPECT_EQ(e.activeScene(), "Menu") << "switches at the end of the frame";
  e.step(kFrame);
  EXPECT_EQ(e.activeScene(), "Level");
  // The old scene plays its whole last frame before it is torn down, and the new one is created
  // and enabled in the same step. Its first frame belongs to the next step.
  EXPECT_EQ(log, (HookLog{"menu:first", "manager:first", "menu:disable", "menu:destroy",
                          "level:create", "level:enable"}));
  EXPECT_TRUE(keeperRef) << "kept across loads";
  EXPECT_EQ(e.findObject("MenuRoot"), nullptr);
  EXPECT_NE(e.findObject("LevelRoot/Child"), nullptr);
  EXPECT_DOUBLE_EQ(e.timeScale(), 0.5) << "the time scale carries over";
  // One for Menu and one for Level.
  EXPECT_EQ(e.events().count("scene.load"), 2u);
}

TEST_F(SceneFixture, AsyncLoadSpreadsProgressHoldsAtNinetyAndFinishes) {
  e.loadScene("Menu");
  e.step(kFrame);
  auto load = e.loadSceneAsync("Level");
  // Otherwise the load would go on to switch scenes by itself, and the hold at 0.9 could not be
  // seen.
  load->setAllowActivation(false);
  std::vector<float> progress;
  for (int i = 0; i < 6; ++i) {
    e.step(kFrame);
    progress.push_back(load->progress());
  }
  // The three preparation steps share the first 0.9 of the progress equally and run one per frame:
  // 0.3, 0.6, 0.9. The last three readings are taken while the load waits.
  EXPECT_FLOAT_EQ(progress[0], 0.3f);
  EXPECT_FLOAT_EQ(progress[1], 0.6f);
  EXPECT_FLOAT_EQ(progress[2], 0.9f);
  EXPECT_FLOAT_EQ(progress[5], 0.9f) << "holds while activation is not allowed";
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(e.activeScene(), "Menu");
  load->setAllowActivation(true);
  e.step(kFrame);
  EXPECT_TRUE(load->isDone());
  EXPECT_FALSE(load->failed());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(e.activeScene(), "Level");
}

TEST_F(SceneFixture, AnAsyncLoadAskedForInAFrameMakesNoProgressInThatFrame) {
  std::shared_ptr<AsyncSceneLoad> load;
  auto* asker = e.createObject("Asker")->addComponent<Recorder>();
  asker->onFrameDo = [&](Recorder& self) {
    // Asks from inside the second of the two frames run below, so that frame must bring neither
    // progress nor a preparation step.
    if (self.frames == 2) load = e.loadSceneAsync("Level");
  };
  e.run(2, kFrame);
  ASSERT_NE(load, nullptr);
  EXPECT_FLOAT_EQ(load->progress(), 0.0f);
  EXPECT_TRUE(log.empty()) << "no preparation step ran yet";
  e.step(kFrame);
  EXPECT_FLOAT_EQ(load->progress(), 0.3f);
  EXPECT_EQ(log, (HookLog{"prepare1"}));
}

// A long preparation (a navigation bake) runs on a worker thread for the
// frames it is given: the current scene plays on and the progress moves
// through the step's share; in the last of those frames the load waits for the
// worker, so the load ends on the same frame however long the work takes.
TEST_F(SceneFixture, AStepOffTheMainThreadRunsForItsFramesWhileTheCurrentScenePlays) {
  // Runs once with no work and once with 60 ms of it; both must give the same frames, progress and
  // log.
  for (int workMs : {0, 60}) {
    SCOPED_TRACE("work of " + std::to_string(workMs) + " ms");
    // Holds the worker until the test lets it go, so the work cannot be finished during the nine
    // frames checked below, however quick it is.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // A plain variable written by the worker before it sets `finished`; the test reads it after
    // the step that waited for the worker.
    std::thread::id worker;
    std::atomic<bool> finished{false};
    e.registerScene("Baked",
                    [this, &finished](Engine& en) {
                      log.push_back(finished ? "build after the work" : "build before the work");
                      en.createObject("BakedRoot");
                    },
                    {[this] { log.push_back("ground"); },
                     Engine::PrepareStep::offMainThread(
                         [&, released, workMs] {
                           released.wait();
                           std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
                           worker = std::this_thread::get_id();
                           finished = true;
                         },
                         10),
                     [this] { log.push_back("finish"); }});
    e.loadScene("Menu");
    // The first step switches to Menu at its end, and the second gives the menu script its first
    // frame.
    e.run(2, kFrame);
    auto* menu = e.findObject("MenuRoot")->getComponent<Recorder>();
    const int menuFrames = menu->frames;
    log.clear();

    auto load = e.loadSceneAsync("Baked");
    e.step(kFrame);
    EXPECT_FLOAT_EQ(load->progress(), 0.3f) << "the first step ran on the main thread";
    std::vector<float> progress;
    // Nine of the ten frames given to the worker. Its share runs from 0.3 to 0.6, so an even pace
    // would give 0.3 + 0.9 x 0.3 = 0.57 after them, within the bounds below.
    for (int i = 0; i < 9; ++i) {
      e.step(kFrame);  // the worker starts in the first of these
      progress.push_back(load->progress());
    }
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.back(), 0.5f);
    EXPECT_LT(progress.back(), 0.6f);
    EXPECT_EQ(e.activeScene(), "Menu");
    // One frame for the first step and nine for the worker.
    EXPECT_EQ(menu->frames, menuFrames + 10) << "the current scene plays on";
    EXPECT_EQ(log, (HookLog{"ground"}));

    // Has to come before the next step: that step blocks until the worker ends, and the worker is
    // waiting for this.
    release.set_value();
    e.step(kFrame);  // the step's last frame: waits for the worker
    EXPECT_TRUE(finished);
    EXPECT_NEAR(load->progress(), 0.6f, 1e-5f);
    EXPECT_NE(worker, std::this_thread::get_id());
    // The last preparation step and the switch to the new scene both happen in this one frame.
    e.step(kFrame);
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(e.activeScene(), "Baked");
    EXPECT_EQ(
        log, (HookLog{"ground", "finish", "menu:disable", "menu:destroy", "build after the work"}));
  }
}

// No scene is built while a worker prepares: a scene switch asked for
// meanwhile waits for it, and the load it replaces fails; an asynchronous load
// replacing it starts once the worker's frames are over.
TEST_F(SceneFixture, ALoadAskedForDuringAStepOffTheMainThreadWaitsForIt) {
  std::atomic<bool> baked{false};
  bool bakedBeforeBuild = false;
  e.registerScene("Slow", [](Engine&) {},
                  {Engine::PrepareStep::offMainThread(
                      [&baked] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                        baked = true;
                      },
                      100)});
  e.registerScene("Other", [&](Engine&) { bakedBeforeBuild = baked; });
  auto slow = e.loadSceneAsync("Slow");
  // Two frames are enough to get the worker going, with most of its 100 still ahead.
  e.run(2, kFrame);
  e.loadScene("Other");
  // A direct load waits for the worker's work and not for the rest of its frames, so a single step
  // is enough to reach the new scene.
  e.step(kFrame);
  EXPECT_TRUE(bakedBeforeBuild);
  EXPECT_EQ(e.activeScene(), "Other");
  EXPECT_TRUE(slow->isDone());
  EXPECT_TRUE(slow->failed());

  Log::Capture quiet;
  // The earlier worker is done by now, so it cannot set this back to true.
  baked = false;
  auto first = e.loadSceneAsync("Slow");
  e.run(2, kFrame);
  auto second = e.loadSceneAsync("Level");
  // The replaced load is marked as failed at once, although its worker still runs.
  EXPECT_TRUE(first->failed());
  // With the two frames above this makes the 100 that the step was given. Level has three
  // preparation steps at one per frame, so the four frames that follow are enough to finish it.
  e.run(98, kFrame);
  EXPECT_TRUE(baked);
  EXPECT_TRUE(log.empty()) << "the new load waits for the worker's frames";
  e.run(4, kFrame);
  EXPECT_TRUE(second->isDone());
  EXPECT_FALSE(second->failed());
  EXPECT_EQ(e.activeScene(), "Level");
}

TEST_F(SceneFixture, UnknownSceneLeavesTheCurrentSceneRunning) {
  e.loadScene("Menu");
  e.step(kFrame);
  Log::Capture cap;
  EXPECT_FALSE(e.loadScene("Nowhere"));
  // An unknown name still gives a handle, already done and failed, so a caller can poll it without
  // a check for null.
  auto load = e.loadSceneAsync("Nowhere");
  EXPECT_TRUE(load->isDone());
  EXPECT_TRUE(load->failed());
  // Stepping shows that the refused loads left nothing behind to switch the scene later.
  e.run(2, kFrame);
  EXPECT_EQ(e.activeScene(), "Menu");
  EXPECT_NE(e.findObject("MenuRoot"), nullptr);
  EXPECT_TRUE(cap.contains("cannot load scene \"Nowhere\""));
  EXPECT_TRUE(cap.contains("\"Level\"")) << "the error lists the known scenes";
}

TEST(Templates, InstantiateUnderAParentKeepsLocalLayoutAndUnknownYieldsNothing) {
  HookLog log;
  Engine e;
  e.registerTemplate("PrefabUI/PausePanel", [&](Engine& en, Object* parent) {
    Object* root = en.createObject("PausePanel", parent);
    root->transform().setLocalPosition({1, 2, 3});
    // The child's script is added before the root's, so the log tells order of adding apart from
    // parents first.
    en.createObject("Resume", root)->addComponent<Recorder>(&log, "resume");
    root->addComponent<Recorder>(&log, "panel");
    return root;
  });
  Object* canvas = e.createObject("Canvas");
  canvas->transform().setPosition({10, 0, 0});
  Object* panel = e.instantiate("PrefabUI/PausePanel", canvas);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parent(), canvas);
  EXPECT_EQ(panel->transform().localPosition(), (Vec3{1, 2, 3}));
  // The template sets a local position, and the canvas at x = 10 adds to it: 10 + 1 = 11.
  EXPECT_EQ(panel->transform().position(), (Vec3{11, 2, 3}));
  EXPECT_EQ(log, (HookLog{"resume:create", "resume:enable", "panel:create", "panel:enable"}))
      << "hooks ran before instantiate returned, in creation order";

  Log::Capture cap;
  EXPECT_EQ(e.instantiate("PrefabUI/Missing"), nullptr);
  EXPECT_TRUE(cap.contains("PrefabUI/Missing"));
  EXPECT_TRUE(e.hasTemplate("PrefabUI/PausePanel"));
}

// A spawner's copy is where it spawns before its scripts first look at it.
class WhereAmI : public Script {
 public:
  // Where the object was when onCreate ran, which a position read after instantiate could not
  // tell.
  Vec3 atCreate;
  void onCreate() override { atCreate = object().transform().position(); }
};

TEST(Templates, InstantiateAtAPosePlacesTheCopyBeforeItsScriptsAreCreated) {
  Engine e;
  e.registerTemplate("Deer", [](Engine& en, Object* parent) {
    Object* root = en.createObject("Deer", parent);
    // Sits at the root's own origin, so it must report the same point as the root, and the quarter
    // turn doesn't move it.
    en.createObject("Body", root)->addComponent<WhereAmI>();
    root->addComponent<WhereAmI>();
    return root;
  });
  Object* holder = e.createObject("Spawns");
  holder->transform().setPosition({100, 0, 0});
  // The pose is in world space. Under the holder at x = 100 the copy must still stand at (1, 2,
  // 3), not at (101, 2, 3).
  for (Object* parent : {static_cast<Object*>(nullptr), holder}) {
    Object* deer = e.instantiate("Deer", Vec3{1, 2, 3}, Quat::angleAxis(90, Vec3::up()), parent);
    ASSERT_NE(deer, nullptr);
    EXPECT_LT(distance(deer->getComponent<WhereAmI>()->atCreate, {1, 2, 3}), 1e-4f);
    EXPECT_LT(distance(deer->child(0)->getComponent<WhereAmI>()->atCreate, {1, 2, 3}), 1e-4f);
    EXPECT_EQ(deer->parent(), parent);
  }
}

TEST(Templates, InstantiateInsideABatchReturnsWithTheTemplatesOnCreateRun) {
  // The caller sets up what it made right away, as a popup opener does; the
  // template's onCreate must not run later and undo it.
  struct Label : Script {
    std::string text = "unset";
    void onCreate() override { text = "default"; }
  };
  struct Case {
    const char* name;
    // Runs the given function in the surroundings the case is about. It must have been called by
    // the time this returns, as it uses the caller's locals by reference.
    std::function<void(Engine&, std::function<void()>)> around;
  };
  const Case cases[] = {
      {"no batch", [](Engine&, std::function<void()> f) { f(); }},
      {"inside a creation batch",
       [](Engine& e, std::function<void()> f) {
         Engine::CreationBatch batch(e);
         f();
       }},
      {"inside a scene build",
       [](Engine& e, std::function<void()> f) {
         // The build function runs later, inside step, so it takes its own copy of f.
         e.registerScene("Build", [f](Engine&) { f(); });
         e.loadScene("Build");
         e.step(kFrame);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookLog log;
    Engine e;
    e.registerTemplate("PrefabUI/Label", [](Engine& en, Object* parent) {
      Object* root = en.createObject("Label", parent);
      root->addComponent<Label>();
      return root;
    });
    // A template that holds another one.
    e.registerTemplate("PrefabUI/Dialog", [](Engine& en, Object* parent) {
      Object* root = en.createObject("Dialog", parent);
      // Even within another template the inner copy comes back with onCreate already run, so the
      // title set next is not overwritten by "default".
      Object* title = en.instantiate("PrefabUI/Label", root);
      EXPECT_EQ(title->getComponent<Label>()->text, "default");
      title->getComponent<Label>()->text = "Title";
      return root;
    });
    std::string seen, kept;
    c.around(e, [&] {
      // Belongs to the surrounding batch and not to a template, so instantiate must leave its
      // hooks waiting while it runs those of its own copy.
      e.createObject("Earlier")->addComponent<Recorder>(&log, "earlier");
      Object* label = e.instantiate("PrefabUI/Label");
      // Reads "default" if onCreate has run and "unset" if it is still pending.
      seen = label->getComponent<Label>()->text;
      label->getComponent<Label>()->text = "Set by the caller";
      Object* dialog = e.instantiate("PrefabUI/Dialog");
      kept = dialog->find("Label")->getComponent<Label>()->text;
      // Compared as a std::string, since == on two char pointers would compare addresses. Without
      // a batch the hooks run inside addComponent, so the log is not empty there.
      if (std::string(c.name) != "no batch") {
        EXPECT_TRUE(log.empty()) << "the batch's own scripts still wait for its end";
      }
    });
    EXPECT_EQ(seen, "default");
    EXPECT_EQ(kept, "Title");
    // The dialog holds a Label as well; the search gives the one made first, which the caller
    // wrote to.
    Object* label = e.findObject("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getComponent<Label>()->text, "Set by the caller");
    // Once the surroundings have ended, the held-back script has had its hooks, and just once.
    EXPECT_EQ(log, (HookLog{"earlier:create", "earlier:enable"}));
  }
}

TEST(Assets, ReleaseUnusedAssetsPurgesCachesAndIsRecorded) {
  Engine e;
  int purged = 0;
  // A cache registers a function that purges it and returns a count.
  e.addAssetCache([&] {
    ++purged;
    return size_t{3};
  });
  e.releaseUnusedAssets();
  EXPECT_EQ(purged, 1);
  auto ev = e.events().ofKind("assets.release");
  ASSERT_EQ(ev.size(), 1u);
  // The event's value is the 3 returned by the one registered cache.
  EXPECT_EQ(ev[0].value, 3.0);
}
