// Placeholder bodies while the navigation kit is being written.
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/nav/NavMesh.h"
#include "platform/kits/nav/NavMeshAgent.h"
#include "platform/kits/nav/NavigationSystem.h"

namespace engine {

struct NavMesh::Impl {
  NavBuildSettings settings;
};
struct NavigationSystem::Crowd {};

NavTerrain NavTerrain::centred(int columns, int rows, float spacing, std::vector<float> heights) {
  NavTerrain t;
  t.columns = columns;
  t.rows = rows;
  t.spacingX = t.spacingZ = spacing;
  t.origin = {-0.5f * spacing * static_cast<float>(columns - 1), 0.0f,
              -0.5f * spacing * static_cast<float>(rows - 1)};
  t.heights = std::move(heights);
  return t;
}
NavTerrain NavTerrain::fromCollider(const HeightfieldCollider&) {
  return {};
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;
std::unique_ptr<NavMesh> NavMesh::build(const NavGeometry&, const NavBuildSettings&,
                                        std::string* error) {
  if (error) *error = "not built yet";
  return nullptr;
}
std::vector<uint8_t> NavMesh::serialize() const {
  return {};
}
std::unique_ptr<NavMesh> NavMesh::deserialize(std::span<const uint8_t>, std::string* error) {
  if (error) *error = "not built yet";
  return nullptr;
}
bool NavMesh::findPath(Vec3, Vec3, std::vector<Vec3>& corners, bool*) const {
  corners.clear();
  return false;
}
std::optional<Vec3> NavMesh::nearestPoint(Vec3, Vec3) const {
  return std::nullopt;
}
std::optional<Vec3> NavMesh::randomPointAround(Vec3, float, Random&) const {
  return std::nullopt;
}
std::optional<NavRayHit> NavMesh::raycast(Vec3, Vec3) const {
  return std::nullopt;
}
std::optional<float> NavMesh::heightAt(Vec3, Vec3) const {
  return std::nullopt;
}
bool NavMesh::isOnMesh(Vec3, float, float) const {
  return false;
}
const NavBuildSettings& NavMesh::settings() const {
  return impl_->settings;
}
Vec3 NavMesh::boundsMin() const {
  return {};
}
Vec3 NavMesh::boundsMax() const {
  return {};
}
int NavMesh::tileCount() const {
  return 0;
}
int NavMesh::polygonCount() const {
  return 0;
}

NavigationSystem::NavigationSystem() = default;
NavigationSystem::~NavigationSystem() = default;
NavigationSystem& NavigationSystem::of(Engine& engine) {
  return engine.system<NavigationSystem>();
}
void NavigationSystem::setMesh(std::unique_ptr<NavMesh> mesh) {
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
  ++steps_;
}
void NavigationSystem::physicsStep(Engine&, double dt) {
  stepCrowd(dt);
}
void NavigationSystem::sceneUnloaded(Engine&) {
  mesh_.reset();
}
void NavigationSystem::attach(NavMeshAgent&) {}
void NavigationSystem::detach(NavMeshAgent&) {}
void NavigationSystem::reportNoMesh(const NavMeshAgent&) {}
void NavigationSystem::rebuildCrowd(int, float) {}
void NavigationSystem::join(NavMeshAgent&) {}
void NavigationSystem::leave(NavMeshAgent&) {}

NavMeshAgent::~NavMeshAgent() = default;
void NavMeshAgent::setSpeed(float v) {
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
  return false;
}
Vec3 NavMeshAgent::destination() const {
  return hasDestination_ ? destination_ : transform().position();
}
bool NavMeshAgent::hasPath() const {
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
