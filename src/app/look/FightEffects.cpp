#include "app/look/FightEffects.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/Effects.h"
#include "scenes/Appearance.h"

namespace savanna::look {

using engine::Vec3;

namespace {

// The coat colour of what was hit, for its burst of fur.
engine::Color furOf(engine::Object* o) {
  for (engine::Object* p = o; p; p = p->parent())
    if (auto* a = p->getComponent<scenes::Appearance>()) {
      if (a->kind == scenes::Appearance::Kind::Creature ||
          a->kind == scenes::Appearance::Kind::Character)
        return a->look.body;
    }
  return {0.62f, 0.52f, 0.38f, 1};
}

}  // namespace

void FightEffects::update(engine::Engine& eng, float dt) {
  if (eng.activeScene() != scene_) {
    scene_ = eng.activeScene();
    particles_.clear();
  }
  // Advance what is already there first: what the events start now is drawn
  // in this very frame, at its first instant.
  particles_.update(dt);
  engine::Effects& fx = engine::Effects::of(eng);
  for (const engine::EffectEvent& e : fx.since(cursor_)) {
    if (eng.time() - e.time > 0.5) continue;  // from before this renderer looked
    switch (e.kind) {
      case engine::EffectKind::Shot:
        particles_.shot(e.at, e.toward);
        break;
      case engine::EffectKind::Hit:
        particles_.hitBurst(e.at, e.toward, furOf(e.subject.get()));
        break;
      case engine::EffectKind::Thrown:
        break;
      case engine::EffectKind::Burst:
        particles_.blast(e.at, e.strength);
        break;
    }
  }
  inFlight_.clear();
  for (engine::Object* o : fx.flying()) inFlight_.push_back(o->transform().position());
}

void FightEffects::footfall(Vec3 at, float speed) {
  if (speed < 2.5f) return;
  particles_.dust(at, std::min(1.5f, (speed - 2.0f) / 6.0f));
}

void FightEffects::landing(Vec3 at, float fallSpeed) {
  if (fallSpeed < 2.0f) return;
  particles_.dust(at, std::min(1.5f, fallSpeed / 5.0f));
  particles_.dust(at, std::min(1.5f, fallSpeed / 5.0f));
}

}  // namespace savanna::look
