// Placeholder bodies while the navigation kit is being written.
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/kits/nav/NavigationSystem.h"

namespace engine {

// Empty, but defined ahead of the destructor below, because destroying a unique_ptr needs the
// complete type.
struct NavigationSystem::Crowd {};

NavigationSystem::NavigationSystem() = default;
NavigationSystem::~NavigationSystem() = default;
NavigationSystem& NavigationSystem::of(Engine& engine) {
  return engine.system<NavigationSystem>();
}
void NavigationSystem::setMesh(std::unique_ptr<NavMesh> mesh) {
  // The previous mesh is destroyed by the move, and a null argument leaves no mesh loaded. Agents
  // are not touched.
  mesh_ = std::move(mesh);
}
void NavigationSystem::setCrowdSettings(NavCrowdSettings settings) {
  settings_ = settings;
}
int NavigationSystem::crowdAgentCount() const {
  return 0;
}
int NavigationSystem::crowdCapacity() const {
  return 0;
}
void NavigationSystem::stepCrowd(double) {
  // The time step is ignored; only the step count advances, once per physicsStep.
  ++steps_;
}
void NavigationSystem::physicsStep(Engine&, double dt) {
  stepCrowd(dt);
}
void NavigationSystem::sceneUnloaded(Engine&) {
  mesh_.reset();
}
// Leaves the agent's system_ at its initial null, so system() returns null with these bodies.
void NavigationSystem::attach(NavMeshAgent&) {}
void NavigationSystem::detach(NavMeshAgent&) {}
void NavigationSystem::reportNoMesh(const NavMeshAgent&) {}
void NavigationSystem::rebuildCrowd(int, float) {}
void NavigationSystem::join(NavMeshAgent&) {}
void NavigationSystem::leave(NavMeshAgent&) {}

NavMeshAgent::~NavMeshAgent() = default;
void NavMeshAgent::setSpeed(float v) {
  // Stored exactly as given, with no lower bound: -1 reads back from speed() as -1.
  speed_ = v;
}
void NavMeshAgent::setAcceleration(float v) {
  acceleration_ = v;
}
void NavMeshAgent::setRadius(float v) {
  radius_ = v;
}
void NavMeshAgent::setHeight(float v) {
  height_ = v;
}
void NavMeshAgent::setAvoidance(NavAvoidance q) {
  avoidance_ = q;
}
bool NavMeshAgent::setDestination(Vec3) {
  // Refuses every target and leaves hasDestination_ false, so destination() below falls through to
  // the object's position.
  return false;
}
Vec3 NavMeshAgent::destination() const {
  return hasDestination_ ? destination_ : transform().position();
}
bool NavMeshAgent::hasPath() const {
  // Agrees with setDestination's refusal: a caller waiting for hasPath() to turn false goes on at
  // once.
  return false;
}
bool NavMeshAgent::pathPending() const {
  return false;
}
float NavMeshAgent::remainingDistance() const {
  return 0.0f;
}
void NavMeshAgent::resetPath() {}
void NavMeshAgent::setStopped(bool s) {
  stopped_ = s;
}
bool NavMeshAgent::warp(Vec3 p) {
  // The object moves to exactly p, without snapping; the false result tells the caller that it was
  // not placed on a mesh.
  transform().setPosition(p);
  return false;
}
void NavMeshAgent::onEnable() {}
void NavMeshAgent::onDisable() {}
void NavMeshAgent::onDestroy() {}
NavigationSystem* NavMeshAgent::system() const {
  return system_;
}
void NavMeshAgent::pushParams() {}

}  // namespace engine
