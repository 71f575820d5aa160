/*
 * Keeps a registry of enabled markers and turns it into a view of blips around a target. Markers
 * join and leave through onEnable and onDisable, each remembering its index in slot_, with -1
 * meaning not listed. Minimap rebuilds its view from that list every late frame.
 */
#include "platform/kits/Minimap.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace engine {

MinimapMarker::~MinimapMarker() {
  // The registry holds bare pointers, so a marker still listed must be taken out before it is
  // gone.
  if (slot_ >= 0 && Engine::hasCurrent()) {
    if (auto* reg = Engine::current().findSystem<MinimapRegistry>()) reg->remove(*this);
  }
}

void MinimapMarker::onEnable() {
  MinimapRegistry::of(engine()).add(*this);
}

void MinimapMarker::onDisable() {
  MinimapRegistry::of(engine()).remove(*this);
}

MinimapRegistry& MinimapRegistry::of(Engine& engine) {
  return engine.system<MinimapRegistry>();
}

void MinimapRegistry::add(MinimapMarker& m) {
  if (m.slot_ >= 0) return;
  m.slot_ = static_cast<int>(markers_.size());
  markers_.push_back(&m);
}

void MinimapRegistry::remove(MinimapMarker& m) {
  if (m.slot_ < 0) return;
  // Keeps enable order: markers are few and come and go rarely.
  auto at = static_cast<size_t>(m.slot_);
  markers_.erase(markers_.begin() + static_cast<std::ptrdiff_t>(at));
  // Later markers moved down one place: removing slot 1 of 4 turns slots 2 and 3 into 1 and 2.
  for (size_t i = at; i < markers_.size(); ++i) markers_[i]->slot_ = static_cast<int>(i);
  m.slot_ = -1;
}

void MinimapRegistry::sceneUnloaded(Engine&) {
  // With slots reset, a later remove returns early instead of erasing from the emptied list.
  for (MinimapMarker* m : markers_) m->slot_ = -1;
  markers_.clear();
}

void Minimap::onLateFrame() {
  refresh();
}

void Minimap::refresh() {
  view_.blips.clear();
  view_.radius = radius_;
  Object* target = target_.get();
  view_.hasTarget = target != nullptr;
  // Without a target the blips are empty, but position and heading keep their last values.
  if (!target) return;
  Vec3 centre = target->transform().position();
  Vec3 fwd = target->transform().forward();
  float heading = std::atan2(fwd.x, fwd.z) * kRad2Deg;
  if (heading < 0.0f) heading += 360.0f;
  view_.targetPosition = centre;
  view_.targetHeading = heading;
  // Turning the map with the heading: forward points up.
  float c = std::cos(heading * kDeg2Rad);
  float s = std::sin(heading * kDeg2Rad);
  float r2 = radius_ * radius_;
  for (MinimapMarker* m : MinimapRegistry::of(engine()).markers()) {
    if (&m->object() == target) continue;
    Vec3 p = m->transform().position();
    Vec2 offset{p.x - centre.x, p.z - centre.z};
    if (offset.x * offset.x + offset.y * offset.y > r2) continue;
    // With heading 90 and radius 60, a marker 30 m east has offset (30, 0), turns to (0, 30) and
    // lands at (0, 0.5), straight ahead.
    Vec2 turned{offset.x * c - offset.y * s, offset.x * s + offset.y * c};
    view_.blips.push_back({m->kind(), p, offset, turned / radius_});
  }
}

}  // namespace engine
