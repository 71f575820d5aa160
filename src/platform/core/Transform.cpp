/*
 * Converts between local and world space by walking up the parent chain on each call. Only local
 * values are stored: world setters first express their argument in the parent's space, then go
 * through the local setters, the one place where the change counter grows. Because nothing is
 * cached, moving a parent moves its descendants without touching their counters.
 */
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
  // Renormalized so rounding from repeated products cannot build up into a rotation that also
  // scales.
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
  // World rotation is parent * local, so the parent's inverse goes on the left.
  setLocalRotation(par ? par->rotation().inverse() * q : q);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::toParent(Vec3 local) const {
  // With scale 2, position (1, 0, 0) and no rotation, (3, 0, 0) becomes (7, 0, 0); fromParent
  // undoes it as (7 - 1) / 2 = 3.
  return localPosition_ + localRotation_ * scale(localScale_, local);
}

Vec3 Transform::fromParent(Vec3 parentPoint) const {
  Vec3 d = localRotation_.inverse() * (parentPoint - localPosition_);
  auto safeDiv = [](float a, float b) { return std::fabs(b) < kEpsilon ? 0.0f : a / b; };
  return {safeDiv(d.x, localScale_.x), safeDiv(d.y, localScale_.y), safeDiv(d.z, localScale_.z)};
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
  const Transform* p = parent();
  return p ? p->localToWorldMatrix() * local : local;
}

Vec3 Transform::transformPoint(Vec3 local) const {
  Vec3 out = toParent(local);
  for (const Transform* p = parent(); p; p = p->parent()) out = p->toParent(out);
  return out;
}

// The recursion reaches the root first, then undoes one level at a time on the way back down, the
// reverse order of transformPoint.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  const Transform* p = parent();
  return fromParent(p ? p->inverseTransformPoint(world) : world);
}

void Transform::translate(Vec3 delta, Space space) {
  // Self turns the delta by the world rotation but does not scale it.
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
