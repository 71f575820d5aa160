#include "level/flyingScript.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"

namespace savanna {

void flyingScript::onFirstFrame() {
  rb = getComponent<engine::Rigidbody>();
}

void flyingScript::onFrame() {
  if (!engine::Input::of(engine()).key(engine::Key::W)) return;
  engine::Transform& t = transform();
  const engine::Vec3 step = t.forward() * (static_cast<float>(engine().deltaTime()) * 10.0f);
  t.setPosition(t.position() + step);
  // The body's own position has not seen the transform move yet, so this
  // lands on the same place.
  if (rb) rb->movePosition(rb->position() + step);
}

}  // namespace savanna
