// A small top-down map around a target object (the player). Things that want
// a blip carry a MinimapMarker with a kind number the game chooses; every
// frame (late, after movement) the minimap gathers what a renderer needs: the
// target's position and heading and the markers within its radius, placed
// relative to the target.
//
//   auto* map = hud->addComponent<Minimap>();
//   map->setTarget(player);
//   deer->addComponent<MinimapMarker>()->setKind(8);
//   ... map->view().blips ...
#pragma once

#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace engine {

class Engine;
class Object;

// Puts its object on every minimap of the scene while it is enabled.
class MinimapMarker : public Script {
 public:
  ~MinimapMarker() override;
  // The game's kind number for the blip (the renderer picks an icon by it).
  [[nodiscard]] int kind() const { return kind_; }
  void setKind(int kind) { kind_ = kind; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class MinimapRegistry;
  int kind_ = 0;
  int slot_ = -1;
};

// The markers of the loaded scene, in the order they were enabled.
class MinimapRegistry : public EngineSystem {
 public:
  [[nodiscard]] static MinimapRegistry& of(Engine& engine);
  [[nodiscard]] const std::vector<MinimapMarker*>& markers() const { return markers_; }
  void sceneUnloaded(Engine& engine) override;

 private:
  friend class MinimapMarker;
  void add(MinimapMarker& m);
  void remove(MinimapMarker& m);
  std::vector<MinimapMarker*> markers_;
};

// One blip on the map.
struct MinimapBlip {
  int kind = 0;
  Vec3 worldPosition;
  // Offset from the target on the ground plane (x east, y north), in metres.
  Vec2 offset;
  // The same, as a fraction of the radius in a map that turns with the
  // target's heading (forward is up): within the unit circle.
  Vec2 mapPosition;
};

// What a renderer draws.
struct MinimapView {
  bool hasTarget = false;
  Vec3 targetPosition;
  // Degrees clockwise from world forward (+z), in [0, 360).
  float targetHeading = 0.0f;
  float radius = 0.0f;
  std::vector<MinimapBlip> blips;  // in marker order
};

class Minimap : public Script {
 public:
  // The object the map centres on; when unset, nothing is gathered.
  void setTarget(Object* target) { target_ = target; }
  [[nodiscard]] Object* target() const { return target_.get(); }
  // Metres shown from the centre to the edge (at least 1).
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float metres) { radius_ = metres < 1.0f ? 1.0f : metres; }

  // Gathers the view now (what every late frame does).
  void refresh();
  // The view as of the last refresh.
  [[nodiscard]] const MinimapView& view() const { return view_; }

 protected:
  void onLateFrame() override;

 private:
  Ref<Object> target_;
  float radius_ = 60.0f;
  MinimapView view_;
};

}  // namespace engine
