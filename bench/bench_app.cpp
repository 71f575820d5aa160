// The `savanna` command's own figures: a headless cold start (process start to
// an interactive main menu), the main menu to a loaded hunting level, and an
// automation-driver round trip. Each figure is printed beside a baseline
// measured in the same program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchReport.h"
#include "app/DriverClient.h"
#include "app/GameContent.h"
#include "app/GameSession.h"
#include "app/Hierarchy.h"
#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace {

using savanna::app::DriverClient;
using savanna::app::GameSession;

const std::string kProgram = SAVANNA_BINARY;

std::filesystem::path dataDir() {
  static std::filesystem::path dir = [] {
    auto d =
        std::filesystem::temp_directory_path() / ("savanna-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    // Consent given once, as on every launch after the first.
    DriverClient p(kProgram, {"--data-dir", d.string()});
    p.send("wait-for ConsentCanvas/ConsentPanel/AcceptButton");
    p.send("tap-action StarterScriptConsent.AcceptBtnClicked()");
    p.send("wait-for scene MainMenuUI");
    p.finish();
    return d;
  }();
  return dir;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Process start to the main menu's first button accepting a tap.
void BM_ColdStartToMainMenu(benchmark::State& state) {
  auto dir = dataDir();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    DriverClient p(kProgram, {"--data-dir", dir.string()});
    auto a = p.send("wait-for MenuCanvas/MainMenu/BasicMissionButton 5");
    auto t1 = std::chrono::steady_clock::now();
    if (!a.value("ok", false)) state.SkipWithError("the main menu did not come up");
    state.SetIterationTime(seconds(t0, t1));
    p.finish();
  }
}
BENCHMARK(BM_ColdStartToMainMenu)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Baseline: the same program started and ended without a game (its --version).
void BM_ProcessStartBaseline(benchmark::State& state) {
  const std::string cmd = kProgram + " --version > /dev/null";
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("--version failed");
    state.SetIterationTime(seconds(t0, std::chrono::steady_clock::now()));
  }
}
BENCHMARK(BM_ProcessStartBaseline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

std::unique_ptr<GameSession> menuSession() {
  savanna::app::SessionOptions o;
  o.memoryStore = true;
  o.contentDir = SAVANNA_SOURCE_CONTENT_DIR;
  GameSession::OpenError err;
  auto s = GameSession::open(o, savanna::app::shippedGame(), err);
  if (!s) return nullptr;
  auto tap = [&](const std::string& op) {
    auto* b = savanna::app::clickableBoundTo(s->engine(), op);
    return b && b->click();
  };
  for (int i = 0; i < 10; ++i) s->step();
  tap("StarterScriptConsent.AcceptBtnClicked()");
  for (int i = 0; i < 120 && s->engine().activeScene() != "MainMenuUI"; ++i) s->step();
  for (int i = 0; i < 30; ++i) s->step();
  tap("MainUIController.SelectAndLoadBasicMission()");
  for (int i = 0; i < 30; ++i) s->step();
  return s;
}

// The start button pressed in the main menu to the hunting level standing with
// its controller started (the 0.5 s of the loading panel run as fast as frames go).
void BM_MainMenuToLoadedLevel(benchmark::State& state) {
  engine::Log::Capture quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = menuSession();
    if (!s) {
      state.SkipWithError("no session");
      break;
    }
    state.ResumeTiming();
    if (auto* b =
            savanna::app::clickableBoundTo(s->engine(), "MainUIController.OpenMenu(\"StartGame\")"))
      b->click();
    int frames = 0;
    while (frames < 600 &&
           !(s->engine().activeScene() == "GamePlay-Light" && savanna::GameManager::Instance() &&
             savanna::GameManager::Instance()->isGameStarted)) {
      s->step();
      ++frames;
    }
    state.counters["frames"] = frames;
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MainMenuToLoadedLevel)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Baseline: as many main-menu frames as the load took.
void BM_MainMenuFramesBaseline(benchmark::State& state) {
  engine::Log::Capture quiet;
  auto s = menuSession();
  for (auto _ : state) {
    for (int i = 0; i < 32; ++i) s->step();
  }
}
BENCHMARK(BM_MainMenuFramesBaseline)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A driver round trip through the pipe, for `state` and for the cheapest command.
void roundTrip(benchmark::State& state, const char* command) {
  DriverClient p(kProgram, {"--data-dir", dataDir().string()});
  p.send("wait-for MenuCanvas/MainMenu/BasicMissionButton 5");
  for (auto _ : state) {
    auto a = p.send(command);
    benchmark::DoNotOptimize(a);
  }
  p.finish();
}
void BM_DriverStateRoundTrip(benchmark::State& state) {
  roundTrip(state, "state");
}
void BM_DriverSceneRoundTripBaseline(benchmark::State& state) {
  roundTrip(state, "scene");
}
BENCHMARK(BM_DriverStateRoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DriverSceneRoundTripBaseline)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchutil::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  double cold = reporter.median("BM_ColdStartToMainMenu");
  double proc = reporter.median("BM_ProcessStartBaseline");
  std::printf(
      "cold start to an interactive main menu: %.2f ms (goal <= 100 ms) %s; baseline, a shell "
      "starting "
      "`savanna --version`: %.2f ms (%.2fx)\n",
      cold, cold <= 100 ? "ok" : "MISSED", proc, proc > 0 ? cold / proc : 0.0);
  double load = reporter.median("BM_MainMenuToLoadedLevel");
  double idle = reporter.median("BM_MainMenuFramesBaseline");
  std::printf(
      "main menu to a loaded hunting level: %.2f ms (goal <= 30 ms) %s; baseline, 32 idle menu "
      "frames: "
      "%.3f ms\n",
      load, load <= 30 ? "ok" : "MISSED", idle);
  double rt = reporter.median("BM_DriverStateRoundTrip");
  double base = reporter.median("BM_DriverSceneRoundTripBaseline");
  std::printf(
      "driver `state` round trip: %.1f us (goal <= 200 us) %s; baseline, `scene`: %.1f us "
      "(%.2fx)\n",
      rt, rt <= 200 ? "ok" : "MISSED", base, base > 0 ? rt / base : 0.0);
  std::filesystem::remove_all(dataDir());
  benchmark::Shutdown();
  return 0;
}
