/*
 * Prepares the wander workload and runs it directly on Bullet. The spawn depends on n alone and
 * the ground on constants, so every run of one size starts from the same state. Each step, think
 * picks a velocity for every body, the world advances once, and after warm-up the new positions go
 * to the checks. The step times are then reduced to their median.
 */
#include "WanderWorkload.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>

namespace benchutil::wander {

Spawn spawnCreatures(int n) {
  Spawn s;
  Lcg spawn{12345};
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  float cell = 2.0f * kSpawnHalf / static_cast<float>(side);
  // Keeps neighbours at least 1 m apart, more than the 0.8 m capsule width. For n = 100 the side
  // is 10, the cell 24 m and the jitter 11.5 m; cells under 1 m get none.
  float jitter = std::max(0.0f, 0.5f * cell - kRadius - 0.1f);
  for (int i = 0; i < n; ++i) {
    float x =
        -kSpawnHalf + (static_cast<float>(i % side) + 0.5f) * cell + spawn.range(-1, 1) * jitter;
    float z =
        -kSpawnHalf + (static_cast<float>(i / side) + 0.5f) * cell + spawn.range(-1, 1) * jitter;
    s.positions.push_back({x, groundHeight(x, z) + 0.5f * kHeight + 0.02f, z});
    Mind c;
    c.rng.x = 12345u + 7919u * static_cast<uint32_t>(i + 1);
    c.lastPosition = s.positions.back();
    s.minds.push_back(c);
  }
  return s;
}

std::vector<float> groundSamples() {
  std::vector<float> h(static_cast<size_t>(kSamples * kSamples));
  for (int r = 0; r < kSamples; ++r) {
    for (int c = 0; c < kSamples; ++c) {
      // Rows run along z and columns along x, so index 0 is the corner at (-128, -128).
      h[static_cast<size_t>(r * kSamples + c)] =
          groundHeight(static_cast<float>(c) - kHalfSize, static_cast<float>(r) - kHalfSize);
    }
  }
  return h;
}

// Takes a copy, so the caller's order survives. An even count gives the upper middle value: the
// third of four.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

namespace {

// The closest hit along a ray, skipping one object.
struct NotMe : btCollisionWorld::ClosestRayResultCallback {
  NotMe(const btVector3& from, const btVector3& to, const btCollisionObject* me)
      : ClosestRayResultCallback(from, to), self(me) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* self;
};

}  // namespace

Result runRawBullet(int n) {
  using Clock = std::chrono::steady_clock;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -kGravity, 0));

  std::vector<float> heights = groundSamples();
  float lo = *std::min_element(heights.begin(), heights.end());
  float hi = *std::max_element(heights.begin(), heights.end());
  // The shape reads heights in place, so the vector must outlive it and stay unresized.
  btHeightfieldTerrainShape terrainShape(kSamples, kSamples, heights.data(), lo, hi, 1, false);
  btCollisionObject terrain;
  terrain.setCollisionShape(&terrainShape);
  terrain.setFriction(0.6f);
  // Bullet centres the heightfield on its height range.
  terrain.getWorldTransform().setOrigin(btVector3(0, 0.5f * (lo + hi), 0));
  world.addCollisionObject(&terrain);

  // Bullet's capsule height excludes the round caps: 1.2 - 2 × 0.4 leaves 0.4 m.
  btCapsuleShape capsule(kRadius, kHeight - 2.0f * kRadius);
  btVector3 inertia;
  capsule.calculateLocalInertia(1.0f, inertia);
  Spawn s = spawnCreatures(n);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < n; ++i) {
    V3 p = s.positions[static_cast<size_t>(i)];
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &capsule, inertia);
    info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
    auto body = std::make_unique<btRigidBody>(info);
    body->setAngularFactor(btVector3(0, 0, 0));
    body->setFriction(0.6f);
    body->setSleepingThresholds(0.05f, 0.05f);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
  }
  Result r;
  std::vector<double> times;
  for (int step = 0; step < kWarmUp + kTimed; ++step) {
    auto t0 = Clock::now();
    for (size_t i = 0; i < bodies.size(); ++i) {
      btRigidBody* b = bodies[i].get();
      const btVector3& p = b->getWorldTransform().getOrigin();
      V3 v = think(s.minds[i], {p.x(), p.y(), p.z()}, [&](V3 from, V3 dir) {
        btVector3 a(from.x, from.y, from.z);
        btVector3 to = a + btVector3(dir.x, dir.y, dir.z) * kRayLength;
        NotMe cb(a, to, b);
        world.rayTest(a, to, cb);
        return cb.hasHit();
      });
      // Keeps the vertical speed, so gravity goes on accumulating.
      b->setLinearVelocity(btVector3(v.x, b->getLinearVelocity().y(), v.z));
      // A sleeping body would ignore its new velocity, so each one is woken every step.
      b->activate(true);
    }
    // Zero substeps makes Bullet advance by exactly kStep, without its internal time accumulator.
    world.stepSimulation(kStep, 0);
    auto t1 = Clock::now();
    if (step < kWarmUp) {
      for (size_t i = 0; i < bodies.size(); ++i) {
        const btVector3& p = bodies[i]->getWorldTransform().getOrigin();
        // Keeps the first timed speed sample to one step of movement instead of the whole way from
        // the spawn.
        s.minds[i].lastPosition = {p.x(), p.y(), p.z()};
      }
      continue;
    }
    times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    for (size_t i = 0; i < bodies.size(); ++i) {
      const btVector3& p = bodies[i]->getWorldTransform().getOrigin();
      r.checks.add(s.minds[i], {p.x(), p.y(), p.z()});
    }
  }
  // The world holds plain pointers, so bodies leave it before their owners destroy them.
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&terrain);
  r.medianMs = median(times);
  return r;
}

}  // namespace benchutil::wander
