// A navigation agent: moves its object over the scene's navigation mesh toward
// a destination, as one of the navigation system's crowd (NavigationSystem.h).
//
// The agent moves its object kinematically: every physics step the crowd gives
// it a position on the mesh surface (kept apart from the other agents, steering
// round them), which it writes into the transform (plus `baseOffset` up), and
// it turns the object about the vertical toward its velocity at `angularSpeed`.
// Its colliders, if any, follow the transform (the physics world takes their
// new placement right after the crowd step).
//
// Enabled, the agent joins the crowd where its object stands (snapped onto the
// mesh); disabled or destroyed, it leaves and stops at once. Moving the
// transform from outside (a respawn, a push) is noticed on the next step: the
// agent rejoins there and replans to its destination. With no mesh loaded the
// agent does nothing (the system logs it once).
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Script.h"

namespace engine {

class NavigationSystem;

// How hard an agent works to steer round the others (higher costs more). It
// only works while others are near; Low is the default.
enum class NavAvoidance : uint8_t { None, Low, Medium, High };

class NavMeshAgent : public Script {
 public:
  NavMeshAgent() = default;
  ~NavMeshAgent() override;

  // ---- Movement settings ----------------------------------------------------------------
  // Changes take effect on the next crowd step.
  [[nodiscard]] float speed() const { return speed_; }
  void setSpeed(float metresPerSecond);
  [[nodiscard]] float acceleration() const { return acceleration_; }
  void setAcceleration(float metresPerSecondSquared);
  // How fast the object turns to face its velocity (degrees per second).
  [[nodiscard]] float angularSpeed() const { return angularSpeed_; }
  void setAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float metres);
  [[nodiscard]] float height() const { return height_; }
  void setHeight(float metres);
  // The agent counts as arrived this close to its destination (at least 5 cm).
  [[nodiscard]] float stoppingDistance() const { return stoppingDistance_; }
  void setStoppingDistance(float metres) { stoppingDistance_ = metres < 0 ? 0 : metres; }
  // Height of the object's origin above the mesh surface.
  [[nodiscard]] float baseOffset() const { return baseOffset_; }
  void setBaseOffset(float metres) { baseOffset_ = metres; }
  [[nodiscard]] NavAvoidance avoidance() const { return avoidance_; }
  void setAvoidance(NavAvoidance quality);
  // Whether the agent turns its object toward its velocity (on by default).
  [[nodiscard]] bool updateRotation() const { return updateRotation_; }
  void setUpdateRotation(bool on) { updateRotation_ = on; }

  // ---- Destination -----------------------------------------------------------------------
  // Heads for the mesh point nearest `target`. Returns false (and keeps the
  // old destination) when there is no mesh, the agent is not in the crowd
  // (disabled), or no mesh point is near the target.
  bool setDestination(Vec3 target);
  // The destination as snapped onto the mesh (the object's position when none).
  [[nodiscard]] Vec3 destination() const;
  // Has a destination it has not reached yet (its path may still be planned).
  // Turns false on arrival: within the stopping distance, held just short of
  // it by the agents around, or at the end of a partial path.
  [[nodiscard]] bool hasPath() const;
  // The destination cannot be reached (another island, walled in): the path
  // leads to the reachable point nearest to it.
  [[nodiscard]] bool pathPartial() const;
  // A destination was set but its path is not planned yet.
  [[nodiscard]] bool pathPending() const;
  // Distance left along the path (the straight distance to the destination
  // while the path is pending or once arrived; 0 without a destination).
  [[nodiscard]] float remainingDistance() const;
  // Drops the destination; the agent slows to a stop.
  void resetPath();
  // A stopped agent keeps its destination but stands still until let go.
  [[nodiscard]] bool isStopped() const { return stopped_; }
  void setStopped(bool stopped);
  // Places the agent at the mesh point nearest `position` at once, dropping
  // its destination. Returns false when no mesh point is near (the object is
  // still moved there).
  bool warp(Vec3 position);

  // ---- State ---------------------------------------------------------------------------
  // The crowd's velocity (horizontal, m/s); zero out of the crowd.
  [[nodiscard]] Vec3 velocity() const { return velocity_; }
  // In the crowd: enabled, active and on a mesh.
  [[nodiscard]] bool isOnNavMesh() const { return slot_ >= 0; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class NavigationSystem;
  [[nodiscard]] NavigationSystem* system() const;
  void pushParams();

  float speed_ = 3.5f;
  float acceleration_ = 8.0f;
  float angularSpeed_ = 120.0f;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float stoppingDistance_ = 0.0f;
  float baseOffset_ = 0.0f;
  NavAvoidance avoidance_ = NavAvoidance::Low;
  bool updateRotation_ = true;

  // Kept by the navigation system.
  NavigationSystem* system_ = nullptr;
  int slot_ = -1;  // crowd slot, -1 when not in the crowd
  bool attached_ = false;
  bool paramsDirty_ = false;
  bool hasDestination_ = false;
  bool arrived_ = false;
  bool stopped_ = false;
  Vec3 destination_{};
  Vec3 velocity_{};
  Vec3 lastWritten_{};   // the position last written into the transform
  Quat lastRotation_{};  // the rotation last written, and its heading in degrees
  float yaw_ = 0.0f;
  bool yawKnown_ = false;
  // The crowd position the ground was last found under, and that ground
  // point: a standing agent needs no height lookup.
  Vec3 groundFor_{};
  Vec3 ground_{};
  bool groundKnown_ = false;
};

}  // namespace engine
