// Small scene builders shared by the physics tests.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace physicstest {

using namespace engine;

inline constexpr double kStep = 0.02;  // one physics step per frame

// A static box of `size` centred at `at`.
inline BoxCollider* makeBox(Engine& e, Vec3 at, Vec3 size, int layer = 0,
                            const char* name = "Box") {
  Object* o = e.createObject(name);
  o->setLayer(layer);
  o->transform().setPosition(at);
  auto* box = o->addComponent<BoxCollider>();
  box->setSize(size);
  return box;
}

// A 40 m × 40 m floor whose top is at y = 0.
inline BoxCollider* makeFloor(Engine& e) {
  return makeBox(e, {0, -0.5f, 0}, {40, 1, 40}, 0, "Floor");
}

// A heightfield of `n` × `n` samples 1 m apart, its first sample at `corner`,
// with heights from `height(x, z)` (local metres).
inline HeightfieldCollider* makeTerrain(Engine& e, Vec3 corner, int n,
                                        const std::function<float(float, float)>& height) {
  std::vector<float> h(static_cast<size_t>(n * n));
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) h[static_cast<size_t>(r * n + c)] = height(float(c), float(r));
  }
  Object* o = e.createObject("Terrain");
  o->transform().setPosition(corner);
  auto* field = o->addComponent<HeightfieldCollider>();
  field->setHeights(n, n, std::move(h));
  return field;
}

// A dynamic upright capsule (radius 0.4, height 1.2) centred at `at`.
inline Rigidbody* makeCapsuleBody(Engine& e, Vec3 at, const char* name = "Capsule") {
  Object* o = e.createObject(name);
  o->transform().setPosition(at);
  auto* cap = o->addComponent<CapsuleCollider>();
  cap->setRadius(0.4f);
  cap->setHeight(1.2f);
  auto* rb = o->addComponent<Rigidbody>();
  rb->setConstraints(kFreezeTilt);
  return rb;
}

// Runs whole physics steps for about `seconds`.
inline void runSeconds(Engine& e, double seconds) {
  int frames = static_cast<int>(seconds / kStep + 0.5);
  e.run(frames, kStep);
}

}  // namespace physicstest
