// The cost on the main thread of posing the busiest level's figures: sixty
// creatures of every kind of the content, each frame advanced, posed (legs
// solved onto their feet) and turned into its bone palette, as the creature
// renderer does before it draws. A tenth of them lie dead, settled on their
// skinned vertices.
//
// Goal: the sixty within 1 ms a frame.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "app/look/CreatureMesh.h"
#include "app/look/CreaturePose.h"
#include "app/look/CreatureSpec.h"
#include "app/look/Skeleton.h"
#include "scenes/ContentLoader.h"

namespace {

using namespace savanna;

struct Figure {
  look::CreatureSpec spec;
  look::Skeleton skeleton;
  look::CreatureMesh mesh;
  look::Animation anim;
  look::Drive drive;
};

// The game's content, or nothing with the benchmark marked skipped and why.
std::optional<content::Content> shippedContent(benchmark::State& state) {
  std::string error;
  auto content = content::loadContent(SAVANNA_SOURCE_CONTENT_DIR, error);
  if (!content) state.SkipWithError(error.c_str());
  return content;
}

void BM_PoseSixtyFigures(benchmark::State& state) {
  const auto content = shippedContent(state);
  if (!content) return;
  std::vector<Figure> figures;
  for (int i = 0; i < 60; ++i) {
    const auto& c = content->creatures[static_cast<size_t>(i) % content->creatures.size()];
    Figure f;
    f.spec = look::specFromLook(c.look, std::string(content::kindName(c.kind)));
    f.skeleton = look::buildSkeleton(f.spec);
    f.mesh = look::buildMesh(f.spec, f.skeleton);
    f.drive.speed = static_cast<float>(i % 5) * 1.5f;
    f.drive.seed = i;
    if (i % 10 == 9) f.drive.sinceDeath = 0.3f;
    figures.push_back(std::move(f));
  }
  std::vector<float> palette;
  float time = 0;
  for (auto _ : state) {
    time += 1.0f / 60;
    for (Figure& f : figures) {
      look::advance(f.anim, f.spec, f.skeleton, f.drive, 1.0f / 60);
      look::Pose p = look::poseCreature(f.spec, f.skeleton, f.anim, f.drive, time,
                                        f.drive.sinceDeath < 90 ? &f.mesh : nullptr);
      look::skinMatrices(f.skeleton, p, palette);
      benchmark::DoNotOptimize(palette.data());
    }
  }
  state.SetLabel("one frame of 60 figures");
}
BENCHMARK(BM_PoseSixtyFigures)->Unit(benchmark::kMicrosecond);

// What a level's load spends on its figures: every kind's skeleton and its
// mesh in all three details, as the creature renderer builds them.
void BM_BuildEveryKindsMeshes(benchmark::State& state) {
  const auto content = shippedContent(state);
  if (!content) return;
  size_t triangles = 0;
  for (auto _ : state) {
    triangles = 0;
    for (const auto& c : content->creatures) {
      look::CreatureSpec spec = look::specFromLook(c.look, std::string(content::kindName(c.kind)));
      look::Skeleton skeleton = look::buildSkeleton(spec);
      for (look::Detail d : {look::Detail::Full, look::Detail::Far, look::Detail::Distant}) {
        look::CreatureMesh mesh = look::buildMesh(spec, skeleton, d);
        triangles += mesh.triangles();
        benchmark::DoNotOptimize(mesh.vertices.data());
      }
    }
  }
  state.SetLabel("every kind, three details: " + std::to_string(triangles) + " triangles");
}
BENCHMARK(BM_BuildEveryKindsMeshes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
