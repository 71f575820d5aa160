// Scene workloads from the shipped content, headless:
//   menu build     "MainMenuUI" built from content (the frame that switches to it)
//   level build    "GamePlay-Light" with the busiest level of the content
//                  (most spawn points, hunters and props), its navigation mesh
//                  baked beforehand
//   level frames   that level simulated frame after frame at 60 Hz
//   first visit    the longest frame of loading that level with nothing baked,
//                  frames paced at 60 Hz (median of 5 runs), beside the one
//                  frame the bake takes when it runs on the spot
// Baselines in the same process: a scene of as many bare objects as the menu
// has, and an engine frame over as many idle scripts as the level runs.
//
// Goals: menu build <= 20 ms, level build <= 30 ms, level frames >= 2000 per
// second, no frame of a first visit over 50 ms.
// Usage: bench_scenes [benchmark flags]   (run from the repository, or pass
// --content=<folder>)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchReport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/creature/Creature.h"
#include "platform/store/PrefStore.h"
#include "progress/MissionManager.h"
#include "scenes/ContentLoader.h"
#include "scenes/Game.h"
#include "scenes/LevelTerrain.h"

namespace {

std::filesystem::path gContentDir = "content";
std::unique_ptr<savanna::content::Content> gContent;
size_t gBusyMission = 0, gBusyLevel = 0;
size_t gMenuObjects = 0, gLevelScripts = 0;

void pickBusiestLevel() {
  size_t best = 0;
  for (size_t m = 0; m < gContent->levels.size(); ++m) {
    if (gContent->missions[m].levels.front().scene != "GamePlay-Light") continue;
    for (size_t i = 0; i < gContent->levels[m].levels.size(); ++i) {
      const auto& lv = gContent->levels[m].levels[i];
      size_t load =
          lv.spawns.size() * 20 + lv.hunters.size() * 20 +
          static_cast<size_t>(lv.terrain.trees + lv.terrain.boulders + lv.terrain.bushes) +
          static_cast<size_t>(lv.terrain.size.x * lv.terrain.size.y / 100.0f);
      if (load > best) {
        best = load;
        gBusyMission = m;
        gBusyLevel = i;
      }
    }
  }
}

// An engine past the consent gate, with the persistent managers made.
std::unique_ptr<engine::Engine> startedGame() {
  auto e = std::make_unique<engine::Engine>();
  savanna::scenes::registerGame(*e, *gContent);
  e->registerScene("Empty", [](engine::Engine&) {});
  e->prefs().setString("PrivacyPolicy", "Consented");
  e->loadScene(savanna::scenes::kFirstScene);
  for (int i = 0; i < 600 && e->activeScene() != "MainMenuUI"; ++i) e->step(1.0 / 60.0);
  e->step(1.0 / 60.0);
  return e;
}

void selectBusiestLevel(engine::Engine& e) {
  const std::string& name = gContent->missions[gBusyMission].name;
  e.prefs().setInt(name, static_cast<int>(gBusyLevel));
  auto* missions = savanna::MissionManager::Instance();
  missions->SetSelectedMission(name);
  missions->SelectedLevel = static_cast<int>(gBusyLevel);
}

// One switch to `scene`, from an empty scene (untimed).
void buildScene(benchmark::State& state, const char* scene, bool busiest) {
  auto e = startedGame();
  if (busiest) selectBusiestLevel(*e);
  for (auto _ : state) {
    state.PauseTiming();
    e->loadScene("Empty");
    e->step(1.0 / 60.0);
    e->loadScene(scene);
    state.ResumeTiming();
    e->step(1.0 / 60.0);  // the switch: the build and every onCreate
  }
  if (e->activeScene() != scene) state.SkipWithError("the scene did not load");
  size_t objects = e->objectCount();
  state.counters["objects"] = static_cast<double>(objects);
  if (std::strcmp(scene, "MainMenuUI") == 0) gMenuObjects = objects;
}

void BM_BuildMainMenu(benchmark::State& state) {
  buildScene(state, "MainMenuUI", false);
}

void BM_BuildBusiestLevel(benchmark::State& state) {
  buildScene(state, "GamePlay-Light", true);
}

// The baseline of a build: as many bare objects as the menu scene holds.
void BM_BareObjects(benchmark::State& state) {
  engine::Engine e;
  size_t n = gMenuObjects ? gMenuObjects : 400;
  e.registerScene("Bare", [n](engine::Engine& en) {
    for (size_t i = 0; i < n; ++i) en.createObject("Object");
  });
  e.registerScene("Empty", [](engine::Engine&) {});
  for (auto _ : state) {
    state.PauseTiming();
    e.loadScene("Empty");
    e.step(1.0 / 60.0);
    e.loadScene("Bare");
    state.ResumeTiming();
    e.step(1.0 / 60.0);
  }
}

void BM_BusiestLevelFrame(benchmark::State& state) {
  auto e = startedGame();
  selectBusiestLevel(*e);
  e->loadScene("GamePlay-Light");
  for (int i = 0; i < 600; ++i) e->step(1.0 / 60.0);  // creatures spawned and moving
  for (auto _ : state) e->step(1.0 / 60.0);
  state.counters["creatures"] =
      static_cast<double>(e->findObjectsOfType<engine::Creature>().size());
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  gLevelScripts = e->objectCount();
}

class Idle : public engine::Script {
 protected:
  void onFrame() override {}
};

// The baseline of a frame: an engine frame over as many objects with an idle script.
void BM_IdleFrame(benchmark::State& state) {
  engine::Engine e;
  size_t n = gLevelScripts ? gLevelScripts : 1000;
  for (size_t i = 0; i < n; ++i) e.createObject("Object")->addComponent<Idle>();
  for (auto _ : state) e.step(1.0 / 60.0);
}

// The first visit of the busiest level with nothing baked: from the main menu,
// the asynchronous load as the menu starts it, frame after frame paced at
// 60 Hz as the window would be, until the level has run a few frames. The
// figure is the longest frame's own work, in milliseconds.
double longestFirstVisitFrame() {
  auto e = startedGame();
  selectBusiestLevel(*e);
  savanna::scenes::clearLevelCaches();
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::microseconds(16667);
  double longest = 0.0;
  auto load = e->loadSceneAsync("GamePlay-Light");
  int after = 0;
  for (int i = 0; i < 600 && after < 10; ++i) {
    const auto t0 = Clock::now();
    e->step(1.0 / 60.0);
    const auto spent = Clock::now() - t0;
    longest = std::max(longest, std::chrono::duration<double, std::milli>(spent).count());
    if (load->isDone()) ++after;
    if (spent < period) std::this_thread::sleep_for(period - spent);
  }
  return load->isDone() && !load->failed() ? longest : -1.0;
}

// The frame a load spent when the bake ran on the spot: the ground and the bake
// of the busiest level, nothing cached.
double bakeOnTheSpot() {
  const auto& busy = gContent->levels[gBusyMission].levels[gBusyLevel];
  savanna::scenes::clearLevelCaches();
  const auto t0 = std::chrono::steady_clock::now();
  (void)savanna::scenes::groundFor(busy);
  (void)savanna::scenes::navMeshFor(busy);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

BENCHMARK(BM_BuildMainMenu)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareObjects)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildBusiestLevel)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BusiestLevelFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--content=", 10) == 0) gContentDir = argv[i] + 10;
  }
  benchmark::Initialize(&argc, argv);
  engine::Log::setDebugEnabled(false);
  std::string error;
  auto content = savanna::content::loadContent(gContentDir, error);
  if (!content) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  gContent = std::make_unique<savanna::content::Content>(std::move(*content));
  pickBusiestLevel();
  const auto& busy = gContent->levels[gBusyMission].levels[gBusyLevel];
  auto t0 = std::chrono::steady_clock::now();
  auto mesh = savanna::scenes::navMeshFor(busy);  // bakes it, as the build step would
  double bakeMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf(
      "busiest level: %s level %zu (%zu spawn points, %zu hunters, %d props); "
      "navigation bake %.1f ms (%d polygons), paid once per ground\n",
      gContent->missions[gBusyMission].name.c_str(), gBusyLevel + 1, busy.spawns.size(),
      busy.hunters.size(), busy.terrain.trees + busy.terrain.boulders + busy.terrain.bushes, bakeMs,
      mesh ? mesh->polygonCount() : 0);

  benchutil::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  double menu = reporter.median("BM_BuildMainMenu");
  double bare = reporter.median("BM_BareObjects");
  double level = reporter.median("BM_BuildBusiestLevel");
  double frame = reporter.median("BM_BusiestLevelFrame");
  double idle = reporter.median("BM_IdleFrame");
  std::printf("\n%-58s %10s   %10s\n", "", "median", "baseline");
  std::printf("%-58s %7.3f ms   %7.3f ms  ratio %.1fx   goal <= 20 ms %s\n",
              "MainMenuUI build (vs as many bare objects)", menu, bare, bare > 0 ? menu / bare : 0,
              menu <= 20.0 ? "ok" : "MISSED");
  std::printf("%-58s %7.3f ms   %7.3f ms  ratio %.1fx   goal <= 30 ms %s\n",
              "GamePlay-Light build, busiest level (vs bare objects)", level, bare,
              bare > 0 ? level / bare : 0, level <= 30.0 ? "ok" : "MISSED");
  double fps = frame > 0 ? 1e6 / frame : 0;
  std::printf("%-58s %7.1f us   %7.1f us  ratio %.1fx   %.0f frames/s, goal >= 2000 %s\n",
              "busiest level frame (vs idle-script frame)", frame, idle,
              idle > 0 ? frame / idle : 0, fps, fps >= 2000 ? "ok" : "MISSED");

  std::vector<double> longest, onTheSpot;
  for (int run = 0; run < 5; ++run) {
    longest.push_back(longestFirstVisitFrame());
    onTheSpot.push_back(bakeOnTheSpot());
  }
  const double worst = median(longest);
  std::printf("%-58s %7.1f ms   %7.1f ms  (the bake on the spot)   goal <= 50 ms %s\n",
              "first visit, nothing baked: longest frame at 60 Hz", worst, median(onTheSpot),
              worst >= 0.0 && worst <= 50.0 ? "ok" : "MISSED");
  return 0;
}
