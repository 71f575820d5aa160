// The "wander" workload run with our creatures as the game moves them: the
// creature kit's brain (wandering between random reachable points of the
// navigation mesh, pausing, grazing; a player far away that every creature
// keeps watching for), the navigation crowd moving them kinematically over
// the mesh (separation and avoidance instead of the workload's ray ahead),
// the animation flags pushed to an Animator on each, and the engine's frame
// loop, one physics step per 60 Hz frame. Beside it, the workload written
// directly on Bullet (dynamic capsules and one rayTest each), measured in the
// same program.
//
// Ground, spawn, timing and checks as the workload says (bench/support/
// WanderWorkload.h): a creature's centre stands 0.6 m above its feet, and the
// walking speed is that of the creatures whose walk or run flag is on. The
// navigation mesh is built once and loaded baked into each run.
//
// The creatures stand on their own physics layer, which does not collide with
// the ground or with itself, as a level sets it up: they are placed by the
// crowd, not by contacts, while rays and the player's body still meet them.
// Strolling creatures steer round one another with the crowd's low-cost
// sampling, running ones with the finer one.
//
// Goal: at most 3 µs per creature per step at every N, and flat across N
// (the largest N at most 1.5× the smallest, per creature: the median of the
// rounds' ratios, the sizes run interleaved so a machine's passing load does
// not land on one of them).
//
// Usage: bench_creatures [--repeats R] [--no-baseline] [N ...]
//        (default: 7 rounds, N = 100 500 2000; --no-baseline skips the raw
//        Bullet run, for profiling ours alone)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WanderWorkload.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/kits/nav/NavigationSystem.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace benchutil::wander;
using Clock = std::chrono::steady_clock;

constexpr int kCreatureLayer = 8;

engine::CreatureKind wandererKind() {
  engine::CreatureKind k;
  k.name = "wanderer";
  k.temperament = engine::Temperament::Prey;
  k.walkSpeed = kSpeed;
  k.runSpeed = 6.0f;
  k.radius = kRadius;
  k.wanderRadius = 12.0f;
  k.pauseMin = 0.5f;
  k.pauseMax = 2.0f;
  return k;
}

struct Outcome {
  Result result;
  int offMesh = 0;  // creatures not on the mesh at the end
};

Outcome runCreatures(int n, const std::vector<uint8_t>& bakedMesh) {
  engine::EngineConfig config;
  config.fixedStep = kStep;
  engine::Engine e(config);
  auto& physics = engine::PhysicsWorld::of(e);
  physics.setGravity({0, -kGravity, 0});
  // The creatures' layer, as a level sets it: they stand on the mesh, not on
  // contacts, so they need none with the ground or with one another (the
  // crowd keeps them apart); rays and the player's body still meet them.
  physics.setLayersCollide(kCreatureLayer, 0, false);
  physics.setLayersCollide(kCreatureLayer, kCreatureLayer, false);
  engine::Object* terrain = e.createObject("Terrain");
  terrain->transform().setPosition({-kHalfSize, 0, -kHalfSize});
  terrain->addComponent<engine::HeightfieldCollider>()->setHeights(kSamples, kSamples,
                                                                   groundSamples());
  auto& nav = engine::NavigationSystem::of(e);
  nav.setMesh(engine::NavMesh::deserialize(bakedMesh));
  engine::NavCrowdSettings crowd;
  crowd.maxAgents = n;
  nav.setCrowdSettings(crowd);

  // The player, far off the plain: watched for, never seen.
  engine::Object* player = e.createObject("Player");
  player->setTag("Player");
  player->transform().setPosition({0, 0, -1000});

  Spawn s = spawnCreatures(n);
  const engine::CreatureKind kind = wandererKind();
  std::vector<engine::Creature*> creatures;
  for (int i = 0; i < n; ++i) {
    V3 p = s.positions[static_cast<size_t>(i)];
    engine::Object* o = e.createObject("Creature", nullptr, false);
    o->setLayer(kCreatureLayer);
    o->transform().setPosition({p.x, groundHeight(p.x, p.z), p.z});
    auto* cap = o->addComponent<engine::CapsuleCollider>();
    cap->setRadius(kRadius);
    cap->setHeight(kHeight);
    cap->setCenter({0, 0.5f * kHeight, 0});
    o->addComponent<engine::Animator>();
    o->addComponent<engine::NavMeshAgent>();
    creatures.push_back(
        o->addComponentWith<engine::Creature>([&](engine::Creature& c) { c.setKind(kind); }));
    o->setActive(true);
  }
  auto position = [](engine::Creature* c) {
    engine::Vec3 p = c->transform().position();
    return V3{p.x, p.y, p.z};
  };
  Outcome out;
  std::vector<double> times;
  for (int step = 0; step < kWarmUp + kTimed; ++step) {
    auto t0 = Clock::now();
    e.step(kStep);
    auto t1 = Clock::now();
    for (size_t i = 0; i < creatures.size(); ++i) {
      const engine::CreatureAnimFlags& f = creatures[i]->animFlags();
      s.minds[i].walking = f.walk || f.run;
      if (step < kWarmUp) {
        s.minds[i].lastPosition = position(creatures[i]);
      } else {
        out.result.checks.add(s.minds[i], position(creatures[i]), 0.5f * kHeight);
      }
    }
    if (step >= kWarmUp)
      times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  for (engine::Creature* c : creatures) {
    if (!nav.mesh()->isOnMesh(c->transform().position(), 0.3f, 0.5f)) ++out.offMesh;
  }
  out.result.medianMs = median(times);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 7;
  bool baseline = true;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--repeats" && i + 1 < argc) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--no-baseline") {
      baseline = false;
    } else if (std::atoi(arg.c_str()) > 0) {
      sizes.push_back(std::atoi(arg.c_str()));
    } else {
      std::fprintf(stderr, "usage: %s [--repeats R] [--no-baseline] [N ...]\n", argv[0]);
      return 2;
    }
  }
  if (sizes.empty()) sizes = {100, 500, 2000};

  engine::NavGeometry geometry;
  geometry.terrain = engine::NavTerrain::centred(kSamples, kSamples, 1.0f, groundSamples());
  std::string error;
  auto t0 = Clock::now();
  auto mesh = engine::NavMesh::build(geometry, {}, &error);
  auto t1 = Clock::now();
  if (!mesh) {
    std::fprintf(stderr, "bench_creatures: the navigation mesh could not be built: %s\n",
                 error.c_str());
    return 1;
  }
  const std::vector<uint8_t> baked = mesh->serialize();
  std::printf("creatures wandering: %d warm-up + %d timed steps, median of %d interleaved rounds\n",
              kWarmUp, kTimed, repeats);
  std::printf("navigation mesh: built in %.0f ms (%d tiles), %zu bytes baked\n\n",
              std::chrono::duration<double, std::milli>(t1 - t0).count(), mesh->tileCount(),
              baked.size());
  // The sizes are run interleaved, one of each per round and each round in a
  // rotated order, so a shared machine's load that comes and goes falls on
  // every N alike; the flatness is the median of each round's own ratio.
  const size_t m = sizes.size();
  std::vector<std::vector<double>> ours(m), raw(m);
  std::vector<Outcome> lastOurs(m);
  std::vector<Result> lastRaw(m);
  std::vector<double> flatOurs, flatRaw;
  for (int r = 0; r < repeats; ++r) {
    for (size_t j = 0; j < m; ++j) {
      const size_t k = (j + static_cast<size_t>(r)) % m;
      lastOurs[k] = runCreatures(sizes[k], baked);
      ours[k].push_back(lastOurs[k].result.medianMs);
      if (!baseline) continue;
      lastRaw[k] = runRawBullet(sizes[k]);
      raw[k].push_back(lastRaw[k].medianMs);
    }
    auto perHead = [&](const std::vector<std::vector<double>>& t, size_t k) {
      return t[k].back() * 1000.0 / sizes[k];
    };
    if (m > 1) {
      flatOurs.push_back(perHead(ours, m - 1) / perHead(ours, 0));
      if (baseline) flatRaw.push_back(perHead(raw, m - 1) / perHead(raw, 0));
    }
  }

  std::printf("%6s  %12s %12s  %10s %10s  %7s  %s\n", "N", "ours ms/step", "raw ms/step",
              "ours us/cr", "raw us/cr", "ratio", "checks (height m, walking m/s, off mesh)");
  bool allChecks = true;
  bool allUnder = true;
  for (size_t k = 0; k < m; ++k) {
    const int n = sizes[k];
    const double o = median(ours[k]), b = baseline ? median(raw[k]) : 0.0;
    const double perCreature = o * 1000.0 / n;
    const Outcome& lo = lastOurs[k];
    const Result& lr = lastRaw[k];
    const bool checks =
        lo.result.checks.pass() && (!baseline || lr.checks.pass()) && lo.offMesh == 0;
    allChecks = allChecks && checks;
    allUnder = allUnder && perCreature <= 3.0;
    std::printf(
        "%6d  %12.3f %12.3f  %10.2f %10.2f  %6.3fx  ours %.3f, %.2f, %d; raw %.3f, %.2f %s%s\n", n,
        o, b, perCreature, b * 1000.0 / n, b > 0 ? o / b : 0.0, lo.result.checks.height(),
        lo.result.checks.speed(), lo.offMesh, lr.checks.height(), lr.checks.speed(),
        checks ? "ok" : "FAILED", perCreature <= 3.0 ? "" : "  (goal: <= 3 us per creature)");
  }
  if (m > 1) {
    std::printf("\nper creature, N = %d against N = %d, round by round: ours", sizes[m - 1],
                sizes[0]);
    for (double f : flatOurs) std::printf(" %.2f", f);
    if (baseline) {
      std::printf("; raw");
      for (double f : flatRaw) std::printf(" %.2f", f);
    }
    std::printf("\n");
    const double flatness = median(flatOurs);
    const double rawFlatness = baseline ? median(flatRaw) : 0.0;
    std::printf(
        "flat across N: largest / smallest per creature = %.2fx, raw %.2fx (goal <= 1.50x) %s\n",
        flatness, rawFlatness, flatness <= 1.5 ? "ok" : "MISSED");
  }
  std::printf("goal: <= 3 us per creature per step at every N: %s\n", allUnder ? "met" : "NOT met");
  return allChecks ? 0 : 1;
}
