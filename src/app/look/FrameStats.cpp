/*
 * Sums triangle and draw counts over passes or frames and formats them as one line of text.
 */
#include "app/look/FrameStats.h"

#include <cstdio>

namespace savanna::look {

// The names stand in the order of Pass, so a new pass needs its name at the same position; Count
// has none and must not be passed.
const char* passName(Pass p) {
  static constexpr const char* kNames[] = {"shadow", "terrain", "props", "creatures", "grass",
                                           "water",  "effects", "sky",   "ui"};
  return kNames[static_cast<size_t>(p)];
}

FrameStats::Counts FrameStats::total() const {
  Counts t;
  for (const auto& c : passes) {
    t.triangles += c.triangles;
    t.draws += c.draws;
  }
  return t;
}

FrameStats& FrameStats::operator+=(const FrameStats& o) {
  for (size_t i = 0; i < passes.size(); ++i) {
    passes[i].triangles += o.passes[i].triangles;
    passes[i].draws += o.passes[i].draws;
  }
  return *this;
}

std::string FrameStats::describe(double frames) const {
  // Zero or negative frames divide by 1, which shows the plain sums.
  const double n = frames > 0 ? frames : 1;
  Counts t = total();
  char buf[96];
  std::snprintf(buf, sizeof buf, "triangles %.0f  draws %.0f  |", t.triangles / n, t.draws / n);
  std::string out = buf;
  for (size_t i = 0; i < passes.size(); ++i) {
    // A pass without draws is not listed, though its triangles still count in the totals.
    if (passes[i].draws == 0) continue;
    std::snprintf(buf, sizeof buf, "  %s %.0f/%.0f", passName(static_cast<Pass>(i)),
                  passes[i].triangles / n, passes[i].draws / n);
    out += buf;
  }
  return out;
}

}  // namespace savanna::look
