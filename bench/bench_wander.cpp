// The "wander" workload: N upright capsules wandering over a 256 m heightfield,
// each casting one ray ahead per 60 Hz step, run through our physics layer
// and written directly on Bullet, side by side in this program.
//
// Workload, for both:
//   ground    257 × 257 samples 1 m apart centred on the origin,
//             h(x, z) = 0.5 · sin(0.1 x) · cos(0.13 z)
//   creatures dynamic capsules (radius 0.4 m, 1.2 m tall, 1 kg, turning
//             locked), spawned on a jittered grid over ±120 m
//   per step  count down the timer; at zero pick a target within ±12 m
//             (clamped to ±120 m) and an interval of 2–5 s; cast a ray 4 m
//             ahead from the centre, ignoring itself, and sidestep 90° for
//             the step on a hit; horizontal velocity 2 m/s towards the
//             target (0 within 0.5 m), vertical from gravity (9.8 m/s²)
//   random    x ← 1664525 x + 1013904223; the spawn stream seeded 12345,
//             creature i's stream seeded 12345 + 7919 (i + 1)
//   timing    60 warm-up steps, 600 timed steps; the median wall time per
//             step (and per creature); each run is repeated and the median
//             of the runs' medians is quoted
//   checks    mean height of a creature's centre above the ground 0.6 ± 0.1 m,
//             mean speed of the creatures walking at least 1 m/s
//
// Both sides use the same Bullet settings: friction 0.6 on every surface
// (our default material), sleeping thresholds of 0.05, one fixed step per call.
//
// Usage: bench_wander [--repeats R] [N ...]   (default: 3 repeats, N = 100 500 2000)
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kSamples = 257;
constexpr float kHalfSize = 128.0f;
constexpr float kSpawnHalf = 120.0f;
constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.2f;
constexpr float kSpeed = 2.0f;
constexpr float kRayLength = 4.0f;
constexpr float kGravity = 9.8f;
constexpr int kWarmUp = 60;
constexpr int kTimed = 600;

float groundHeight(float x, float z) {
  return 0.5f * std::sin(0.1f * x) * std::cos(0.13f * z);
}

struct Lcg {
  uint32_t x;
  float unit() {
    x = 1664525u * x + 1013904223u;
    return static_cast<float>(x) / 4294967296.0f;
  }
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

struct V3 {
  float x = 0, y = 0, z = 0;
};

// One creature's mind; its body lives in one of the two worlds.
struct Creature {
  Lcg rng{0};
  float timer = 0.0f;
  V3 target;
  V3 heading{0, 0, 1};
  V3 lastPosition;
  bool walking = false;
};

// Both worlds' answers for the shared step logic.
struct Spawn {
  std::vector<V3> positions;
  std::vector<Creature> creatures;
};

Spawn spawnCreatures(int n) {
  Spawn s;
  Lcg spawn{12345};
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  float cell = 2.0f * kSpawnHalf / static_cast<float>(side);
  float jitter = std::max(0.0f, 0.5f * cell - kRadius - 0.1f);
  for (int i = 0; i < n; ++i) {
    float x =
        -kSpawnHalf + (static_cast<float>(i % side) + 0.5f) * cell + spawn.range(-1, 1) * jitter;
    float z =
        -kSpawnHalf + (static_cast<float>(i / side) + 0.5f) * cell + spawn.range(-1, 1) * jitter;
    s.positions.push_back({x, groundHeight(x, z) + 0.5f * kHeight + 0.02f, z});
    Creature c;
    c.rng.x = 12345u + 7919u * static_cast<uint32_t>(i + 1);
    c.lastPosition = s.positions.back();
    s.creatures.push_back(c);
  }
  return s;
}

std::vector<float> groundSamples() {
  std::vector<float> h(static_cast<size_t>(kSamples * kSamples));
  for (int r = 0; r < kSamples; ++r) {
    for (int c = 0; c < kSamples; ++c) {
      h[static_cast<size_t>(r * kSamples + c)] =
          groundHeight(static_cast<float>(c) - kHalfSize, static_cast<float>(r) - kHalfSize);
    }
  }
  return h;
}

// The decision of one creature for this step; returns the horizontal velocity.
// `blocked` answers the ray ahead.
template <class Ray>
V3 think(Creature& c, V3 pos, Ray&& blocked) {
  c.timer -= kStep;
  if (c.timer <= 0.0f) {
    c.target.x = std::clamp(pos.x + c.rng.range(-12, 12), -kSpawnHalf, kSpawnHalf);
    c.target.z = std::clamp(pos.z + c.rng.range(-12, 12), -kSpawnHalf, kSpawnHalf);
    c.timer = c.rng.range(2, 5);
  }
  float dx = c.target.x - pos.x, dz = c.target.z - pos.z;
  float d = std::sqrt(dx * dx + dz * dz);
  c.walking = d > 0.5f;
  if (c.walking) c.heading = {dx / d, 0, dz / d};
  V3 dir = c.heading;
  if (blocked(pos, c.heading)) dir = {c.heading.z, 0, -c.heading.x};  // sidestep to the right
  if (!c.walking) return {};
  return {dir.x * kSpeed, 0, dir.z * kSpeed};
}

struct Checks {
  double heightSum = 0;
  long heightCount = 0;
  double speedSum = 0;
  long speedCount = 0;
  void add(Creature& c, V3 pos) {
    heightSum += pos.y - groundHeight(pos.x, pos.z);
    ++heightCount;
    if (c.walking) {
      float dx = pos.x - c.lastPosition.x, dz = pos.z - c.lastPosition.z;
      speedSum += std::sqrt(dx * dx + dz * dz) / kStep;
      ++speedCount;
    }
    c.lastPosition = pos;
  }
  [[nodiscard]] double height() const { return heightCount ? heightSum / heightCount : 0; }
  [[nodiscard]] double speed() const { return speedCount ? speedSum / speedCount : 0; }
};

struct Result {
  double medianMs = 0;
  Checks checks;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// ---- Through our physics layer -------------------------------------------------------------

Result runOurs(int n) {
  engine::EngineConfig config;
  config.fixedStep = kStep;
  engine::Engine e(config);
  auto& physics = engine::PhysicsWorld::of(e);
  physics.setGravity({0, -kGravity, 0});
  engine::Object* terrain = e.createObject("Terrain");
  terrain->transform().setPosition({-kHalfSize, 0, -kHalfSize});
  terrain->addComponent<engine::HeightfieldCollider>()->setHeights(kSamples, kSamples,
                                                                   groundSamples());
  Spawn s = spawnCreatures(n);
  std::vector<engine::Object*> objects;
  std::vector<engine::Rigidbody*> bodies;
  for (int i = 0; i < n; ++i) {
    engine::Object* o = e.createObject("Creature");
    V3 p = s.positions[static_cast<size_t>(i)];
    o->transform().setPosition({p.x, p.y, p.z});
    auto* cap = o->addComponent<engine::CapsuleCollider>();
    cap->setRadius(kRadius);
    cap->setHeight(kHeight);
    auto* rb = o->addComponent<engine::Rigidbody>();
    rb->setConstraints(engine::kFreezeRotation);
    objects.push_back(o);
    bodies.push_back(rb);
  }
  Result r;
  std::vector<double> times;
  for (int step = 0; step < kWarmUp + kTimed; ++step) {
    auto t0 = Clock::now();
    for (size_t i = 0; i < objects.size(); ++i) {
      engine::Object* o = objects[i];
      engine::Vec3 p = o->transform().position();
      V3 v = think(s.creatures[i], {p.x, p.y, p.z}, [&](V3 from, V3 dir) {
        return physics
            .raycast({from.x, from.y, from.z}, {dir.x, dir.y, dir.z}, kRayLength,
                     engine::kAllLayers, engine::TriggerQuery::Collide, o)
            .has_value();
      });
      engine::Rigidbody* rb = bodies[i];
      rb->setVelocity({v.x, rb->velocity().y, v.z});
    }
    e.step(kStep);
    auto t1 = Clock::now();
    if (step < kWarmUp) {
      for (size_t i = 0; i < objects.size(); ++i) {
        engine::Vec3 p = objects[i]->transform().position();
        s.creatures[i].lastPosition = {p.x, p.y, p.z};
      }
      continue;
    }
    times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    for (size_t i = 0; i < objects.size(); ++i) {
      engine::Vec3 p = objects[i]->transform().position();
      r.checks.add(s.creatures[i], {p.x, p.y, p.z});
    }
  }
  r.medianMs = median(times);
  return r;
}

// ---- Directly on Bullet ----------------------------------------------------------------------

// The closest hit along a ray, skipping one object.
struct NotMe : btCollisionWorld::ClosestRayResultCallback {
  NotMe(const btVector3& from, const btVector3& to, const btCollisionObject* me)
      : ClosestRayResultCallback(from, to), self(me) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* self;
};

Result runRaw(int n) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -kGravity, 0));

  std::vector<float> heights = groundSamples();
  float lo = *std::min_element(heights.begin(), heights.end());
  float hi = *std::max_element(heights.begin(), heights.end());
  btHeightfieldTerrainShape terrainShape(kSamples, kSamples, heights.data(), lo, hi, 1, false);
  btCollisionObject terrain;
  terrain.setCollisionShape(&terrainShape);
  terrain.setFriction(0.6f);
  // Bullet centres the heightfield on its height range.
  terrain.getWorldTransform().setOrigin(btVector3(0, 0.5f * (lo + hi), 0));
  world.addCollisionObject(&terrain);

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
      V3 v = think(s.creatures[i], {p.x(), p.y(), p.z()}, [&](V3 from, V3 dir) {
        btVector3 a(from.x, from.y, from.z);
        btVector3 to = a + btVector3(dir.x, dir.y, dir.z) * kRayLength;
        NotMe cb(a, to, b);
        world.rayTest(a, to, cb);
        return cb.hasHit();
      });
      b->setLinearVelocity(btVector3(v.x, b->getLinearVelocity().y(), v.z));
      b->activate(true);
    }
    world.stepSimulation(kStep, 0);
    auto t1 = Clock::now();
    if (step < kWarmUp) {
      for (size_t i = 0; i < bodies.size(); ++i) {
        const btVector3& p = bodies[i]->getWorldTransform().getOrigin();
        s.creatures[i].lastPosition = {p.x(), p.y(), p.z()};
      }
      continue;
    }
    times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    for (size_t i = 0; i < bodies.size(); ++i) {
      const btVector3& p = bodies[i]->getWorldTransform().getOrigin();
      r.checks.add(s.creatures[i], {p.x(), p.y(), p.z()});
    }
  }
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&terrain);
  r.medianMs = median(times);
  return r;
}

bool checksPass(const Checks& c) {
  return std::fabs(c.height() - 0.6) <= 0.1 && c.speed() >= 1.0;
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 3;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--repeats" && i + 1 < argc) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (std::atoi(arg.c_str()) > 0) {
      sizes.push_back(std::atoi(arg.c_str()));
    } else {
      std::fprintf(stderr, "usage: %s [--repeats R] [N ...]\n", argv[0]);
      return 2;
    }
  }
  if (sizes.empty()) sizes = {100, 500, 2000};

  std::printf("wander: %d warm-up + %d timed steps, median of %d runs each\n\n", kWarmUp, kTimed,
              repeats);
  std::printf("%6s  %12s %12s  %10s %10s  %7s  %s\n", "N", "ours ms/step", "raw ms/step",
              "ours us/cr", "raw us/cr", "ratio", "checks (height m, walking m/s)");
  bool allGood = true;
  bool allChecks = true;
  for (int n : sizes) {
    std::vector<double> ours, raw;
    Result lastOurs, lastRaw;
    // Alternate the two so drift on a shared machine hits both alike.
    for (int k = 0; k < repeats; ++k) {
      lastOurs = runOurs(n);
      ours.push_back(lastOurs.medianMs);
      lastRaw = runRaw(n);
      raw.push_back(lastRaw.medianMs);
    }
    double o = median(ours), r = median(raw);
    double ratio = o / r;
    bool checks = checksPass(lastOurs.checks) && checksPass(lastRaw.checks);
    allGood = allGood && checks && ratio <= 1.15;
    allChecks = allChecks && checks;
    std::printf("%6d  %12.3f %12.3f  %10.2f %10.2f  %6.3fx  ours %.3f, %.2f; raw %.3f, %.2f %s%s\n",
                n, o, r, o * 1000.0 / n, r * 1000.0 / n, ratio, lastOurs.checks.height(),
                lastOurs.checks.speed(), lastRaw.checks.height(), lastRaw.checks.speed(),
                checks ? "ok" : "FAILED", ratio <= 1.15 ? "" : "  (goal: ratio <= 1.15)");
  }
  std::printf(
      "\ngoal: ours <= 1.15x raw Bullet at every N; checks: height 0.6 +- 0.1 m, "
      "walking >= 1 m/s: %s\n",
      allGood ? "met" : "NOT met");
  // A missed speed goal is reported above; checks that fail mean the run did not do the work.
  return allChecks ? 0 : 1;
}
