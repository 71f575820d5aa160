// The navigation kit's costs.
//
//   build   the navigation mesh of a 256 m × 256 m level (257 × 257 terrain
//           samples 1 m apart, centred, h = 0.5 · sin(0.1 x) · cos(0.13 z))
//           with 200 props (140 trees and rocks, 60 huts and crates), against
//           loading the same mesh baked (its baseline: what a level that
//           ships the mesh pays instead)
//   crowd   one crowd step (0.02 s) of N agents wandering over that mesh,
//           each sent to a new random reachable point within 12 m when it
//           arrives, per agent, at N = 100, 500 and 2000; the baseline is
//           the per-agent figure at N = 100 (the cost should stay flat)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/kits/nav/NavigationSystem.h"

using namespace engine;

namespace {

// Measures building, loading and walking one navigation mesh over a generated level. The geometry
// and its serialized mesh are each made once, on first use, and kept in function statics, so the
// load and crowd cases work from the same bytes. Fixed seeds make the level and the agents'
// starting places repeat from run to run. The cases are registered by name at run time, and main
// reads the medians back under those names.
constexpr int kSamples = 257;

// The state wraps modulo 2^32. unit() keeps the upper 24 bits, which a float holds exactly, and
// divides by 2^24, so the result is at least 0 and below 1.
struct Lcg {
  uint32_t x;
  float unit() {
    x = 1664525u * x + 1013904223u;
    return static_cast<float>(x >> 8) / 16777216.0f;
  }
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

const NavGeometry& level() {
  static const NavGeometry g = [] {
    NavGeometry out;
    std::vector<float> h(static_cast<size_t>(kSamples) * kSamples);
    for (int r = 0; r < kSamples; ++r) {
      for (int c = 0; c < kSamples; ++c) {
        // Columns run along x and rows along z, each from -128 to 128. The middle sample, r = c =
        // 128, is at the origin with height 0 and index 128 * 257 + 128 = 33024.
        const float x = static_cast<float>(c) - 128.0f, z = static_cast<float>(r) - 128.0f;
        h[static_cast<size_t>(r) * kSamples + c] = 0.5f * std::sin(0.1f * x) * std::cos(0.13f * z);
      }
    }
    out.terrain = NavTerrain::centred(kSamples, kSamples, 1.0f, std::move(h));
    Lcg rng{12345};
    for (int i = 0; i < 140; ++i) {
      const float x = rng.range(-120, 120), z = rng.range(-120, 120);
      // Braced lists are evaluated left to right, so each cylinder takes its four draws in a fixed
      // order; adding or reordering one moves every later prop. The y of -0.6 lies below the
      // lowest the terrain can reach, -0.5.
      out.cylinders.push_back({{x, -0.6f, z}, rng.range(0.3f, 1.8f), rng.range(1.5f, 6.0f)});
    }
    for (int i = 0; i < 60; ++i) {
      const float x = rng.range(-120, 120), z = rng.range(-120, 120);
      out.boxes.push_back(
          {{x, 0.5f, z}, {rng.range(0.5f, 4.0f), 1.5f, rng.range(0.5f, 4.0f)}, rng.range(0, 180)});
    }
    return out;
  }();
  return g;
}

// A failed build leaves an empty vector, which callers notice only when no mesh comes out of
// deserialize.
const std::vector<uint8_t>& baked() {
  static const std::vector<uint8_t> bytes = [] {
    auto mesh = NavMesh::build(level());
    return mesh ? mesh->serialize() : std::vector<uint8_t>{};
  }();
  return bytes;
}

void BM_NavBuild(benchmark::State& state) {
  NavBuildSettings s;
  // Passed on unchanged: 0 for the case named build_threads, 1 for build_one_thread.
  s.threads = static_cast<int>(state.range(0));
  int polys = 0;
  for (auto _ : state) {
    // The mesh is a local of the loop body, so destroying it counts in each iteration too.
    auto mesh = NavMesh::build(level(), s);
    if (!mesh) {
      state.SkipWithError("build failed");
      return;
    }
    polys = mesh->polygonCount();
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["polygons"] = polys;
}

void BM_NavLoad(benchmark::State& state) {
  // Fetched ahead of the loop, so the build that a first call triggers is not timed as loading.
  const auto& bytes = baked();
  for (auto _ : state) {
    auto mesh = NavMesh::deserialize(bytes);
    if (!mesh) {
      state.SkipWithError("load failed");
      return;
    }
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

// N wandering agents; each iteration is one crowd step.
void BM_CrowdStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Engine e;
  auto& nav = NavigationSystem::of(e);
  nav.setMesh(NavMesh::deserialize(baked()));
  if (!nav.hasMesh()) {
    state.SkipWithError("no mesh");
    return;
  }
  Random rng(12345);
  std::vector<NavMeshAgent*> agents;
  // The smallest square grid with a cell for every agent: 100 gives 10 a side with 24 m cells, 500
  // gives 23, and 2000 gives 45 with cells of about 5.3 m.
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const float spacing = 240.0f / static_cast<float>(side);
  for (int i = 0; i < n; ++i) {
    // Staying within the middle half of its cell keeps an agent at least half a cell from its
    // neighbours, about 2.7 m at N = 2000.
    const float x = -120.0f + (static_cast<float>(i % side) + rng.range(0.25f, 0.75f)) * spacing;
    const float z = -120.0f + (static_cast<float>(i / side) + rng.range(0.25f, 0.75f)) * spacing;
    Object* o = e.createObject("Animal");
    o->transform().setPosition({x, 0, z});
    auto* a = o->addComponentWith<NavMeshAgent>([](NavMeshAgent& ag) {
      ag.setSpeed(2.0f);
      ag.setRadius(0.4f);
      ag.setHeight(1.2f);
      ag.setStoppingDistance(0.5f);
    });
    agents.push_back(a);
  }
  auto retarget = [&] {
    for (NavMeshAgent* a : agents) {
      if (a->hasPath()) continue;
      // When no point is found the agent keeps standing, and it is tried again at the next
      // retarget because it still has no path.
      if (auto p = nav.mesh()->randomPointAround(a->transform().position(), 12.0f, rng))
        a->setDestination(*p);
    }
  };
  // Sixty untimed steps, 1.2 simulated seconds, so that measuring starts with the crowd already
  // under way.
  for (int i = 0; i < 60; ++i) {
    retarget();
    nav.stepCrowd(0.02);
  }
  for (auto _ : state) {
    // Choosing new destinations is kept off the clock; only stepCrowd is measured.
    state.PauseTiming();
    retarget();
    state.ResumeTiming();
    nav.stepCrowd(0.02);
  }
  state.counters["agents"] = nav.crowdAgentCount();
}

}  // namespace

// Each case under its own name, so the report can find its median.
void registerAll() {
  // Returns the benchmark it was given, so each caller can go on to chain its own unit.
  auto aggregate = [](benchmark::internal::Benchmark* b) {
    return b->Repetitions(5)->ReportAggregatesOnly(true);
  };
  aggregate(benchmark::RegisterBenchmark("build_threads", BM_NavBuild)->Arg(0))
      ->Unit(benchmark::kMillisecond);
  aggregate(benchmark::RegisterBenchmark("build_one_thread", BM_NavBuild)->Arg(1))
      ->Unit(benchmark::kMillisecond);
  aggregate(benchmark::RegisterBenchmark("load", BM_NavLoad))->Unit(benchmark::kMillisecond);
  for (int n : {100, 500, 2000}) {
    aggregate(
        benchmark::RegisterBenchmark(("crowd_" + std::to_string(n)).c_str(), BM_CrowdStep)->Arg(n))
        ->Unit(benchmark::kMicrosecond);
  }
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Nothing registers itself statically here, so this has to come before the run.
  registerAll();
  benchutil::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double build = reporter.median("build_threads");
  const double build1 = reporter.median("build_one_thread");
  const double load = reporter.median("load");
  std::printf("\nmedians\n");
  std::printf("build, 256 m level + 200 props: %.1f ms (goal <= 500 ms) %s; one thread %.1f ms\n",
              build, build <= 500.0 ? "ok" : "MISSED", build1);
  std::printf("load of the same mesh baked:    %.2f ms; build / load = %.1fx\n", load,
              load > 0 ? build / load : 0.0);
  // Cost per agent at N = 100, so the first row compares with itself. If 100 agents took 120 us a
  // step (1.2 each) and 2000 took 3000 us (1.5 each), the last row would show 1.25x.
  const double base = reporter.median("crowd_100") / 100.0;
  std::printf("crowd step (0.02 s), per agent, against the same at N = 100 (flat is 1x):\n");
  for (int n : {100, 500, 2000}) {
    const double step = reporter.median("crowd_" + std::to_string(n));
    const double per = step / n;
    std::printf("  N = %4d: %8.1f us a step, %5.2f us an agent; %5.2fx\n", n, step, per,
                base > 0 ? per / base : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
