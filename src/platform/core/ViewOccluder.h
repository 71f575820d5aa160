// A box on an object that a follow camera must see round but that nothing
// collides with: a tree's canopy, which animals walk under, or the drawn body
// of an animal, which is larger than the capsule it moves with.
//
// The camera keeps its eye out of the box (pulling in along its view ray, as
// it does in front of a collider). Where it cannot, it lowers `opacity` of a
// box marked `seeThrough`, and a renderer draws the part that far see-through.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Engine;

class ViewOccluder : public Component {
 public:
  // The box, in the object's space (its position and rotation; its scale is not applied).
  Vec3 center{};
  Vec3 halfSize{0.5f, 0.5f, 0.5f};
  // Whether the camera may look through it (drawn faded) rather than having
  // to keep out of it.
  bool seeThrough = false;
  // 1 drawn whole, 0 not drawn; the camera eases it down while the box covers
  // its view and back up afterwards.
  float opacity = 1.0f;

  // Whether `p` is within `margin` of the box.
  [[nodiscard]] bool contains(Vec3 p, float margin = 0.0f) const;
  // Where the segment `from`→`to` first comes within `margin` of the box, as a
  // fraction of the way (0 when `from` already is), or nothing if it never does.
  [[nodiscard]] std::optional<float> entry(Vec3 from, Vec3 to, float margin = 0.0f) const;

  // Every occluder on the engine's objects, active or not, in the order they
  // were added: a camera reads them each frame without a search of the scene.
  [[nodiscard]] static const std::vector<ViewOccluder*>& all(Engine& engine);

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  [[nodiscard]] Vec3 toBox(Vec3 world) const;
};

}  // namespace engine
