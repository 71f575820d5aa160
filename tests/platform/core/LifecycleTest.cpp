/*
 * Pins down when scripts get their hooks, from creation through frames to destruction, and what
 * the engine's searches and Refs answer in between. Most tests attach Recorder scripts that write
 * to a shared log, step the engine a known number of frames and compare the whole log, so both a
 * surplus hook and a wrong order fail. Destroying marks an object at once, which hides it from
 * searches and stops its per-frame hooks, while its memory and its Refs last until the end of the
 * next step. A log must be declared before the engine that writes to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "Recorder.h"
#include "platform/core/Log.h"

using namespace engine;
using enginetest::HookLog;
using enginetest::kFrame;
using enginetest::Recorder;

TEST(Lifecycle, HooksRunInFrameOrder) {
  HookLog log;  // outlives the engine, whose teardown still runs hooks
  Engine e;
  Object* o = e.createObject("A");
  auto* r = o->addComponent<Recorder>(&log, "a");
  // Set after creation without losing anything, because the per-frame hooks it affects first run
  // in a step.
  r->logPerFrame = true;
  // onCreate and onEnable run inside addComponent.
  EXPECT_EQ(log, (HookLog{"a:create", "a:enable"}));
  log.clear();
  e.step(0.02);  // exactly one physics step is due
  EXPECT_EQ(log, (HookLog{"a:first", "a:physics", "a:frame", "a:late"}));
  log.clear();
  e.destroy(o);
  EXPECT_TRUE(log.empty()) << "destruction waits for the end of the frame";
  e.step(0.02);
  EXPECT_EQ(log, (HookLog{"a:disable", "a:destroy"}))
      << "a doomed object gets no per-frame hook, only its last two";
}

TEST(Lifecycle, ObjectCreatedDuringAFrameStartsNextFrame) {
  HookLog log;  // outlives the engine, whose teardown still runs hooks
  Engine e;
  Recorder* child = nullptr;
  auto* maker = e.createObject("Maker")->addComponent<Recorder>(&log, "m");
  maker->onFrameDo = [&](Recorder& self) {
    // The recorder raises its frame count before calling this, so 1 means the first frame and one
    // child is made, not one per frame.
    if (self.frames == 1)
      child = self.engine().createObject("New")->addComponent<Recorder>(&log, "n");
  };
  e.step(kFrame);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->frames, 0) << "a script created in onFrame does not get that frame";
  e.step(kFrame);
  EXPECT_EQ(child->frames, 1);
  EXPECT_EQ(log, (HookLog{"m:create", "m:enable", "m:first", "n:create", "n:enable", "n:first"}));
}

TEST(Lifecycle, ScriptsCreatedInFirstFrameStartBeforeAnyUpdate) {
  Engine e;
  Recorder* late = nullptr;
  auto* r = e.createObject("A")->addComponent<Recorder>();
  // Unlike a script made in onFrame, one made in onFirstFrame still joins the running frame,
  // because physics and frame updates come after that pass.
  r->onFirstFrameDo = [&](Recorder& self) {
    late = self.engine().createObject("B")->addComponent<Recorder>();
  };
  e.step(0.02);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->physicsSteps, 1) << "started in the same pass, so it sees the first step";
  EXPECT_EQ(late->frames, 1);
}

TEST(Lifecycle, InactiveObjectIsCreatedOnFirstActivation) {
  HookLog log;  // outlives the engine, whose teardown still runs hooks
  Engine e;
  Object* parent = e.createObject("P", nullptr, false);
  Object* child = e.createObject("C", parent);
  // The child gets its script before the parent does, so the order in the log below shows that the
  // hierarchy decides and not the order of adding.
  child->addComponent<Recorder>(&log, "c");
  parent->addComponent<Recorder>(&log, "p");
  e.run(3, kFrame);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->setActive(true);
  EXPECT_EQ(log, (HookLog{"p:create", "p:enable", "c:create", "c:enable"})) << "parents first";
  log.clear();
  parent->setActive(false);
  EXPECT_EQ(log, (HookLog{"p:disable", "c:disable"}));
  log.clear();
  // The second activation finds scripts that were already created, so it brings onEnable alone.
  parent->setActive(true);
  EXPECT_EQ(log, (HookLog{"p:enable", "c:enable"})) << "onCreate runs once only";
}

TEST(Lifecycle, DestroyingItselfInCreateStillFinishesCreate) {
  HookLog log;  // outlives the engine, whose teardown still runs hooks
  Engine e;
  bool finished = false;
  Object* o = e.createObject("Doomed");
  // The callback runs before onCreate, which is the one chance to install onCreateDo. With plain
  // addComponent the hook would have run before the pointer came back.
  auto* r = o->addComponentWith<Recorder>([&](Recorder& rec) {
    rec.setLog(&log, "d");
    rec.onCreateDo = [&](Recorder& self) {
      self.engine().destroy(&self.object());
      EXPECT_TRUE(self.object().isDoomed());
      finished = true;
    };
  });
  // The object is already marked here, yet Refs can still be made to it, since it isn't freed
  // before the step ends.
  Ref<Recorder> ref(r);
  Ref<Object> objRef(o);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(ref) << "the object still answers until the end of the frame";
  e.step(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(objRef);
  EXPECT_EQ(log, (HookLog{"d:create", "d:destroy"}))
      << "no onEnable or first frame after being marked, and no onDisable since never live";
}

TEST(Lifecycle, RefsEmptyAfterEndOfFrameDestruction) {
  Engine e;
  Object* parent = e.createObject("P");
  Object* child = e.createObject("C", parent);
  Ref<Object> childRef(child);
  Ref<Recorder> scriptRef(child->addComponent<Recorder>());
  // A Ref to a derived script converts to a Ref to its base and still empties when the script
  // goes.
  Ref<Script> upcast = scriptRef;
  e.destroy(parent);
  EXPECT_EQ(childRef.get(), child);
  e.step(kFrame);
  EXPECT_FALSE(childRef) << "children go with their parent";
  EXPECT_FALSE(scriptRef);
  EXPECT_FALSE(upcast);
  EXPECT_EQ(e.objectCount(), 0u);
}

TEST(Lifecycle, DisabledScriptSkipsFrameHooksButKeepsObjectAlive) {
  HookLog log;  // outlives the engine, whose teardown still runs hooks
  Engine e;
  auto* r = e.createObject("A")->addComponent<Recorder>(&log, "a");
  e.step(kFrame);
  r->setEnabled(false);
  // These two frames must not reach the script: its count stays at 1 and goes to 2 in the step
  // after it is enabled again.
  e.run(2, kFrame);
  EXPECT_EQ(r->frames, 1);
  r->setEnabled(true);
  e.step(kFrame);
  EXPECT_EQ(r->frames, 2);
  EXPECT_EQ(log, (HookLog{"a:create", "a:enable", "a:first", "a:disable", "a:enable"}));
}

TEST(Lifecycle, CreationBatchDefersHooksUntilAllObjectsExist) {
  HookLog log;  // outlives the engine, whose teardown still runs hooks
  Engine e;
  Object* second = nullptr;
  {
    // Holds back onCreate and onEnable until the end of this scope, where they run in the order
    // the scripts were added. That is also why a's onCreateDo can be set after addComponent.
    Engine::CreationBatch batch(e);
    auto* a = e.createObject("A")->addComponent<Recorder>(&log, "a");
    a->onCreateDo = [&](Recorder&) {
      EXPECT_NE(second, nullptr) << "B exists before A's onCreate";
    };
    second = e.createObject("B");
    second->addComponent<Recorder>(&log, "b");
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (HookLog{"a:create", "a:enable", "b:create", "b:enable"}));
}

TEST(Lifecycle, FindByTypeSeesActiveObjectsInCreationOrder) {
  struct Marker : Script {};
  Engine e;
  EXPECT_EQ(e.findObjectOfType<Marker>(), nullptr) << "finding nothing is an answer";
  // Made first, so it would be the answer if inactive objects counted.
  Object* inactive = e.createObject("I", nullptr, false);
  inactive->addComponent<Marker>();
  auto* first = e.createObject("F")->addComponent<Marker>();
  auto* second = e.createObject("S")->addComponent<Marker>();
  EXPECT_EQ(e.findObjectOfType<Marker>(), first);
  EXPECT_EQ(e.findObjectsOfType<Marker>(), (std::vector<Marker*>{first, second}));
  // No step follows, so the search must skip the object on its mark alone.
  e.destroy(&first->object());
  EXPECT_EQ(e.findObjectOfType<Marker>(), second) << "a doomed object is no longer found";
  EXPECT_EQ(e.findObjectOfType<Recorder>(), nullptr);
}

TEST(Lifecycle, HierarchyPathsParentingAndLayers) {
  Engine e;
  Object* canvas = e.createObject("Canvas");
  Object* menu = e.createObject("Menu", canvas);
  Object* play = e.createObject("Play", menu);
  EXPECT_EQ(play->path(), "Canvas/Menu/Play");
  EXPECT_EQ(canvas->find("Menu/Play"), play);
  EXPECT_EQ(e.findObject("Canvas/Menu/Play"), play);
  EXPECT_EQ(e.findObject("Play"), play);
  EXPECT_EQ(canvas->find("Menu/Nope"), nullptr);

  Log::Capture cap;
  // Canvas is above Play, so this would close a loop. The call is refused with a log message and
  // the parent stays null.
  canvas->setParent(play);
  EXPECT_TRUE(cap.contains("its own ancestor"));
  EXPECT_EQ(canvas->parent(), nullptr);

  // Layers run from 0 to 31; a number outside leaves the old layer in place.
  play->setLayer(32);
  EXPECT_EQ(play->layer(), 0);
  play->setLayer(31);
  EXPECT_EQ(play->layer(), 31);

  canvas->transform().setPosition({10, 0, 0});
  // Play sits at its parents' origin, so moving Canvas took it to x = 10. Leaving with true keeps
  // that world position, which makes 10 its local position too. Going back under Menu with false
  // keeps the local 10, and Canvas adds its own 10, giving 20.
  play->setParent(nullptr, true);
  EXPECT_EQ(play->transform().position(), (Vec3{10, 0, 0})) << "world position kept";
  play->setParent(menu, false);
  EXPECT_EQ(play->transform().position(), (Vec3{20, 0, 0})) << "local position kept";
}

TEST(Lifecycle, DestroyingAComponentLeavesTheObject) {
  HookLog log;  // outlives the engine, whose teardown still runs hooks
  Engine e;
  Object* o = e.createObject("A");
  auto* r = o->addComponent<Recorder>(&log, "a");
  Ref<Recorder> ref(r);
  e.destroy(r);
  // The lookup skips the component as soon as it is marked, though it leaves the object's list
  // only at the end of the step.
  EXPECT_EQ(o->getComponent<Recorder>(), nullptr) << "a doomed component is not found";
  e.step(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(o->components().empty());
  EXPECT_EQ(log, (HookLog{"a:create", "a:enable", "a:disable", "a:destroy"}));
}

namespace {
// A recorder that also ticks a repeating scheduled call.
class Ticker : public Recorder {
 public:
  using Recorder::Recorder;
  // Points to a counter owned by the test, so the count can still be read once the script is gone.
  // It must be set before the first tick.
  int* ticks = nullptr;
  void tick() { ++*ticks; }
};
}  // namespace

// Crosses when the child was made, before or after its parent was marked, with where it goes next.
// In each case the mark stays with the child, so moving it out of the tree doesn't save it.
TEST(Lifecycle, AnObjectLeavingADoomedTreeIsStillDestroyedAtTheEndOfTheFrame) {
  enum class Move { ToRoot, UnderLiveObject, StaysUnder };
  struct Case {
    const char* name;
    bool createdAfterTheMark;  // made under the parent once it was marked
    Move move;
  };
  const Case cases[] = {
      {"moved to the root", false, Move::ToRoot},
      {"moved under a live object", false, Move::UnderLiveObject},
      {"created under it, then moved to the root", true, Move::ToRoot},
      {"created under it, then moved under a live object", true, Move::UnderLiveObject},
      {"created under it", true, Move::StaysUnder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookLog log;
    Engine e;
    // A scene with no build function, so loading it adds no objects to the final count.
    e.registerScene("Next", nullptr);
    Object* keeper = e.createObject("Keeper");
    // The keeper has to survive the load below to be the one object counted at the end.
    e.keepAcrossLoads(keeper);
    Object* parent = e.createObject("Parent");
    Object* child = c.createdAfterTheMark ? nullptr : e.createObject("Child", parent);
    e.destroy(parent);
    if (c.createdAfterTheMark) child = e.createObject("Child", parent);
    int ticks = 0;
    // The script is added after the mark in each case, even where the child itself is older, so
    // the log must stay empty.
    auto* t = child->addComponent<Ticker>(&log, "c");
    t->ticks = &ticks;
    t->invokeRepeating(&Ticker::tick, 0.0, kFrame);
    if (c.move == Move::ToRoot) child->setParent(nullptr);
    if (c.move == Move::UnderLiveObject) child->setParent(keeper);
    Ref<Object> ref(child);
    EXPECT_TRUE(child->isDoomed());
    e.step(kFrame);
    EXPECT_FALSE(ref) << "it went with the tree it was in when the tree was marked";
    EXPECT_TRUE(log.empty()) << "added to a doomed object: never created, so no hook";
    // The repeating call may or may not have fired during the last step, so later counts are
    // compared with this one and not with zero.
    const int atDestruction = ticks;
    e.loadScene("Next");
    // Extra frames after the load give a call that outlived its object the chance to show up in
    // the count.
    e.run(5, kFrame);
    EXPECT_EQ(e.objectCount(), 1u) << "only the keeper is left";
    EXPECT_EQ(ticks, atDestruction) << "its scheduled calls went with it";
  }
}

// The counterpart to the test above: this script was created and enabled before the mark, so it is
// owed onDisable and onDestroy even though its object has left the tree.
TEST(Lifecycle, ALiveObjectLeavingADoomedTreeGetsItsLastHooks) {
  HookLog log;
  Engine e;
  Object* parent = e.createObject("Parent");
  Object* child = e.createObject("Child", parent);
  int ticks = 0;
  auto* t = child->addComponent<Ticker>(&log, "c");
  t->ticks = &ticks;
  t->invokeRepeating(&Ticker::tick, 0.0, kFrame);
  // Lets the script go live and its repeating call start; the hooks from that time are then
  // cleared from the log.
  e.run(2, kFrame);
  log.clear();
  e.destroy(parent);
  // The mark was passed down when the parent was destroyed, so leaving now comes too late.
  child->setParent(nullptr);
  Ref<Ticker> ref(t);
  e.step(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_EQ(log, (HookLog{"c:disable", "c:destroy"}));
  const int before = ticks;
  e.run(3, kFrame);
  EXPECT_EQ(ticks, before);
}

// A live object moved under a parent already marked for destruction is doomed
// at that moment: none of its per-frame hooks runs again, not even later in
// the frame in which it was moved; only its last two hooks follow.
TEST(Lifecycle, AnObjectMovedUnderADoomedParentIsDoomedAtOnce) {
  for (bool duringTheFrame : {false, true}) {
    SCOPED_TRACE(duringTheFrame ? "moved by an earlier script's frame update"
                                : "moved between frames");
    HookLog log;
    Engine e;
    Object* parent = e.createObject("Parent");
    // Made before the child, so that its frame update comes first and the move happens while the
    // child's update is still ahead.
    auto* mover = e.createObject("Mover")->addComponent<Recorder>();
    Object* child = e.createObject("Child");
    auto* moved = child->addComponent<Recorder>(&log, "c");
    moved->logPerFrame = true;
    e.run(2, kFrame);
    auto move = [&] {
      // The parent has to be marked before the child goes under it, because this test is about
      // being doomed by the move itself.
      e.destroy(parent);
      child->setParent(parent);
      EXPECT_TRUE(child->isDoomed());
      // A marker in the same log splits the hooks into those before the move and those after it.
      log.push_back("moved");
    };
    log.clear();
    if (duringTheFrame) {
      mover->onFrameDo = [&](Recorder&) { move(); };
    } else {
      move();
    }
    Ref<Object> ref(child);
    e.step(kFrame);
    EXPECT_FALSE(ref);
    // Its physics step may have run earlier in the frame; nothing after the move.
    auto at = std::find(log.begin(), log.end(), "moved");
    // Must stop the test here, because the next line reads from one past the marker.
    ASSERT_NE(at, log.end());
    EXPECT_EQ(HookLog(at + 1, log.end()), (HookLog{"c:disable", "c:destroy"}));
  }
}

TEST(Lifecycle, AScriptHeldBackBeforeItsFirstFrameStartsOnceItMayRun) {
  // Each case holds the script back by another route, and all of them must leave the same log and
  // the same counts.
  struct Case {
    const char* name;
    std::function<void(Object&, Recorder&, bool)> hold;  // bool: true to hold, false to release
  };
  const Case cases[] = {
      {"object deactivated", [](Object& o, Recorder&, bool h) { o.setActive(!h); }},
      {"parent deactivated", [](Object& o, Recorder&, bool h) { o.parent()->setActive(!h); }},
      {"script disabled", [](Object&, Recorder& r, bool h) { r.setEnabled(!h); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookLog log;
    Engine e;
    // The inner call makes the parent that the "parent deactivated" case switches off.
    Object* o = e.createObject("A", e.createObject("P"));
    auto* r = o->addComponent<Recorder>(&log, "a");
    // addComponent has already run onCreate and onEnable, so holding adds a disable and releasing
    // adds an enable. onFirstFrame is still owed and comes with the first step after that.
    c.hold(*o, *r, true);
    e.run(3, 0.02);
    // Neither count ever goes down, so a sum of 0 means both are 0.
    EXPECT_EQ(r->frames + r->physicsSteps, 0);
    c.hold(*o, *r, false);
    e.run(2, 0.02);
    EXPECT_EQ(log, (HookLog{"a:create", "a:enable", "a:disable", "a:enable", "a:first"}));
    EXPECT_EQ(r->frames, 2);
    // Two steps of 0.02 s give two physics steps; the three that passed while the script was held
    // are not made up.
    EXPECT_EQ(r->physicsSteps, 2);
  }
}

TEST(Lifecycle, DisablingAScriptAfterTheHookListsAreCompactedStopsOnlyThatScript) {
  Engine e;
  std::vector<Object*> crowd;
  // The extras are added ahead of A, B and C, so removing them shifts the three within the hook
  // lists. A position remembered from before the shift would then point at another script or at
  // none.
  for (int i = 0; i < 300; ++i) {
    Object* o = e.createObject("Extra");
    o->addComponent<Recorder>();
    crowd.push_back(o);
  }
  auto* a = e.createObject("A")->addComponent<Recorder>();
  auto* b = e.createObject("B")->addComponent<Recorder>();
  auto* c = e.createObject("C")->addComponent<Recorder>();
  e.step(0.02);
  for (Object* o : crowd) e.destroy(o);
  e.step(0.02);  // destroyed and compacted at the end of this frame
  b->setEnabled(false);
  e.run(2, 0.02);
  // A and C run in all four steps, 1 + 1 + 2. B misses the last two, which leaves it at 2.
  EXPECT_EQ(a->frames, 4);
  EXPECT_EQ(b->frames, 2);
  EXPECT_EQ(b->physicsSteps, 2);
  EXPECT_EQ(c->frames, 4);
  EXPECT_EQ(c->physicsSteps, 4);
}

TEST(Lifecycle, ABatchDoesNotWakeAScriptWhoseObjectWasDeactivatedInIt) {
  HookLog log;
  Engine e;
  Object* o = nullptr;
  {
    Engine::CreationBatch batch(e);
    o = e.createObject("A");
    o->addComponent<Recorder>(&log, "a");
    // The batch ends with the object inactive, so onCreate keeps waiting, past the batch and the
    // next step, until setActive(true).
    o->setActive(false);
  }
  e.step(kFrame);
  EXPECT_TRUE(log.empty());
  o->setActive(true);
  EXPECT_EQ(log, (HookLog{"a:create", "a:enable"}));
}

TEST(Lifecycle, SearchesSkipInactiveObjects) {
  Engine e;
  Object* menu = e.createObject("Menu");
  Object* play = e.createObject("Play", menu);
  play->setTag("Player");
  Object* hidden = e.createObject("Hidden", nullptr, false);
  // Shares its tag with Play, so the tag search has two candidates and must pass over the inactive
  // one.
  hidden->setTag("Player");
  EXPECT_EQ(e.findObject("Hidden"), nullptr);
  EXPECT_EQ(e.findObject("Play"), play);
  EXPECT_EQ(e.findObject("Menu/Play"), play);
  EXPECT_EQ(e.findWithTag("Player"), play);
  menu->setActive(false);
  EXPECT_EQ(e.findObject("Play"), nullptr) << "inactive through its parent";
  EXPECT_EQ(e.findObject("Menu/Play"), nullptr);
  EXPECT_EQ(e.findWithTag("Player"), nullptr);
  // Engine-wide searches skip inactive objects, while a lookup by path from an object follows the
  // hierarchy whatever the state.
  EXPECT_EQ(menu->find("Play"), play) << "a path below an object still finds inactive ones";
}

TEST(Lifecycle, ADeadRefEqualsNoPointer) {
  Engine e;
  Object* o = e.createObject("A");
  Ref<Object> ref(o);
  Ref<Object> other(o);
  EXPECT_TRUE(ref == o);
  e.destroy(o);
  // Equality follows the Ref's own lifetime: true while the object is only marked, false against
  // the same address once it is gone.
  EXPECT_TRUE(ref == o) << "still answers until the end of the frame";
  e.step(kFrame);
  Object* old = o;  // compared by value only, never dereferenced
  EXPECT_FALSE(ref == old);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_TRUE(ref == other) << "two empty Refs are equal";
}
