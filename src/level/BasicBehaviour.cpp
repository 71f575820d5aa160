/*
 * Polls the input each frame into h, v and sprint, and passes the physics and late steps on to the
 * movement behaviours. runSelection chooses for both steps: the enabled subscribed behaviours
 * whose code equals currentBehaviour, or the overriding ones when there are some and no lock is
 * held. The register, override and lock calls change the codes and lists that it reads. The ground
 * test runs each frame apart from that choice and feeds the animator.
 */
#include "level/BasicBehaviour.h"

#include <algorithm>

#include "level/CharacterLocomotion.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace savanna {

using engine::Animator;
using engine::Vec3;

void BasicBehaviour::onCreate() {
  anim = getComponent<Animator>();
  hFloat = Animator::stringToHash("H");
  vFloat = Animator::stringToHash("V");
  if (playerCamera) camScript = playerCamera->getComponent<ThirdPersonOrbitCamBasic>();
  rBody = getComponent<engine::Rigidbody>();
  groundedBool = Animator::stringToHash("Grounded");
  // Without a collider the extents stay zero, and IsGrounded falls back from a sphere to a thin
  // ray.
  if (auto* collider = getComponent<engine::Collider>()) colExtents = collider->bounds().extents;
}

void BasicBehaviour::onFrame() {
  engine::Input& input = engine::Input::of(engine());
  h = input.axis("Horizontal");
  v = input.axis("Vertical");
  const float dt = static_cast<float>(engine().deltaTime());
  if (anim) {
    anim->setFloat(hFloat, h, 0.1f, dt);
    anim->setFloat(vFloat, v, 0.1f, dt);
  }
  sprint = input.button(sprintButton);
  if (IsSprinting()) {
    changedFOV = true;
    if (camScript) camScript->SetFOV(sprintFOV);
  } else if (changedFOV) {
    // changedFOV makes the reset happen once, on the first frame after sprinting ends, while
    // SetFOV is repeated on every sprinting frame.
    if (camScript) camScript->ResetFOV();
    changedFOV = false;
  }
  if (anim) anim->setBool(groundedBool, IsGrounded());
}

// Returns true only when a subscribed behaviour ran; the overriding branch leaves it false, so
// callers must check overridingBehaviours too. While a lock is held, overriding behaviours are
// passed over and the current subscribed ones run instead.
template <class Fn>
bool BasicBehaviour::runSelection(Fn fn) {
  bool ran = false;
  // Behaviour codes are hashes and may be negative: a lock is any code but 0.
  if (behaviourLocked != 0 || overridingBehaviours.empty()) {
    // A behaviour may subscribe or override from inside its step; walk a copy.
    auto subscribed = behaviours;
    for (auto& ref : subscribed) {
      GenericBehaviour* b = ref.get();
      // currentBehaviour is read afresh for each entry, so if one behaviour makes a later entry's
      // code current, that entry runs in the same step too.
      if (b && b->isActiveAndEnabled() && currentBehaviour == b->GetBehaviourCode()) {
        ran = true;
        fn(*b);
      }
    }
  } else {
    auto overriding = overridingBehaviours;
    for (auto& ref : overriding) {
      if (GenericBehaviour* b = ref.get()) fn(*b);
    }
  }
  return ran;
}

void BasicBehaviour::onPhysicsStep() {
  bool ran = runSelection([](GenericBehaviour& b) { b.LocalFixedUpdate(); });
  // Gravity is switched back on only when nothing drove the body; an overriding behaviour keeps
  // whatever gravity setting it chose.
  if (!ran && overridingBehaviours.empty()) {
    if (rBody) rBody->setUseGravity(true);
    Repositioning();
  }
}

void BasicBehaviour::onLateFrame() {
  runSelection([](GenericBehaviour& b) { b.LocalLateUpdate(); });
}

void BasicBehaviour::SubscribeBehaviour(GenericBehaviour* b) {
  behaviours.emplace_back(b);
}

void BasicBehaviour::RegisterDefaultBehaviour(int code) {
  defaultBehaviour = code;
  currentBehaviour = code;
}

void BasicBehaviour::RegisterBehaviour(int code) {
  // The first to register wins: with default 5 and current 7, registering 9 changes nothing until
  // 7 unregisters.
  if (currentBehaviour == defaultBehaviour) currentBehaviour = code;
}

void BasicBehaviour::UnregisterBehaviour(int code) {
  if (currentBehaviour == code) currentBehaviour = defaultBehaviour;
}

bool BasicBehaviour::OverrideWithBehaviour(GenericBehaviour* b) {
  if (IsOverriding(b)) return false;
  // Only the first override notifies the current behaviours; later ones join while those are
  // already displaced.
  if (overridingBehaviours.empty()) {
    auto subscribed = behaviours;
    for (auto& ref : subscribed) {
      GenericBehaviour* current = ref.get();
      if (current && current->isActiveAndEnabled() &&
          currentBehaviour == current->GetBehaviourCode()) {
        current->OnOverride();
      }
    }
  }
  overridingBehaviours.emplace_back(b);
  return true;
}

bool BasicBehaviour::RevokeOverridingBehaviour(GenericBehaviour* b) {
  auto it = std::find_if(overridingBehaviours.begin(), overridingBehaviours.end(),
                         [&](const auto& ref) { return ref.get() == b; });
  if (it == overridingBehaviours.end()) return false;
  overridingBehaviours.erase(it);
  return true;
}

bool BasicBehaviour::IsOverriding(GenericBehaviour* b) const {
  if (!b) return !overridingBehaviours.empty();
  return std::any_of(overridingBehaviours.begin(), overridingBehaviours.end(),
                     [&](const auto& ref) { return ref.get() == b; });
}

bool BasicBehaviour::GetTempLockStatus(int behaviourCodeIgnoreSelf) const {
  // With the lock held by 7, asking with 7 gives false, and asking with 0 or 9 gives true.
  return behaviourLocked != 0 && behaviourLocked != behaviourCodeIgnoreSelf;
}

void BasicBehaviour::LockTempBehaviour(int code) {
  if (behaviourLocked == 0) behaviourLocked = code;
}

void BasicBehaviour::UnlockTempBehaviour(int code) {
  if (behaviourLocked == code) behaviourLocked = 0;
}

bool BasicBehaviour::CanSprint() const {
  // Disabled behaviours still count here, unlike in runSelection; only empty references are
  // skipped.
  auto forbids = [](const auto& ref) { return ref && !ref->AllowSprint(); };
  return std::none_of(behaviours.begin(), behaviours.end(), forbids) &&
         std::none_of(overridingBehaviours.begin(), overridingBehaviours.end(), forbids);
}

bool BasicBehaviour::IsSprinting() const {
  return sprint && IsMoving() && CanSprint();
}

bool BasicBehaviour::IsGrounded() {
  const float r = colExtents.x;
  auto& physics = engine::PhysicsWorld::of(engine());
  const Vec3 feet = transform().position();
  // Starting two radii up keeps the sphere's lowest point one radius above the feet. With r = 0.3
  // it starts 0.3 above them and travels 0.5, so it finds ground down to 0.2 below.
  const Vec3 origin = feet + Vec3::up() * (2.0f * r);
  // Ground steeper than the character can walk is no footing (a cliff face
  // gives no jump). With no locomotion on the character any surface counts.
  if (!locomotion_) locomotion_ = getComponent<CharacterLocomotion>();
  const auto footing = [&](Vec3 normal) {
    return locomotion_ ? locomotion_->walkable(normal) : normal.y > 0.0f;
  };
  // The character's own colliders and trigger volumes are not ground.
  if (r <= 0.0f) {
    auto hit = physics.raycast(origin, Vec3::down(), 0.2f, engine::kDefaultRaycastLayers,
                               engine::TriggerQuery::Ignore, &object());
    return hit && footing(hit->normal);
  }
  auto hit = physics.sphereCast(origin, r, Vec3::down(), r + 0.2f, engine::kDefaultRaycastLayers,
                                engine::TriggerQuery::Ignore, &object());
  if (!hit) return false;
  if (footing(hit->normal)) return true;
  // The sphere met something steep first, such as the foot of a cliff beside
  // the character: what is straight below decides.
  auto under =
      physics.raycast(feet + Vec3::up() * r, Vec3::down(), r + 0.2f, engine::kDefaultRaycastLayers,
                      engine::TriggerQuery::Ignore, &object());
  return under && footing(under->normal);
}

}  // namespace savanna
