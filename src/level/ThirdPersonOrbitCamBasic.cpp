#include "level/ThirdPersonOrbitCamBasic.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/ViewOccluder.h"
#include "platform/input/Input.h"
#include "platform/kits/TouchField.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace savanna {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

void ThirdPersonOrbitCamBasic::onCreate() {
  cam = &object();
  TakeTarget();
  smoothPivotOffset = pivotOffset;
  smoothCamOffset = camOffset;
  if (auto* camera = getComponent<engine::Camera>()) defaultFOV = camera->fieldOfView();
  ResetTargetOffsets();
  ResetFOV();
  ResetMaxVerticalAngle();
}

void ThirdPersonOrbitCamBasic::TakeTarget() {
  followed_ = player;
  const Vec3 playerPos = player ? player->transform().position() : Vec3{};
  relCameraPos = transform().position() - playerPos;
  relCameraPosMag = relCameraPos.length() - 0.5f;
  angleH = player ? player->transform().eulerAngles().y : 0.0f;
}

void ThirdPersonOrbitCamBasic::onFrame() {
  if (player.get() != followed_.get()) TakeTarget();  // assigned (or changed) since
  if (!player) return;                                // nothing to follow yet
  engine::Input& input = engine::Input::of(engine());
  const float dt = static_cast<float>(engine().deltaTime());

  // 1-2. Touch drag and analog axes; pitch kept within its limits.
  const Vec2 drag = fieldTouch ? fieldTouch->drag() : Vec2{};
  angleH += drag.x * CameraAngleSpeed;
  angleV += drag.y * CameraAngleSpeed;
  angleH += std::clamp(input.axis(XAxis), -1.0f, 1.0f) * 60.0f * horizontalAimingSpeed * dt;
  angleV += std::clamp(input.axis(YAxis), -1.0f, 1.0f) * 60.0f * verticalAimingSpeed * dt;
  // Written without std::clamp: limits set the wrong way round must not be undefined.
  angleV = std::min(std::max(angleV, minVerticalAngle), targetMaxVerticalAngle);

  // 3. Rotations.
  const Quat camYRotation = Quat::fromEuler(0.0f, angleH, 0.0f);
  const Quat aimRotation = Quat::fromEuler(-angleV, angleH, 0.0f);
  transform().setRotation(aimRotation);

  // 4. Field of view.
  if (auto* camera = getComponent<engine::Camera>()) {
    camera->setFieldOfView(engine::lerpf(camera->fieldOfView(), targetFOV, dt));
  }

  // 5. View clearance: pull the camera in by half metres until it sees the character.
  // Where the character is drawn, not where its last physics step left it:
  // following the step would stand still in frames without one.
  const Vec3 playerPos = engine::Rigidbody::renderedPosition(*player);
  auto* capsule = player->getComponentInChildren<engine::CapsuleCollider>();
  const Vec3 raised = playerPos + Vec3::up() * (capsule ? 0.75f * capsule->height() : 0.0f);
  const Vec3 baseTempPosition = playerPos + camYRotation * targetPivotOffset;
  Vec3 noCollisionOffset = targetCamOffset;
  while (noCollisionOffset.z <= 0.0f) {
    if (noCollisionOffset.z == 0.0f ||
        DoubleViewingPosCheck(baseTempPosition + aimRotation * noCollisionOffset, noCollisionOffset,
                              raised)) {
      break;
    }
    noCollisionOffset.z += 0.5f;
  }

  // 6-7. Smoothed offsets, then the camera's place.
  smoothPivotOffset = engine::lerp(smoothPivotOffset, targetPivotOffset, smooth * dt);
  smoothCamOffset = engine::lerp(smoothCamOffset, noCollisionOffset, smooth * dt);
  const Vec3 wanted = playerPos + camYRotation * smoothPivotOffset + aimRotation * smoothCamOffset;

  // 8. The smoothed place trails the clear offset and the search above steps
  // half a metre at a time, so the eye could still rest in a prop or an
  // animal that has just come between: it stops short of them at once.
  const Vec3 eye = keepOut(raised, wanted);
  transform().setPosition(eye);
  fadeCovering(raised, eye, dt);
}

namespace {

// The eye's own size: what it keeps from a surface, and the near plane's reach.
constexpr float kEyeRadius = 0.3f;
// A canopy met nearer the character than this is looked through, not pulled in before.
constexpr float kNearestCanopyPull = 2.5f;
// How opaque a canopy covering the view is drawn, and how fast it eases (per second).
constexpr float kCoveringOpacity = 0.25f;
constexpr float kFadeRate = 8.0f;

}  // namespace

bool ThirdPersonOrbitCamBasic::isOwn(const engine::Object& o) const {
  return &o == &object() || (player && (&o == player.get() || o.isChildOf(*player)));
}

Vec3 ThirdPersonOrbitCamBasic::keepOut(Vec3 from, Vec3 wanted) {
  const Vec3 way = wanted - from;
  const float length = way.length();
  if (length < 1e-4f) return wanted;
  const Vec3 dir = way / length;
  // Distances at which the eye, kEyeRadius round, touches what it meets.
  float reach = length;
  engine::PhysicsWorld::of(engine()).sphereCastAll(from, kEyeRadius, dir, hits_, length);
  for (const engine::RaycastHit& hit : hits_) {
    engine::Collider* c = hit.collider.get();
    if (!c || c->isTrigger() || isOwn(c->object())) continue;
    reach = hit.distance;
    break;
  }
  for (engine::ViewOccluder* o : engine::ViewOccluder::all(engine())) {
    // One the character stands in cannot be kept out of from here.
    if (!o->object().activeInHierarchy() || isOwn(o->object()) || o->contains(from)) continue;
    auto at = o->entry(from, wanted, kEyeRadius);
    if (!at) continue;
    const float distance = *at * length;
    if (o->seeThrough && distance < kNearestCanopyPull) continue;
    reach = std::min(reach, distance);
  }
  return from + dir * reach;
}

void ThirdPersonOrbitCamBasic::fadeCovering(Vec3 from, Vec3 eye, float dt) {
  const float ease = std::min(1.0f, kFadeRate * dt);
  for (engine::ViewOccluder* o : engine::ViewOccluder::all(engine())) {
    if (!o->seeThrough || !o->object().activeInHierarchy()) continue;
    const bool covering = o->contains(eye, kEyeRadius) || o->entry(eye, from).has_value();
    o->opacity += ((covering ? kCoveringOpacity : 1.0f) - o->opacity) * ease;
  }
}

bool ThirdPersonOrbitCamBasic::DoubleViewingPosCheck(Vec3 candidate, Vec3 offset, Vec3 raised) {
  // Towards the candidate the cast stops at the candidate: reaching past it
  // would count walls behind the camera, and every such wall within the reach
  // would pull the camera all the way in.
  const float toCandidate = std::min(relCameraPosMag, (candidate - raised).length());
  return clearPath(raised, candidate, toCandidate) &&
         clearPath(candidate, raised, std::fabs(offset.z));
}

bool ThirdPersonOrbitCamBasic::clearPath(Vec3 from, Vec3 to, float reach) {
  if (!(reach > 0.0f)) return true;
  engine::PhysicsWorld::of(engine()).sphereCastAll(from, 0.2f, to - from, hits_, reach);
  for (const engine::RaycastHit& hit : hits_) {
    engine::Collider* c = hit.collider.get();
    if (!c || c->isTrigger()) continue;
    const engine::Object& o = c->object();
    if (player && (&o == player.get() || o.isChildOf(*player))) continue;
    if (&o == &object()) continue;
    return false;
  }
  return true;
}

void ThirdPersonOrbitCamBasic::SetTargetOffsets(Vec3 newPivotOffset, Vec3 newCamOffset) {
  targetPivotOffset = newPivotOffset;
  targetCamOffset = newCamOffset;
}

void ThirdPersonOrbitCamBasic::ResetTargetOffsets() {
  targetPivotOffset = pivotOffset;
  targetCamOffset = camOffset;
}

float ThirdPersonOrbitCamBasic::GetCurrentPivotMagnitude(Vec3 finalPivotOffset) const {
  return std::fabs((finalPivotOffset - smoothPivotOffset).length());
}

}  // namespace savanna
