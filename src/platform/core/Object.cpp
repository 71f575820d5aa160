/*
 * Keeps a scene object's place in the hierarchy and its effective active state in step. setActive
 * and setParent work out whether the object is now active together with its parents, and hand a
 * change to the engine, which handles the tree below. attach gives a component to its object and
 * brings scripts to life through the engine.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

Object::Object(Engine& engine, uint64_t id, std::string name)
    : engine_(engine), id_(id), name_(std::move(name)) {}

Object::~Object() = default;

void Object::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::error("layer " + std::to_string(layer) + " for \"" + path() +
               "\" is outside 0..31; the layer stays " + std::to_string(layer_));
    return;
  }
  layer_ = layer;
}

bool Object::isPersistent() const {
  const Object* o = this;
  while (o->parent_) o = o->parent_;
  // The root's flag alone decides; one set on a child has no effect while it has a parent.
  return o->persistent_;
}

Object& Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  bool now = active && parentActive;
  // Under an inactive parent just the object's own flag changes, and the engine is not called.
  if (now == activeInHierarchy_) return;
  if (now) {
    engine_.activateTree(this);
  } else {
    engine_.deactivateTree(this);
  }
}

bool Object::isChildOf(const Object& ancestor) const {
  for (const Object* p = parent_; p; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

void Object::setParent(Object* parent, bool keepWorld) {
  // Also returns when keepWorld is false, so the local values stay untouched.
  if (parent == parent_) return;
  if (parent == this || (parent && parent->isChildOf(*this))) {
    Log::error("cannot move \"" + path() + "\" under \"" + parent->path() +
               "\": an object cannot be its own ancestor");
    return;
  }
  // World values are read before the parent changes and written back afterwards, since they depend
  // on it.
  Vec3 worldPos = transform_.position();
  Quat worldRot = transform_.rotation();
  Vec3 worldScale = transform_.lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (parent && parent->doomed_) {
    engine_.destroy(this);  // joins the doomed tree
  } else if (doomed_) {
    engine_.queueDoomed(this);  // left a doomed tree: still goes at the end of the frame
  }
  if (keepWorld) {
    transform_.setPosition(worldPos);
    transform_.setRotation(worldRot);
    Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3::one();
    // A parent scale near zero cannot be divided out, so the world value is used as it is.
    // Otherwise world scale 6 under a parent scale of 2 gives local 3.
    auto safeDiv = [](float a, float b) { return std::fabs(b) < kEpsilon ? a : a / b; };
    transform_.setLocalScale(
        {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
  }
  // Done last, so that scripts woken or stopped by the move find the new parent and transform in
  // place.
  bool now = activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
  if (now != activeInHierarchy_) {
    if (now) {
      engine_.activateTree(this);
    } else {
      engine_.deactivateTree(this);
    }
  }
}

Object* Object::find(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (const Object* c : at->children_) {
      // The first child with the name wins and there is no backtracking, so a later sibling of the
      // same name is not searched. An empty path returns this object.
      if (c->name_ == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Object*>(at);
}

std::string Object::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

void Object::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner is set and the component stored and registered before onAttached, which can
  // therefore use its object.
  raw->object_ = this;
  components_.push_back(std::move(c));
  engine_.registerComponent(raw);
  raw->onAttached();
  // A component added to a doomed object is doomed too, and its script is not awakened.
  if (doomed_) raw->doomed_ = true;
  if (auto* s = dynamic_cast<Script*>(raw); s && activeInHierarchy_ && !doomed_) {
    // While a batch is open, scripts are queued instead of being awakened at once.
    if (engine_.batchDepth_ > 0) {
      engine_.batchPending_.emplace_back(s);
    } else {
      engine_.awaken(s);
    }
  }
}

}  // namespace engine
