// The creatures of the loaded scene: where noises are raised and where the
// creature kit keeps its list of live creatures (herds, counts).
//
//   CreatureSystem::of(engine).noise(shotPosition, 1.0f, player);  // a gunshot
//
// A creature's death raises a noise at its body by itself (a nearby kill
// alerts), with the system's killNoiseLoudness().
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {

class Creature;
class Engine;
class Object;

class CreatureSystem : public EngineSystem {
 public:
  [[nodiscard]] static CreatureSystem& of(Engine& engine);

  // Every live (enabled, not dead) creature hears a noise made at `position`
  // when it is within its hearing range × `loudness`. `source` is who made
  // it (the player for a gunshot), or nullptr.
  void noise(Vec3 position, float loudness = 1.0f, Object* source = nullptr);

  // The loudness of the noise a death makes; 0.5 by default.
  [[nodiscard]] float killNoiseLoudness() const { return killNoise_; }
  void setKillNoiseLoudness(float loudness) { killNoise_ = loudness; }

  // The enabled creatures, dead ones included until their bodies are released.
  [[nodiscard]] const std::vector<Creature*>& creatures() const { return creatures_; }
  [[nodiscard]] size_t aliveCount() const;

  // Something to hide behind: a static prop that stops a shot (a collider
  // that is no trigger, has no body, belongs to no creature and to nothing
  // that takes damage, stands at least a metre tall and is under 3 m wide).
  struct Cover {
    Vec3 centre;   // on the ground
    float radius;  // of its footprint
  };
  // The scene's covers, looked up again at most every few seconds (a search
  // walks every collider) and shared by every creature.
  [[nodiscard]] const std::vector<Cover>& covers(double now);

  void sceneUnloaded(Engine& engine) override;

 private:
  friend class Creature;
  void add(Creature& c);
  void remove(Creature& c);
  // The active object with `tag`, looked up at most twice a second (a search
  // walks every object) and shared by every creature.
  Object* tagged(const std::string& tag, double now);

  Engine* engine_ = nullptr;  // set by of()
  std::vector<Creature*> creatures_;
  struct TagCache {
    std::string tag;
    Ref<Object> object;
    double nextLookup = -1.0;
  };
  std::vector<TagCache> tagCache_;
  std::vector<Cover> covers_;
  double nextCoverLookup_ = -1.0;
  float killNoise_ = 0.5f;
};

}  // namespace engine
