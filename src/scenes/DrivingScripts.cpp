/*
 * Runs a drive once the scene is built. LayoutStart gives the level its time and puts the vehicle
 * at the start, VehicleDriver moves it each physics step, and FinishLine reports its arrival to
 * the level. ChaseView keeps the camera behind it, and DrivingProgress carries the drive number
 * between the preferences and the level.
 */
#include "scenes/DrivingScripts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "level/GamePlayScript.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/PrefStore.h"

namespace savanna::scenes {

namespace {

// Null when there is no level, its index is out of range or the entry is empty; callers must
// check.
engine::Object* drivenVehicle(engine::Engine& e) {
  GamePlayScript* level = e.findObjectOfType<GamePlayScript>();
  if (!level || level->index < 0 || static_cast<size_t>(level->index) >= level->players.size()) {
    return nullptr;
  }
  return level->players[static_cast<size_t>(level->index)].get();
}

}  // namespace

float VehicleDriver::yawRate(float speed) const {
  const float v = std::fabs(speed);
  // Also keeps the division by v below away from zero.
  if (v < 0.5f) return 0.0f;
  // Tight at a crawl (the wheels' lock), held to the tyres' grip at speed.
  const float rad = std::min({turnRate * engine::kDeg2Rad, v / minTurnRadius, lateralGrip / v});
  return rad * engine::kRad2Deg;
}

void VehicleDriver::onPhysicsStep() {
  auto* body = getComponent<engine::Rigidbody>();
  if (!body || body->isKinematic()) return;
  engine::Input& input = engine::Input::of(engine());
  float throttle = std::clamp(input.axis("Vertical"), -1.0f, 1.0f);
  float steer = std::clamp(input.axis("Horizontal"), -1.0f, 1.0f);
  auto dt = static_cast<float>(engine().deltaTime());
  engine::Transform& t = transform();
  float speed = throttle >= 0.0f ? throttle * topSpeed : throttle * reverseSpeed;
  if (steer != 0.0f) {
    // Reversing flips the sign, so the nose swings the other way, as in a real car.
    float yaw = steer * yawRate(speed) * dt * (speed < 0.0f ? -1.0f : 1.0f);
    body->setRotation(engine::Quat::fromEuler(0, yaw, 0) * t.rotation());
  }
  engine::Vec3 v = t.forward() * speed;
  // Keeps the vertical speed, or gravity would be undone each step.
  v.y = body->velocity().y;
  body->setVelocity(v);
}

void LayoutStart::onCreate() {
  if (GamePlayScript* level = engine().findObjectOfType<GamePlayScript>())
    level->levelTime = levelTime;
  if (engine::Object* vehicle = drivenVehicle(engine())) {
    engine::Vec3 at = transform().position();
    at.y += 0.6f;
    vehicle->transform().setPositionAndRotation(at, transform().rotation());
    // The body is moved along with the transform and stopped, so no speed carries over into the
    // new start.
    if (auto* body = vehicle->getComponent<engine::Rigidbody>()) {
      body->setPosition(at);
      body->setRotation(transform().rotation());
      body->setVelocity({});
    }
  }
}

void FinishLine::onPhysicsStep() {
  if (reached_) return;
  engine::Object* vehicle = drivenVehicle(engine());
  if (!vehicle) return;
  engine::Vec3 d = vehicle->transform().position() - transform().position();
  // Height is ignored; only distance along the ground counts.
  d.y = 0.0f;
  if (d.length() > radius) return;
  // Set before the call, so completion is reported once.
  reached_ = true;
  if (GamePlayScript* level = engine().findObjectOfType<GamePlayScript>()) level->showComplete();
}

void ChaseView::onFrame() {
  ThirdPersonOrbitCamBasic* o = orbit.get();
  if (!o || !o->player) return;
  const float heading = o->player->transform().eulerAngles().y;
  // The short way round: heading 10 against angle 350 gives 20, not -340.
  const float behind = std::remainder(heading - o->angleH, 360.0f);
  // Capped at 1 so that a long frame cannot swing past the heading.
  o->angleH += behind * std::min(1.0f, swing * static_cast<float>(engine().deltaTime()));
}

void DrivingProgress::onCreate() {
  if (GamePlayScript* l = level.get()) l->levelNo = engine().prefs().getInt(kDrivingLevelKey, 0);
}

void DrivingProgress::advance() {
  // Capped, so finishing the last drive stores the last again.
  int next = std::min(engine().prefs().getInt(kDrivingLevelKey, 0) + 1, GamePlayScript::kLastLevel);
  engine().prefs().setInt(kDrivingLevelKey, next);
}

}  // namespace savanna::scenes
