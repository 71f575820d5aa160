/*
 * Keeps a per-engine list of attached occluders and tests points and segments against their boxes.
 * Both tests first bring world points into the box's frame through toBox, which rotates and shifts
 * but never scales, so margins and fractions along a segment mean the same there as in the world.
 */
#include "platform/core/ViewOccluder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {

class ViewOccluderRegistry : public EngineSystem {
 public:
  std::vector<ViewOccluder*> occluders;
};

}  // namespace

const std::vector<ViewOccluder*>& ViewOccluder::all(Engine& engine) {
  return engine.system<ViewOccluderRegistry>().occluders;
}

void ViewOccluder::onAttached() {
  engine().system<ViewOccluderRegistry>().occluders.push_back(this);
}

void ViewOccluder::onDetached() {
  if (auto* registry = engine().findSystem<ViewOccluderRegistry>())
    std::erase(registry->occluders, this);
}

Vec3 ViewOccluder::toBox(Vec3 world) const {
  const Transform& t = transform();
  return t.rotation().inverse() * (world - t.position()) - center;
}

bool ViewOccluder::contains(Vec3 p, float margin) const {
  const Vec3 q = toBox(p);
  return std::fabs(q.x) <= halfSize.x + margin && std::fabs(q.y) <= halfSize.y + margin &&
         std::fabs(q.z) <= halfSize.z + margin;
}

std::optional<float> ViewOccluder::entry(Vec3 from, Vec3 to, float margin) const {
  // The slab test, in the box's own frame, against the box grown by `margin`.
  const Vec3 a = toBox(from), d = toBox(to) - a;
  const float lo[3] = {a.x, a.y, a.z}, dir[3] = {d.x, d.y, d.z};
  const float half[3] = {halfSize.x + margin, halfSize.y + margin, halfSize.z + margin};
  // Starting at 0 and 1 clips to the segment itself, so a start inside the box gives 0.
  float enter = 0.0f, leave = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this slab: the division would blow up, and the start alone decides.
    if (std::fabs(dir[i]) < kEpsilon) {
      if (std::fabs(lo[i]) > half[i]) return std::nullopt;
      continue;
    }
    // For half 1 and x going from -3 to 1, the slab spans t0 = 0.5 to t1 = 1.
    float t0 = (-half[i] - lo[i]) / dir[i], t1 = (half[i] - lo[i]) / dir[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return std::nullopt;
  }
  return enter;
}

}  // namespace engine
