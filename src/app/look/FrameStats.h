// What the renderer drew in a frame, by pass: triangles submitted and draw
// calls, for the frame-stats overlay and the window-loop benchmark.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace savanna::look {

enum class Pass { Shadow, Terrain, Props, Creatures, Grass, Water, Effects, Sky, Ui, Count };

struct FrameStats {
  struct Counts {
    double triangles = 0;
    double draws = 0;
  };
  std::array<Counts, static_cast<size_t>(Pass::Count)> passes{};

  void clear() { passes = {}; }
  void add(Pass p, double triangles, double draws = 1) {
    auto& c = passes[static_cast<size_t>(p)];
    c.triangles += triangles;
    c.draws += draws;
  }
  [[nodiscard]] Counts total() const;
  FrameStats& operator+=(const FrameStats& o);
  // "triangles 41,200 draws 23 | terrain 30,100/4 ..." averaged over `frames`.
  [[nodiscard]] std::string describe(double frames = 1) const;
};

[[nodiscard]] const char* passName(Pass p);

}  // namespace savanna::look
