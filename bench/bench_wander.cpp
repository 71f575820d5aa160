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
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "WanderWorkload.h"
#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace benchutil::wander;
using Clock = std::chrono::steady_clock;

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
      V3 v = think(s.minds[i], {p.x, p.y, p.z}, [&](V3 from, V3 dir) {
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
        s.minds[i].lastPosition = {p.x, p.y, p.z};
      }
      continue;
    }
    times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    for (size_t i = 0; i < objects.size(); ++i) {
      engine::Vec3 p = objects[i]->transform().position();
      r.checks.add(s.minds[i], {p.x, p.y, p.z});
    }
  }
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
      lastRaw = runRawBullet(n);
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
