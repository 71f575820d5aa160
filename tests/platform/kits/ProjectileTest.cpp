#include "platform/kits/Projectile.h"

#include <gtest/gtest.h>

#include "CreatureTestScene.h"
#include "platform/kits/ObjectPool.h"

using namespace creaturetest;

namespace {

struct Range {
  Engine e;
  ObjectPool& pool = ObjectPool::of(e);
  float speed = 100.0f;
  Range() {
    (void)PhysicsWorld::of(e);
    e.registerTemplate("Ammo/Bullet", [this](Engine& en, Object* parent) {
      Object* o = en.createObject("Bullet", parent);
      auto* p = o->addComponent<Projectile>();
      p->setSpeed(speed);
      p->setDamage(4);
      p->setFriendlyTag("Enemy");
      return o;
    });
  }
  // A box with a DamageProbe, tagged.
  DamageProbe* target(Vec3 at, Vec3 size, const char* tag) {
    BoxCollider* box = makeBox(e, at, size, tag);
    box->object().setTag(tag);
    return box->object().addComponent<DamageProbe>();
  }
  Projectile* fire(Vec3 from, Vec3 dir) {
    Object* o = pool.spawn("Ammo/Bullet", from, Quat::lookRotation(dir));
    return o ? o->getComponent<Projectile>() : nullptr;
  }
};

}  // namespace

TEST(Projectile, FastBulletStopsAtAThinWall) {
  // 2 km/s covers 40 m a step; the wall is 5 cm thick.
  Range r;
  r.speed = 2000.0f;
  DamageProbe* wall = r.target({0, 1, 30}, {4, 4, 0.05f}, "Untagged");
  DamageProbe* behind = r.target({0, 1, 60}, {4, 4, 1}, "Player");
  Projectile* p = r.fire({0, 1, 0}, {0, 0, 1});
  ASSERT_NE(p, nullptr);
  r.e.run(5, kFrame);
  EXPECT_TRUE(p->hasHit());
  EXPECT_EQ(p->hitObject(), &wall->object());
  EXPECT_EQ(wall->hits, std::vector<float>{4.0f});
  EXPECT_TRUE(behind->hits.empty());
  // Gone after its hit: back in the pool.
  EXPECT_EQ(r.pool.idleCount("Ammo/Bullet"), 1u);
}

TEST(Projectile, FriendlyTagIsFlownThrough) {
  Range r;
  DamageProbe* friendHunter = r.target({0, 1, 5}, {1, 2, 1}, "Enemy");
  DamageProbe* player = r.target({0, 1, 15}, {1, 2, 1}, "Player");
  Projectile* p = r.fire({0, 1, 0}, {0, 0, 1});
  r.e.run(20, kFrame);
  EXPECT_TRUE(friendHunter->hits.empty());
  EXPECT_EQ(player->hits, std::vector<float>{4.0f});
  EXPECT_EQ(p->hitObject(), &player->object());
}

TEST(Projectile, FirstStepHappensInsideTheSpawnWithTheTemplatesDamage) {
  Range r;
  // 1 m ahead: within the 2 m of the first step at 100 m/s.
  DamageProbe* close = r.target({0, 1, 1.2f}, {1, 2, 0.2f}, "Player");
  Projectile* p = r.fire({0, 1, 0}, {0, 0, 1});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(close->hits, std::vector<float>{4.0f});  // before any frame
  // The shooter turns the bullet and changes the damage afterwards: too late.
  p->transform().setRotation(Quat::lookRotation({1, 0, 0}));
  p->setDamage(50);
  EXPECT_TRUE(p->object().activeSelf());  // still there for its shooter this frame
  r.e.run(2, kFrame);
  EXPECT_EQ(close->hits, std::vector<float>{4.0f});
  EXPECT_EQ(r.pool.idleCount("Ammo/Bullet"), 1u);
}

TEST(Projectile, ReusedBulletFliesAfreshAndUnspentOnesExpire) {
  Range r;
  Projectile* p = r.fire({0, 1, 0}, {0, 0, 1});
  p->setLifetime(0.1f);
  r.e.run(10, kFrame);
  EXPECT_FALSE(p->hasHit());
  EXPECT_EQ(r.pool.idleCount("Ammo/Bullet"), 1u);
  DamageProbe* player = r.target({0, 1, -10}, {1, 2, 1}, "Player");
  Projectile* again = r.fire({0, 1, 0}, {0, 0, -1});
  EXPECT_EQ(again, p);
  EXPECT_FLOAT_EQ(again->travelled(), 2.0f);  // the first step of the new flight
  r.e.run(10, kFrame);
  EXPECT_EQ(player->hits.size(), 1u);
}
