// The main menu's backdrop: a patch of savanna behind the menu screens, drawn
// by the same renderer as a level. A small ground from the level terrain
// maker with its trees, bushes, rocks and a pool; a handful of animals that
// graze, look about and amble within reach of their spot; and the menu camera
// drifting slowly over them whenever the carousel does not hold it.
//
// It is scenery only: nothing in it is tappable, tagged or built from the
// creature kit, and it lives beside the menu canvas, not under it, so the
// menus, the driver and the level's scripts never meet it.
#pragma once

#include <memory>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "scenes/Content.h"

namespace engine {
class Engine;
}

namespace savanna {
class AnimalUIController;
}

namespace savanna::scenes {

struct LevelGround;

// The backdrop's ground, placed in the world with its centre at `centre`,
// and what it keeps a body out of (props and pools, in world x, z).
struct BackdropGround {
  struct Obstacle {
    engine::Vec2 at;
    float radius = 0.0f;
  };
  std::shared_ptr<const LevelGround> ground;
  engine::Vec2 centre;
  std::vector<Obstacle> obstacles;

  [[nodiscard]] float heightAt(engine::Vec2 xz) const;
  // Whether a body of `radius` at `xz` stands clear of the props and the pools.
  [[nodiscard]] bool clearAt(engine::Vec2 xz, float radius) const;
};

// An animal of the backdrop: grazes head down, stands and looks about, or
// walks slowly to another spot within `radius` of `home`, on the ground and
// around the props. It tells the renderer what it does through its animator's
// "Walk", "Idle" and "Graze" flags.
class Grazer : public engine::Script {
 public:
  enum class State { Graze, Idle, Walk };

  std::shared_ptr<const BackdropGround> ground;
  engine::Vec2 home;
  float radius = 5.0f;
  float walkSpeed = 0.9f;   // metres per second
  float turnSpeed = 70.0f;  // degrees per second
  uint64_t seed = 1;

  [[nodiscard]] State state() const { return state_; }

 protected:
  void onCreate() override;
  void onFrame() override;

 private:
  void choose();
  void setFlags();
  void stand(engine::Vec2 xz);

  engine::Random rng_;
  State state_ = State::Graze;
  float left_ = 0.0f;  // seconds until the next choice
  engine::Vec2 target_;
  engine::Ref<engine::Animator> anim_;
};

// Drifts the menu camera in a slow sweep around `lookAt` while `holder` (the
// carousel) is not shown; when the carousel lets go, the camera eases back
// onto the sweep.
class BackdropCamera : public engine::Script {
 public:
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::Object> holder;
  std::shared_ptr<const BackdropGround> ground;
  engine::Vec3 lookAt;
  engine::Vec2 facing{0.0f, 1.0f};  // the middle of the sweep, on the ground plane
  float distance = 14.0f;           // from `lookAt`, along the ground
  float height = 1.5f;              // above the ground under the camera
  // Degrees below the horizon it looks (negative: above). A low camera looking
  // a little up keeps the ground, the costliest thing to draw, to the lower
  // part of the screen and shows the animals against the sky.
  float pitch = -9.0f;
  float sweep = 8.0f;    // degrees each way
  float period = 90.0f;  // seconds for one sweep there and back

  // Where the sweep has the camera `seconds` after it began.
  void poseAt(double seconds, engine::Vec3& position, engine::Quat& rotation) const;
  // Whether the carousel holds the camera now.
  [[nodiscard]] bool held() const;

 protected:
  void onFirstFrame() override;
  void onLateFrame() override;

 private:
  double clock_ = 0.0;
};

// Builds "MenuBackdrop" at the scene root around the carousel's stage: the
// savanna lies ahead of the stage's viewpoints, props keep clear of its
// models, viewpoints and the drifting camera's view, and the models and their
// viewpoints are set on the ground.
//   MenuBackdrop       BackdropCamera
//     Terrain, Water<n>, Props/<kind><n>
//     Herd/<kind><n>   Animator, Grazer
void buildMenuBackdrop(engine::Engine& e, const content::Content& c, AnimalUIController* carousel);

}  // namespace savanna::scenes
