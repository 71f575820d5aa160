/*
 * Checks that a pool places a copy before its scripts run, reuses released copies and forgets
 * destroyed ones. The scene registers a template whose root carries a probe script, and the probe
 * records the position seen by its create and enable hooks. Tests spawn and release through the
 * pool, then compare the probe's records with the pool's idle and created counts.
 */
#include "platform/kits/ObjectPool.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace engine;

namespace {

// Remembers where its object stood when each hook ran.
class PlacementProbe : public Script {
 public:
  Vec3 atCreate{};
  Vec3 atEnable{};
  int creates = 0;
  int enables = 0;

 protected:
  void onCreate() override {
    ++creates;
    atCreate = transform().position();
  }
  void onEnable() override {
    ++enables;
    // Overwritten on each enable, so after a reuse it holds the latest placement.
    atEnable = transform().position();
  }
};

struct PoolScene {
  Engine e;
  // Initialised from the engine, so it has to stay declared after it.
  ObjectPool& pool = ObjectPool::of(e);
  PoolScene() {
    e.registerTemplate("FX/Blood", [](Engine& en, Object* parent) {
      Object* root = en.createObject("Blood", parent);
      root->addComponent<PlacementProbe>();
      en.createObject("Drops", root);
      return root;
    });
  }
};

}  // namespace

TEST(ObjectPool, FreshCopyIsPlacedBeforeItsScriptsAreCreated) {
  PoolScene s;
  Object* parent = s.e.createObject("Character");
  // The offset parent exposes a mix-up of spaces: {1, 2, 3} taken as a local position would end up
  // at {11, 2, 3} in the world.
  parent->transform().setPosition({10, 0, 0});
  Object* o = s.pool.spawn("FX/Blood", {1, 2, 3}, Quat::fromEuler(0, 90, 0), parent);
  ASSERT_NE(o, nullptr);
  auto* probe = o->getComponent<PlacementProbe>();
  EXPECT_EQ(probe->creates, 1);
  EXPECT_NEAR(distance(probe->atCreate, {1, 2, 3}), 0.0f, 1e-4f);
  // Parented, keeping the world placement it was spawned at.
  EXPECT_EQ(o->parent(), parent);
  EXPECT_NEAR(distance(o->transform().position(), {1, 2, 3}), 0.0f, 1e-4f);
  EXPECT_NEAR(angleBetween(o->transform().rotation(), Quat::fromEuler(0, 90, 0)), 0.0f, 0.01f);
}

TEST(ObjectPool, ReleasedCopyIsReusedAtTheNewPlaceAndEnabledAgain) {
  PoolScene s;
  Object* first = s.pool.spawn("FX/Blood", {1, 0, 0});
  auto* probe = first->getComponent<PlacementProbe>();
  s.pool.release(first);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(s.pool.idleCount("FX/Blood"), 1u);
  s.pool.release(first);  // twice: nothing more
  EXPECT_EQ(s.pool.idleCount("FX/Blood"), 1u);

  Object* second = s.pool.spawn("FX/Blood", {5, 0, 5});
  EXPECT_EQ(second, first);
  EXPECT_TRUE(second->activeInHierarchy());
  EXPECT_EQ(probe->creates, 1);
  // One enable comes from each spawn, while creation ran just for the first.
  EXPECT_EQ(probe->enables, 2);
  // The copy has to be moved before it is activated; in the other order the hook would still see
  // {1, 0, 0}.
  EXPECT_NEAR(distance(probe->atEnable, {5, 0, 5}), 0.0f, 1e-4f);
  EXPECT_EQ(s.pool.idleCount("FX/Blood"), 0u);
  // With nothing idle, the next spawn builds a new copy.
  Object* third = s.pool.spawn("FX/Blood", {0, 0, 0});
  EXPECT_NE(third, first);
  // Counts copies built, not spawns: three spawns, one of them served by reuse.
  EXPECT_EQ(s.pool.createdCount(), 2u);
}

TEST(ObjectPool, ForeignObjectsUnknownPathsAndDestroyedCopies) {
  PoolScene s;
  Object* foreign = s.e.createObject("NotPooled");
  s.pool.release(foreign);  // not the pool's: destroyed
  // The object is marked for destruction within the release call, before any step runs.
  EXPECT_TRUE(foreign->isDoomed());
  // Null is accepted and ignored.
  s.pool.release(nullptr);

  EXPECT_EQ(s.pool.spawn("FX/Nothing", {0, 0, 0}), nullptr);

  // A released copy destroyed meanwhile (a scene change) is never handed out.
  Object* o = s.pool.spawn("FX/Blood", {0, 0, 0});
  s.pool.release(o);
  s.e.destroy(o);
  // Lets the engine carry out the destruction before the idle list is examined.
  s.e.step(0.02);
  EXPECT_EQ(s.pool.idleCount("FX/Blood"), 0u);
  Object* fresh = s.pool.spawn("FX/Blood", {0, 0, 0});
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->activeInHierarchy());
}
