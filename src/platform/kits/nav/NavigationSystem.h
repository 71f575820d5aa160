// The navigation system of an engine: holds the current scene's navigation mesh
// and moves its agents (NavMeshAgent components) as a crowd over it.
//
// Every physics step (after the scripts' onPhysicsStep), the crowd plans and
// steers every enabled agent with a destination: along its path, kept apart
// from the others (separation and collision resolution) and steering round
// them (obstacle avoidance), then each agent writes its new placement into its
// object's transform, and the physics world (if any) takes the new placements
// of their colliders at once. The crowd steps on the fixed physics step only,
// so a run repeats exactly.
//
// Loading a scene drops the mesh (the level sets its own); agents kept across
// loads wait, standing still, until a mesh is set and then rejoin where they
// are. The crowd holds `maxAgents` agents and grows (doubling) when more join.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace engine {

class Engine;
class NavMesh;
class NavMeshAgent;

struct NavCrowdSettings {
  int maxAgents = 128;          // room made at once; grows when exceeded
  float maxAgentRadius = 1.0f;  // the largest agent radius planned for; grows too
};

class NavigationSystem : public EngineSystem {
 public:
  NavigationSystem();
  ~NavigationSystem() override;

  // The engine's navigation system (made on first use).
  [[nodiscard]] static NavigationSystem& of(Engine& engine);

  // The current mesh (nullptr when none). Setting a mesh rebuilds the crowd
  // over it, every registered agent rejoining at its current position;
  // setting nullptr leaves every agent standing.
  void setMesh(std::unique_ptr<NavMesh> mesh);
  [[nodiscard]] const NavMesh* mesh() const { return mesh_.get(); }
  [[nodiscard]] bool hasMesh() const { return mesh_ != nullptr; }

  // Remakes the crowd at once at the new room (never below the agents it
  // holds) and radius (never below the largest agent's).
  void setCrowdSettings(NavCrowdSettings settings);
  [[nodiscard]] const NavCrowdSettings& crowdSettings() const { return settings_; }
  // Agents in the crowd now (enabled ones on a mesh) and the crowd's room.
  [[nodiscard]] int crowdAgentCount() const;
  [[nodiscard]] int crowdCapacity() const;
  // Crowd steps run since the engine started; for tests and tools.
  [[nodiscard]] uint64_t stepCount() const { return steps_; }

  // Steps the crowd by `dt` and writes the agents' placements now (the
  // physics step does this itself; benchmarks and tools call it directly).
  void stepCrowd(double dt);

  // ---- The engine's hooks ------------------------------------------------------------------
  void physicsStep(Engine& engine, double dt) override;
  void sceneUnloaded(Engine& engine) override;

  // ---- For NavMeshAgent ---------------------------------------------------------------------
  void attach(NavMeshAgent& agent);
  void detach(NavMeshAgent& agent);
  struct Crowd;
  [[nodiscard]] Crowd* crowd() const { return crowd_.get(); }
  // Logs, once until a mesh is set, that an agent was asked to move with no mesh.
  void reportNoMesh(const NavMeshAgent& agent);

 private:
  friend class NavMeshAgent;
  void rebuildCrowd(int capacity, float maxRadius);
  // Puts the agent in the crowd where its object stands (on the mesh), or
  // leaves it out when no mesh is near; takes it out again.
  void join(NavMeshAgent& agent);
  void leave(NavMeshAgent& agent);
  // The crowd's side of an agent's calls. requestMove snaps the target onto
  // the mesh (false when none is near) and heads there unless stopped.
  bool requestMove(NavMeshAgent& agent, Vec3 target, Vec3& snapped);
  void resetMove(NavMeshAgent& agent);
  [[nodiscard]] bool movePending(const NavMeshAgent& agent) const;
  [[nodiscard]] bool movePartial(const NavMeshAgent& agent) const;
  // Along the planned path, or `straight` when there is none yet.
  [[nodiscard]] float pathDistance(const NavMeshAgent& agent, float straight) const;

  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<Crowd> crowd_;
  NavCrowdSettings settings_;
  std::vector<NavMeshAgent*> agents_;  // attached, in attach order
  std::vector<NavMeshAgent*> byCrowdSlot_;
  uint64_t steps_ = 0;
  bool noMeshReported_ = false;
};

}  // namespace engine
