// The engine core's costs: the frame loop against a plain loop of virtual
// calls, sleeping sequences and pending calls against none, and a scene switch.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchReport.h"
#include "PlainObjects.h"
#include "platform/core/Engine.h"

using namespace engine;

namespace {

// Every per-script figure is divided by this count. The labels printed in main spell out 10000 and
// 10k as text, so they have to change along with it.
constexpr int kScripts = 10000;
constexpr double kFrame = 1.0 / 60.0;

// The trivial per-frame work both loops do.
class Ticker : public Script {
 public:
  int ticks = 0;
  // At 1e9 seconds, over thirty simulated years, the wait outlasts any run, so the sequence stays
  // suspended once started.
  Sequence sleepLong() { co_await waitSeconds(1e9); }
  void never() {}

 protected:
  void onFrame() override { ++ticks; }
};

void BM_PlainVirtualLoop(benchmark::State& state) {
  auto objects = benchutil::makePlainObjects(kScripts);
  for (auto _ : state) {
    benchutil::updateAll(objects);
    // Makes the compiler treat the counters as observed, so the increments cannot be optimised
    // away.
    benchmark::ClobberMemory();
  }
  // As an inverted rate this is elapsed time divided by iterations times scripts: a 60 us frame
  // over 10000 scripts gives 6 ns each.
  state.counters["ns_per_script"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kScripts,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<Ticker*> makeTickers(Engine& e) {
  std::vector<Ticker*> out;
  for (int i = 0; i < kScripts; ++i) out.push_back(e.createObject("T")->addComponent<Ticker>());
  e.step(kFrame);  // first frames done
  return out;
}

void BM_EngineFrame(benchmark::State& state) {
  Engine e;
  makeTickers(e);
  for (auto _ : state) e.step(kFrame);
  state.counters["ns_per_script"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kScripts,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EngineFrameWithSleepers(benchmark::State& state) {
  Engine e;
  auto tickers = makeTickers(e);
  // Each script carries one sleeping sequence and one pending call, neither due during the run, so
  // the timed frames differ from BM_EngineFrame only by the cost of carrying them.
  for (Ticker* t : tickers) {
    t->startSequence(t->sleepLong());
    t->invoke(&Ticker::never, 1e9);
  }
  for (auto _ : state) e.step(kFrame);
  state.counters["sleepers"] = static_cast<double>(e.scheduler().sequenceCount());
  state.counters["pending_calls"] = static_cast<double>(e.scheduler().pendingCallCount());
}

void BM_SceneSwitch1000(benchmark::State& state) {
  Engine e;
  auto build = [](Engine& en) {
    for (int i = 0; i < 1000; ++i) en.createObject("O")->addComponent<Ticker>();
  };
  e.registerScene("A", build);
  e.registerScene("B", build);
  bool toA = true;
  // B is standing before timing starts and toA begins true, so each iteration switches to the
  // other scene, never to the one already loaded.
  e.loadScene("B");
  e.step(kFrame);
  for (auto _ : state) {
    e.loadScene(toA ? "A" : "B");
    toA = !toA;
    e.step(kFrame);  // the switch happens at the end of this frame
  }
}

}  // namespace

BENCHMARK(BM_PlainVirtualLoop)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineFrame)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineFrameWithSleepers)->Repetitions(9)->ReportAggregatesOnly(true);
// main prints this median as microseconds against a goal of 2000, so the unit here and the text
// there belong together.
BENCHMARK(BM_SceneSwitch1000)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchutil::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double plain = reporter.median("BM_PlainVirtualLoop");
  double frame = reporter.median("BM_EngineFrame");
  double sleepers = reporter.median("BM_EngineFrameWithSleepers");
  double sw = reporter.median("BM_SceneSwitch1000");
  std::printf("\nmedians (ns per frame unless noted)\n");
  // The median covers a whole frame, hence the division: 200000 ns is 20 ns per script.
  std::printf("engine frame, 10000 scripts: %.2f ns per script (goal <= 30)\n", frame / kScripts);
  benchutil::printRatio("engine frame vs plain virtual loop", frame, plain, 2.0);
  // The base is the engine's own frame rather than the plain loop, which isolates what the
  // sleepers add.
  benchutil::printRatio("frame with 10k sleepers + 10k calls vs without", sleepers, frame, 1.1);
  std::printf("scene switch, 1000 objects each: %.1f us (goal <= 2000)\n", sw);
  benchmark::Shutdown();
  return 0;
}
