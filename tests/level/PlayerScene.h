// A small physics scene with one player character and its orbit camera, as
// the gameplay scene builds them: a floor, the character (capsule, body,
// animator, behaviour manager, move behaviour, locomotion) and the main
// camera with its orbit script and a touch field for looking.
#pragma once

#include <functional>

#include "level/BasicBehaviour.h"
#include "level/CharacterLocomotion.h"
#include "level/MoveBehaviour.h"
#include "level/ThirdPersonOrbitCamBasic.h"
#include "platform/anim/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/TouchField.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace leveltest {

using namespace engine;
using namespace savanna;

struct PlayerScene {
  Engine e;
  Input& input = Input::of(e);
  Object* character = nullptr;
  CapsuleCollider* capsule = nullptr;
  Rigidbody* body = nullptr;
  Animator* anim = nullptr;
  BasicBehaviour* manager = nullptr;
  MoveBehaviour* move = nullptr;
  Object* cameraObject = nullptr;
  Camera* camera = nullptr;
  ThirdPersonOrbitCamBasic* orbit = nullptr;
  TouchField* look = nullptr;

  // `setup` runs once everything is added and before any script is created,
  // like a scene's editor values.
  explicit PlayerScene(const std::function<void(PlayerScene&)>& setup = {}) {
    Object* floor = e.createObject("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->setSize({200, 1, 200});

    Engine::CreationBatch batch(e);
    character = e.createObject("Player");
    capsule = character->addComponent<CapsuleCollider>();
    capsule->setRadius(0.4f);
    capsule->setHeight(1.8f);
    capsule->setCenter({0, 0.9f, 0});
    body = character->addComponent<Rigidbody>();
    body->setConstraints(kFreezeRotation);
    anim = character->addComponent<Animator>();

    cameraObject = e.createObject("Main Camera");
    cameraObject->setTag(Camera::kMainCameraTag);
    cameraObject->transform().setPosition({0.4f, 1.5f, -2.0f});
    camera = cameraObject->addComponent<Camera>();
    look = e.createObject("Look")->addComponent<TouchField>();
    orbit = cameraObject->addComponentWith<ThirdPersonOrbitCamBasic>([&](auto& o) {
      o.player = character;
      o.fieldTouch = look;
    });

    manager = character->addComponentWith<BasicBehaviour>(
        [&](BasicBehaviour& b) { b.playerCamera = cameraObject; });
    move = character->addComponent<MoveBehaviour>();
    character->addComponent<CharacterLocomotion>();
    if (setup) setup(*this);
  }

  void frames(int n) { e.run(n, 1.0 / 60.0); }
  void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
  // Presses and releases a virtual button between two frames.
  void tap(const char* button) {
    input.setButton(button, true);
    input.setButton(button, false);
  }
  [[nodiscard]] Vec3 horizontalVelocity() const {
    Vec3 v = body->velocity();
    return {v.x, 0, v.z};
  }
  [[nodiscard]] float speedParameter() const { return anim->getFloat("Speed"); }
  [[nodiscard]] bool jumping() const { return anim->getBool("Jump"); }
};

}  // namespace leveltest
