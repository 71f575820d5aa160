#include "platform/core/Transform.h"

#include "platform/core/Object.h"

namespace engine {

Transform* Transform::parent() const {
  Object* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

void Transform::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  ++changes_;
}
void Transform::setLocalRotation(Quat q) {
  localRotation_ = q.normalized();
  ++changes_;
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  ++changes_;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? scale(p->lossyScale(), localScale_) : localScale_;
}

void Transform::setPosition(Vec3 p) {
  const Transform* par = parent();
  setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
  const Transform* par = parent();
  setLocalRotation(par ? par->rotation().inverse() * q : q);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::transformPoint(Vec3 local) const {
  return position() + rotation() * scale(lossyScale(), local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 s = lossyScale();
  Vec3 d = rotation().inverse() * (world - position());
  auto safeDiv = [](float a, float b) { return std::fabs(b) < kEpsilon ? 0.0f : a / b; };
  return {safeDiv(d.x, s.x), safeDiv(d.y, s.y), safeDiv(d.z, s.z)};
}

void Transform::translate(Vec3 delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
  Quat r = Quat::fromEuler(eulerDegrees);
  if (space == Space::Self) {
    setLocalRotation(localRotation_ * r);
  } else {
    setRotation(r * rotation());
  }
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat r = Quat::angleAxis(degrees, axis);
  setPosition(point + r * (position() - point));
  setRotation(r * rotation());
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
  Vec3 d = worldTarget - position();
  if (d.sqrLength() < kEpsilon) return;  // looking at itself: nothing sensible to do
  setRotation(Quat::lookRotation(d, worldUp));
}

}  // namespace engine
