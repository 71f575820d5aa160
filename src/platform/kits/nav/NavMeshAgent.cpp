/*
 * Keeps an agent's settings and destination state, and hands movement requests to the
 * NavigationSystem that runs the crowd. Enabling attaches the agent, which sets system_; calls
 * that need the crowd check that pointer first. Setters only store a value and raise paramsDirty_,
 * which the next stepCrowd reads. The system writes the agent's fields directly too: stepCrowd
 * sets arrived_, and setMesh clears the destination.
 */
#include "platform/kits/nav/NavMeshAgent.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/kits/nav/NavigationSystem.h"

namespace engine {

NavMeshAgent::~NavMeshAgent() {
  // detach returns at once when attached_ is already false, so running it from onDisable,
  // onDestroy and again here does no harm.
  if (system_) system_->detach(*this);
}

NavigationSystem* NavMeshAgent::system() const {
  return system_;
}

void NavMeshAgent::pushParams() {
  paramsDirty_ = true;
}

void NavMeshAgent::setSpeed(float v) {
  speed_ = std::max(v, 0.0f);
  pushParams();
}
void NavMeshAgent::setAcceleration(float v) {
  acceleration_ = std::max(v, 0.0f);
  pushParams();
}
void NavMeshAgent::setRadius(float v) {
  radius_ = std::max(v, 0.01f);
  pushParams();
}
void NavMeshAgent::setHeight(float v) {
  height_ = std::max(v, 0.01f);
  pushParams();
}
void NavMeshAgent::setAvoidance(NavAvoidance q) {
  avoidance_ = q;
  pushParams();
}

void NavMeshAgent::onEnable() {
  NavigationSystem::of(engine()).attach(*this);
}

void NavMeshAgent::onDisable() {
  if (system_) system_->detach(*this);
}

void NavMeshAgent::onDestroy() {
  if (system_) system_->detach(*this);
}

bool NavMeshAgent::setDestination(Vec3 target) {
  if (!system_ || !system_->hasMesh()) {
    if (system_) system_->reportNoMesh(*this);
    return false;
  }
  Vec3 snapped;
  // A refused target returns before any field changes, so the old destination stands. While
  // stopped_ is set, requestMove only snaps the point, and setStopped(false) sends it later.
  if (!system_->requestMove(*this, target, snapped)) return false;
  destination_ = snapped;
  hasDestination_ = true;
  arrived_ = false;
  return true;
}

Vec3 NavMeshAgent::destination() const {
  return hasDestination_ ? destination_ : transform().position();
}

bool NavMeshAgent::hasPath() const {
  return hasDestination_ && !arrived_;
}

bool NavMeshAgent::pathPending() const {
  return hasPath() && !stopped_ && system_ && system_->movePending(*this);
}

bool NavMeshAgent::pathPartial() const {
  return hasDestination_ && system_ && system_->movePartial(*this);
}

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0.0f;
  // Measured from the mesh surface: an origin at y 1.5 with baseOffset_ 0.5 counts as y 1.0.
  const Vec3 here = transform().position() - Vec3{0, baseOffset_, 0};
  const float straight = distance(here, destination_);
  if (arrived_ || !system_) return straight;
  return system_->pathDistance(*this, straight);
}

void NavMeshAgent::resetPath() {
  hasDestination_ = false;
  arrived_ = false;
  if (system_) system_->resetMove(*this);
}

void NavMeshAgent::setStopped(bool stopped) {
  if (stopped == stopped_) return;
  stopped_ = stopped;
  if (!system_) return;
  if (stopped) {
    // Drops only the crowd's target; destination_ stays for the request made on release.
    system_->resetMove(*this);
  } else if (hasPath()) {
    Vec3 snapped;
    system_->requestMove(*this, destination_, snapped);
  }
}

bool NavMeshAgent::warp(Vec3 position) {
  // Cleared before join below, which would otherwise request the old destination again.
  hasDestination_ = false;
  arrived_ = false;
  transform().setPosition(position);
  lastWritten_ = position;
  if (!system_ || !system_->hasMesh()) {
    if (system_) system_->reportNoMesh(*this);
    return false;
  }
  // join does nothing while slot_ is 0 or more, so the agent has to leave first.
  system_->leave(*this);
  system_->join(*this);
  return slot_ >= 0;
}

}  // namespace engine
