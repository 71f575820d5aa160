// An engine subsystem that takes part in the frame: input, physics, animation,
// audio, rendering. Systems never include game headers.
#pragma once

namespace engine {

class Engine;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // The frame's input phase, first thing in the frame.
  virtual void beginFrame(Engine&) {}
  // After every script's onPhysicsStep, once per fixed step (`dt` = 0.02 s).
  virtual void physicsStep(Engine&, double /*dt*/) {}
  // The animation phase, after sequences, before onLateFrame.
  virtual void animate(Engine&, double /*dt*/) {}
  // The rendering phase, after onLateFrame.
  virtual void render(Engine&) {}
  // A scene switch, in this order: the outgoing scene's objects are destroyed,
  // then sceneUnloaded; activeScene() then names the new scene and
  // sceneLoaded runs before the new scene is built, so no object of it exists
  // yet (the physics world makes its fresh world here, for the colliders the
  // build adds).
  virtual void sceneUnloaded(Engine&) {}
  virtual void sceneLoaded(Engine&) {}
};

}  // namespace engine
