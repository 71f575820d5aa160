// A scene object: name, tag, layer, active flag, parent and children, a
// transform and components. Objects are owned by the Engine; create them with
// Engine::createObject and destroy them with Engine::destroy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/core/Transform.h"

namespace engine {

class Engine;
class Script;

class Object final : public Trackable {
 public:
  ~Object() override;

  [[nodiscard]] Engine& engine() const { return engine_; }
  // Creation serial, unique within the engine; orders searches.
  [[nodiscard]] uint64_t id() const { return id_; }

  [[nodiscard]] const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // Layer 0 to 31; other values are refused with an error and leave the layer.
  [[nodiscard]] int layer() const { return layer_; }
  void setLayer(int layer);

  // Active flag of this object alone / together with all its parents.
  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating runs onCreate (first time) and onEnable of the scripts below it;
  // deactivating runs onDisable and ends their sequences. Setting the current
  // value does nothing.
  void setActive(bool active);

  // True once destruction has been asked (for it or a parent it had then); the
  // object still answers until the end of the frame.
  [[nodiscard]] bool isDoomed() const { return doomed_; }
  // Marked to survive scene loads (set on the root of its hierarchy).
  [[nodiscard]] bool isPersistent() const;

  [[nodiscard]] Object* parent() const { return parent_; }
  [[nodiscard]] Object& root();
  [[nodiscard]] const std::vector<Object*>& children() const { return children_; }
  [[nodiscard]] size_t childCount() const { return children_.size(); }
  [[nodiscard]] Object* child(size_t i) const {
    return i < children_.size() ? children_[i] : nullptr;
  }
  // Moves under `parent` (nullptr: to the root). With `keepWorld` the world
  // position and rotation stay; otherwise the local values stay. A move that
  // would make the object its own ancestor is refused with an error. Moving
  // under a doomed parent dooms the object; a doomed object stays doomed
  // wherever it moves and is destroyed at the end of the frame.
  void setParent(Object* parent, bool keepWorld = true);
  // Finds a descendant by a path of names such as "Panel/Buttons/OK"
  // (inactive ones too), or nullptr.
  [[nodiscard]] Object* find(std::string_view path) const;
  // The names from the root down, joined with '/'.
  [[nodiscard]] std::string path() const;
  [[nodiscard]] bool isChildOf(const Object& ancestor) const;

  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }

  // Adds a component. `init`, when given, runs before any hook (the place to set
  // what an editor would set). On an active object a script's onCreate and
  // onEnable run before this returns.
  template <class T, class... Args>
  T* addComponent(Args&&... args);
  template <class T, class Init>
  T* addComponentWith(Init&& init);

  template <class T>
  [[nodiscard]] T* getComponent() const;
  template <class T>
  [[nodiscard]] std::vector<T*> getComponents() const;
  // This object first, then descendants depth-first; inactive ones only when asked.
  template <class T>
  [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  // This object first, then its parents.
  template <class T>
  [[nodiscard]] T* getComponentInParent() const;
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const {
    return components_;
  }

 private:
  friend class Engine;
  Object(Engine& engine, uint64_t id, std::string name);
  void attach(std::unique_ptr<Component> c);

  Engine& engine_;
  uint64_t id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool doomed_ = false;
  bool persistent_ = false;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  int64_t slot_ = -1;  // index in the engine's object list
};

// ---- template definitions ----------------------------------------------------

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

template <class T, class... Args>
T* Object::addComponent(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  if constexpr (std::is_base_of_v<Script, T>) raw->hooks_ = Script::hookMaskFor<T>();
  attach(std::move(c));
  return raw;
}

template <class T, class Init>
T* Object::addComponentWith(Init&& init) {
  auto c = std::make_unique<T>();
  T* raw = c.get();
  if constexpr (std::is_base_of_v<Script, T>) raw->hooks_ = Script::hookMaskFor<T>();
  c->object_ = this;
  init(*raw);
  attach(std::move(c));
  return raw;
}

template <class T>
T* Object::getComponent() const {
  for (const auto& c : components_) {
    if (c->doomed_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->doomed_) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (Object* ch : children_) {
    if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : getComponents<T>()) out.push_back(t);
  for (Object* ch : children_) {
    for (T* t : ch->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  }
  return out;
}

template <class T>
T* Object::getComponentInParent() const {
  for (const Object* o = this; o; o = o->parent_) {
    if (T* t = o->getComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace engine
