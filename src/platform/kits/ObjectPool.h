// The object pool: spawns copies of templates (engine template paths) at a
// position and rotation, and keeps released copies to spawn again instead of
// building new ones.
//
//   Object* blood = ObjectPool::of(engine).spawn("FX/Blood", hitPoint);
//   ...
//   ObjectPool::of(engine).release(blood);   // deactivated, kept for reuse
//
// A fresh copy is placed before its scripts' onCreate runs, so a script can
// act on where it was spawned when it is created; a reused copy is placed
// while inactive and then activated, so its scripts' onEnable runs again:
// pooled scripts reset themselves in onEnable. Copies belong to the scene:
// a scene load destroys them with it and the pool forgets them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {

class Engine;
class Object;

// Marks a copy the pool made, with the template it came from.
class PoolMember : public Component {
 public:
  [[nodiscard]] const std::string& templatePath() const { return path_; }
  [[nodiscard]] bool released() const { return released_; }

 private:
  friend class ObjectPool;
  std::string path_;
  bool released_ = false;
};

class ObjectPool : public EngineSystem {
 public:
  [[nodiscard]] static ObjectPool& of(Engine& engine);

  // A copy of the template at `path`, active, at the world `position` and
  // `rotation`, under `parent` when given (keeping that world placement). A
  // released copy of the same template is reused when there is one. An
  // unknown path logs an error and returns nullptr.
  Object* spawn(std::string_view path, Vec3 position, Quat rotation = Quat::identity(),
                Object* parent = nullptr);
  // Deactivates a copy and keeps it for the next spawn of its template (moved
  // to the root). An object the pool did not make is destroyed instead;
  // releasing a copy twice, or nullptr, does nothing.
  void release(Object* object);
  // Released copies of a template waiting for reuse.
  [[nodiscard]] size_t idleCount(std::string_view path) const;
  // Copies made (not reused) since the scene loaded, over every template.
  [[nodiscard]] size_t createdCount() const { return created_; }

  void sceneUnloaded(Engine& engine) override;

 private:
  Engine* engine_ = nullptr;  // set by of()
  std::map<std::string, std::vector<Ref<Object>>, std::less<>> idle_;
  size_t created_ = 0;
};

}  // namespace engine
